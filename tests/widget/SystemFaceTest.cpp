// The faces the windows ask for ("Times New Roman", "MS Sans Serif"), which Linux lacks, reach Qt
// as the installed faces that the system draws for them: the same look, and no search of Qt's
// font database for a missing name when a window first shows text.

#include "app/skin/Skin.h"
#include "editor/window/TForm2.h"
#include "platform/raster/Font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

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

    // Every part of the editor's panel, the width field's own text field included, measures and
    // draws its text in an installed face; the window asks for no face by a name Qt lacks.
    void theEditorsPartsShowTextInInstalledFaces() {
        const QFont before = QApplication::font();
        applySkinFont();
        QCOMPARE(QApplication::font().pointSizeF(), before.pointSizeF());
        QCOMPARE(QApplication::font().family(), QFontInfo(before).family());
        TForm2 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QList<QWidget*> parts = form.findChildren<QWidget*>();
        QVERIFY(!parts.isEmpty());
        for (const QWidget* part : parts) {
            const QString family = part->font().family();
            QVERIFY2(installed(family), qPrintable(part->objectName() + ": " + family));
        }
        QCOMPARE(form.findChild<QWidget*>(QStringLiteral("lblBrush"))->font().family(),
                 systemFace(QStringLiteral("Times New Roman")));
    }
};

QTEST_MAIN(SystemFaceTest)
#include "SystemFaceTest.moc"
