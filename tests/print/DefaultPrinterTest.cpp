// SPDX-License-Identifier: MIT
// Printing on a real spooler: with-cups.sh's default queue "inkfolio-test", a
// 600 dots-per-inch A4 printer whose printable area starts a quarter inch
// (150 dots) from the top and the left (passthrough.ppd), writing each page as PDF.

#include "tests/print/Spooler.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>
#include <QtTest>
#include <cerrno>
#include <optional>

namespace {

const QString testQueue = QStringLiteral("inkfolio-test");
constexpr int printerDpi = 600;
constexpr int printableCorner = 150;

// Colours that change from pixel to pixel in all three channels, which any
// resampling or lossy compression would alter.
QImage testPicture() {
    QImage picture(120, 80, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 2, y * 3, (x * y) & 0xFF));
    return picture;
}

// Pixels that no compression makes smaller.
QImage noise(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    QRandomGenerator random(1);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, random.generate() | 0xFF000000);
    return picture;
}

// The picture on white, as the page should show around its top-left corner.
QImage onWhite(const QImage& picture, int margin) {
    QImage expected(picture.size().grownBy({margin, margin, margin, margin}), QImage::Format_RGB32);
    expected.fill(Qt::white);
    QPainter(&expected).drawImage(margin, margin, picture);
    return expected;
}

} // namespace

class DefaultPrinterTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pictureAtOneDotAPixel();
    void defaultsOfAPrinterWithChoices_data();
    void defaultsOfAPrinterWithChoices();
    void emptyPictureGivesABlankPage();
    void printWhileAPageIsHandedOver();
    void printerKeptForTheRun();
    void printerGoneIsNotValid();
    void queueThatRejectsJobs();
    void silentScheduler_data();
    void silentScheduler();

private:
    void printAndWait(DefaultPrinter& printer, const QImage& picture, const QString& queue);
    void expectAtOneDotAPixel(const QString& page, const QImage& picture, QSize dpi, QPoint corner);
};

void DefaultPrinterTest::init() {
    QFile::remove(spooler::pageFile(testQueue));
}

void DefaultPrinterTest::cleanup() {
    // The user's options first: lpstat lists the instances they define as queues.
    QFile::remove(QDir::home().filePath(QStringLiteral(".cups/lpoptions")));
    spooler::keepOnly({testQueue});
}

// Rendered at the printer's resolution, the page shows the picture unchanged
// at the printable area's corner, on white.
void DefaultPrinterTest::expectAtOneDotAPixel(const QString& page, const QImage& picture, QSize dpi,
                                              QPoint corner) {
    constexpr int margin = 10;
    const QRect area = QRect(corner, picture.size()).marginsAdded({margin, margin, margin, margin});
    QCOMPARE(spooler::renderedPage(page, dpi, area), onWhite(picture, margin));
}

// One job on the queue, written out.
void DefaultPrinterTest::printAndWait(DefaultPrinter& printer, const QImage& picture,
                                      const QString& queue) {
    const int before = spooler::completedJobs(queue);
    QCOMPARE(spooler::printError(printer, picture), QString());
    QTRY_VERIFY_WITH_TIMEOUT(spooler::idle(), 10000);
    QCOMPARE(spooler::completedJobs(queue), before + 1);
}

// One A4 page without a title, holding the picture unchanged, one pixel a
// printer dot from the printable area's corner.
void DefaultPrinterTest::pictureAtOneDotAPixel() {
    DefaultPrinter printer;
    const QImage picture = testPicture();
    printAndWait(printer, picture, testQueue);
    const QString page = spooler::pageFile(testQueue);

    const QMap<QString, QString> info = spooler::pdfInfo(page);
    QCOMPARE(info.value("Pages"), "1");
    QCOMPARE(info.value("Page size"), "595 x 842 pts (A4)");
    QCOMPARE(info.value("Title"), QString());
    const QList<QImage> embedded = spooler::embeddedPictures(page);
    QCOMPARE(embedded.size(), 1);
    QCOMPARE(embedded[0], picture);

    expectAtOneDotAPixel(page, picture, QSize(printerDpi, printerDpi),
                         QPoint(printableCorner, printableCorner));
}

// A printer that offers several resolutions and paper sizes (choices.ppd: 300
// and 600 dots per inch, A4, Letter and Legal) prints at its own defaults:
// the PPD's 300 dots per inch, not its finest 600, and Letter, whose printable
// area starts 75 dots from the left and 150 from the top. The queue's defaults
// set with lpadmin, and the user's own with lpoptions, give the resolution as
// they give the paper; where they name no resolution that can be read, the
// PPD's default holds. A4's printable area starts a quarter inch from the top
// and the left. Dots taller than wide (600 across by 300 down, from the queue's
// options or from a PPD that has only those, oblong.ppd) get one drawing pixel
// each in both directions.
void DefaultPrinterTest::defaultsOfAPrinterWithChoices_data() {
    QTest::addColumn<QString>("ppd");
    QTest::addColumn<QList<QStringList>>("commands");
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QSize>("dpi");
    QTest::addColumn<QPoint>("corner");

    const QString choices = QStringLiteral("choices.ppd");
    const QString a4 = QStringLiteral("595 x 842 pts (A4)");
    const QSize dpi300(300, 300);
    const QSize dpi600(600, 600);
    const QSize oblong(600, 300);
    const QPoint quarterInchAt300(75, 75);
    const QPoint quarterInchAt600(150, 150);
    const QPoint quarterInchOblong(150, 75);
    QTest::newRow("the PPD's defaults")
        << choices << QList<QStringList>{} << QStringLiteral("612 x 792 pts (letter)") << dpi300
        << QPoint(75, 150);
    QTest::newRow("queue's defaults")
        << choices
        << QList<QStringList>{{"lpadmin", "-p", "choices", "-o", "Resolution-default=600dpi", "-o",
                               "PageSize-default=A4"}}
        << a4 << dpi600 << quarterInchAt600;
    QTest::newRow("user's options")
        << choices
        << QList<QStringList>{{"lpoptions", "-p", "choices", "-o", "Resolution=600dpi", "-o",
                               "PageSize=A4"}}
        << a4 << dpi600 << quarterInchAt600;
    QTest::newRow("user's options over the queue's")
        << choices
        << QList<QStringList>{{"lpadmin", "-p", "choices", "-o", "Resolution-default=600dpi"},
                              {"lpoptions", "-p", "choices", "-o", "Resolution=300dpi", "-o",
                               "PageSize=A4"}}
        << a4 << dpi300 << quarterInchAt300;
    QTest::newRow("user's option of IPP's name")
        << choices
        << QList<QStringList>{{"lpoptions", "-p", "choices", "-o", "printer-resolution=600dpi",
                               "-o", "PageSize=A4"}}
        << a4 << dpi600 << quarterInchAt600;
    QTest::newRow("user's default instance")
        << choices
        << QList<QStringList>{{"lpoptions", "-p", "choices/fine", "-o", "Resolution=600dpi", "-o",
                               "PageSize=A4"},
                              {"lpoptions", "-d", "choices/fine"}}
        << a4 << dpi600 << quarterInchAt600;
    QTest::newRow("unreadable resolution")
        << choices
        << QList<QStringList>{{"lpoptions", "-p", "choices", "-o", "Resolution=fine", "-o",
                               "PageSize=A4"}}
        << a4 << dpi300 << quarterInchAt300;
    QTest::newRow("user's option of oblong dots")
        << choices
        << QList<QStringList>{{"lpoptions", "-p", "choices", "-o", "Resolution=600x300dpi", "-o",
                               "PageSize=A4"}}
        << a4 << oblong << quarterInchOblong;
    QTest::newRow("queue's default of oblong dots")
        << choices
        << QList<QStringList>{{"lpadmin", "-p", "choices", "-o", "Resolution-default=600x300dpi",
                               "-o", "PageSize-default=A4"}}
        << a4 << oblong << quarterInchOblong;
    QTest::newRow("PPD of oblong dots") << QStringLiteral("oblong.ppd") << QList<QStringList>{}
                                        << a4 << oblong << quarterInchOblong;
}

void DefaultPrinterTest::defaultsOfAPrinterWithChoices() {
    QFETCH(const QString, ppd);
    QFETCH(const QList<QStringList>, commands);
    QFETCH(const QString, paper);
    QFETCH(const QSize, dpi);
    QFETCH(const QPoint, corner);
    const QString queue = QStringLiteral("choices");
    spooler::addQueue(queue, ppd);
    spooler::makeDefault(queue);
    for (const QStringList& command : commands)
        spooler::run(command.first(), command.mid(1));
    DefaultPrinter printer;
    const QImage picture = testPicture();
    printAndWait(printer, picture, queue);
    const QString page = spooler::pageFile(queue);

    QCOMPARE(spooler::pdfInfo(page).value("Page size"), paper);
    const QList<QImage> embedded = spooler::embeddedPictures(page);
    QCOMPARE(embedded.size(), 1);
    QCOMPARE(embedded[0], picture);
    expectAtOneDotAPixel(page, picture, dpi, corner);
}

void DefaultPrinterTest::emptyPictureGivesABlankPage() {
    DefaultPrinter printer;
    printAndWait(printer, QImage(), testQueue);
    const QString page = spooler::pageFile(testQueue);
    QCOMPARE(spooler::pdfInfo(page).value("Pages"), "1");
    QVERIFY(spooler::embeddedPictures(page).isEmpty());
    const QImage rendered = spooler::renderedPage(page, QSize(20, 20), {});
    QImage white(rendered.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    QCOMPARE(rendered, white);
}

// A Print reached while the page is being handed over fails; the first goes on.
void DefaultPrinterTest::printWhileAPageIsHandedOver() {
    DefaultPrinter printer;
    QString nestedError = QStringLiteral("never ran");
    QTimer::singleShot(0, [&] { nestedError = spooler::printError(printer, testPicture()); });
    printAndWait(printer, testPicture(), testQueue);
    QCOMPARE(nestedError, QString(Messages::printingInProgress));
    QCOMPARE(spooler::embeddedPictures(spooler::pageFile(testQueue)).size(), 1);
}

// A printer made default after the first Print gets no jobs from this run.
void DefaultPrinterTest::printerKeptForTheRun() {
    const QString newer = QStringLiteral("newer");
    DefaultPrinter printer;
    printAndWait(printer, testPicture(), testQueue);
    spooler::addQueue(newer);
    spooler::makeDefault(newer);
    printAndWait(printer, testPicture(), testQueue);
    QCOMPARE(spooler::completedJobs(newer), 0);

    DefaultPrinter nextRun;
    printAndWait(nextRun, testPicture(), newer);
}

// The printer selected earlier is gone: no job goes to the default printer instead.
void DefaultPrinterTest::printerGoneIsNotValid() {
    const QString doomed = QStringLiteral("doomed");
    spooler::addQueue(doomed);
    spooler::makeDefault(doomed);
    DefaultPrinter printer;
    printAndWait(printer, testPicture(), doomed);
    spooler::makeDefault(testQueue);
    spooler::removeQueue(doomed);

    const int before = spooler::completedJobs(testQueue);
    QCOMPARE(spooler::printError(printer, testPicture()), QString(Messages::printerNotValid));
    QVERIFY(spooler::idle());
    QCOMPARE(spooler::completedJobs(testQueue), before);
}

// A default queue that rejects jobs (cupsreject) gets none, and Print says why
// in the scheduler's own words; once it accepts them again, Print goes through.
void DefaultPrinterTest::queueThatRejectsJobs() {
    const QString refusing = QStringLiteral("refusing");
    spooler::addQueue(refusing);
    spooler::makeDefault(refusing);
    spooler::run(QStringLiteral("cupsreject"), {refusing});
    DefaultPrinter printer;
    QCOMPARE(spooler::printError(printer, testPicture()),
             QStringLiteral("Destination \"refusing\" is not accepting jobs."));
    QVERIFY(spooler::idle());
    QCOMPARE(spooler::completedJobs(refusing), 0);

    spooler::run(QStringLiteral("cupsaccept"), {refusing});
    printAndWait(printer, testPicture(), refusing);
}

// A scheduler that stops answering (SIGSTOP) before Print, as the page is
// drawn, or while the bytes of a page larger than the socket holds are on their
// way (a 0 ms timer fires at each dispatch of window events; the scheduler is
// stopped at the given one): window events go on being dispatched, Print gives
// up with the system's reason, and once the scheduler goes on it prints nothing
// of that Print, while the next one goes through.
void DefaultPrinterTest::silentScheduler_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<int>("stopAtDispatch");
    QTest::newRow("stopped before Print") << testPicture() << 0;
    QTest::newRow("stopped as the page is drawn") << testPicture() << 1;
    QTest::newRow("stopped while the page is on its way") << noise(QSize(1500, 1500)) << 20;
}

void DefaultPrinterTest::silentScheduler() {
    QFETCH(const QImage, picture);
    QFETCH(const int, stopAtDispatch);
    const int before = spooler::completedJobs(testQueue);
    DefaultPrinter printer;
    std::optional<spooler::StoppedScheduler> stopped;
    if (stopAtDispatch == 0)
        stopped.emplace();
    int dispatches = 0;
    bool dispatchedWhileStopped = false;
    QTimer everyDispatch;
    connect(&everyDispatch, &QTimer::timeout, [&] {
        dispatchedWhileStopped = dispatchedWhileStopped || stopped.has_value();
        if (++dispatches == stopAtDispatch)
            stopped.emplace();
    });
    everyDispatch.start(0);

    QCOMPARE(spooler::printError(printer, picture), systemErrorDescription(ETIMEDOUT));
    QVERIFY(stopped.has_value());
    QVERIFY(dispatchedWhileStopped);
    everyDispatch.stop();
    stopped.reset();
    printAndWait(printer, testPicture(), testQueue);
    QCOMPARE(spooler::completedJobs(testQueue), before + 1);
}

QTEST_MAIN(DefaultPrinterTest)
#include "DefaultPrinterTest.moc"
