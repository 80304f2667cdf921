// SPDX-License-Identifier: MIT
// The faces the windows ask for ("Times New Roman", "MS Sans Serif"), which Linux lacks, reach Qt
// as the installed faces that the system draws for them: the same look, and no search of Qt's
// font database for a missing name when the editor or the About window first shows text.

#include "about/AboutBox.h"
#include "app/skin/Skin.h"
#include "editor/window/TForm2.h"
#include "platform/raster/Font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>
#include <memory>

namespace {

bool installed(const QString& family) {
    return QFontDatabase::families().contains(family);
}

} // namespace

class SystemFaceTest : public QObject {
    Q_OBJECT

private slots:
    void theSystemFaceIsInstalledAndLooksAsTheNameDid_data() {
        QTest::addColumn<QString>("asked");
        QTest::newRow("a metric alias") << QStringLiteral("Times New Roman");
        QTest::newRow("a face fontconfig does not know") << QStringLiteral("MS Sans Serif");
        QTest::newRow("an installed face") << QStringLiteral("DejaVu Sans");
    }
    void theSystemFaceIsInstalledAndLooksAsTheNameDid() {
        QFETCH(QString, asked);
        const QString face = systemFace(asked);
        QVERIFY2(installed(face), qPrintable(face));
        QCOMPARE(QFontInfo(QFont(asked)).family(), face);
        QCOMPARE(systemPixelFont(asked, 21, true).family(), face);
    }

    // Every part of the editor and of the About window, the width field's own text field
    // included, measures and draws its text in an installed face: neither window asks for a face
    // by a name that Qt's font database lacks.
    void windowsShowTextInInstalledFaces_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("the editor") << QStringLiteral("editor");
        QTest::newRow("the About window") << QStringLiteral("about");
    }
    void windowsShowTextInInstalledFaces() {
        QFETCH(QString, window);
        const QFont before = QApplication::font();
        applySkinFont();
        QCOMPARE(QApplication::font().pointSizeF(), before.pointSizeF());
        QCOMPARE(QApplication::font().family(), QFontInfo(before).family());
        const std::unique_ptr<QWidget> shown = window == QLatin1String("editor")
                                                   ? std::unique_ptr<QWidget>(new TForm2)
                                                   : std::unique_ptr<QWidget>(new TAboutBox);
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        const QList<QWidget*> parts = shown->findChildren<QWidget*>();
        QVERIFY(!parts.isEmpty());
        for (const QWidget* part : parts) {
            const QString family = part->font().family();
            QVERIFY2(installed(family), qPrintable(part->objectName() + ": " + family));
        }
    }
};

QTEST_MAIN(SystemFaceTest)
#include "SystemFaceTest.moc"
