// SPDX-License-Identifier: MIT
#include "platform/widgets/SpinEdit.h"

#include "platform/widgets/PlatformStyle.h"

#include <QClipboard>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QStyleOptionSpinBox>
#include <QtTest>

namespace {

// Gives the tests the arrows' places and pressed state as the style sees them, and lets them run
// the repeat timer by hand. No test has to hard-code an arrow's position or wait for real time to
// pass.
struct ProbedSpinEdit : SpinEdit {
    using SpinEdit::SpinEdit;

    QPoint arrowCentre(QStyle::SubControl arrow) const {
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, this).center();
    }
    // The arrow drawn pressed, or SC_None.
    QStyle::SubControl pressedArrow() const {
        // The sunken flag says whether anything is pressed and `activeSubControls` says which
        // part. The cast gives one arrow only when a single flag is set; both together would equal
        // neither.
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        const bool sunken = option.state & QStyle::State_Sunken;
        return sunken ? QStyle::SubControl(option.activeSubControls.toInt()) : QStyle::SC_None;
    }

    // How long the arrow's repeat waits now; 0 when it is not running.
    int repeatWait() { return arrowRepeat().isActive() ? arrowRepeat().interval() : 0; }
    // Lets the repeat's time run out, as its timer does.
    void fireRepeat() {
        // On failure QVERIFY returns from this helper only; the calling test is marked as failed
        // but goes on to its next line.
        QVERIFY(arrowRepeat().isActive());
        // A QTimer emits its timeout when it receives a timer event carrying its own id, so the
        // step has been taken by the time `sendEvent` returns.
        QTimerEvent tick(arrowRepeat().timerId());
        QCoreApplication::sendEvent(&arrowRepeat(), &tick);
    }
};

// The width field as the tool panel has it, with another control to move the focus to.
struct Panel {
    // Declared first because the two controls take it as their parent while they are being built.
    // The window deletes them when it goes, so the bare pointers need no deleting.
    QWidget window;
    // Created before `next`, which puts it first in the tab order; `show()` counts on it getting
    // the focus when the window opens.
    ProbedSpinEdit* field = new ProbedSpinEdit(&window);
    QLineEdit* next = new QLineEdit(&window);

    Panel() {
        // The fixed points in the tests depend on this geometry: (10, 15) is on the text, left of
        // the arrows, and (-30, 60) is outside the field.
        field->setGeometry(0, 0, 97, 31);
        // With the range 2 to 100, text that is no number reads as 2, while numbers outside the
        // range still read as they are until a step or a loss of focus clamps them.
        field->setMinimum(2);
        field->setMaximum(100);
        field->setValue(10);
        next->move(0, 40);
    }
    // True only if the window became active and the field itself holds the focus. The field's text
    // is then selected, so the next typed or pasted text replaces the "10".
    bool show() {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window) && field->hasFocus();
    }
};

} // namespace

// Checks SpinEdit from the outside: how it reads its text, and how keys, arrows, typing, pasting
// and focus changes alter it. Nearly every test builds a fresh Panel holding 10 in the range 2 to
// 100, so no text, focus or timer state passes from one row to the next.
class SpinEditTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Installed before any field exists, since `arrowCentre()` asks the style in use where the
        // arrows are.
        QApplication::setStyle(new PlatformStyle(QStyleFactory::create("Fusion")));
    }

    void valueIsReadFromTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("in range") << "10" << 10;
        // Reading does not clamp: 250 and 1 come back unchanged although the range is 2 to 100.
        QTest::newRow("above") << "250" << 250;
        QTest::newRow("below") << "1" << 1;
        QTest::newRow("negative") << "-5" << -5;
        QTest::newRow("plus sign") << "+7" << 7;
        QTest::newRow("blanks around") << " 12 " << 12;
        QTest::newRow("empty") << "" << 2;
        QTest::newRow("lone minus") << "-" << 2;
        QTest::newRow("lone plus") << "+" << 2;
        // Neither separator makes a readable number, even though one of them may be typed. The
        // text is not cut to 12 either; it falls back to 2.
        QTest::newRow("decimal comma") << "12,5" << 2;
        QTest::newRow("decimal point") << "12.5" << 2;
        QTest::newRow("letters") << "abc" << 2;
        QTest::newRow("inner blank") << "1 2" << 2;
        // One more than the largest int, 2147483647. It counts as unreadable and gives 2, rather
        // than wrapping round to a negative number or stopping at the maximum.
        QTest::newRow("beyond int") << "2147483648" << 2;
    }
    void valueIsReadFromTheText() {
        QFETCH(QString, text);
        QFETCH(int, value);
        Panel panel;
        panel.field->setText(text);
        QCOMPARE(panel.field->value(), value);
    }

    void everyChangeOfTheTextReports() {
        Panel panel;
        QVERIFY(panel.show());
        QList<int> readings;
        // The value is read inside the handler, so it must already match the new text when the
        // signal goes out.
        connect(panel.field, &SpinEdit::changed, [&] { readings << panel.field->value(); });

        QTest::keyClicks(panel.field, "250"); // replaces the selected "10"
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(panel.field, Qt::Key_Backspace);
        // Six keys give six reports. The text runs through "2", "25", "250", "25", "2" and empty,
        // and the empty text reads as 2. The last two readings are equal, which shows that a
        // change of text reports even when the value stays the same.
        QCOMPARE(readings, (QList<int>{2, 25, 250, 25, 2, 2}));
        QCOMPARE(panel.field->text(), QString());
    }

    // A step takes the value as read, adds or subtracts one, and then brings the result into the
    // range. So 250 down is 249 and becomes 100, -7 up is -6 and becomes 2, and "abc" up starts
    // from 2 and gives 3.
    void upAndDownStepWithinTheRange_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("stepped");
        const Qt::KeyboardModifiers none;
        QTest::newRow("up") << "10" << Qt::Key_Up << none << "11";
        QTest::newRow("down") << "10" << Qt::Key_Down << none << "9";
        QTest::newRow("up at maximum") << "100" << Qt::Key_Up << none << "100";
        QTest::newRow("down at minimum") << "2" << Qt::Key_Down << none << "2";
        QTest::newRow("up from above") << "250" << Qt::Key_Up << none << "100";
        QTest::newRow("down from above") << "250" << Qt::Key_Down << none << "100";
        QTest::newRow("up from below") << "-7" << Qt::Key_Up << none << "2";
        QTest::newRow("up from letters") << "abc" << Qt::Key_Up << none << "3";
        QTest::newRow("down from empty") << "" << Qt::Key_Down << none << "2";
        // Adding one to this number would overflow an int, so the limit has to be applied without
        // first forming the sum as an int.
        QTest::newRow("up from int max") << "2147483647" << Qt::Key_Up << none << "100";
        // Ctrl does not make the step larger, and in the rows below the page keys do not step at
        // all.
        QTest::newRow("ctrl up") << "10" << Qt::Key_Up << Qt::KeyboardModifiers(Qt::ControlModifier)
                                 << "11";
        QTest::newRow("page up") << "10" << Qt::Key_PageUp << none << "10";
        QTest::newRow("page down") << "10" << Qt::Key_PageDown << none << "10";
    }
    void upAndDownStepWithinTheRange() {
        QFETCH(QString, text);
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, stepped);
        Panel panel;
        QVERIFY(panel.show());
        panel.field->setText(text);
        QTest::keyClick(panel.field, key, modifiers);
        QCOMPARE(panel.field->text(), stepped);
    }

    // Where the button is let go decides: the arrow steps once if the release is over the arrow
    // that was pressed, and not at all elsewhere, the other arrow included. The limits are those
    // of the Up and Down keys.
    void arrowStepsWhenReleasedOverIt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStyle::SubControl>("arrow");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QString>("releasedOn"); // "arrow", "other arrow", "text", "outside"
        QTest::addColumn<QString>("stepped");
        const auto up = QStyle::SC_SpinBoxUp;
        const auto down = QStyle::SC_SpinBoxDown;
        QTest::newRow("up") << "10" << up << Qt::LeftButton << "arrow"
                            << "11";
        QTest::newRow("down") << "100" << down << Qt::LeftButton << "arrow"
                              << "99";
        QTest::newRow("up from letters") << "abc" << up << Qt::LeftButton << "arrow"
                                         << "3";
        QTest::newRow("down from empty") << "" << down << Qt::LeftButton << "arrow"
                                         << "2";
        QTest::newRow("up from above") << "250" << up << Qt::LeftButton << "arrow"
                                       << "100";
        QTest::newRow("up at maximum") << "100" << up << Qt::LeftButton << "arrow"
                                       << "100";
        QTest::newRow("dragged onto the text") << "10" << up << Qt::LeftButton << "text"
                                               << "10";
        QTest::newRow("dragged onto the other arrow")
            << "10" << down << Qt::LeftButton << "other arrow"
            << "10";
        QTest::newRow("dragged out of the field") << "10" << up << Qt::LeftButton << "outside"
                                                  << "10";
        QTest::newRow("right button") << "10" << up << Qt::RightButton << "arrow"
                                      << "10";
    }
    void arrowStepsWhenReleasedOverIt() {
        QFETCH(QString, text);
        QFETCH(QStyle::SubControl, arrow);
        QFETCH(Qt::MouseButton, button);
        QFETCH(QString, releasedOn);
        QFETCH(QString, stepped);
        Panel panel;
        QVERIFY(panel.show());
        ProbedSpinEdit* field = panel.field;
        field->setText(text);
        const auto other =
            arrow == QStyle::SC_SpinBoxUp ? QStyle::SC_SpinBoxDown : QStyle::SC_SpinBoxUp;
        // Any word but the three tested here means outside, so a misspelt one in a row would
        // quietly test that case instead.
        const QPoint release = releasedOn == "arrow"         ? field->arrowCentre(arrow)
                               : releasedOn == "other arrow" ? field->arrowCentre(other)
                               : releasedOn == "text"        ? QPoint(10, 15)
                                                             : QPoint(-30, 60);
        QTest::mousePress(field, button, {}, field->arrowCentre(arrow));
        // The press itself steps nothing; the first change comes from the release or from the
        // repeat.
        QCOMPARE(field->text(), text);
        // The field is told of the drag before the release, as it would be with a real pointer.
        QTest::mouseMove(field, release);
        QTest::mouseRelease(field, button, {}, release);
        QCOMPARE(field->text(), stepped);
        // Holds for every row: wherever the release falls and whichever button it is, no repeat is
        // left running and no arrow stays drawn pressed.
        QCOMPARE(field->repeatWait(), 0);
        QCOMPARE(field->pressedArrow(), QStyle::SC_None);
    }

    void heldArrowRepeatsWhileThePointerStaysOnIt() {
        Panel panel;
        QVERIFY(panel.show());
        ProbedSpinEdit* field = panel.field;
        const QPoint up = field->arrowCentre(QStyle::SC_SpinBoxUp);
        QTest::mousePress(field, Qt::LeftButton, {}, up);
        QCOMPARE(field->pressedArrow(), QStyle::SC_SpinBoxUp);
        // The first wait is the longer one, so that a plain click ends before the repeat begins.
        // After the first tick the wait drops to 100 and stays there.
        QCOMPARE(field->repeatWait(), 400);
        QStringList texts;
        for (int tick = 0; tick < 3; ++tick) {
            field->fireRepeat();
            texts << field->text();
            QCOMPARE(field->repeatWait(), 100);
        }
        QCOMPARE(texts, (QStringList{"11", "12", "13"}));

        // Off the arrow the timer keeps running, which `fireRepeat()` itself verifies, but its
        // ticks change nothing: the text is still "13" after two of them.
        QTest::mouseMove(field, QPoint(10, 15)); // onto the text
        QCOMPARE(field->pressedArrow(), QStyle::SC_None);
        field->fireRepeat();
        field->fireRepeat();
        QCOMPARE(field->text(), "13");

        // Coming back resumes the steps with the button still held, without a new press.
        QTest::mouseMove(field, up);
        QCOMPARE(field->pressedArrow(), QStyle::SC_SpinBoxUp);
        field->fireRepeat();
        QCOMPARE(field->text(), "14");
        QTest::mouseRelease(field, Qt::LeftButton, {}, up);
        // The release adds a step of its own after those of the repeat: three ticks, one more
        // after the return, and the release take 10 to 15.
        QCOMPARE(field->text(), "15");
        QCOMPARE(field->repeatWait(), 0);
    }

    void leavingTheArrowDuringThePauseDelaysTheFirstStep() {
        Panel panel;
        QVERIFY(panel.show());
        ProbedSpinEdit* field = panel.field;
        const QPoint down = field->arrowCentre(QStyle::SC_SpinBoxDown);
        QTest::mousePress(field, Qt::LeftButton, {}, down);
        QTest::mouseMove(field, QPoint(-30, 60));
        // This tick uses up the first pause without a step. The wait is then 100, so returning to
        // the arrow does not start another pause of 400.
        field->fireRepeat(); // the pause ends off the arrow
        QCOMPARE(field->text(), "10");
        QTest::mouseMove(field, down);
        QCOMPARE(field->repeatWait(), 100);
        field->fireRepeat();
        QCOMPARE(field->text(), "9");
        QTest::mouseRelease(field, Qt::LeftButton, {}, down);
        // One step from the tick and one from the release: 10, 9, 8.
        QCOMPARE(field->text(), "8");
    }

    // A field that is hidden or disabled in the middle of a press may get no release event, so it
    // has to stop the repeat and forget the pressed arrow by itself. Otherwise it would go on
    // stepping unseen.
    void repeatEndsWhenTheFieldCanNoLongerBeReleased_data() {
        QTest::addColumn<bool>("hide");
        QTest::newRow("hidden") << true;
        QTest::newRow("disabled") << false;
    }
    void repeatEndsWhenTheFieldCanNoLongerBeReleased() {
        QFETCH(bool, hide);
        Panel panel;
        QVERIFY(panel.show());
        ProbedSpinEdit* field = panel.field;
        QTest::mousePress(field, Qt::LeftButton, {}, field->arrowCentre(QStyle::SC_SpinBoxUp));
        if (hide)
            field->hide();
        else
            field->setEnabled(false);
        QCOMPARE(field->repeatWait(), 0);
        QCOMPARE(field->pressedArrow(), QStyle::SC_None);
        // Both calls are made in both rows; the one that undoes nothing has no effect.
        field->setEnabled(true);
        field->show();
        // The late release falls on the very arrow that was pressed. A field that still remembered
        // the press would step to "11" here.
        QTest::mouseRelease(field, Qt::LeftButton, {}, field->arrowCentre(QStyle::SC_SpinBoxUp));
        QCOMPARE(field->text(), "10"); // the press that was cut short steps no more
    }

    // Leaving rewrites the text only when it is a number outside the range. "+50" keeps its sign
    // because it is in range, and "abc" stays although it reads as 2. `reports` counts the changes
    // caused by leaving: one when the text is clamped, otherwise none.
    void leavingClampsNumbersOnly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("left");
        QTest::addColumn<int>("reports");
        QTest::newRow("above") << "250"
                               << "100" << 1;
        QTest::newRow("below") << "1"
                               << "2" << 1;
        QTest::newRow("in range with sign") << "+50"
                                            << "+50" << 0;
        QTest::newRow("letters") << "abc"
                                 << "abc" << 0;
        QTest::newRow("empty") << ""
                               << "" << 0;
    }
    void leavingClampsNumbersOnly() {
        QFETCH(QString, text);
        QFETCH(QString, left);
        QFETCH(int, reports);
        // Tab and a click on the other control must have the same effect. Each gets its own Panel,
        // as the first way may already have clamped the text.
        for (const bool byMouse : {false, true}) {
            Panel panel;
            QVERIFY(panel.show());
            panel.field->setText(text);
            // Created after `setText`, whose own report would otherwise be counted.
            QSignalSpy changed(panel.field, &SpinEdit::changed);
            if (byMouse)
                QTest::mouseClick(panel.next, Qt::LeftButton);
            else
                QTest::keyClick(panel.field, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), panel.next);
            QCOMPARE(panel.field->text(), left);
            QCOMPARE(changed.count(), reports);
        }
    }

    // The field loses the focus here too, but to another window and not to a control beside it.
    // Clamping on every loss of focus would turn the text into "100" as soon as a dialog opened.
    void anotherWindowTakingOverDoesNotClamp() {
        Panel panel;
        QVERIFY(panel.show());
        panel.field->setText("250");
        QWidget dialog;
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(panel.field->text(), "250");
    }

    // The filter looks at the character and not at its place, so "10+" and "10-" can be typed even
    // though they are no numbers. Backspace also arrives with a control character as its text and
    // must pass, while Return and Enter must add nothing.
    void typingIsLimitedToWhatANumberNeeds_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::newRow("digit") << Qt::Key_5 << "5"
                               << "105";
        QTest::newRow("plus") << Qt::Key_Plus << "+"
                              << "10+";
        QTest::newRow("minus") << Qt::Key_Minus << "-"
                               << "10-";
        QTest::newRow("locale's separator") << Qt::Key_Comma << ","
                                            << "10,";
        QTest::newRow("other separator") << Qt::Key_Period << "."
                                         << "10";
        QTest::newRow("backspace") << Qt::Key_Backspace << "\b"
                                   << "1";
        QTest::newRow("letter") << Qt::Key_A << "a"
                                << "10";
        QTest::newRow("blank") << Qt::Key_Space << " "
                               << "10";
        QTest::newRow("return") << Qt::Key_Return << "\r"
                                << "10";
        QTest::newRow("enter") << Qt::Key_Enter << "\r"
                               << "10";
    }
    void typingIsLimitedToWhatANumberNeeds() {
        QFETCH(Qt::Key, key);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        Panel panel;
        // Makes the comma the separator whatever locale the test is run in; the rows for comma and
        // period depend on it.
        panel.field->setLocale(QLocale(QLocale::Russian));
        QVERIFY(panel.show());
        panel.field->setText("10"); // caret at the end, nothing selected
        // Built by hand so that key and text are exactly the row's pair, such as Backspace with
        // "\b".
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QApplication::sendEvent(panel.field, &press);
        QCOMPARE(panel.field->text(), text);
    }

    // The user's locale is the environment the program starts in, whatever
    // language the application speaks; the probe types "1.5" and "1,5".
    void typedSeparatorIsTheUsers_data() {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("afterPoint");
        QTest::addColumn<QString>("afterComma");
        const QString us = "en_US.UTF-8";
        const QString ru = "ru_RU.UTF-8";
        // A refused separator is dropped and the digits around it stay: "1.5" typed where the
        // comma is used leaves "15".
        QTest::newRow("C") << QStringList{"LANG=C.UTF-8"} << "1.5"
                           << "15";
        QTest::newRow("en_US") << QStringList{"LANG=" + us} << "1.5"
                               << "15";
        QTest::newRow("ru_RU") << QStringList{"LANG=" + ru} << "15"
                               << "1,5";
        QTest::newRow("de_DE") << QStringList{"LANG=de_DE.UTF-8"} << "15"
                               << "1,5";
        // With no locale variable at all the field behaves as in the C locale and takes the point.
        QTest::newRow("nothing set") << QStringList{} << "1.5"
                                     << "15";
        // LC_ALL outranks LC_NUMERIC, which outranks LANG. LANGUAGE and LC_MESSAGES concern the
        // language of texts only, so setting them to Russian must not bring in the comma.
        QTest::newRow("LC_NUMERIC over LANG")
            << QStringList{"LANG=" + ru, "LC_NUMERIC=" + us} << "1.5"
            << "15";
        QTest::newRow("LC_ALL over LC_NUMERIC")
            << QStringList{"LANG=" + us, "LC_NUMERIC=" + us, "LC_ALL=" + ru} << "15"
            << "1,5";
        QTest::newRow("LANGUAGE names no separator")
            << QStringList{"LANG=" + us, "LANGUAGE=ru"} << "1.5"
            << "15";
        QTest::newRow("LC_MESSAGES names no separator")
            << QStringList{"LANG=" + us, "LC_MESSAGES=" + ru} << "1.5"
            << "15";
    }
    void typedSeparatorIsTheUsers() {
        QFETCH(QStringList, environment);
        QFETCH(QString, afterPoint);
        QFETCH(QString, afterComma);
        // Keeps the rest of the environment, which the probe may need in order to start, but drops
        // every locale variable, so that the settings of whoever runs the test cannot decide a
        // row. `keys()` returns a list of its own, which makes removing inside the loop possible.
        QProcessEnvironment user = QProcessEnvironment::systemEnvironment();
        for (const QString& name : user.keys())
            if (name == "LANG" || name == "LANGUAGE" || name.startsWith("LC_"))
                user.remove(name);
        // Splits at the first equals sign: "LANG=ru_RU.UTF-8" sets LANG to "ru_RU.UTF-8", and any
        // further equals sign would stay in the value.
        for (const QString& setting : environment)
            user.insert(setting.section('=', 0, 0), setting.section('=', 1));
        // The variables have to be in place before the program starts, so each row runs a process
        // of its own.
        QProcess probe;
        probe.setProcessEnvironment(user);
        probe.start(SPIN_EDIT_TYPING_PROBE, {"1.5", "1,5"});
        QVERIFY(probe.waitForFinished());
        QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0,
                 probe.readAllStandardError().constData());
        const QString typed = QString::fromUtf8(probe.readAllStandardOutput());
        // Dropping empty parts removes the piece after the last newline. A field left empty would
        // also vanish, but the list would then be too short and the comparison would still fail.
        QCOMPARE(typed.split('\n', Qt::SkipEmptyParts), (QStringList{afterPoint, afterComma}));
    }

    void pastedTextIsNotFiltered() {
        Panel panel;
        QVERIFY(panel.show());
        QGuiApplication::clipboard()->setText("x 7");
        // The paste replaces the selected "10", and its letter and blank get in although typing
        // would refuse both. Ctrl+V itself has to get past the typing filter for this to work.
        QTest::keyClick(panel.field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(panel.field->text(), "x 7");
        QCOMPARE(panel.field->value(), 2);
    }

    // Typing a 7 shows where the selection is: it replaces selected text and leaves "7", whereas
    // after a click at the start nothing is selected and it goes in front, giving "710".
    void focusOtherThanByClickSelectsTheText_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("afterTyping7");
        QTest::newRow("first showing") << "show"
                                       << "7";
        QTest::newRow("tab") << "tab"
                             << "7";
        QTest::newRow("backtab") << "backtab"
                                 << "7";
        QTest::newRow("click at the start") << "click"
                                            << "710";
    }
    void focusOtherThanByClickSelectsTheText() {
        QFETCH(QString, how);
        QFETCH(QString, afterTyping7);
        Panel panel;
        QVERIFY(panel.show());
        if (how != "show") {
            // The field has had the focus since the window opened, so it must lose it before it
            // can gain it in another way. With only two controls in the window, both Tab and
            // Backtab lead from `next` back to the field.
            panel.next->setFocus();
            if (how == "tab")
                QTest::keyClick(panel.next, Qt::Key_Tab);
            else if (how == "backtab")
                QTest::keyClick(panel.next, Qt::Key_Backtab, Qt::ShiftModifier);
            else
                QTest::mouseClick(panel.field, Qt::LeftButton, {}, QPoint(3, 15));
        }
        QVERIFY(panel.field->hasFocus());
        QTest::keyClick(panel.field, Qt::Key_7);
        QCOMPARE(panel.field->text(), afterTyping7);
    }
};

QTEST_MAIN(SpinEditTest)
#include "SpinEditTest.moc"
