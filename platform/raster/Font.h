// SPDX-License-Identifier: MIT
#pragma once
// Fonts as the windows and the drawing speak them: a face with a colour, sizes
// in pixels at the screen's resolution.

#include "platform/raster/Color.h"

#include <QFont>
#include <QString>

struct TFont {
    QFont font;
    TColor color = clWindowText;
    bool operator==(const TFont&) const = default;
};

// A font size in points as pixels at the screen's resolution, as the system
// counts it: 8 points are 11 pixels at 96 dpi.
int pointsToPixels(double points);

// The system's default dialog font at 8 points for the screen's resolution.
TFont defaultDialogFont();

// The face the system draws for family, looked up once a name: on Linux fontconfig's match
// ("Liberation Serif" for "Times New Roman"), on Windows the family itself. Qt's font database
// holds only installed faces; asked for another name, it searches its fallbacks over every
// installed font, for each style and script, where the installed face is found at once.
QString systemFace(const QString& family);

// Window layouts give font heights in pixels (11 pixels is 8 points at 96 dpi). The face stays
// as asked for: Qt looks it up when text is first drawn in it, so a window that shows no text
// costs no font look-up.
QFont pixelFont(const QString& family, int pixels, bool italic = false);

// pixelFont in the face the system draws for family, for windows that show text: their first
// showing finds it in Qt's font database at once.
QFont systemPixelFont(const QString& family, int pixels, bool italic = false);
