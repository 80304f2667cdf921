// SPDX-License-Identifier: MIT
#pragma once
// Scripted stand-ins for the editor window, its choosers and the printer, for
// the logic tests and the benchmarks.

#include "editor/logic/Editor.h"
#include "platform/bmp/BmpCodec.h"
#include "platform/errors/Errors.h"

#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <vector>

struct FakeView : EditorView {
    QSize area{40, 30};
    QString memo;
    int width = 10;
    QSize drawingAreaSize() const override { return area; }
    QString memoText() const override { return memo; }
    int widthValue() const override { return width; }
};

struct FakeDialogs : EditorDialogs {
    std::optional<TColor> color;
    std::optional<TFont> font;
    std::optional<QString> openPath;
    std::optional<QString> savePath;
    std::optional<TColor> chooseColor() override { return color; }
    std::optional<TFont> chooseFont() override { return font; }
    std::optional<QString> chooseOpenPath() override { return openPath; }
    std::optional<QString> chooseSavePath() override { return savePath; }
};

struct FakePrinter : PrintTarget {
    std::vector<QImage> pages;
    std::optional<QString> failure;
    std::function<void()> whileHandingOver; // events the window dispatches meanwhile
    void printPage(const QImage& picture) override {
        if (failure)
            throw PlatformError(*failure);
        pages.push_back(picture.copy());
        if (whileHandingOver)
            whileHandingOver();
    }
};

// A picture of width by height pixels all in color.
inline Bitmap filledPicture(int width, int height, TColor color) {
    Bitmap picture(width, height);
    picture.pen.color = picture.brush.color = color;
    picture.rectangle(0, 0, width, height);
    return picture;
}

// An editor as the window creates it.
struct EditorFixture {
    FakeView view;
    FakeDialogs dialogs;
    FakePrinter printer;
    Editor editor{view, dialogs, printer};
    EditorFixture() {
        editor.formCreate();
        editor.keepBufferSized(); // the window repaints before any press
    }
    TColor at(int x, int y) const { return fromQColor(editor.picture()->pixel(x, y)); }
    const EditorState& state() const { return editor.state(); }

    // What the window's choosers and width field hand the editor, through its commands.
    void pickColor(TColor color) {
        dialogs.color = color;
        editor.chooseColor();
    }
    void pickWidth(int width) {
        view.width = width;
        editor.widthChanged();
    }
    // Opens picture from a BMP file, as the user does; the next press places it.
    void openPicture(const Bitmap& picture) {
        const QString file = opened.filePath(QStringLiteral("opened.bmp"));
        writeBmpFile(file, picture.image());
        dialogs.openPath = file;
        editor.open();
        dialogs.openPath.reset();
    }

private:
    QTemporaryDir opened;
};
