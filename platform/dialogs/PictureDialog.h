// SPDX-License-Identifier: MIT
#pragma once
// The picture-open and picture-save dialogs: a file dialog with a preview pane
// beside the file list. Each remembers the file last confirmed in it and
// offers it again at its next showing.

#include "platform/dialogs/LazyDialog.h"

#include <QFileDialog>
#include <QString>
#include <optional>

class PicturePreview;

class PictureDialog {
public:
    enum Kind { Open, Save };
    explicit PictureDialog(Kind kind = Open) : kind_(kind) {}

    // Shows the dialog modally over parent; the chosen file's full path, or
    // nothing when the user cancels. "Cannot open file" or "Cannot create
    // file" where the chosen name may stand for another file too.
    std::optional<QString> exec(QWidget* parent);

private:
    QFileDialog* make(QWidget* parent) const;
    void prepare(QFileDialog& dialog) const;
    QString initialFolder() const;

    Kind kind_;
    QString lastPath_;
    LazyDialog<QFileDialog> dialog_;
};
