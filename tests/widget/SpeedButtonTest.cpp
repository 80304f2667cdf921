// SPDX-License-Identifier: MIT
#include "platform/widgets/SpeedButton.h"

#include "platform/widgets/PlatformStyle.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QtTest>

namespace {

// The opaque forms of the two colours in `skin`: `#00ff00` is read back from a pixel as
// 0xFF00FF00. Change a colour in both places, or the pixel checks compare against a face that is
// never drawn.
constexpr QRgb face = 0xFF00FF00;
constexpr QRgb pushedFace = 0xFF0000FF;
const QString skin = QStringLiteral("SpeedButton { background: #00ff00; border: none; }"
                                    "SpeedButton:pressed { background: #0000ff; }");

// A 60 by 60 glyph of `ink` with the key colour at its bottom-left and at (30, 30).
QPixmap glyphWithKey(QRgb key, QRgb ink) {
    // RGB32 holds no transparency, so where the face shows through the glyph, it is the button
    // that has made the key colour clear.
    QImage glyph(60, 60, QImage::Format_RGB32);
    glyph.fill(ink);
    glyph.setPixel(0, 59, key);
    glyph.setPixel(30, 30, key);
    return QPixmap::fromImage(glyph);
}

QImage rendered(SpeedButton& button) {
    return button.grab().toImage();
}

} // namespace

// Checks SpeedButton by sending it mouse events and by reading single pixels of what it draws.
// Slots ending in `_data` supply the rows that the slot of the same name fetches, one run for each
// row.
class SpeedButtonTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QApplication::setStyle(new PlatformStyle(QStyleFactory::create("Fusion")));
    }

    void clicksOnLeftReleaseOverIt_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QPoint>("releaseAt");
        QTest::addColumn<int>("clicks");
        QTest::newRow("left, over it") << Qt::LeftButton << QPoint(35, 35) << 1;
        QTest::newRow("left, released outside") << Qt::LeftButton << QPoint(90, 35) << 0;
        QTest::newRow("right") << Qt::RightButton << QPoint(35, 35) << 0;
        QTest::newRow("middle") << Qt::MiddleButton << QPoint(35, 35) << 0;
    }
    void clicksOnLeftReleaseOverIt() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(QPoint, releaseAt);
        QFETCH(int, clicks);
        SpeedButton speedButton;
        speedButton.show();
        QVERIFY(QTest::qWaitForWindowExposed(&speedButton));
        QSignalSpy clicked(&speedButton, &SpeedButton::clicked);

        QTest::mousePress(&speedButton, button, {}, QPoint(35, 35));
        // A press alone must not click; the count may change only at the release.
        QCOMPARE(clicked.count(), 0);
        QTest::mouseRelease(&speedButton, button, {}, releaseAt);
        QCOMPARE(clicked.count(), clicks);
        QVERIFY(!speedButton.isDown());
    }

    void onlyTheKeyColourShowsTheFace_data() {
        QTest::addColumn<QRgb>("key");
        QTest::addColumn<QRgb>("nearKey");
        QTest::newRow("white") << QRgb(0xFFFFFFFF) << QRgb(0xFFFEFEFE);
        // Only the blue channel differs, by one, so a match with any tolerance would clear the ink
        // too and fail the test.
        QTest::newRow("orange") << QRgb(0xFFFF8000) << QRgb(0xFFFF8001);
    }
    void onlyTheKeyColourShowsTheFace() {
        QFETCH(QRgb, key);
        QFETCH(QRgb, nearKey);
        SpeedButton button;
        button.setStyleSheet(skin);
        button.setGlyph(glyphWithKey(key, nearKey));

        const QImage image = rendered(button);
        QCOMPARE(image.size(), QSize(70, 70));
        // A 60 pixel glyph centred in 70 leaves a margin of (70 - 60) / 2 = 5, so it covers 5 to
        // 64 both ways. The key pixels (0, 59) and (30, 30) therefore land on (5, 64) and (35,
        // 35).
        QCOMPARE(image.pixel(2, 2), face);   // the face around the centred glyph
        QCOMPARE(image.pixel(5, 64), face);  // the bottom-left pixel itself
        QCOMPARE(image.pixel(35, 35), face); // the key colour inside the glyph
        QCOMPARE(image.pixel(5, 5), nearKey);
        QCOMPARE(image.pixel(64, 64), nearKey);
    }

    void heldButtonIsPushedWithTheGlyphMovedOnePixel() {
        SpeedButton button;
        button.setStyleSheet(skin);
        button.setGlyph(glyphWithKey(0xFFFFFFFF, 0xFFFF0000));
        button.setDown(true);

        const QImage image = rendered(button);
        QCOMPARE(image.pixel(2, 2), pushedFace);
        // The glyph now covers 6 to 65 instead of 5 to 64. Its old first pixel shows the pushed
        // face, and (66, 66) is just past its new end.
        QCOMPARE(image.pixel(5, 5), pushedFace);
        QCOMPARE(image.pixel(6, 6), 0xFFFF0000);
        QCOMPARE(image.pixel(65, 65), 0xFFFF0000);
        QCOMPARE(image.pixel(66, 66), pushedFace);
        QCOMPARE(image.pixel(36, 36), pushedFace); // the key pixel moved too
    }

    void clickLeavesTheFocusWhereItWas() {
        QWidget window;
        auto* field = new QLineEdit(&window);
        auto* button = new SpeedButton(&window);
        button->move(0, 40);
        window.show();
        // Focus is only given to a widget in the active window, so the window has to be active
        // before the field's focus means anything.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();

        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(35, 35));
        QCOMPARE(QApplication::focusWidget(), field);
    }
};

// QTEST_MAIN creates the QApplication before the slots run, and the `.moc` is included because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(SpeedButtonTest)
#include "SpeedButtonTest.moc"
