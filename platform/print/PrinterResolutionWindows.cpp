#include "platform/print/PrinterResolution.h"

#include <QPrinter>

// Qt's Windows print engine lays a high-resolution page out at the printer's
// resolution down the page and stretches each device pixel across to the
// printer's dots; the device context that the printer's default settings give
// tells both.
std::optional<QSize> defaultResolution(const QPrinter& printer) {
    const QSize dots(printer.physicalDpiX(), printer.physicalDpiY());
    return dots.width() > 0 && dots.height() > 0 ? std::optional(dots) : std::nullopt;
}
