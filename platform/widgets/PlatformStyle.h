// SPDX-License-Identifier: MIT
#pragma once
// The application-wide timing of hints and spin-edit arrows, laid over
// whatever style draws the controls: new PlatformStyle(QStyleFactory::create("Fusion")).
// A style sheet set on the application later still asks this style for them.

#include <QProxyStyle>

class PlatformStyle : public QProxyStyle {
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    static constexpr int hintPause = 500;      // rest on a control before its hint shows
    static constexpr int hintHidePause = 2500; // how long a hint stays
    static constexpr int spinRepeatPause = 400;
    static constexpr int spinRepeatInterval = 100;

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

    // Gives every control the hint lifetime unless it has one of its own.
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
};
