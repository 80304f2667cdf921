// SPDX-License-Identifier: MIT
#include "platform/raster/EllipseSpans.h"

#include <algorithm>
#include <cmath>

// A pixel belongs to the ellipse when its centre lies inside the ellipse that
// the box inscribes. The middle rows and columns are always kept whole, so
// thin boxes still reach their four sides.
Span ellipseSpan(std::int64_t width, std::int64_t height, std::int64_t row) {
    const std::int64_t y = std::min(row, height - 1 - row); // the lower half mirrors the upper
    if (y == (height - 1) / 2)
        return {0, width};
    const double a = width / 2.0;
    const double b = height / 2.0;
    const double dy = (b - (y + 0.5)) / b;
    const double halfWidth = a * std::sqrt(std::max(0.0, 1.0 - dy * dy));
    // Columns whose centre x + 0.5 lies within a +- halfWidth.
    const auto left = std::int64_t(std::ceil(a - halfWidth - 0.5));
    const std::int64_t middleLeft = (width - 1) / 2; // the middle column(s) start here
    const std::int64_t kept = std::clamp<std::int64_t>(left, 0, middleLeft);
    return {kept, width - kept};
}
