// SPDX-License-Identifier: MIT
#include "platform/application/WindowManager.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QWindow>
#include <array>
#include <windows.h>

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

// The modifier keys, each side's and the pair's own.
constexpr std::array modifierKeys{VK_SHIFT,    VK_LSHIFT,   VK_RSHIFT, VK_CONTROL,
                                  VK_LCONTROL, VK_RCONTROL, VK_MENU,   VK_LMENU,
                                  VK_RMENU,    VK_LWIN,     VK_RWIN};

// Brings the thread's modifier keys up to the keyboard's at each activation of a window.
class ModifierResync : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        const auto* msg = static_cast<const MSG*>(message);
        if (eventType == "windows_generic_MSG" && msg->message == WM_ACTIVATE &&
            LOWORD(msg->wParam) != WA_INACTIVE)
            releaseModifiersNotHeld();
        return false;
    }

private:
    static void releaseModifiersNotHeld() {
        BYTE keys[256];
        if (!::GetKeyboardState(keys))
            return;
        bool changed = false;
        for (const int key : modifierKeys) {
            if ((keys[key] & 0x80) && !(::GetAsyncKeyState(key) & 0x8000)) {
                keys[key] &= ~0x80;
                changed = true;
            }
        }
        if (changed)
            ::SetKeyboardState(keys);
    }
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

void forgetModifiersReleasedElsewhere() {
    static ModifierResync resync;
    qApp->installNativeEventFilter(&resync);
}

bool x11ServerAnswers() {
    return false;
}
