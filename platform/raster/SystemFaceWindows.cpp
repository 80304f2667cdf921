// SPDX-License-Identifier: MIT
#include "platform/raster/Font.h"

// Windows has the faces the windows ask for, and maps the others itself.
QString systemFace(const QString& family) {
    return family;
}
