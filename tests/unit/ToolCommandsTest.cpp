// SPDX-License-Identifier: MIT
#include "tests/support/EditorFakes.h"
#include "tests/unit/PixelMap.h"

#include <gtest/gtest.h>

namespace {

constexpr TColor clTestGreen = 0x00FF00;

// Both helpers read the editor's current drawing on every call, so a check after a command sees
// the colours as that command left them.
class ToolCommands : public testing::Test, public EditorFixture {
protected:
    TColor brush() { return editor.drawing().brush.color; }
    TColor pen() { return editor.drawing().pen.color; }
};

TEST_F(ToolCommands, ToolsPutTheCurrentColourOnBrushAndPen) {
    pickColor(clTestRed);
    for (auto [select, tool] : {std::pair{&Editor::selectBrush, "brush"},
                                {&Editor::selectPen, "pen"},
                                {&Editor::selectRectangle, "rect"}}) {
        // White wipes out the red left by the previous pass; without it, a tool that set neither
        // colour would still pass after the first.
        editor.drawing().brush.color = editor.drawing().pen.color = clWhite;
        (editor.*select)();
        EXPECT_EQ(state().toolMode, tool);
        EXPECT_EQ(brush(), clTestRed) << tool;
        EXPECT_EQ(pen(), clTestRed) << tool;
    }
}

TEST_F(ToolCommands, RectangleStartsANewPair) {
    editor.selectRectangle();
    editor.press(4, 6);
    // Selecting the tool again drops the corner begun at (4, 6), so the next press counts as a
    // first corner.
    editor.selectRectangle();
    EXPECT_EQ(state().rectPhase, 0);
    EXPECT_EQ(QPoint(state().rectX, state().rectY), QPoint(0, 0));
}

TEST_F(ToolCommands, EraserParksTheColourThatBrushBringsBack) {
    pickColor(clTestRed);
    editor.selectEraser();
    // The eraser shares the pen's mode string, so only the white colours checked below tell the
    // two apart.
    EXPECT_EQ(state().toolMode, "pen");
    EXPECT_EQ(brush(), clWhite);
    EXPECT_EQ(pen(), clWhite);
    editor.selectBrush();
    EXPECT_EQ(brush(), clTestRed);
}

TEST_F(ToolCommands, ParkingTwiceParksWhite) {
    pickColor(clTestRed);
    editor.selectWrite();
    EXPECT_EQ(state().toolMode, "text");
    EXPECT_EQ(pen(), clTestRed); // Write leaves the pen alone
    // Write has already parked red and left the brush white, so this second parking saves white
    // over red, and Brush then restores white.
    editor.selectEraser();
    editor.selectBrush();
    EXPECT_EQ(brush(), clWhite);
    EXPECT_EQ(state().curColor, clWhite);
}

TEST_F(ToolCommands, ColourKeepsTheToolAndCancelChangesNothing) {
    editor.selectEraser();
    pickColor(clTestGreen);
    EXPECT_EQ(state().toolMode, "pen"); // the eraser now stamps green squares
    EXPECT_EQ(state().curColor, clTestGreen);
    EXPECT_EQ(pen(), clTestGreen);
    // An empty dialog result stands for Cancel, so the green picked above must survive.
    dialogs.color.reset();
    editor.chooseColor();
    EXPECT_EQ(brush(), clTestGreen);
}

TEST_F(ToolCommands, ChosenFontLastsUntilTheDrawingIsReplaced) {
    TFont chosen{QFont(QStringLiteral("Liberation Serif"), 20), clTestRed};
    dialogs.font = chosen;
    editor.chooseFont();
    EXPECT_EQ(editor.drawing().font, chosen);
    dialogs.font.reset();
    editor.chooseFont();
    EXPECT_EQ(editor.drawing().font, chosen);
    // Going back replaces the drawing, and the chosen font goes with it.
    editor.back();
    EXPECT_EQ(editor.drawing().font, defaultDialogFont());
}

TEST_F(ToolCommands, WidthFollowsTheFieldWhateverItReads) {
    // Nothing is clamped: -3 is stored as -3.
    for (int width : {250, 2, -3}) {
        view.width = width;
        editor.widthChanged();
        EXPECT_EQ(state().lineWidth, width);
    }
}

TEST_F(ToolCommands, ColourChosenBeforeAnyDrawingCreatesItInThatColour) {
    pickColor(clTestRed);
    // A fatal check, because the colour reads below need a drawing to exist.
    ASSERT_TRUE(editor.picture().has_value());
    EXPECT_EQ(brush(), clTestRed);
    EXPECT_EQ(pen(), clTestRed);
    editor.selectEraser();
    EXPECT_EQ(state().curColor, clTestRed); // parked from the brush while the eraser is on
}

} // namespace
