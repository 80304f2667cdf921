#pragma once
// What the BMP codec's tests share: pictures given pixel by pixel, the error
// an action raises, palette files whose pixels show as index digits, and a
// folder of files for each test.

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

extern const QString notValid;
extern const QString readError;
extern const QString writeError;
extern const QString tooLarge;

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
