// SPDX-License-Identifier: MIT
#include "platform/bmp/BmpCodec.h"
#include "tests/support/EditorFakes.h"
#include "tests/unit/PixelMap.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DocumentCommands : public testing::Test, public EditorFixture {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    void writeFile(const QString& file, const QByteArray& bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // Takes the command as a member pointer, so one helper serves open, save and print. An empty
    // string means that nothing was thrown; exceptions other than PlatformError pass through and
    // fail the test.
    QString errorOf(void (Editor::*command)()) {
        try {
            (editor.*command)();
        } catch (const PlatformError& error) {
            return error.message();
        }
        return {};
    }
};

TEST_F(DocumentCommands, NewGivesAWhiteDrawingOfTheAreaInTheCurrentColour) {
    pickColor(clTestRed);
    view.area = {12, 7};
    editor.newDrawing();
    const Bitmap& drawing = *editor.picture();
    EXPECT_EQ(drawing.rect(), QRect(0, 0, 12, 7));
    EXPECT_EQ(drawing.brush.color, clTestRed);
    EXPECT_EQ(drawing.pen.color, clTestRed);
    // The map holds one string per row, so an area 12 wide and 7 high is 7 strings of 12 dots.
    EXPECT_EQ(shapeMap(drawing), PixelMap(7, std::string(12, '.')));
}

TEST_F(DocumentCommands, NewLeavesUndoToolPendingPictureAndRectanglePhase) {
    editor.press(0, 0);
    editor.selectRectangle();
    editor.press(3, 3); // the first corner
    editor.open();      // cancelled: arms the placement all the same
    // The deep copy is taken after the second press, since each press renews the undo picture, and
    // before New, which must not touch it.
    const QImage undo = state().imgBack.image().copy();
    editor.newDrawing();
    EXPECT_EQ(state().imgBack.image(), undo);
    EXPECT_EQ(state().toolMode, "image");
    EXPECT_TRUE(state().imagePending);
    EXPECT_EQ(state().rectPhase, 1);
    editor.back(); // brings back the drawing as it was at the last press
    EXPECT_EQ(editor.picture()->image(), undo);
}

TEST_F(DocumentCommands, BackRestoresTheLastPressEveryTime) {
    editor.press(0, 0);
    const QImage atPress = state().imgBack.image().copy();
    editor.move(20, 20);
    editor.back();
    EXPECT_EQ(editor.picture()->image(), atPress);
    // A second Back gives the same picture: restoring neither uses up the undo picture nor swaps
    // it with the drawing.
    editor.back();
    EXPECT_EQ(editor.picture()->image(), atPress);
}

TEST_F(DocumentCommands, BackBeforeAnyPressLeavesAnEmptyDrawing) {
    editor.back();
    // A drawing that exists but has no pixels is not the same as no drawing. The assertion stops
    // the test before an empty optional is dereferenced.
    ASSERT_TRUE(editor.picture().has_value());
    EXPECT_TRUE(editor.picture()->isEmpty());
    EXPECT_TRUE(editor.press(5, 5).isEmpty()); // strokes show nothing
    editor.newDrawing();
    EXPECT_EQ(editor.picture()->rect(), QRect(QPoint(), view.area));
}

TEST_F(DocumentCommands, NewAndBackTakeTheWhiteBrushOfEraserAndWrite) {
    for (auto command : {&Editor::newDrawing, &Editor::back}) {
        // Red is picked anew in each pass, because the first command leaves white as the current
        // colour and the second would then have nothing to change.
        pickColor(clTestRed);
        editor.selectBrush();
        editor.selectEraser();
        (editor.*command)();
        EXPECT_EQ(state().curColor, clWhite);
        EXPECT_EQ(editor.drawing().pen.color, clWhite);
    }
}

TEST_F(DocumentCommands, OpenReadsThePictureAndArmsThePlacement) {
    Bitmap picture(3, 2);
    picture.pen.color = clTestRed;
    picture.rectangle(0, 0, 1, 1);
    const QString file = path("picture.jpg"); // read as BMP whatever its extension
    writeBmpFile(file, picture.image());
    dialogs.openPath = file;
    editor.open();
    EXPECT_EQ(state().openBitmap.image(), picture.image());
    EXPECT_EQ(state().toolMode, "image");
    EXPECT_TRUE(state().imagePending);
    // The press puts the picture's top left corner at (5, 5). Its red pixel (0, 0) lands there,
    // and its white pixel (1, 0) at (6, 5).
    const QRect changed = editor.press(5, 5);
    EXPECT_EQ(changed, editor.picture()->rect()); // the placement repaints the whole drawing
    EXPECT_EQ(at(5, 5), clTestRed);
    EXPECT_EQ(at(6, 5), clWhite);
}

TEST_F(DocumentCommands, CancelledOpenStillArmsThePlacementOfThePictureReadLast) {
    openPicture(filledPicture(2, 2, clTestRed));
    // This press uses up the first placement, so the pending one seen below can only come from the
    // cancelled open.
    editor.press(30, 20);
    editor.open();
    EXPECT_TRUE(state().imagePending);
    editor.press(1, 1);
    // Placed at (1, 1), the 2 by 2 picture covers up to (2, 2), its far corner.
    EXPECT_EQ(at(2, 2), clTestRed);
}

TEST_F(DocumentCommands, FailedOpenLeavesTheStateAsItWas) {
    const QString missing = path("missing.bmp");
    const QString notBmp = path("photo.jpg");
    writeFile(notBmp, "\xFF\xD8\xFF\xE0 not a bitmap at all");
    const QString shortFile = path("short.bmp");
    // The file starts with BM but ends inside the file header, so it gives a read error, whereas
    // the photo is long enough to be judged by its first bytes.
    writeFile(shortFile, "BM\x10");
    openPicture(filledPicture(2, 2, clTestRed));
    editor.press(30, 20);
    // With the brush chosen and nothing pending, a failed open that had already switched the tool
    // or armed the placement would show.
    editor.selectBrush(); // a picture read and placed, then the brush again
    for (const auto& [file, message] :
         {std::pair{
              missing,
              QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(missing)},
          {notBmp, QStringLiteral("Bitmap image is not valid")},
          {shortFile, QStringLiteral("Stream read error")}}) {
        dialogs.openPath = file;
        EXPECT_EQ(errorOf(&Editor::open), message);
        EXPECT_EQ(state().openBitmap.rect(), QRect(0, 0, 2, 2));
        EXPECT_EQ(state().toolMode, "brush");
        EXPECT_FALSE(state().imagePending);
    }
}

TEST_F(DocumentCommands, EmptyFileOpensAsAnEmptyPicture) {
    const QString empty = path("empty.bmp");
    writeFile(empty, {});
    // The 2 by 2 picture read first makes the difference visible: the empty file must replace it,
    // not leave it in place.
    openPicture(filledPicture(2, 2, clTestRed));
    dialogs.openPath = empty;
    editor.open();
    EXPECT_TRUE(state().openBitmap.isEmpty());
    EXPECT_TRUE(state().imagePending);
}

TEST_F(DocumentCommands, SaveWritesNothingBeforeTheDrawingExists) {
    // A path is on offer, so it is the absence of a drawing, not a cancelled dialog, that keeps
    // the file from being written.
    dialogs.savePath = path("never.bmp");
    editor.save();
    EXPECT_FALSE(QFile::exists(*dialogs.savePath));
}

TEST_F(DocumentCommands, SaveWritesTheDrawingWithItsPlacedPicture) {
    openPicture(filledPicture(5, 5, clTestRed));
    editor.press(30, 20);
    dialogs.savePath = path("drawing.jpg");
    editor.save();
    // Reading the file back as BMP shows that the .jpg extension has no say in the format written.
    EXPECT_EQ(readBmpFile(*dialogs.savePath), editor.picture()->image());
}

TEST_F(DocumentCommands, SavingTheEmptyDrawingWritesZeroBytes) {
    // Back before any press makes a drawing without pixels, and save treats it as a drawing,
    // unlike the case where none exists yet.
    editor.back();
    dialogs.savePath = path("empty.bmp");
    editor.save();
    EXPECT_EQ(QFile(*dialogs.savePath).size(), 0);
}

TEST_F(DocumentCommands, FailedSaveNamesTheFile) {
    editor.newDrawing();
    const QString target = path("no such folder/drawing.bmp");
    dialogs.savePath = target;
    EXPECT_EQ(errorOf(&Editor::save),
              QStringLiteral("Cannot create file \"%1\". No such file or directory").arg(target));
}

TEST_F(DocumentCommands, PrintSendsTheDrawingAsOnePage) {
    editor.press(0, 0);
    editor.print();
    ASSERT_EQ(printer.pages.size(), 1u);
    EXPECT_EQ(printer.pages[0], editor.picture()->image());
}

TEST_F(DocumentCommands, PrintCreatesTheDrawingOnlyWhenThePrinterTookIt) {
    printer.failure = Messages::noDefaultPrinter;
    EXPECT_EQ(errorOf(&Editor::print), Messages::noDefaultPrinter);
    EXPECT_FALSE(editor.picture().has_value());
    // The fake would go on failing otherwise. The second print then has to make the drawing
    // itself, at the size of the area.
    printer.failure.reset();
    editor.print();
    ASSERT_EQ(printer.pages.size(), 1u);
    EXPECT_EQ(printer.pages[0].size(), view.area);
    EXPECT_TRUE(editor.picture().has_value());
}

TEST_F(DocumentCommands, PressWhilePrintingTheFirstDrawingKeepsItsStamp) {
    // The press comes in the middle of the print, before print has stored a drawing, and makes one
    // with a black stamp. Print must keep that drawing: storing its own blank page afterwards
    // would wipe the stamp. The page already handed over stays white at (5, 5).
    printer.whileHandingOver = [&] { editor.press(0, 0); };
    editor.print();
    ASSERT_EQ(printer.pages.size(), 1u);
    EXPECT_EQ(at(5, 5), clBlack);
    EXPECT_EQ(fromQColor(printer.pages[0].pixel(5, 5)), clWhite);
}

// Whichever side of the area changes, the composition bitmap follows it.
TEST_F(DocumentCommands, RepaintKeepsTheCompositionBitmapAtTheAreasSize) {
    EXPECT_EQ(state().bufBitmap.size(), view.area);
    // From (40, 31) to (40, 30) only the height changes, and by a single pixel, so comparing
    // widths alone or only growing the bitmap would fail here.
    for (const QSize area : {QSize(40, 31), QSize(40, 30), QSize(60, 50)}) {
        view.area = area;
        editor.keepBufferSized();
        EXPECT_EQ(state().bufBitmap.size(), area);
    }
}

} // namespace
