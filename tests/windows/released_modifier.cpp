// SPDX-License-Identifier: MIT
// released_modifier: under Wine the release of the Alt of Alt+F4 can go with the window it
// closes, and the program would go on seeing Alt held though nobody holds it. Shows two windows,
// marks Alt held for this thread alone, activates the other window and exits 0 once the program
// sees Alt let go, 1 if it still sees Alt held, 2 if the window was not activated within 20 s.
#include "platform/application/WindowManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <windows.h>

namespace {

bool activated(QWidget& window) {
    window.activateWindow();
    QElapsedTimer waited;
    waited.start();
    while (QGuiApplication::focusWindow() != window.windowHandle()) {
        if (waited.hasExpired(20000))
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    forgetModifiersReleasedElsewhere();
    QWidget first, second;
    first.setGeometry(100, 100, 300, 200);
    second.setGeometry(500, 100, 300, 200);
    first.show();
    second.show();
    if (!activated(second))
        return 2;
    BYTE keys[256];
    ::GetKeyboardState(keys);
    keys[VK_MENU] |= 0x80;
    keys[VK_LMENU] |= 0x80;
    ::SetKeyboardState(keys);
    if (!activated(first))
        return 2;
    const bool altHeld = ::GetKeyState(VK_MENU) < 0 ||
                         QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    std::printf("Alt %s\n", altHeld ? "still held" : "let go");
    return altHeld ? 1 : 0;
}
