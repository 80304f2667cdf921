// SPDX-License-Identifier: MIT
#include "platform/application/WindowManager.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QWindow>
#include <algorithm>
#include <array>
#include <climits>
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

// Lets go of the modifier keys that the thread still sees held and the keyboard no longer holds.
void releaseModifiersNotHeld() {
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

// Keeps every new size of a window within the limits the window itself answers for
// (WM_GETMINMAXINFO, which Qt answers from the window's minimum and maximum sizes), as Windows
// does only for a window with a sizing frame. A minimised or maximised window has the size the
// system gives that state.
void keepWithinSizeLimits(const MSG& msg) {
    auto& change = *reinterpret_cast<WINDOWPOS*>(msg.lParam);
    const LONG_PTR style = ::GetWindowLongPtrW(msg.hwnd, GWL_STYLE);
    if ((change.flags & SWP_NOSIZE) || (style & (WS_CHILD | WS_MINIMIZE | WS_MAXIMIZE)))
        return;
    MINMAXINFO limits{};
    limits.ptMaxTrackSize = {LONG_MAX, LONG_MAX};
    ::SendMessageW(msg.hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    change.cx = std::clamp<int>(change.cx, limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x);
    change.cy = std::clamp<int>(change.cy, limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y);
}

// Sees every message of the program's windows before Qt does, and lets each go on to Qt.
class MessageChecks : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "windows_generic_MSG")
            return false;
        const MSG& msg = *static_cast<const MSG*>(message);
        if (msg.message == WM_WINDOWPOSCHANGING)
            keepWithinSizeLimits(msg);
        else if (msg.message == WM_ACTIVATE && LOWORD(msg.wParam) != WA_INACTIVE)
            releaseModifiersNotHeld();
        return false;
    }
};

} // namespace

// A window without a sizing frame (Qt's fixed-size dialog hint) has no sizing edges, and Size is
// greyed in its window menu. Wine maximises only a window with one, so a window that may be
// restored keeps it while it may be maximised; Windows's window menu offers restoring a
// maximised window without a maximise button. As the frame changes the window keeps its client
// area's size.
void askFrameFunctions(QWidget& window, FrameFunctions functions) {
    QWindow& handle = *window.windowHandle();
    const Qt::WindowFlags flags = window.windowFlags();
    const Qt::WindowFlags asked = functions == FrameFunctions::moveMinimiseClose
                                      ? flags | Qt::MSWindowsFixedSizeDialogHint
                                      : flags & ~Qt::MSWindowsFixedSizeDialogHint;
    if (asked == flags)
        return;
    const QSize client = handle.size();
    window.overrideWindowFlags(asked); // QWidget::setWindowFlags would hide the window
    handle.setFlags(asked);
    handle.resize(client);
}

// Qt reads the frame from the system, which draws it.
QMargins frameExtents(const QWindow& window) {
    return window.frameMargins();
}

// Windows moves and resizes a window inside the program's own event loop, telling Qt each step.
QPoint clientPosition(const QWindow& window) {
    return window.position();
}

void onFrameExtentsChange(const QWidget&, QObject&, std::function<void()>) {}

bool pointerButtonHeld() {
    return false;
}

void shareOwnersTaskbarButton(QWidget& window) {
    new TaskbarSharer(window);
}

void checkWindowMessages() {
    static MessageChecks checks;
    qApp->installNativeEventFilter(&checks);
}

bool x11ServerAnswers() {
    return false;
}
