// SPDX-License-Identifier: MIT
#include "platform/dialogs/FontDialog.h"

// Runs one kept chooser, loaded with the stored font before each showing; only a confirmed choice
// replaces that font, so a cancel changes nothing.
FontDialog::FontDialog() : font_{QFont(QStringLiteral("Tahoma")), clWindowText} {
    font_.font.setPixelSize(11);
}

std::optional<TFont> FontDialog::exec(QWidget* parent) {
    FontChooser& chooser =
        chooser_.get(parent, [](QWidget* owner) { return new FontChooser(owner); });
    chooser.setChoice(font_);
    if (chooser.exec() != QDialog::Accepted)
        return std::nullopt;
    font_ = chooser.choice();
    return font_;
}
