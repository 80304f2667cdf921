// SPDX-License-Identifier: MIT
// The editor window's handlers: each hands its work to the drawing logic and
// repaints what changed. Errors end the handler and show the error box.

#include "about/AboutBox.h"
#include "editor/window/TForm2.h"
#include "platform/application/ErrorBox.h"
#include "ui_TForm2.h"

#include <QApplication>

void TForm2::showDrawing(const QRect& changed) {
    const std::optional<Bitmap>& picture = editor_.picture();
    ui->img->setPicture(picture ? &picture->image() : nullptr);
    ui->img->update(changed);
}

// Commands may replace the drawing, so the whole area is repainted after them.
template <typename Command> void TForm2::runCommand(Command command) {
    guarded([&] { (editor_.*command)(); });
    showDrawing(ui->img->rect());
}

void TForm2::FormCreate() {
    editor_.formCreate();
}

void TForm2::FormPaint() {
    editor_.keepBufferSized();
}

// Every button draws; only a left press captures the mouse (the drawing area sees to that).
void TForm2::imgMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    QRect changed;
    guarded([&] { changed = editor_.press(x, y); });
    showDrawing(changed);
}

void TForm2::imgMouseMove(Qt::KeyboardModifiers, int x, int y) {
    QRect changed;
    guarded([&] { changed = editor_.move(x, y); });
    showDrawing(changed);
}

void TForm2::imgMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    editor_.release();
}

void TForm2::sbBrushClick() {
    runCommand(&Editor::selectBrush);
}
void TForm2::sbPenClick() {
    runCommand(&Editor::selectPen);
}
void TForm2::sbRectangleClick() {
    runCommand(&Editor::selectRectangle);
}
void TForm2::sbEraserClick() {
    runCommand(&Editor::selectEraser);
}
void TForm2::sbWriteClick() {
    runCommand(&Editor::selectWrite);
}
void TForm2::sbColorClick() {
    runCommand(&Editor::chooseColor);
}
void TForm2::sbFontClick() {
    runCommand(&Editor::chooseFont);
}
void TForm2::seWidthChange() {
    editor_.widthChanged();
}
void TForm2::N6Click() {
    runCommand(&Editor::newDrawing);
}
void TForm2::sbBackClick() {
    runCommand(&Editor::back);
}
void TForm2::sbOpenClick() {
    runCommand(&Editor::open);
}
void TForm2::N3Click() {
    runCommand(&Editor::save);
}
void TForm2::N2Click() {
    runCommand(&Editor::print);
}

// Exit ends the program at once, without a question.
void TForm2::N5Click() {
    QApplication::exit(0);
}

// The About window is modal over the editor; how it was closed changes nothing here.
void TForm2::N7Click() {
    AboutBox->exec();
}
