// SPDX-License-Identifier: MIT
#include "platform/dialogs/PictureDialog.h"

#include "platform/dialogs/PicturePreview.h"
#include "platform/dialogs/QtDialogParts.h"
#include "platform/errors/Errors.h"
#include "platform/files/FileNames.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QListView>
#include <cerrno>

namespace {

struct FileType {
    QString shown; // the entry's text in the file-type box
    QStringList patterns;
};

// An entry shown as its name, a blank and its patterns in brackets.
FileType describedType(const QString& name, const QStringList& patterns) {
    return {name + QStringLiteral(" (") + patterns.join(u';') + u')', patterns};
}

// The types the picture class reads, the first one standing for all the others.
QList<FileType> openTypes() {
    const QList<std::pair<QString, QString>> types = {
        {QStringLiteral("JPEG Image File"), QStringLiteral("*.jpg")},
        {QStringLiteral("JPEG Image File"), QStringLiteral("*.jpeg")},
        {QStringLiteral("Bitmaps"), QStringLiteral("*.bmp")},
        {QStringLiteral("Icons"), QStringLiteral("*.ico")},
        {QStringLiteral("Enhanced Metafiles"), QStringLiteral("*.emf")},
        {QStringLiteral("Metafiles"), QStringLiteral("*.wmf")},
    };
    QStringList allPatterns;
    for (const auto& [name, pattern] : types)
        allPatterns += pattern;
    QList<FileType> entries{describedType(QStringLiteral("All"), allPatterns)};
    for (const auto& [name, pattern] : types)
        entries += describedType(name, {pattern});
    return entries;
}

// "BMP|*.bmp": the entry shows its name alone.
QList<FileType> saveTypes() {
    return {{QStringLiteral("BMP"), {QStringLiteral("*.bmp")}}};
}

// Qt's parts of the dialog (QtDialogParts.h), each null where this Qt has none.
QComboBox* fileTypeBox(const QFileDialog& dialog) {
    return dialog.findChild<QComboBox*>(qtDialogParts::fileTypeBox);
}

QLineEdit* fileNameBox(const QFileDialog& dialog) {
    return dialog.findChild<QLineEdit*>(qtDialogParts::fileNameBox);
}

QListView* fileList(const QFileDialog& dialog) {
    return dialog.findChild<QListView*>(qtDialogParts::fileList);
}

// The dialog has no pane where its layout had no room for one.
void showInPreview(const QFileDialog& dialog, const QString& path) {
    if (auto* pane = dialog.findChild<PicturePreview*>())
        pane->showFile(path);
}

// Enter in the name box while its completion list shows leaves the list up
// once the kept dialog has closed, swallowing the next click.
void hideCompletions(const QFileDialog& dialog) {
    const QLineEdit* name = fileNameBox(dialog);
    if (QCompleter* completer = name ? name->completer() : nullptr)
        completer->popup()->hide();
}

// Qt splits a filter's patterns at blanks only, so it gets them blank-separated
// (without a name, which it would only show) and its file-type box is relabelled.
void setFileTypes(QFileDialog& dialog, const QList<FileType>& types) {
    QStringList filters;
    for (const FileType& type : types)
        filters += type.patterns.join(u' ');
    dialog.setNameFilters(filters);
    if (QComboBox* box = fileTypeBox(dialog))
        for (int i = 0; i < types.size(); ++i)
            box->setItemText(i, types[i].shown);
}

// The entry selected at every showing, found by the text the box shows.
QString firstFileType(const QFileDialog& dialog) {
    const QComboBox* box = fileTypeBox(dialog);
    return box ? box->itemText(0) : dialog.nameFilters().value(0);
}

// The pane takes a column of its own right of the dialog's grid, from top to bottom.
void addPreview(QFileDialog& dialog) {
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid)
        return;
    auto* pane = new PicturePreview(&dialog);
    grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, pane, &PicturePreview::showFile);
    // A typed name moves no current item, so it is previewed by hand.
    if (QLineEdit* name = fileNameBox(dialog))
        QObject::connect(name, &QLineEdit::textEdited, pane, [&dialog, pane](const QString& typed) {
            pane->showFile(dialog.directory().absoluteFilePath(typed));
        });
}

// Qt selects the folder itself for an emptied name box while toggling off the
// file that was selected. When both are the first rows of their folders, the
// folder stays selected though it is shown as not, and joins the file typed
// next: the dialog then offers two paths and keeps Open disabled.
void selectNothingForAnEmptyName(QFileDialog& dialog) {
    QLineEdit* name = fileNameBox(dialog);
    QListView* list = fileList(dialog);
    if (!name || !list)
        return;
    QItemSelectionModel* selection = list->selectionModel();
    // Connected after the dialog's own completion, so it runs after it.
    QObject::connect(name, &QLineEdit::textChanged, selection, [selection](const QString& typed) {
        if (typed.isEmpty())
            selection->clearSelection();
    });
}

} // namespace

std::optional<QString> PictureDialog::exec(QWidget* parent) {
    QFileDialog& dialog = dialog_.get(parent, [this](QWidget* owner) { return make(owner); });
    prepare(dialog);
    const int result = dialog.exec();
    // The kept dialog keeps no picture: its preview would hold a second copy of the one opened.
    showInPreview(dialog, {});
    hideCompletions(dialog);
    if (result != QDialog::Accepted)
        return std::nullopt;
    lastPath_ = dialog.selectedFiles().value(0);
    // A name that could be another file's, whose bytes are not UTF-8, is
    // neither read nor written: either might be the wrong one.
    if (!namesOneFile(lastPath_))
        throw kind_ == Open ? cannotOpenFile(lastPath_, EILSEQ)
                            : cannotCreateFile(lastPath_, EILSEQ);
    return lastPath_;
}

QFileDialog* PictureDialog::make(QWidget* parent) const {
    auto* dialog = new QFileDialog(parent);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // Names and icons only, as the classic dialog lists them, whatever view the
    // dialog's settings bring back.
    dialog->setViewMode(QFileDialog::List);
    // A typed name of a file that does not exist is taken: Open reports it.
    dialog->setFileMode(QFileDialog::AnyFile);
    if (kind_ == Save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setDefaultSuffix(QStringLiteral("bmp"));
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    }
    setFileTypes(*dialog, kind_ == Open ? openTypes() : saveTypes());
    addPreview(*dialog);
    selectNothingForAnEmptyName(*dialog);
    return dialog;
}

// Every showing starts afresh: initial folder, first file type, and the file
// last confirmed (selectFile moves to its folder), whatever the last showing left.
void PictureDialog::prepare(QFileDialog& dialog) const {
    dialog.setDirectory(initialFolder());
    dialog.selectNameFilter(firstFileType(dialog));
    if (QListView* list = fileList(dialog))
        list->clearSelection();
    if (QLineEdit* name = fileNameBox(dialog))
        name->clear();
    dialog.selectFile(lastPath_);
    // selectFile moves no current item either.
    showInPreview(dialog, lastPath_);
}

// The open dialog starts in "img" under the working folder (taken anew at each
// showing), or in the working folder itself while there is no such folder.
QString PictureDialog::initialFolder() const {
    const QDir current = QDir::current();
    const QString img = current.absoluteFilePath(QStringLiteral("img"));
    return kind_ == Open && QFileInfo(img).isDir() ? img : current.absolutePath();
}
