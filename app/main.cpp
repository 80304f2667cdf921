// SPDX-License-Identifier: MIT
// The program's entry: the application, its three windows in their fixed
// order of creation, and the message loop.

#include "about/AboutBox.h"
#include "app/StartupPicture.h"
#include "app/TForm1.h"
#include "app/skin/QtCommandLine.h"
#include "app/skin/Skin.h"
#include "app/skin/Translation.h"
#include "editor/window/TForm2.h"
#include "platform/application/WindowManager.h"
#include "platform/application/WindowSystem.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

int main(int, char** argv) {
    // The program reads no command line, Qt's options included.
    QtCommandLine qtCommandLine(argv[0]);
    WindowSystemChoice windowSystem;
    QApplication application(qtCommandLine.count(), qtCommandLine.arguments());
    windowSystem.applied();
    checkWindowMessages();
    // Every pointer position the system reports reaches the drawing tools. Set once the
    // application exists: Qt's X11 platform turns the merging of moves on as it starts.
    QApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    // Qt's dialogs keep their history in the user's settings; the program keeps nothing
    // between runs, so their settings live in a folder that goes with the process.
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    application.setWindowIcon(startupIcon(QStringLiteral("inkfolio.png")));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Inkfolio"));
    loadRussianTranslation(application);
    applySkin(application);

    TForm1 title;
    Form1 = &title;
    TForm2 editor;
    Form2 = &editor;
    TAboutBox about;
    AboutBox = &about;

    title.show();
    return application.exec();
}
