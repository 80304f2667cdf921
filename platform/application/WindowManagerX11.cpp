// SPDX-License-Identifier: MIT
#include "platform/application/WindowManager.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QWindow>
#include <QtMath>
#include <array>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace {

// The Motif window manager hints: which fields are set, the functions, the decorations.
constexpr uint32_t hasFunctions = 1 << 0, hasDecorations = 1 << 1;
constexpr uint32_t functionResize = 1 << 1, functionMove = 1 << 2, functionMinimise = 1 << 3,
                   functionMaximise = 1 << 4, functionClose = 1 << 5;
constexpr uint32_t decorBorder = 1 << 1, decorTitle = 1 << 3, decorMenu = 1 << 4,
                   decorMinimise = 1 << 5, decorMaximise = 1 << 6;

uint32_t decorations(Qt::WindowFlags flags) {
    uint32_t decor = decorBorder | decorTitle;
    if (flags & Qt::WindowSystemMenuHint)
        decor |= decorMenu;
    if (flags & Qt::WindowMinimizeButtonHint)
        decor |= decorMinimise;
    if (flags & Qt::WindowMaximizeButtonHint)
        decor |= decorMaximise;
    return decor;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, false, uint16_t(strlen(name)), name), nullptr),
        &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_connection_t* x11Connection() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// Asks the window manager to add or remove one or two states (_NET_WM_STATE) of a mapped window.
void changeStates(xcb_connection_t* connection, xcb_window_t window, bool add, xcb_atom_t first,
                  xcb_atom_t second = XCB_ATOM_NONE) {
    constexpr uint32_t fromApplication = 1;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(connection, "_NET_WM_STATE");
    message.data.data32[0] = add ? 1 : 0;
    message.data.data32[1] = first;
    message.data.data32[2] = second;
    message.data.data32[3] = fromApplication;
    xcb_send_event(connection, false, rootWindow(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

// Takes the window out of both maximised states. Qt knows a window as maximised only in both
// directions, and so cannot take back one alone.
void takeBackMaximising(xcb_connection_t* connection, xcb_window_t window) {
    changeStates(connection, window, false, atom(connection, "_NET_WM_STATE_MAXIMIZED_VERT"),
                 atom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ"));
}

bool isMapped(xcb_connection_t* connection, xcb_window_t window) {
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> reply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                        nullptr),
        &free);
    return reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
}

// Gives the window an entry on the panels or takes it away (_NET_WM_STATE_SKIP_TASKBAR). A
// window about to be mapped carries the state in its property, which Qt keeps as it maps the
// window; the window manager owns the property of a mapped one, and is asked.
void askPanelEntry(const QWidget& window, bool withEntry) {
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t skip = atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (isMapped(connection, id)) {
        changeStates(connection, id, !withEntry, skip);
    } else if (!withEntry) {
        const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1,
                            &skip);
    }
    xcb_flush(connection);
}

bool isFramedWindow(QObject* object) {
    const auto* widget = qobject_cast<QWidget*>(object);
    return widget && widget->isWindow() &&
           (widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog);
}

// While the watched window is shown, its entry is the program's only one on the panels: the
// windows behind it, which it blocks, hand theirs over, and the windows shown in front of it
// get none, so that a panel that lists transient windows too (icewm) lists no more.
class PanelEntryKeeper : public QObject {
public:
    explicit PanelEntryKeeper(QWidget& window) : QObject(&window), window_(window) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Minimising and restoring are no new showing or hiding.
        const bool shown = event->type() == QEvent::Show && !event->spontaneous();
        const bool hidden = event->type() == QEvent::Hide && !event->spontaneous();
        if (watched == &window_) {
            if (shown || hidden)
                takeEntries(shown);
            else if (event->type() == QEvent::Close)
                handBackBeforeClosing();
        } else if (shown && window_.isVisible() && isFramedWindow(watched)) {
            askPanelEntry(*static_cast<QWidget*>(watched), false);
        }
        return false;
    }

private:
    void takeEntries(bool taken) {
        for (QWidget* other : QApplication::topLevelWidgets())
            if (other != &window_ && other->isVisible() && isFramedWindow(other))
                askPanelEntry(*other, !taken);
    }

    // The entries go back before the window does: as it goes, the window manager gives the
    // keyboard to a window behind it only if that one has an entry (openbox). A window that
    // refuses to close takes them again.
    void handBackBeforeClosing() {
        takeEntries(false);
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (window_.isVisible())
                    takeEntries(true);
            },
            Qt::QueuedConnection);
    }

    QWidget& window_;
};

// Passes on the window manager's announcements of new frame extents for one window.
class FrameExtentsWatcher : public QObject, public QAbstractNativeEventFilter {
public:
    FrameExtentsWatcher(const QWidget& window, QObject& context, xcb_atom_t extents,
                        std::function<void()> changed)
        : QObject(&context), window_(window), extents_(extents), changed_(std::move(changed)) {
        qApp->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        // Qt handles the event after this filter: it is passed on once Qt has.
        if (change->atom == extents_ && change->window == window_.internalWinId())
            QMetaObject::invokeMethod(this, changed_, Qt::QueuedConnection);
        return false;
    }

private:
    const QWidget& window_;
    const xcb_atom_t extents_;
    const std::function<void()> changed_;
};

} // namespace

void askFrameFunctions(QWidget& window, FrameFunctions functions) {
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const xcb_atom_t hints = atom(connection, "_MOTIF_WM_HINTS");
    uint32_t asked = functionMove | functionClose;
    if (window.windowFlags() & Qt::WindowMinimizeButtonHint)
        asked |= functionMinimise;
    if (functions == FrameFunctions::alsoRestore)
        asked |= functionMaximise | functionResize;
    const std::array<uint32_t, 5> values{hasFunctions | hasDecorations, asked,
                                         decorations(window.windowFlags()), 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), hints,
                        hints, 32, uint32_t(values.size()), values.data());
    if (functions == FrameFunctions::moveMinimiseClose)
        takeBackMaximising(connection, xcb_window_t(window.winId()));
    xcb_flush(connection);
}

QMargins frameExtents(const QWindow& window) {
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return window.frameMargins();
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, false, xcb_window_t(window.winId()),
                         atom(connection, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &free);
    if (!reply || xcb_get_property_value_length(reply.get()) != 4 * sizeof(uint32_t))
        return window.frameMargins();
    // The window manager counts the screen's pixels, Qt the program's own.
    const auto* extents = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    const auto logical = [&window](uint32_t pixels) {
        return qCeil(pixels / window.devicePixelRatio());
    };
    return QMargins(logical(extents[0]), logical(extents[2]), logical(extents[1]),
                    logical(extents[3]));
}

QPoint clientPosition(const QWindow& window) {
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return window.position();
    const xcb_translate_coordinates_cookie_t cookie = xcb_translate_coordinates(
        connection, xcb_window_t(window.winId()), rootWindow(connection), 0, 0);
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> reply(
        xcb_translate_coordinates_reply(connection, cookie, nullptr), &free);
    if (!reply)
        return window.position();
    return (QPointF(reply->dst_x, reply->dst_y) / window.devicePixelRatio()).toPoint();
}

void onFrameExtentsChange(const QWidget& window, QObject& context, std::function<void()> changed) {
    if (xcb_connection_t* connection = x11Connection())
        new FrameExtentsWatcher(window, context, atom(connection, "_NET_FRAME_EXTENTS"),
                                std::move(changed));
}

bool pointerButtonHeld() {
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return false;
    const xcb_query_pointer_cookie_t cookie = xcb_query_pointer(connection, rootWindow(connection));
    const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&free)> reply(
        xcb_query_pointer_reply(connection, cookie, nullptr), &free);
    constexpr uint16_t buttons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 |
                                 XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
    return reply && (reply->mask & buttons);
}

void shareOwnersTaskbarButton(QWidget& window) {
    new PanelEntryKeeper(window);
}

// The window manager holds windows to the size hints that Qt sets, and each key event carries
// the modifiers' state.
void checkWindowMessages() {}

bool x11ServerAnswers() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool answers = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return answers;
}
