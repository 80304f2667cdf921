// SPDX-License-Identifier: MIT
#include "platform/widgets/PlatformStyle.h"

#include <QWidget>

int PlatformStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const {
    switch (hint) {
    case SH_ToolTip_WakeUpDelay:
        return hintPause;
    case SH_ToolTip_FallAsleepDelay:
        // While a hint is up, the pointer moving on to the next control shows that one at once.
        return hintHidePause;
    case SH_SpinBox_ClickAutoRepeatThreshold:
        return spinRepeatPause;
    case SH_SpinBox_ClickAutoRepeatRate:
        return spinRepeatInterval;
    case SH_SpinBox_StepModifier:
        return Qt::NoModifier; // a step is always one
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void PlatformStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    if (widget->toolTipDuration() < 0)
        widget->setToolTipDuration(hintHidePause);
}
