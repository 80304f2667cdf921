// SPDX-License-Identifier: MIT
#include "platform/raster/Font.h"

#include <QGuiApplication>
#include <QScreen>

int pointsToPixels(double points) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return qRound(points * (screen ? screen->logicalDotsPerInchY() : 96.0) / 72.0);
}

TFont defaultDialogFont() {
    // The classic dialog font at 8 points; the face the system puts in its place
    // is looked up when text is first drawn, so creating bitmaps loads no fonts.
    static const TFont font = [] {
        QFont dialogFont(QStringLiteral("MS Shell Dlg 2"));
        dialogFont.setPixelSize(pointsToPixels(8));
        return TFont{dialogFont, clWindowText};
    }();
    return font;
}

QFont pixelFont(const QString& family, int pixels, bool italic) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setItalic(italic);
    return font;
}

QFont systemPixelFont(const QString& family, int pixels, bool italic) {
    return pixelFont(systemFace(family), pixels, italic);
}
