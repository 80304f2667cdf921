// SPDX-License-Identifier: MIT
#pragma once
// The editor state that every editor command shares, and the commands
// themselves: the pointer tools, the tool and colour commands, and the
// document commands. One instance lives as long as the editor window.
//
// Pointer events return the rectangle of the drawing they changed, so the
// window repaints only that; every other command may replace the drawing
// and is followed by a full repaint.

#include "editor/logic/EditorPorts.h"
#include "platform/raster/Bitmap.h"

#include <QRect>
#include <QString>
#include <optional>

// The names of the tools that toolMode holds, compared exactly.
inline constexpr QLatin1String brushTool("brush");
inline constexpr QLatin1String penTool("pen");
inline constexpr QLatin1String rectTool("rect");
inline constexpr QLatin1String textTool("text");
inline constexpr QLatin1String imageTool("image");

// The shared state, named as the rest of the program speaks of it. Only the
// editor's commands change it; the others read it through Editor::state().
struct EditorState {
    QString toolMode = brushTool;
    TColor curColor = clBlack;
    int lineWidth = 10;
    bool mouseHeld = false;
    bool imagePending = false;
    int rectPhase = 0;
    int rectX = 0;
    int rectY = 0;
    Bitmap bufBitmap;
    Bitmap openBitmap;
    Bitmap imgBack; // the undo copy; empty until the first press
};

class Editor : private EditorState {
public:
    Editor(EditorView& view, EditorDialogs& dialogs, PrintTarget& printer);

    // Start-up of the editor window.
    void formCreate();

    // Pointer tools; coordinates are drawing pixels. A press that creates or
    // replaces the drawing reports the whole of it, and of the one it replaced.
    QRect press(int x, int y);
    QRect move(int x, int y);
    void release();

    // Tool and colour commands.
    void selectBrush();
    void selectPen();
    void selectRectangle();
    void selectEraser();
    void selectWrite();
    void chooseColor();
    void chooseFont();
    void widthChanged();

    // Document commands.
    void newDrawing();
    void back();
    void open();
    void save();
    void print();
    void keepBufferSized();

    // The drawing as the drawing area shows it; nullopt until first needed.
    const std::optional<Bitmap>& picture() const { return img; }
    // The drawing, created on first need: white, the drawing area's size,
    // brush and pen in the current colour.
    Bitmap& drawing();
    const EditorState& state() const { return *this; }

private:
    Bitmap freshDrawing() const;
    QRect stamp(int x, int y);
    QRect rectangleClick(int x, int y);
    QRect writeText(int x, int y);
    void placePicture(int x, int y);
    void replaceDrawing(const Bitmap& source);
    void restoreColors();

    EditorView& view_;
    EditorDialogs& dialogs_;
    PrintTarget& printer_;
    std::optional<Bitmap> img;
};
