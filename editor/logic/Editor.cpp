// SPDX-License-Identifier: MIT
#include "editor/logic/Editor.h"

// Sets up the editor's state and manages when the drawing comes into being. img stays empty until
// drawing() fills it from freshDrawing(), so the area size and curColor of that moment count.
Editor::Editor(EditorView& view, EditorDialogs& dialogs, PrintTarget& printer)
    : view_(view), dialogs_(dialogs), printer_(printer) {}

void Editor::formCreate() {
    lineWidth = view_.widthValue();
    curColor = clBlack;
    bufBitmap = Bitmap();
    openBitmap = Bitmap();
    img.reset();
    toolMode = brushTool;
}

Bitmap& Editor::drawing() {
    if (!img)
        img = freshDrawing();
    return *img;
}

Bitmap Editor::freshDrawing() const {
    const QSize area = view_.drawingAreaSize();
    Bitmap created(area.width(), area.height());
    created.brush.color = curColor;
    created.pen.color = curColor;
    return created;
}

void Editor::replaceDrawing(const Bitmap& source) {
    // Going through drawing() ensures there is a bitmap to assign to.
    Bitmap& target = drawing();
    target = source;
    target.resetSettings();
}
