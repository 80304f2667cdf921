// SPDX-License-Identifier: MIT
#include "platform/widgets/SpinEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleOptionSpinBox>
#include <algorithm>
#include <memory>
#include <optional>

// A whole number is an optional sign and decimal digits; blanks around it (only
// pasting brings them) are tolerated. "12,5", hex and numbers beyond int are not.
static std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    return ok ? std::optional(number) : std::nullopt;
}

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    // The windows speak Russian, but numbers are typed the user's way: the
    // application's default locale is not the environment the program runs in.
    setLocale(QLocale::system());
    connect(lineEdit(), &QLineEdit::textChanged, this, &SpinEdit::changed);
    connect(&arrowRepeat_, &QTimer::timeout, this, &SpinEdit::repeatHeldArrow);
    setValue(0);
}

int SpinEdit::value() const {
    return wholeNumber(text()).value_or(minimum_);
}

void SpinEdit::setValue(int value) {
    setText(QString::number(qBound(minimum_, value, maximum_)));
}

void SpinEdit::setText(const QString& text) {
    lineEdit()->setText(text);
}

// Whatever is typed or pasted stays; value() makes sense of it.
QValidator::State SpinEdit::validate(QString&, int&) const {
    return QValidator::Acceptable;
}

void SpinEdit::stepBy(int steps) {
    const qint64 next = qint64(value()) + steps; // the reading may be INT_MAX
    setValue(int(qBound(qint64(minimum_), next, qint64(maximum_))));
}

// Both arrows always work; a step at a bound just leaves the text alone.
QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
    return isReadOnly() ? StepNone : StepUpEnabled | StepDownEnabled;
}

void SpinEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        event->ignore(); // no steps of ten
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // One step whatever the modifiers; Qt's own handling steps by ten with Ctrl.
        stepBy(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    default:
        break;
    }
    if (!isTypingAllowed(*event)) {
        QApplication::beep();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

// Digits, signs, the locale's decimal separator and keys that type no
// character; Enter is refused like a letter.
bool SpinEdit::isTypingAllowed(const QKeyEvent& event) const {
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        return false;
    // A Ctrl shortcut types nothing, whatever text the platform attaches to it.
    const auto commandKeys = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if ((event.modifiers() & commandKeys) == Qt::ControlModifier)
        return true;
    const QString allowed = QStringLiteral("0123456789+-") + locale().decimalPoint();
    const QString typed = event.text();
    return std::all_of(typed.cbegin(), typed.cend(), [&](QChar c) {
        return c.category() == QChar::Other_Control || allowed.contains(c);
    });
}

// The menu bar holds the focus only while its menus are worked by the keyboard (Alt and an
// access key) and gives it back as they close. To the field that is a menu popping up over
// it, as one opened by the mouse does: no move to another control, and the selection stays.
static Qt::FocusReason seenReason(const QFocusEvent& event) {
    return event.reason() == Qt::MenuBarFocusReason ? Qt::PopupFocusReason : event.reason();
}

void SpinEdit::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = seenReason(*event);
    QFocusEvent seen(QEvent::FocusIn, reason);
    QAbstractSpinBox::focusInEvent(&seen);
    // A click places the caret, and the return from a popup keeps the selection.
    if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason)
        selectAll();
}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = seenReason(*event);
    QFocusEvent seen(QEvent::FocusOut, reason);
    QAbstractSpinBox::focusOutEvent(&seen);
    // A popup or another window taking over is no move to another control.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        clampIntoRange();
}

void SpinEdit::clampIntoRange() {
    const std::optional<int> number = wholeNumber(text());
    if (number && (*number < minimum_ || *number > maximum_))
        setValue(*number);
}

// Only the arrows and the Up and Down keys step.
void SpinEdit::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

// The editor's own menu, without the spin box's step entries.
void SpinEdit::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu(lineEdit()->createStandardContextMenu());
    menu->exec(event->globalPos());
}

QStyle::SubControl SpinEdit::arrowAt(QPoint point) const {
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const QStyle::SubControl hit =
        style()->hitTestComplexControl(QStyle::CC_SpinBox, &option, point, this);
    return hit == QStyle::SC_SpinBoxUp || hit == QStyle::SC_SpinBoxDown ? hit : QStyle::SC_None;
}

// A press on an arrow steps nothing yet: the steps come from holding it and
// from releasing it over the arrow.
void SpinEdit::mousePressEvent(QMouseEvent* event) {
    const QStyle::SubControl arrow = arrowAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || arrow == QStyle::SC_None ||
        stepEnabled() == StepNone) {
        QAbstractSpinBox::mousePressEvent(event);
        return;
    }
    heldArrow_ = arrow;
    pointerOnHeldArrow_ = true;
    arrowRepeat_.start(
        style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold, nullptr, this));
    update();
    event->accept();
}

void SpinEdit::mouseMoveEvent(QMouseEvent* event) {
    QAbstractSpinBox::mouseMoveEvent(event);
    if (heldArrow_ == QStyle::SC_None)
        return;
    const bool onArrow = arrowAt(event->position().toPoint()) == heldArrow_;
    if (onArrow != pointerOnHeldArrow_) {
        pointerOnHeldArrow_ = onArrow;
        update();
    }
}

void SpinEdit::mouseReleaseEvent(QMouseEvent* event) {
    QAbstractSpinBox::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || heldArrow_ == QStyle::SC_None)
        return;
    if (arrowAt(event->position().toPoint()) == heldArrow_)
        stepHeldArrow();
    releaseArrow();
}

// The repeat keeps its rhythm while the pointer is away from the arrow, and
// steps again once the pointer is back on it.
void SpinEdit::repeatHeldArrow() {
    arrowRepeat_.setInterval(
        style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate, nullptr, this));
    if (pointerOnHeldArrow_)
        stepHeldArrow();
}

void SpinEdit::stepHeldArrow() {
    stepBy(heldArrow_ == QStyle::SC_SpinBoxUp ? 1 : -1);
}

void SpinEdit::releaseArrow() {
    arrowRepeat_.stop();
    heldArrow_ = QStyle::SC_None;
    pointerOnHeldArrow_ = false;
    update();
}

// A hidden or disabled field gets no release, so its repeat ends here.
void SpinEdit::hideEvent(QHideEvent* event) {
    QAbstractSpinBox::hideEvent(event);
    releaseArrow();
}

void SpinEdit::changeEvent(QEvent* event) {
    QAbstractSpinBox::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        releaseArrow();
}

// The held arrow looks pressed while the pointer is on it.
void SpinEdit::initStyleOption(QStyleOptionSpinBox* option) const {
    QAbstractSpinBox::initStyleOption(option);
    if (!pointerOnHeldArrow_)
        return;
    option->activeSubControls = heldArrow_;
    option->state |= QStyle::State_Sunken;
}
