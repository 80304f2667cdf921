// SPDX-License-Identifier: MIT
#include "platform/print/PrintSpooler.h"

#include "platform/errors/Errors.h"
#include "platform/print/CupsLibrary.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPrinter>
#include <QTemporaryFile>
#include <chrono>

namespace {

// How long the scheduler may stay silent on one request, or on one piece of a
// page, before Print gives up on it; one that is alive answers within a second.
constexpr std::chrono::seconds silenceLimit{10};
// How often window events are dispatched while the scheduler is silent, in seconds.
constexpr double dispatchInterval = 0.05;
// A page's PDF goes to the scheduler this many bytes at a time, window events
// being dispatched between them.
constexpr qint64 pieceSize = 64 * 1024;

// A connection of Print's own to the scheduler. CUPS calls back whenever it has
// waited dispatchInterval for the scheduler; the call back dispatches window
// events and ends the wait once the scheduler has been silent for silenceLimit.
class SchedulerConnection {
public:
    explicit SchedulerConnection(const CupsLibrary& cups) : cups_(cups) {
        const int connectLimit = int(std::chrono::milliseconds(silenceLimit).count());
        http_ = cups.connect(cups.server(), cups.port(), nullptr, AF_UNSPEC, cups.encryption(), 1,
                             connectLimit, nullptr);
        if (http_)
            cups.setTimeout(http_, dispatchInterval, keepWaiting, this);
    }
    ~SchedulerConnection() {
        if (http_)
            cups_.close(http_);
    }
    SchedulerConnection(const SchedulerConnection&) = delete;
    SchedulerConnection& operator=(const SchedulerConnection&) = delete;

    // Null when no scheduler listens.
    http_t* http() const { return http_; }
    // Before each request and each piece of a page.
    void expectAnswer() { silence_.setRemainingTime(silenceLimit); }
    bool gaveUp() const { return gaveUp_; }

    // Why the last request failed, as the system words it.
    PlatformError failure() const {
        if (gaveUp_)
            return PlatformError(systemErrorDescription(ETIMEDOUT));
        const QString reason = QString::fromUtf8(cups_.lastErrorString());
        return PlatformError(reason.isEmpty() ? QString::fromUtf8(Messages::printerNotValid)
                                              : reason);
    }

private:
    static int keepWaiting(http_t*, void* connection) {
        auto* self = static_cast<SchedulerConnection*>(connection);
        QCoreApplication::processEvents();
        self->gaveUp_ = self->silence_.hasExpired();
        return self->gaveUp_ ? 0 : 1;
    }

    const CupsLibrary& cups_;
    http_t* http_ = nullptr;
    QDeadlineTimer silence_{silenceLimit};
    bool gaveUp_ = false;
};

// Raises PlatformError when the scheduler does not answer a question of the least
// it can be asked, its default printer's name.
void ensureAnswers(const CupsLibrary& cups, SchedulerConnection& scheduler) {
    scheduler.expectAnswer();
    cups.deleteIpp(cups.doRequest(scheduler.http(), cups.newRequest(IPP_OP_CUPS_GET_DEFAULT), "/"));
    if (scheduler.gaveUp())
        throw scheduler.failure();
}

} // namespace

void awaitSpooler() {
    const CupsLibrary* cups = cupsLibrary();
    if (!cups)
        return;
    SchedulerConnection scheduler(*cups);
    if (scheduler.http()) // with no scheduler at all, Qt finds no printer at once
        ensureAnswers(*cups, scheduler);
}

// The page is the PDF that Qt's own CUPS support would send, written to a file
// of Print's own so that handing it over is Print's to bound: Qt's waits for the
// scheduler have no end.
struct SpooledPage::Data {
    QByteArray queue; // Qt names an instance of a queue "queue/instance"
    QByteArray paper;
    QTemporaryFile file;
    QPrinter pdf{QPrinter::HighResolution};
};

SpooledPage::SpooledPage(QPrinter& printer) : data_(std::make_unique<Data>()) {
    data_->queue = printer.printerName().section(u'/', 0, 0).toLocal8Bit();
    data_->paper = printer.pageLayout().pageSize().key().toLocal8Bit();
    if (!data_->file.open())
        throw PlatformError(Messages::printerNotValid);
    QPrinter& pdf = data_->pdf;
    pdf.setOutputFileName(data_->file.fileName());
    pdf.setPageLayout(printer.pageLayout());
    pdf.setResolution(printer.resolution());
    pdf.setColorMode(printer.colorMode());
    pdf.setDocName(printer.docName());
}

SpooledPage::~SpooledPage() = default;

QPaintDevice* SpooledPage::device() const {
    return &data_->pdf;
}

// One Print-Job request that carries the page: the scheduler makes the job only
// once the whole page has come, so a page cut off on the way leaves no job. The
// scheduler is asked first whether it answers at all, since one that stops
// answering after the whole page has come would print it once it goes on,
// after Print has given up.
void SpooledPage::handOver() {
    const CupsLibrary* cups = cupsLibrary();
    if (!cups)
        throw PlatformError(Messages::printerNotValid);
    SchedulerConnection scheduler(*cups);
    if (!scheduler.http()) // the scheduler went since the printer was set up
        throw PlatformError(Messages::printerNotValid);
    ensureAnswers(*cups, scheduler);
    const QByteArray resource = "/printers/" + data_->queue;
    char uri[HTTP_MAX_URI];
    cups->assembleUri(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                      cups->port(), "%s", resource.constData());
    const std::unique_ptr<ipp_t, decltype(cups->deleteIpp)> request(
        cups->newRequest(IPP_OP_PRINT_JOB), cups->deleteIpp);
    ipp_t* ipp = request.get();
    cups->addString(ipp, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    cups->addString(ipp, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                    cups->user());
    cups->addString(ipp, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, "");
    cups->addString(ipp, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                    CUPS_FORMAT_PDF);
    cups->addString(ipp, IPP_TAG_JOB, IPP_TAG_KEYWORD, "media", nullptr, data_->paper.constData());

    scheduler.expectAnswer();
    http_status_t status =
        cups->sendRequest(scheduler.http(), ipp, resource.constData(), CUPS_LENGTH_VARIABLE);
    QTemporaryFile& file = data_->file;
    file.seek(0);
    // A scheduler that refuses the job may answer before it has the whole page.
    while (status == HTTP_STATUS_CONTINUE && !file.atEnd()) {
        const QByteArray piece = file.read(pieceSize);
        if (piece.isEmpty())
            throw PlatformError(Messages::printerNotValid);
        scheduler.expectAnswer();
        status = cups->writeRequestData(scheduler.http(), piece.constData(), size_t(piece.size()));
        QCoreApplication::processEvents();
    }
    if (scheduler.gaveUp())
        throw scheduler.failure();
    scheduler.expectAnswer();
    cups->deleteIpp(cups->getResponse(scheduler.http(), resource.constData()));
    if (scheduler.gaveUp() || cups->lastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        throw scheduler.failure();
}
