// SPDX-License-Identifier: MIT
#pragma once
// The program's own BMP codec: Open reads every BMP variant the program takes,
// Save writes the drawing as a 32-bit BMP file. Pictures are
// QImage::Format_RGB32, whose rows have the byte order of a 32-bit DIB (blue,
// green, red, then 0xFF). Failures raise PlatformError with the error box's text.

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>
#include <limits>

// The largest picture the reader takes (256 MiB of pixels). A header that
// announces more is refused, as a lack of memory, before anything is
// allocated for it.
inline constexpr qint64 largestBmpPixelCount = qint64(8192) * 8192;
// The pixel offsets of BmpPixels.cpp and BmpReader.cpp are int products of pixels and their
// bytes (at most 4 a pixel, and a row's padding), which this cap keeps well within int.
static_assert(largestBmpPixelCount * 8 <= std::numeric_limits<int>::max());

// Reads the parts of the file one after another, whatever its offset fields
// say. Zero bytes give an empty picture; pixel data that ends early leaves the
// missing pixels as zero bytes would give them (palette entry 0, or black).
// Refused: "Bitmap image is not valid"; ending before the pixel data:
// "Stream read error".
QImage decodeBmp(QByteArrayView bytes);

// Opens the file for reading only, others may go on reading it, and reads it
// only as far as its parts need; messages quote its full path. A named pipe or
// a device is read as a stream and gives what its bytes give (a pipe with no
// writer holds none: the empty picture).
QImage readBmpFile(const QString& path);

// What a preview shows of a BMP file: the size of its picture, and the picture
// cut down to fit `bounds`, one row and one pixel in so many kept (all of a
// picture that fits, and of one that is run-length encoded). Only the rows
// kept are read and decoded; failures as readBmpFile's.
struct BmpPreview {
    QImage picture;
    QSize size;
};
BmpPreview readBmpPreview(const QString& path, QSize bounds);

// 32 bits a pixel, bottom row first, pixel data at offset 54. The empty
// picture gives no bytes at all.
QByteArray encodeBmp(const QImage& picture);

// Writes a new file that takes the target's place only when it is all written
// and synced, so that a failed or interrupted save leaves the old file as it
// was, with its owner, group and permissions; a file with other names, a pipe
// or a device, and a file in a folder that refuses new files are written in
// place instead. "Cannot create file" when the file cannot be made or written
// there, "Stream write error" when writing fails part way.
void writeBmpFile(const QString& path, const QImage& picture);
