// SPDX-License-Identifier: MIT
#pragma once
// What the drawing logic needs from the editor window, kept narrow so that the
// logic runs in plain tests with scripted answers.

#include "platform/raster/Bitmap.h"

#include <QSize>
#include <QString>
#include <optional>

// The controls of the editor window that the pointer tools read.
class EditorView {
public:
    virtual ~EditorView() = default;
    virtual QSize drawingAreaSize() const = 0;
    virtual QString memoText() const = 0; // lines joined by CR LF
    virtual int widthValue() const = 0;
};

// The choosers; each answers nothing when the user cancels.
class EditorDialogs {
public:
    virtual ~EditorDialogs() = default;
    virtual std::optional<TColor> chooseColor() = 0;
    virtual std::optional<TFont> chooseFont() = 0;
    virtual std::optional<QString> chooseOpenPath() = 0;
    virtual std::optional<QString> chooseSavePath() = 0;
};

// The system's default printer: one page with the picture at one pixel per
// printer dot. Raises PlatformError with the printer messages.
class PrintTarget {
public:
    virtual ~PrintTarget() = default;
    virtual void printPage(const QImage& picture) = 0;
};
