// Reading BMP files: the headers, colour masks and colour table one after
// another, then the pixel data, uncompressed or run-length encoded.

#include "platform/bmp/BmpCodec.h"
#include "platform/bmp/BmpHeaders.h"
#include "platform/bmp/BmpSource.h"
#include "platform/errors/Errors.h"

#include <QDir>
#include <QFileInfo>

namespace {

QImage allocatePicture(const BmpLayout& layout) {
    if (layout.width == 0 || layout.height == 0)
        return {};
    QImage picture(int(layout.width), int(layout.height), QImage::Format_RGB32);
    if (picture.isNull()) // the system has no memory for it
        throw pictureTooLargeError();
    return picture;
}

QImage decode(BmpSource& source) {
    const std::optional<BmpLayout> read = readBmpLayout(source);
    if (!read) // no bytes at all
        return {};
    const BmpLayout& layout = *read;
    QImage picture = allocatePicture(layout);
    if (picture.isNull())
        return picture;
    const QByteArrayView data = source.takeUpTo(layout.pixelDataSize);
    const StoredRows rows(picture, layout.topDown);
    if (layout.runLength)
        decodeRle(data, rows, layout.format);
    else
        decodeUncompressed(data, rows, layout.format);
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
