/*
 * Uses Qt's own xcb connection to write a window's Motif hints and to read the frame sizes that
 * its window manager publishes. Without that connection, writing does nothing and reading falls
 * back to Qt's margins. Atoms are looked up by name at each use, which costs a round trip to the
 * server. The check for an answering server opens and closes a connection of its own, so it needs
 * no application object.
 */
#include "platform/application/WindowManager.h"

#include <QGuiApplication>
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

// Border and title are always set: flags with only the system menu and minimise hints give 2 + 8 +
// 16 + 32 = 58.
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
    // xcb allocates replies with malloc and leaves them to the caller, hence free as the deleter.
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

} // namespace

void askFrameFunctions(QWidget& window, FrameFunctions functions) {
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const xcb_atom_t hints = atom(connection, "_MOTIF_WM_HINTS");
    uint32_t asked = functionMove | functionClose;
    if (window.windowFlags() & Qt::WindowMinimizeButtonHint)
        asked |= functionMinimise;
    // With a minimise button, asked grows here from 4 + 32 + 8 = 44 to 62.
    if (functions == FrameFunctions::alsoRestore)
        asked |= functionMaximise | functionResize;
    // The last two fields stay zero, and the first field does not mark them as set.
    const std::array<uint32_t, 5> values{hasFunctions | hasDecorations, asked,
                                         decorations(window.windowFlags()), 0, 0};
    // The hints atom is passed twice, as the property's name and as its type.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), hints,
                        hints, 32, uint32_t(values.size()), values.data());
    // xcb buffers requests; without the flush this one could wait for later traffic.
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
    // A property that is not set comes back with length 0 and ends here too.
    if (!reply || xcb_get_property_value_length(reply.get()) != 4 * sizeof(uint32_t))
        return window.frameMargins();
    // The window manager counts the screen's pixels, Qt the program's own.
    const auto* extents = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // Rounds up, so a part pixel still counts: 5 screen pixels at ratio 2 give 3.
    const auto logical = [&window](uint32_t pixels) {
        return qCeil(pixels / window.devicePixelRatio());
    };
    // The property's order is left, right, top, bottom, while QMargins takes left, top, right,
    // bottom.
    return QMargins(logical(extents[0]), logical(extents[2]), logical(extents[1]),
                    logical(extents[3]));
}

void shareOwnersTaskbarButton(QWidget&) {}

bool x11ServerAnswers() {
    // xcb_connect returns an object even on failure, which must be disconnected as well.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool answers = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return answers;
}
