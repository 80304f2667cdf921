// SPDX-License-Identifier: MIT
#include "platform/raster/Bitmap.h"

#include "tests/unit/PixelMap.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Draws shapes, text and copied pixels on small bitmaps and checks the pixels that result. Most
// tests set up a drawing with a black pen and a red brush, draw on it, and compare the character
// map taken from it with an expected one, where # is pen, o is brush and . is untouched white. The
// returned rectangle is checked as well in several tests, since it tells the part of the drawing
// that changed after clipping. Later tests cover resizing, copying, the stored byte order and the
// default settings.
Bitmap canvas(int width, int height) {
    Bitmap bitmap(width, height);
    bitmap.pen.color = clBlack;
    bitmap.brush.color = clTestRed;
    return bitmap;
}

TEST(BitmapTest, RectangleOutlinesTheBoxInsideItsRightAndBottomEdges) {
    Bitmap bitmap = canvas(8, 6);
    // The second corner is exclusive: x from 1 to 6 covers columns 1 to 5 and y from 1 to 5 covers
    // rows 1 to 4, hence a size of 5 by 4.
    EXPECT_EQ(bitmap.rectangle(1, 1, 6, 5), QRect(1, 1, 5, 4));
    const PixelMap expected = {
        "........", //
        ".#####..", //
        ".#ooo#..", //
        ".#ooo#..", //
        ".#####..", //
        "........", //
    };
    EXPECT_EQ(shapeMap(bitmap), expected);
}

TEST(BitmapTest, RectangleTakesItsCornersInAnyOrder) {
    const Bitmap expected = [] {
        Bitmap bitmap = canvas(8, 6);
        bitmap.rectangle(1, 1, 6, 5);
        return bitmap;
    }();
    // The first element names std::array so that the type of the list can be deduced; the other
    // braces then convert to it. The three cases swap both axes, only y, and only x.
    for (const auto& [x1, y1, x2, y2] : {std::array{6, 5, 1, 1}, {6, 1, 1, 5}, {1, 5, 6, 1}}) {
        Bitmap bitmap = canvas(8, 6);
        bitmap.rectangle(x1, y1, x2, y2);
        EXPECT_EQ(shapeMap(bitmap), shapeMap(expected))
            << x1 << "," << y1 << "," << x2 << "," << y2;
    }
}

TEST(BitmapTest, EmptyBoxesDrawNothing) {
    Bitmap bitmap = canvas(6, 6);
    // One box has no width and the other no height; either is enough to make the shape empty, and
    // neither may leave a stray outline.
    EXPECT_TRUE(bitmap.rectangle(2, 2, 2, 5).isEmpty());
    EXPECT_TRUE(bitmap.ellipse(2, 2, 5, 2).isEmpty());
    EXPECT_EQ(shapeMap(bitmap), PixelMap(6, "......"));
}

TEST(BitmapTest, SmallRectanglesAreAllOutline) {
    Bitmap bitmap = canvas(5, 3);
    // A 1 by 1 box is a single outline pixel, and the 2 by 2 box covers columns 2 and 3 of rows 0
    // and 1, where each pixel lies on an edge, so no fill shows.
    bitmap.rectangle(0, 0, 1, 1);
    bitmap.rectangle(2, 0, 4, 2);
    EXPECT_EQ(shapeMap(bitmap), (PixelMap{"#.##.", "..##.", "....."}));
}

TEST(BitmapTest, ShapesAreClippedAtTheEdges) {
    Bitmap bitmap = canvas(4, 4);
    // Clipping must not move the outline to the edge of the drawing: the left and top sides lie
    // outside at -2 and stay unseen, so fill reaches column 0 and row 0.
    EXPECT_EQ(bitmap.rectangle(-2, -2, 3, 3), QRect(0, 0, 3, 3));
    // This box overlaps the first at pixel (2, 2). Its right and bottom sides fall outside, which
    // leaves (3, 3) as fill.
    EXPECT_EQ(bitmap.rectangle(2, 2, 9, 9), QRect(2, 2, 2, 2));
    EXPECT_TRUE(bitmap.ellipse(10, 10, 20, 20).isEmpty());
    const PixelMap expected = {
        "oo#.", //
        "oo#.", //
        "####", //
        "..#o", //
    };
    EXPECT_EQ(shapeMap(bitmap), expected);
}

TEST(BitmapTest, SmallCircleLooksRound) {
    Bitmap bitmap = canvas(10, 10);
    // In the second row the outline is two pixels wide on each side, because a single one would
    // leave fill directly beside white.
    bitmap.ellipse(0, 0, 10, 10);
    const PixelMap expected = {
        "...####...", //
        ".##oooo##.", //
        ".#oooooo#.", //
        "#oooooooo#", //
        "#oooooooo#", //
        "#oooooooo#", //
        "#oooooooo#", //
        ".#oooooo#.", //
        ".##oooo##.", //
        "...####...", //
    };
    EXPECT_EQ(shapeMap(bitmap), expected);
}

// Over a table of box sizes: the ellipse stays inside its box, is symmetric in
// both axes and under transposition, touches all four sides, and its fill is
// closed in by a 1-pixel outline.
TEST(BitmapTest, EllipseShapeHoldsForEveryBoxSize) {
    // The margin shows any pixel drawn outside the box, and lets the neighbour lookups below go
    // one step past the box without a range check.
    constexpr int margin = 2;
    auto draw = [](int w, int h) {
        Bitmap bitmap = canvas(w + 2 * margin, h + 2 * margin);
        bitmap.ellipse(margin, margin, margin + w, margin + h);
        return shapeMap(bitmap);
    };
    for (int w = 1; w <= 41; ++w) {
        // Small widths meet each height from 1 to 41; from width 12 on, heights go 1, 6, 11 up to
        // 41 to keep the number of drawings down.
        for (int h = 1; h <= 41; h += (w < 12 ? 1 : 5)) {
            SCOPED_TRACE(testing::Message() << w << "x" << h);
            const PixelMap map = draw(w, h);
            auto at = [&](int x, int y) { return map[margin + y][margin + x]; };
            const PixelMap transposed = draw(h, w);
            bool touchesLeft = false, touchesTop = false;
            for (int y = -margin; y < h + margin; ++y) {
                for (int x = -margin; x < w + margin; ++x) {
                    const char c = at(x, y);
                    const bool inBox = x >= 0 && y >= 0 && x < w && y < h;
                    ASSERT_TRUE(inBox || c == '.');
                    if (!inBox)
                        continue;
                    ASSERT_EQ(c, at(w - 1 - x, y));
                    ASSERT_EQ(c, at(x, h - 1 - y));
                    // The indices are swapped: pixel (x, y) of the w by h ellipse must equal pixel
                    // (y, x) of the h by w one.
                    ASSERT_EQ(c, transposed[margin + x][margin + y]);
                    // Only the left and top sides are recorded, as the mirror checks above carry
                    // the result over to the right and bottom.
                    touchesLeft |= x == 0 && c == '#';
                    touchesTop |= y == 0 && c == '#';
                    // Only the four direct neighbours count. A pixel that meets white just at a
                    // corner must be fill, which keeps the outline thin.
                    const bool nextToOutside = at(x - 1, y) == '.' || at(x + 1, y) == '.' ||
                                               at(x, y - 1) == '.' || at(x, y + 1) == '.';
                    if (c != '.') {
                        ASSERT_EQ(c, nextToOutside ? '#' : 'o');
                    }
                }
            }
            EXPECT_TRUE(touchesLeft && touchesTop);
        }
    }
}

// A circle of 2^31 pixels where its curve crosses the drawing at 45 degrees:
// pixels whose centres lie well inside are fill, those outside stay white, and
// the outline runs along the curve.
TEST(BitmapTest, HugeCircleFollowsItsCurveAcrossTheDrawing) {
    // 2^31 does not fit a 32-bit int, so the coordinates are 64 bits wide.
    constexpr qint64 diameter = qint64(1) << 31;
    constexpr long double radius = diameter / 2;
    // Places the centre at 32 + radius * sqrt(0.5) on both axes, so the point of the circle up and
    // left at 45 degrees falls at about (32, 32), the middle of the drawing. The box itself starts
    // some 314 million pixels to the left of it.
    const auto left = qint64(std::llround(32 + radius * (std::sqrt(0.5L) - 1)));
    Bitmap bitmap = canvas(64, 64);
    EXPECT_EQ(bitmap.ellipse(left, left, left + diameter, left + diameter), bitmap.rect());
    const PixelMap map = shapeMap(bitmap);
    const long double centre = left + radius;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Signed distance of the pixel's centre from the curve: negative inside, positive
            // outside.
            const long double beyond = std::hypot(x + 0.5L - centre, y + 0.5L - centre) - radius;
            // Between -1.5 and 0.01 either outline or its neighbour may be right, so the pixel is
            // compared with itself and passes. The search for # below is what proves that the
            // outline is there.
            const char expected = beyond < -1.5L ? 'o' : beyond > 0.01L ? '.' : map[y][x];
            ASSERT_EQ(map[y][x], expected) << x << "," << y << " lies " << double(beyond);
        }
        if (y >= 2 && y < 62) { // the curve meets row y near column 64 - y
            EXPECT_NE(map[y].find('#'), std::string::npos) << y;
        }
    }
}

TEST(BitmapTest, TextIsOneLineOnABoxOfTheBrushColour) {
    Bitmap bitmap(200, 60);
    bitmap.brush.color = clTestRed;
    // Drawn on a temporary copy, so the bitmap itself is still blank for the second call.
    const QRect oneLine = Bitmap(bitmap).textOut(5, 5, QStringLiteral("Ab"));
    const QRect changed = bitmap.textOut(5, 5, QStringLiteral("Ab\r\nCd"));
    EXPECT_EQ(changed.topLeft(), QPoint(5, 5));
    // The line break must not start a second line: the text with it is as high as "Ab" alone, only
    // wider.
    EXPECT_EQ(changed.height(), oneLine.height());
    EXPECT_GT(changed.width(), oneLine.width());
    EXPECT_EQ(fromQColor(bitmap.pixel(5, 5)), clTestRed);
    int inked = 0; // text is antialiased: count the dark pixels
    for (int x = changed.left(); x <= changed.right(); ++x)
        for (int y = changed.top(); y <= changed.bottom(); ++y)
            inked += qGray(bitmap.pixel(x, y)) < 64;
    EXPECT_GT(inked, 10);
    EXPECT_TRUE(bitmap.textOut(0, 0, QString()).isEmpty());
}

TEST(BitmapTest, CopyRectCopiesClipsAndStretches) {
    Bitmap source = canvas(2, 2);
    source.rectangle(0, 0, 1, 1); // one black pixel at the top-left
    Bitmap target = canvas(4, 3);
    // Of the two target columns only column 3 exists, so the result is 1 wide and the source's
    // black pixel lands at (3, 1).
    EXPECT_EQ(target.copyRect(QRect(3, 1, 2, 2), source, source.rect()), QRect(3, 1, 1, 2));
    EXPECT_EQ(shapeMap(target), (PixelMap{"....", "...#", "...."}));

    Bitmap stretched = canvas(4, 4);
    // Each source pixel becomes a block of 2 by 2.
    stretched.copyRect(QRect(0, 0, 4, 4), source, source.rect());
    EXPECT_EQ(shapeMap(stretched), (PixelMap{"##..", "##..", "....", "...."}));
}

TEST(BitmapTest, CopyRectReadsWhiteBeyondTheSource) {
    Bitmap source = canvas(1, 1);
    source.rectangle(0, 0, 1, 1);
    Bitmap target = canvas(3, 2);
    // Starting from black shows that the five pixels beyond the source are written white, not just
    // left alone.
    target.rectangle(0, 0, 3, 2); // all black
    target.copyRect(QRect(0, 0, 3, 2), source, QRect(0, 0, 3, 2));
    EXPECT_EQ(shapeMap(target), (PixelMap{"#..", "..."}));
}

TEST(BitmapTest, GrowingKeepsTheOldPixelsAndAddsWhite) {
    Bitmap bitmap;
    EXPECT_TRUE(bitmap.isEmpty());
    // A width without a height is still empty, but it is remembered: setting the height next gives
    // 2 by 2.
    bitmap.setWidth(2);
    EXPECT_TRUE(bitmap.isEmpty());
    bitmap.setHeight(2);
    ASSERT_EQ(bitmap.rect(), QRect(0, 0, 2, 2));
    bitmap.rectangle(0, 0, 2, 2);
    bitmap.setWidth(3);
    bitmap.setHeight(3);
    EXPECT_EQ(shapeMap(bitmap), (PixelMap{"##.", "##.", "..."}));
    // Shrinking cuts columns off at the right and keeps the rest.
    bitmap.setWidth(1);
    EXPECT_EQ(shapeMap(bitmap), (PixelMap{"#", "#", "."}));
}

TEST(BitmapTest, CopiesAreDeepAndKeepTheSettings) {
    Bitmap original = canvas(3, 1);
    // canvas() does not set the font colour, so navy in the assigned bitmap can only have come
    // from the original.
    original.font.color = clNavy;
    Bitmap copy(original);
    Bitmap assigned = canvas(3, 1);
    assigned = original;
    // Each copy is drawn on at a different pixel, so shared pixels would show up in one of the
    // three maps.
    copy.rectangle(0, 0, 1, 1);
    assigned.rectangle(2, 0, 3, 1);
    EXPECT_EQ(shapeMap(original), PixelMap{"..."});
    EXPECT_EQ(shapeMap(copy), PixelMap{"#.."});
    EXPECT_EQ(shapeMap(assigned), PixelMap{"..#"});
    EXPECT_EQ(assigned.brush.color, clTestRed);
    EXPECT_EQ(assigned.font.color, clNavy);
}

TEST(BitmapTest, PixelsAreStoredAsA32BitDib) {
    Bitmap bitmap = canvas(1, 1);
    bitmap.rectangle(0, 0, 1, 1);
    bitmap.pen.color = 0x123456; // blue 0x12, green 0x34, red 0x56
    // A 1 by 1 rectangle is all outline, so this pixel takes the pen colour.
    bitmap.rectangle(0, 0, 1, 1);
    const uchar* bytes = bitmap.image().constBits();
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0x34);
    EXPECT_EQ(bytes[2], 0x56);
}

TEST(BitmapTest, ResetSettingsGivesThePlacedDrawingDefaults) {
    Bitmap bitmap = canvas(1, 1);
    // The font colour and canvas()'s red brush differ from the defaults, so the reset has
    // something to undo.
    bitmap.font.color = clNavy;
    bitmap.resetSettings();
    EXPECT_EQ(bitmap.pen.color, clBlack);
    EXPECT_EQ(bitmap.brush.color, clWhite);
    EXPECT_EQ(bitmap.font, defaultDialogFont());
    EXPECT_EQ(bitmap.font.color, clWindowText);
    EXPECT_EQ(bitmap.font.font.pixelSize(), 11);
}

} // namespace
