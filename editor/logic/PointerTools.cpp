// What a press, a move and a release on the drawing area do.

#include "editor/logic/Editor.h"

QRect Editor::press(int x, int y) {
    const bool creating = !img;
    imgBack = drawing(); // the undo copy is taken at every press, whatever the tool
    mouseHeld = true;
    QRect changed = creating ? drawing().rect() : QRect();
    if (toolMode == brushTool || toolMode == penTool)
        changed |= stamp(x, y);
    else if (toolMode == rectTool)
        changed |= rectangleClick(x, y);
    else if (toolMode == textTool)
        changed |= writeText(x, y);
    if (imagePending) {
        changed |= drawing().rect();
        placePicture(x, y);
        changed |= drawing().rect();
    }
    return changed;
}

QRect Editor::move(int x, int y) {
    if (!mouseHeld)
        return {};
    if (toolMode == brushTool || toolMode == penTool)
        return stamp(x, y);
    return {};
}

void Editor::release() {
    mouseHeld = false;
}

// One brush circle or pen square of the current width; nothing joins stamps.
QRect Editor::stamp(int x, int y) {
    Bitmap& target = drawing();
    if (toolMode == brushTool)
        return target.ellipse(x, y, x + lineWidth, y + lineWidth);
    return target.rectangle(x, y, x + lineWidth, y + lineWidth);
}

// The first press of a pair records a corner, the second draws the rectangle.
QRect Editor::rectangleClick(int x, int y) {
    Bitmap& target = drawing();
    target.pen.color = clBlack;
    target.brush.color = curColor;
    QRect changed;
    if (rectPhase == 0) {
        rectX = x;
        rectY = y;
    } else {
        changed = target.rectangle(rectX, rectY, x, y);
    }
    rectPhase = 1 - rectPhase;
    return changed;
}

// The memo's text is drawn as one line, its line breaks included.
QRect Editor::writeText(int x, int y) {
    return drawing().textOut(x, y, view_.memoText());
}

// The opened picture lands unscaled at the press point, composed through
// bufBitmap, which then becomes the drawing.
void Editor::placePicture(int x, int y) {
    const QSize area = view_.drawingAreaSize();
    const QRect areaRect(0, 0, area.width(), area.height());
    bufBitmap.copyMode = CopyMode::SrcCopy;
    bufBitmap.copyRect(areaRect, drawing(), areaRect);
    const QRect pictureRect = openBitmap.rect();
    bufBitmap.copyRect(pictureRect.translated(x, y), openBitmap, pictureRect);
    replaceDrawing(bufBitmap);
    imagePending = false;
}
