// SPDX-License-Identifier: MIT
// Run-length encoded pixel data, RLE8 and RLE4.

#include "platform/bmp/BmpCodec.h"
#include "tests/support/BmpBytes.h"
#include "tests/unit/BmpTesting.h"

#include <gtest/gtest.h>

namespace {

// Run-length files whose image size is that of their codes unless given.
QByteArray runLength(quint16 depth, int width, int height, const QByteArray& codes,
                     qint64 imageSize) {
    // At depth 8 the table is filled up to 256 entries of 4 bytes, 16 colours and 240 of zeros; at
    // depth 4 the sixteen are enough.
    return bmpBytes(with([=](BmpFields& i) {
                        i.depth = depth;
                        i.compression = depth == 8 ? 1 : 2;
                        i.width = width;
                        i.height = height;
                        // Only a negative imageSize stands for the length of the codes; 0 is
                        // written as 0, which the case without an image size needs.
                        i.imageSize = quint32(imageSize < 0 ? codes.size() : imageSize);
                    }),
                    sixteenColors() + (depth == 8 ? QByteArray(240 * 4, '\0') : QByteArray()) +
                        codes);
}

QByteArray rle8(int width, int height, const char* codes, qint64 imageSize = -1) {
    return runLength(8, width, height, hex(codes), imageSize);
}

QByteArray rle4(int width, int height, const char* codes) {
    return runLength(4, width, height, hex(codes), -1);
}

struct RleCase {
    const char* what;
    QByteArray file;
    IndexMap expected; // top row first
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of RleCase.
void PrintTo(const RleCase& c, std::ostream* out) {
    *out << c.what;
}

class RleDecoding : public testing::TestWithParam<RleCase> {};

TEST_P(RleDecoding, DrawsTheCodes) {
    EXPECT_EQ(indexMap(decodeBmp(GetParam().file)), GetParam().expected) << GetParam().what;
}

// Codes are byte pairs: a count and a value, or 00 and then 00 for end of line, 01 for end of
// bitmap, 02 for a delta, 3 or more for an absolute run of that many pixels. In the RLE8 delta
// case 0105 draws 5 at column 0, 0002 0201 moves from column 1 by 2 right and 1 up, and 0106 draws
// 6 at column 3 of the middle row. Without an image size, one 8-bit pixel counts as a 4-byte row,
// so the 0105 after 0002 0000 is not read.
const RleCase rleCases[] = {
    {"RLE8 runs and end of line, bottom row first",
     rle8(4, 2, "0203 0105 0106 0000 0407 0001"),
     {"7777", "3356"}},
    {"RLE8 absolute run padded to 16 bits, then a run",
     rle8(5, 1, "0003 010203 00 0209 0001"),
     {"12399"}},
    {"RLE8 absolute run of even length", rle8(4, 1, "0004 0a0b0c0d 0001"), {"abcd"}},
    {"RLE8 delta skips pixels, which read as index 0",
     rle8(4, 3, "0105 0002 0201 0106 0001"),
     {"0000", "0006", "5000"}},
    {"RLE8 end of bitmap leaves the rest at index 0", rle8(3, 2, "0209 0001 0505"), {"000", "990"}},
    {"RLE8 end of line before the row is full", rle8(3, 2, "0108 0000 0307"), {"777", "800"}},
    {"RLE8 run past the end of the row is cut off there",
     rle8(3, 2, "0904 0102 0000 0102 0001"),
     {"200", "444"}},
    {"RLE8 absolute run past the end of the row is cut off",
     rle8(2, 2, "0004 01020304 0105 0000 0106 0001"),
     {"60", "12"}},
    {"RLE8 delta beyond the picture ends it", rle8(2, 2, "0101 0002 0509 0303"), {"00", "10"}},
    {"RLE8 codes beyond the last row are not used", rle8(1, 1, "0102 0000 0103 0000 0104"), {"2"}},
    {"RLE8 data ends without end of bitmap", rle8(3, 2, "0206"), {"000", "660"}},
    {"RLE8 data ends inside an absolute run", rle8(4, 1, "0004 0102"), {"1200"}},
    {"RLE8 data ends inside a delta", rle8(2, 1, "0103 0002 01"), {"30"}},
    {"RLE8 goes by the image size", rle8(2, 1, "0103 0104", 2), {"30"}},
    {"RLE8 without an image size takes what uncompressed rows would",
     rle8(1, 1, "0002 0000 0105", 0),
     {"0"}},
    {"RLE4 runs alternate two indices", rle4(5, 2, "05a1 0000 0312 0001"), {"12100", "a1a1a"}},
    {"RLE4 absolute run of nibbles padded to 16 bits",
     rle4(6, 1, "0005 123450 00 01ee 0001"),
     {"12345e"}},
    {"RLE4 absolute run of four", rle4(4, 1, "0004 abcd 0001"), {"abcd"}},
    {"RLE4 delta and end of line",
     rle4(3, 3, "0002 0101 0177 0000 0233 0001"),
     {"330", "070", "000"}},
};

INSTANTIATE_TEST_SUITE_P(Table, RleDecoding, testing::ValuesIn(rleCases));

// With a negative height the first row drawn is the top one: the run 0201 gives 11 there, and 0202
// after the end of line gives 22 below.
TEST(BmpReaderTest, RunLengthPicturesTopRowFirst) {
    const QByteArray file = rle8(2, -2, "0201 0000 0202 0001");
    EXPECT_EQ(indexMap(decodeBmp(file)), IndexMap({"11", "22"}));
}

} // namespace
