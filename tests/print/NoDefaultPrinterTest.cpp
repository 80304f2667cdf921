// SPDX-License-Identifier: MIT
// Printing on a scheduler that starts without queues (with-cups.sh --no-queue).

#include "tests/print/Spooler.h"

#include <QtTest>

namespace {

const QString noDefaultMessage = QString(Messages::noDefaultPrinter);

QImage smallPicture() {
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    return picture;
}

} // namespace

class NoDefaultPrinterTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { spooler::keepOnly({}); }
    void noPrinterAtAll();
    void defaultLookedUpUntilFound();
};

// The printers are listed once: a default added after the first Print is not
// among them.
void NoDefaultPrinterTest::noPrinterAtAll() {
    DefaultPrinter printer;
    QCOMPARE(spooler::printError(printer, smallPicture()), noDefaultMessage);
    spooler::addQueue(QStringLiteral("late"));
    spooler::makeDefault(QStringLiteral("late"));
    QCOMPARE(spooler::printError(printer, smallPicture()), noDefaultMessage);
    QVERIFY(spooler::idle());
    QCOMPARE(spooler::completedJobs(QStringLiteral("late")), 0);
}

// An installed printer that is not the default takes no job; once it is made
// the default, the next Print finds it.
void NoDefaultPrinterTest::defaultLookedUpUntilFound() {
    const QString queue = QStringLiteral("plain");
    spooler::addQueue(queue);
    DefaultPrinter printer;
    QCOMPARE(spooler::printError(printer, smallPicture()), noDefaultMessage);
    QVERIFY(spooler::idle());
    QCOMPARE(spooler::completedJobs(queue), 0);

    spooler::makeDefault(queue);
    QCOMPARE(spooler::printError(printer, smallPicture()), QString());
    QTRY_VERIFY_WITH_TIMEOUT(spooler::idle(), 10000);
    QCOMPARE(spooler::completedJobs(queue), 1);
    QCOMPARE(spooler::pdfInfo(spooler::pageFile(queue)).value("Pages"), "1");
}

QTEST_MAIN(NoDefaultPrinterTest)
#include "NoDefaultPrinterTest.moc"
