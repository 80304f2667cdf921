#include "platform/print/DefaultPrinter.h"

#include "platform/errors/Errors.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cups/cups.h>
#include <memory>
#include <optional>
#include <type_traits>

namespace {

// The part of the CUPS library that Print needs, loaded at the first Print and not at
// start-up, where the library and the ones it brings (TLS, Kerberos, Avahi) would cost every
// run its time and memory. Qt's print support loads it then anyway.
struct CupsLibrary {
    decltype(&cupsGetNamedDest) getNamedDest;
    decltype(&cupsFreeDests) freeDests;
    decltype(&cupsCopyDestInfo) copyDestInfo;
    decltype(&cupsFreeDestInfo) freeDestInfo;
    decltype(&cupsFindDestDefault) findDestDefault;
    decltype(&ippGetResolution) getResolution;
};

// Null when the library or one of its functions is missing.
const CupsLibrary* cupsLibrary() {
    static const std::optional<CupsLibrary> loaded = []() -> std::optional<CupsLibrary> {
        QLibrary library(QStringLiteral("cups"), 2);
        const auto resolve = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                library.resolve(name));
            return function != nullptr;
        };
        CupsLibrary cups{};
        const bool complete = resolve(cups.getNamedDest, "cupsGetNamedDest") &&
                              resolve(cups.freeDests, "cupsFreeDests") &&
                              resolve(cups.copyDestInfo, "cupsCopyDestInfo") &&
                              resolve(cups.freeDestInfo, "cupsFreeDestInfo") &&
                              resolve(cups.findDestDefault, "cupsFindDestDefault") &&
                              resolve(cups.getResolution, "ippGetResolution");
        return complete ? std::optional(cups) : std::nullopt;
    }();
    return loaded ? &*loaded : nullptr;
}

// CUPS gives the queue's default resolution (printer-resolution-default, which
// the scheduler takes from the PPD's DefaultResolution); Qt names only the
// resolutions a printer offers. Qt names an instance of a queue "queue/instance".
std::optional<int> defaultResolution(const QString& printerName) {
    const CupsLibrary* cups = cupsLibrary();
    if (!cups)
        return {};
    const QList<QByteArray> parts = printerName.toLocal8Bit().split('/');
    const char* instance = parts.size() > 1 ? parts[1].constData() : nullptr;
    const auto freeDest = [cups](cups_dest_t* found) { cups->freeDests(1, found); };
    const std::unique_ptr<cups_dest_t, decltype(freeDest)> dest(
        cups->getNamedDest(CUPS_HTTP_DEFAULT, parts[0].constData(), instance), freeDest);
    if (!dest)
        return {};
    const std::unique_ptr<cups_dinfo_t, void (*)(cups_dinfo_t*)> info(
        cups->copyDestInfo(CUPS_HTTP_DEFAULT, dest.get()), cups->freeDestInfo);
    ipp_attribute_t* resolution = info ? cups->findDestDefault(CUPS_HTTP_DEFAULT, dest.get(),
                                                               info.get(), "printer-resolution")
                                       : nullptr;
    if (!resolution)
        return {};
    int vertical = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    const int horizontal = cups->getResolution(resolution, 0, &vertical, &units);
    if (horizontal <= 0)
        return {};
    return units == IPP_RES_PER_CM ? qRound(horizontal * 2.54) : horizontal;
}

} // namespace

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
