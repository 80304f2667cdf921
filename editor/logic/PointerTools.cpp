// SPDX-License-Identifier: MIT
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
    const qint64 right = qint64(x) + lineWidth; // any width, without overflow
    const qint64 bottom = qint64(y) + lineWidth;
    if (toolMode == brushTool)
        return target.ellipse(x, y, right, bottom);
    return target.rectangle(x, y, right, bottom);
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
// bufBitmap, which then becomes the drawing. bufBitmap takes the area's size
// first: a repaint need not follow the area's last change of size.
void Editor::placePicture(int x, int y) {
    keepBufferSized();
    const QSize area = view_.drawingAreaSize();
    const QRect areaRect(0, 0, area.width(), area.height());
    bufBitmap.copyRect(areaRect, drawing(), areaRect);
    // Only the part that lands on bufBitmap is copied, so no sum overflows.
    const QRect placed =
        bufBitmap.clipped(x, y, qint64(x) + openBitmap.width(), qint64(y) + openBitmap.height());
    if (!placed.isEmpty())
        bufBitmap.copyRect(placed, openBitmap, placed.translated(-x, -y));
    replaceDrawing(bufBitmap);
    imagePending = false;
}
