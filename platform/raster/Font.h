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

// Window layouts give font heights in pixels (11 pixels is 8 points at 96 dpi).
QFont pixelFont(const QString& family, int pixels, bool italic = false);
