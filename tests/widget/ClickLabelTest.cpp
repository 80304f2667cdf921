// SPDX-License-Identifier: MIT
#include "platform/widgets/ClickLabel.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QtTest>

// Checks that a ClickLabel can be used without a mouse: by the keyboard and through the
// accessibility interface of a screen reader. Each test makes its own label, never shows it, and
// sends events or actions straight to it. A signal spy attached beforehand counts the clicked
// signals, and that count is what the tests judge.
class ClickLabelTest : public QObject {
    Q_OBJECT

private slots:
    void keysThatClick_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("clicks");
        QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 1;
        QTest::newRow("keypad Enter")
            << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 1;
        QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << 1;
        QTest::newRow("Shift+Enter")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0;
        QTest::newRow("Ctrl+Space")
            << int(Qt::Key_Space) << Qt::KeyboardModifiers(Qt::ControlModifier) << 0;
        QTest::newRow("a letter") << int(Qt::Key_A) << Qt::KeyboardModifiers() << 0;
    }
    // A key click is a press followed by a release, so the count is the same whether a key acts as
    // it goes down or as it comes up.
    void keysThatClick() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, clicks);
        ClickLabel label;
        QSignalSpy clicked(&label, &ClickLabel::clicked);
        QTest::keyClick(&label, Qt::Key(key), modifiers);
        QCOMPARE(clicked.count(), clicks);
    }

    // Space clicks as it comes up, once however long it is held.
    void spaceClicksOnReleaseOnly() {
        ClickLabel label;
        QSignalSpy clicked(&label, &ClickLabel::clicked);
        QTest::keyPress(&label, Qt::Key_Space);
        // Built by hand to set the last argument, which marks the press as an automatic repeat of
        // a held key.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "),
                         true);
        QApplication::sendEvent(&label, &repeat);
        // Events are delivered at once, so the count can be read without waiting.
        QCOMPARE(clicked.count(), 0);
        QTest::keyRelease(&label, Qt::Key_Space);
        QCOMPARE(clicked.count(), 1);
    }

    // As a screen reader finds it: a picture or a text, named as it is, with "Press" clicking it.
    void screenReaderPressesIt_data() {
        QTest::addColumn<bool>("picture");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::newRow("picture") << true << int(QAccessible::Graphic) << "Открыть редактор";
        QTest::newRow("text") << false << int(QAccessible::StaticText) << "написать письмо";
    }
    void screenReaderPressesIt() {
        QFETCH(bool, picture);
        QFETCH(int, role);
        QFETCH(QString, name);
        ClickLabel label;
        // A picture has no text to be named by, so its name is set separately; the text label must
        // be named by its own text.
        if (picture) {
            QPixmap pixmap(20, 10);
            pixmap.fill(Qt::gray);
            label.setPixmap(pixmap);
            label.setAccessibleName(name);
        } else {
            label.setText(name);
        }
        QSignalSpy clicked(&label, &ClickLabel::clicked);
        // Qt keeps ownership of this interface, so the test does not delete it.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&label);
        QVERIFY(accessible);
        QCOMPARE(int(accessible->role()), role);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QAccessibleActionInterface* actions = accessible->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        // The wait counts only a signal that arrives after it begins, so the click has to come
        // from the event loop once doAction() has returned.
        QVERIFY(clicked.wait(1000));
        QCOMPARE(clicked.count(), 1);
    }
};

QTEST_MAIN(ClickLabelTest)
#include "ClickLabelTest.moc"
