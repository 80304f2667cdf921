// SPDX-License-Identifier: MIT
#include "app/skin/MenuBarPress.h"

#include <QApplication>
#include <QMenuBar>
#include <QMouseEvent>

namespace {

class PressTrigger : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

QAction* commandItemAt(const QMenuBar& bar, const QMouseEvent& press) {
    QAction* item = bar.actionAt(press.position().toPoint());
    const bool command = item && !item->menu() && !item->isSeparator() && item->isEnabled();
    return press.button() == Qt::LeftButton && command ? item : nullptr;
}

bool PressTrigger::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    const auto* bar = qobject_cast<QMenuBar*>(watched);
    QAction* item = bar ? commandItemAt(*bar, *static_cast<QMouseEvent*>(event)) : nullptr;
    if (!item)
        return false;
    // A submenu opened from this bar hands the press on to it; it closes before the command runs.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    item->trigger();
    return true; // the bar never sees the press, so its release triggers nothing more
}

} // namespace

void actOnPressInMenuBars(QApplication& application) {
    application.installEventFilter(new PressTrigger(&application));
}
