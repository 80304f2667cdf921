// SPDX-License-Identifier: MIT
#include "platform/print/PrinterResolution.h"

#include "platform/print/CupsLibrary.h"

#include <QByteArray>
#include <QList>
#include <QPrinter>
#include <QRegularExpression>
#include <memory>

namespace {

std::optional<QSize> dotsPerInch(int across, int down, ipp_res_t units) {
    if (across <= 0 || down <= 0)
        return {};
    const QSize dots(across, down);
    return units == IPP_RES_PER_CM ? dots * 2.54 : dots;
}

// A resolution as CUPS writes it in an option: "600dpi", "600x300dpi" (across, then
// down) or "236dpcm".
std::optional<QSize> parsedResolution(const char* text) {
    static const QRegularExpression form(QStringLiteral("^(\\d{1,6})(?:x(\\d{1,6}))?(dpi|dpcm)$"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(text));
    if (!match.hasMatch())
        return {};
    const int across = match.captured(1).toInt();
    const int down = match.hasCaptured(2) ? match.captured(2).toInt() : across;
    return dotsPerInch(across, down,
                       match.captured(3) == u"dpcm" ? IPP_RES_PER_CM : IPP_RES_PER_INCH);
}

} // namespace

// What the system's own print service keeps for the queue: the destination's
// options, as for its paper, hold the queue's defaults set with lpadmin and the
// user's lpoptions ("Resolution" for a PPD's option, "printer-resolution" for
// IPP's); where they name none, the queue's printer-resolution-default, which
// the scheduler takes from the PPD. Qt names an instance of a queue
// "queue/instance".
std::optional<QSize> defaultResolution(const QPrinter& printer) {
    const CupsLibrary* cups = cupsLibrary();
    if (!cups)
        return {};
    const QList<QByteArray> parts = printer.printerName().toLocal8Bit().split('/');
    const char* instance = parts.size() > 1 ? parts[1].constData() : nullptr;
    const auto freeDest = [cups](cups_dest_t* found) { cups->freeDests(1, found); };
    const std::unique_ptr<cups_dest_t, decltype(freeDest)> dest(
        cups->getNamedDest(CUPS_HTTP_DEFAULT, parts[0].constData(), instance), freeDest);
    if (!dest)
        return {};
    for (const char* option : {"Resolution", "printer-resolution"})
        if (const char* value = cups->getOption(option, dest->num_options, dest->options))
            if (const std::optional<QSize> dpi = parsedResolution(value))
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
    return dotsPerInch(horizontal, vertical, units);
}
