// SPDX-License-Identifier: MIT
#include "platform/files/FileNames.h"

// Windows names are the UTF-16 that Qt shows.
bool namesOneFile(const QString& /*path*/) {
    return true;
}
