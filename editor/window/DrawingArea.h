// SPDX-License-Identifier: MIT
#pragma once
// The editor's drawing area: shows the drawing unscaled at its top-left, the
// window colour elsewhere, and reports the pointer as the desktop does. Only a
// left press captures the mouse: its release is reported wherever it comes up,
// and so is the end of the capture when the area loses the mouse first (its
// window hides, a menu takes the pointer, a modal window blocks it). Moves and
// the releases of other buttons are reported only while the pointer is really
// over the area, not over a window that lies above it nor once the window has
// hidden, whether or not a button is held.

#include <QImage>
#include <QWidget>

class DrawingArea : public QWidget {
    Q_OBJECT

public:
    explicit DrawingArea(QWidget* parent = nullptr);

    // The drawing to show; null shows none. Owned by the caller.
    void setPicture(const QImage* picture) { picture_ = picture; }

signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void mouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void painting();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool isPointerOnArea(const QMouseEvent& event) const;
    void endLeftCapture();

    const QImage* picture_ = nullptr;
    bool leftCaptured_ = false;
};
