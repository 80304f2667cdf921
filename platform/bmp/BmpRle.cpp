// SPDX-License-Identifier: MIT
// Run-length encoded pixel data (RLE8 and RLE4): pairs of bytes that give a run
// of one index (or, in RLE4, two alternating indices), or with a zero first byte
// an escape: end of line, end of bitmap, a jump forward, or indices given one by
// one.

#include "platform/bmp/BmpPixels.h"

#include <algorithm>

namespace {

// Draws runs at a cursor that only ever moves forward. The pixels it passes
// over take palette entry 0, as zero bytes would give them; a run that goes
// past the end of its row is cut off there.
class RleCanvas {
public:
    RleCanvas(const StoredRows& rows, QRgb background) : rows_(rows), background_(background) {}

    bool isFull() const { return y_ >= rows_.count(); }

    template <class PixelAt> void run(int count, PixelAt pixelAt) {
        QRgb* dst = rows_[y_] + x_;
        const int drawn = std::min(count, rows_.width() - x_);
        for (int i = 0; i < drawn; ++i)
            dst[i] = pixelAt(i);
        x_ += drawn;
    }

    void endLine() { moveTo(0, y_ + 1); }
    void jump(int dx, int dy) { moveTo(x_ + dx, y_ + dy); }
    void finish() { moveTo(0, rows_.count()); }

private:
    void moveTo(int x, int y) {
        for (; y_ < y && !isFull(); ++y_, x_ = 0)
            fillTo(rows_.width());
        if (!isFull())
            fillTo(std::min(x, rows_.width()));
    }

    void fillTo(int x) {
        std::fill(rows_[y_] + x_, rows_[y_] + x, background_);
        x_ = x;
    }

    const StoredRows& rows_;
    QRgb background_;
    int x_ = 0; // never beyond the row's end: nothing more is drawn on that row
    int y_ = 0;
};

class RleDecoder {
public:
    RleDecoder(QByteArrayView data, const StoredRows& rows, const PixelFormat& format)
        : next_(reinterpret_cast<const uchar*>(data.data())), end_(next_ + data.size()),
          palette_(format.palette), fourBit_(format.depth == 4), canvas_(rows, palette_[0]) {}

    void decode() {
        while (end_ - next_ >= 2 && !canvas_.isFull()) {
            const int count = next_[0];
            const int code = next_[1];
            next_ += 2;
            if (count > 0)
                repeat(count, code);
            else if (code == 0)
                canvas_.endLine();
            else if (code == 1)
                break;
            else if (code == 2)
                jump();
            else
                literal(code);
        }
        canvas_.finish();
    }

private:
    void repeat(int count, int code) {
        const QRgb first = palette_[fourBit_ ? code >> 4 : code];
        const QRgb second = palette_[code & 0xF];
        if (fourBit_)
            canvas_.run(count, [first, second](int i) { return i & 1 ? second : first; });
        else
            canvas_.run(count, [first](int) { return first; });
    }

    void jump() {
        if (end_ - next_ < 2) {
            next_ = end_;
            return;
        }
        canvas_.jump(next_[0], next_[1]);
        next_ += 2;
    }

    // count indices one by one, padded to a 16-bit boundary; the data may end inside.
    void literal(int count) {
        const qint64 size = fourBit_ ? (count + 1) / 2 : count;
        const qint64 present = std::min<qint64>(size, end_ - next_);
        const int given = int(std::min<qint64>(count, fourBit_ ? present * 2 : present));
        const uchar* indices = next_;
        if (fourBit_)
            canvas_.run(given,
                        [&](int i) { return palette_[indices[i >> 1] >> (i & 1 ? 0 : 4) & 0xF]; });
        else
            canvas_.run(given, [&](int i) { return palette_[indices[i]]; });
        next_ += std::min<qint64>((size + 1) & ~1, end_ - next_);
    }

    const uchar* next_;
    const uchar* const end_;
    const Palette& palette_;
    const bool fourBit_;
    RleCanvas canvas_;
};

} // namespace

void decodeRle(QByteArrayView data, const StoredRows& rows, const PixelFormat& format) {
    RleDecoder(data, rows, format).decode();
}
