// SPDX-License-Identifier: MIT
#pragma once
// What the BMP codec's tests share: pictures given pixel by pixel, the error
// an action raises, palette files whose pixels show as index digits, and a
// folder of files for each test.

#include "platform/errors/Errors.h"
#include "tests/support/Pictures.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Messages show as text when a check fails.
void PrintTo(const QString& text, std::ostream* out);

QString decodeError(const QByteArray& bytes);

// Inline, so that they are made before the tables of other files that use them.
inline const QString notValid = QString::fromLatin1(Messages::bitmapNotValid);
inline const QString readError = QString::fromLatin1(Messages::streamReadError);
inline const QString writeError = QString::fromLatin1(Messages::streamWriteError);
// Running out of memory in the system's words, as tests/data/bmpsuite.csv gives
// them on Linux; Windows has its own code and text.
inline const QString linuxTooLarge =
    QStringLiteral("System Error.  Code: 12.\nCannot allocate memory");
#ifdef _WIN32
inline const QString tooLarge =
    QStringLiteral("System Error.  Code: 8.\n") + systemErrorDescription(8);
#else
inline const QString tooLarge = linuxTooLarge;
#endif

// Sixteen palette colours that tell their index apart, shown as hex digits.
QRgb indexColor(int index);
QByteArray sixteenColors();

using IndexMap = std::vector<std::string>;

// Each row top first, each pixel the hex digit of its index colour, or '?'.
IndexMap indexMap(const QImage& image);

class BmpFiles : public testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    static void writeFile(const QString& file, const QByteArray& bytes);
    static QByteArray contents(const QString& file);
    QStringList entries() const {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};
