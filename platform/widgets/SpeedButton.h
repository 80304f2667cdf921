#pragma once
// A tool-panel button: a raised face with one glyph and no caption. It clicks
// when the left button is released over it, never stays down and never takes
// the keyboard focus. The glyph's bottom-left pixel names its transparent colour.

#include <QAbstractButton>
#include <QPixmap>

class SpeedButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QPixmap glyph READ glyph WRITE setGlyph)

public:
    explicit SpeedButton(QWidget* parent = nullptr);

    // The glyph as drawn: the picture with its key colour masked out.
    QPixmap glyph() const { return glyph_; }
    void setGlyph(const QPixmap& picture);

    QSize sizeHint() const override { return {70, 70}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap glyph_;
};
