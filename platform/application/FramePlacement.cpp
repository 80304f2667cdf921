#include "platform/application/FramePlacement.h"

#include <QEvent>
#include <QScreen>
#include <QWindow>
#include <functional>

namespace {

const QString placerName = QStringLiteral("framePlacer");

// Keeps a window's frame where it belongs until the window manager has framed it. Each
// check computes the frame from the margins the window system reports now, which are
// fresh after every configure, unlike the widget's own copy of them.
class FramePlacer : public QObject {
public:
    using Target = std::function<QPoint(QSize frameSize)>;

    FramePlacer(QWidget& window, Target target)
        : QObject(&window), window_(window), target_(std::move(target)) {
        setObjectName(placerName);
        window.installEventFilter(this);
        settle(false);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Paint)
            settle(type == QEvent::Paint);
        else if (type == QEvent::Hide)
            deleteLater(); // a later showing keeps wherever the window is then
        return false;
    }

private:
    // Moves the frame if it is elsewhere; done once it is in place and either framed or
    // painted (a display without a window manager frames nothing).
    void settle(bool painted) {
        QWindow* handle = window_.windowHandle();
        if (!handle) {
            window_.move(target_(window_.size()));
            return;
        }
        const QRect frame = handle->frameGeometry();
        const QPoint wanted = target_(frame.size());
        if (frame.topLeft() != wanted && correctionsLeft_ > 0) {
            --correctionsLeft_;
            handle->setFramePosition(wanted);
        } else if (painted || !handle->frameMargins().isNull()) {
            deleteLater();
        }
    }

    QWidget& window_;
    Target target_;
    int correctionsLeft_ = 4; // a window manager that overrules the position is not fought
};

// One placer per window: a new placement replaces one still pending.
void place(QWidget& window, FramePlacer::Target target) {
    delete window.findChild<QObject*>(placerName, Qt::FindDirectChildrenOnly);
    new FramePlacer(window, std::move(target));
}

} // namespace

void placeFrameAt(QWidget& window, QPoint topLeft) {
    place(window, [topLeft](QSize) { return topLeft; });
}

void centreFrameOnScreen(QWidget& window) {
    place(window, [&window](QSize frameSize) {
        const QRect area = window.screen()->availableGeometry();
        return area.topLeft() + QPoint((area.width() - frameSize.width()) / 2,
                                       (area.height() - frameSize.height()) / 2);
    });
}
