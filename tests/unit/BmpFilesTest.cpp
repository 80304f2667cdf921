// SPDX-License-Identifier: MIT
// Reading and saving files, and the bytes the writer gives.

#include "platform/bmp/BmpCodec.h"
#include "platform/files/InputFile.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/BmpSuite.h"
#include "tests/unit/BmpTesting.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// The largest resident size the process has had, in kilobytes.
long peakMemoryKb() {
    rusage usage{};
    // Linux gives ru_maxrss in kilobytes. It is a high-water mark that never falls, so the tests
    // compare a reading before the work with one after it.
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(BmpFiles, FileThatCannotBeOpenedGivesTheSystemsReason) {
    EXPECT_EQ(errorOf([&] { readBmpFile(path("missing.bmp")); }),
              QStringLiteral("Cannot open file \"%1\". No such file or directory")
                  .arg(path("missing.bmp")));
    // A directory is refused with its own reason, not with the message for a file that ends too
    // early.
    EXPECT_EQ(errorOf([&] { readBmpFile(dir.path()); }),
              QStringLiteral("Cannot open file \"%1\". Is a directory").arg(dir.path()));
}

TEST_F(BmpFiles, MessageQuotesTheFullPath) {
    ASSERT_TRUE(QDir().mkpath(path("sub")));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path("sub")));
    const QString error = errorOf([] { readBmpFile(QStringLiteral("../sub/./gone.bmp")); });
    // The working directory belongs to the whole process, so it is put back before the check and
    // later tests are not affected.
    QDir::setCurrent(previous);
    EXPECT_EQ(error, QStringLiteral("Cannot open file \"%1\". No such file or directory")
                         .arg(path("sub/gone.bmp")));
}

TEST_F(BmpFiles, ReadOnlyFileIsRead) {
    const QImage image = randomPicture(3, 2);
    writeFile(path("a.bmp"), encodeBmp(image));
    ASSERT_TRUE(QFile::setPermissions(path("a.bmp"), QFile::ReadOwner | QFile::ReadOther));
    EXPECT_EQ(readBmpFile(path("a.bmp")), image);
    // A file of 0 bytes is the empty picture, not an error.
    writeFile(path("empty.bmp"), {});
    EXPECT_TRUE(readBmpFile(path("empty.bmp")).isNull());
}

// An ordinary file is read as far as it reached when opened, though another program goes on
// writing to it, and passed over by seeking; a stream has no such length.
TEST_F(BmpFiles, OrdinaryFileHasTheLengthItHadWhenOpened) {
    writeFile(path("a.bmp"), "0123456789");
    // Opened before the append below: the file then holds 13 bytes, but the length stays at the 10
    // it had here.
    InputFile file(path("a.bmp"));
    QFile writer(path("a.bmp"));
    ASSERT_TRUE(writer.open(QIODevice::Append));
    writer.write("abc");
    writer.close();
    EXPECT_EQ(file.length(), 10);
    // /dev/null is a device and not an ordinary file, so it has no length to give.
    EXPECT_EQ(InputFile(QStringLiteral("/dev/null")).length(), std::nullopt);
}

// A file far larger than its picture is read only as far as the parts need:
// a sparse file of 3 GiB costs no more than a few megabytes.
TEST_F(BmpFiles, HugeFileIsReadOnlyAsFarAsItsPartsNeed) {
    const auto sparse = [&](const char* name, const QByteArray& start) {
        writeFile(path(name), start);
        QFile file(path(name));
        // Growing the file leaves a hole that takes up next to no disk space. The shift is done in
        // 64 bits, since 3 GiB overflows a 32-bit int.
        EXPECT_TRUE(file.resize(qint64(3) << 30));
        return path(name);
    };
    const QString picture1x1 = sparse("big.bmp", bmpBytes(with([](BmpFields& i) {
                                                              i.width = 1;
                                                              i.height = 1;
                                                          }),
                                                          hex("010203 00")));
    const QString notBmp = sparse("big.jpg", hex("ffd8ffe0"));
    const QString hugeTable = sparse("table.bmp", bmpBytes(with([](BmpFields& i) {
                                         i.depth = 8;
                                         // At 4 bytes an entry this table would run far past the 3
                                         // GiB of the file, so it must be refused without being
                                         // loaded.
                                         i.colorCount = 0xFFFFFFFF;
                                     })));
    // Taken after the files are built, so that only the reading is measured.
    const long before = peakMemoryKb();
    EXPECT_EQ(readBmpFile(picture1x1), picture({{qRgb(3, 2, 1)}}));
    EXPECT_EQ(errorOf([&] { readBmpFile(notBmp); }), notValid);
    EXPECT_EQ(errorOf([&] { readBmpFile(hugeTable); }), readError); // 16 GiB of table
    // The bound is 16 MiB, far below the 3 GiB that reading any of these files whole would need.
    EXPECT_LT(peakMemoryKb() - before, 16 * 1024);
}

TEST_F(BmpFiles, TinyFileAnnouncingAHugePictureCostsNoMemory) {
    writeFile(path("huge.bmp"), bmpBytes(with([](BmpFields& i) { i.width = i.height = 60000; })));
    const long before = peakMemoryKb();
    // 60000 by 60000 is 3.6 billion pixels, over 14 GB at 4 bytes each. The size must be refused
    // before memory for the picture is asked for.
    EXPECT_EQ(errorOf([&] { readBmpFile(path("huge.bmp")); }), tooLarge);
    EXPECT_LT(peakMemoryKb() - before, 4 * 1024);
}

TEST(BmpWriterTest, FileHeaderInfoHeaderThenRowsBottomFirst) {
    const QRgb a = qRgb(1, 2, 3), b = qRgb(4, 5, 6), c = qRgb(7, 8, 9), d = qRgb(10, 11, 12);
    // 54 is the 14 bytes of the file header plus the 40 of the info header, and 16 is the four
    // pixels at 4 bytes each.
    const QByteArray fileHeader = "BM" + le32(54 + 16) + le32(0) + le32(54);
    const QByteArray infoHeader = le32(40) + le32(2) + le32(2) + le16(1) + le16(32) + le32(0) +
                                  le32(16) + le32(0) + le32(0) + le32(0) + le32(0);
    // The lower row, c and d, comes first. Each pixel is blue, green, red and then 0xff, so c =
    // (7, 8, 9) gives 09 08 07 ff.
    const QByteArray rows = hex("090807ff 0c0b0aff"
                                "030201ff 060504ff");
    EXPECT_EQ(encodeBmp(picture({{a, b}, {c, d}})).toHex(' '),
              (fileHeader + infoHeader + rows).toHex(' '));
}

TEST(BmpWriterTest, EmptyPictureWritesNoBytes) {
    // The counterpart of reading: no bytes read back as the empty picture.
    EXPECT_TRUE(encodeBmp(QImage()).isEmpty());
}

TEST(BmpWriterTest, WhatIsWrittenReadsBackUnchanged) {
    for (const QSize size :
         {QSize(1, 1), QSize(3, 2), QSize(5, 7), QSize(127, 64), QSize(1000, 3)}) {
        const QImage image = randomPicture(size.width(), size.height());
        EXPECT_EQ(decodeBmp(encodeBmp(image)), image) << size.width() << "x" << size.height();
    }
}

TEST(BmpWriterTest, OtherFormatsAreWrittenAt32Bits) {
    const QImage image = randomPicture(5, 3).convertToFormat(QImage::Format_RGB888);
    const QByteArray bytes = encodeBmp(image);
    // Byte 28 is the depth field: 14 bytes of file header, then 14 of the info header for its
    // size, width, height and planes.
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 28), 32);
    EXPECT_EQ(decodeBmp(bytes), image.convertToFormat(QImage::Format_RGB32));
}

TEST(BmpWriterTest, EveryReadableCorpusFileRoundTrips) {
    for (const SuiteFile& file : readSuiteTable()) {
        // Files that give no picture have nothing to write and are passed over.
        const QImage image = readSuiteFile(file.name).picture;
        if (image.isNull())
            continue;
        EXPECT_EQ(decodeBmp(encodeBmp(image)), image) << file.name.toStdString();
    }
}

// Limits the size of files the process writes, so that writing fails part
// way as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process. When it is ignored, the write that crosses the
        // limit fails with an error the writer can report.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard limit stays, because an ordinary process could
        // not raise it again in the destructor.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // A copy would restore the limit and the handler a second time, perhaps while the other object
    // still needs them.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        // The limit goes back first, so that no write can meet it once the old signal handler is
        // in place.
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
    // No temporary file may remain beside the saved one.
    EXPECT_EQ(entries(), QStringList({"a.bmp"}));
}

TEST_F(BmpFiles, SaveReplacesTheOldFileAndKeepsItsPermissions) {
    writeFile(path("a.bmp"), "old contents");
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path("a.bmp"), mode));
    const QImage image = randomPicture(2, 2);
    writeBmpFile(path("a.bmp"), image);
    EXPECT_EQ(contents(path("a.bmp")), encodeBmp(image));
    // Keeps the owner, group and other digits and drops the 0x0700 one, in which Qt reports what
    // the current user may do. The mode set above is 0x6040.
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
    // Putting a new file in place under the link's own name would turn the link into an ordinary
    // file and leave a.bmp old.
    EXPECT_TRUE(QFileInfo(path("link.bmp")).isSymLink());
    EXPECT_EQ(readBmpFile(path("a.bmp")), image);
}

TEST_F(BmpFiles, FileThatCannotBeCreatedIsLeftAsItWas) {
    writeFile(path("readonly.bmp"), "old");
    // On Unix, replacing a file by renaming needs write access only to its folder, so the refusal
    // has to come from the permissions of the file itself.
    ASSERT_TRUE(QFile::setPermissions(path("readonly.bmp"), QFile::ReadOwner | QFile::ReadOther));
    ASSERT_TRUE(QDir().mkpath(path("folder.bmp")));
    const QImage image = randomPicture(2, 2);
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
    // The failed saves leave no partial or temporary file in the folder.
    EXPECT_EQ(entries(), QStringList({"folder.bmp", "readonly.bmp"}));
}

TEST_F(BmpFiles, FailureWhileWritingKeepsTheOldFile) {
    writeFile(path("a.bmp"), "old");
    // The size is 54 bytes of headers plus 100 * 100 * 4, well over the limit of 4096, so writing
    // fails after it has begun.
    const QImage image = randomPicture(100, 100); // 40054 bytes
    QString error;
    {
        // The limit holds for the whole process, so the block ends it before the results are
        // checked.
        const FileSizeLimit limit(4096);
        error = errorOf([&] { writeBmpFile(path("a.bmp"), image); });
    }
    EXPECT_EQ(error, writeError);
    EXPECT_EQ(contents(path("a.bmp")), "old");
    EXPECT_EQ(entries(), QStringList({"a.bmp"}));
}

} // namespace
