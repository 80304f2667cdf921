// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

// A label that reports a click: the left mouse button pressed on it and released over it. Given
// the keyboard focus (its focus policy is the label's none unless set), Enter or Space click it
// too; a screen reader clicks it through its "Press" action.
class ClickLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};
