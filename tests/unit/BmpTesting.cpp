// SPDX-License-Identifier: MIT
#include "tests/unit/BmpTesting.h"

#include "platform/bmp/BmpCodec.h"
#include "platform/errors/Errors.h"
#include "tests/support/BmpBytes.h"

#include <QFile>
#include <QRandomGenerator>

void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

QString decodeError(const QByteArray& bytes) {
    return errorOf([&] { decodeBmp(bytes); });
}

// For indices 0 to 15 each colour differs in all three channels and none overflows: index 3 gives
// red 48, green 207, blue 0x43. qRgb sets full alpha, so the value can be compared directly with
// an opaque pixel.
QRgb indexColor(int index) {
    return qRgb(index * 16, 255 - index * 16, 0x40 + index);
}

QByteArray sixteenColors() {
    QByteArray table;
    for (int i = 0; i < 16; ++i)
        table += colorTable({indexColor(i)});
    return table;
}

IndexMap indexMap(const QImage& image) {
    IndexMap rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            int index = 0;
            // The search stops at 16 when no index colour equals the pixel, which then shows as
            // '?'.
            while (index < 16 && indexColor(index) != image.pixel(x, y))
                ++index;
            row += index < 16 ? "0123456789abcdef"[index] : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

void BmpFiles::writeFile(const QString& file, const QByteArray& bytes) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(bytes), bytes.size());
}

// A file that cannot be opened gives a marker text, so it is not mistaken for an empty one.
QByteArray BmpFiles::contents(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(cannot read)");
}
