// SPDX-License-Identifier: MIT
// bmpconv, which reads a file as Open does and writes it as Save does.

#include "platform/bmp/BmpCodec.h"
#include "tests/support/BmpSuite.h"
#include "tests/unit/BmpTesting.h"

#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// The status is the program's exit code, or -1 when it crashed or was not finished in time, so no
// expected code can match by accident.
struct Outcome {
    int status;
    QByteArray errors;
};

Outcome bmpconv(const QStringList& arguments, rlim_t fileSizeLimit = RLIM_INFINITY) {
    QProcess process;
    // This runs in the child between fork and exec, so the limit and the ignored signal reach
    // bmpconv and leave the test process as it was.
    process.setChildProcessModifier([fileSizeLimit] {
        rlimit limit{};
        // The current limits are read first because setrlimit sets both: only the soft limit is to
        // change, and the hard one is passed back unaltered.
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = fileSizeLimit;
        setrlimit(RLIMIT_FSIZE, &limit);
        // By default this signal ends a process that writes past its limit. An ignored signal
        // stays ignored across exec, so the write fails with an error that bmpconv can report.
        std::signal(SIGXFSZ, SIG_IGN);
    });
    process.start(QStringLiteral(BMPCONV), arguments);
    if (!process.waitForFinished(30000))
        return {-1, "(did not finish)"};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardError()};
}

TEST_F(BmpFiles, BmpconvWritesWhatSaveWritesOfWhatOpenReads) {
    // All three runs write to the same path, so the second and third also replace an existing
    // file.
    for (const char* name : {"g/pal8os2.bmp", "g/rgb16-565pal.bmp", "q/pal8rlecut.bmp"}) {
        const QString in = corpusPath(QString::fromLatin1(name));
        const Outcome run = bmpconv({in, path("out.bmp")});
        EXPECT_EQ(run.status, 0) << name;
        EXPECT_EQ(run.errors, "") << name;
        EXPECT_EQ(contents(path("out.bmp")), encodeBmp(readBmpFile(in))) << name;
    }
}

TEST_F(BmpFiles, BmpconvFailsWithTheErrorBoxTextAndWritesNothing) {
    writeFile(path("kept.bmp"), "old");
    const QString missing = path("missing.bmp");
    const QString noFolder = path("none/out.bmp");
    const std::pair<QStringList, QString> cases[] = {
        {{corpusPath("x/ba-bm.bmp"), path("out.bmp")}, "Bitmap image is not valid.\n"},
        {{corpusPath("b/badpalettesize.bmp"), path("out.bmp")}, "Stream read error.\n"},
        {{corpusPath("b/reallybig.bmp"), path("out.bmp")},
         "System Error.  Code: 12.\nCannot allocate memory.\n"},
        {{missing, path("out.bmp")},
         "Cannot open file \"" + missing + "\". No such file or directory.\n"},
        {{corpusPath("g/pal8.bmp"), noFolder},
         "Cannot create file \"" + noFolder + "\". No such file or directory.\n"},
        {{corpusPath("q/rgb24jpeg.bmp"), path("kept.bmp")}, "Bitmap image is not valid.\n"},
    };
    for (const auto& [arguments, message] : cases) {
        const Outcome run = bmpconv(arguments);
        EXPECT_EQ(run.status, 1) << arguments.join(' ').toStdString();
        EXPECT_EQ(QString::fromLocal8Bit(run.errors), message);
    }
    // The last case names an existing file as its target. Its old bytes must survive, and the
    // folder may hold nothing else, neither out.bmp nor a leftover temporary file.
    EXPECT_EQ(contents(path("kept.bmp")), "old");
    EXPECT_EQ(entries(), QStringList({"kept.bmp"}));
}

TEST_F(BmpFiles, BmpconvReportsAFailedWriteAndKeepsTheOldFile) {
    writeFile(path("kept.bmp"), "old");
    // The limit of 4096 bytes lets the target be opened but stops the picture's bytes from all
    // being written.
    const Outcome run = bmpconv({corpusPath("g/rgb24.bmp"), path("kept.bmp")}, 4096);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "Stream write error.\n");
    EXPECT_EQ(contents(path("kept.bmp")), "old");
    EXPECT_EQ(entries(), QStringList({"kept.bmp"}));
}

// Wrong usage exits with 2, apart from the 1 of a conversion that failed.
TEST(BmpconvTest, WantsExactlyTwoArguments) {
    for (const QStringList& arguments :
         {QStringList(), QStringList({"a.bmp"}), QStringList({"a.bmp", "b.bmp", "c.bmp"})}) {
        const Outcome run = bmpconv(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.errors, "usage: bmpconv IN OUT\n");
    }
}

} // namespace
