#pragma once
// Scanline spans of a filled ellipse inscribed in a w by h pixel box: one
// half-open column range per row. The shape stays inside the box, is symmetric
// in both axes, touches all four sides, and is the same under transposition.

#include <vector>

struct Span {
    int left = 0;  // first column inside
    int right = 0; // first column past the end
};

std::vector<Span> ellipseSpans(int width, int height);
