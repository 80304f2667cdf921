// SPDX-License-Identifier: MIT
#pragma once
// The private scheduler that with-cups.sh runs around a print test, and the
// pages its queues write: queues added and removed with lpadmin, jobs counted
// with lpstat, and the PDF of a page read with poppler's tools.

#include "platform/errors/Errors.h"
#include "platform/print/DefaultPrinter.h"

#include <QColorSpace>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace spooler {

// What the tool wrote on its standard output; a test failure when it does not run through.
inline QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        const QString failure = program + u' ' + arguments.join(u' ') + QStringLiteral(": ") +
                                QString::fromLocal8Bit(process.readAllStandardError());
        QTest::qFail(qPrintable(failure), __FILE__, __LINE__);
        return {};
    }
    return process.readAllStandardOutput();
}

// The error's text, or an empty one when the page went to the spooler.
inline QString printError(DefaultPrinter& printer, const QImage& picture) {
    try {
        printer.printPage(picture);
        return {};
    } catch (const PlatformError& error) {
        return error.message();
    }
}

inline QString schedulerFolder() {
    return qEnvironmentVariable("INKFOLIO_CUPS_DIR");
}

// The PDF that a queue writes; with-cups.sh's default queue writes INKFOLIO_PRINT_OUT.
inline QString pageFile(const QString& queue) {
    return queue == QStringLiteral("inkfolio-test")
               ? qEnvironmentVariable("INKFOLIO_PRINT_OUT")
               : QDir(schedulerFolder()).filePath(queue + QStringLiteral(".pdf"));
}

// A queue writing its pages to pageFile(name), described by one of the PPDs
// beside with-cups.sh; by default the one of with-cups.sh's own queue.
inline void addQueue(const QString& name, const QString& ppd = QStringLiteral("passthrough.ppd")) {
    run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-E"),
                                    QStringLiteral("-v"), QStringLiteral("file:") + pageFile(name),
                                    QStringLiteral("-P"), QDir(schedulerFolder()).filePath(ppd)});
}

inline void makeDefault(const QString& queue) {
    run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), queue});
}

inline void removeQueue(const QString& queue) {
    run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
}

inline QStringList queues() {
    return QString::fromLocal8Bit(run(QStringLiteral("lpstat"), {QStringLiteral("-e")}))
        .split(u'\n', Qt::SkipEmptyParts);
}

// Every queue but those kept, the first of which becomes the default again.
inline void keepOnly(const QStringList& kept) {
    for (const QString& queue : queues())
        if (!kept.contains(queue))
            removeQueue(queue);
    if (!kept.isEmpty())
        makeDefault(kept.first());
}

// The scheduler stopped (SIGSTOP) for as long as this lives, and continued
// however the test ends.
class StoppedScheduler {
public:
    StoppedScheduler() { signal(SIGSTOP); }
    ~StoppedScheduler() { signal(SIGCONT); }
    StoppedScheduler(const StoppedScheduler&) = delete;
    StoppedScheduler& operator=(const StoppedScheduler&) = delete;

private:
    static void signal(int number) {
        const pid_t scheduler = pid_t(qEnvironmentVariableIntValue("INKFOLIO_CUPSD_PID"));
        if (scheduler <= 0 || ::kill(scheduler, number) != 0)
            QTest::qFail("the scheduler cannot be signalled", __FILE__, __LINE__);
    }
};

// Jobs not yet written out.
inline bool idle() {
    return run(QStringLiteral("lpstat"), {QStringLiteral("-o")}).isEmpty();
}

// Jobs the queue has written out.
inline int completedJobs(const QString& queue) {
    const QByteArray listing =
        run(QStringLiteral("lpstat"),
            {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), queue});
    return int(listing.count('\n'));
}

// pdfinfo's "Name: value" lines.
inline QMap<QString, QString> pdfInfo(const QString& pdf) {
    QMap<QString, QString> fields;
    for (const QByteArray& line : run(QStringLiteral("pdfinfo"), {pdf}).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            fields[QString::fromUtf8(line.left(colon))] =
                QString::fromUtf8(line.mid(colon + 1)).trimmed();
    }
    return fields;
}

// The pixels of a PNG file in the format the tests' pictures have; the colour
// space the file may name is not theirs, and would make equal pixels unequal.
inline QImage pixelsOf(const QString& png) {
    QImage pixels = QImage(png).convertToFormat(QImage::Format_RGB32);
    pixels.setColorSpace(QColorSpace());
    return pixels;
}

// Every picture the PDF holds, as stored (pdfimages writes them out unchanged in PNG).
inline QList<QImage> embeddedPictures(const QString& pdf) {
    QTemporaryDir folder;
    const QString prefix = folder.filePath(QStringLiteral("picture"));
    run(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, prefix});
    QList<QImage> pictures;
    for (const QString& name : QDir(folder.path()).entryList(QDir::Files, QDir::Name))
        pictures += pixelsOf(folder.filePath(name));
    return pictures;
}

// The first page rendered at dpi across and down, only the part within area (in
// dots at that resolution).
inline QImage renderedPage(const QString& pdf, QSize dpi, const QRect& area) {
    QTemporaryDir folder;
    const QString base = folder.filePath(QStringLiteral("page"));
    QStringList arguments{QStringLiteral("-png"), QStringLiteral("-singlefile"),
                          QStringLiteral("-rx"),  QString::number(dpi.width()),
                          QStringLiteral("-ry"),  QString::number(dpi.height())};
    if (area.isValid())
        arguments += {QStringLiteral("-x"), QString::number(area.x()),
                      QStringLiteral("-y"), QString::number(area.y()),
                      QStringLiteral("-W"), QString::number(area.width()),
                      QStringLiteral("-H"), QString::number(area.height())};
    run(QStringLiteral("pdftocairo"), arguments + QStringList{pdf, base});
    return pixelsOf(base + QStringLiteral(".png"));
}

} // namespace spooler
