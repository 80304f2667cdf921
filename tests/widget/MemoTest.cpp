// SPDX-License-Identifier: MIT
#include "platform/widgets/Memo.h"

#include <QLineEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

namespace {

// Types `script` key by key, pressing Enter for every '\n'.
void type(Memo& memo, const QString& script) {
    // Letters go as key events that carry their text and no key code: QTest::keyClicks narrows
    // each character to Latin-1, which would lose the Cyrillic of "Привет".
    for (const QChar c : script) {
        if (c == '\n')
            QTest::keyClick(&memo, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, &memo, Qt::Key_unknown, QString(c), {});
    }
}

} // namespace

class MemoTest : public QObject {
    Q_OBJECT

private slots:
    void textIsTheLinesJoinedByCrLf_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("one line") << "Привет"
                                  << "Привет";
        QTest::newRow("two lines") << "ab\ncd"
                                   << "ab\r\ncd";
        QTest::newRow("break at the end") << "ab\n"
                                          << "ab\r\n";
        QTest::newRow("empty lines") << "\n\n"
                                     << "\r\n\r\n";
        // Forty letters with no space are wider than the 165 pixels the memo gets, so a second row
        // on screen is only wrapping and must add no "\r\n".
        QTest::newRow("wrapped, not broken") << QString(40, 'w') << QString(40, 'w');
    }
    void textIsTheLinesJoinedByCrLf() {
        QFETCH(QString, script);
        QFETCH(QString, text);
        Memo memo;
        memo.resize(165, 89);
        type(memo, script);
        QCOMPARE(memo.text(), text);
    }

    // Qt's text controls answer Shift+Enter with a line separator inside the same block, not with
    // a new block, so joining blocks alone would miss this break.
    void shiftEnterIsALineBreakToo() {
        Memo memo;
        QTest::keyClicks(&memo, "ab");
        QTest::keyClick(&memo, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(&memo, "cd");
        QCOMPARE(memo.text(), "ab\r\ncd");
    }

    void longLinesWrapAtTheRightEdge() {
        Memo memo;
        memo.resize(165, 89);
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        type(memo, "one two three four five six seven eight nine ten");
        // The script holds no '\n', so all of it is the first block, and a second line in that
        // block's layout can only come from wrapping.
        QVERIFY(memo.document()->firstBlock().layout()->lineCount() > 1);
    }

    void tabMovesTheFocusOn() {
        QWidget window;
        auto* memo = new Memo(&window);
        auto* next = new QLineEdit(&window);
        next->move(0, 100);
        window.show();
        // Without an active window QApplication::focusWidget() is null, whatever setFocus() asked
        // for.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        memo->setFocus();

        QTest::keyClick(memo, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
        // An empty text shows that Tab was not also typed as a character.
        QCOMPARE(memo->text(), QString());
    }
};

QTEST_MAIN(MemoTest)
#include "MemoTest.moc"
