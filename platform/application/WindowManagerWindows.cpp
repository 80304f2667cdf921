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

bool x11ServerAnswers() {
    return false;
}
