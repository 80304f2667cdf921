// SPDX-License-Identifier: MIT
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

// Asks the window manager to take the window out of both maximised states (_NET_WM_STATE). Qt
// knows a window as maximised only in both directions, and so cannot take back one alone.
void takeBackMaximising(xcb_connection_t* connection, xcb_window_t window) {
    constexpr uint32_t remove = 0, fromApplication = 1;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(connection, "_NET_WM_STATE");
    message.data.data32[0] = remove;
    message.data.data32[1] = atom(connection, "_NET_WM_STATE_MAXIMIZED_VERT");
    message.data.data32[2] = atom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ");
    message.data.data32[3] = fromApplication;
    xcb_send_event(connection, false, rootWindow(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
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

void shareOwnersTaskbarButton(QWidget&) {}

void forgetModifiersReleasedElsewhere() {}

bool x11ServerAnswers() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool answers = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return answers;
}
