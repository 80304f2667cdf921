#include "platform/application/WindowManager.h"

#include <QWindow>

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

bool x11ServerAnswers() {
    return false;
}
