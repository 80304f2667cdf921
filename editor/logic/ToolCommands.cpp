// SPDX-License-Identifier: MIT
// The tool panel's tool, colour, font and width commands. None of them draws.
//
// curColor doubles as the place where Eraser and Write park the brush colour
// before they turn the brush white, so that Brush, Pen or Rectangle bring it back.

#include "editor/logic/Editor.h"

void Editor::selectBrush() {
    restoreColors();
    toolMode = brushTool;
}

void Editor::selectPen() {
    restoreColors();
    toolMode = penTool;
}

void Editor::selectRectangle() {
    restoreColors();
    toolMode = rectTool;
    rectPhase = 0;
    rectX = 0;
    rectY = 0;
}

void Editor::selectEraser() {
    Bitmap& target = drawing();
    curColor = target.brush.color;
    toolMode = penTool;
    target.brush.color = clWhite;
    target.pen.color = clWhite;
}

void Editor::selectWrite() {
    toolMode = textTool;
    Bitmap& target = drawing();
    curColor = target.brush.color;
    target.brush.color = clWhite;
}

void Editor::chooseColor() {
    if (const std::optional<TColor> chosen = dialogs_.chooseColor()) {
        curColor = *chosen;
        restoreColors();
    }
}

void Editor::chooseFont() {
    if (const std::optional<TFont> chosen = dialogs_.chooseFont())
        drawing().font = *chosen;
}

void Editor::widthChanged() {
    lineWidth = view_.widthValue();
}

// Brush and pen take the current colour again.
void Editor::restoreColors() {
    Bitmap& target = drawing();
    target.brush.color = curColor;
    target.pen.color = curColor;
}
