// SPDX-License-Identifier: MIT
#pragma once
// The colour chooser: opens at the colour last confirmed in it (black the
// first time); the custom colours the user defines stay for the run, kept
// only when the user confirms.

#include "platform/dialogs/LazyDialog.h"
#include "platform/raster/Color.h"

#include <QColorDialog>
#include <optional>

class ColorDialog {
public:
    // Shows the chooser modally over parent; the chosen colour, or nothing on cancel.
    std::optional<TColor> exec(QWidget* parent);

private:
    TColor color_ = clBlack;
    LazyDialog<QColorDialog> dialog_;
};
