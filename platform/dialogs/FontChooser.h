// SPDX-License-Identifier: MIT
#pragma once
// Qt's font dialog with the colour row of the classic font chooser's effects:
// one of the sixteen classic colours for the text.

#include "platform/raster/Font.h"

#include <QFontDialog>

class QComboBox;

class FontChooser : public QFontDialog {
    Q_OBJECT
public:
    explicit FontChooser(QWidget* parent = nullptr);

    // Sizes are shown in points and handed back in pixels, as the drawing
    // measures them.
    void setChoice(const TFont& font);
    // The face, size and style shown; the colour of setChoice unless the user
    // picked another.
    TFont choice() const;

private:
    TColor shownColor() const;
    void showSampleColor();

    QComboBox* colorBox_;
    TColor givenColor_ = clWindowText;
    int givenIndex_ = -1;
};
