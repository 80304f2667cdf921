// SPDX-License-Identifier: MIT
// Names as the system spells them: any bytes come back as they went, and a
// name that Qt shows as another's is told apart.

#include "platform/files/FileNames.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// A temporary folder that goes with all it holds: Qt's own removal misses the
// names it cannot spell.
struct FolderOfAnyNames {
    QTemporaryDir made;
    ~FolderOfAnyNames() { QProcess::execute(QStringLiteral("rm"), {"-rf", made.path()}); }
};

// Makes an empty file of exactly these bytes' name in `folder`.
void makeFile(const QString& folder, const QByteArray& name) {
    const int fd = ::open(systemPath(folder) + '/' + name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << name.toStdString();
    ::close(fd);
}

TEST(FileNames, AnyBytesComeBackAsTheyWent) {
    const struct {
        const char* what;
        QByteArray bytes;
        bool valid;
    } names[] = {
        {"ASCII", "pic.bmp", true},
        {"UTF-8", "\xd1\x80\xd0\xb8\xd1\x81.bmp", true},
        {"four bytes a letter", "\xf0\x9f\x96\x8c.bmp", true},
        {"a replacement character", "p\xef\xbf\xbd.bmp", true},
        {"a byte no UTF-8 has", "p\xff.bmp", false},
        {"Latin-1", "\xe9t\xe9.bmp", false},
        {"an overlong form",
         "a\xc0\xaf"
         "b",
         false},
        {"a surrogate", "a\xed\xb2\x80", false},
        {"beyond U+10FFFF", "a\xf4\x90\x80\x80", false},
        {"a cut sequence", "a\xe2\x82", false},
        {"a lone continuation", "\x80z", false},
    };
    for (const auto& name : names) {
        const QString path = pathFromSystem(name.bytes);
        EXPECT_EQ(systemPath(path), name.bytes) << name.what;
        EXPECT_EQ(path == QString::fromUtf8(name.bytes), name.valid) << name.what;
    }
    // A kept byte is told from the valid UTF-8 that decodes to it.
    EXPECT_NE(pathFromSystem("p\xff"), pathFromSystem("p\xef\xbf\xbd"));
    EXPECT_NE(pathFromSystem("a\xed\xb2\x80"), pathFromSystem("a") + QChar(0xDC80));
}

// Paths as Qt decodes the names: one with a replacement character stands for
// one file only where no other name in its folder, not UTF-8, decodes so.
TEST(FileNames, NameShownWithAReplacementCharacterMayStandForAnother) {
    const FolderOfAnyNames folder;
    const QString root = folder.made.path();
    for (const char* name : {"/one", "/real", "/both", "/d\xff"}) {
        ASSERT_EQ(::mkdir(systemPath(root) + name, 0755), 0) << name;
    }
    makeFile(root + "/one", "p\xff.bmp");
    makeFile(root + "/real", "p\xef\xbf\xbd.bmp");
    makeFile(root + "/both", "p\xff.bmp");
    makeFile(root + "/both", "p\xef\xbf\xbd.bmp");
    const QString shown = QStringLiteral("/p\uFFFD.bmp");
    const std::pair<QString, bool> paths[] = {
        {root + "/one" + shown, false},      {root + "/both" + shown, false},
        {root + "/d\uFFFD/x.bmp", false},    {root + "/real" + shown, true},
        {root + "/one/new\uFFFD.bmp", true}, {root + "/none" + shown, true},
        {root + "/one/plain.bmp", true},
    };
    for (const auto& [path, one] : paths)
        EXPECT_EQ(namesOneFile(path), one) << path.toStdString();
}

} // namespace
