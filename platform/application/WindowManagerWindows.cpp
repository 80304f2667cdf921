#include "platform/application/WindowManager.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>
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

} // namespace

// Windows draws each frame from the window's own style, which Qt sets from the
// window's flags, and its window menu offers restoring a maximised window without
// a maximise button. A window that may no longer be resized loses its sizing
// edges, so that the system offers no resizing (and under Wine, the window
// manager is told its size is fixed). Wine's window manager would not maximise
// a window without them, so the maximised editor keeps them until restored.
void askFrameFunctions(QWidget& window, FrameFunctions functions) {
    const auto handle = HWND(window.winId());
    const LONG_PTR style = ::GetWindowLongPtrW(handle, GWL_STYLE);
    const LONG_PTR wanted =
        functions == FrameFunctions::alsoRestore ? style | WS_THICKFRAME : style & ~WS_THICKFRAME;
    if (wanted == style)
        return;
    // The client area stays where it is, at its size; the frame changes around it.
    RECT client{};
    ::GetClientRect(handle, &client);
    ::MapWindowPoints(handle, nullptr, reinterpret_cast<POINT*>(&client), 2);
    ::SetWindowLongPtrW(handle, GWL_STYLE, wanted);
    RECT frame = client;
    ::AdjustWindowRectExForDpi(&frame, DWORD(wanted), false,
                               DWORD(::GetWindowLongPtrW(handle, GWL_EXSTYLE)),
                               ::GetDpiForWindow(handle));
    ::SetWindowPos(handle, nullptr, frame.left, frame.top, frame.right - frame.left,
                   frame.bottom - frame.top,
                   SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

// Qt reads the frame from the system, which draws it.
QMargins frameExtents(const QWindow& window) {
    return window.frameMargins();
}

void shareOwnersTaskbarButton(QWidget& window) {
    new TaskbarSharer(window);
}

bool x11ServerAnswers() {
    return false;
}
