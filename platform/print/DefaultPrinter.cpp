// SPDX-License-Identifier: MIT
#include "platform/print/DefaultPrinter.h"

#include "platform/errors/Errors.h"
#include "platform/print/PrintSpooler.h"
#include "platform/print/PrinterResolution.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopedValueRollback>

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

QSize DefaultPrinter::setUp(QPrinter& printer) {
    const QString name = selectedPrinter();
    printer.setPrinterName(name);
    // A name no longer installed leaves Qt on whatever printer it started with.
    if (printer.printerName() != name || !printer.isValid())
        throw PlatformError(Messages::printerNotValid);
    // Qt keeps the paper of the printer it started with wherever the new one
    // has it too; the page is laid out at 1200 dots per inch whatever the
    // printer, and at the printer's own resolution across the page a device
    // pixel is a dot wide.
    printer.setPageSize(QPrinterInfo(printer).defaultPageSize());
    const QSize dots =
        defaultResolution(printer).value_or(QSize(printer.resolution(), printer.resolution()));
    printer.setResolution(dots.width());
    printer.setDocName(QString());
    return dots;
}

void DefaultPrinter::printPage(const QImage& picture) {
    if (printing_)
        throw PlatformError(Messages::printingInProgress);
    const QScopedValueRollback handingOver(printing_, true);
    awaitSpooler();
    QPrinter printer(QPrinter::HighResolution);
    const QSize dots = setUp(printer);
    SpooledPage page(printer);
    QPainter painter;
    if (!painter.begin(page.device()))
        throw PlatformError(Messages::printerNotValid);
    // Device pixels are printer dots across the page and (0, 0) is the printable
    // area's corner; a printer whose dots are taller or shorter than wide gets
    // one drawing pixel a dot down the page too.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.scale(1, qreal(dots.width()) / dots.height());
    painter.drawImage(QPoint(0, 0), picture);
    // The page is drawn; as the spooler takes it, the window keeps answering.
    QCoreApplication::processEvents();
    painter.end();
    page.handOver();
}
