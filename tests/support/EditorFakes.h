#pragma once
// Scripted stand-ins for the editor window, its choosers and the printer, for
// the logic tests and the benchmarks.

#include "editor/logic/Editor.h"
#include "platform/errors/Errors.h"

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
};
