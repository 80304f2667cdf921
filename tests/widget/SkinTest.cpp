// SPDX-License-Identifier: MIT
// The skin and the language of every window: the skin's palette and style sheet on the program's
// windows and the standard dialogs, the controls still acting as they did, the menu bar's command
// item acting on the press, and Qt's own texts in Russian.

#include "app/skin/Skin.h"

#include "app/skin/Translation.h"
#include "editor/window/DrawingArea.h"
#include "platform/widgets/SpeedButton.h"
#include "platform/widgets/SpinEdit.h"

#include <QAbstractFileIconProvider>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaEnum>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The cast is valid because QTEST_MAIN creates a QApplication in a widgets build; with a bare
// QCoreApplication it would be undefined behaviour.
QApplication& application() {
    return static_cast<QApplication&>(*QCoreApplication::instance());
}

// Reads the palette file afresh on every call, so the expected colours follow the skin's own data
// and not a copy kept in the tests. A missing file aborts the run, while an unknown group comes
// back as an empty object.
QJsonObject skinColors(const char* group) {
    QFile file(QStringLiteral(":/skin/palette.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the skin's palette is missing");
    return QJsonDocument::fromJson(file.readAll()).object()[QLatin1String(group)].toObject();
}

QColor face() {
    return QColor::fromString(skinColors("normal")["Window"].toString());
}

// A window with a menu bar holding a command item between two submenu items.
struct MenuWindow {
    // Members are initialised in the order they are declared, so the window must stay first: the
    // initialisers below it use its menu bar. The same order puts the bar's items as file,
    // command, disabled.
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&Файл"));
    QAction* command = window.menuBar()->addAction(QStringLiteral("&О программе"));
    QAction* fileItem = file->addAction(QStringLiteral("&Новый"));
    QAction* disabled = window.menuBar()->addAction(QStringLiteral("Выключен"));

    MenuWindow() {
        disabled->setEnabled(false);
        window.resize(400, 200);
    }
    // Returns false if the window does not become active before the wait runs out, so callers wrap
    // it in QVERIFY and go no further without an active window.
    bool show() {
        window.show();
        return QTest::qWaitForWindowActive(&window);
    }
    // The point is in the menu bar's own coordinates, so mouse events must be sent to the bar and
    // not to the window. Call it after show(), when the bar has been laid out.
    QPoint centreOf(QAction* item) const { return window.menuBar()->actionGeometry(item).center(); }
};

// Counts the events of one type that reach the objects it watches.
class EventCounter : public QObject {
public:
    EventCounter(QEvent::Type type, int& count) : type_(type), count_(count) {}
    // Returning false lets the event go on to the watched object, so counting does not change what
    // the widget does.
    bool eventFilter(QObject*, QEvent* event) override {
        count_ += event->type() == type_ ? 1 : 0;
        return false;
    }

private:
    QEvent::Type type_;
    // The count belongs to the caller and must outlive the counter.
    int& count_;
};

} // namespace

class SkinTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the slots in declaration order within one process, so the skin applied here,
    // and later the style sheet and the translation, stay in force for the tests that follow.
    void initTestCase() { applySkin(application()); }

    // The style sheet waits for the editor's first opening, and later openings
    // leave the widgets' polish alone.
    void styleSheetComesFromTheSkinOnceAsked() {
        // Holds only while no earlier slot has asked for the style sheet, so this test has to stay
        // first.
        QVERIFY(application().styleSheet().isEmpty());
        applySkinStyleSheet(application());
        QFile sheet(QStringLiteral(":/skin/skin.qss"));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        QCOMPARE(application().styleSheet(), QString::fromUtf8(sheet.readAll()));

        QWidget shown;
        shown.show();
        int styleChanges = 0;
        EventCounter counter(QEvent::StyleChange, styleChanges);
        // The filter goes on after show(), so the widget's own first polish is not counted.
        // Setting an application style sheet again would send StyleChange to the widget, and the
        // count of 0 shows that the second call does not.
        shown.installEventFilter(&counter);
        applySkinStyleSheet(application());
        QCoreApplication::processEvents();
        QCOMPARE(styleChanges, 0);
    }

    // The rows are built from the palette file, so a role added there is tested without a change
    // here. The normal group is listed twice because active and inactive windows must show the
    // same colours.
    void paletteIsTheSkins_data() {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QColor>("color");
        const std::pair<const char*, QPalette::ColorGroup> groups[] = {
            {"normal", QPalette::Active},
            {"normal", QPalette::Inactive},
            {"disabled", QPalette::Disabled}};
        for (const auto& [name, group] : groups) {
            const QJsonObject colors = skinColors(name);
            for (auto it = colors.begin(); it != colors.end(); ++it)
                QTest::addRow("%s %s", name, qPrintable(it.key()))
                    << int(group) << it.key() << QColor::fromString(it->toString());
        }
    }
    void paletteIsTheSkins() {
        QFETCH(int, group);
        QFETCH(QString, role);
        QFETCH(QColor, color);
        bool known = false;
        const int value =
            QMetaEnum::fromType<QPalette::ColorRole>().keyToValue(qPrintable(role), &known);
        QVERIFY2(known, "palette.json names a colour role that Qt does not have");
        QCOMPARE(
            QApplication::palette().color(QPalette::ColorGroup(group), QPalette::ColorRole(value)),
            color);
    }

    // Asks the application's style with no widget. In a full run the skin's sheet is already set
    // by now, so the answers have to come through it.
    void hintsKeepThePlatformTimings() {
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate), 100);
    }

    // A native dialog would be drawn by the platform and ignore the application's palette, hence
    // the attribute check first. The dialogs are only constructed, as the palette can be read
    // without showing them.
    void standardDialogsAreQtsOwnInTheSkin() {
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
        QColorDialog colors;
        QFontDialog fonts;
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Inkfolio"), QStringLiteral("x"));
        for (QWidget* dialog : std::initializer_list<QWidget*>{&colors, &fonts, &box})
            QCOMPARE(dialog->palette().color(QPalette::Window), face());
    }

    // The drawing covers the area's top-left 10 by 10; the skin's face shows around it.
    void drawingAreaShowsTheFaceWhereNoDrawingCoversIt() {
        // Declared before the area, which is handed a pointer to it, so the image is destroyed
        // after the area.
        QImage drawing(10, 10, QImage::Format_RGB32);
        drawing.fill(Qt::black);
        DrawingArea area;
        area.setPicture(&drawing);
        area.resize(40, 30);
        const QImage shown = area.grab().toImage();
        // One point inside the drawing, then one to its right, one below it and the last pixel of
        // the 40 by 30 area.
        QCOMPARE(shown.pixelColor(5, 5), QColor(Qt::black));
        QCOMPARE(shown.pixelColor(20, 5), face());
        QCOMPARE(shown.pixelColor(5, 20), face());
        QCOMPARE(shown.pixelColor(39, 29), face());
    }

    // The press alone must leave the count at 0, and the release inside the button brings it to 1.
    // The menu bar's command differs: it acts on the press.
    void speedButtonStillClicksOnRelease() {
        SpeedButton button;
        button.resize(70, 70);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QSignalSpy clicked(&button, &SpeedButton::clicked);
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(35, 35));
        QCOMPARE(clicked.count(), 0);
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(35, 35));
        QCOMPARE(clicked.count(), 1);
    }

    void spinEditStillReportsEveryChange() {
        SpinEdit field;
        field.setMinimum(2);
        field.setMaximum(100);
        field.setValue(10);
        field.resize(97, 31);
        field.show();
        QVERIFY(QTest::qWaitForWindowActive(&field));
        // The spy is created after setValue(10), so that change is not counted.
        QSignalSpy changed(&field, &SpinEdit::changed);
        field.selectAll();
        QTest::keyClicks(&field, QStringLiteral("250"));
        // Typing over the selected 10 gives 2, 25 and 250, one signal for each key. The 250 stands
        // although the maximum is 100, so the range is not enforced during typing. Backspace then
        // leaves 25 with a fourth signal.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(field.value(), 250);
        QTest::keyClick(&field, Qt::Key_Backspace);
        QCOMPARE(changed.count(), 4);
        QCOMPARE(field.value(), 25);
    }

    // The style draws a spin box's frame one pixel inside its box at the top and the bottom,
    // so the editor's width field, 33 high, shows the designed frame of 97 by 31.
    void spinEditFrameIsOnePixelInsideItsBoxAboveAndBelow() {
        QWidget panel;
        panel.setAutoFillBackground(true);
        panel.resize(120, 60);
        SpinEdit field(&panel);
        field.setGeometry(10, 10, 97, 33);
        field.setValue(10);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const QImage shown = panel.grab().toImage();
        // The corner lies outside the field, which starts at (10, 10), so it gives the panel's
        // plain colour.
        const QColor background = shown.pixelColor(0, 0);
        // Starts null and grows by each pixel that differs from the background, ending as the
        // bounding box of what the field draws. The field covers rows 10 to 42; losing one at each
        // end leaves 11 to 41, which is 31 rows.
        QRect frame;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixelColor(x, y) != background)
                    frame |= QRect(x, y, 1, 1);
        QCOMPARE(frame, QRect(10, 11, 97, 31));
    }

    void menuBarCommandActsOnThePress() {
        MenuWindow menus;
        QVERIFY(menus.show());
        QSignalSpy triggered(menus.command, &QAction::triggered);
        QMenuBar* bar = menus.window.menuBar();
        QTest::mousePress(bar, Qt::LeftButton, {}, menus.centreOf(menus.command));
        QCOMPARE(triggered.count(), 1);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, menus.centreOf(menus.command));
        // Still 1: the release that ends the same click must not trigger the command a second
        // time.
        QCOMPARE(triggered.count(), 1);
    }

    void menuBarPressesThatAreNoCommand_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("right button on the command") << "command" << Qt::RightButton;
        QTest::newRow("disabled item") << "disabled" << Qt::LeftButton;
        QTest::newRow("submenu item") << "file" << Qt::LeftButton;
    }
    void menuBarPressesThatAreNoCommand() {
        QFETCH(QString, item);
        QFETCH(Qt::MouseButton, button);
        MenuWindow menus;
        QVERIFY(menus.show());
        // Every name other than "command" and "disabled" selects the submenu's own action, so a
        // new row for another item needs a branch here.
        QAction* target = item == "command"    ? menus.command
                          : item == "disabled" ? menus.disabled
                                               : menus.file->menuAction();
        QSignalSpy triggered(target, &QAction::triggered);
        // QMenuBar::triggered also fires for the bar's other actions, so this catches a press that
        // sets off an item other than the target.
        QSignalSpy barTriggered(menus.window.menuBar(), &QMenuBar::triggered);
        QTest::mousePress(menus.window.menuBar(), button, {}, menus.centreOf(target));
        QCOMPARE(triggered.count(), 0);
        QCOMPARE(barTriggered.count(), 0);
        QCOMPARE(menus.file->isVisible(), item == "file"); // a submenu opens as usual
        // An open popup would keep taking mouse input in the tests that follow; for a menu that
        // never opened this changes nothing.
        menus.file->close();
    }

    void commandPressedWhileASubmenuIsOpenClosesItAndActs() {
        MenuWindow menus;
        QVERIFY(menus.show());
        QMenuBar* bar = menus.window.menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, menus.centreOf(menus.file->menuAction()));
        QTRY_VERIFY(menus.file->isVisible());
        QSignalSpy triggered(menus.command, &QAction::triggered);
        // One press has to do both jobs. The checks after it do not wait, so the command must have
        // fired and the submenu must be hidden by the time mousePress returns.
        QTest::mousePress(bar, Qt::LeftButton, {}, menus.centreOf(menus.command));
        QCOMPARE(triggered.count(), 1);
        QVERIFY(!menus.file->isVisible());
    }

    void russianTranslationIsFoundAndLoaded() {
        QVERIFY(loadRussianTranslation(application()));
        // A default-constructed QLocale is the application's default locale, so loading the
        // translation must also switch that to Russian.
        QCOMPARE(QLocale().language(), QLocale::Russian);
    }

    // Runs after the translation is loaded.
    void standardTextsReadInRussian() {
        // Built after the translation is loaded, because the buttons take their texts when they
        // are created.
        QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
        QCOMPARE(buttons.button(QDialogButtonBox::Save)->text(), QStringLiteral("Сохранить"));
        QCOMPARE(QColorDialog().windowTitle(), QStringLiteral("Выбор цвета"));
        QCOMPARE(QFontDialog().windowTitle(), QStringLiteral("Выбор шрифта"));
        QLineEdit field;
        // The caller owns the menu that createStandardContextMenu returns, so the unique_ptr
        // deletes it.
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        // Undo is the first entry. Its text may continue with a tab and the shortcut, so only the
        // beginning is compared.
        QVERIFY(menu->actions().front()->text().startsWith(QStringLiteral("&Отменить")));
    }

    // Also relies on the loaded translation. The root is a directory too, but Qt names it as a
    // drive, so both kinds are checked.
    void fileDialogNamesFoldersInRussian() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QCOMPARE(QAbstractFileIconProvider().type(QFileInfo(folder.path())),
                 QStringLiteral("Папка"));
        QCOMPARE(QAbstractFileIconProvider().type(QFileInfo(QStringLiteral("/"))),
                 QStringLiteral("Диск"));
    }
};

QTEST_MAIN(SkinTest)
#include "SkinTest.moc"
