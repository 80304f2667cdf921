// SPDX-License-Identifier: MIT
#pragma once
// A number field whose value is read from its text at every change: a number
// outside minimum..maximum stays in force until the focus moves to another
// control of the window, and a text that is no whole number reads as the minimum.
// Numbers are typed with the decimal separator of the user's own locale. An arrow
// steps when released over it and repeats while held; the timing comes from
// PlatformStyle.

#include <QAbstractSpinBox>
#include <QStyle>
#include <QTimer>

class SpinEdit : public QAbstractSpinBox {
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY changed USER true)

public:
    explicit SpinEdit(QWidget* parent = nullptr);

    int minimum() const { return minimum_; }
    void setMinimum(int minimum) { minimum_ = minimum; }
    int maximum() const { return maximum_; }
    void setMaximum(int maximum) { maximum_ = maximum; }

    // The whole number the text holds, in range or not; the minimum for any other text.
    int value() const;
    // Shows the value kept within minimum..maximum.
    void setValue(int value);
    void setText(const QString& text);

    QValidator::State validate(QString& input, int& pos) const override;
    void stepBy(int steps) override;

signals:
    // Every change of the text: typing, pasting, a step, the clamp on leaving. Read value().
    void changed();

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void initStyleOption(QStyleOptionSpinBox* option) const override;

    // Runs from a press on an arrow until its release: first after the repeat
    // pause, then at the repeat rate.
    QTimer& arrowRepeat() { return arrowRepeat_; }

private:
    bool isTypingAllowed(const QKeyEvent& event) const;
    void clampIntoRange();
    QStyle::SubControl arrowAt(QPoint point) const;
    void repeatHeldArrow();
    void stepHeldArrow();
    void releaseArrow();

    int minimum_ = 0;
    int maximum_ = 100;
    QStyle::SubControl heldArrow_ = QStyle::SC_None;
    bool pointerOnHeldArrow_ = false;
    QTimer arrowRepeat_;
};
