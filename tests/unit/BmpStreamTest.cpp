// SPDX-License-Identifier: MIT
// Open of sources that are not ordinary files: named pipes and devices are
// read as streams, as far as the reader needs, and give what their bytes give.

#include "platform/bmp/BmpCodec.h"
#include "platform/errors/Errors.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/Pictures.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// What a read gives: the picture, or the error box's text.
struct Outcome {
    QImage picture;
    QString error;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
    if (!outcome.error.isEmpty())
        *out << '"' << outcome.error.toStdString() << '"';
    else
        *out << "picture " << outcome.picture.width() << "x" << outcome.picture.height();
}

Outcome outcomeOf(const std::function<QImage()>& read) {
    try {
        return {read(), {}};
    } catch (const PlatformError& error) {
        return {{}, error.message()};
    }
}

const Outcome emptyPicture{};
const Outcome notValid{{}, QString::fromLatin1(Messages::bitmapNotValid)};
const Outcome readError{{}, QString::fromLatin1(Messages::streamReadError)};
const Outcome tooLarge{{}, QStringLiteral("System Error.  Code: 12.\nCannot allocate memory")};

constexpr qint32 maxInt = std::numeric_limits<qint32>::max();
constexpr qint32 minInt = std::numeric_limits<qint32>::min();

// A named pipe whose writer, a thread, delivers the bytes and closes its end.
// With `endless`, zero bytes follow the bytes until nobody reads any more.
class FedPipe {
public:
    FedPipe(const QString& path, QByteArray bytes, bool endless = false) {
        std::signal(SIGPIPE, SIG_IGN); // a write that nobody reads fails instead
        const QByteArray name = path.toLocal8Bit();
        EXPECT_EQ(::mkfifo(name.constData(), 0600), 0);
        // A reader of our own, which never reads, lets the writer open at once,
        // so the reader under test finds a writer however the threads run.
        holder_ = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
        const int writer = ::open(name.constData(), O_WRONLY);
        EXPECT_GE(writer, 0);
        writer_ = std::thread([writer, bytes = std::move(bytes), endless] {
            bool open = writeAll(writer, bytes);
            for (const QByteArray zeros(4096, '\0'); open && endless;)
                open = writeAll(writer, zeros);
            ::close(writer);
        });
    }
    FedPipe(const FedPipe&) = delete;
    FedPipe& operator=(const FedPipe&) = delete;
    // Without a reader, a writer still writing fails and ends.
    ~FedPipe() {
        ::close(holder_);
        writer_.join();
    }

private:
    static bool writeAll(int fd, const QByteArray& bytes) {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t count = ::write(fd, bytes.constData() + done, bytes.size() - done);
            if (count < 0)
                return false;
            done += count;
        }
        return true;
    }

    int holder_ = -1;
    std::thread writer_;
};

struct StreamCase {
    const char* what;
    QByteArray bytes;
    std::optional<Outcome> expected; // none: a picture, the one that memory gives
};

void PrintTo(const StreamCase& c, std::ostream* out) {
    *out << c.what;
}

const QImage bigPicture = randomPicture(200, 120); // more than a pipe holds at once
const QByteArray bigBytes = encodeBmp(bigPicture);

const StreamCase streamCases[] = {
    {"a picture larger than the pipe's buffer", bigBytes, Outcome{bigPicture, {}}},
    {"no bytes", {}, emptyPicture},
    {"cut inside the file header", QByteArray("BM\0\0\0", 5), readError},
    {"cut inside the info header", bigBytes.first(30), readError},
    {"cut inside the pixel data", bigBytes.first(bigBytes.size() / 2), std::nullopt},
    {"not BM", QByteArray(64, 'x'), notValid},
    {"a 124-byte header, passed over", bmpBytes({.headerSize = 124}, QByteArray(16, '\x7f')),
     std::nullopt},
    {"300 colours, the last 44 passed over",
     bmpBytes({.depth = 8, .colorCount = 300}, QByteArray(1200 + 8, '\x21')), std::nullopt},
    {"a table of 0x12341234 colours cut short",
     bmpBytes({.depth = 8, .colorCount = 0x12341234}, QByteArray(4096, '\0')), readError},
    {"run-length data announcing 4 GiB",
     bmpBytes({.width = 4, .height = 2, .depth = 8, .compression = 1, .imageSize = 0xFFFFFFFF},
              QByteArray(1024, '\0') + QByteArray::fromHex("0401 0001")),
     std::nullopt},
    {"width INT_MAX, height 1", bmpBytes({.width = maxInt, .height = 1, .depth = 32}), tooLarge},
    {"width 1, height INT_MIN",
     bmpBytes({.width = 1, .height = minInt, .depth = 1}, QByteArray(8, 0)), tooLarge},
    {"width INT_MAX, height INT_MIN", bmpBytes({.width = maxInt, .height = minInt, .depth = 32}),
     tooLarge},
    {"width INT_MAX, height 0", bmpBytes({.width = maxInt, .height = 0, .depth = 32}),
     emptyPicture},
    {"width 0, height INT_MIN", bmpBytes({.width = 0, .height = minInt}), emptyPicture},
};

class BmpStreams : public testing::TestWithParam<StreamCase> {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// From memory, an ordinary file and a pipe alike.
TEST_P(BmpStreams, GiveWhatTheirBytesGive) {
    const StreamCase& c = GetParam();
    const Outcome expected = outcomeOf([&] { return decodeBmp(c.bytes); });
    if (c.expected) {
        EXPECT_EQ(expected, *c.expected);
    } else {
        EXPECT_FALSE(expected.picture.isNull()) << expected.error.toStdString();
    }

    QFile file(path("file.bmp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(c.bytes), c.bytes.size());
    file.close();
    EXPECT_EQ(outcomeOf([&] { return readBmpFile(file.fileName()); }), expected);

    const FedPipe pipe(path("pipe.bmp"), c.bytes);
    EXPECT_EQ(outcomeOf([&] { return readBmpFile(path("pipe.bmp")); }), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, BmpStreams, testing::ValuesIn(streamCases));

class BmpStreamTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// The open does not wait for a writer, and the read finds none: no bytes.
TEST_F(BmpStreamTest, PipeWithNoWriterReadsAsEmptyAtOnce) {
    ASSERT_EQ(::mkfifo(path("pipe.bmp").toLocal8Bit().constData(), 0600), 0);
    EXPECT_EQ(outcomeOf([&] { return readBmpFile(path("pipe.bmp")); }), emptyPicture);
}

// The largest resident size the process has had, in kilobytes.
long peakMemoryKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A picture whose writer goes on delivering bytes is read as far as it needs,
// without waiting for an end that never comes, and without holding what its
// header announces.
TEST_F(BmpStreamTest, EndlessStreamIsReadOnlyAsFarAsThePictureNeeds) {
    const long before = peakMemoryKb();
    {
        const FedPipe pipe(path("plain.bmp"), bigBytes, true);
        EXPECT_EQ(outcomeOf([&] { return readBmpFile(path("plain.bmp")); }),
                  (Outcome{bigPicture, {}}));
    }
    // Zero bytes are run-length codes that end a row each, then more of them.
    const QByteArray announcing4GiB =
        bmpBytes({.width = 4, .height = 3, .depth = 8, .compression = 1, .imageSize = 0xFFFFFFFF});
    const FedPipe pipe(path("rle.bmp"), announcing4GiB, true);
    const Outcome read = outcomeOf([&] { return readBmpFile(path("rle.bmp")); });
    const QByteArray tableAndCodes(1024 + 64, '\0');
    EXPECT_EQ(read, outcomeOf([&] { return decodeBmp(announcing4GiB + tableAndCodes); }));
    EXPECT_EQ(read.picture.size(), QSize(4, 3));
    EXPECT_LT(peakMemoryKb() - before, 16 * 1024);
}

TEST_F(BmpStreamTest, DevicesAreReadAsStreams) {
    EXPECT_EQ(outcomeOf([] { return readBmpFile(QStringLiteral("/dev/zero")); }), notValid);
    EXPECT_EQ(outcomeOf([] { return readBmpFile(QStringLiteral("/dev/null")); }), emptyPicture);
}

} // namespace
