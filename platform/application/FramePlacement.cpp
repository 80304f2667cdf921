#include "platform/application/FramePlacement.h"

#include "platform/application/WindowManager.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>

namespace {

const QString placerName = QStringLiteral("framePlacer");

// Keeps a window's frame where it belongs until the window manager has framed it. Each
// check computes the frame from the extents the window manager reports now, which are
// fresh after every configure, unlike the widget's own copy of them.
class FramePlacer : public QObject {
public:
    using Target = std::function<QPoint(QSize frameSize)>;

    FramePlacer(QWidget& window, Target target)
        : QObject(&window), window_(window), target_(std::move(target)) {
        setObjectName(placerName);
        recheck_.setInterval(50);
        recheck_.setSingleShot(true);
        connect(&recheck_, &QTimer::timeout, this, [this] { settle(true); });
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
    // Moves the frame if it is elsewhere; done once it is in place and framed. A window
    // manager may frame the window only after its first paint (KWin), and one that frames
    // nothing (or a display without a window manager) is waited for only a moment.
    void settle(bool painted) {
        QWindow* handle = window_.windowHandle();
        if (!handle) {
            window_.move(target_(window_.size()));
            return;
        }
        const QMargins margins = frameExtents(*handle);
        const QRect frame = handle->geometry().marginsAdded(margins);
        const QPoint wanted = target_(frame.size());
        if (frame.topLeft() != wanted && correctionsLeft_ > 0) {
            --correctionsLeft_;
            handle->setPosition(wanted + QPoint(margins.left(), margins.top()));
        } else if (!margins.isNull() || unframedChecksLeft_ == 0) {
            deleteLater();
        } else if (painted && !recheck_.isActive()) {
            --unframedChecksLeft_;
            recheck_.start();
        }
    }

    QWidget& window_;
    Target target_;
    int correctionsLeft_ = 4; // a window manager that overrules the position is not fought
    int unframedChecksLeft_ = 20;
    QTimer recheck_;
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

QRect fitFrameOnScreen(const QWidget& window, const QRect& wanted) {
    const QRect area = window.screen()->availableGeometry();
    const QWindow* handle = window.windowHandle();
    const QMargins margins = handle ? frameExtents(*handle) : QMargins();
    const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    const QSize client = wanted.size().boundedTo(area.size() - frame);
    const QPoint farthest =
        area.bottomRight() + QPoint(1, 1) -
        QPoint(client.width() + frame.width(), client.height() + frame.height());
    const QPoint corner(std::clamp(wanted.x(), area.x(), farthest.x()),
                        std::clamp(wanted.y(), area.y(), farthest.y()));
    return QRect(corner, client);
}
