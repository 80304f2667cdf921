// SPDX-License-Identifier: MIT
// The editor window's layout and wiring: controls reach the drawing logic,
// and the drawing area repaints only what a stroke changed.

#include "DialogDriver.h"
#include "editor/window/TForm2.h"
#include "platform/widgets/SpeedButton.h"
#include "platform/widgets/SpinEdit.h"

#include <QDialog>
#include <QFileDialog>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QtTest>

namespace {

// Records the regions that a widget is asked to repaint.
class PaintRecorder : public QObject {
public:
    // The union of the regions of all paint events seen so far, in the watched widget's
    // coordinates. It is never cleared, so each test makes its own recorder.
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        // False passes the event on, so the widget still paints while it is watched.
        return false;
    }
};

} // namespace

class EditorWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm2> form;
    // Owned by the form: set in init() and dangling once cleanup() has run.
    QWidget* img = nullptr;
    // Finds a control by object name and type at any depth. A missing one aborts the whole run
    // through qFatal, so callers use the result without a null check.
    template <typename T = QWidget> T* control(const char* name) {
        T* found = form->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    const Editor& editor() const { return form->editor(); }
    // Reads the editor's picture, not the screen, so no repaint has to be awaited. Callers press
    // on the drawing area first.
    QRgb pixel(int x, int y) const { return editor().picture()->pixel(x, y); }

private slots:
    void init() {
        form = std::make_unique<TForm2>();
        // With the panel taking 185 pixels, this leaves a drawing area about 616 wide: the points
        // up to x = 305 used below lie inside it, and 5000 lies far outside.
        form->resize(801, 566);
        // Must come before the lookup of img, since the window's controls exist only from its
        // first showing.
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        img = control("img");
    }
    void cleanup() { form.reset(); }

    void drawingAreaFillsTheClientAreaLeftOfThePanel() {
        const QWidget* panel = control("plButtons");
        QCOMPARE(panel->width(), 185);
        QCOMPARE(img->geometry().topLeft(), QPoint(0, 0));
        QCOMPARE(img->width() + panel->width(), form->centralWidget()->width());
        QCOMPARE(img->height(), form->centralWidget()->height());
    }

    void panelControlsHaveTheirPlacesAndHints_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("hint");
        const std::tuple<const char*, QRect, const char*> rows[] = {
            {"sbBrush", {8, 8, 70, 70}, "Кисть"},
            {"sbPen", {104, 13, 70, 70}, "Карандаш"},
            {"sbColor", {8, 89, 70, 70}, "Цвет"},
            {"sbEraser", {104, 89, 70, 70}, "Ластик"},
            {"lblBrush", {8, 178, 64, 23}, ""},
            {"seWidth", {84, 174, 97, 33}, "Толщина линии"}, // its frame: (84, 175), 97 by 31
            {"sbNew", {8, 224, 70, 70}, "Новый"},
            {"sbOpen", {104, 224, 70, 70}, "Открыть изображение"},
            {"sbRectangle", {8, 300, 70, 70}, "Прямоугольник"},
            {"sbBack", {104, 300, 70, 70}, "Назад (undo)"},
            {"mText", {8, 384, 165, 89}, "Текст"},
            {"sbWrite", {8, 496, 70, 70}, "Разместить текст"},
            {"sbFont", {100, 496, 70, 70}, "Шрифт"},
        };
        // The names are plain ASCII, but the hints hold Cyrillic in UTF-8, hence the two
        // conversions.
        for (const auto& [name, geometry, hint] : rows)
            QTest::newRow(name) << QString::fromLatin1(name) << geometry << QString::fromUtf8(hint);
    }
    void panelControlsHaveTheirPlacesAndHints() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, hint);
        const QWidget* widget = control(name.toLatin1().constData());
        // geometry() is relative to the parent, so the coordinates in the table mean something
        // only if the panel is that parent.
        QCOMPARE(widget->parentWidget()->objectName(), QStringLiteral("plButtons"));
        QCOMPARE(widget->geometry(), geometry);
        QCOMPARE(widget->toolTip(), hint);
    }

    void menuHoldsTheFileItemsAndAbout() {
        const QList<QAction*> top = form->menuBar()->actions();
        QCOMPARE(top.size(), 2);
        QCOMPARE(top[0]->text(), QStringLiteral("&Файл"));
        QCOMPARE(top[1]->text(), QStringLiteral("&О программе"));
        QVERIFY(!top[1]->menu());
        QStringList items;
        for (const QAction* item : top[0]->menu()->actions()) {
            // A separator is written as "-" so that its place among the items is compared too.
            items << (item->isSeparator() ? QStringLiteral("-") : item->text());
            QVERIFY(item->shortcut().isEmpty());
        }
        QCOMPARE(items,
                 (QStringList{"&Новый", "&Открыть", "&Сохранить", "&Печать", "-", "&Выход"}));
    }

    void onlyTheWidthFieldAndTheMemoTakeTheFocus() {
        QWidget* width = control("seWidth");
        QWidget* memo = control("mText");
        // The focus arrives with the window's activation, through the event loop, so it is polled
        // for.
        QTRY_VERIFY(width->hasFocus());
        // This walks all descendants, including the inner widgets of the width field and the memo;
        // the isAncestorOf() tests let those take the focus as well.
        for (const QWidget* child : form->findChildren<QWidget*>()) {
            const bool focusable =
                child->focusPolicy() != Qt::NoFocus && child->isVisibleTo(form.get());
            const bool allowed = child == width || child == memo || width->isAncestorOf(child) ||
                                 memo->isAncestorOf(child);
            QVERIFY2(!focusable || allowed, qPrintable(child->objectName()));
        }
        // The key goes to whichever widget really holds the focus. Two Tabs, to the memo and back,
        // show that these two fields form the whole cycle.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(memo->hasFocus());
        QTest::keyClick(memo, Qt::Key_Tab);
        QVERIFY(width->hasFocus());
        QTest::mouseClick(control("sbPen"), Qt::LeftButton);
        QVERIFY(width->hasFocus()); // the speed buttons leave the focus where it was
    }

    void pressAndDragDrawOnTheDrawing() {
        QTest::mousePress(img, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(editor().picture()->size(), img->size());
        QCOMPARE(pixel(25, 25), qRgb(0, 0, 0));
        QTest::mouseMove(img, QPoint(60, 20));
        QCOMPARE(pixel(65, 25), qRgb(0, 0, 0));
        QTest::mouseRelease(img, Qt::LeftButton, {}, QPoint(60, 20));
        QVERIFY(!editor().state().mouseHeld);
    }

    void strokeRepaintsOnlyItsStamps() {
        QTest::mousePress(img, Qt::LeftButton, {}, QPoint(20, 20));
        // Lets the press's own repaint, which covers the whole area, be delivered before recording
        // starts; otherwise it would end up in the recorded region.
        QTest::qWait(50);
        PaintRecorder recorder;
        img->installEventFilter(&recorder);
        QTest::mouseMove(img, QPoint(200, 100));
        QTRY_VERIFY(!recorder.painted.isEmpty());
        // The pointer jumps from (20, 20) to (200, 100) in one move, and only the stamp at its new
        // place is repainted, nothing along the way.
        QCOMPARE(recorder.painted, QRegion(200, 100, 10, 10));
        img->removeEventFilter(&recorder);
        QTest::mouseRelease(img, Qt::LeftButton, {}, QPoint(200, 100));
    }

    void firstPressRepaintsTheWholeNewDrawing() {
        PaintRecorder recorder;
        // Installed before the press, unlike in the stroke test, because here the press's own
        // repaint is what is measured.
        img->installEventFilter(&recorder);
        QTest::mousePress(img, Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_VERIFY(!recorder.painted.isEmpty());
        QCOMPARE(recorder.painted, QRegion(img->rect()));
        img->removeEventFilter(&recorder);
        QTest::mouseRelease(img, Qt::LeftButton, {}, QPoint(20, 20));
    }

    // With no button held, a move over the area stamps only while a stroke is held; a
    // release over the area then ends any stroke.
    void checkHeldAfterwards(Qt::MouseButton button, bool held) {
        QCOMPARE(editor().state().mouseHeld, held);
        // Moves without a button go through the cursor, which may already stand on the first.
        QTest::mouseMove(img, QPoint(100, 100));
        QTest::mouseMove(img, QPoint(300, 100));
        QCOMPARE(pixel(305, 105), held ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        QTest::mouseRelease(img, button, {}, QPoint(100, 100));
        QVERIFY(!editor().state().mouseHeld);
    }

    // The left button is captured: its release ends the stroke wherever it comes up. Other
    // buttons are not: released outside the area, their stroke stays held.
    void releaseOutsideTheArea_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("held");
        // The points are relative to the drawing area, so a negative coordinate lies left of it or
        // above it.
        QTest::newRow("left, left of it") << Qt::LeftButton << QPoint(-50, 20) << false;
        QTest::newRow("left, above it") << Qt::LeftButton << QPoint(20, -1) << false;
        QTest::newRow("left, past its corner") << Qt::LeftButton << QPoint(5000, 5000) << false;
        QTest::newRow("right, left of it") << Qt::RightButton << QPoint(-50, 20) << true;
        QTest::newRow("middle, below it") << Qt::MiddleButton << QPoint(20, 5000) << true;
    }
    void releaseOutsideTheArea() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(QPoint, at);
        QFETCH(bool, held);
        QTest::mousePress(img, button, {}, QPoint(20, 20));
        QTest::mouseRelease(img, button, {}, at);
        checkHeldAfterwards(button, held);
    }

    // The left button is captured: its stroke goes on over the rest of the window. A stroke
    // of another button stamps only over the area.
    void movesOutsideTheArea_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QRgb>("stamped");
        QTest::newRow("left") << Qt::LeftButton << qRgb(0, 0, 0);
        QTest::newRow("right") << Qt::RightButton << qRgb(255, 255, 255);
    }
    void movesOutsideTheArea() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(QRgb, stamped);
        QTest::mousePress(img, button, {}, QPoint(20, 20));
        QTest::mouseMove(img, QPoint(-5, 40)); // the stamp's right half lies on the drawing
        QCOMPARE(pixel(2, 45), stamped);
        QTest::mouseRelease(img, button, {}, QPoint(20, 20));
    }

    // With the left button held, Qt reports a leave only when the area has lost the mouse
    // (a menu took the pointer, a modal window opened, the window hid); the release then
    // goes elsewhere, so the left stroke ends there. A stroke of another button stays held,
    // as when it comes up outside.
    void losingTheMouse_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("modal");
        QTest::addColumn<bool>("held");
        QTest::newRow("left, leave") << Qt::LeftButton << false << false;
        QTest::newRow("left, modal window") << Qt::LeftButton << true << false;
        QTest::newRow("right, leave") << Qt::RightButton << false << true;
        QTest::newRow("middle, modal window") << Qt::MiddleButton << true << true;
    }
    void losingTheMouse() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, modal);
        QFETCH(bool, held);
        QTest::mousePress(img, button, {}, QPoint(20, 20));
        if (modal) {
            // The dialog lives only in this block. It is gone before checkHeldAfterwards(), whose
            // mouse events need a form that no modal window blocks.
            QDialog dialog(form.get());
            dialog.setModal(true);
            // show() returns at once, where exec() would block the test until the dialog closed.
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(img, &leave);
        }
        checkHeldAfterwards(button, held);
    }

    // As it restores the window, a window manager may give the drawing area a row more for a
    // moment and take it back (Wine does): a drawing that a placed picture replaces has the
    // area's settled size. Each step that grows the area waits for its repaint.
    void placedPictureTakesTheAreasSettledSize() {
        // Windows high enough for the whole panel, first as wide as a maximised one.
        for (const auto& [width, height] : {std::pair(901, 700), {801, 701}, {801, 700}}) {
            PaintRecorder recorder;
            img->installEventFilter(&recorder);
            const QSize area(width - 185, height - form->menuBar()->height());
            const bool grows = area != img->size().boundedTo(area);
            form->resize(width, height);
            QTRY_COMPARE(img->size(), area);
            if (grows)
                QTRY_VERIFY(!recorder.painted.isEmpty());
            img->removeEventFilter(&recorder);
        }
        whenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
        QTest::mouseClick(control("sbOpen"), Qt::LeftButton); // cancelled: places no picture
        QTest::mousePress(img, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(img, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(editor().picture()->size(), img->size());
    }

    void panelButtonsReachTheirCommands() {
        const std::pair<const char*, const char*> tools[] = {{"sbPen", "pen"},
                                                             {"sbRectangle", "rect"},
                                                             {"sbWrite", "text"},
                                                             {"sbEraser", "pen"},
                                                             {"sbBrush", "brush"}};
        for (const auto& [button, tool] : tools) {
            QTest::mouseClick(control(button), Qt::LeftButton);
            QCOMPARE(editor().state().toolMode, QString::fromLatin1(tool));
        }
        QTest::mouseClick(control("sbPen"), Qt::RightButton); // only the left button clicks
        QCOMPARE(editor().state().toolMode, QStringLiteral("brush"));
        QTest::mousePress(img, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(img, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseClick(control("sbNew"), Qt::LeftButton);
        QCOMPARE(pixel(15, 15), qRgb(255, 255, 255));
        QTest::mouseClick(control("sbBack"), Qt::LeftButton);
        QCOMPARE(pixel(15, 15), qRgb(255, 255, 255)); // the copy taken at the press
    }

    // The window's parts are made at its first showing, after the start-up handler has read
    // the width field: it reads the value that the field is then made with.
    void startUpWidthIsTheWidthFieldsValue() {
        TForm2 fresh;
        const int startUpWidth = fresh.editor().state().lineWidth;
        fresh.show();
        QCOMPARE(startUpWidth, fresh.findChild<SpinEdit*>(QStringLiteral("seWidth"))->value());
    }

    void outOfRangeWidthHoldsUntilTheFocusLeaves() {
        auto* width = control<SpinEdit>("seWidth");
        width->setFocus();
        QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(width, QStringLiteral("250"));
        QCOMPARE(editor().state().lineWidth, 250);
        control("mText")->setFocus();
        QCOMPARE(width->text(), QStringLiteral("100"));
        QCOMPARE(editor().state().lineWidth, 100);
    }

    // The File menu worked by the keyboard takes the focus to the menu bar for as long as it
    // is open; like the menu opened by the mouse, it leaves the width and its caret alone.
    void keyboardMenuLeavesAnOutOfRangeWidth_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Qt::Key>("menuKey");
        QTest::addColumn<QString>("menuText");
        const auto ef = Qt::Key(0x0424); // Ф, the File menu's access key
        QTest::newRow("above, Alt+Ф") << "250" << ef << "ф";
        QTest::newRow("below, Alt+Ф") << "-5" << ef << "ф";
        QTest::newRow("zero, Alt alone") << "0" << Qt::Key_Alt << "";
    }
    void keyboardMenuLeavesAnOutOfRangeWidth() {
        QFETCH(QString, typed);
        QFETCH(Qt::Key, menuKey);
        QFETCH(QString, menuText);
        auto* width = control<SpinEdit>("seWidth");
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTRY_VERIFY(width->hasFocus());
        QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(width, typed);
        QTest::keyClick(width, Qt::Key_Left); // the caret one back from the end, nothing selected
        QTest::sendKeyEvent(QTest::Click, width, menuKey, menuText, Qt::AltModifier);
        QTRY_VERIFY(form->menuBar()->hasFocus());
        QCOMPARE(width->text(), typed);
        // The first Escape closes an open menu, the next one leaves the menu bar.
        for (int i = 0; i < 2 && !width->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(width->hasFocus());
        QCOMPARE(width->text(), typed);
        QCOMPARE(editor().state().lineWidth, typed.toInt());
        QTest::keyClick(width, Qt::Key_7);
        QCOMPARE(width->text(), typed.chopped(1) + "7" + typed.right(1));
    }

    // Alt with the File menu's access key opens the menu wherever the focus is, the memo too:
    // the letter is not typed into it.
    void fileMenuKeyOpensTheMenuFromTheMemo() {
        auto* memo = control<QPlainTextEdit>("mText");
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        memo->setFocus();
        QTRY_VERIFY(memo->hasFocus());
        QTest::sendKeyEvent(QTest::Click, memo, Qt::Key(0x0424), QStringLiteral("ф"),
                            Qt::AltModifier);
        QTRY_VERIFY(form->menuBar()->hasFocus());
        QCOMPARE(memo->toPlainText(), QString());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }

    void memoTextIsDrawnByTheWriteTool() {
        auto* memo = control<QPlainTextEdit>("mText");
        memo->setPlainText(QStringLiteral("Привет"));
        QTest::mouseClick(control("sbWrite"), Qt::LeftButton);
        QTest::mousePress(img, Qt::LeftButton, {}, QPoint(30, 30));
        // The exact glyph pixels depend on the font, so the test only counts dark ones in the 60
        // by 15 block that starts at the pressed point, and asks for more than 10 of its 900.
        int dark = 0;
        for (int x = 30; x < 90; ++x)
            for (int y = 30; y < 45; ++y)
                dark += qGray(pixel(x, y)) < 100;
        QVERIFY(dark > 10);
    }
};

QTEST_MAIN(EditorWindowTest)
#include "EditorWindowTest.moc"
