#include "platform/print/PrinterResolution.h"

// Qt's Windows print engine already lays a high-resolution page out at the
// printer's own resolution, read from the device context that the printer's
// default settings give, so a device pixel is a printer dot without help.
std::optional<QSize> defaultResolution(const QString&) {
    return std::nullopt;
}
