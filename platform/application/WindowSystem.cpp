/*
 * Puts xcb in Qt's platform variable until applied() removes it; chose_ keeps a user's own value
 * from being removed.
 */
#include "platform/application/WindowSystem.h"

#include "platform/application/WindowManager.h"

#include <QtGlobal>

namespace {

const char platformVariable[] = "QT_QPA_PLATFORM";

} // namespace

WindowSystemChoice::WindowSystemChoice() {
    // The X server is probed last, only when the environment checks pass.
    if (qEnvironmentVariableIsEmpty(platformVariable) &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY") && x11ServerAnswers()) {
        qputenv(platformVariable, "xcb");
        chose_ = true;
    }
}

void WindowSystemChoice::applied() {
    if (chose_)
        qunsetenv(platformVariable);
    chose_ = false;
}
