// SPDX-License-Identifier: MIT
// The picture-open and picture-save dialogs: file types, initial folder and
// file, typed names, and the preview pane.

#include "platform/dialogs/PictureDialog.h"

#include "platform/bmp/BmpCodec.h"
#include "platform/dialogs/PicturePreview.h"
#include "platform/dialogs/QtDialogParts.h"
#include "platform/errors/Errors.h"
#include "platform/files/FileNames.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/Pictures.h"
#include "tests/widget/DialogDriver.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString workPath(const QString& name) {
    return QDir::current().absoluteFilePath(name);
}

QLineEdit* nameEdit(QFileDialog& dialog) {
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

QComboBox* typeBox(QFileDialog& dialog) {
    return dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
}

QStringList typeTexts(QFileDialog& dialog) {
    QStringList texts;
    for (int i = 0; i < typeBox(dialog)->count(); ++i)
        texts += typeBox(dialog)->itemText(i);
    return texts;
}

// The part of Qt's dialog named name, or renamed by RenamedQtPart.
template <class Part> Part* findRenamedOrNot(QObject& dialog, const QString& name) {
    Part* part = dialog.findChild<Part*>(name);
    return part ? part : dialog.findChild<Part*>(RenamedQtPart::renamed(name));
}

// The names the file list shows for the current folder.
QStringList listedNames(QFileDialog& dialog) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    const QModelIndex folder = model->index(dialog.directory().absolutePath());
    QStringList names;
    for (int row = 0; row < model->rowCount(folder); ++row)
        names += model->index(row, 0, folder).data().toString();
    names.sort();
    return names;
}

// As a click on the file in the list does it.
void clickFile(QFileDialog& dialog, const QString& path) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    dialog.findChild<QListView*>(QStringLiteral("listView"))->setCurrentIndex(model->index(path));
}

// As a click on the dialog's Open or Save button does it (a disabled one does nothing).
void confirm(QFileDialog& dialog) {
    const auto which = dialog.acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open
                                                                      : QDialogButtonBox::Save;
    dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(which)->click();
}

void typeAndConfirm(QFileDialog& dialog, const QString& name) {
    nameEdit(dialog)->setText(name);
    confirm(dialog);
}

// As users replace the name: all of it selected and erased, the new one typed key by key.
void retype(QFileDialog& dialog, const QString& name) {
    QLineEdit* edit = nameEdit(dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, name);
}

// The row of a file or folder among the ones the file list knows in its folder.
int listRow(QFileDialog& dialog, const QString& path) {
    return dialog.findChild<QFileSystemModel*>()->index(path).row();
}

QString previewLabel(QFileDialog& dialog) {
    return dialog.findChild<QLabel*>(QStringLiteral("pictureLabel"))->text();
}

// The size of the picture previewed; invalid when there is none.
QSize previewSize(QFileDialog& dialog) {
    const QImage& picture = dialog.findChild<PictureView*>()->picture();
    return picture.isNull() ? QSize() : picture.size();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void writeImage(const QString& path, QSize size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(path, format));
}

const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);

// 2 by 2 at 24 bits, bottom row first: red, green; blue, white.
const QByteArray rows2x2 = QByteArray::fromHex("0000ff 00ff00 0000 ff0000 ffffff 0000");

// BMP files that Qt's reader shows as nothing or as something else than Open
// places, with what Open places.
struct BmpVariant {
    const char* file;
    QByteArray bytes;
    QImage placed;
};

QList<BmpVariant> bmpVariants() {
    QByteArray table300 = QByteArray::fromHex("0000ff00 00ff0000");
    table300 += QByteArray(298 * 4, '\x40');
    return {
        {"short-header.bmp", bmpBytes({.pixelOffset = 30, .headerSize = 16}, rows2x2),
         picture({{blue, white}, {red, green}})},
        {"offset-past-the-end.bmp", bmpBytes({.pixelOffset = 0x10000}, rows2x2),
         picture({{blue, white}, {red, green}})},
        {"gap-read-as-pixels.bmp", bmpBytes({.pixelOffset = 58}, "\xff\xff\xff\x00" + rows2x2),
         picture({{black, blue}, {white, red}})},
        {"missing-rows.bmp",
         bmpBytes({.width = 3, .height = 3}, QByteArray::fromHex("0000ff 00ff00 ff0000")),
         picture({{black, black, black}, {black, black, black}, {red, green, blue}})},
        {"bitfields-56.bmp",
         bmpBytes(
             {.headerSize = 56, .depth = 32, .compression = 3, .masks = {0xFF0000, 0xFF00, 0xFF}},
             QByteArray::fromHex("0000ff00 00ff0000 ff000000 ffffff00")),
         picture({{blue, white}, {red, green}})},
        {"table-of-300.bmp",
         bmpBytes({.depth = 8, .colorCount = 300},
                  table300 + QByteArray::fromHex("00010000 01000000")),
         picture({{green, red}, {red, green}})},
    };
}

} // namespace

class PictureDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void openFileTypes();
    void openFolderEveryShowing();
    void openTypedNameAndNextShowing();
    void openRetypedName_data();
    void openRetypedName();
    void openNameTypedOverAClickedFile();
    void previewOfAFile_data();
    void previewOfAFile();
    void previewOfABmpFileIsWhatOpenPlaces_data();
    void previewOfABmpFileIsWhatOpenPlaces();
    void previewOfTheInitialFile();
    void previewWindow_data();
    void previewWindow();
    void previewFitsItsPane_data();
    void previewFitsItsPane();
    void layoutKeepsStillAsTheSelectionChanges();
    void saveForm();
    void nameThatIsNotUtf8_data();
    void nameThatIsNotUtf8();
    void qtHasThePartsTheDialogRefines();
    void openWithoutOneOfQtsParts_data();
    void openWithoutOneOfQtsParts();

private:
    QTemporaryDir work_;
    QString startFolder_;
};

// A working folder with an "img" folder of pictures and other files, and
// a folder "other" beside it.
void PictureDialogTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true); // Qt's dialog settings stay out of the user's
    QVERIFY(work_.isValid());
    startFolder_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work_.path()));
    QVERIFY(QDir().mkpath(QStringLiteral("img")));
    QVERIFY(QDir().mkpath(QStringLiteral("other")));
    writeImage(workPath("img/pic.bmp"), {3, 2}, "BMP");
    writeImage(workPath("img/pic.jpg"), {5, 4}, "JPG");
    writeImage(workPath("img/pic.jpeg"), {6, 5}, "JPG");
    writeImage(workPath("img/pic.ico"), {16, 16}, "ICO");
    writeImage(workPath("img/bitmap-named.jpg"), {7, 7}, "BMP");
    writeImage(workPath("img/pic.png"), {8, 8}, "PNG");
    writeFile(workPath("img/pic.emf"), QByteArray(64, '\1'));
    writeFile(workPath("img/pic.wmf"), QByteArray(64, '\1'));
    writeFile(workPath("img/notes.txt"), "not a picture");
    writeImage(workPath("other/x.bmp"), {9, 3}, "BMP");
    writeImage(workPath("other/large.bmp"), {1500, 1000}, "BMP");
    writeImage(workPath("other/large.jpg"), {1500, 1000}, "JPG");
    // 40000 pixels wide, its one row missing: a picture of a long size label, read in a moment.
    writeFile(workPath("other/wide.bmp"), bmpBytes({.width = 40000, .height = 1}));
    QVERIFY(QDir().mkpath(QStringLiteral("lone/img")));
    writeImage(workPath("lone/img/a.bmp"), {2, 2}, "BMP");
    writeImage(workPath("lone/img/b.bmp"), {2, 2}, "BMP");
    QVERIFY(QDir().mkpath(QStringLiteral("variants")));
    for (const BmpVariant& variant : bmpVariants())
        writeFile(workPath(QStringLiteral("variants/") + variant.file), variant.bytes);
}

void PictureDialogTest::cleanupTestCase() {
    QDir::setCurrent(startFolder_);
}

// A test that moves to another working folder is back in the usual one after it.
void PictureDialogTest::cleanup() {
    QVERIFY(QDir::setCurrent(work_.path()));
}

// Seven entries shown with semicolons, "All" selected at every showing, and
// each entry listing what its patterns say.
void PictureDialogTest::openFileTypes() {
    PictureDialog open;
    whenShown<QFileDialog>([](QFileDialog& dialog) {
        QCOMPARE(typeTexts(dialog), (QStringList{
                                        "All (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)",
                                        "JPEG Image File (*.jpg)",
                                        "JPEG Image File (*.jpeg)",
                                        "Bitmaps (*.bmp)",
                                        "Icons (*.ico)",
                                        "Enhanced Metafiles (*.emf)",
                                        "Metafiles (*.wmf)",
                                    }));
        QCOMPARE(typeBox(dialog)->currentIndex(), 0);
        QTRY_COMPARE(listedNames(dialog),
                     (QStringList{"bitmap-named.jpg", "pic.bmp", "pic.emf", "pic.ico", "pic.jpeg",
                                  "pic.jpg", "pic.wmf"}));
        dialog.selectNameFilter("Bitmaps (*.bmp)");
        QTRY_COMPARE(listedNames(dialog), QStringList{"pic.bmp"});
        // The pane stands beside the file list.
        const QRect list = dialog.findChild<QSplitter*>()->geometry();
        const QRect pane = dialog.findChild<PicturePreview*>()->geometry();
        QVERIFY(pane.left() > list.right());
        QVERIFY(pane.top() <= list.top() && pane.bottom() >= list.bottom());
        dialog.reject();
    });
    QCOMPARE(open.exec(nullptr), std::nullopt);

    whenShown<QFileDialog>([](QFileDialog& dialog) {
        QCOMPARE(typeBox(dialog)->currentIndex(), 0);
        QTRY_COMPARE(listedNames(dialog).size(), 7);
        dialog.reject();
    });
    QCOMPARE(open.exec(nullptr), std::nullopt);
}

// "img" under the working folder as it is at each showing, whatever the user
// browsed to before; the working folder itself while it has no "img".
void PictureDialogTest::openFolderEveryShowing() {
    PictureDialog open;
    const auto startsIn = [&open](const QString& folder) {
        whenShown<QFileDialog>([folder](QFileDialog& dialog) {
            QCOMPARE(dialog.directory().absolutePath(), folder);
            dialog.setDirectory(workPath("other"));
            dialog.reject();
        });
        QCOMPARE(open.exec(nullptr), std::nullopt);
    };
    startsIn(workPath("img"));
    startsIn(workPath("img"));
    QVERIFY(QDir::setCurrent(workPath("other")));
    QVERIFY(QDir().mkpath("img"));
    startsIn(workPath("img"));
    QVERIFY(QDir().rmdir("img"));
    startsIn(QDir::currentPath());
}

// A name of no existing file is taken; the next showing starts with the full
// path confirmed last (in its folder), a cancelled showing changes nothing.
void PictureDialogTest::openTypedNameAndNextShowing() {
    PictureDialog open;
    whenShown<QFileDialog>([](QFileDialog& dialog) { typeAndConfirm(dialog, "missing.bmp"); });
    QCOMPARE(open.exec(nullptr), workPath("img/missing.bmp"));

    whenShown<QFileDialog>([](QFileDialog& dialog) {
        QCOMPARE(nameEdit(dialog)->text(), "missing.bmp");
        QCOMPARE(dialog.selectedFiles(), QStringList{workPath("img/missing.bmp")});
        typeAndConfirm(dialog, workPath("other/x.bmp"));
    });
    QCOMPARE(open.exec(nullptr), workPath("other/x.bmp"));

    whenShown<QFileDialog>([](QFileDialog& dialog) {
        QCOMPARE(dialog.directory().absolutePath(), workPath("other"));
        QCOMPARE(nameEdit(dialog)->text(), "x.bmp");
        nameEdit(dialog)->setText("cancelled.bmp");
        dialog.reject();
    });
    QCOMPARE(open.exec(nullptr), std::nullopt);

    whenShown<QFileDialog>([](QFileDialog& dialog) { confirm(dialog); });
    QCOMPARE(open.exec(nullptr), workPath("other/x.bmp"));
}

void PictureDialogTest::openRetypedName_data() {
    QTest::addColumn<QString>("confirmed");
    QTest::addColumn<QString>("typed");
    QTest::newRow("first listed, then another file") << "a.bmp"
                                                     << "b.bmp";
    QTest::newRow("first listed, then a name of no file") << "a.bmp"
                                                          << "missing.bmp";
    QTest::newRow("another file, then the first listed") << "b.bmp"
                                                         << "a.bmp";
    QTest::newRow("a name of no file, then a file") << "missing.bmp"
                                                    << "b.bmp";
}

// A name typed over the one a showing starts with is taken, whichever was
// confirmed before. In "lone", whose only folder is "img", the list knows
// "img" first in its folder as it knows "a.bmp" first in "img".
void PictureDialogTest::openRetypedName() {
    QFETCH(QString, confirmed);
    QFETCH(QString, typed);
    QVERIFY(QDir::setCurrent(workPath("lone")));
    PictureDialog open;
    whenShown<QFileDialog>([&](QFileDialog& dialog) { typeAndConfirm(dialog, confirmed); });
    QCOMPARE(open.exec(nullptr), workPath("img/" + confirmed));

    whenShown<QFileDialog>([&](QFileDialog& dialog) {
        QTRY_COMPARE(listRow(dialog, workPath("img/a.bmp")), 0);
        QCOMPARE(listRow(dialog, workPath("img")), 0);
        retype(dialog, typed);
        QTest::keyClick(nameEdit(dialog), Qt::Key_Return);
    });
    QCOMPARE(open.exec(nullptr), workPath("img/" + typed));
}

// The same for the first listed file clicked in the list on the same showing.
void PictureDialogTest::openNameTypedOverAClickedFile() {
    QVERIFY(QDir::setCurrent(workPath("lone")));
    PictureDialog open;
    whenShown<QFileDialog>([](QFileDialog& dialog) {
        QTRY_COMPARE(listRow(dialog, workPath("img/a.bmp")), 0);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.findChild<QListView*>("listView")->setFocus(); // as the click gives it
        clickFile(dialog, workPath("img/a.bmp"));
        QCOMPARE(nameEdit(dialog)->text(), "a.bmp");
        retype(dialog, "b.bmp");
        QTest::keyClick(nameEdit(dialog), Qt::Key_Return);
    });
    QCOMPARE(open.exec(nullptr), workPath("img/b.bmp"));
}

void PictureDialogTest::previewOfAFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QSize>("size");
    QTest::newRow("bmp") << "pic.bmp"
                         << " (3x2)" << QSize(3, 2);
    QTest::newRow("jpg") << "pic.jpg"
                         << " (5x4)" << QSize(5, 4);
    QTest::newRow("jpeg") << "pic.jpeg"
                          << " (6x5)" << QSize(6, 5);
    QTest::newRow("ico") << "pic.ico"
                         << " (16x16)" << QSize(16, 16);
    QTest::newRow("emf, no reader") << "pic.emf"
                                    << "Picture:" << QSize();
    QTest::newRow("wmf, no reader") << "pic.wmf"
                                    << "Picture:" << QSize();
    QTest::newRow("not a picture") << "notes.txt"
                                   << "Picture:" << QSize();
    QTest::newRow("read by its extension") << "bitmap-named.jpg"
                                           << "Picture:" << QSize();
}

// Clicked in the list or typed into the name box, the file is previewed.
void PictureDialogTest::previewOfAFile() {
    QFETCH(QString, file);
    QFETCH(QString, label);
    QFETCH(QSize, size);
    PictureDialog open;
    whenShown<QFileDialog>([&](QFileDialog& dialog) {
        QCOMPARE(previewLabel(dialog), "Picture:");
        clickFile(dialog, workPath("img/" + file));
        QCOMPARE(previewLabel(dialog), label);
        QCOMPARE(previewSize(dialog), size);
        QCOMPARE(dialog.findChild<QPushButton*>("previewButton")->isEnabled(), size.isValid());

        clickFile(dialog, workPath("img"));
        QCOMPARE(previewLabel(dialog), "Picture:");
        nameEdit(dialog)->clear();
        QTest::keyClicks(nameEdit(dialog), file);
        QCOMPARE(previewLabel(dialog), label);
        QCOMPARE(previewSize(dialog), size);
        dialog.reject();
    });
    QCOMPARE(open.exec(nullptr), std::nullopt);
}

void PictureDialogTest::previewOfABmpFileIsWhatOpenPlaces_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QImage>("placed");
    for (const BmpVariant& variant : bmpVariants())
        QTest::newRow(variant.file) << QString::fromLatin1(variant.file) << variant.placed;
}

void PictureDialogTest::previewOfABmpFileIsWhatOpenPlaces() {
    QFETCH(QString, file);
    QFETCH(QImage, placed);
    const QString path = workPath("variants/" + file);
    QCOMPARE(readBmpFile(path), placed);
    PictureDialog open;
    whenShown<QFileDialog>([&](QFileDialog& dialog) {
        dialog.setDirectory(workPath("variants"));
        clickFile(dialog, path);
        QCOMPARE(previewLabel(dialog),
                 QStringLiteral(" (%1x%2)").arg(placed.width()).arg(placed.height()));
        QCOMPARE(dialog.findChild<PictureView*>()->picture(), placed);
        dialog.reject();
    });
    QCOMPARE(open.exec(nullptr), std::nullopt);
}

// The file a showing starts with is previewed before the user does anything.
void PictureDialogTest::previewOfTheInitialFile() {
    PictureDialog open;
    whenShown<QFileDialog>([](QFileDialog& dialog) { typeAndConfirm(dialog, "pic.jpg"); });
    QCOMPARE(open.exec(nullptr), workPath("img/pic.jpg"));
    whenShown<QFileDialog>([](QFileDialog& dialog) {
        QCOMPARE(previewLabel(dialog), " (5x4)");
        typeAndConfirm(dialog, "missing.bmp");
    });
    QCOMPARE(open.exec(nullptr), workPath("img/missing.bmp"));
    whenShown<QFileDialog>([](QFileDialog& dialog) {
        QCOMPARE(previewLabel(dialog), "Picture:");
        dialog.reject();
    });
    QCOMPARE(open.exec(nullptr), std::nullopt);
}

void PictureDialogTest::previewWindow_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("inThePane");
    QTest::newRow("small") << "img/pic.jpeg" << QSize(6, 5) << QSize(6, 5);
    QTest::newRow("large bmp") << "other/large.bmp" << QSize(1500, 1000) << QSize(500, 334);
    QTest::newRow("large jpg") << "other/large.jpg" << QSize(1500, 1000) << QSize(512, 341);
}

// The pane shows a large picture cut down to its room, its size in the label
// all the same; "Preview" shows the whole picture in a window of its own.
void PictureDialogTest::previewWindow() {
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(QSize, inThePane);
    PictureDialog open;
    whenShown<QFileDialog>([&](QFileDialog& dialog) {
        clickFile(dialog, workPath(file));
        QCOMPARE(previewLabel(dialog),
                 QStringLiteral(" (%1x%2)").arg(size.width()).arg(size.height()));
        QCOMPARE(previewSize(dialog), inThePane);
        bool windowShown = false;
        whenShown<QDialog>([&windowShown, size](QDialog& window) {
            windowShown = true;
            QCOMPARE(window.windowTitle(), "Preview");
            const auto* view = window.findChild<PictureView*>();
            QCOMPARE(view->picture().size(), size);
            QVERIFY(view->contentsRect().width() >= std::min(size.width(), 100) &&
                    view->contentsRect().height() >= std::min(size.height(), 100));
            window.reject();
        });
        dialog.findChild<QPushButton*>("previewButton")->click();
        QVERIFY(windowShown);
        dialog.reject();
    });
    QCOMPARE(open.exec(nullptr), std::nullopt);
}

void PictureDialogTest::previewFitsItsPane_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("smaller") << QSize(30, 20) << QSize(30, 20);
    QTest::newRow("too wide") << QSize(200, 20) << QSize(100, 10);
    QTest::newRow("too tall") << QSize(20, 160) << QSize(10, 80);
    QTest::newRow("too large both ways") << QSize(400, 160) << QSize(100, 40);
}

// A picture larger than the pane of 100x80 in either direction is shrunk to fit it, keeping
// its proportions; a smaller one shows at its own size.
void PictureDialogTest::previewFitsItsPane() {
    QFETCH(QSize, picture);
    QFETCH(QSize, shown);
    PictureView view;
    view.resize(QSize(100, 80).grownBy(view.contentsMargins()));
    QImage red(picture, QImage::Format_RGB32);
    red.fill(Qt::red);
    view.setPicture(red);
    const QImage painted = view.grab().toImage();
    QRect redPart;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            if (painted.pixel(x, y) == qRgb(255, 0, 0))
                redPart |= QRect(x, y, 1, 1);
    QCOMPARE(redPart.size(), shown);
}

// Whatever the preview's label says, the pane keeps its place and width, and
// the file list and name box beside it keep theirs; the label is not cut.
void PictureDialogTest::layoutKeepsStillAsTheSelectionChanges() {
    PictureDialog open;
    whenShown<QFileDialog>([](QFileDialog& dialog) {
        const auto places = [&dialog] {
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            return QList<QRect>{dialog.findChild<PicturePreview*>()->geometry(),
                                dialog.findChild<QSplitter*>()->geometry(),
                                nameEdit(dialog)->geometry()};
        };
        const QList<QRect> first = places();
        const QStringList files{"img/pic.ico", "img/pic.emf", "img/pic.bmp", "other/wide.bmp"};
        for (const QString& file : files) {
            dialog.setDirectory(QFileInfo(workPath(file)).path());
            QTRY_VERIFY2(listRow(dialog, workPath(file)) >= 0, qPrintable(file));
            clickFile(dialog, workPath(file));
            QCOMPARE(places(), first);
            const auto* label = dialog.findChild<QLabel*>(QStringLiteral("pictureLabel"));
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        }
        QCOMPARE(previewLabel(dialog), " (40000x1)");
        dialog.reject();
    });
    QCOMPARE(open.exec(nullptr), std::nullopt);
}

// One type, the working folder, "bmp" added to a name without an extension,
// no question before replacing a file, and the path saved last offered next.
void PictureDialogTest::saveForm() {
    PictureDialog save(PictureDialog::Save);
    whenShown<QFileDialog>([](QFileDialog& dialog) {
        QCOMPARE(typeTexts(dialog), QStringList{"BMP"});
        QCOMPARE(dialog.directory().absolutePath(), QDir::currentPath());
        QVERIFY(dialog.findChild<PicturePreview*>());
        typeAndConfirm(dialog, "drawing");
    });
    QCOMPARE(save.exec(nullptr), workPath("drawing.bmp"));
    writeFile(workPath("drawing.bmp"), "BM");

    bool asked = false;
    QTimer questionWatch;
    QObject::connect(&questionWatch, &QTimer::timeout, [&asked] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = true;
            box->reject();
        }
    });
    questionWatch.start(10);
    whenShown<QFileDialog>([](QFileDialog& dialog) {
        QCOMPARE(nameEdit(dialog)->text(), "drawing.bmp");
        confirm(dialog);
    });
    QCOMPARE(save.exec(nullptr), workPath("drawing.bmp"));
    QVERIFY(!asked);

    whenShown<QFileDialog>([](QFileDialog& dialog) { typeAndConfirm(dialog, "drawing.jpg"); });
    QCOMPARE(save.exec(nullptr), workPath("drawing.jpg"));
}

void PictureDialogTest::nameThatIsNotUtf8_data() {
    QTest::addColumn<PictureDialog::Kind>("kind");
    QTest::newRow("open") << PictureDialog::Open;
    QTest::newRow("save") << PictureDialog::Save;
}

// The file p\xff.bmp, whose name is not UTF-8, is the one that Qt calls
// "p\uFFFD.bmp", as a file of that very name: once it is in the folder, that
// name is taken for neither, and the error says why. Before, the name is that
// file's.
void PictureDialogTest::nameThatIsNotUtf8() {
    QFETCH(PictureDialog::Kind, kind);
    const QString folder = workPath(QStringLiteral("bytes-%1").arg(int(kind)));
    QVERIFY(QDir().mkpath(folder));
    const QString shown = folder + QStringLiteral("/p\uFFFD.bmp");
    const auto choose = [&folder](QFileDialog& dialog) {
        dialog.setDirectory(folder);
        typeAndConfirm(dialog, QStringLiteral("p\uFFFD.bmp"));
    };
    PictureDialog dialog(kind);
    writeFile(shown, "BM");
    whenShown<QFileDialog>(choose);
    QCOMPARE(dialog.exec(nullptr), shown);

    const QByteArray other = systemPath(folder) + "/p\xff.bmp";
    ::close(::open(other, O_WRONLY | O_CREAT | O_CLOEXEC, 0644)); // Qt would write the other
    whenShown<QFileDialog>(choose);
    QString refusal;
    try {
        dialog.exec(nullptr);
    } catch (const PlatformError& error) {
        refusal = error.message();
    }
    ::unlink(other); // which the temporary folder could not remove
    const PlatformError expected = kind == PictureDialog::Open ? cannotOpenFile(shown, EILSEQ)
                                                               : cannotCreateFile(shown, EILSEQ);
    QCOMPARE(refusal, expected.message());
}

// Each part of Qt's file dialog that the picture dialogs refine is there, so
// that this Qt's picture dialogs are whole. When one is missing, say which.
void PictureDialogTest::qtHasThePartsTheDialogRefines() {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QVERIFY2(dialog.findChild<QComboBox*>(qtDialogParts::fileTypeBox),
             "Qt's file dialog has no QComboBox named fileTypeCombo: the file types show Qt's "
             "own texts");
    QVERIFY2(dialog.findChild<QLineEdit*>(qtDialogParts::fileNameBox),
             "Qt's file dialog has no QLineEdit named fileNameEdit: typed names are not "
             "previewed, and an emptied name leaves the folder selected");
    QVERIFY2(dialog.findChild<QListView*>(qtDialogParts::fileList),
             "Qt's file dialog has no QListView named listView: an emptied name leaves the "
             "folder selected");
    QVERIFY2(qobject_cast<QGridLayout*>(dialog.layout()),
             "Qt's file dialog is not laid out in a grid: the picture dialogs have no preview");
}

void PictureDialogTest::openWithoutOneOfQtsParts_data() {
    QTest::addColumn<QString>("part");
    for (const QString& part :
         {qtDialogParts::fileTypeBox, qtDialogParts::fileNameBox, qtDialogParts::fileList})
        QTest::newRow(qPrintable(part)) << part;
}

// With a Qt that names one of those parts otherwise, Open still takes a file
// clicked in the list or a typed name, and offers the file confirmed last.
void PictureDialogTest::openWithoutOneOfQtsParts() {
    QFETCH(QString, part);
    const RenamedQtPart renamed(part);
    // The parts as the user meets them, whatever their names.
    const auto list = [](QFileDialog& dialog) {
        return findRenamedOrNot<QListView>(dialog, qtDialogParts::fileList);
    };
    const auto name = [](QFileDialog& dialog) {
        return findRenamedOrNot<QLineEdit>(dialog, qtDialogParts::fileNameBox);
    };
    PictureDialog open;
    whenShown<QFileDialog>([&](QFileDialog& dialog) {
        QVERIFY(!dialog.findChild<QWidget*>(part));
        QVERIFY(dialog.findChild<QWidget*>(RenamedQtPart::renamed(part)));
        QTRY_COMPARE(listedNames(dialog).size(), 7); // in "img", all the types listed
        auto* model = dialog.findChild<QFileSystemModel*>();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        list(dialog)->setFocus(); // as the click gives it
        list(dialog)->setCurrentIndex(model->index(workPath("img/pic.bmp")));
        QCOMPARE(name(dialog)->text(), "pic.bmp");
        confirm(dialog);
    });
    QCOMPARE(open.exec(nullptr), workPath("img/pic.bmp"));

    whenShown<QFileDialog>([&](QFileDialog& dialog) {
        QCOMPARE(name(dialog)->text(), "pic.bmp");
        QTRY_COMPARE(listedNames(dialog).size(), 7);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        name(dialog)->setFocus();
        QTest::keyClick(name(dialog), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name(dialog), "pic.jpg");
        QTest::keyClick(name(dialog), Qt::Key_Return);
    });
    QCOMPARE(open.exec(nullptr), workPath("img/pic.jpg"));
}

QTEST_MAIN(PictureDialogTest)
#include "PictureDialogTest.moc"
