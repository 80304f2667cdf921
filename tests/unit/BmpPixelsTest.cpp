// SPDX-License-Identifier: MIT
// Stored pixel rows at every depth the reader takes, with and without masks.

#include "platform/bmp/BmpCodec.h"
#include "tests/support/BmpBytes.h"
#include "tests/unit/BmpTesting.h"

#include <gtest/gtest.h>

namespace {

// Builds small BMP files in memory from header fields, an optional colour table or masks, and
// pixel rows, then compares what decodeBmp makes of them with pictures written top row first. Each
// test changes only the header fields it needs through with(); the rest keep their BmpFields
// defaults, which TrueColourDepths shows to be two by two pixels at 24 bits. Stored rows run from
// the bottom up unless the height is negative, and each is padded to a multiple of 4 bytes. The
// tests share no state.
TEST(BmpReaderTest, PaletteDepthsWithRowsBottomFirstAndPadded) {
    const std::pair<quint16, const char*> cases[] = {
        {1, "40000000 a0000000"}, // bottom row 0 1 0, top row 1 0 1
        {4, "a1a00000 1a100000"},
        {8, "0a010a00 010a0100"},
    };
    // Top row first, one digit per pixel for its index. At 4 bits the bottom row a1a00000 is the
    // nibbles a, 1, a and then padding.
    const IndexMap expected[] = {{"101", "010"}, {"1a1", "a1a"}, {"1a1", "a1a"}};
    for (int c = 0; c < 3; ++c) {
        const auto [depth, rows] = cases[c];
        // The init-capture copies depth, since a structured binding cannot be captured by name
        // before C++20.
        const QByteArray file = bmpBytes(with([depth = depth](BmpFields& i) {
                                             i.depth = depth;
                                             i.width = 3;
                                             i.colorCount = 16;
                                         }),
                                         sixteenColors() + hex(rows));
        EXPECT_EQ(indexMap(decodeBmp(file)), expected[c]) << depth;
    }
}

TEST(BmpReaderTest, TrueColourDepths) {
    const QRgb a = qRgb(0x30, 0x20, 0x10), b = qRgb(0x60, 0x50, 0x40);
    // Pixels are stored blue, green, red, so the bytes 10 20 30 are colour a. Two pixels take 6
    // bytes, padded to 8.
    const QByteArray rows24 = hex("102030405060"
                                  "0000"
                                  "405060102030"
                                  "0000");
    EXPECT_EQ(decodeBmp(bmpBytes(BmpFields(), rows24)), picture({{b, a}, {a, b}}));
    // Equal colours carry different fourth bytes here: a is stored with 99 and with 77.
    const QByteArray rows32 = hex("10203099405060ff"
                                  "4050600010203077");
    EXPECT_EQ(decodeBmp(bmpBytes(with([](BmpFields& i) { i.depth = 32; }), rows32)),
              picture({{b, a}, {a, b}})); // the fourth byte is not used
}

TEST(BmpReaderTest, SixteenBitsWithoutMasksAre555) {
    // 0x7FFF white, 0x7C00 red, 0x03E0 green, 0x0011 blue 17 -> 17 << 3 | 17 >> 2 = 140.
    const QByteArray rows = le16(0x7C00) + le16(0x03E0) + le16(0x8011) + le16(0x7FFF);
    // The blue pixel is stored as 0x8011: its top bit lies outside the three 5-bit channels and
    // must not change the colour.
    EXPECT_EQ(
        decodeBmp(bmpBytes(with([](BmpFields& i) { i.depth = 16; }), rows)),
        picture({{qRgb(0, 0, 140), qRgb(255, 255, 255)}, {qRgb(255, 0, 0), qRgb(0, 255, 0)}}));
}

// A narrow channel repeats its bits from the top until 8 are filled, so its full value becomes
// 255. In the 2-3-1 case 0x25 is 10 010 1 in binary: red 10 becomes 10101010 = 170 and green 010
// becomes 01001001 = 73. A 10-bit channel drops its low two bits: green 8 >> 2 = 2.
TEST(BmpReaderTest, MasksWidenByBitReplication) {
    struct Case {
        std::array<quint32, 3> masks;
        quint32 pixel;
        QRgb expected;
    };
    const Case cases[] = {
        {{0xF800, 0x07E0, 0x001F}, 0x8410, qRgb(132, 130, 132)}, // 5-6-5: 16, 32, 16
        {{0xF800, 0x07E0, 0x001F}, 0xFFFF, qRgb(255, 255, 255)},
        {{0x0030, 0x000E, 0x0001}, 0x0025, qRgb(170, 73, 255)},                // 2-3-1 bits
        {{0x3FF00000, 0x000FFC00, 0x000003FF}, 0x3FF02200, qRgb(255, 2, 128)}, // 10 bits keep 8
        {{0xFF000000, 0x00FF0000, 0x0000FF00}, 0x11223344, qRgb(0x11, 0x22, 0x33)},
        {{0xFF00, 0x00FF, 0}, 0x1234, qRgb(0x12, 0x34, 0)}, // an empty mask gives 0
    };
    for (const Case& c : cases) {
        // The red mask alone decides the depth, so a case that needs 32 bits must have its red
        // mask above the low 16 bits.
        const quint16 depth = c.masks[0] > 0xFFFF ? 32 : 16;
        const QByteArray pixel = depth == 32 ? le32(c.pixel) : le16(quint16(c.pixel)) + le16(0);
        const QByteArray file = bmpBytes(with([depth = depth](BmpFields& i) {
                                             i.depth = depth;
                                             i.compression = 3;
                                             i.width = i.height = 1;
                                         }),
                                         masks(c.masks[0], c.masks[1], c.masks[2]) + pixel);
        EXPECT_EQ(decodeBmp(file).pixel(0, 0), c.expected) << std::hex << c.pixel;
    }
}

TEST(BmpReaderTest, NegativeHeightStoresTheTopRowFirst) {
    const QRgb a = qRgb(0x30, 0x20, 0x10), b = qRgb(0x60, 0x50, 0x40);
    const QByteArray rows = hex("102030"
                                "00"
                                "405060"
                                "00");
    EXPECT_EQ(decodeBmp(bmpBytes(with([](BmpFields& i) {
                                     i.width = 1;
                                     i.height = -2;
                                 }),
                                 rows)),
              picture({{a}, {b}}));
    EXPECT_EQ(decodeBmp(bmpBytes(with([](BmpFields& i) {
                                     i.width = 1;
                                     i.height = 2;
                                 }),
                                 rows)),
              picture({{b}, {a}}));
}

TEST(BmpReaderTest, ZeroWidthOrHeightGivesTheEmptyPicture) {
    EXPECT_TRUE(decodeBmp(bmpBytes(with([](BmpFields& i) { i.width = 0; }))).isNull());
    EXPECT_TRUE(decodeBmp(bmpBytes(with([](BmpFields& i) { i.height = 0; }))).isNull());
}

TEST(BmpReaderTest, MissingBytesReadAsZero) {
    const QRgb k = qRgb(0, 0, 0);
    // 24 bits, 3 by 3: the data ends inside the second pixel of the middle row.
    const QByteArray rows = hex("010203040506070809"
                                "000000"
                                "0a0b0c0d0e");
    // The middle row stops after 0a 0b 0c 0d 0e, so its second pixel has blue 0xd and green 0xe
    // but red 0. The top row is missing altogether.
    EXPECT_EQ(decodeBmp(bmpBytes(with([](BmpFields& i) {
                                     i.width = 3;
                                     i.height = 3;
                                 }),
                                 rows)),
              picture({{k, k, k},
                       {qRgb(0xc, 0xb, 0xa), qRgb(0, 0xe, 0xd), k},
                       {qRgb(3, 2, 1), qRgb(6, 5, 4), qRgb(9, 8, 7)}}));
    // 4 bits: pixels missing at the end read as index 0.
    const QByteArray cut = bmpBytes(with([](BmpFields& i) {
                                        i.depth = 4;
                                        i.width = 5;
                                        i.height = 2;
                                    }),
                                    sixteenColors() + hex("12345000 67"));
    // The lone byte 67 gives the first two pixels of the top row; the other three read as 0.
    EXPECT_EQ(indexMap(decodeBmp(cut)), IndexMap({"67000", "12345"}));
    // No pixel data at all: every pixel is index 0.
    const QByteArray none = bmpBytes(with([](BmpFields& i) {
                                         i.depth = 8;
                                         i.colorCount = 16;
                                     }),
                                     sixteenColors());
    EXPECT_EQ(indexMap(decodeBmp(none)), IndexMap({"00", "00"}));
}

TEST(BmpReaderTest, IndexBeyondTheTableIsBlack) {
    const QByteArray file = bmpBytes(with([](BmpFields& i) {
                                         i.depth = 8;
                                         i.colorCount = 2;
                                         i.width = 2;
                                         i.height = 1;
                                     }),
                                     colorTable({qRgb(1, 1, 1), qRgb(2, 2, 2)}) + hex("01c8 0000"));
    // 0xc8 is index 200, past the two entries. It gives black, not the first entry, which is (1,
    // 1, 1).
    EXPECT_EQ(decodeBmp(file), picture({{qRgb(2, 2, 2), qRgb(0, 0, 0)}}));
}

TEST(BmpReaderTest, BitfieldsDataGoesByTheImageSize) {
    // Image size 4 of 8 bytes: the second (top) row is missing and reads as zero.
    const QByteArray file =
        bmpBytes(with([](BmpFields& i) {
                     i.depth = 16;
                     i.compression = 3;
                     i.width = 1;
                     i.imageSize = 4;
                 }),
                 masks(0xF800, 0x07E0, 0x001F) + le16(0xFFFF) + le16(0) + le16(0xFFFF) + le16(0));
    // The file does hold a second 0xFFFF, so a reader going by the file's length would make the
    // top pixel white too.
    EXPECT_EQ(decodeBmp(file), picture({{qRgb(0, 0, 0)}, {qRgb(255, 255, 255)}}));
}

} // namespace
