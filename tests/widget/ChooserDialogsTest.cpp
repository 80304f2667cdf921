// SPDX-License-Identifier: MIT
// The colour and font choosers: what they open at, what a confirmation or a
// cancel keeps, and the font chooser's colour row.

#include "platform/dialogs/ColorDialog.h"
#include "platform/dialogs/FontDialog.h"
#include "platform/dialogs/QtDialogParts.h"
#include "tests/widget/DialogDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

namespace {

// As the chooser's "Add to Custom Colors" button does it with the colour shown.
void addCustomColor(QColorDialog& dialog, const QColor& color) {
    dialog.setCurrentColor(color);
    for (auto* button : dialog.findChildren<QPushButton*>())
        if (button->text().contains("Custom"))
            button->click();
}

QComboBox* colorBox(FontChooser& chooser) {
    return chooser.findChild<QComboBox*>(QStringLiteral("fontColorBox"));
}

void pickColor(FontChooser& chooser, const QString& name) {
    const int index = colorBox(chooser)->findText(name);
    QVERIFY(index >= 0);
    colorBox(chooser)->setCurrentIndex(index);
}

QColor sampleColor(FontChooser& chooser) {
    return chooser.findChild<QLineEdit*>(qtDialogParts::fontSample)
        ->palette()
        .color(QPalette::Text);
}

} // namespace

class ChooserDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void colorOpensAtTheLastConfirmed();
    void customColorsKeptOnlyWhenConfirmed();
    void fontBeforeTheFirstChoice();
    void fontSizeAndStyleRoundTrip();
    void fontColorChangesOnlyWhenPicked();
    void qtHasThePartsTheFontChooserRefines();
    void fontChooserWithoutQtsSample();
};

void ChooserDialogsTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // What Qt would bring back from an earlier run.
    QColorDialog::setCustomColor(2, Qt::blue);
}

void ChooserDialogsTest::colorOpensAtTheLastConfirmed() {
    ColorDialog chooser;
    whenShown<QColorDialog>([](QColorDialog& dialog) {
        QCOMPARE(dialog.currentColor(), QColor(Qt::black));
        dialog.setCurrentColor(QColor(10, 20, 30));
        dialog.accept();
    });
    QCOMPARE(chooser.exec(nullptr), TColor(0x1E140A));

    whenShown<QColorDialog>([](QColorDialog& dialog) {
        QCOMPARE(dialog.currentColor(), QColor(10, 20, 30));
        dialog.setCurrentColor(Qt::red);
        dialog.reject();
    });
    QCOMPARE(chooser.exec(nullptr), std::nullopt);

    whenShown<QColorDialog>([](QColorDialog& dialog) {
        QCOMPARE(dialog.currentColor(), QColor(10, 20, 30));
        dialog.accept();
    });
    QCOMPARE(chooser.exec(nullptr), TColor(0x1E140A));
}

// The run starts with white custom colours; a confirmed showing keeps the
// colours added in it, a cancelled one drops them.
void ChooserDialogsTest::customColorsKeptOnlyWhenConfirmed() {
    ColorDialog chooser;
    whenShown<QColorDialog>([](QColorDialog& dialog) {
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            QCOMPARE(QColorDialog::customColor(i), QColor(Qt::white));
        addCustomColor(dialog, Qt::red);
        dialog.accept();
    });
    QVERIFY(chooser.exec(nullptr));
    QCOMPARE(QColorDialog::customColor(0), QColor(Qt::red));

    whenShown<QColorDialog>([](QColorDialog& dialog) {
        addCustomColor(dialog, Qt::green);
        QCOMPARE(QColorDialog::customColor(1), QColor(Qt::green));
        dialog.reject();
    });
    QVERIFY(!chooser.exec(nullptr));
    QCOMPARE(QColorDialog::customColor(0), QColor(Qt::red));
    QCOMPARE(QColorDialog::customColor(1), QColor(Qt::white));
}

// "Tahoma" (as the system substitutes it) at 11 pixels, 8 points in the
// chooser, regular, in the window text colour; confirming at once keeps all that.
void ChooserDialogsTest::fontBeforeTheFirstChoice() {
    const QString face = QFontInfo(QFont("Tahoma")).family();
    FontDialog fonts;
    whenShown<FontChooser>([&face](FontChooser& chooser) {
        const QFont shown = chooser.currentFont();
        QCOMPARE(shown.family(), face);
        QCOMPARE(shown.pointSize(), 8);
        QVERIFY(!shown.bold() && !shown.italic() && !shown.underline() && !shown.strikeOut());
        QCOMPARE(colorBox(chooser)->currentText(), "Черный");
        QCOMPARE(sampleColor(chooser), QColor(Qt::black));
        // The colour row sits in the effects box, with underline and strike-out.
        QVERIFY(colorBox(chooser)->parentWidget()->findChild<QCheckBox*>());
        chooser.accept();
    });
    const std::optional<TFont> chosen = fonts.exec(nullptr);
    QVERIFY(chosen);
    QCOMPARE(chosen->font.family(), face);
    QCOMPARE(chosen->font.pixelSize(), 11);
    QVERIFY(!chosen->font.bold() && !chosen->font.italic());
    QCOMPARE(chosen->color, clWindowText);
}

// Sizes are chosen in points and come back in pixels at the screen's 96 dpi;
// the next showing opens at the confirmed font, a cancel keeps it.
void ChooserDialogsTest::fontSizeAndStyleRoundTrip() {
    FontDialog fonts;
    whenShown<FontChooser>([](FontChooser& chooser) {
        QFont bold = QFontDatabase::font(chooser.currentFont().family(), "Bold", 12);
        bold.setUnderline(true);
        chooser.setCurrentFont(bold);
        chooser.accept();
    });
    const std::optional<TFont> chosen = fonts.exec(nullptr);
    QVERIFY(chosen);
    QCOMPARE(chosen->font.pixelSize(), 16);
    QVERIFY(chosen->font.bold() && chosen->font.underline() && !chosen->font.strikeOut());

    whenShown<FontChooser>([](FontChooser& chooser) {
        QCOMPARE(chooser.currentFont().pointSize(), 12);
        QVERIFY(chooser.currentFont().bold() && chooser.currentFont().underline());
        chooser.setCurrentFont(QFontDatabase::font(chooser.currentFont().family(), {}, 20));
        chooser.reject();
    });
    QCOMPARE(fonts.exec(nullptr), std::nullopt);

    whenShown<FontChooser>([](FontChooser& chooser) {
        QCOMPARE(chooser.currentFont().pointSize(), 12);
        chooser.accept();
    });
    QCOMPARE(fonts.exec(nullptr), chosen);
}

void ChooserDialogsTest::fontColorChangesOnlyWhenPicked() {
    FontDialog fonts;
    whenShown<FontChooser>([](FontChooser& chooser) {
        pickColor(chooser, "Красный");
        QCOMPARE(sampleColor(chooser), QColor(Qt::red));
        chooser.accept();
    });
    QCOMPARE(fonts.exec(nullptr)->color, TColor(0x0000FF));

    whenShown<FontChooser>([](FontChooser& chooser) {
        QCOMPARE(colorBox(chooser)->currentText(), "Красный");
        pickColor(chooser, "Синий");
        chooser.reject();
    });
    QCOMPARE(fonts.exec(nullptr), std::nullopt);

    whenShown<FontChooser>([](FontChooser& chooser) {
        QCOMPARE(colorBox(chooser)->currentText(), "Красный");
        // Picking a colour and going back to the one shown first changes nothing.
        pickColor(chooser, "Синий");
        pickColor(chooser, "Красный");
        chooser.accept();
    });
    QCOMPARE(fonts.exec(nullptr)->color, TColor(0x0000FF));
}

// Each part of Qt's font dialog that the font chooser refines is there, so
// that this Qt's font chooser is whole. When one is missing, say which.
void ChooserDialogsTest::qtHasThePartsTheFontChooserRefines() {
    QFontDialog dialog;
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    QVERIFY2(dialog.findChild<QLineEdit*>(qtDialogParts::fontSample),
             "Qt's font dialog has no QLineEdit named qt_fontDialog_sampleEdit: the sample is "
             "not shown in the chosen colour");
    const auto* firstCheckBox = dialog.findChild<QCheckBox*>();
    QVERIFY2(firstCheckBox && qobject_cast<QGroupBox*>(firstCheckBox->parentWidget()) &&
                 qobject_cast<QBoxLayout*>(firstCheckBox->parentWidget()->layout()),
             "Qt's font dialog keeps its first check box in no effects box laid out in a row or "
             "column: the font chooser has no colour row");
}

// With a Qt that names the sample otherwise, the chooser still gives the
// colour picked in it.
void ChooserDialogsTest::fontChooserWithoutQtsSample() {
    const RenamedQtPart renamed(qtDialogParts::fontSample);
    FontDialog fonts;
    whenShown<FontChooser>([](FontChooser& chooser) {
        QVERIFY(!chooser.findChild<QLineEdit*>(qtDialogParts::fontSample));
        pickColor(chooser, "Красный");
        chooser.accept();
    });
    QCOMPARE(fonts.exec(nullptr)->color, TColor(0x0000FF));
}

QTEST_MAIN(ChooserDialogsTest)
#include "ChooserDialogsTest.moc"
