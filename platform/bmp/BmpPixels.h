// SPDX-License-Identifier: MIT
#pragma once
// Inside the BMP reader: how stored pixels become Format_RGB32 pixels, and the
// two ways of decoding pixel data (rows as stored, and run-length codes).

#include <QByteArrayView>
#include <QImage>
#include <QtEndian>
#include <array>

inline constexpr QRgb opaqueBlack = 0xFF000000u;

inline quint16 readLe16(const uchar* bytes) {
    return qFromLittleEndian<quint16>(bytes);
}
inline quint32 readLe32(const uchar* bytes) {
    return qFromLittleEndian<quint32>(bytes);
}

// Each stored row is padded to a multiple of 4 bytes.
inline qint64 storedRowBytes(qint64 width, int depth) {
    return (width * depth + 31) / 32 * 4;
}

// One colour field of a 16- or 32-bit pixel as an 8-bit level: a narrower field
// widens by bit replication (5 bits: v << 3 | v >> 2), a wider one keeps its top
// 8 bits, and an empty mask gives 0. The mask must be contiguous.
class Channel {
public:
    Channel() = default;
    explicit Channel(quint32 mask);
    quint32 operator()(quint32 pixel) const { return levels_[pixel >> shift_ & fieldMask_]; }

private:
    int shift_ = 0;
    quint32 fieldMask_ = 0;
    std::array<uchar, 256> levels_{};
};

using Palette = std::array<QRgb, 256>;

struct PixelFormat {
    int depth = 0;
    Palette palette{};               // entries that the colour table lacks are black
    std::array<Channel, 3> channels; // red, green, blue of 16- and 32-bit pixels
    bool isPlain32 = false;          // 32 bits as blue, green, red and an unused byte

    QRgb fromMasks(quint32 pixel) const {
        return opaqueBlack | channels[0](pixel) << 16 | channels[1](pixel) << 8 |
               channels[2](pixel);
    }
    // What bytes that the file lacks stand for: palette entry 0, or black.
    QRgb zeroPixel() const { return depth <= 8 ? palette[0] : opaqueBlack; }
};

// The picture's rows in the order the file stores them, or a run of them.
class StoredRows {
public:
    StoredRows(QImage& picture, bool topDown)
        : bits_(picture.bits()), bytesPerLine_(picture.bytesPerLine()), width_(picture.width()),
          height_(picture.height()), count_(picture.height()), topDown_(topDown) {}

    int width() const { return width_; }
    int count() const { return count_; }
    QRgb* operator[](int stored) const {
        stored += first_;
        const int y = topDown_ ? stored : height_ - 1 - stored;
        return reinterpret_cast<QRgb*>(bits_ + bytesPerLine_ * y);
    }
    // The `count` rows from stored row `first` on.
    StoredRows sliced(int first, int count) const {
        StoredRows run = *this;
        run.first_ += first;
        run.count_ = count;
        return run;
    }

private:
    uchar* bits_;
    qsizetype bytesPerLine_;
    int width_;
    int height_;
    int first_ = 0;
    int count_;
    bool topDown_;
};

// How decoded pixels are written: through the caches, or for a picture too
// large for them, straight to memory (only where the processor can, for 8, 24
// and plain 32 bits a pixel). Both give the same pixels.
enum class Stores { Cached, Streamed };

// Rows as stored; the pixels for which data lacks bytes read them as zero.
void decodeUncompressed(QByteArrayView data, const StoredRows& rows, const PixelFormat& format,
                        Stores stores = Stores::Cached);
// RLE8 at 8 bits a pixel, RLE4 at 4.
void decodeRle(QByteArrayView data, const StoredRows& rows, const PixelFormat& format);
