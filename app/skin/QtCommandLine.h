// SPDX-License-Identifier: MIT
#pragma once
// Qt's command line for the application. The program reads none of its own; this one
// keeps the desktop's platform theme out, so that GNOME's GTK theme, KDE's theme or one
// named in QT_QPA_PLATFORMTHEME brings none of its fonts, colours and dialog layouts:
// Qt takes its generic theme, which the skin is laid over. Made before the application
// and kept as long as it lives:
//     QtCommandLine qtCommandLine(argv[0]);
//     QApplication application(qtCommandLine.count(), qtCommandLine.arguments());

#include <array>

class QtCommandLine {
public:
    explicit QtCommandLine(char* programName);

    int& count() { return count_; }
    char** arguments() { return arguments_.data(); }

private:
    std::array<char*, 4> arguments_; // ends with a null, as a C command line does
    int count_;
};
