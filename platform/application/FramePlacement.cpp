// SPDX-License-Identifier: MIT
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
// fresh after every configure (and differ between a maximised and a restored window).
class FramePlacer : public QObject {
public:
    // The frame's top-left corner wanted for a frame of these extents; it may resize the window.
    using Target = std::function<QPoint(const QMargins& frame)>;

    // A window manager frames a window anew when its state changes; untilPainted keeps the
    // placement until the window is painted in its new frame.
    FramePlacer(QWidget& window, Target target, bool untilPainted)
        : QObject(&window), window_(window), target_(std::move(target)),
          untilPainted_(untilPainted) {
        setObjectName(placerName);
        recheck_.setSingleShot(true);
        connect(&recheck_, &QTimer::timeout, this, [this] { settle(true); });
        answerWait_.setSingleShot(true);
        connect(&answerWait_, &QTimer::timeout, this, [this] { settle(true); });
        lingering_.setSingleShot(true);
        connect(&lingering_, &QTimer::timeout, this, &QObject::deleteLater);
        onFrameExtentsChange(window, *this, [this] { settle(true); });
        window.installEventFilter(this);
        settle(false);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (lingering_.isActive() && type != QEvent::Hide)
            return false; // only a re-framing counts now, not the user's own moves
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Paint)
            settle(type == QEvent::Paint);
        else if (type == QEvent::Hide)
            deleteLater(); // a later showing keeps wherever the window is then
        return false;
    }

private:
    // Moves the frame if it is elsewhere; done once it is in place and framed. A
    // window manager may frame the window only after its first paint (KWin), so a window in
    // place but unframed is looked at again for a moment, unless something else moves it
    // meanwhile (the user, or a display without a window manager, which frames nothing).
    void settle(bool painted) {
        QWindow* handle = window_.windowHandle();
        if (!handle) {
            window_.move(target_(QMargins()));
            return;
        }
        if (pointerButtonHeld()) {
            // The window manager may be resizing or moving the window for the user (Alt and a
            // drag), and would put it where the drag ends whatever is asked meanwhile.
            recheck_.start(unframedRecheckAfter);
            return;
        }
        const QMargins margins = frameExtents(*handle);
        const QPoint border(margins.left(), margins.top());
        const QPoint wanted = target_(margins);
        const QPoint client = clientPosition(*handle);
        const bool inPlace = client - border == wanted;
        if (waitingForFrame_ && margins.isNull()) {
            if (!inPlace || unframedChecksLeft_ == 0)
                deleteLater();
            else if (painted && !recheck_.isActive())
                recheckSoon();
        } else if (!inPlace && correctionsLeft_ > 0) {
            // Qt takes a requested place for the window's at once, and drops a request for
            // the place it takes for the window's: until the window manager acts on a request
            // (slow on a busy machine, xfwm4), the events that come meanwhile make none again,
            // and so use up no correction.
            const Request request{wanted + border, client};
            if (request != asked_ || handle->position() != request.position ||
                !answerWait_.isActive()) {
                --correctionsLeft_;
                asked_ = request;
                answerWait_.start(answerWithin);
                handle->setPosition(request.position);
            }
        } else if ((painted || !untilPainted_) && !margins.isNull()) {
            if (untilPainted_) {
                // A window manager may re-frame the window after it painted it in place, and
                // announce the new extents only then (xfwm4's border of a window that its own
                // resize restored): kept in place for a while against that alone.
                if (!lingering_.isActive())
                    lingering_.start(lingerFor);
            } else if (!recheck_.isActive()) {
                deleteLater();
            }
        } else if (painted) {
            waitingForFrame_ = true;
            recheckSoon();
        }
    }

    void recheckSoon() {
        --unframedChecksLeft_;
        recheck_.start(unframedRecheckAfter);
    }

    QWidget& window_;
    Target target_;
    const bool untilPainted_;
    int correctionsLeft_ = 4; // a window manager that overrules the position is not fought
    bool waitingForFrame_ = false;
    // A position asked for the client area, and where it was then.
    struct Request {
        QPoint position, from;
        bool operator==(const Request&) const = default;
    };
    Request asked_;
    static constexpr int unframedRecheckAfter = 50, answerWithin = 1000,
                         lingerFor = 3000; // milliseconds
    int unframedChecksLeft_ = 20;
    QTimer recheck_;
    QTimer answerWait_;
    QTimer lingering_;
};

// One placer per window: a new placement replaces one still pending.
void place(QWidget& window, FramePlacer::Target target, bool untilPainted = false) {
    delete window.findChild<QObject*>(placerName, Qt::FindDirectChildrenOnly);
    new FramePlacer(window, std::move(target), untilPainted);
}

} // namespace

void centreFrameOnScreen(QWidget& window) {
    place(window, [&window](const QMargins& frame) {
        const QRect area = window.screen()->availableGeometry();
        const QSize size = window.size().grownBy(frame);
        return area.topLeft() +
               QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
    });
}

QRect fittedFrame(const QRect& area, const QMargins& frame, const QRect& wanted) {
    const QSize borders(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize client = wanted.size().boundedTo(area.size() - borders);
    const QPoint farthest =
        area.bottomRight() + QPoint(1, 1) -
        QPoint(client.width() + borders.width(), client.height() + borders.height());
    const QPoint corner(std::clamp(wanted.x(), area.x(), farthest.x()),
                        std::clamp(wanted.y(), area.y(), farthest.y()));
    return QRect(corner, client);
}

void fitFrameOnScreen(QWidget& window, const QRect& wanted) {
    place(
        window,
        [&window, wanted](const QMargins& frame) {
            const QRect fitted = fittedFrame(window.screen()->availableGeometry(), frame, wanted);
            if (window.minimumSize() != fitted.size() || window.maximumSize() != fitted.size())
                window.setFixedSize(fitted.size());
            if (window.size() != fitted.size()) // a window manager may overrule the size hints
                window.resize(fitted.size());
            return fitted.topLeft();
        },
        true);
}
