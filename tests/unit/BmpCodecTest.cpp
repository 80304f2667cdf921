/*
 * Tests the BMP reader and writer, both on bytes in memory and on files, and the bmpconv program
 * built on them. Small files are put together from an Info by infoHeader and bmp, with masks,
 * colour table and pixels appended in the order the reader takes them, then decoded and compared
 * with a picture, an index map or an error text. The corpus tests need the environment variable
 * INKFOLIO_BMPSUITE to name the folder. The file tests work in a temporary folder and lower the
 * process's file size limit to make writes fail.
 */
#include "platform/bmp/BmpCodec.h"

#include "platform/errors/Errors.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <vector>

// Messages show as text when a check fails.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// ---------------------------------------------------------------------------
// Files built from bytes

QByteArray le16(quint16 value) {
    // The bytes are laid out explicitly rather than copied from the integer, so the files come out
    // the same whatever the host's byte order.
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray le32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The reader uses none of the file header's fields but "BM".
const QByteArray fileHeader = QByteArray("BM") + QByteArray(12, '\x55');

// The defaults describe a valid uncompressed 2 by 2 picture at 24 bits, so a test sets only the
// fields it is about. A colour count or image size of 0 is itself a case the reader handles: the
// full table, and the size worked out from the rows.
struct Info {
    quint32 size = 40; // shorter headers are cut; longer ones padded, masks at 40 to 51
    qint32 width = 2;
    qint32 height = 2;
    quint16 planes = 1;
    quint16 depth = 24;
    quint32 compression = 0;
    quint32 imageSize = 0;
    quint32 colorCount = 0;
    std::array<quint32, 3> masks{};
};

// Builds 40 header bytes and 12 mask bytes, then cuts or pads them to info.size. At size 40 the
// masks fall away, at 52 they just fit, and at 124 another 72 zeros follow. Signed fields wrap
// when written, so a height of -2 is stored as FE FF FF FF.
QByteArray infoHeader(const Info& info) {
    QByteArray header = le32(info.size) + le32(info.width) + le32(info.height) + le16(info.planes) +
                        le16(info.depth) + le32(info.compression) + le32(info.imageSize) +
                        le32(2835) + le32(2835) + le32(info.colorCount) + le32(0) +
                        le32(info.masks[0]) + le32(info.masks[1]) + le32(info.masks[2]);
    header.resize(info.size, '\0');
    return header;
}

// What follows the header goes into rest: masks if they are not in the header, then the colour
// table, then the pixel data. Nothing is padded or checked, which lets the tests build cut files.
QByteArray bmp(const Info& info, const QByteArray& rest = {}) {
    return fileHeader + infoHeader(info) + rest;
}

// Takes each QRgb as it lies in memory, which on a little-endian host is blue, green, red, alpha.
// qRgb(1, 2, 3) gives 03 02 01 FF; an entry size of 3 leaves out the last byte, as core headers
// want.
QByteArray colorTable(std::initializer_list<QRgb> colors, int entrySize = 4) {
    QByteArray table;
    for (const QRgb color : colors)
        table += QByteArray::fromRawData(reinterpret_cast<const char*>(&color), entrySize);
    return table;
}

// Bytes written as hex digits; blanks are passed over.
QByteArray hex(const char* digits) {
    return QByteArray::fromHex(digits);
}

// In the order in which the reader takes them after a 40-byte header.
QByteArray masks(quint32 red, quint32 green, quint32 blue) {
    return le32(red) + le32(green) + le32(blue);
}

// ---------------------------------------------------------------------------
// Pictures and errors

QImage picture(const std::vector<std::vector<QRgb>>& rows) {
    // The first row sets the width, so there must be at least one row and the others must be as
    // long.
    QImage image(int(rows.front().size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, rows[y][x]);
    return image;
}

// Random levels make swapped channels, shifted rows or mixed-up pixels show when pictures are
// compared. The fourth byte is set to FF because the generator fills all 32 bits.
QImage randomPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xFF000000 | QRandomGenerator::global()->generate());
    return image;
}

// Catches PlatformError and nothing else, so another exception still fails the test. An action
// that raises nothing gives "(no error)", which equals none of the expected texts and shows up
// plainly in the failure.
QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const PlatformError& error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

QString decodeError(const QByteArray& bytes) {
    return errorOf([&] { decodeBmp(bytes); });
}

// These four texts and the file header above must stay ahead of the tables that use them: objects
// with dynamic initialisation in one file are set up from top to bottom, and a table built earlier
// would copy unset strings.
const QString notValid = QString::fromLatin1(Messages::bitmapNotValid);
const QString readError = QString::fromLatin1(Messages::streamReadError);
const QString writeError = QString::fromLatin1(Messages::streamWriteError);
// 12 is ENOMEM on Linux, and the second line is the system's text for it.
const QString tooLarge = QStringLiteral("System Error.  Code: 12.\nCannot allocate memory");

// Sixteen palette colours that tell their index apart, shown as hex digits.
QRgb indexColor(int index) {
    // For an index from 0 to 15. Index 10, for example, is (160, 95, 74). None of the sixteen is
    // black, so a pixel that fell outside the table cannot pass for one of them.
    return qRgb(index * 16, 255 - index * 16, 0x40 + index);
}

QByteArray sixteenColors() {
    QByteArray table;
    for (int i = 0; i < 16; ++i)
        table += colorTable({indexColor(i)});
    return table;
}

using IndexMap = std::vector<std::string>;

// Turns a decoded picture back into palette indices, top row first, so that expected pictures can
// be written as strings. A colour that is none of the sixteen becomes '?', which matches no
// expected map.
IndexMap indexMap(const QImage& image) {
    IndexMap rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            int index = 0;
            while (index < 16 && indexColor(index) != image.pixel(x, y))
                ++index;
            row += index < 16 ? "0123456789abcdef"[index] : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// ---------------------------------------------------------------------------
// The order of reading and its errors

TEST(BmpReaderTest, EmptyFileGivesTheEmptyPicture) {
    // No bytes at all is the empty drawing and not a failure, whereas a single byte is already a
    // read error, as the first error case shows.
    const QImage image = decodeBmp(QByteArrayView());
    EXPECT_TRUE(image.isNull());
    EXPECT_EQ(image.size(), QSize(0, 0));
}

// The name is shown by PrintTo when a case fails; without it the test framework would print the
// struct's raw bytes.
struct ErrorCase {
    const char* what;
    QByteArray bytes;
    QString error;
};

void PrintTo(const ErrorCase& c, std::ostream* out) {
    *out << c.what;
}

class BmpReaderErrors : public testing::TestWithParam<ErrorCase> {};

// Compares the whole message, so the case also fails if a different error comes first.
TEST_P(BmpReaderErrors, GiveTheirText) {
    EXPECT_EQ(decodeError(GetParam().bytes), GetParam().error) << GetParam().what;
}

// Starts from fresh defaults on each call, so no change leaks from one case into the next.
Info with(std::function<void(Info&)> change) {
    Info info;
    change(info);
    return info;
}

// The header's own faults give notValid, even where the data after it is absent too. A file that
// stops inside a header, the masks or the colour table gives readError. Missing pixel data is no
// error and so has no case here. Sizes over the bound give tooLarge without any pixel data being
// present, so they are refused before pixels are looked for.
const ErrorCase errorCases[] = {
    {"one byte", "B", readError},
    {"shorter than the file header", "BM" + QByteArray(11, '\0'), readError},
    {"not BM", "BA" + QByteArray(60, '\0'), notValid},
    {"a JPEG file", hex("ffd8ffe000104a464946") + QByteArray(60, '\0'), notValid},
    {"planes 0", bmp(with([](Info& i) { i.planes = 0; })), notValid},
    {"planes 2", bmp(with([](Info& i) { i.planes = 2; })), notValid},
    {"core header planes 3", fileHeader + le32(12) + le16(1) + le16(1) + le16(3) + le16(24),
     notValid},
    {"2 bits a pixel", bmp(with([](Info& i) { i.depth = 2; }), QByteArray(16, '\0')), notValid},
    {"64 bits a pixel", bmp(with([](Info& i) { i.depth = 64; })), notValid},
    {"0 bits a pixel", bmp(with([](Info& i) { i.depth = 0; })), notValid},
    {"compression 4 (JPEG)", bmp(with([](Info& i) { i.compression = 4; })), notValid},
    {"compression 6 (alpha bitfields)", bmp(with([](Info& i) {
         i.compression = 6;
         i.depth = 32;
     })),
     notValid},
    {"RLE8 at 4 bits", bmp(with([](Info& i) {
         i.compression = 1;
         i.depth = 4;
     })),
     notValid},
    {"RLE4 at 8 bits", bmp(with([](Info& i) {
         i.compression = 2;
         i.depth = 8;
     })),
     notValid},
    {"bitfields at 24 bits", bmp(with([](Info& i) { i.compression = 3; }), masks(1, 2, 4)),
     notValid},
    {"bitfields at 8 bits", bmp(with([](Info& i) {
         i.compression = 3;
         i.depth = 8;
     })),
     notValid},
    {"bitfields with a 44-byte header, whose masks are cut", bmp(with([](Info& i) {
         i.compression = 3;
         i.depth = 32;
         // 44 bytes leave room for one of the three masks, so the other two cannot come from the
         // header.
         i.size = 44;
     })),
     notValid},
    {"a mask with a gap",
     bmp(with([](Info& i) {
             i.compression = 3;
             // 0xF00F has two separate groups of set bits, so it describes no single channel.
             i.depth = 16;
         }),
         masks(0xF00F, 0xF0, 0xF00)),
     notValid},
    {"negative width", bmp(with([](Info& i) { i.width = -2; })), notValid},
    {"info header of 8 bytes", fileHeader + le32(8) + le32(2) + QByteArray(60, '\0'), notValid},
    {"file ends inside the header size", fileHeader + "\x28", readError},
    {"file ends inside the info header", bmp(Info()).first(14 + 30), readError},
    {"file ends inside a 124-byte header", bmp(with([](Info& i) { i.size = 124; })).chopped(1),
     readError},
    {"file ends inside the core header", fileHeader + le32(12) + le16(1), readError},
    {"file ends inside the masks",
     bmp(with([](Info& i) {
             i.compression = 3;
             i.depth = 16;
         }),
         masks(1, 2, 4).chopped(1)),
     readError},
    {"file ends inside the colour table",
     bmp(with([](Info& i) {
             i.depth = 8;
             // Three entries need 12 bytes and the file has 10, so it ends inside the last entry.
             i.colorCount = 3;
         }),
         colorTable({1, 2}) + "\x01\x02"),
     readError},
    {"file ends inside the full table of 16 entries",
     bmp(with([](Info& i) { i.depth = 4; }), QByteArray(63, '\0')), readError},
    {"file ends inside a core header's table",
     fileHeader + le32(12) + le16(1) + le16(1) + le16(1) + le16(1) + QByteArray(5, '\0'),
     readError},
    {"colour count beyond the file",
     bmp(with([](Info& i) {
             i.depth = 8;
             // Over 300 million entries, about 1.2 GB, against 4096 bytes present.
             i.colorCount = 0x12341234;
         }),
         QByteArray(4096, '\0')),
     readError},
    {"colour table at 24 bits cut short",
     bmp(with([](Info& i) { i.colorCount = 2; }), colorTable({1})), readError},
    {"60000 by 60000 in 100 bytes", bmp(with([](Info& i) { i.width = i.height = 60000; })),
     tooLarge},
    {"just over the bound", bmp(with([](Info& i) {
         i.width = 1;
         // One pixel wide and one row more than the bound allows. The negative height also checks
         // that its size counts and not its sign.
         i.height = -qint32(largestBmpPixelCount + 1);
     })),
     tooLarge},
    {"core header 65535 by 65535",
     fileHeader + le32(12) + le16(65535) + le16(65535) + le16(1) + le16(24), tooLarge},
};

INSTANTIATE_TEST_SUITE_P(Table, BmpReaderErrors, testing::ValuesIn(errorCases));

// Header errors come before the tables: a refused depth reads no table.
TEST(BmpReaderTest, RefusedHeaderComesBeforeACutTable) {
    // No table follows the header, so a reader that went for the 300 entries first would answer
    // with the read error instead.
    EXPECT_EQ(decodeError(bmp(with([](Info& i) {
                  i.depth = 2;
                  i.colorCount = 300;
              }))),
              notValid);
    EXPECT_EQ(decodeError(bmp(with([](Info& i) {
                  i.planes = 0;
                  i.colorCount = 300;
              }))),
              notValid);
}

TEST(BmpReaderTest, PartsAreReadOneAfterAnotherWhateverTheOffsetSays) {
    QByteArray file = bmp(with([](Info& i) {
                              i.width = 1;
                              i.height = 1;
                          }),
                          hex("010203 00"));
    // Both values are false: the file has 58 bytes and its pixels start at byte 54. The picture
    // must come out right all the same, since the reader goes by position and not by these fields.
    qToLittleEndian<quint32>(1000, file.data() + 10); // pixel offset
    qToLittleEndian<quint32>(7, file.data() + 2);     // file size
    EXPECT_EQ(decodeBmp(file), picture({{qRgb(3, 2, 1)}}));
}

TEST(BmpReaderTest, CoreHeaderHasThreeByteTableEntries) {
    // Sizes in a core header are 16 bits wide. There is no colour count, so at 1 bit two entries
    // are read, three bytes each. The pixel byte A0 is 1010 0000: second colour, first, second.
    const QByteArray file = fileHeader + le32(12) + le16(3) + le16(1) + le16(1) + le16(1) +
                            colorTable({qRgb(1, 2, 3), qRgb(4, 5, 6)}, 3) + hex("a0000000");
    const QRgb a = qRgb(1, 2, 3), b = qRgb(4, 5, 6);
    EXPECT_EQ(decodeBmp(file), picture({{b, a, b}}));
}

TEST(BmpReaderTest, ShortInfoHeaderLeavesTheFieldsItLacksAtZero) {
    // A 16-byte header: width, height, planes and depth only, then a full table.
    QByteArray table = colorTable({qRgb(9, 9, 9), qRgb(200, 100, 50)});
    // With 16 bytes the header ends before the compression and the colour count. Both then read as
    // 0, meaning uncompressed and a full table, which is 2 entries at 1 bit. The rows 40 and 80
    // are 01 and 10, the first of them the bottom row.
    const QByteArray file = bmp(with([](Info& i) {
                                    i.size = 16;
                                    i.depth = 1;
                                    i.width = 2;
                                }),
                                table + hex("40000000 80000000"));
    EXPECT_EQ(decodeBmp(file),
              picture({{qRgb(200, 100, 50), qRgb(9, 9, 9)}, {qRgb(9, 9, 9), qRgb(200, 100, 50)}}));
}

TEST(BmpReaderTest, LongerHeaderIsReadAsFortyBytesAndPassedOver) {
    for (const quint32 size : {41u, 52u, 56u, 64u, 108u, 124u, 1000u}) {
        // The pixel data starts right after as many bytes as the header claims. Were only 40
        // passed over, the padding zeros would be taken as pixels and the result would be black.
        const QByteArray file = bmp(with([size](Info& i) {
                                        i.size = size;
                                        i.width = 1;
                                        i.height = 1;
                                    }),
                                    hex("010203 00"));
        EXPECT_EQ(decodeBmp(file), picture({{qRgb(3, 2, 1)}})) << size;
    }
}

TEST(BmpReaderTest, ColourCountGivesTheTableOrElseTheFullTable) {
    // Count 1 at 1 bit: index 1 has no entry and is black. Count 0 at 4 bits: 16 entries.
    const QByteArray one = bmp(with([](Info& i) {
                                   i.depth = 1;
                                   i.colorCount = 1;
                               }),
                               colorTable({qRgb(1, 1, 1)}) + hex("80000000 40000000"));
    const QRgb c = qRgb(1, 1, 1), k = qRgb(0, 0, 0);
    EXPECT_EQ(decodeBmp(one), picture({{c, k}, {k, c}}));
    const QByteArray full = bmp(with([](Info& i) {
                                    i.depth = 4;
                                    i.height = 1;
                                }),
                                sixteenColors() + hex("f3000000"));
    EXPECT_EQ(indexMap(decodeBmp(full)), IndexMap({"f3"}));
}

TEST(BmpReaderTest, MoreThan256EntriesAreReadAndTheFirst256Used) {
    // Green marks the entries past the first 256: entry 261 is (5, 1, 7), so if it replaced entry
    // 5 the first pixel would have green 1. All 300 must still be consumed, or the pixels would be
    // taken from the table.
    QByteArray table;
    for (int i = 0; i < 300; ++i)
        table += colorTable({qRgb(i % 256, i / 256, 7)});
    const QByteArray file = bmp(with([](Info& i) {
                                    i.depth = 8;
                                    i.colorCount = 300;
                                    i.width = 3;
                                    i.height = 1;
                                }),
                                table + hex("05ff2c 00"));
    EXPECT_EQ(decodeBmp(file), picture({{qRgb(5, 0, 7), qRgb(255, 0, 7), qRgb(44, 0, 7)}}));
}

TEST(BmpReaderTest, TableAtTrueColourIsReadAndNotUsed) {
    // The 8 bytes of table have to be passed over; otherwise the pixel would be built from the
    // first entry.
    const QByteArray file = bmp(with([](Info& i) {
                                    i.colorCount = 2;
                                    i.width = 1;
                                    i.height = 1;
                                }),
                                colorTable({1, 2}) + hex("010203 00"));
    EXPECT_EQ(decodeBmp(file), picture({{qRgb(3, 2, 1)}}));
}

TEST(BmpReaderTest, PaletteDepthsWithRowsBottomFirstAndPadded) {
    // Three pixels need 1, 2 and 3 bytes at these depths, and each row is filled up to 4. The
    // first four bytes are the bottom row, which is why the expected maps list them second.
    const std::pair<quint16, const char*> cases[] = {
        {1, "40000000 a0000000"}, // bottom row 0 1 0, top row 1 0 1
        {4, "a1a00000 1a100000"},
        {8, "0a010a00 010a0100"},
    };
    const IndexMap expected[] = {{"101", "010"}, {"1a1", "a1a"}, {"1a1", "a1a"}};
    for (int c = 0; c < 3; ++c) {
        const auto [depth, rows] = cases[c];
        const QByteArray file = bmp(with([depth](Info& i) {
                                        i.depth = depth;
                                        i.width = 3;
                                        // The table has 16 entries at 1 bit as well, where only
                                        // two can be used, so a stated count is followed even
                                        // beyond what the depth needs.
                                        i.colorCount = 16;
                                    }),
                                    sixteenColors() + hex(rows));
        EXPECT_EQ(indexMap(decodeBmp(file)), expected[c]) << depth;
    }
}

TEST(BmpReaderTest, TrueColourDepths) {
    const QRgb a = qRgb(0x30, 0x20, 0x10), b = qRgb(0x60, 0x50, 0x40);
    // Pixels are stored blue, green, red: 10 20 30 is qRgb(0x30, 0x20, 0x10). Two of them take 6
    // bytes, so 2 bytes of padding follow each row.
    const QByteArray rows24 = hex("102030405060"
                                  "0000"
                                  "405060102030"
                                  "0000");
    EXPECT_EQ(decodeBmp(bmp(Info(), rows24)), picture({{b, a}, {a, b}}));
    const QByteArray rows32 = hex("10203099405060ff"
                                  "4050600010203077");
    EXPECT_EQ(decodeBmp(bmp(with([](Info& i) { i.depth = 32; }), rows32)),
              picture({{b, a}, {a, b}})); // the fourth byte is not used
}

TEST(BmpReaderTest, SixteenBitsWithoutMasksAre555) {
    // 0x7FFF white, 0x7C00 red, 0x03E0 green, 0x0011 blue 17 -> 17 << 3 | 17 >> 2 = 140.
    const QByteArray rows = le16(0x7C00) + le16(0x03E0) + le16(0x8011) + le16(0x7FFF);
    EXPECT_EQ(
        decodeBmp(bmp(with([](Info& i) { i.depth = 16; }), rows)),
        picture({{qRgb(0, 0, 140), qRgb(255, 255, 255)}, {qRgb(255, 0, 0), qRgb(0, 255, 0)}}));
}

TEST(BmpReaderTest, MasksWidenByBitReplication) {
    struct Case {
        std::array<quint32, 3> masks;
        quint32 pixel;
        QRgb expected;
    };
    // A channel's bits are repeated until 8 are filled. In the 2-3-1 case 0x25 is 10 010 1: red 10
    // becomes 10101010 = 170, green 010 becomes 01001001 = 73, and blue 1 becomes 255. Channels
    // wider than 8 bits lose their low bits: green 8 of 10 bits becomes 8 >> 2 = 2.
    const Case cases[] = {
        {{0xF800, 0x07E0, 0x001F}, 0x8410, qRgb(132, 130, 132)}, // 5-6-5: 16, 32, 16
        {{0xF800, 0x07E0, 0x001F}, 0xFFFF, qRgb(255, 255, 255)},
        {{0x0030, 0x000E, 0x0001}, 0x0025, qRgb(170, 73, 255)},                // 2-3-1 bits
        {{0x3FF00000, 0x000FFC00, 0x000003FF}, 0x3FF02200, qRgb(255, 2, 128)}, // 10 bits keep 8
        {{0xFF000000, 0x00FF0000, 0x0000FF00}, 0x11223344, qRgb(0x11, 0x22, 0x33)},
        {{0xFF00, 0x00FF, 0}, 0x1234, qRgb(0x12, 0x34, 0)}, // an empty mask gives 0
    };
    for (const Case& c : cases) {
        // A red mask above 0xFFFF cannot lie within a 16-bit pixel, so it picks the depth. The
        // 16-bit pixel gets two bytes of padding to fill its 4-byte row.
        const quint16 depth = c.masks[0] > 0xFFFF ? 32 : 16;
        const QByteArray pixel = depth == 32 ? le32(c.pixel) : le16(quint16(c.pixel)) + le16(0);
        const QByteArray file = bmp(with([depth](Info& i) {
                                        i.depth = depth;
                                        i.compression = 3;
                                        i.width = i.height = 1;
                                    }),
                                    masks(c.masks[0], c.masks[1], c.masks[2]) + pixel);
        EXPECT_EQ(decodeBmp(file).pixel(0, 0), c.expected) << std::hex << c.pixel;
    }
}

TEST(BmpReaderTest, LongHeaderCarriesItsMasksWithCompression3Only) {
    // The header's masks swap red and blue compared with the plain 32-bit layout, so the two
    // results differ: 0x00112233 gives red 0x33 under the masks and red 0x11 without them. If the
    // reader looked for the masks after the header, it would use up the pixel.
    const auto file = [](quint32 size, quint32 compression) {
        return bmp(with([=](Info& i) {
                       i.size = size;
                       i.depth = 32;
                       i.compression = compression;
                       i.width = i.height = 1;
                       i.masks = {0xFF, 0xFF00, 0xFF0000};
                   }),
                   le32(0x00112233));
    };
    for (const quint32 size : {52u, 56u, 108u, 124u}) {
        EXPECT_EQ(decodeBmp(file(size, 3)).pixel(0, 0), qRgb(0x33, 0x22, 0x11)) << size;
        EXPECT_EQ(decodeBmp(file(size, 0)).pixel(0, 0), qRgb(0x11, 0x22, 0x33)) << size;
    }
}

TEST(BmpReaderTest, MasksComeBeforeTheTable) {
    // The first 12 bytes after the header are the masks and the next 8 the table. Taken the other
    // way round, table bytes would serve as masks and the pixel would not come out pure red.
    const QByteArray file =
        bmp(with([](Info& i) {
                i.depth = 16;
                i.compression = 3;
                i.colorCount = 2;
                i.width = 1, i.height = 1;
            }),
            masks(0xF800, 0x07E0, 0x001F) + colorTable({1, 2}) + le16(0xF800) + le16(0));
    EXPECT_EQ(decodeBmp(file), picture({{qRgb(255, 0, 0)}}));
}

TEST(BmpReaderTest, NegativeHeightStoresTheTopRowFirst) {
    const QRgb a = qRgb(0x30, 0x20, 0x10), b = qRgb(0x60, 0x50, 0x40);
    // The same bytes are decoded twice. Only the sign of the height differs, and with it which
    // stored row comes out on top.
    const QByteArray rows = hex("102030"
                                "00"
                                "405060"
                                "00");
    EXPECT_EQ(decodeBmp(bmp(with([](Info& i) {
                                i.width = 1;
                                i.height = -2;
                            }),
                            rows)),
              picture({{a}, {b}}));
    EXPECT_EQ(decodeBmp(bmp(with([](Info& i) {
                                i.width = 1;
                                i.height = 2;
                            }),
                            rows)),
              picture({{b}, {a}}));
}

TEST(BmpReaderTest, ZeroWidthOrHeightGivesTheEmptyPicture) {
    // Neither file has pixel data, and neither gives an error: a side of 0 leaves nothing to read.
    EXPECT_TRUE(decodeBmp(bmp(with([](Info& i) { i.width = 0; }))).isNull());
    EXPECT_TRUE(decodeBmp(bmp(with([](Info& i) { i.height = 0; }))).isNull());
}

TEST(BmpReaderTest, MissingBytesReadAsZero) {
    const QRgb k = qRgb(0, 0, 0);
    // 24 bits, 3 by 3: the data ends inside the second pixel of the middle row.
    const QByteArray rows = hex("010203040506070809"
                                "000000"
                                "0a0b0c0d0e");
    // The second pixel of the middle row has its blue 0D and green 0E but no red, so it becomes
    // (0, 0E, 0D). The top row is stored last and is missing altogether.
    EXPECT_EQ(decodeBmp(bmp(with([](Info& i) {
                                i.width = 3;
                                i.height = 3;
                            }),
                            rows)),
              picture({{k, k, k},
                       {qRgb(0xc, 0xb, 0xa), qRgb(0, 0xe, 0xd), k},
                       {qRgb(3, 2, 1), qRgb(6, 5, 4), qRgb(9, 8, 7)}}));
    // 4 bits: pixels missing at the end read as index 0.
    const QByteArray cut = bmp(with([](Info& i) {
                                   i.depth = 4;
                                   i.width = 5;
                                   i.height = 2;
                               }),
                               sixteenColors() + hex("12345000 67"));
    EXPECT_EQ(indexMap(decodeBmp(cut)), IndexMap({"67000", "12345"}));
    // No pixel data at all: every pixel is index 0.
    const QByteArray none = bmp(with([](Info& i) {
                                    i.depth = 8;
                                    i.colorCount = 16;
                                }),
                                sixteenColors());
    EXPECT_EQ(indexMap(decodeBmp(none)), IndexMap({"00", "00"}));
}

TEST(BmpReaderTest, IndexBeyondTheTableIsBlack) {
    // C8 is index 200 in a table of two. It gives black and neither an error nor a wrap to an
    // existing entry.
    const QByteArray file = bmp(with([](Info& i) {
                                    i.depth = 8;
                                    i.colorCount = 2;
                                    i.width = 2;
                                    i.height = 1;
                                }),
                                colorTable({qRgb(1, 1, 1), qRgb(2, 2, 2)}) + hex("01c8 0000"));
    EXPECT_EQ(decodeBmp(file), picture({{qRgb(2, 2, 2), qRgb(0, 0, 0)}}));
}

TEST(BmpReaderTest, BitfieldsDataGoesByTheImageSize) {
    // Image size 4 of 8 bytes: the second (top) row is missing and reads as zero.
    const QByteArray file =
        bmp(with([](Info& i) {
                i.depth = 16;
                i.compression = 3;
                i.width = 1;
                // A row is one 16-bit pixel and two bytes of padding, so 4 bytes cover the bottom
                // row alone. The second 0xFFFF is in the file but must not be used.
                i.imageSize = 4;
            }),
            masks(0xF800, 0x07E0, 0x001F) + le16(0xFFFF) + le16(0) + le16(0xFFFF) + le16(0));
    EXPECT_EQ(decodeBmp(file), picture({{qRgb(0, 0, 0)}, {qRgb(255, 255, 255)}}));
}

// ---------------------------------------------------------------------------
// Run-length data

// Run-length files whose image size is that of their codes unless given.
QByteArray runLength(quint16 depth, int width, int height, const QByteArray& codes,
                     qint64 imageSize) {
    // The colour count stays 0, so the reader expects a full table: 16 entries at 4 bits and 256
    // at 8 bits, where 240 zero entries fill up the sixteen colours. A negative image size stands
    // for the length of the codes; 0 is passed on as it is.
    return bmp(with([=](Info& i) {
                   i.depth = depth;
                   i.compression = depth == 8 ? 1 : 2;
                   i.width = width;
                   i.height = height;
                   i.imageSize = quint32(imageSize < 0 ? codes.size() : imageSize);
               }),
               sixteenColors() + (depth == 8 ? QByteArray(240 * 4, '\0') : QByteArray()) + codes);
}

// The image size matters to two cases. With size 2 only the first code, 0103, is used. With size 0
// the reader takes what uncompressed rows would need: one pixel fills a 4-byte row, so it sees
// 0002 0000, a move by nothing, and never reaches 0105.
QByteArray rle8(int width, int height, const char* codes, qint64 imageSize = -1) {
    return runLength(8, width, height, hex(codes), imageSize);
}

QByteArray rle4(int width, int height, const char* codes) {
    return runLength(4, width, height, hex(codes), -1);
}

// The file is built when the table is set up; the test itself only decodes it and compares the
// index map.
struct RleCase {
    const char* what;
    QByteArray file;
    IndexMap expected; // top row first
};

void PrintTo(const RleCase& c, std::ostream* out) {
    *out << c.what;
}

class RleDecoding : public testing::TestWithParam<RleCase> {};

TEST_P(RleDecoding, DrawsTheCodes) {
    EXPECT_EQ(indexMap(decodeBmp(GetParam().file)), GetParam().expected) << GetParam().what;
}

// A code is a pair of bytes. With a first byte above 0 it is a run: 0203 draws index 3 twice.
// After a first byte of 0, 00 ends the line, 01 ends the bitmap, 02 moves right and up by the two
// bytes that follow, and 3 or more gives that many literal pixels, padded to an even number of
// bytes. Drawing starts in the bottom row. A run of 9 in a row of 3 draws three pixels, and codes
// after it draw nothing until the line ends.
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

TEST(BmpReaderTest, RunLengthPicturesTopRowFirst) {
    // The codes are used in the same order as ever, but the first coded row is the top one. With
    // height 2 the result would be 22 above 11.
    const QByteArray file = rle8(2, -2, "0201 0000 0202 0001");
    EXPECT_EQ(indexMap(decodeBmp(file)), IndexMap({"11", "22"}));
}

// ---------------------------------------------------------------------------
// The public corpus, file by file

QString corpus(const QString& name) {
    // If the variable is not set, the path starts at the root folder; the check for existence in
    // the corpus test then fails and says what is needed.
    return qEnvironmentVariable("INKFOLIO_BMPSUITE") + QLatin1Char('/') + name;
}

enum class Expect {
    Exact,     // the reference's opaque pixels, level for level
    WithinOne, // masks widen by bit replication, the reference rounds
    Differs,   // decodes, but the parts read one after another give another picture
    Decodes,   // the size only: no reference, or one checked in a test of its own
    Error,
};

// Which fields count depends on expect: Error needs the error text and leaves the reference null,
// Decodes has a size in the reference's place, and the other three need a PNG's name.
struct SuiteFile {
    const char* name;
    Expect expect;
    const char* reference = nullptr; // a PNG under ref/, or for Decodes "WIDTHxHEIGHT"
    QString error = {};
};

// Lets a failing corpus test show the file's name as its parameter.
std::ostream& operator<<(std::ostream& out, const SuiteFile& file) {
    return out << file.name;
}

// Partial files are compared with the reference that shows unwritten pixels as
// index 0 ("-0"), which is what this reader gives them.
const SuiteFile suiteFiles[] = {
    {"g/pal1.bmp", Expect::Exact, "pal1.png"},
    {"g/pal1bg.bmp", Expect::Exact, "pal1bg.png"},
    {"g/pal1wb.bmp", Expect::Exact, "pal1.png"},
    {"g/pal4.bmp", Expect::Exact, "pal4.png"},
    {"g/pal4gs.bmp", Expect::Exact, "pal4gs.png"},
    {"g/pal4rle.bmp", Expect::Exact, "pal4.png"},
    {"g/pal8-0.bmp", Expect::Exact, "pal8.png"},
    {"g/pal8.bmp", Expect::Exact, "pal8.png"},
    {"g/pal8gs.bmp", Expect::Exact, "pal8gs.png"},
    {"g/pal8nonsquare.bmp", Expect::Exact, "pal8nonsquare-e.png"},
    {"g/pal8os2.bmp", Expect::Exact, "pal8.png"},
    {"g/pal8rle.bmp", Expect::Exact, "pal8.png"},
    {"g/pal8topdown.bmp", Expect::Exact, "pal8.png"},
    {"g/pal8v4.bmp", Expect::Exact, "pal8.png"},
    {"g/pal8v5.bmp", Expect::Exact, "pal8.png"},
    {"g/pal8w124.bmp", Expect::Exact, "pal8w124.png"},
    {"g/pal8w125.bmp", Expect::Exact, "pal8w125.png"},
    {"g/pal8w126.bmp", Expect::Exact, "pal8w126.png"},
    {"g/rgb16-565.bmp", Expect::WithinOne, "rgb16-565.png"},
    {"g/rgb16-565pal.bmp", Expect::WithinOne, "rgb16-565.png"},
    {"g/rgb16.bmp", Expect::WithinOne, "rgb16.png"},
    {"g/rgb16bfdef.bmp", Expect::WithinOne, "rgb16.png"},
    {"g/rgb24.bmp", Expect::Exact, "rgb24.png"},
    {"g/rgb24pal.bmp", Expect::Exact, "rgb24.png"},
    {"g/rgb32.bmp", Expect::Exact, "rgb24.png"},
    {"g/rgb32bf.bmp", Expect::Exact, "rgb24.png"},
    {"g/rgb32bfdef.bmp", Expect::Exact, "rgb24.png"},
    {"q/pal1huffmsb.bmp", Expect::Error, nullptr, notValid},
    {"q/pal1p1.bmp", Expect::Exact, "pal1p1.png"},
    {"q/pal2.bmp", Expect::Error, nullptr, notValid},
    {"q/pal2color.bmp", Expect::Error, nullptr, notValid},
    {"q/pal4rlecut.bmp", Expect::Exact, "pal4rlecut-0.png"},
    {"q/pal4rletrns.bmp", Expect::Exact, "pal4rletrns-0.png"},
    {"q/pal8offs.bmp", Expect::Differs, "pal8.png"},
    {"q/pal8os2-hs.bmp", Expect::Exact, "pal8.png"},
    {"q/pal8os2-sz.bmp", Expect::Exact, "pal8.png"},
    {"q/pal8os2sp.bmp", Expect::Differs, "pal8.png"},
    {"q/pal8os2v2-16.bmp", Expect::Exact, "pal8.png"}, // fields past the 16 bytes read as 0
    {"q/pal8os2v2-40sz.bmp", Expect::Exact, "pal8.png"},
    {"q/pal8os2v2-sz.bmp", Expect::Exact, "pal8.png"},
    {"q/pal8os2v2.bmp", Expect::Exact, "pal8.png"},
    {"q/pal8oversizepal.bmp", Expect::Exact, "pal8.png"}, // all 300 entries read
    {"q/pal8rlecut.bmp", Expect::Exact, "pal8rlecut-0.png"},
    {"q/pal8rletrns.bmp", Expect::Exact, "pal8rletrns-0.png"},
    {"q/rgb16-231.bmp", Expect::Exact, "rgb16-231.png"},
    {"q/rgb16-3103.bmp", Expect::WithinOne, "rgb16-3103.png"},
    {"q/rgb16faketrns.bmp", Expect::WithinOne, "rgb16.png"},
    {"q/rgb24jpeg.bmp", Expect::Error, nullptr, notValid},
    {"q/rgb24largepal.bmp", Expect::Exact, "rgb24.png"}, // all 300 entries read
    {"q/rgb24lprof.bmp", Expect::Exact, "rgb24.png"},
    {"q/rgb24png.bmp", Expect::Error, nullptr, notValid},
    {"q/rgb24rle24.bmp", Expect::Error, nullptr, notValid},
    {"q/rgb32-111110.bmp", Expect::WithinOne, "rgb24.png"},
    {"q/rgb32-7187.bmp", Expect::WithinOne, "rgb32-7187.png"},
    {"q/rgb32-xbgr.bmp", Expect::Exact, "rgb24.png"},
    {"q/rgb32fakealpha.bmp", Expect::Exact, "rgb24.png"},
    {"q/rgb32h52.bmp", Expect::Exact, "rgb24.png"},
    {"q/rgba16-1924.bmp", Expect::Exact, "rgba16-1924.png"},
    {"q/rgba16-4444.bmp", Expect::Exact, "rgba16-4444.png"},
    {"q/rgba16-5551.bmp", Expect::WithinOne, "rgba16-5551.png"},
    {"q/rgba32-1.bmp", Expect::Exact, "rgba32.png"},
    {"q/rgba32-1010102.bmp", Expect::WithinOne, "rgba32-1010102.png"},
    {"q/rgba32-2.bmp", Expect::Exact, "rgba32.png"},
    {"q/rgba32-61754.bmp", Expect::WithinOne, "rgba32-61754.png"},
    {"q/rgba32-81284.bmp", Expect::WithinOne, "rgba32-81284.png"},
    {"q/rgba32abf.bmp", Expect::Error, nullptr, notValid},
    {"q/rgba32h56.bmp", Expect::Exact, "rgba32.png"},
    {"q/rgba64.bmp", Expect::Error, nullptr, notValid},
    {"x/ba-bm.bmp", Expect::Error, nullptr, notValid},
    {"b/badbitcount.bmp", Expect::Error, nullptr, notValid},
    {"b/badbitssize.bmp", Expect::Exact, "pal1.png"},
    {"b/baddens1.bmp", Expect::Exact, "pal1.png"},
    {"b/baddens2.bmp", Expect::Exact, "pal1.png"},
    {"b/badfilesize.bmp", Expect::Exact, "pal1.png"},
    {"b/badheadersize.bmp", Expect::Exact, "pal1.png"},
    {"b/badpalettesize.bmp", Expect::Error, nullptr, readError},
    {"b/badplanes.bmp", Expect::Error, nullptr, notValid},
    {"b/badrle.bmp", Expect::Decodes, "127x64"},
    {"b/badrle4.bmp", Expect::Decodes, "127x64"},
    {"b/badrle4bis.bmp", Expect::Decodes, "127x64"},
    {"b/badrle4ter.bmp", Expect::Decodes, "127x64"},
    {"b/badrlebis.bmp", Expect::Decodes, "127x64"},
    {"b/badrleter.bmp", Expect::Decodes, "127x64"},
    {"b/badwidth.bmp", Expect::Error, nullptr, notValid},
    {"b/pal8badindex.bmp", Expect::Decodes, "127x64"},
    {"b/reallybig.bmp", Expect::Error, nullptr, tooLarge},
    {"b/rgb16-880.bmp", Expect::Exact, "rgb16-880.png"},
    {"b/rletopdown.bmp", Expect::Decodes, "127x64"},
    {"b/shortfile.bmp", Expect::Decodes, "127x64"},
};

// A reference as the reader's pictures are: 32 bits a pixel (with the
// reference's alpha if asked), no colour space.
QImage referencePicture(const char* name, QImage::Format format = QImage::Format_RGB32) {
    QImage image(corpus(QStringLiteral("ref/") + QLatin1String(name)));
    // Takes away the colour space tag without converting, so the levels stay as the PNG stores
    // them.
    image.setColorSpace({});
    return image.convertToFormat(format);
}

// The largest difference of blue, green or red over the reference's opaque pixels.
int largestDifference(const QImage& image, const QImage& expected) {
    // Both pictures must be of one size, which the corpus test asserts before it calls this. A
    // reference without any opaque pixel would give 0.
    int largest = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb want = expected.pixel(x, y), got = image.pixel(x, y);
            if (qAlpha(want) == 255)
                largest = std::max({largest, std::abs(qRed(want) - qRed(got)),
                                    std::abs(qGreen(want) - qGreen(got)),
                                    std::abs(qBlue(want) - qBlue(got))});
        }
    }
    return largest;
}

// Reads a text such as "127x64"; both numbers must be there.
QSize sizeOf(const char* text) {
    const QList<QByteArray> parts = QByteArray(text).split('x');
    return {parts[0].toInt(), parts[1].toInt()};
}

class BmpSuite : public testing::TestWithParam<SuiteFile> {};

TEST_P(BmpSuite, ReadsAsOurRulesSay) {
    const SuiteFile& file = GetParam();
    const QString path = corpus(QString::fromLatin1(file.name));
    // Checked first, so that a missing corpus is not reported as a wrong error text or a failed
    // decode.
    ASSERT_TRUE(QFileInfo::exists(path)) << "INKFOLIO_BMPSUITE must name the corpus";
    if (file.expect == Expect::Error) {
        // The whole message is compared. A file that decodes after all gives "(no error)" and
        // fails here.
        EXPECT_EQ(errorOf([&] { readBmpFile(path); }), file.error);
        return;
    }
    const QImage image = readBmpFile(path);
    ASSERT_EQ(image.format(), QImage::Format_RGB32);
    if (file.expect == Expect::Decodes) {
        EXPECT_EQ(image.size(), sizeOf(file.reference));
        return;
    }
    // Keeps the alpha, because largestDifference passes over pixels that are not opaque. Converted
    // to RGB32, the transparent ones would count too.
    const QImage reference = referencePicture(file.reference, QImage::Format_ARGB32);
    ASSERT_FALSE(reference.isNull());
    ASSERT_EQ(image.size(), reference.size());
    const int difference = largestDifference(image, reference);
    // Differs fails as soon as the picture equals its reference, so such an entry has to be
    // changed if the reader ever gives the same pixels.
    if (file.expect == Expect::Differs)
        EXPECT_GT(difference, 0);
    else
        EXPECT_LE(difference, file.expect == Expect::WithinOne ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, BmpSuite, testing::ValuesIn(suiteFiles),
                         [](const testing::TestParamInfo<SuiteFile>& info) {
                             // Test names may hold letters, digits and underscores, so
                             // "g/pal8-0.bmp" becomes "g_pal8_0_bmp". Two files must not end up
                             // with the same name. The cast is needed because isalnum is undefined
                             // for negative characters.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 c = std::isalnum(uchar(c)) ? c : '_';
                             return name;
                         });

TEST(BmpSuiteTest, EveryFileOfTheCorpusIsInTheTable) {
    // Works in both directions: a corpus file without an entry and an entry without a file each
    // make the lists differ. Both are sorted because the table's order is not that of the folders.
    QStringList listed;
    for (const SuiteFile& file : suiteFiles)
        listed << QString::fromLatin1(file.name);
    QStringList found;
    for (const QString folder : {"g", "q", "b", "x"})
        for (const QString& name : QDir(corpus(folder)).entryList({"*.bmp"}, QDir::Files))
            found << folder + QLatin1Char('/') + name;
    listed.sort();
    found.sort();
    EXPECT_EQ(found, listed);
}

// The parts read one after another: the 100-byte gap before the pixels is
// taken as pixels, and the picture slides by 100 bytes.
TEST(BmpSuiteTest, GapBeforeThePixelsIsReadAsPixels) {
    QFile file(corpus(QStringLiteral("q/pal8offs.bmp")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    // The offset is 14 + 40 + 1008 = 1062. Once the gap is cut out there, the pixels follow the
    // table directly and the file must give the plain picture, which shows that the gap is the
    // whole difference.
    const qsizetype pixels = 14 + 40 + 252 * 4; // the table holds 252 entries
    EXPECT_EQ(decodeBmp(bytes.remove(pixels, 100)), referencePicture("pal8.png"));
}

// The file ends inside its pixel data: the rows present (at the bottom) match
// the reference, the rest are colour table entry 0.
TEST(BmpSuiteTest, ShortFileKeepsTheRowsItHolds) {
    const QString path = corpus(QStringLiteral("b/shortfile.bmp"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const qsizetype pixels = 14 + 40 + 2 * 4;
    // An entry is stored as blue, green, red and a spare byte, so read as a little-endian number
    // it has the layout of a QRgb; the top byte is set to FF.
    const QRgb entry0 = 0xFF000000 | qFromLittleEndian<quint32>(bytes.constData() + 14 + 40);
    const QImage image = readBmpFile(path);
    QImage expected = referencePicture("pal1.png");
    const int rowBytes = 16;
    // Counts the pixels the file holds. A row of 127 pixels at 1 bit takes 16 bytes, so a full row
    // counts 127 and a leftover byte 8. With 20 bytes of data, that would be 127 + 4 * 8 = 159
    // pixels.
    const qsizetype present =
        (bytes.size() - pixels) / rowBytes * 127 + (bytes.size() - pixels) % rowBytes * 8;
    // Pixels are numbered in stored order, from the bottom row up. Number 159 would be column 159
    // % 127 = 32 in row 63 - 1 = 62.
    for (qsizetype stored = present; stored < 127 * 64; ++stored)
        expected.setPixel(int(stored % 127), 63 - int(stored / 127), entry0);
    EXPECT_EQ(image, expected);
}

// ---------------------------------------------------------------------------
// Reading files

class BmpFiles : public testing::Test {
protected:
    // Each test gets its own folder, which is removed with its contents when the test ends.
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // A failed ASSERT leaves only this helper, not the test that called it, but the test is still
    // marked as failed. ASSERT also needs a function that returns nothing.
    static void writeFile(const QString& file, const QByteArray& bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    static QByteArray contents(const QString& file) {
        QFile in(file);
        // A marker in place of empty bytes, because an empty file is a valid result in these
        // tests.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(cannot read)");
    }
    // Includes hidden files, so that a temporary file left over by a save shows up whatever its
    // name.
    QStringList entries() const {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

// The largest resident size the process has had, in kilobytes.
long peakMemoryKb() {
    // On Linux ru_maxrss is in kilobytes. The peak never goes down, so the tests take it before
    // and after and look at the growth.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(BmpFiles, FileThatCannotBeOpenedGivesTheSystemsReason) {
    EXPECT_EQ(errorOf([&] { readBmpFile(path("missing.bmp")); }),
              QStringLiteral("Cannot open file \"%1\". No such file or directory")
                  .arg(path("missing.bmp")));
    // A folder has to be refused with the system's reason for opening, not with a read error or as
    // an empty picture.
    EXPECT_EQ(errorOf([&] { readBmpFile(dir.path()); }),
              QStringLiteral("Cannot open file \"%1\". Is a directory").arg(dir.path()));
}

TEST_F(BmpFiles, MessageQuotesTheFullPath) {
    ASSERT_TRUE(QDir().mkpath(path("sub")));
    // The current folder belongs to the whole process. It is put back before the check, so later
    // tests run where they expect to.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path("sub")));
    const QString error = errorOf([] { readBmpFile(QStringLiteral("../sub/./gone.bmp")); });
    QDir::setCurrent(previous);
    // The relative path is made absolute and its ".." and "." are resolved: "../sub/./gone.bmp"
    // seen from sub is sub/gone.bmp.
    EXPECT_EQ(error, QStringLiteral("Cannot open file \"%1\". No such file or directory")
                         .arg(path("sub/gone.bmp")));
}

TEST_F(BmpFiles, ReadOnlyFileIsRead) {
    const QImage image = randomPicture(3, 2);
    writeFile(path("a.bmp"), encodeBmp(image));
    // Takes the write permission away, so a reader that opened the file for writing as well would
    // fail.
    ASSERT_TRUE(QFile::setPermissions(path("a.bmp"), QFile::ReadOwner | QFile::ReadOther));
    EXPECT_EQ(readBmpFile(path("a.bmp")), image);
    // A file of 0 bytes reads as the empty picture, the counterpart of saving an empty drawing.
    writeFile(path("empty.bmp"), {});
    EXPECT_TRUE(readBmpFile(path("empty.bmp")).isNull());
}

// A file far larger than its picture is read only as far as the parts need:
// a sparse file of 3 GiB costs no more than a few megabytes.
TEST_F(BmpFiles, HugeFileIsReadOnlyAsFarAsItsPartsNeed) {
    const auto sparse = [&](const char* name, const QByteArray& start) {
        writeFile(path(name), start);
        QFile file(path(name));
        // Growing the file adds zeros that take no space on most disks. 3 << 30 is more than a
        // 32-bit int holds, hence qint64.
        EXPECT_TRUE(file.resize(qint64(3) << 30));
        return path(name);
    };
    const QString picture1x1 = sparse("big.bmp", bmp(with([](Info& i) {
                                                         i.width = 1;
                                                         i.height = 1;
                                                     }),
                                                     hex("010203 00")));
    const QString notBmp = sparse("big.jpg", hex("ffd8ffe0"));
    const QString hugeTable = sparse("table.bmp", bmp(with([](Info& i) {
                                         i.depth = 8;
                                         // At 4 bytes an entry the table would run far past the
                                         // end of the 3 GiB file. The memory check below makes
                                         // sure the reader finds that out without first reserving
                                         // room for the table.
                                         i.colorCount = 0xFFFFFFFF;
                                     })));
    // Taken after the files are made, so that only the reading counts.
    const long before = peakMemoryKb();
    EXPECT_EQ(readBmpFile(picture1x1), picture({{qRgb(3, 2, 1)}}));
    EXPECT_EQ(errorOf([&] { readBmpFile(notBmp); }), notValid);
    EXPECT_EQ(errorOf([&] { readBmpFile(hugeTable); }), readError); // 16 GiB of table
    EXPECT_LT(peakMemoryKb() - before, 16 * 1024);
}

TEST_F(BmpFiles, TinyFileAnnouncingAHugePictureCostsNoMemory) {
    // 60000 by 60000 is 3.6 billion pixels, some 14 GB at 4 bytes each. The bound has to be
    // checked before the picture is allocated.
    writeFile(path("huge.bmp"), bmp(with([](Info& i) { i.width = i.height = 60000; })));
    const long before = peakMemoryKb();
    EXPECT_EQ(errorOf([&] { readBmpFile(path("huge.bmp")); }), tooLarge);
    EXPECT_LT(peakMemoryKb() - before, 4 * 1024);
}

// ---------------------------------------------------------------------------
// Writing

TEST(BmpWriterTest, FileHeaderInfoHeaderThenRowsBottomFirst) {
    const QRgb a = qRgb(1, 2, 3), b = qRgb(4, 5, 6), c = qRgb(7, 8, 9), d = qRgb(10, 11, 12);
    // The file is 14 + 40 bytes of headers and 2 * 2 * 4 = 16 bytes of pixels: 70 in all, with the
    // pixels at 54. Unlike the filler header above, the writer's fields must be right, since other
    // programs go by them.
    const QByteArray fileHeader = "BM" + le32(54 + 16) + le32(0) + le32(54);
    const QByteArray infoHeader = le32(40) + le32(2) + le32(2) + le16(1) + le16(32) + le32(0) +
                                  le32(16) + le32(0) + le32(0) + le32(0) + le32(0);
    // The bottom row, c and d, comes first. c is (7, 8, 9) and is stored as 09 08 07 FF. At 4
    // bytes a pixel no row needs padding.
    const QByteArray rows = hex("090807ff 0c0b0aff"
                                "030201ff 060504ff");
    EXPECT_EQ(encodeBmp(picture({{a, b}, {c, d}})).toHex(' '),
              (fileHeader + infoHeader + rows).toHex(' '));
}

TEST(BmpWriterTest, EmptyPictureWritesNoBytes) {
    // The counterpart of decoding zero bytes, so an empty drawing survives saving and opening.
    EXPECT_TRUE(encodeBmp(QImage()).isEmpty());
}

TEST(BmpWriterTest, WhatIsWrittenReadsBackUnchanged) {
    for (const QSize size :
         {QSize(1, 1), QSize(3, 2), QSize(5, 7), QSize(127, 64), QSize(1000, 3)}) {
        // A mistake made alike in writer and reader would pass here; the byte-by-byte test above
        // is what fixes the layout.
        const QImage image = randomPicture(size.width(), size.height());
        EXPECT_EQ(decodeBmp(encodeBmp(image)), image) << size.width() << "x" << size.height();
    }
}

TEST(BmpWriterTest, OtherFormatsAreWrittenAt32Bits) {
    const QImage image = randomPicture(5, 3).convertToFormat(QImage::Format_RGB888);
    const QByteArray bytes = encodeBmp(image);
    // Byte 28 is the depth field: 14 bytes of file header and 14 into the info header. A 24-bit
    // source must still say 32.
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 28), 32);
    EXPECT_EQ(decodeBmp(bytes), image.convertToFormat(QImage::Format_RGB32));
}

TEST(BmpWriterTest, EveryReadableCorpusFileRoundTrips) {
    for (const SuiteFile& file : suiteFiles) {
        // These files give no picture to write, and reading them would raise the error again.
        if (file.expect == Expect::Error)
            continue;
        const QImage image = readBmpFile(corpus(QString::fromLatin1(file.name)));
        EXPECT_EQ(decodeBmp(encodeBmp(image)), image) << file.name;
    }
}

// Limits the size of files the process writes, so that writing fails part
// way as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Going over the limit raises SIGXFSZ, which by default ends the process. Once it is
        // ignored, the write call fails with an error instead. This has to happen before the limit
        // is lowered.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Lowers the soft limit only. The hard limit stays, so the destructor may raise the soft
        // one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // A copy would restore the limit and the signal handler a second time, perhaps while another
    // limit is in force.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        // The limit goes back up before the old handler returns, so no write can meet the low
        // limit with the signal active.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(BmpFiles, SaveWritesTheEncodedBytesAndLeavesNothingElse) {
    const QImage image = randomPicture(7, 5);
    writeBmpFile(path("a.bmp"), image);
    EXPECT_EQ(contents(path("a.bmp")), encodeBmp(image));
    EXPECT_EQ(readBmpFile(path("a.bmp")), image);
    // Nothing but the saved file may be in the folder, which would show a temporary file that was
    // not renamed or removed.
    EXPECT_EQ(entries(), QStringList({"a.bmp"}));
}

TEST_F(BmpFiles, SaveReplacesTheOldFileAndKeepsItsPermissions) {
    writeFile(path("a.bmp"), "old contents");
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    // Differs from what a new file would usually get, so permissions lost by replacing the file
    // would be noticed.
    ASSERT_TRUE(QFile::setPermissions(path("a.bmp"), mode));
    const QImage image = randomPicture(2, 2);
    writeBmpFile(path("a.bmp"), image);
    EXPECT_EQ(contents(path("a.bmp")), encodeBmp(image));
    // Keeps the owner, group and other bits. Qt also reports the current user's rights in the
    // 0x0700 bits, which mode does not have, so they are masked out.
    const auto ownerGroupOther = QFile::Permissions::fromInt(0x7077);
    EXPECT_EQ(QFile::permissions(path("a.bmp")) & ownerGroupOther, mode);
    writeBmpFile(path("a.bmp"), QImage());
    EXPECT_EQ(contents(path("a.bmp")), QByteArray()); // the empty drawing: 0 bytes
    EXPECT_EQ(entries(), QStringList({"a.bmp"}));
}

TEST_F(BmpFiles, SaveThroughALinkReplacesTheFileItPointsTo) {
    writeFile(path("a.bmp"), "old");
    ASSERT_TRUE(QFile::link(path("a.bmp"), path("link.bmp")));
    const QImage image = randomPicture(2, 3);
    writeBmpFile(path("link.bmp"), image);
    // The link must still be a link and the new picture must be in its target. Renaming a new file
    // over the link would break both.
    EXPECT_TRUE(QFileInfo(path("link.bmp")).isSymLink());
    EXPECT_EQ(readBmpFile(path("a.bmp")), image);
}

TEST_F(BmpFiles, FileThatCannotBeCreatedIsLeftAsItWas) {
    writeFile(path("readonly.bmp"), "old");
    ASSERT_TRUE(QFile::setPermissions(path("readonly.bmp"), QFile::ReadOwner | QFile::ReadOther));
    ASSERT_TRUE(QDir().mkpath(path("folder.bmp")));
    const QImage image = randomPicture(2, 2);
    // Every target gets the same picture, so the errors come from the target alone.
    const auto errorFor = [&](const QString& target) {
        return errorOf([&] { writeBmpFile(target, image); });
    };
    const QString missing = path("no such folder/a.bmp");
    EXPECT_EQ(errorFor(missing),
              QStringLiteral("Cannot create file \"%1\". No such file or directory").arg(missing));
    EXPECT_EQ(
        errorFor(path("readonly.bmp")),
        QStringLiteral("Cannot create file \"%1\". Permission denied").arg(path("readonly.bmp")));
    EXPECT_EQ(errorFor(path("folder.bmp")),
              QStringLiteral("Cannot create file \"%1\". Is a directory").arg(path("folder.bmp")));
    EXPECT_EQ(contents(path("readonly.bmp")), "old");
    // None of the three attempts may leave a new file behind, nor create the missing folder.
    EXPECT_EQ(entries(), QStringList({"folder.bmp", "readonly.bmp"}));
}

TEST_F(BmpFiles, FailureWhileWritingKeepsTheOldFile) {
    writeFile(path("a.bmp"), "old");
    const QImage image = randomPicture(100, 100); // 40054 bytes
    QString error;
    {
        // The 40054 bytes are 54 of headers and 100 * 100 * 4 of pixels, so writing stops about a
        // tenth of the way. The block ends the limit before the checks, whose own output would
        // otherwise fall under it.
        const FileSizeLimit limit(4096);
        error = errorOf([&] { writeBmpFile(path("a.bmp"), image); });
    }
    EXPECT_EQ(error, writeError);
    // The old contents can only survive if they are not touched until the new file is complete.
    EXPECT_EQ(contents(path("a.bmp")), "old");
    EXPECT_EQ(entries(), QStringList({"a.bmp"}));
}

// ---------------------------------------------------------------------------
// bmpconv

struct Outcome {
    // The program's exit code, or -1 if it crashed or did not finish in time.
    int status;
    QByteArray errors;
};

Outcome bmpconv(const QStringList& arguments, rlim_t fileSizeLimit = RLIM_INFINITY) {
    QProcess process;
    // Runs in the child process before the program starts, so the limit binds bmpconv and not the
    // tests. An ignored signal stays ignored in the program that is started, so there too a write
    // over the limit fails with an error.
    process.setChildProcessModifier([fileSizeLimit] {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = fileSizeLimit;
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_IGN);
    });
    process.start(QStringLiteral(BMPCONV), arguments);
    // Gives up after 30 seconds, so a program that hangs fails its test instead of stopping the
    // run.
    if (!process.waitForFinished(30000))
        return {-1, "(did not finish)"};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardError()};
}

TEST_F(BmpFiles, BmpconvWritesWhatSaveWritesOfWhatOpenReads) {
    for (const char* name : {"g/pal8os2.bmp", "g/rgb16-565pal.bmp", "q/pal8rlecut.bmp"}) {
        const QString in = corpus(QString::fromLatin1(name));
        const Outcome run = bmpconv({in, path("out.bmp")});
        EXPECT_EQ(run.status, 0) << name;
        EXPECT_EQ(run.errors, "") << name;
        // The expected bytes come from the same library functions called in this process, so the
        // test checks that the program adds and changes nothing.
        EXPECT_EQ(contents(path("out.bmp")), encodeBmp(readBmpFile(in))) << name;
    }
}

TEST_F(BmpFiles, BmpconvFailsWithTheErrorBoxTextAndWritesNothing) {
    writeFile(path("kept.bmp"), "old");
    const QString missing = path("missing.bmp");
    const QString noFolder = path("none/out.bmp");
    // The program prints the error's text with a full stop and a line break: tooLarge above has no
    // stop at its end, the output here has one. The last case names an existing output file, which
    // must survive a failure to read the input.
    const std::pair<QStringList, QString> cases[] = {
        {{corpus("x/ba-bm.bmp"), path("out.bmp")}, "Bitmap image is not valid.\n"},
        {{corpus("b/badpalettesize.bmp"), path("out.bmp")}, "Stream read error.\n"},
        {{corpus("b/reallybig.bmp"), path("out.bmp")},
         "System Error.  Code: 12.\nCannot allocate memory.\n"},
        {{missing, path("out.bmp")},
         "Cannot open file \"" + missing + "\". No such file or directory.\n"},
        {{corpus("g/pal8.bmp"), noFolder},
         "Cannot create file \"" + noFolder + "\". No such file or directory.\n"},
        {{corpus("q/rgb24jpeg.bmp"), path("kept.bmp")}, "Bitmap image is not valid.\n"},
    };
    for (const auto& [arguments, message] : cases) {
        const Outcome run = bmpconv(arguments);
        EXPECT_EQ(run.status, 1) << arguments.join(' ').toStdString();
        EXPECT_EQ(QString::fromLocal8Bit(run.errors), message);
    }
    EXPECT_EQ(contents(path("kept.bmp")), "old");
    // No out.bmp may exist, not even an empty one, after any of these failures.
    EXPECT_EQ(entries(), QStringList({"kept.bmp"}));
}

TEST_F(BmpFiles, BmpconvReportsAFailedWriteAndKeepsTheOldFile) {
    writeFile(path("kept.bmp"), "old");
    // The limit is smaller than the picture's output, so the input is read without trouble and the
    // failure comes while writing.
    const Outcome run = bmpconv({corpus("g/rgb24.bmp"), path("kept.bmp")}, 4096);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "Stream write error.\n");
    EXPECT_EQ(contents(path("kept.bmp")), "old");
    EXPECT_EQ(entries(), QStringList({"kept.bmp"}));
}

TEST(BmpconvTest, WantsExactlyTwoArguments) {
    for (const QStringList& arguments :
         {QStringList(), QStringList({"a.bmp"}), QStringList({"a.bmp", "b.bmp", "c.bmp"})}) {
        const Outcome run = bmpconv(arguments);
        // Wrong usage has a status of its own, 2, so that a script can tell it from a conversion
        // that failed with 1.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.errors, "usage: bmpconv IN OUT\n");
    }
}

} // namespace
