// SPDX-License-Identifier: MIT
#include "platform/widgets/SpeedButton.h"

#include <QBitmap>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

SpeedButton::SpeedButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    resize(sizeHint());
}

// Only pixels of exactly the bottom-left pixel's colour let the face through;
// near-white ones are drawn as they are.
static QPixmap maskedByKeyColour(const QPixmap& picture) {
    const QImage opaque = picture.toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb key = opaque.pixel(0, opaque.height() - 1);
    QPixmap glyph = QPixmap::fromImage(opaque);
    glyph.setMask(glyph.createMaskFromColor(QColor::fromRgb(key), Qt::MaskInColor));
    return glyph;
}

// Each of the picture's sizes is masked on its own, at its own pixel ratio to the smallest.
void SpeedButton::setGlyph(const QIcon& picture) {
    const QList<QSize> sizes = picture.availableSizes();
    glyph_ = QIcon();
    glyphSize_ = sizes.isEmpty() ? QSize() : *std::ranges::min_element(sizes, {}, &QSize::width);
    for (const QSize& size : sizes) {
        const qreal ratio = qreal(size.width()) / glyphSize_.width();
        glyph_.addPixmap(maskedByKeyColour(picture.pixmap(glyphSize_, ratio)));
    }
    update();
}

void SpeedButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton face;
    face.initFrom(this);
    face.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    painter.drawControl(QStyle::CE_PushButtonBevel, face);

    if (glyph_.isNull())
        return;
    QRect place(QPoint(), glyphSize_);
    place.moveCenter(rect().center());
    if (isDown())
        place.translate(1, 1);
    painter.drawPixmap(place.topLeft(), glyph_.pixmap(glyphSize_, devicePixelRatioF()));
}
