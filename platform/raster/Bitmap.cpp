// SPDX-License-Identifier: MIT
#include "platform/raster/Bitmap.h"

#include "platform/raster/EllipseSpans.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr auto pixelFormat = QImage::Format_RGB32;

QImage whiteImage(int width, int height) {
    QImage image(width, height, pixelFormat);
    image.fill(colorToPixel(clWhite));
    return image;
}

// The box (x1, y1)-(x2, y2) with its corners put in order: the pixels from
// (left, top) up to but not including (right, bottom).
struct Box {
    qint64 left;
    qint64 top;
    qint64 right;
    qint64 bottom;
    qint64 width() const { return right - left; }
    qint64 height() const { return bottom - top; }
};

Box orderedBox(qint64 x1, qint64 y1, qint64 x2, qint64 y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// The part of the box on a bitmap of the given size; empty when they do not meet.
QRect clippedTo(const Box& box, QSize size) {
    const qint64 left = std::max<qint64>(box.left, 0);
    const qint64 top = std::max<qint64>(box.top, 0);
    const qint64 right = std::min<qint64>(box.right, size.width());
    const qint64 bottom = std::min<qint64>(box.bottom, size.height());
    if (left >= right || top >= bottom)
        return {};
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

} // namespace

Bitmap::Bitmap(int width, int height) {
    resize(width, height);
}

// A picture already of 32 bits a pixel is kept as it is, and others are converted in
// place where Qt can: Open's picture is held once.
Bitmap::Bitmap(QImage image)
    : width_(image.width()), height_(image.height()),
      image_(std::move(image).convertToFormat(pixelFormat)) {}

Bitmap::Bitmap(const Bitmap& other)
    : pen(other.pen), brush(other.brush), font(other.font), width_(other.width_),
      height_(other.height_), image_(other.image_.copy()) {}

Bitmap& Bitmap::operator=(const Bitmap& other) {
    if (this == &other)
        return *this;
    pen = other.pen;
    brush = other.brush;
    font = other.font;
    width_ = other.width_;
    height_ = other.height_;
    // Copying into memory already in use costs one memcpy; fresh memory costs
    // a page fault on every page, which a press on a large drawing would feel.
    if (!other.image_.isNull() && image_.size() == other.image_.size() && image_.isDetached())
        std::memcpy(image_.bits(), other.image_.constBits(), other.image_.sizeInBytes());
    else
        image_ = other.image_.copy();
    return *this;
}

void Bitmap::setWidth(int width) {
    resize(width, height_);
}

void Bitmap::setHeight(int height) {
    resize(width_, height);
}

void Bitmap::resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    QImage resized = width > 0 && height > 0 ? whiteImage(width, height) : QImage();
    if (!resized.isNull() && !image_.isNull()) {
        const int rows = std::min(height, image_.height());
        const auto bytes = std::size_t(std::min(width, image_.width())) * 4;
        for (int y = 0; y < rows; ++y)
            std::memcpy(resized.scanLine(y), image_.constScanLine(y), bytes);
    }
    width_ = width;
    height_ = height;
    image_ = std::move(resized);
}

void Bitmap::resetSettings() {
    pen = TPen{};
    brush = TBrush{};
    font = defaultDialogFont();
}

QRect Bitmap::clipped(qint64 x1, qint64 y1, qint64 x2, qint64 y2) const {
    return clippedTo(orderedBox(x1, y1, x2, y2), size());
}

void Bitmap::fillSpan(int y, qint64 x1, qint64 x2, std::uint32_t pixel) {
    if (y < 0 || y >= height_)
        return;
    x1 = std::max<qint64>(x1, 0);
    x2 = std::min<qint64>(x2, width_);
    if (x1 < x2) {
        auto* row = reinterpret_cast<std::uint32_t*>(image_.scanLine(y));
        std::fill(row + x1, row + x2, pixel);
    }
}

QRect Bitmap::rectangle(qint64 x1, qint64 y1, qint64 x2, qint64 y2) {
    const Box box = orderedBox(x1, y1, x2, y2);
    const QRect changed = clippedTo(box, size());
    if (changed.isEmpty())
        return {};
    const std::uint32_t penPixel = colorToPixel(pen.color);
    const std::uint32_t brushPixel = colorToPixel(brush.color);
    for (int y = changed.top(); y <= changed.bottom(); ++y) {
        const bool edgeRow = y == box.top || y == box.bottom - 1;
        fillSpan(y, box.left, box.right, penPixel);
        if (!edgeRow)
            fillSpan(y, box.left + 1, box.right - 1, brushPixel);
    }
    return changed;
}

// Only the rows that show are computed; the spans above and below each one
// tell its outline from its fill.
QRect Bitmap::ellipse(qint64 x1, qint64 y1, qint64 x2, qint64 y2) {
    const Box box = orderedBox(x1, y1, x2, y2);
    const QRect changed = clippedTo(box, size());
    if (changed.isEmpty())
        return {};
    const auto spanAt = [&box](qint64 row) {
        return row >= 0 && row < box.height() ? ellipseSpan(box.width(), box.height(), row)
                                              : Span{};
    };
    const std::uint32_t penPixel = colorToPixel(pen.color);
    const std::uint32_t brushPixel = colorToPixel(brush.color);
    qint64 row = changed.top() - box.top;
    Span above = spanAt(row - 1);
    Span own = spanAt(row);
    for (int y = changed.top(); y <= changed.bottom(); ++y, ++row) {
        const Span below = spanAt(row + 1);
        // Inside pixels have all four neighbours in the shape; the rest is outline.
        const qint64 innerLeft = std::max({above.left, below.left, own.left + 1});
        const qint64 innerRight = std::min({above.right, below.right, own.right - 1});
        fillSpan(y, box.left + own.left, box.left + own.right, penPixel);
        if (innerLeft < innerRight)
            fillSpan(y, box.left + innerLeft, box.left + innerRight, brushPixel);
        above = own;
        own = below;
    }
    return changed;
}

QRect Bitmap::textOut(int x, int y, const QString& text) {
    if (text.isEmpty() || isEmpty())
        return {};
    const QFontMetrics metrics(font.font, &image_);
    const QRect changed =
        clipped(x, y, qint64(x) + metrics.horizontalAdvance(text), qint64(y) + metrics.height());
    if (changed.isEmpty()) // wholly off the bitmap, where the sums below could overflow
        return {};
    QPainter painter(&image_);
    painter.fillRect(changed, toQColor(brush.color));
    painter.setFont(font.font);
    painter.setPen(toQColor(font.color));
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
    return changed;
}

QRect Bitmap::copyRect(const QRect& dest, const Bitmap& source, const QRect& sourceRect) {
    if (isEmpty() || dest.isEmpty() || sourceRect.isEmpty())
        return {};
    if (dest.size() != sourceRect.size()) {
        QPainter painter(&image_);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(dest, source.image_, sourceRect);
        return dest & rect();
    }
    // A plain copy, row by row; source pixels beyond the source bitmap read as white.
    const QRect changed = dest & rect();
    const QPoint offset = sourceRect.topLeft() - dest.topLeft();
    const std::uint32_t white = colorToPixel(clWhite);
    for (int y = changed.top(); y <= changed.bottom(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image_.scanLine(y));
        const int sourceY = y + offset.y();
        const bool rowInside = sourceY >= 0 && sourceY < source.height_;
        const int from = rowInside ? std::clamp(-offset.x(), changed.left(), changed.right() + 1)
                                   : changed.right() + 1;
        const int to =
            rowInside ? std::clamp(source.width_ - offset.x(), from, changed.right() + 1) : from;
        std::fill(row + changed.left(), row + from, white);
        if (from < to) {
            const auto* sourceRow =
                reinterpret_cast<const std::uint32_t*>(source.image_.constScanLine(sourceY));
            std::memcpy(row + from, sourceRow + from + offset.x(), std::size_t(to - from) * 4);
        }
        std::fill(row + to, row + changed.right() + 1, white);
    }
    return changed;
}
