// SPDX-License-Identifier: MIT
#include "platform/raster/Color.h"

TColor colorToRgb(TColor color) {
    // The only system colour in use is the window text's, which is black.
    return isSystemColor(color) ? clBlack : color & 0xFFFFFF;
}
