// SPDX-License-Identifier: MIT
// Pictures of 8 MiB and more, which the reader writes past the caches and
// reads from a file a piece at a time: each of their rows must decode exactly
// as the same stored row does alone, in a one-row picture that takes the
// plain path, from memory and from a file, whole or cut short.

#include "platform/bmp/BmpCodec.h"
#include "tests/support/BmpBytes.h"
#include "tests/unit/BmpTesting.h"

#include <QRandomGenerator>
#include <cstring>
#include <gtest/gtest.h>

namespace {

struct LargeCase {
    int width;
    int height; // negative: top row first
    quint16 depth;
};

void PrintTo(const LargeCase& c, std::ostream* out) {
    *out << c.width << "x" << c.height << " at " << c.depth;
}

qsizetype rowBytes(int width, int depth) {
    return (qsizetype(width) * depth + 31) / 32 * 4;
}

QByteArray noise(qsizetype size) {
    QByteArray bytes(size, '\0');
    QRandomGenerator random(11);
    for (char& byte : bytes)
        byte = char(random.generate());
    return bytes;
}

// At 8 bits a pixel with a full colour table of noise.
QByteArray bmpOf(int width, int height, quint16 depth, const QByteArray& pixels) {
    return bmpBytes(with([&](BmpFields& f) {
                        f.width = width;
                        f.height = height;
                        f.depth = depth;
                    }),
                    (depth == 8 ? noise(256 * 4) : QByteArray()) + pixels);
}

// Stored row `stored` of `pixels` decoded alone; the bytes that `pixels`
// lacks of it read as the reader reads missing bytes.
QImage rowAlone(const LargeCase& c, const QByteArray& pixels, int stored) {
    const qsizetype bytes = rowBytes(c.width, c.depth);
    const QByteArray row = pixels.mid(stored * bytes, bytes);
    return decodeBmp(bmpOf(c.width, 1, c.depth, row));
}

// Each row of `large` against its stored row decoded alone.
void expectRowsDecodeAlike(const LargeCase& c, const QImage& large, const QByteArray& pixels) {
    const int height = std::abs(c.height);
    ASSERT_EQ(large.size(), QSize(c.width, height));
    for (int stored = 0; stored < height; ++stored) {
        const int y = c.height < 0 ? stored : height - 1 - stored;
        const QImage alone = rowAlone(c, pixels, stored);
        ASSERT_EQ(std::memcmp(large.constScanLine(y), alone.constScanLine(0), c.width * 4), 0)
            << "stored row " << stored;
    }
}

class BmpLargePicture : public BmpFiles, public testing::WithParamInterface<LargeCase> {};

TEST_P(BmpLargePicture, RowsDecodeAsAloneFromMemoryAndFromAFile) {
    const LargeCase c = GetParam();
    ASSERT_GE(qint64(c.width) * std::abs(c.height) * 4, 8 * 1024 * 1024);
    const QByteArray pixels = noise(rowBytes(c.width, c.depth) * std::abs(c.height));
    const QByteArray file = bmpOf(c.width, c.height, c.depth, pixels);
    expectRowsDecodeAlike(c, decodeBmp(file), pixels);
    writeFile(path("large.bmp"), file);
    expectRowsDecodeAlike(c, readBmpFile(path("large.bmp")), pixels);
}

// Cut inside a row, past the first of the file reader's pieces: the rows
// after the cut get the bytes the file lacks.
TEST_P(BmpLargePicture, DataCutShortDecodesAsAlone) {
    const LargeCase c = GetParam();
    const qsizetype whole = rowBytes(c.width, c.depth) * std::abs(c.height);
    const QByteArray pixels = noise(whole * 3 / 5 + 7);
    const QByteArray file = bmpOf(c.width, c.height, c.depth, pixels);
    expectRowsDecodeAlike(c, decodeBmp(file), pixels);
    writeFile(path("short.bmp"), file);
    expectRowsDecodeAlike(c, readBmpFile(path("short.bmp")), pixels);
}

// Widths that end rows after whole groups of four pixels and inside them, with
// rows that start on a 16-byte boundary and rows that do not.
INSTANTIATE_TEST_SUITE_P(Sizes, BmpLargePicture,
                         testing::Values(LargeCase{2048, 1024, 32}, LargeCase{2049, 1030, 32},
                                         LargeCase{2051, -1030, 32}, LargeCase{2048, 1024, 24},
                                         LargeCase{2049, -1030, 24}, LargeCase{2050, 1030, 24},
                                         LargeCase{2051, 1030, 24}, LargeCase{2048, 1024, 8},
                                         LargeCase{2051, -1030, 8}));

} // namespace
