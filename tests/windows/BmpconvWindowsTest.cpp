// SPDX-License-Identifier: MIT
// bmpconv as a Windows user runs it: names in any script, given on the command
// line as the system has it, and messages that the console shows as written.
#include "platform/bmp/BmpCodec.h"
#include "platform/errors/Errors.h"
#include "tests/support/Pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <windows.h>

// Messages show as text when a check fails.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

struct Outcome {
    int status;
    QByteArray errors;
};

// bmpconv's path comes as the test's argument.
Outcome bmpconv(const QStringList& arguments) {
    QProcess process;
    process.start(QCoreApplication::arguments().value(1), arguments);
    if (!process.waitForFinished(30000))
        return {-1, "(did not finish)"};
    return {process.exitCode(), process.readAllStandardError()};
}

class Bmpconv : public testing::Test {
protected:
    QString path(const QString& name) const {
        return QDir::toNativeSeparators(dir_.filePath(name));
    }
    QStringList entries() const { return QDir(dir_.path()).entryList(QDir::Files); }

private:
    QTemporaryDir dir_;
};

// Windows's ANSI form of a name may be another name ("café" becomes "cafe"
// where the code page has no "é"), or none at all ("??.bmp"): files of those
// other names are left alone.
TEST_F(Bmpconv, ConvertsTheFileItIsGivenWhateverTheScriptOfItsName) {
    struct Case {
        const char* script;
        QString in, out;
        QStringList others; // what the ANSI forms of the names may be
    };
    const Case cases[] = {
        {"Latin-1",
         QStringLiteral("café.bmp"),
         QStringLiteral("naïve.bmp"),
         {QStringLiteral("cafe.bmp"), QStringLiteral("naive.bmp")}},
        {"Cyrillic", QStringLiteral("Рисунок.bmp"), QStringLiteral("Копия.bmp"), {}},
        {"CJK", QStringLiteral("画像.bmp"), QStringLiteral("絵.bmp"), {}},
    };
    for (const Case& c : cases) {
        const QImage given = randomPicture(5, 3), other = randomPicture(4, 4);
        writeBmpFile(path(c.in), given);
        for (const QString& name : c.others)
            writeBmpFile(path(name), other);
        const Outcome run = bmpconv({path(c.in), path(c.out)});
        EXPECT_EQ(run.status, 0) << c.script;
        EXPECT_EQ(QString::fromUtf8(run.errors), QString()) << c.script;
        EXPECT_EQ(readBmpFile(path(c.out)), given) << c.script;
        for (const QString& name : c.others)
            EXPECT_EQ(readBmpFile(path(name)), other) << c.script;
        QStringList expected = QStringList{c.in, c.out} + c.others;
        expected.sort();
        EXPECT_EQ(entries(), expected) << c.script;
        for (const QString& name : expected)
            QFile::remove(path(name));
    }
}

// Redirected, the message comes in UTF-8, the path in it as given.
TEST_F(Bmpconv, MessagesKeepTheNamesTheyQuote) {
    const QString missing = path(QStringLiteral("Нет такого 画像.bmp"));
    const Outcome run = bmpconv({missing, path(QStringLiteral("out.bmp"))});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(QString::fromUtf8(run.errors),
              errorBoxText(cannotOpenFile(missing, ERROR_FILE_NOT_FOUND).message()) + u'\n');
    EXPECT_EQ(entries(), QStringList());
}

} // namespace
