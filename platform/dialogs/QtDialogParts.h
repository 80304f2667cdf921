// SPDX-License-Identifier: MIT
#pragma once
// The parts of Qt's own file and font dialogs that the dialogs here refine,
// found by the object names Qt gives them. The names are no promise of Qt's:
// where a version names a part otherwise, the refinement that needs it is left
// out and the dialog works as Qt made it. The widget tests look for every one,
// so that a Qt that lacks one is seen at once.

#include <QString>

namespace qtDialogParts {

// The file dialog's file-type box (its entries are relabelled), name box
// (typed names are previewed) and list of files (its selection is cleared).
inline const QString fileTypeBox = QStringLiteral("fileTypeCombo");
inline const QString fileNameBox = QStringLiteral("fileNameEdit");
inline const QString fileList = QStringLiteral("listView");

// The font dialog's sample text, shown in the chosen colour.
inline const QString fontSample = QStringLiteral("qt_fontDialog_sampleEdit");

// Two parts are found by their place instead: the file dialog's grid layout,
// where the preview pane takes a column, and the font dialog's effects box,
// the box of its first check box, where the colour row goes.

} // namespace qtDialogParts
