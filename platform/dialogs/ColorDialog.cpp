// SPDX-License-Identifier: MIT
#include "platform/dialogs/ColorDialog.h"

#include <QList>

namespace {

QList<QColor> customColors() {
    QList<QColor> colors;
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        colors += QColorDialog::customColor(i);
    return colors;
}

void setCustomColors(const QList<QColor>& colors) {
    for (int i = 0; i < colors.size(); ++i)
        QColorDialog::setCustomColor(i, colors[i]);
}

QColorDialog* makeDialog(QWidget* parent) {
    // Qt brings back the custom colours of earlier runs; the program starts with none.
    [[maybe_unused]] static const bool cleared =
        (setCustomColors(QList<QColor>(QColorDialog::customCount(), Qt::white)), true);
    auto* dialog = new QColorDialog(parent);
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    return dialog;
}

} // namespace

std::optional<TColor> ColorDialog::exec(QWidget* parent) {
    QColorDialog& dialog = dialog_.get(parent, makeDialog);
    dialog.setCurrentColor(toQColor(color_));
    // Qt stores a custom colour as soon as it is added; a cancel takes it back.
    const QList<QColor> kept = customColors();
    if (dialog.exec() != QDialog::Accepted) {
        setCustomColors(kept);
        return std::nullopt;
    }
    color_ = fromQColor(dialog.selectedColor());
    return color_;
}
