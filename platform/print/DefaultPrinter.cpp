#include "DefaultPrinter.h"

#include "Errors.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

QString DefaultPrinter::selectedPrinter() {
    if (selected_.isEmpty()) {
        if (!installedPrinters_)
            installedPrinters_ = QPrinterInfo::availablePrinterNames();
        const QString name = QPrinterInfo::defaultPrinterName();
        if (name.isEmpty() || !installedPrinters_->contains(name))
            throw PlatformError(Messages::noDefaultPrinter);
        selected_ = name;
    }
    return selected_;
}

void DefaultPrinter::printPage(const QImage& picture) {
    if (printing_)
        throw PlatformError(Messages::printingInProgress);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(selectedPrinter());
    printer.setDocName(QString());
    QPainter painter;
    if (!printer.isValid() || !painter.begin(&printer))
        throw PlatformError(Messages::printerNotValid);
    printing_ = true;
    // Device pixels are printer dots and (0, 0) is the printable area's corner.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.drawImage(QPoint(0, 0), picture);
    // The page is drawn; as the spooler takes it, the window keeps answering.
    QCoreApplication::processEvents();
    painter.end();
    printing_ = false;
}
