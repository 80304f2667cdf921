#include "platform/dialogs/PictureDialog.h"

#include "platform/dialogs/PicturePreview.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QListView>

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

QComboBox* fileTypeBox(const QFileDialog& dialog) {
    return dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
}

QLineEdit* fileNameEdit(const QFileDialog& dialog) {
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Qt splits a filter's patterns at blanks only, so it gets them blank-separated
// (without a name, which it would only show) and its file-type box is relabelled.
void setFileTypes(QFileDialog& dialog, const QList<FileType>& types) {
    QStringList filters;
    for (const FileType& type : types)
        filters += type.patterns.join(u' ');
    dialog.setNameFilters(filters);
    for (int i = 0; i < types.size(); ++i)
        fileTypeBox(dialog)->setItemText(i, types[i].shown);
}

// The pane takes a column of its own right of the dialog's grid, from top to bottom.
void addPreview(QFileDialog& dialog) {
    auto* preview = new PicturePreview(&dialog);
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, &PicturePreview::showFile);
    // A typed name moves no current item, so it is previewed by hand.
    QObject::connect(fileNameEdit(dialog), &QLineEdit::textEdited, preview,
                     [&dialog, preview](const QString& name) {
                         preview->showFile(dialog.directory().absoluteFilePath(name));
                     });
}

// Qt selects the folder itself for an emptied name box while toggling off the
// file that was selected. When both are the first rows of their folders, the
// folder stays selected though it is shown as not, and joins the file typed
// next: the dialog then offers two paths and keeps Open disabled.
void selectNothingForAnEmptyName(QFileDialog& dialog) {
    QItemSelectionModel* selection =
        dialog.findChild<QListView*>(QStringLiteral("listView"))->selectionModel();
    // Connected after the dialog's own completion, so it runs after it.
    QObject::connect(fileNameEdit(dialog), &QLineEdit::textChanged, selection,
                     [selection](const QString& name) {
                         if (name.isEmpty())
                             selection->clearSelection();
                     });
}

} // namespace

std::optional<QString> PictureDialog::exec(QWidget* parent) {
    QFileDialog& dialog = dialog_.get(parent, [this](QWidget* owner) { return make(owner); });
    prepare(dialog);
    const int result = dialog.exec();
    // The kept dialog keeps no picture: its preview would hold a second copy of the one opened.
    dialog.findChild<PicturePreview*>()->showFile({});
    // Enter in the name box while its completion list shows leaves the list up
    // once the kept dialog has closed, swallowing the next click.
    if (QCompleter* completer = fileNameEdit(dialog)->completer())
        completer->popup()->hide();
    if (result != QDialog::Accepted)
        return std::nullopt;
    lastPath_ = dialog.selectedFiles().value(0);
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
    dialog.selectNameFilter(fileTypeBox(dialog)->itemText(0)); // found by its shown text
    dialog.findChild<QListView*>(QStringLiteral("listView"))->clearSelection();
    fileNameEdit(dialog)->clear();
    dialog.selectFile(lastPath_);
    // selectFile moves no current item either.
    dialog.findChild<PicturePreview*>()->showFile(lastPath_);
}

// The open dialog starts in "img" under the working folder (taken anew at each
// showing), or in the working folder itself while there is no such folder.
QString PictureDialog::initialFolder() const {
    const QDir current = QDir::current();
    const QString img = current.absoluteFilePath(QStringLiteral("img"));
    return kind_ == Open && QFileInfo(img).isDir() ? img : current.absolutePath();
}
