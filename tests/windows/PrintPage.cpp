// SPDX-License-Identifier: MIT
// Prints one picture through Print's own road to the default printer, for
// print_under_wine.py. usage: print_page WIDTH HEIGHT
// The picture's colours change from pixel to pixel in all three channels.
// Exit status 0 once the spooler has taken the page; otherwise 1, with the
// error box's text on standard output.

#include "platform/errors/Errors.h"
#include "platform/print/DefaultPrinter.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 3)
        return 2;
    QImage picture(QString::fromLatin1(argv[1]).toInt(), QString::fromLatin1(argv[2]).toInt(),
                   QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 2, y * 3, (x * y) & 0xFF));
    try {
        DefaultPrinter().printPage(picture);
    } catch (const PlatformError& error) {
        std::fputs(errorBoxText(error.message()).toUtf8().constData(), stdout);
        return 1;
    }
    return 0;
}
