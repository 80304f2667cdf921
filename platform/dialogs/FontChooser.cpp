// SPDX-License-Identifier: MIT
#include "platform/dialogs/FontChooser.h"

#include "platform/dialogs/QtDialogParts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

namespace {

// Adds a text colour row to Qt's font dialog and converts between the program's pixel sizes and
// the dialog's point sizes. setChoice loads a font and its colour, and choice reads the user's
// selection back. The given colour and its index in the box are kept between the two, so that a
// colour left alone returns exactly as it came. A change in the box also recolours the dialog's
// sample text.
struct NamedColor {
    TColor color;
    const char* name;
};

// Red is the low byte: 0x0000FF is red, 0xFF0000 blue.
const NamedColor namedColors[] = {
    {0x000000, "Черный"},       {0x000080, "Бордовый"},    {0x008000, "Зеленый"},
    {0x008080, "Оливковый"},    {0x800000, "Темно-синий"}, {0x800080, "Фиолетовый"},
    {0x808000, "Сине-зеленый"}, {0x808080, "Серый"},       {0xC0C0C0, "Серебряный"},
    {0x0000FF, "Красный"},      {0x00FF00, "Лайм"},        {0x00FFFF, "Желтый"},
    {0xFF0000, "Синий"},        {0xFF00FF, "Фуксия"},      {0xFFFF00, "Морская волна"},
    {0xFFFFFF, "Белый"},
};

QComboBox* makeColorBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("fontColorBox"));
    for (const NamedColor& entry : namedColors) {
        QPixmap swatch(24, 12);
        swatch.fill(toQColor(entry.color));
        box->addItem(swatch, QString::fromUtf8(entry.name), entry.color);
    }
    return box;
}

// The dialog knows only installed faces at whole point sizes: a face the
// system substitutes ("Tahoma") is shown as its substitute.
QFont shownFont(const QFont& font) {
    const QFontInfo info(font);
    QFont shown = QFontDatabase::font(info.family(), info.styleName(), info.pointSize());
    // Underline and strike-out are no part of a style name, so they are carried over separately.
    shown.setUnderline(font.underline());
    shown.setStrikeOut(font.strikeOut());
    return shown;
}

// The effects box is the one holding the strike-out and underline boxes; null
// where this Qt's dialog has none such (QtDialogParts.h).
QBoxLayout* effectsLayout(const QFontDialog& dialog) {
    const QCheckBox* strikeOut = dialog.findChild<QCheckBox*>();
    return strikeOut ? qobject_cast<QBoxLayout*>(strikeOut->parentWidget()->layout()) : nullptr;
}

} // namespace

FontChooser::FontChooser(QWidget* parent) : QFontDialog(parent), colorBox_(makeColorBox(this)) {
    setOption(QFontDialog::DontUseNativeDialog);
    connect(colorBox_, &QComboBox::currentIndexChanged, this, &FontChooser::showSampleColor);
    QBoxLayout* effects = effectsLayout(*this);
    if (!effects) {
        // No row to show it in: the font keeps the colour it was given.
        colorBox_->hide();
        return;
    }
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Ц&вет:"));
    label->setBuddy(colorBox_);
    row->addWidget(label);
    row->addWidget(colorBox_, 1);
    effects->addLayout(row);
}

void FontChooser::setChoice(const TFont& font) {
    setCurrentFont(shownFont(font.font));
    givenColor_ = font.color;
    // -1 for a colour outside the table, which leaves the box without a selection. Both given
    // fields must be set before setCurrentIndex, whose signal makes showSampleColor read them.
    givenIndex_ = colorBox_->findData(colorToRgb(font.color));
    colorBox_->setCurrentIndex(givenIndex_);
    // An unchanged index sends no signal, as when two unlisted colours follow each other, both at
    // -1.
    showSampleColor();
}

TFont FontChooser::choice() const {
    QFont font = currentFont();
    // The point size is read first, since setPixelSize discards it.
    font.setPixelSize(pointsToPixels(font.pointSizeF()));
    return {font, shownColor()};
}

// Compares indexes, not colours: with an unlisted colour both are -1, and the given value comes
// back instead of empty item data.
TColor FontChooser::shownColor() const {
    return colorBox_->currentIndex() == givenIndex_ ? givenColor_
                                                    : colorBox_->currentData().value<TColor>();
}

void FontChooser::showSampleColor() {
    auto* sample = findChild<QLineEdit*>(qtDialogParts::fontSample);
    if (!sample)
        return;
    QPalette palette = sample->palette();
    palette.setColor(QPalette::Text, toQColor(shownColor()));
    sample->setPalette(palette);
}
