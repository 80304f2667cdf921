// SPDX-License-Identifier: MIT
#pragma once
// Scanline spans of a filled ellipse inscribed in a width by height pixel box:
// one half-open column range per row. The shape stays inside the box, is
// symmetric in both axes, touches all four sides, and is the same under
// transposition. Each row is computed on its own, so a box far larger than
// the drawing costs only the rows that show.

#include <cstdint>

struct Span {
    std::int64_t left = 0;  // first column inside
    std::int64_t right = 0; // first column past the end
};

// The span of `row`, 0 <= row < height, of a box of at least 1 by 1 pixel.
Span ellipseSpan(std::int64_t width, std::int64_t height, std::int64_t row);
