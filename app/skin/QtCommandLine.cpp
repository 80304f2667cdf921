// SPDX-License-Identifier: MIT
#include "app/skin/QtCommandLine.h"

#include <QGuiApplication>

namespace {

// Qt takes its options' words as writable strings.
char themeOption[] = "-platformtheme";
char genericTheme[] = "generic";

} // namespace

QtCommandLine::QtCommandLine(char* programName)
    : arguments_{programName, themeOption, genericTheme, nullptr},
      count_(int(arguments_.size()) - 1) {
    // Otherwise Qt tries the themes that XDG_CURRENT_DESKTOP names before the one asked for.
    // The environment itself stays as it is: programs started from here (the mail program
    // that the About window opens) see the user's desktop.
    QGuiApplication::setDesktopSettingsAware(false);
}
