// SPDX-License-Identifier: MIT
// released_modifier: under Wine the release of the Alt of Alt+F4 can go with the window it
// closes, and the program would go on seeing Alt held though nobody holds it. Shows a window,
// marks Alt held for this thread alone, shows a second window, and exits 0 once that one is
// active and the program sees Alt let go, 1 if it still sees Alt held, 2 if a window was not
// activated within a minute (the machine may be busy).
#include "platform/application/WindowManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <windows.h>

namespace {

bool shownActive(QWidget& window) {
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (QGuiApplication::focusWindow() != window.windowHandle()) {
        if (waited.hasExpired(60000)) {
            std::printf("window not activated\n");
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    checkWindowMessages();
    QWidget first, second;
    first.setGeometry(100, 100, 300, 200);
    second.setGeometry(500, 100, 300, 200);
    if (!shownActive(first))
        return 2;
    BYTE keys[256];
    ::GetKeyboardState(keys);
    keys[VK_MENU] |= 0x80;
    keys[VK_LMENU] |= 0x80;
    ::SetKeyboardState(keys);
    if (!shownActive(second))
        return 2;
    const bool altHeld = ::GetKeyState(VK_MENU) < 0 ||
                         QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    std::printf("Alt %s\n", altHeld ? "still held" : "let go");
    return altHeld ? 1 : 0;
}
