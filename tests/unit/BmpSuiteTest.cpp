// SPDX-License-Identifier: MIT
// The public BMP corpus, file by file: each reads as tests/data/bmpsuite.csv
// says, which was checked against the suite's reference pictures.

#include "tests/support/BmpSuite.h"

#include "platform/bmp/BmpCodec.h"
#include "tests/unit/BmpTesting.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <gtest/gtest.h>

void PrintTo(const SuiteFile& file, std::ostream* out) {
    *out << file.name.toStdString();
}

namespace {

const std::vector<SuiteFile> suiteFiles = readSuiteTable();

QByteArray corpusBytes(const char* name) {
    QFile file(corpusPath(QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class BmpSuite : public testing::TestWithParam<SuiteFile> {};

TEST_P(BmpSuite, ReadsAsOurRulesSay) {
    const SuiteFile& file = GetParam();
    ASSERT_TRUE(QFileInfo::exists(corpusPath(file.name)));
    const SuiteReading reading = readSuiteFile(file.name);
    EXPECT_EQ(reading.outcome, file.outcome == linuxTooLarge ? tooLarge : file.outcome);
    if (reading.picture.isNull())
        return;
    EXPECT_EQ(reading.picture.format(), QImage::Format_RGB32);
    EXPECT_EQ(pixelDigest(reading.picture), file.digest);
}

INSTANTIATE_TEST_SUITE_P(Corpus, BmpSuite, testing::ValuesIn(suiteFiles),
                         [](const testing::TestParamInfo<SuiteFile>& info) {
                             std::string name = info.param.name.toStdString();
                             for (char& c : name)
                                 c = std::isalnum(uchar(c)) ? c : '_';
                             return name;
                         });

TEST(BmpSuiteTest, EveryFileOfTheCorpusIsInTheTable) {
    QStringList listed;
    for (const SuiteFile& file : suiteFiles)
        listed << file.name;
    QStringList found;
    for (const QString folder : {"g", "q", "b", "x"})
        for (const QString& name : QDir(corpusPath(folder)).entryList({"*.bmp"}, QDir::Files))
            found << folder + QLatin1Char('/') + name;
    listed.sort();
    found.sort();
    EXPECT_EQ(found, listed);
}

// The parts read one after another: the 100-byte gap before the pixels is
// taken as pixels, and the picture slides by 100 bytes. Without the gap it is
// g/pal8.bmp, whose picture is the suite's reference.
TEST(BmpSuiteTest, GapBeforeThePixelsIsReadAsPixels) {
    QByteArray bytes = corpusBytes("q/pal8offs.bmp");
    const qsizetype pixels = 14 + 40 + 252 * 4; // the table holds 252 entries
    ASSERT_GT(bytes.size(), pixels + 100);
    EXPECT_EQ(decodeBmp(bytes.remove(pixels, 100)), readBmpFile(corpusPath("g/pal8.bmp")));
}

// The file ends inside its pixel data: the rows present (at the bottom) match
// g/pal1.bmp, the picture it was cut from, the rest are colour table entry 0.
TEST(BmpSuiteTest, ShortFileKeepsTheRowsItHolds) {
    const QByteArray bytes = corpusBytes("b/shortfile.bmp");
    const qsizetype pixels = 14 + 40 + 2 * 4;
    ASSERT_GT(bytes.size(), pixels);
    const QRgb entry0 = 0xFF000000 | qFromLittleEndian<quint32>(bytes.constData() + 14 + 40);
    const QImage image = readBmpFile(corpusPath("b/shortfile.bmp"));
    QImage expected = readBmpFile(corpusPath("g/pal1.bmp"));
    const int rowBytes = 16;
    const qsizetype present =
        (bytes.size() - pixels) / rowBytes * 127 + (bytes.size() - pixels) % rowBytes * 8;
    for (qsizetype stored = present; stored < 127 * 64; ++stored)
        expected.setPixel(int(stored % 127), 63 - int(stored / 127), entry0);
    EXPECT_EQ(image, expected);
}

} // namespace
