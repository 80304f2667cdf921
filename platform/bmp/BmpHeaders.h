// SPDX-License-Identifier: MIT
#pragma once
// Inside the BMP reader: the file header, the info header, the colour masks and
// the colour table, read one after another, and what they say of the pixel
// data that follows them.

#include "platform/bmp/BmpPixels.h"

#include <optional>

class BmpSource;
class PlatformError;

struct BmpLayout {
    qint64 width = 0;
    qint64 height = 0; // always positive; topDown tells the row order
    bool topDown = false;
    bool runLength = false;
    qint64 pixelDataSize = 0;
    PixelFormat format;
};

// Reads up to the pixel data; a source without any bytes has no layout: it
// gives the empty picture. A file that is not "BM", has a plane count other
// than 1 or a depth or compression the reader does not take is "Bitmap image
// is not valid"; one that ends before the pixel data is "Stream read error";
// a picture of more than largestBmpPixelCount pixels is too large to hold.
std::optional<BmpLayout> readBmpLayout(BmpSource& source);

// What a picture too large to hold gives, as the system words running out of
// memory: "System Error.  Code: 12." (8 on Windows) and a line with the description.
PlatformError pictureTooLargeError();
