// SPDX-License-Identifier: MIT
#include "editor/window/DrawingArea.h"

#include "platform/application/WindowSystem.h"

#include <QAccessibleWidget>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

// Assistive technology is told that the area is drawn on: a canvas, not an empty container.
static QAccessibleInterface* accessibleAsCanvas(const QString& className, QObject* object) {
    if (className != QLatin1String(DrawingArea::staticMetaObject.className()))
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Canvas);
}

DrawingArea::DrawingArea(QWidget* parent) : QWidget(parent) {
    [[maybe_unused]] static const bool canvasRoleKnown = [] {
        QAccessible::installFactory(accessibleAsCanvas);
        return true;
    }();
    setMouseTracking(true);
    // Not WA_StaticContents as well: with it, the maximised editor at 150 % under Wine
    // left the part of the area that the maximising had added unpainted, black.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DrawingArea::paintEvent(QPaintEvent* event) {
    emit painting();
    QPainter painter(this);
    const QRect dirty = event->rect();
    const QRect drawn = picture_ && !picture_->isNull() ? dirty & picture_->rect() : QRect();
    if (!drawn.isEmpty())
        painter.drawImage(drawn, *picture_, drawn);
    const QRegion uncovered = QRegion(dirty) - drawn;
    for (const QRect& part : uncovered)
        painter.fillRect(part, palette().window());
}

void DrawingArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        leftCaptured_ = true;
    const QPoint at = event->position().toPoint();
    emit mouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

// The second click of a double click is one more press.
void DrawingArea::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void DrawingArea::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (leftCaptured_ || isPointerOnArea(*event))
        emit mouseMove(event->modifiers(), at.x(), at.y());
}

void DrawingArea::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const bool capturedRelease = event->button() == Qt::LeftButton && leftCaptured_;
    if (event->button() == Qt::LeftButton)
        leftCaptured_ = false;
    if (capturedRelease || isPointerOnArea(*event))
        emit mouseUp(event->button(), event->modifiers(), at.x(), at.y());
}

// While a button is held, the window system sends the pointer's events to the window where it
// went down, and Qt hands them to the widget it went down on, wherever the pointer goes: over
// another window lying above the area, or over the title window once the editor has hidden.
// Only then is the window system asked what lies under the pointer.
bool DrawingArea::isPointerOnArea(const QMouseEvent& event) const {
    if (!rect().contains(event.position().toPoint()))
        return false;
    const bool buttonHeld =
        event.buttons() != Qt::NoButton || event.type() == QEvent::MouseButtonRelease;
    return !buttonHeld || isPointerOver(*this, event.globalPosition().toPoint());
}

// While the left button is held, Qt holds enter and leave back until it comes up, so a
// leave in the meantime means that the area has lost the mouse: a menu has taken the
// pointer, a modal window has opened or the window has hidden. The release goes elsewhere.
void DrawingArea::leaveEvent(QEvent* event) {
    endLeftCapture();
    QWidget::leaveEvent(event);
}

// The stroke ends as the left button's release would end it.
void DrawingArea::endLeftCapture() {
    if (!leftCaptured_)
        return;
    leftCaptured_ = false;
    const QPoint at = mapFromGlobal(QCursor::pos());
    emit mouseUp(Qt::LeftButton, QGuiApplication::keyboardModifiers(), at.x(), at.y());
}
