// SPDX-License-Identifier: MIT
// The commands that act on the drawing as a whole.

#include "editor/logic/Editor.h"
#include "platform/bmp/BmpCodec.h"

void Editor::newDrawing() {
    curColor = drawing().brush.color;
    const QSize area = view_.drawingAreaSize();
    img.emplace();
    img->setWidth(area.width());
    img->setHeight(area.height());
    restoreColors();
}

void Editor::back() {
    curColor = drawing().brush.color;
    replaceDrawing(imgBack); // the undo copy stays for the next Back
    restoreColors();
}

void Editor::open() {
    if (const std::optional<QString> path = dialogs_.chooseOpenPath())
        openBitmap = Bitmap(readBmpFile(*path)); // a failure leaves the state as it was
    toolMode = imageTool;
    imagePending = true; // armed even after Cancel: the picture read last time is placed
}

void Editor::save() {
    const std::optional<QString> path = dialogs_.chooseSavePath();
    if (path && img) // a drawing nobody has touched yet is not written
        writeBmpFile(*path, img->image());
}

void Editor::print() {
    // Printing needs the drawing; one that does not exist yet is created only
    // once the printer took the page, so a failed Print leaves no trace.
    if (img) {
        printer_.printPage(img->image());
        return;
    }
    Bitmap created = freshDrawing();
    printer_.printPage(created.image());
    if (!img) // a press while the page was handed over has made the drawing already
        img = std::move(created);
}

// The composition follows the drawing area's size in both directions: a window manager may
// report the area a row taller for a moment as it restores the window, then give the row back.
void Editor::keepBufferSized() {
    const QSize area = view_.drawingAreaSize();
    if (bufBitmap.size() != area) {
        bufBitmap.setWidth(area.width());
        bufBitmap.setHeight(area.height());
    }
}
