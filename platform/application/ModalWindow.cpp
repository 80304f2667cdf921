#include "platform/application/ModalWindow.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

namespace {

class ModalKeeper : public QObject {
public:
    explicit ModalKeeper(QWidget& modal) : QObject(&modal), modal_(modal) {
        modal.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show && !modal_.parentWidget())
            standInFrontOf(windowToBlock());
        else if (event->type() == QEvent::WindowStateChange && modal_.isMinimized())
            // Shown again once the window manager has finished minimising it.
            QMetaObject::invokeMethod(this, &ModalKeeper::bringBack, Qt::QueuedConnection);
        return false;
    }

private:
    void standInFrontOf(QWidget* blocked) {
        if (blocked && blocked != &modal_)
            modal_.windowHandle()->setTransientParent(blocked->windowHandle());
    }

    void bringBack() {
        if (!modal_.isVisible() || !modal_.isMinimized())
            return;
        modal_.showNormal();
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
