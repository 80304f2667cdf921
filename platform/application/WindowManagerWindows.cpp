// SPDX-License-Identifier: MIT
#include "platform/application/WindowManager.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

namespace {

// Gives the window the window it blocks as its owner as it is shown.
class TaskbarSharer : public QObject {
public:
    explicit TaskbarSharer(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The system's own showing of a window it restores is no new showing.
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            QWidget* owner = QApplication::activeWindow();
            if (owner && owner != &window_)
                window_.windowHandle()->setTransientParent(owner->windowHandle());
        }
        return false;
    }

private:
    QWidget& window_;
};

} // namespace

// Windows draws each frame from the window's own style, which Qt sets from the
// window's flags, and its window menu offers restoring a maximised window without
// a maximise button: there is nothing more to ask.
void askFrameFunctions(QWidget&, FrameFunctions) {}

// Qt reads the frame from the system, which draws it.
QMargins frameExtents(const QWindow& window) {
    return window.frameMargins();
}

// Windows moves and resizes a window inside the program's own event loop, telling Qt each step.
QPoint clientPosition(const QWindow& window) {
    return window.position();
}

bool pointerButtonHeld() {
    return false;
}

void shareOwnersTaskbarButton(QWidget& window) {
    new TaskbarSharer(window);
}

bool x11ServerAnswers() {
    return false;
}
