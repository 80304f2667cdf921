// SPDX-License-Identifier: MIT
#include "platform/print/PrinterResolution.h"

#include <QPrinter>

// The device context that the printer's default settings give tells both.
std::optional<QSize> defaultResolution(const QPrinter& printer) {
    const QSize dots(printer.physicalDpiX(), printer.physicalDpiY());
    return dots.width() > 0 && dots.height() > 0 ? std::optional(dots) : std::nullopt;
}
