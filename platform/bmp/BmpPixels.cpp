#include "platform/bmp/BmpPixels.h"

#include <algorithm>
#include <bit>

namespace {

uchar replicate(quint32 value, int bits) {
    quint32 wide = value;
    int filled = bits;
    for (; filled < 8; filled += bits)
        wide = wide << bits | value;
    return uchar(wide >> (filled - 8));
}

// Row decoders: one call a row, each a plain loop over the row's pixels, which
// must all lie inside src.
using RowDecoder = void (*)(const uchar* src, QRgb* dst, int width, const PixelFormat& format);

void decodeRow1(const uchar* src, QRgb* dst, int width, const PixelFormat& format) {
    for (int x = 0; x < width; ++x)
        dst[x] = format.palette[src[x >> 3] >> (7 - (x & 7)) & 1];
}

void decodeRow4(const uchar* src, QRgb* dst, int width, const PixelFormat& format) {
    for (int x = 0; x < width; ++x)
        dst[x] = format.palette[src[x >> 1] >> (x & 1 ? 0 : 4) & 0xF];
}

// Four indices from one load: the byte-at-a-time loop is half as fast.
void decodeRow8(const uchar* src, QRgb* dst, int width, const PixelFormat& format) {
    const Palette& palette = format.palette;
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const quint32 four = readLe32(src + x);
        dst[x] = palette[four & 0xFF];
        dst[x + 1] = palette[four >> 8 & 0xFF];
        dst[x + 2] = palette[four >> 16 & 0xFF];
        dst[x + 3] = palette[four >> 24];
    }
    for (; x < width; ++x)
        dst[x] = palette[src[x]];
}

void decodeRow16(const uchar* src, QRgb* dst, int width, const PixelFormat& format) {
    for (int x = 0; x < width; ++x)
        dst[x] = format.fromMasks(readLe16(src + 2 * x));
}

// Four pixels from three 32-bit loads (b0 g0 r0 b1 | g1 r1 b2 g2 | r2 b3 g3 r3),
// half again as fast as byte by byte. Setting the top byte to 0xFF drops the
// neighbour's byte that each shift leaves there.
void decodeRow24(const uchar* src, QRgb* dst, int width, const PixelFormat&) {
    int x = 0;
    for (; x + 4 <= width; x += 4, src += 12) {
        const quint32 a = readLe32(src), b = readLe32(src + 4), c = readLe32(src + 8);
        dst[x] = opaqueBlack | a;
        dst[x + 1] = opaqueBlack | a >> 24 | b << 8;
        dst[x + 2] = opaqueBlack | b >> 16 | c << 16;
        dst[x + 3] = opaqueBlack | c >> 8;
    }
    for (; x < width; ++x, src += 3)
        dst[x] = opaqueBlack | src[2] << 16 | src[1] << 8 | src[0];
}

void decodeRow32(const uchar* src, QRgb* dst, int width, const PixelFormat&) {
    for (int x = 0; x < width; ++x)
        dst[x] = opaqueBlack | readLe32(src + 4 * x);
}

void decodeRow32Masked(const uchar* src, QRgb* dst, int width, const PixelFormat& format) {
    for (int x = 0; x < width; ++x)
        dst[x] = format.fromMasks(readLe32(src + 4 * x));
}

RowDecoder rowDecoder(const PixelFormat& format) {
    switch (format.depth) {
    case 1:
        return decodeRow1;
    case 4:
        return decodeRow4;
    case 8:
        return decodeRow8;
    case 16:
        return decodeRow16;
    case 24:
        return decodeRow24;
    default:
        return format.isPlain32 ? decodeRow32 : decodeRow32Masked;
    }
}

// The row that the data ends inside: the pixels it holds whole, then the one
// it cuts (its missing bytes read as zero), then zero pixels.
void decodeShortRow(QByteArrayView present, QRgb* dst, int width, RowDecoder decode,
                    const PixelFormat& format) {
    const auto* src = reinterpret_cast<const uchar*>(present.data());
    const int whole = int(std::min<qint64>(present.size() * 8 / format.depth, width));
    decode(src, dst, whole, format);
    int x = whole;
    const qint64 cutBytes = present.size() - qint64(whole) * format.depth / 8;
    if (x < width && cutBytes > 0) {
        std::array<uchar, 4> pixel{};
        std::copy_n(src + present.size() - cutBytes, cutBytes, pixel.begin());
        decode(pixel.data(), dst + x++, 1, format);
    }
    std::fill(dst + x, dst + width, format.zeroPixel());
}

} // namespace

Channel::Channel(quint32 mask) {
    if (mask == 0)
        return;
    const int bits = std::popcount(mask);
    const int kept = std::min(bits, 8);
    shift_ = std::countr_zero(mask) + bits - kept;
    fieldMask_ = (1u << kept) - 1;
    for (quint32 value = 0; value <= fieldMask_; ++value)
        levels_[value] = replicate(value, kept);
}

void decodeUncompressed(QByteArrayView data, const StoredRows& rows, const PixelFormat& format) {
    const RowDecoder decode = rowDecoder(format);
    const qint64 rowBytes = storedRowBytes(rows.width(), format.depth);
    const int completeRows = int(std::min<qint64>(data.size() / rowBytes, rows.count()));
    const auto* src = reinterpret_cast<const uchar*>(data.data());
    for (int row = 0; row < completeRows; ++row)
        decode(src + row * rowBytes, rows[row], rows.width(), format);
    if (completeRows == rows.count())
        return;
    decodeShortRow(data.sliced(completeRows * rowBytes), rows[completeRows], rows.width(), decode,
                   format);
    for (int row = completeRows + 1; row < rows.count(); ++row)
        std::fill_n(rows[row], rows.width(), format.zeroPixel());
}
