#include "platform/raster/EllipseSpans.h"

#include <algorithm>
#include <cmath>

// A pixel belongs to the ellipse when its centre lies inside the ellipse that
// the box inscribes. The middle rows and columns are always kept whole, so
// thin boxes still reach their four sides.
std::vector<Span> ellipseSpans(int width, int height) {
    std::vector<Span> spans(std::max(height, 0));
    const double a = width / 2.0;
    const double b = height / 2.0;
    const int middleLeft = (width - 1) / 2; // the middle column(s) start here
    for (int y = 0; y < (height + 1) / 2; ++y) {
        const double dy = (b - (y + 0.5)) / b;
        const double halfWidth = a * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        // Columns whose centre x + 0.5 lies within a +- halfWidth.
        int left = int(std::ceil(a - halfWidth - 0.5));
        const bool middleRow = y == (height - 1) / 2;
        left = middleRow ? 0 : std::clamp(left, 0, middleLeft);
        spans[y] = {left, width - left};
        spans[height - 1 - y] = spans[y];
    }
    return spans;
}
