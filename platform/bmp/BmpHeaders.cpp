// SPDX-License-Identifier: MIT
#include "platform/bmp/BmpHeaders.h"

#include "platform/bmp/BmpCodec.h"
#include "platform/bmp/BmpSource.h"
#include "platform/errors/Errors.h"

#include <algorithm>
#include <bit>

namespace {

constexpr qint64 fileHeaderSize = 14;
constexpr quint32 coreHeaderSize = 12;
constexpr quint32 infoHeaderSize = 40;
constexpr quint32 shortestInfoHeader = 16; // up to and including the depth field
constexpr quint32 headerWithMasks = 52;    // longer headers hold the masks at bytes 40 to 51

// The fuzz build holds the reader to small pictures, so that its time goes into
// the reader's logic rather than into filling memory.
#ifdef INKFOLIO_FUZZ_LARGEST_PIXELS
constexpr qint64 largestPixelCount = INKFOLIO_FUZZ_LARGEST_PIXELS;
#else
constexpr qint64 largestPixelCount = largestBmpPixelCount;
#endif

enum Compression : quint32 { Uncompressed = 0, Rle8 = 1, Rle4 = 2, BitFields = 3 };

using Masks = std::array<quint32, 3>; // red, green, blue

struct InfoHeader {
    quint32 size = 0;
    qint64 width = 0;
    qint64 height = 0; // negative when the top row comes first
    quint32 planes = 0;
    int depth = 0;
    quint32 compression = Uncompressed;
    quint32 imageSize = 0;
    quint32 colorCount = 0;
    Masks masks{}; // only in headers of headerWithMasks bytes or more
};

InfoHeader readCoreHeader(const uchar* fields) {
    InfoHeader header;
    header.size = coreHeaderSize;
    header.width = readLe16(fields);
    header.height = readLe16(fields + 2);
    header.planes = readLe16(fields + 4);
    header.depth = readLe16(fields + 6);
    return header;
}

// Any size but 12 is laid out as the 40-byte header. A shorter one, such as the
// 16-byte OS/2 form, leaves the fields it lacks at zero; below 16 bytes it
// cannot even say its depth. Of a longer one, only the masks are used.
InfoHeader readInfoHeader(BmpSource& source) {
    const quint32 size = readLe32(source.take(4));
    if (size == coreHeaderSize)
        return readCoreHeader(source.take(coreHeaderSize - 4));
    if (size < shortestInfoHeader)
        throw PlatformError(Messages::bitmapNotValid);
    std::array<uchar, headerWithMasks> fields{}; // at their offsets in the header
    const quint32 used = std::min(size, headerWithMasks);
    std::copy_n(source.take(used - 4), used - 4, fields.begin() + 4);
    source.skip(size - used);
    InfoHeader header;
    header.size = size;
    header.width = qint32(readLe32(&fields[4]));
    header.height = qint32(readLe32(&fields[8]));
    header.planes = readLe16(&fields[12]);
    header.depth = readLe16(&fields[14]);
    header.compression = readLe32(&fields[16]);
    header.imageSize = readLe32(&fields[20]);
    header.colorCount = readLe32(&fields[32]);
    header.masks = {readLe32(&fields[40]), readLe32(&fields[44]), readLe32(&fields[48])};
    return header;
}

bool isTaken(const InfoHeader& header) {
    const int depth = header.depth;
    switch (header.compression) {
    case Uncompressed:
        return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
    case Rle8:
        return depth == 8;
    case Rle4:
        return depth == 4;
    case BitFields: // the masks follow a 40-byte header or lie inside a longer one
        return (depth == 16 || depth == 32) &&
               (header.size == infoHeaderSize || header.size >= headerWithMasks);
    default:
        return false;
    }
}

std::optional<InfoHeader> readHeaders(BmpSource& source) {
    const QByteArrayView fileHeader = source.takeUpTo(fileHeaderSize);
    if (fileHeader.isEmpty())
        return std::nullopt;
    if (fileHeader.size() < fileHeaderSize)
        throw PlatformError(Messages::streamReadError);
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M')
        throw PlatformError(Messages::bitmapNotValid);
    const InfoHeader header = readInfoHeader(source);
    if (header.planes != 1 || header.width < 0 || !isTaken(header))
        throw PlatformError(Messages::bitmapNotValid);
    return header;
}

Masks readMasks(BmpSource& source, const InfoHeader& header) {
    if (header.compression != BitFields)
        return header.depth == 16 ? Masks{0x7C00, 0x03E0, 0x001F} : Masks{0xFF0000, 0xFF00, 0xFF};
    if (header.size != infoHeaderSize)
        return header.masks;
    const uchar* masks = source.take(12);
    return {readLe32(masks), readLe32(masks + 4), readLe32(masks + 8)};
}

bool isContiguous(quint32 mask) {
    const quint32 field = mask == 0 ? 0 : mask >> std::countr_zero(mask);
    return (field & (field + 1)) == 0;
}

// As many entries as the header's count, or else the full table at 1, 4 and
// 8 bits a pixel. Entries past the 256th are passed over: no pixel can
// address them. Indices that the table lacks stay black.
Palette readColorTable(BmpSource& source, const InfoHeader& header) {
    const qint64 count = header.colorCount != 0 ? header.colorCount
                         : header.depth <= 8    ? qint64(1) << header.depth
                                                : 0;
    const qint64 entrySize = header.size == coreHeaderSize ? 3 : 4;
    Palette palette;
    palette.fill(opaqueBlack);
    const qint64 kept = std::min<qint64>(count, palette.size());
    const uchar* entry = source.take(kept * entrySize);
    for (qint64 i = 0; i < kept; ++i, entry += entrySize)
        palette[i] = opaqueBlack | entry[2] << 16 | entry[1] << 8 | entry[0];
    source.skip((count - kept) * entrySize);
    return palette;
}

PixelFormat readPixelFormat(BmpSource& source, const InfoHeader& header) {
    const Masks masks = readMasks(source, header);
    if (!std::all_of(masks.begin(), masks.end(), isContiguous))
        throw PlatformError(Messages::bitmapNotValid);
    PixelFormat format;
    format.depth = header.depth;
    format.channels = {Channel(masks[0]), Channel(masks[1]), Channel(masks[2])};
    format.isPlain32 = header.depth == 32 && masks == Masks{0xFF0000, 0xFF00, 0xFF};
    format.palette = readColorTable(source, header);
    return format;
}

// Uncompressed data holds exactly its rows; the other kinds go by the header's
// image size where it gives one. Bytes beyond the rows are never used, nor
// run-length codes beyond four bytes a pixel (a jump over one pixel), two a
// row (its end) and the end code, so that a stream announcing gigabytes is
// read no further than its picture can use.
qint64 pixelDataSize(const InfoHeader& header) {
    const qint64 height = std::abs(header.height);
    const qint64 rows = storedRowBytes(header.width, header.depth) * height;
    if (header.compression == Uncompressed || header.imageSize == 0)
        return rows;
    if (header.compression == BitFields)
        return std::min<qint64>(header.imageSize, rows);
    return std::min<qint64>(header.imageSize, (4 * header.width + 2) * height + 2);
}

} // namespace

std::optional<BmpLayout> readBmpLayout(BmpSource& source) {
    const std::optional<InfoHeader> read = readHeaders(source);
    if (!read)
        return std::nullopt;
    const InfoHeader& header = *read;
    BmpLayout layout;
    layout.width = header.width;
    layout.height = std::abs(header.height);
    layout.topDown = header.height < 0;
    layout.runLength = header.compression == Rle8 || header.compression == Rle4;
    layout.format = readPixelFormat(source, header);
    if (layout.width * layout.height > largestPixelCount)
        throw pictureTooLargeError();
    layout.pixelDataSize = pixelDataSize(header);
    return layout;
}

PlatformError pictureTooLargeError() {
    return systemError(outOfMemoryCode);
}
