// SPDX-License-Identifier: MIT
// bmpsuite_check REF [--update]: checks what the reader makes of the copied
// corpus against the suite's reference pictures in the folder REF, as the
// table's check column says, and that the table's outcomes and digests are
// what the reader gives. --update writes the digests of the files that pass
// every other check into the table. Lists each disagreement; the status is 1
// if there was any.

#include "tests/support/BmpSuite.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <cstdio>

namespace {

QString referenceFolder;

// A reference as the reader's pictures are: 32 bits a pixel with the
// reference's alpha, no colour space.
QImage referencePicture(const QString& name) {
    QImage image(referenceFolder + QLatin1Char('/') + name);
    image.setColorSpace({});
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The largest difference of blue, green or red over the reference's opaque pixels.
int largestDifference(const QImage& image, const QImage& expected) {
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

// Why the picture disagrees with the reference the file's check names, or
// nothing.
QString referenceDisagreement(const SuiteFile& file, const QImage& picture) {
    if (file.check == QLatin1String("size") || file.check == QLatin1String("error"))
        return {};
    if (!QStringList{"exact", "within-one", "differs"}.contains(file.check))
        return QStringLiteral("unknown check %1").arg(file.check);
    const QImage reference = referencePicture(file.reference);
    if (reference.isNull())
        return QStringLiteral("cannot read the reference %1").arg(file.reference);
    if (picture.size() != reference.size())
        return QStringLiteral("not the reference's size");
    const int difference = largestDifference(picture, reference);
    if (file.check == QLatin1String("exact") && difference != 0)
        return QStringLiteral("differs from the reference by %1").arg(difference);
    if (file.check == QLatin1String("within-one") && difference > 1)
        return QStringLiteral("differs from the reference by %1").arg(difference);
    if (file.check == QLatin1String("differs") && difference == 0)
        return QStringLiteral("is the reference, which it should not be");
    return {};
}

// Checks one file; writes its digest into the table entry if asked and due.
bool check(SuiteFile& file, bool update) {
    const SuiteReading reading = readSuiteFile(file.name);
    QString problem = referenceDisagreement(file, reading.picture);
    if (problem.isEmpty() && reading.outcome != file.outcome)
        problem = QStringLiteral("gives \"%1\", the table says \"%2\"")
                      .arg(reading.outcome, file.outcome);
    const QString digest = reading.picture.isNull() ? QString() : pixelDigest(reading.picture);
    if (problem.isEmpty() && update)
        file.digest = digest;
    if (problem.isEmpty() && digest != file.digest)
        problem = QStringLiteral("its pixels are not those of the table's digest");
    if (!problem.isEmpty())
        std::fprintf(stderr, "%s: %s\n", qPrintable(file.name), qPrintable(problem));
    return problem.isEmpty();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const bool update = arguments.size() == 2 && arguments[1] == QLatin1String("--update");
    if (arguments.size() != 1 && !update) {
        std::fputs("usage: bmpsuite_check REF [--update]\n", stderr);
        return 2;
    }
    referenceFolder = arguments[0];
    std::vector<SuiteFile> files = readSuiteTable();
    int failed = 0;
    for (SuiteFile& file : files)
        failed += check(file, update) ? 0 : 1;
    if (update)
        writeSuiteTable(files);
    std::printf("%zu files, %d disagreeing\n", files.size(), failed);
    return failed == 0 ? 0 : 1;
}
