// SPDX-License-Identifier: MIT
#pragma once
// Colours as the drawing commands speak them: 0x00BBGGRR, or a system colour
// (high byte 0x80, low byte the system colour's index).

#include <QColor>
#include <cstdint>

using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clWindowText = 0x80000008;

constexpr bool isSystemColor(TColor color) {
    return (color & 0xFF000000) == 0x80000000;
}

// Resolves a system colour to its classic desktop value; plain colours pass through.
TColor colorToRgb(TColor color);

// The pixel value of a colour in a Format_RGB32 image (0xFFRRGGBB).
inline std::uint32_t colorToPixel(TColor color) {
    const TColor rgb = colorToRgb(color);
    return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

inline QColor toQColor(TColor color) {
    return QColor::fromRgb(colorToPixel(color));
}

inline TColor fromQColor(const QColor& color) {
    return TColor(color.red()) | TColor(color.green()) << 8 | TColor(color.blue()) << 16;
}
