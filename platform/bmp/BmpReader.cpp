// Reading BMP files: the headers, colour masks and colour table one after
// another, then the pixel data, uncompressed or run-length encoded.

#include "platform/bmp/BmpCodec.h"
#include "platform/bmp/BmpHeaders.h"
#include "platform/bmp/BmpSource.h"
#include "platform/errors/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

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

QImage decode(BmpSource& source) {
    const std::optional<BmpLayout> read = readBmpLayout(source);
    if (!read) // no bytes at all
        return {};
    const BmpLayout& layout = *read;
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

} // namespace

QImage decodeBmp(QByteArrayView bytes) {
    MemoryBmpSource source(bytes);
    return decode(source);
}

QImage readBmpFile(const QString& path) {
    FileBmpSource source(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    return decode(source);
}
