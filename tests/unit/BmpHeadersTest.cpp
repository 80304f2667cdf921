// SPDX-License-Identifier: MIT
// Reading the headers, the colour masks and the colour table one after
// another, and the errors they give.

#include "platform/bmp/BmpCodec.h"
#include "tests/support/BmpBytes.h"
#include "tests/unit/BmpTesting.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Decodes BMP files built byte by byte in memory and checks either the picture or the text of the
// error. The parts follow one another as file header, info header, masks, colour table and pixels,
// and the tests vary one part at a time to show where the next begins and which error comes first.
// Failing inputs are gathered in a table that drives one parameterised test; the remaining tests
// mostly decode tiny pictures whose pixels tell which table entries or masks were used.
TEST(BmpReaderTest, EmptyFileGivesTheEmptyPicture) {
    const QImage image = decodeBmp(QByteArrayView());
    EXPECT_TRUE(image.isNull());
    EXPECT_EQ(image.size(), QSize(0, 0));
}

// One row of the error table: a label for the test output, the file's bytes and the text that
// decoding must give.
struct ErrorCase {
    const char* what;
    QByteArray bytes;
    QString error;
};

// GoogleTest finds this overload by the argument's type and prints the label in place of the raw
// bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* out) {
    *out << c.what;
}

class BmpReaderErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(BmpReaderErrors, GiveTheirText) {
    EXPECT_EQ(decodeError(GetParam().bytes), GetParam().error) << GetParam().what;
}

// Three texts are told apart: readError where the data ends before a part is complete, notValid
// where a field has a value the reader refuses, and tooLarge where the picture has too many
// pixels.
const ErrorCase errorCases[] = {
    {"one byte", "B", readError},
    {"shorter than the file header", "BM" + QByteArray(11, '\0'), readError},
    {"not BM", "BA" + QByteArray(60, '\0'), notValid},
    {"a JPEG file", hex("ffd8ffe000104a464946") + QByteArray(60, '\0'), notValid},
    {"planes 0", bmpBytes(with([](BmpFields& i) { i.planes = 0; })), notValid},
    {"planes 2", bmpBytes(with([](BmpFields& i) { i.planes = 2; })), notValid},
    {"core header planes 3", fileHeader + le32(12) + le16(1) + le16(1) + le16(3) + le16(24),
     notValid},
    {"2 bits a pixel", bmpBytes(with([](BmpFields& i) { i.depth = 2; }), QByteArray(16, '\0')),
     notValid},
    {"64 bits a pixel", bmpBytes(with([](BmpFields& i) { i.depth = 64; })), notValid},
    {"0 bits a pixel", bmpBytes(with([](BmpFields& i) { i.depth = 0; })), notValid},
    {"compression 4 (JPEG)", bmpBytes(with([](BmpFields& i) { i.compression = 4; })), notValid},
    {"compression 6 (alpha bitfields)", bmpBytes(with([](BmpFields& i) {
         i.compression = 6;
         i.depth = 32;
     })),
     notValid},
    {"RLE8 at 4 bits", bmpBytes(with([](BmpFields& i) {
         // Each run-length compression goes with one depth, 1 with 8 bits and 2 with 4 bits; this
         // case and the next cross them.
         i.compression = 1;
         i.depth = 4;
     })),
     notValid},
    {"RLE4 at 8 bits", bmpBytes(with([](BmpFields& i) {
         i.compression = 2;
         i.depth = 8;
     })),
     notValid},
    {"bitfields at 24 bits",
     bmpBytes(with([](BmpFields& i) { i.compression = 3; }), masks(1, 2, 4)), notValid},
    {"bitfields at 8 bits", bmpBytes(with([](BmpFields& i) {
         i.compression = 3;
         i.depth = 8;
     })),
     notValid},
    {"bitfields with a 44-byte header, whose masks are cut", bmpBytes(with([](BmpFields& i) {
         i.compression = 3;
         i.depth = 32;
         // 44 bytes leave room for only the first of the three 4-byte masks after the 40 common
         // bytes.
         i.headerSize = 44;
     })),
     notValid},
    {"a mask with a gap",
     bmpBytes(with([](BmpFields& i) {
                  // The first mask, 0xF00F, has zeros between its set bits, while a mask must be
                  // one unbroken run.
                  i.compression = 3;
                  i.depth = 16;
              }),
              masks(0xF00F, 0xF0, 0xF00)),
     notValid},
    {"negative width", bmpBytes(with([](BmpFields& i) { i.width = -2; })), notValid},
    {"info header of 8 bytes", fileHeader + le32(8) + le32(2) + QByteArray(60, '\0'), notValid},
    {"file ends inside the header size", fileHeader + "\x28", readError},
    {"file ends inside the info header", bmpBytes(BmpFields()).first(14 + 30), readError},
    {"file ends inside a 124-byte header",
     bmpBytes(with([](BmpFields& i) { i.headerSize = 124; })).chopped(1), readError},
    {"file ends inside the core header", fileHeader + le32(12) + le16(1), readError},
    {"file ends inside the masks",
     bmpBytes(with([](BmpFields& i) {
                  // The three masks take 12 bytes and the file holds 11 of them.
                  i.compression = 3;
                  i.depth = 16;
              }),
              masks(1, 2, 4).chopped(1)),
     readError},
    {"file ends inside the colour table",
     bmpBytes(with([](BmpFields& i) {
                  // Three entries need 12 bytes and only 10 follow the header.
                  i.depth = 8;
                  i.colorCount = 3;
              }),
              colorTable({1, 2}) + "\x01\x02"),
     readError},
    {"file ends inside the full table of 16 entries",
     bmpBytes(with([](BmpFields& i) { i.depth = 4; }), QByteArray(63, '\0')), readError},
    {"file ends inside a core header's table",
     fileHeader + le32(12) + le16(1) + le16(1) + le16(1) + le16(1) + QByteArray(5, '\0'),
     readError},
    {"colour count beyond the file",
     bmpBytes(with([](BmpFields& i) {
                  i.depth = 8;
                  // This count asks for more than a billion bytes of table. The 4096 present must
                  // lead to an error and not to a huge allocation.
                  i.colorCount = 0x12341234;
              }),
              QByteArray(4096, '\0')),
     readError},
    {"colour table at 24 bits cut short",
     bmpBytes(with([](BmpFields& i) { i.colorCount = 2; }), colorTable({1})), readError},
    {"60000 by 60000 in 100 bytes",
     bmpBytes(with([](BmpFields& i) { i.width = i.height = 60000; })), tooLarge},
    {"just over the bound", bmpBytes(with([](BmpFields& i) {
         // With a width of 1 the height alone is the pixel count. It is negative, for a picture
         // stored top row first, so the bound has to be tested on its absolute value.
         i.width = 1;
         i.height = -qint32(largestBmpPixelCount + 1);
     })),
     tooLarge},
    {"core header 65535 by 65535",
     fileHeader + le32(12) + le16(65535) + le16(65535) + le16(1) + le16(24), tooLarge},
};

// Runs the test above once for each row of the table.
INSTANTIATE_TEST_SUITE_P(Table, BmpReaderErrors, testing::ValuesIn(errorCases));

// Header errors come before the tables: a refused depth reads no table.
TEST(BmpReaderTest, RefusedHeaderComesBeforeACutTable) {
    EXPECT_EQ(decodeError(bmpBytes(with([](BmpFields& i) {
                  i.depth = 2;
                  // The file has no bytes for these 300 entries, so reading the table first would
                  // give readError where notValid is expected.
                  i.colorCount = 300;
              }))),
              notValid);
    EXPECT_EQ(decodeError(bmpBytes(with([](BmpFields& i) {
                  i.planes = 0;
                  i.colorCount = 300;
              }))),
              notValid);
}

TEST(BmpReaderTest, PartsAreReadOneAfterAnotherWhateverTheOffsetSays) {
    QByteArray file = bmpBytes(with([](BmpFields& i) {
                                   i.width = 1;
                                   i.height = 1;
                               }),
                               hex("010203 00"));
    // The file is only 58 bytes long, so an offset of 1000 points past its end. The pixels are
    // still found right behind the header.
    qToLittleEndian<quint32>(1000, file.data() + 10); // pixel offset
    qToLittleEndian<quint32>(7, file.data() + 2);     // file size
    EXPECT_EQ(decodeBmp(file), picture({{qRgb(3, 2, 1)}}));
}

TEST(BmpReaderTest, CoreHeaderHasThreeByteTableEntries) {
    // The core header is 12 bytes with 16-bit fields: width 3, height 1, one plane, 1 bit a pixel.
    // The row byte a0 is 1010 0000 in binary, so the indices are 1, 0, 1 and the pixels b, a, b.
    const QByteArray file = fileHeader + le32(12) + le16(3) + le16(1) + le16(1) + le16(1) +
                            colorTable({qRgb(1, 2, 3), qRgb(4, 5, 6)}, 3) + hex("a0000000");
    const QRgb a = qRgb(1, 2, 3), b = qRgb(4, 5, 6);
    EXPECT_EQ(decodeBmp(file), picture({{b, a, b}}));
}

TEST(BmpReaderTest, ShortInfoHeaderLeavesTheFieldsItLacksAtZero) {
    // A 16-byte header: width, height, planes and depth only, then a full table.
    QByteArray table = colorTable({qRgb(9, 9, 9), qRgb(200, 100, 50)});
    // The missing colour count reads as 0, which at 1 bit means a full table of two entries. The
    // bottom row is stored first: 40 gives indices 0, 1 and 80, the top row, gives 1, 0.
    const QByteArray file = bmpBytes(with([](BmpFields& i) {
                                         i.headerSize = 16;
                                         i.depth = 1;
                                         i.width = 2;
                                     }),
                                     table + hex("40000000 80000000"));
    EXPECT_EQ(decodeBmp(file),
              picture({{qRgb(200, 100, 50), qRgb(9, 9, 9)}, {qRgb(9, 9, 9), qRgb(200, 100, 50)}}));
}

TEST(BmpReaderTest, LongerHeaderIsReadAsFortyBytesAndPassedOver) {
    // Sizes that match no known header, such as 41 and 1000, are taken like the others: whatever
    // lies beyond byte 40 is skipped, 960 bytes for a size of 1000, and the pixels follow.
    for (const quint32 size : {41u, 52u, 56u, 64u, 108u, 124u, 1000u}) {
        const QByteArray file = bmpBytes(with([size](BmpFields& i) {
                                             i.headerSize = size;
                                             i.width = 1;
                                             i.height = 1;
                                         }),
                                         hex("010203 00"));
        EXPECT_EQ(decodeBmp(file), picture({{qRgb(3, 2, 1)}})) << size;
    }
}

TEST(BmpReaderTest, ColourCountGivesTheTableOrElseTheFullTable) {
    // Count 1 at 1 bit: index 1 has no entry and is black. Count 0 at 4 bits: 16 entries.
    const QByteArray one = bmpBytes(with([](BmpFields& i) {
                                        // The bottom row 80 has indices 1, 0 and the top row 40
                                        // has 0, 1. An index beyond the table is no error and
                                        // gives black.
                                        i.depth = 1;
                                        i.colorCount = 1;
                                    }),
                                    colorTable({qRgb(1, 1, 1)}) + hex("80000000 40000000"));
    const QRgb c = qRgb(1, 1, 1), k = qRgb(0, 0, 0);
    EXPECT_EQ(decodeBmp(one), picture({{c, k}, {k, c}}));
    const QByteArray full = bmpBytes(with([](BmpFields& i) {
                                         // The count stays at 0. The byte f3 holds the indices 15
                                         // and 3, and 15 exists only if all 16 entries were read.
                                         i.depth = 4;
                                         i.height = 1;
                                     }),
                                     sixteenColors() + hex("f3000000"));
    EXPECT_EQ(indexMap(decodeBmp(full)), IndexMap({"f3"}));
}

TEST(BmpReaderTest, MoreThan256EntriesAreReadAndTheFirst256Used) {
    QByteArray table;
    // Entries from 256 on have green 1 and repeat the reds from 0. Green 0 in the result thus
    // shows that entry 5 was used and not entry 261.
    for (int i = 0; i < 300; ++i)
        table += colorTable({qRgb(i % 256, i / 256, 7)});
    const QByteArray file = bmpBytes(with([](BmpFields& i) {
                                         i.depth = 8;
                                         // All 300 entries, 1200 bytes, must be consumed, or the
                                         // pixels would be taken from the rest of the table.
                                         i.colorCount = 300;
                                         i.width = 3;
                                         i.height = 1;
                                     }),
                                     table + hex("05ff2c 00"));
    EXPECT_EQ(decodeBmp(file), picture({{qRgb(5, 0, 7), qRgb(255, 0, 7), qRgb(44, 0, 7)}}));
}

TEST(BmpReaderTest, TableAtTrueColourIsReadAndNotUsed) {
    const QByteArray file = bmpBytes(with([](BmpFields& i) {
                                         // The 8 bytes of the two entries come before the pixels,
                                         // so skipping the read would take the pixel from the
                                         // table.
                                         i.colorCount = 2;
                                         i.width = 1;
                                         i.height = 1;
                                     }),
                                     colorTable({1, 2}) + hex("010203 00"));
    EXPECT_EQ(decodeBmp(file), picture({{qRgb(3, 2, 1)}}));
}

TEST(BmpReaderTest, LongHeaderCarriesItsMasksWithCompression3Only) {
    const auto file = [](quint32 size, quint32 compression) {
        return bmpBytes(with([=](BmpFields& i) {
                            i.headerSize = size;
                            i.depth = 32;
                            i.compression = compression;
                            i.width = i.height = 1;
                            // These masks put red in the lowest byte, the reverse of the layout
                            // used without masks. The pixel 0x00112233 thus has red 0x33 when they
                            // apply and red 0x11 when they are ignored.
                            i.masks = {0xFF, 0xFF00, 0xFF0000};
                        }),
                        le32(0x00112233));
    };
    // 52 bytes is the least that holds all three masks: 40 common bytes plus 12.
    for (const quint32 size : {52u, 56u, 108u, 124u}) {
        EXPECT_EQ(decodeBmp(file(size, 3)).pixel(0, 0), qRgb(0x33, 0x22, 0x11)) << size;
        EXPECT_EQ(decodeBmp(file(size, 0)).pixel(0, 0), qRgb(0x11, 0x22, 0x33)) << size;
    }
}

TEST(BmpReaderTest, MasksComeBeforeTheTable) {
    // After the 40-byte header come 12 bytes of masks, 8 of table, then one pixel and 2 bytes that
    // pad the row to 4. In the other order the table's values would be taken for masks. The pixel
    // 0xF800 fills all five bits of red, which widen to 255.
    const QByteArray file =
        bmpBytes(with([](BmpFields& i) {
                     i.depth = 16;
                     i.compression = 3;
                     i.colorCount = 2;
                     i.width = 1, i.height = 1;
                 }),
                 masks(0xF800, 0x07E0, 0x001F) + colorTable({1, 2}) + le16(0xF800) + le16(0));
    EXPECT_EQ(decodeBmp(file), picture({{qRgb(255, 0, 0)}}));
}

} // namespace
