// SPDX-License-Identifier: MIT
#pragma once
// The font chooser: opens at the font last confirmed in it; before the first
// choice "Tahoma" with a character height of 11 pixels, regular, in the
// window text colour.

#include "platform/dialogs/FontChooser.h"
#include "platform/dialogs/LazyDialog.h"

#include <optional>

class FontDialog {
public:
    FontDialog();

    // Shows the chooser modally over parent; the chosen font, or nothing on cancel.
    std::optional<TFont> exec(QWidget* parent);

private:
    TFont font_;
    LazyDialog<FontChooser> chooser_;
};
