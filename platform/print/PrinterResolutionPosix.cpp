#include "platform/print/PrinterResolution.h"

#include <QByteArray>
#include <QLibrary>
#include <QList>
#include <QRegularExpression>
#include <cups/cups.h>
#include <memory>
#include <type_traits>

namespace {

// The part of the CUPS library that Print needs, loaded at the first Print and not at
// start-up, where the library and the ones it brings (TLS, Kerberos, Avahi) would cost every
// run its time and memory. Qt's print support loads it then anyway.
struct CupsLibrary {
    decltype(&cupsGetNamedDest) getNamedDest;
    decltype(&cupsFreeDests) freeDests;
    decltype(&cupsGetOption) getOption;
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
                              resolve(cups.getOption, "cupsGetOption") &&
                              resolve(cups.copyDestInfo, "cupsCopyDestInfo") &&
                              resolve(cups.freeDestInfo, "cupsFreeDestInfo") &&
                              resolve(cups.findDestDefault, "cupsFindDestDefault") &&
                              resolve(cups.getResolution, "ippGetResolution");
        return complete ? std::optional(cups) : std::nullopt;
    }();
    return loaded ? &*loaded : nullptr;
}

std::optional<int> dotsPerInch(int dots, ipp_res_t units) {
    if (dots <= 0)
        return {};
    return units == IPP_RES_PER_CM ? qRound(dots * 2.54) : dots;
}

// A resolution as CUPS writes it in an option: "600dpi", "600x300dpi" or "236dpcm".
std::optional<int> parsedResolution(const char* text) {
    static const QRegularExpression form(QStringLiteral("^(\\d{1,6})(?:x\\d{1,6})?(dpi|dpcm)$"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(text));
    if (!match.hasMatch())
        return {};
    return dotsPerInch(match.captured(1).toInt(),
                       match.captured(2) == u"dpcm" ? IPP_RES_PER_CM : IPP_RES_PER_INCH);
}

} // namespace

// The destination's options, as for its paper, hold the queue's defaults set
// with lpadmin and the user's lpoptions ("Resolution" for a PPD's option,
// "printer-resolution" for IPP's); where they name none, the queue's
// printer-resolution-default, which the scheduler takes from the PPD. Qt names
// an instance of a queue "queue/instance".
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
    for (const char* option : {"Resolution", "printer-resolution"})
        if (const char* value = cups->getOption(option, dest->num_options, dest->options))
            if (const std::optional<int> dpi = parsedResolution(value))
                return dpi;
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
    return dotsPerInch(horizontal, units);
}
