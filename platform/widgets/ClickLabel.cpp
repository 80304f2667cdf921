// SPDX-License-Identifier: MIT
#include "platform/widgets/ClickLabel.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// The label as a screen reader reads it, a picture or a text as Qt reads any label, and with
// the "Press" action that clicks it.
// The role follows what the label shows now: a picture may come after the interface is made.
class AccessibleClickLabel : public QAccessibleWidget {
public:
    explicit AccessibleClickLabel(ClickLabel* label) : QAccessibleWidget(label) {}

    QAccessible::Role role() const override {
        return label()->pixmap().isNull() ? QAccessible::StaticText : QAccessible::Graphic;
    }

    QString text(QAccessible::Text which) const override {
        const QString text = QAccessibleWidget::text(which);
        return which == QAccessible::Name && text.isEmpty() ? label()->text() : text;
    }

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    // The click comes once the screen reader has its answer: a click that opens a modal
    // window returns only when that window closes.
    void doAction(const QString& action) override {
        if (action == pressAction())
            QMetaObject::invokeMethod(label(), &ClickLabel::clicked, Qt::QueuedConnection);
        else
            QAccessibleWidget::doAction(action);
    }

private:
    ClickLabel* label() const { return static_cast<ClickLabel*>(widget()); }
};

QAccessibleInterface* accessibleClickLabel(const QString& className, QObject* object) {
    auto* label = qobject_cast<ClickLabel*>(object);
    return label && className == QLatin1String(ClickLabel::staticMetaObject.className())
               ? new AccessibleClickLabel(label)
               : nullptr;
}

void installAccessibleClickLabel() {
    QAccessible::installFactory(accessibleClickLabel);
}
Q_CONSTRUCTOR_FUNCTION(installAccessibleClickLabel)

bool isActivationKey(const QKeyEvent& key) {
    const bool plain = (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    return plain && !key.isAutoRepeat() &&
           (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter ||
            key.key() == Qt::Key_Space);
}

} // namespace

void ClickLabel::mousePressEvent(QMouseEvent* event) {
    // Taking the press keeps the release coming here, wherever the pointer goes meanwhile.
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// Enter clicks as it goes down, Space as it comes up, as on a push button.
void ClickLabel::keyPressEvent(QKeyEvent* event) {
    if (!isActivationKey(*event)) {
        QLabel::keyPressEvent(event);
        return;
    }
    if (event->key() != Qt::Key_Space)
        emit clicked();
}

void ClickLabel::keyReleaseEvent(QKeyEvent* event) {
    if (!isActivationKey(*event)) {
        QLabel::keyReleaseEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Space)
        emit clicked();
}
