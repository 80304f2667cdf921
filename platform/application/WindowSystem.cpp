// SPDX-License-Identifier: MIT
#include "platform/application/WindowSystem.h"

#include "platform/application/WindowManager.h"

#include <QApplication>
#include <QtGlobal>

namespace {

const char platformVariable[] = "QT_QPA_PLATFORM";

} // namespace

WindowSystemChoice::WindowSystemChoice() {
    // The X server is asked last, only once the variables show a Wayland session that also names
    // an X display.
    if (qEnvironmentVariableIsEmpty(platformVariable) &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY") && x11ServerAnswers()) {
        qputenv(platformVariable, "xcb");
        chose_ = true;
    }
}

void WindowSystemChoice::applied() {
    // Without this test, a platform the user set would be erased from the environment.
    if (chose_)
        qunsetenv(platformVariable);
    chose_ = false;
}

bool isPointerOver(const QWidget& widget, QPoint globalPosition) {
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return widget.isVisible() && widget.rect().contains(widget.mapFromGlobal(globalPosition));
    // widgetAt gives the innermost widget, so a position over a child of widget yields false here.
    return QApplication::widgetAt(globalPosition) == &widget;
}
