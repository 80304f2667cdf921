// SPDX-License-Identifier: MIT
// Reading BMP files: the headers, colour masks and colour table one after
// another, then the pixel data, uncompressed or run-length encoded.

#include "platform/bmp/BmpCodec.h"
#include "platform/bmp/BmpHeaders.h"
#include "platform/bmp/BmpSource.h"
#include "platform/errors/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <climits>

namespace {

QImage allocatePicture(const BmpLayout& layout) {
    if (layout.width == 0 || layout.height == 0)
        return {};
    QImage picture(int(layout.width), int(layout.height), QImage::Format_RGB32);
    if (picture.isNull()) // the system has no memory for it
        throw pictureTooLargeError();
    return picture;
}

// Rows are read and decoded this many bytes at a time, so that a file's
// pixels pass through a buffer that stays in the processor's cache, and Open
// holds hardly more than the picture itself.
constexpr qint64 rowsPiece = 256 * 1024;
// From this size on, a picture is written past the caches (BmpPixels.h).
constexpr qint64 streamedPictureBytes = 8 * 1024 * 1024;

void decodeRows(BmpSource& source, const BmpLayout& layout, const StoredRows& rows) {
    const qint64 rowBytes = storedRowBytes(layout.width, layout.format.depth);
    const int rowsAPiece = int(std::clamp<qint64>(rowsPiece / rowBytes, 1, rows.count()));
    qint64 left = layout.pixelDataSize; // masked data may hold fewer rows than the picture
    const Stores stores = layout.width * layout.height * 4 >= streamedPictureBytes
                              ? Stores::Streamed
                              : Stores::Cached;
    for (int first = 0; first < rows.count(); first += rowsAPiece) {
        const int count = std::min(rowsAPiece, rows.count() - first);
        const QByteArrayView data = source.takeUpTo(std::min(count * rowBytes, left));
        left -= data.size();
        const bool ended = data.size() < count * rowBytes;
        // Data that ends early leaves the rest of the picture to the bytes it lacks.
        decodeUncompressed(data, rows.sliced(first, ended ? rows.count() - first : count),
                           layout.format, stores);
        if (ended)
            return;
    }
}

// The picture's rows `step` apart from the first, each with its pixels `step`
// apart, from a file that stores its rows uncompressed: only those rows are
// read, one at a time, and the rows between them passed over.
QImage decodeSampled(BmpSource& source, const BmpLayout& layout, int step) {
    QImage sample(int((layout.width + step - 1) / step), int((layout.height + step - 1) / step),
                  QImage::Format_RGB32);
    QImage row(int(layout.width), 1, QImage::Format_RGB32);
    if (sample.isNull() || row.isNull())
        throw pictureTooLargeError();
    const StoredRows decoded(row, true);
    const qint64 rowBytes = storedRowBytes(layout.width, layout.format.depth);
    qint64 left = layout.pixelDataSize;
    for (qint64 stored = 0; stored < layout.height; ++stored) {
        const qint64 y = layout.topDown ? stored : layout.height - 1 - stored;
        if (y % step != 0) {
            left -= source.skipUpTo(std::min(rowBytes, left));
            continue;
        }
        const QByteArrayView data = source.takeUpTo(std::min(rowBytes, left));
        left -= data.size();
        decodeUncompressed(data, decoded, layout.format);
        const auto* pixels = reinterpret_cast<const QRgb*>(row.constBits());
        auto* kept = reinterpret_cast<QRgb*>(sample.scanLine(int(y / step)));
        for (int x = 0; x < sample.width(); ++x)
            kept[x] = pixels[qint64(x) * step];
    }
    return sample;
}

// One row and one pixel in `step`, where the picture is `step` times as
// large as what is wanted; all of it where it fits at once.
int sampleStep(const BmpLayout& layout, QSize bounds) {
    const qint64 across = (layout.width + bounds.width() - 1) / std::max(bounds.width(), 1);
    const qint64 down = (layout.height + bounds.height() - 1) / std::max(bounds.height(), 1);
    return int(std::clamp<qint64>(std::max(across, down), 1, INT_MAX));
}

QImage decodePixels(BmpSource& source, const BmpLayout& layout) {
    QImage picture = allocatePicture(layout);
    if (picture.isNull())
        return picture;
    const StoredRows rows(picture, layout.topDown);
    if (layout.runLength)
        decodeRle(source.takeUpTo(layout.pixelDataSize), rows, layout.format);
    else
        decodeRows(source, layout, rows);
    return picture;
}

QImage decode(BmpSource& source) {
    const std::optional<BmpLayout> layout = readBmpLayout(source);
    return layout ? decodePixels(source, *layout) : QImage(); // none without any bytes
}

} // namespace

QImage decodeBmp(QByteArrayView bytes) {
    MemoryBmpSource source(bytes);
    return decode(source);
}

QImage readBmpFile(const QString& path) {
    FileBmpSource source(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    return decode(source);
}

BmpPreview readBmpPreview(const QString& path, QSize bounds) {
    FileBmpSource source(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const std::optional<BmpLayout> layout = readBmpLayout(source);
    if (!layout)
        return {};
    const QSize size(int(layout->width), int(layout->height));
    const int step = sampleStep(*layout, bounds);
    if (step == 1 || layout->runLength || size.isEmpty())
        return {decodePixels(source, *layout), size};
    return {decodeSampled(source, *layout, step), size};
}
