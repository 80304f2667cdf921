// SPDX-License-Identifier: MIT
#include "tests/support/EditorFakes.h"
#include "tests/unit/PixelMap.h"

#include <QFontMetrics>
#include <gtest/gtest.h>
#include <limits>
#include <string_view>

namespace {

class PointerTools : public testing::Test, public EditorFixture {};

TEST_F(PointerTools, StartUpLeavesNoDrawingAndTheStartValues) {
    EXPECT_FALSE(editor.picture().has_value());
    EXPECT_EQ(state().toolMode, "brush");
    EXPECT_EQ(state().curColor, clBlack);
    EXPECT_EQ(state().lineWidth, 10);
    EXPECT_FALSE(state().mouseHeld);
    EXPECT_FALSE(state().imagePending);
    EXPECT_EQ(state().rectPhase, 0);
    EXPECT_TRUE(state().openBitmap.isEmpty());
    EXPECT_TRUE(state().imgBack.isEmpty());
}

TEST_F(PointerTools, FirstPressDrawsABlackCircleOfTenOnAWhiteDrawingOfTheAreasSize) {
    // The press that creates the drawing reports all of it.
    EXPECT_EQ(editor.press(5, 5), QRect(QPoint(), view.area));
    ASSERT_EQ(editor.picture()->rect(), QRect(QPoint(), view.area));
    EXPECT_EQ(at(10, 10), clBlack); // filled with the brush, which is curColor
    EXPECT_EQ(at(5, 5), clWhite);   // the box's corner lies outside the circle
    EXPECT_EQ(at(4, 10), clWhite);
    EXPECT_EQ(at(15, 10), clWhite);
    EXPECT_EQ(state().imgBack.rect(), editor.picture()->rect());
    EXPECT_EQ(fromQColor(state().imgBack.pixel(10, 10)), clWhite); // taken before the stamp
}

TEST_F(PointerTools, EveryPressTakesTheUndoCopyWhateverTheTool) {
    editor.press(0, 0);
    const QImage afterFirst = editor.picture()->image().copy();
    // Write with an empty memo, the first corner of a rectangle, and an empty picture (a
    // cancelled Open before any picture was read) draw nothing.
    for (auto select : {&Editor::selectWrite, &Editor::selectRectangle, &Editor::open}) {
        (editor.*select)();
        editor.press(20, 20);
        EXPECT_EQ(state().imgBack.image(), editor.picture()->image())
            << state().toolMode.toStdString();
    }
    EXPECT_EQ(state().imgBack.image(), afterFirst); // nothing above drew
}

TEST_F(PointerTools, MovesStampOnlyWhileHeldAndNothingJoinsThem) {
    EXPECT_TRUE(editor.move(5, 5).isNull());
    EXPECT_FALSE(editor.picture().has_value());
    editor.press(0, 0);
    EXPECT_EQ(editor.move(20, 0), QRect(20, 0, 10, 10));
    EXPECT_EQ(at(17, 5), clWhite); // the gap between the two stamps stays
    editor.selectRectangle();
    EXPECT_TRUE(editor.move(0, 20).isNull());
    editor.release();
    editor.selectPen();
    EXPECT_TRUE(editor.move(0, 20).isNull());
    EXPECT_EQ(at(5, 25), clWhite);
}

// The logic does not look at buttons: a press that the window does not
// capture stays held until a release reaches the drawing area.
TEST_F(PointerTools, HeldPressKeepsStampingUntilARelease) {
    editor.press(0, 0);
    editor.move(20, 10);
    editor.move(30, 20);
    EXPECT_EQ(at(35, 25), clBlack);
    editor.release();
    EXPECT_FALSE(state().mouseHeld);
}

TEST_F(PointerTools, PenStampsSquaresAndWidthsAreNotClamped) {
    editor.selectPen();
    pickWidth(3);
    editor.press(30, 20);
    EXPECT_EQ(editor.press(1, 1), QRect(1, 1, 3, 3));
    EXPECT_EQ(at(1, 1), clBlack);
    EXPECT_EQ(at(3, 3), clBlack);
    pickWidth(-4); // the box extends up and to the left of the point
    EXPECT_EQ(editor.move(20, 20), QRect(16, 16, 4, 4));
    EXPECT_EQ(at(16, 16), clBlack);
    EXPECT_EQ(at(20, 20), clWhite);
    pickWidth(0);
    EXPECT_TRUE(editor.move(30, 5).isNull());
}

TEST_F(PointerTools, RectangleNeedsTwoPressesAndUsesABlackOutline) {
    editor.selectRectangle();
    pickColor(clTestRed);
    EXPECT_TRUE(editor.press(30, 20).isNull());           // first corner
    EXPECT_EQ(editor.press(10, 5), QRect(10, 5, 20, 15)); // double click: the second press draws
    EXPECT_EQ(at(10, 5), clBlack);
    EXPECT_EQ(at(29, 19), clBlack);
    EXPECT_EQ(at(20, 10), clTestRed);
    EXPECT_EQ(at(30, 20), clWhite);
    EXPECT_EQ(state().imgBack.pixel(20, 10), state().imgBack.pixel(0, 0)); // undo copy without it
    EXPECT_TRUE(editor.press(1, 1).isNull()); // a third press starts a new pair
    EXPECT_EQ(state().rectPhase, 1);
    EXPECT_EQ(QPoint(state().rectX, state().rectY), QPoint(1, 1));
}

TEST_F(PointerTools, TextDrawsTheMemoAsOneLineAndAnEmptyMemoNothing) {
    editor.selectWrite(); // creates the drawing
    EXPECT_TRUE(editor.press(2, 2).isNull());
    EXPECT_TRUE(state().imgBack.rect() == editor.picture()->rect()); // the copy was still taken
    view.area = {300, 60};
    editor.newDrawing();
    view.memo = "one\r\ntwo";
    const QRect changed = editor.press(2, 2);
    EXPECT_EQ(changed.topLeft(), QPoint(2, 2));
    EXPECT_LT(changed.height(), 2 * QFontMetrics(defaultDialogFont().font).height());
}

// A stamp's box is (x, y, x + width, y + width) taken without overflow, so
// each case shows on the small drawing the part of the box that lies there.
struct FarStamp {
    const char* tool;
    int x;
    int y;
    int width;
    QRect changed;
    PixelMap drawing;
};

constexpr int maxInt = std::numeric_limits<int>::max();
constexpr int minInt = std::numeric_limits<int>::min();
constexpr int halfMax = maxInt / 2; // a box of maxInt pixels is centred this far past its corner
constexpr int halfMin = 1 << 30;    // and one of -minInt pixels this far before

const PixelMap blank(6, "........");
const PixelMap allFill(6, "oooooooo");

// clang-format off
const std::vector<FarStamp> farStamps = {
    {"pen", 3, 2, minInt, {0, 0, 3, 2}, // up and to the left of the point
     {"oo#.....", "###.....", "........", "........", "........", "........"}},
    {"pen", 3, 2, maxInt, {3, 2, 5, 4},
     {"........", "........", "...#####", "...#oooo", "...#oooo", "...#oooo"}},
    {"brush", 3, 2, maxInt, {3, 2, 5, 4}, blank}, // the box's corner lies outside the circle
    {"brush", 4 - halfMax, 3 - halfMax, maxInt, {0, 0, 8, 6}, allFill},
    {"brush", 4 - halfMax, 2, maxInt, {0, 2, 8, 4}, // the circle's top runs across
     {"........", "........", "########", "oooooooo", "oooooooo", "oooooooo"}},
    {"brush", 4 + halfMin, 3 + halfMin, minInt, {0, 0, 8, 6}, allFill},
    {"brush", 4 + halfMin, 3, minInt, {0, 0, 8, 3}, // and its bottom
     {"oooooooo", "oooooooo", "########", "........", "........", "........"}},
    {"brush", 4 - 500'000'000, 3 - 500'000'000, 1'000'000'000, {0, 0, 8, 6}, allFill},
    {"pen", maxInt, maxInt, 10, {}, blank},
    {"pen", minInt, minInt, -10, {}, blank},
    {"brush", maxInt, 0, 10, {}, blank},
    {"brush", minInt, minInt, maxInt, {}, blank}, // ends short of the drawing
    {"pen", minInt + 2, minInt + 2, maxInt, {0, 0, 1, 1},
     {"#.......", "........", "........", "........", "........", "........"}},
};
// clang-format on

TEST(FarStampTest, DrawsThePartOfItsBoxOnTheDrawing) {
    for (const FarStamp& stamp : farStamps) {
        SCOPED_TRACE(testing::Message() << stamp.tool << " at " << stamp.x << "," << stamp.y
                                        << " width " << stamp.width);
        EditorFixture fixture;
        Editor& editor = fixture.editor;
        fixture.view.area = {8, 6};
        std::string_view(stamp.tool) == "pen" ? editor.selectPen() : editor.selectBrush();
        fixture.pickWidth(stamp.width);
        editor.drawing().brush.color = clTestRed; // the pen stays black
        EXPECT_EQ(editor.press(stamp.x, stamp.y), stamp.changed);
        EXPECT_EQ(shapeMap(*editor.picture()), stamp.drawing);
        EXPECT_EQ(editor.move(stamp.x, stamp.y), stamp.changed);
    }
}

TEST_F(PointerTools, RectangleCornersFarApartDrawWhatTheirBoxShows) {
    view.area = {8, 6};
    editor.selectRectangle();
    pickColor(clTestRed);
    editor.press(minInt, minInt);
    EXPECT_EQ(editor.press(maxInt, maxInt), QRect(0, 0, 8, 6));
    EXPECT_EQ(shapeMap(*editor.picture()), allFill);
    editor.newDrawing();
    editor.press(maxInt, maxInt);
    EXPECT_EQ(editor.press(3, 2), QRect(3, 2, 5, 4));
    EXPECT_EQ(shapeMap(*editor.picture()),
              (PixelMap{"........", "........", "...#####", "...#oooo", "...#oooo", "...#oooo"}));
}

TEST_F(PointerTools, TextFarOffTheDrawingLeavesItAsItWas) {
    view.area = {8, 6};
    view.memo = "Ab";
    editor.selectWrite(); // makes the drawing, whose first press would report all of it
    for (const QPoint point : {QPoint(maxInt, 2), QPoint(2, maxInt), QPoint(minInt, minInt)}) {
        EXPECT_TRUE(editor.press(point.x(), point.y()).isNull()) << point.x() << "," << point.y();
        EXPECT_EQ(shapeMap(*editor.picture()), blank);
    }
}

class PicturePlacement : public PointerTools {
protected:
    void armPicture(int width, int height) { openPicture(filledPicture(width, height, clTestRed)); }
};

TEST_F(PicturePlacement, PictureLandsUnscaledAtThePressPointClippedAtTheEdges) {
    armPicture(30, 30);
    EXPECT_EQ(editor.press(25, 20), QRect(QPoint(), view.area));
    EXPECT_FALSE(state().imagePending);
    EXPECT_EQ(at(24, 19), clWhite);
    EXPECT_EQ(at(25, 20), clTestRed);
    EXPECT_EQ(at(39, 29), clTestRed);
    EXPECT_EQ(editor.picture()->rect(), QRect(QPoint(), view.area));
    EXPECT_EQ(fromQColor(state().imgBack.pixel(30, 25)), clWhite);
}

// No repaint comes between the area's change of size and the press: a row more for a
// moment, given back, then a smaller area.
TEST_F(PicturePlacement, TheDrawingTakesTheAreasSizeAtThePress) {
    editor.press(0, 0);
    for (const QSize area : {QSize(40, 31), QSize(40, 30), QSize(20, 10)}) {
        view.area = area;
        armPicture(2, 2);
        editor.press(0, 0);
        EXPECT_EQ(editor.picture()->size(), area);
    }
}

TEST_F(PicturePlacement, AnotherToolActsFirstAndTheDefaultsFollow) {
    armPicture(4, 4);
    editor.selectBrush();
    editor.press(10, 10);
    EXPECT_EQ(at(11, 11), clTestRed); // the picture lies over the circle
    EXPECT_EQ(at(15, 15), clBlack);   // the circle shows beside it
    const Bitmap& placed = *editor.picture();
    EXPECT_EQ(placed.pen.color, clBlack);
    EXPECT_EQ(placed.brush.color, clWhite);
    editor.move(25, 5);
    EXPECT_EQ(at(30, 10), clWhite); // circles now have a white fill
    EXPECT_EQ(at(25, 10), clBlack); // and a black outline
}

TEST_F(PicturePlacement, PictureFarOffTheDrawingShowsOnlyTheCompositionCopy) {
    armPicture(30, 30);
    for (const QPoint point : {QPoint(maxInt, maxInt), QPoint(minInt, 0), QPoint(0, minInt)}) {
        editor.open(); // cancelled: the picture read last is placed again
        EXPECT_EQ(editor.press(point.x(), point.y()), QRect(QPoint(), view.area));
        EXPECT_EQ(at(0, 0), clWhite);
        EXPECT_EQ(at(39, 29), clWhite);
    }
    editor.open();
    editor.press(-25, -26); // the picture's bottom-right corner shows
    EXPECT_EQ(at(4, 3), clTestRed);
    EXPECT_EQ(at(5, 3), clWhite);
    EXPECT_EQ(at(4, 4), clWhite);
}

TEST_F(PicturePlacement, AreaBeyondASmallerDrawingComesOutWhite) {
    view.area = {20, 10};
    editor.keepBufferSized();
    editor.press(0, 0); // the undo copy: a drawing of 20 by 10
    view.area = {40, 30};
    editor.keepBufferSized();
    armPicture(4, 4);
    editor.press(30, 20); // the composition now holds the picture beyond 20 by 10
    editor.back();
    ASSERT_EQ(editor.picture()->rect(), QRect(0, 0, 20, 10));
    armPicture(2, 2);
    editor.press(10, 5);
    EXPECT_EQ(editor.picture()->rect(), QRect(QPoint(), view.area));
    EXPECT_EQ(at(30, 20), clWhite); // not the earlier composition
    EXPECT_EQ(at(10, 5), clTestRed);
}

} // namespace
