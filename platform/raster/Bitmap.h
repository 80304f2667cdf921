// SPDX-License-Identifier: MIT
#pragma once
// A raster bitmap with its own pen, brush and font, drawing with the desktop
// conventions the editor relies on: boxes (X1, Y1, X2, Y2) hold the pixels from
// X1 up to but not including X2 (corners in any order, an empty box draws
// nothing), shapes have a 1-pixel pen outline and a solid brush fill, and
// everything is clipped at the bitmap's edges. Pixels are 32 bits (blue,
// green, red, fourth byte) as in a 32-bit DIB.
//
// Copies are deep: a drawing is never shared between owners.

#include "platform/raster/Color.h"
#include "platform/raster/Font.h"

#include <QImage>
#include <QRect>
#include <QString>

struct TPen {
    TColor color = clBlack; // always solid and 1 pixel wide
};

struct TBrush {
    TColor color = clWhite; // always solid
};

class Bitmap {
public:
    Bitmap() = default;            // empty, 0 by 0
    Bitmap(int width, int height); // all white
    explicit Bitmap(QImage image); // takes the pixels; converted to 32 bits a pixel

    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other); // reuses this bitmap's pixel memory when it can
    Bitmap(Bitmap&&) noexcept = default;
    Bitmap& operator=(Bitmap&&) noexcept = default;

    int width() const { return width_; }
    int height() const { return height_; }
    QSize size() const { return {width_, height_}; }
    bool isEmpty() const { return width_ <= 0 || height_ <= 0; }
    QRect rect() const { return {0, 0, width_, height_}; }

    // Growing keeps the old pixels at the top-left; new pixels are white.
    void setWidth(int width);
    void setHeight(int height);

    // Null while the bitmap is empty.
    const QImage& image() const { return image_; }
    QRgb pixel(int x, int y) const { return image_.pixel(x, y); }

    // Pen, brush and font back to the settings of a freshly placed drawing.
    void resetSettings();

    // Each drawing operation returns the rectangle of pixels it changed. Box
    // corners are 64 bits wide, so that a point plus any 32-bit size is exact;
    // a shape costs what shows of it on the bitmap, however large its box.
    QRect ellipse(qint64 x1, qint64 y1, qint64 x2, qint64 y2);
    QRect rectangle(qint64 x1, qint64 y1, qint64 x2, qint64 y2);
    QRect textOut(int x, int y, const QString& text);
    // A plain copy of the source's pixels (stretched when the sizes differ).
    QRect copyRect(const QRect& dest, const Bitmap& source, const QRect& sourceRect);

    // The part of the box (x1, y1, x2, y2), corners in any order, that lies on the bitmap.
    QRect clipped(qint64 x1, qint64 y1, qint64 x2, qint64 y2) const;

    TPen pen;
    TBrush brush;
    TFont font = defaultDialogFont();

private:
    void resize(int width, int height);
    void fillSpan(int y, qint64 x1, qint64 x2, std::uint32_t pixel);

    int width_ = 0;
    int height_ = 0;
    QImage image_;
};
