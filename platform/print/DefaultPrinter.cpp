#include "platform/print/DefaultPrinter.h"

#include "platform/errors/Errors.h"
#include "platform/print/PrinterResolution.h"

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

void DefaultPrinter::setUp(QPrinter& printer) {
    const QString name = selectedPrinter();
    printer.setPrinterName(name);
    // A name no longer installed leaves Qt on whatever printer it started with.
    if (printer.printerName() != name || !printer.isValid())
        throw PlatformError(Messages::printerNotValid);
    // Qt keeps the paper of the printer it started with wherever the new one
    // has it too; the page is laid out at 1200 dots per inch whatever the
    // printer, and at the printer's own resolution a device pixel is a dot.
    printer.setPageSize(QPrinterInfo(printer).defaultPageSize());
    printer.setResolution(defaultResolution(name).value_or(printer.resolution()));
    printer.setDocName(QString());
}

void DefaultPrinter::printPage(const QImage& picture) {
    if (printing_)
        throw PlatformError(Messages::printingInProgress);
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer);
    QPainter painter;
    if (!painter.begin(&printer))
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
