#pragma once

#include <QFont>

// Window layouts give font heights in pixels (11 pixels is 8 points at 96 dpi).
inline QFont pixelFont(const QString& family, int pixels, bool italic = false) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setItalic(italic);
    return font;
}
