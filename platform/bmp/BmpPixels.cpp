// SPDX-License-Identifier: MIT
#include "platform/bmp/BmpPixels.h"

#include <algorithm>
#include <bit>

#ifdef __SSE2__
#include <immintrin.h>
#endif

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

#ifdef __SSE2__
// The streaming forms of the common depths: four pixels at a time go
// straight to memory, past the caches, so that no line of the picture is read
// from memory before it is written. For a picture larger than the caches that
// saves a third of the memory traffic. The pixels before the first 16-byte
// boundary and those after the last whole four take the plain decoders.
int beforeAlignment(const QRgb* dst, int width) {
    return std::min(width, int(-reinterpret_cast<quintptr>(dst) / sizeof(QRgb) & 3));
}

void decodeRow32Streamed(const uchar* src, QRgb* dst, int width, const PixelFormat& format) {
    int x = beforeAlignment(dst, width);
    decodeRow32(src, dst, x, format);
    const __m128i alpha = _mm_set1_epi32(int(opaqueBlack));
    for (; x + 4 <= width; x += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x));
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + x), _mm_or_si128(alpha, four));
    }
    decodeRow32(src + 4 * x, dst + x, width - x, format);
}

void decodeRow8Streamed(const uchar* src, QRgb* dst, int width, const PixelFormat& format) {
    const Palette& palette = format.palette;
    int x = beforeAlignment(dst, width);
    decodeRow8(src, dst, x, format);
    for (; x + 4 <= width; x += 4) {
        const quint32 four = readLe32(src + x);
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + x),
                         _mm_setr_epi32(int(palette[four & 0xFF]), int(palette[four >> 8 & 0xFF]),
                                        int(palette[four >> 16 & 0xFF]), int(palette[four >> 24])));
    }
    decodeRow8(src + x, dst + x, width - x, format);
}

// Spreading 12 bytes over 16 takes a byte shuffle (SSSE3), which not every
// x86-64 processor has: the others decode 24-bit rows through the caches.
__attribute__((target("ssse3"))) void decodeRow24Streamed(const uchar* src, QRgb* dst, int width,
                                                          const PixelFormat& format) {
    int x = beforeAlignment(dst, width);
    decodeRow24(src, dst, x, format);
    const __m128i alpha = _mm_set1_epi32(int(opaqueBlack));
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    // Each load takes 16 bytes for the 12 it uses, and stays inside the row.
    for (; 3 * x + 16 <= 3 * width; x += 4) {
        const __m128i twelve = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x));
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + x),
                         _mm_or_si128(alpha, _mm_shuffle_epi8(twelve, spread)));
    }
    decodeRow24(src + 3 * x, dst + x, width - x, format);
}
#endif

void decodeRow32Masked(const uchar* src, QRgb* dst, int width, const PixelFormat& format) {
    for (int x = 0; x < width; ++x)
        dst[x] = format.fromMasks(readLe32(src + 4 * x));
}

RowDecoder rowDecoder(const PixelFormat& format, Stores stores) {
#ifdef __SSE2__
    if (stores == Stores::Streamed && format.depth == 24 && __builtin_cpu_supports("ssse3"))
        return decodeRow24Streamed;
    if (stores == Stores::Streamed && format.depth == 32 && format.isPlain32)
        return decodeRow32Streamed;
    if (stores == Stores::Streamed && format.depth == 8)
        return decodeRow8Streamed;
#else
    (void)stores;
#endif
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

void decodeUncompressed(QByteArrayView data, const StoredRows& rows, const PixelFormat& format,
                        Stores stores) {
    const RowDecoder decode = rowDecoder(format, stores);
    const qint64 rowBytes = storedRowBytes(rows.width(), format.depth);
    const int completeRows = int(std::min<qint64>(data.size() / rowBytes, rows.count()));
    const auto* src = reinterpret_cast<const uchar*>(data.data());
    for (int row = 0; row < completeRows; ++row)
        decode(src + row * rowBytes, rows[row], rows.width(), format);
    if (completeRows < rows.count()) {
        decodeShortRow(data.sliced(completeRows * rowBytes), rows[completeRows], rows.width(),
                       decode, format);
        for (int row = completeRows + 1; row < rows.count(); ++row)
            std::fill_n(rows[row], rows.width(), format.zeroPixel());
    }
#ifdef __SSE2__
    if (stores == Stores::Streamed)
        _mm_sfence(); // the streamed pixels are in memory before anyone else reads them
#endif
}
