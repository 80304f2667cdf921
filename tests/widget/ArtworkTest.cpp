// SPDX-License-Identifier: MIT
// The pictures at the screen's pixel ratio. This test runs once on a plain screen and once with
// QT_SCALE_FACTOR=2: a screen of twice the pixels shows each picture's NAME@2x file pixel for
// pixel, not the 1x picture enlarged, and a plain screen shows the 1x file as it always did.

#include "about/AboutBox.h"
#include "app/TForm1.h"
#include "editor/window/TForm2.h"
#include "platform/widgets/SpeedButton.h"

#include <QIcon>
#include <QLabel>
#include <QtTest>

namespace {

int screenScale() {
    return qRound(qApp->devicePixelRatio());
}

// The stored file that this screen should show: NAME.EXT, or NAME@2x.EXT at twice the pixels.
QImage storedPicture(QString resource) {
    if (screenScale() == 2)
        resource.insert(resource.lastIndexOf(u'.'), QStringLiteral("@2x"));
    const QImage picture(resource);
    if (picture.isNull())
        qFatal("no picture %s", qPrintable(resource));
    return picture.convertToFormat(QImage::Format_RGB32);
}

// The widget as the screen shows it, in device pixels.
QImage shown(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// How many of the picture's pixels the screen image does not show as they are.
int pixelsNotShown(const QImage& screen, const QImage& picture) {
    int differing = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            differing += screen.pixel(x, y) != picture.pixel(x, y);
    return differing;
}

// A glyph as it shows on a face of one colour: its white pixels let the face through.
QImage onFace(QImage glyph, QRgb face) {
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x)
            if (glyph.pixel(x, y) == 0xFFFFFFFF)
                glyph.setPixel(x, y, face);
    return glyph;
}

template <typename T> T* part(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no part %s", name);
    return found;
}

} // namespace

class ArtworkTest : public QObject {
    Q_OBJECT

private:
    // The window shows the stored picture of `points` size in its label at the screen's pixels.
    static void checkShownPicture(QWidget& window, const char* label, const QString& stored,
                                  QSize points) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* image = part<QLabel>(window, label);
        const QImage picture = storedPicture(stored);

        QCOMPARE(picture.size(), points * screenScale());
        QCOMPARE(shown(*image).size(), picture.size());
        QCOMPARE(pixelsNotShown(shown(*image), picture), 0);
    }

private slots:
    void initTestCase() { QVERIFY(screenScale() == 1 || screenScale() == 2); }

    void speedButtonsShowTheirGlyphsAtTheScreensPixels_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("glyph");
        const std::pair<const char*, const char*> rows[] = {
            {"sbBrush", "brush"},         {"sbPen", "pen"},   {"sbColor", "color"},
            {"sbEraser", "eraser"},       {"sbNew", "new"},   {"sbOpen", "open"},
            {"sbRectangle", "rectangle"}, {"sbBack", "back"}, {"sbWrite", "write"},
            {"sbFont", "font"},
        };
        for (const auto& [button, glyph] : rows)
            QTest::newRow(button) << QString::fromLatin1(button)
                                  << QStringLiteral(":/glyphs/%1.bmp").arg(QLatin1String(glyph));
    }
    void speedButtonsShowTheirGlyphsAtTheScreensPixels() {
        QFETCH(QString, button);
        QFETCH(QString, glyph);
        TForm2 form; // its parts are made at its first showing
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* speedButton = part<SpeedButton>(form, button.toLatin1());
        speedButton->setStyleSheet(
            QStringLiteral("SpeedButton { background: #00ff00; border: none; }"));
        const int scale = screenScale();

        const QImage face = shown(*speedButton);
        QCOMPARE(face.size(), QSize(70, 70) * scale);
        const QImage picture = storedPicture(glyph);
        QCOMPARE(picture.size(), QSize(60, 60) * scale);
        // The glyph is centred: 5 points from the face's edges.
        const QImage glyphOnFace = face.copy(QRect(QPoint(5, 5) * scale, picture.size()));
        QCOMPARE(pixelsNotShown(glyphOnFace, onFace(picture, 0xFF00FF00)), 0);
    }

    void titlePictureAtTheScreensPixels() {
        TForm1 form;
        checkShownPicture(form, "Image1", QStringLiteral(":/title.jpg"), QSize(438, 402));
    }

    void aboutPictureAtTheScreensPixels() {
        TAboutBox box;
        checkShownPicture(box, "ProgramIcon", QStringLiteral(":/about/ProgramIcon.jpg"),
                          QSize(139, 122));
    }

    // The program's icon as the entry makes it: 32 by 32 points at the screen's pixels.
    void programIconAtTheScreensPixels() {
        const QPixmap icon =
            QIcon(QStringLiteral(":/inkfolio.png")).pixmap(QSize(32, 32), qApp->devicePixelRatio());
        const QImage picture = storedPicture(QStringLiteral(":/inkfolio.png"));

        QCOMPARE(icon.size(), QSize(32, 32) * screenScale());
        QCOMPARE(pixelsNotShown(icon.toImage().convertToFormat(QImage::Format_RGB32), picture), 0);
    }
};

QTEST_MAIN(ArtworkTest)
#include "ArtworkTest.moc"
