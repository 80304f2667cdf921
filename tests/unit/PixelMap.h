// SPDX-License-Identifier: MIT
#pragma once
// Pixel maps as rows of characters, so shape tests read as pictures.

#include "platform/raster/Bitmap.h"

#include <map>
#include <string>
#include <vector>

using PixelMap = std::vector<std::string>;

// Each pixel becomes the character of its colour in legend, or '?' for any other colour.
inline PixelMap pixelMap(const Bitmap& bitmap, const std::map<TColor, char>& legend,
                         QRect area = {}) {
    if (area.isNull())
        area = bitmap.rect();
    PixelMap rows;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        std::string row;
        for (int x = area.left(); x <= area.right(); ++x) {
            const TColor color = fromQColor(QColor(bitmap.pixel(x, y)));
            const auto found = legend.find(color);
            row += found == legend.end() ? '?' : found->second;
        }
        rows.push_back(row);
    }
    return rows;
}

inline constexpr TColor clTestRed = 0x0000FF;

// White '.', black '#', the test fill colour 'o'.
inline PixelMap shapeMap(const Bitmap& bitmap, QRect area = {}) {
    return pixelMap(bitmap, {{clWhite, '.'}, {clBlack, '#'}, {clTestRed, 'o'}}, area);
}
