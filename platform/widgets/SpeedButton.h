// SPDX-License-Identifier: MIT
#pragma once
// A tool-panel button: a raised face with one glyph and no caption. It clicks
// when the left button is released over it, never stays down and never takes
// the keyboard focus. The glyph's bottom-left pixel names its transparent colour.

#include <QAbstractButton>
#include <QIcon>

class SpeedButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QIcon glyph READ glyph WRITE setGlyph)

public:
    explicit SpeedButton(QWidget* parent = nullptr);

    // The glyph as drawn: each of the picture's sizes with its key colour masked out.
    // The smallest size is the glyph's size on the face; larger ones (a NAME@2x file
    // beside NAME) serve screens of more pixels per point.
    QIcon glyph() const { return glyph_; }
    void setGlyph(const QIcon& picture);

    QSize sizeHint() const override { return {70, 70}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon glyph_;
    QSize glyphSize_;
};
