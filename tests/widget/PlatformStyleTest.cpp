// SPDX-License-Identifier: MIT
#include "platform/widgets/PlatformStyle.h"

#include "platform/widgets/SpinEdit.h"

#include <QStyleFactory>
#include <QtTest>

// The timings must survive the skin: a style sheet on the application puts its
// own style between the controls and this one.
class PlatformStyleTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. The style goes in first and the sheet second, so each test meets
    // controls whose style() is the sheet's wrapper around this one. QApplication takes ownership
    // of the style.
    void initTestCase() {
        QApplication::setStyle(new PlatformStyle(QStyleFactory::create("Fusion")));
        qApp->setStyleSheet("QWidget { background: #d4d0c8; } QToolTip { color: black; }");
    }

    void timingsReachSkinnedControls_data() {
        QTest::addColumn<QStyle::StyleHint>("hint");
        QTest::addColumn<int>("answer");
        QTest::newRow("hint shows") << QStyle::SH_ToolTip_WakeUpDelay << 500;
        QTest::newRow("next hint at once") << QStyle::SH_ToolTip_FallAsleepDelay << 2500;
        QTest::newRow("arrow repeat starts") << QStyle::SH_SpinBox_ClickAutoRepeatThreshold << 400;
        QTest::newRow("arrow repeats") << QStyle::SH_SpinBox_ClickAutoRepeatRate << 100;
        QTest::newRow("no steps of ten") << QStyle::SH_SpinBox_StepModifier << int(Qt::NoModifier);
    }
    void timingsReachSkinnedControls() {
        QFETCH(QStyle::StyleHint, hint);
        QFETCH(int, answer);
        SpinEdit field;
        // The field is never shown, so its polishing has to be asked for here; Qt would otherwise
        // put it off until the first show.
        field.ensurePolished();
        QCOMPARE(field.style()->styleHint(hint, nullptr, &field), answer);
    }

    // A QWidget starts with a tooltip duration of -1, so the 2500 on the plain widget has to come
    // from polishing. The 800 set beforehand must come through the same polishing unchanged.
    void hintsVanishAfterTwoAndAHalfSeconds() {
        QWidget plain;
        QWidget ownDuration;
        ownDuration.setToolTipDuration(800);
        plain.ensurePolished();
        ownDuration.ensurePolished();
        QCOMPARE(plain.toolTipDuration(), 2500);
        QCOMPARE(ownDuration.toolTipDuration(), 800);
    }
};

QTEST_MAIN(PlatformStyleTest)
#include "PlatformStyleTest.moc"
