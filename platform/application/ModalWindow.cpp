// SPDX-License-Identifier: MIT
#include "platform/application/ModalWindow.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

namespace {

// The modal window owns its keeper as a QObject child, so both go together. It watches the modal
// window from the start, but the whole application only between that window's Show and Hide.
class ModalKeeper : public QObject {
public:
    explicit ModalKeeper(QWidget& modal) : QObject(&modal), modal_(modal) {
        modal.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // While both filters are installed, one event of modal_ can arrive twice; a second queued
        // bringBack finds the window no longer minimised and returns.
        if (watched != &modal_) {
            if (event->type() == QEvent::WindowActivate && isBlockedWindow(watched))
                // A click on a blocked window gave it the keyboard: back to the modal one.
                QMetaObject::invokeMethod(this, &ModalKeeper::takeKeyboard, Qt::QueuedConnection);
        } else if (event->type() == QEvent::Show) {
            // A window with a parent widget already has a window to stay in front of.
            if (!modal_.parentWidget())
                standInFrontOf(windowToBlock());
            qApp->installEventFilter(this);
        } else if (event->type() == QEvent::Hide) {
            qApp->removeEventFilter(this);
        } else if (event->type() == QEvent::WindowStateChange && modal_.isMinimized()) {
            // Shown again once the window manager has finished minimising it.
            QMetaObject::invokeMethod(this, &ModalKeeper::bringBack, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void standInFrontOf(QWidget* blocked) {
        // windowToBlock may return modal_ itself, which cannot be its own transient parent, or
        // null when no window is active.
        if (blocked && blocked != &modal_)
            modal_.windowHandle()->setTransientParent(blocked->windowHandle());
    }

    bool isBlockedWindow(QObject* object) const {
        const auto* widget = qobject_cast<QWidget*>(object);
        // With a further modal window on top, that one is the active modal widget, and this keeper
        // leaves the keyboard to it.
        return widget && widget->isWindow() && modal_.isVisible() &&
               QApplication::activeModalWidget() == &modal_;
    }

    void bringBack() {
        // The call was queued, so the window may have been hidden or restored since.
        if (!modal_.isVisible() || !modal_.isMinimized())
            return;
        modal_.showNormal();
        takeKeyboard();
    }

    void takeKeyboard() {
        if (!modal_.isVisible())
            return;
        modal_.raise();
        modal_.activateWindow();
    }

    QWidget& modal_;
};

} // namespace

QWidget* windowToBlock() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : QApplication::activeWindow();
}

void keepModalInReach(QWidget& modal) {
    new ModalKeeper(modal);
}
