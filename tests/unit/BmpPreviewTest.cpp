// SPDX-License-Identifier: MIT
// What the preview reads of a BMP file: the picture's size, and the picture
// cut down to the bounds with one row and one pixel in so many kept.

#include "platform/bmp/BmpCodec.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/BmpSuite.h"
#include "tests/unit/BmpTesting.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The picture's pixels `step` apart in both directions, from the top left.
QImage everyStepth(const QImage& picture, int step) {
    QImage kept((picture.width() + step - 1) / step, (picture.height() + step - 1) / step,
                QImage::Format_RGB32);
    for (int y = 0; y < kept.height(); ++y) {
        for (int x = 0; x < kept.width(); ++x)
            kept.setPixel(x, y, picture.pixel(x * step, y * step));
    }
    return kept;
}

// Bounds of a few pixels make every file of the corpus larger than they are:
// the preview is what Open places, cut down, and a run-length encoded picture
// whole. A file that Open refuses gives the same error.
TEST(BmpPreview, EveryCorpusFileIsWhatOpenPlacesCutDown) {
    for (const SuiteFile& file : readSuiteTable()) {
        const QString path = corpusPath(file.name);
        const QImage placed = readSuiteFile(file.name).picture;
        const QString placing = errorOf([&] { readBmpFile(path); });
        for (const QSize bounds : {QSize(7, 5), QSize(1, 1), QSize(512, 512)}) {
            BmpPreview preview;
            EXPECT_EQ(errorOf([&] { preview = readBmpPreview(path, bounds); }), placing)
                << file.name.toStdString();
            if (placed.isNull())
                continue;
            EXPECT_EQ(preview.size, placed.size()) << file.name.toStdString();
            const int step = std::max((placed.width() + bounds.width() - 1) / bounds.width(),
                                      (placed.height() + bounds.height() - 1) / bounds.height());
            const bool whole = preview.picture.size() == placed.size();
            EXPECT_EQ(preview.picture, whole ? placed : everyStepth(placed, step))
                << file.name.toStdString() << " in " << bounds.width() << 'x' << bounds.height();
            EXPECT_TRUE(whole == (step == 1 || file.name.contains("rle")))
                << file.name.toStdString();
        }
    }
}

// A file that ends inside its pixels: the rows it lacks are black, as Open
// places them, and reading the rows it has passes over those not kept.
TEST_F(BmpFiles, PreviewOfAFileThatEndsEarly) {
    QByteArray rows;
    for (int row = 0; row < 40; ++row)
        rows += QByteArray(30 * 3, char(row * 5)) + QByteArray(2, '\0');
    const QString path = this->path("cut.bmp");
    writeFile(path, bmpBytes({.width = 30, .height = 100}, rows));
    const BmpPreview preview = readBmpPreview(path, {10, 10});
    EXPECT_EQ(preview.size, QSize(30, 100));
    EXPECT_EQ(preview.picture, everyStepth(readBmpFile(path), 10));
}

} // namespace
