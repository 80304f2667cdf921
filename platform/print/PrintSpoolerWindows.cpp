// SPDX-License-Identifier: MIT
#include "platform/print/PrintSpooler.h"

#include "platform/errors/Errors.h"

#include <QCoreApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPrinter>
#include <QTransform>
#include <climits>
#include <string>
#include <windows.h>

// The page goes to the spooler through the printer's own device context, so
// that every answer of the spooler is seen: Qt's print engine drops the
// results of ending the page and the document, and a job the spooler refused
// was lost without a word.

// Windows's spooler has no call that waits for it within a bound, so there is
// nothing to ask it ahead; under Wine, a stopped CUPS scheduler holds the
// program already as Wine's spooler loads its printers at start-up.
void awaitSpooler() {}

namespace {

// Records the picture drawn on the page, with the rectangle it covers in the
// page's device pixels.
class PictureRecorder : public QPaintEngine {
public:
    PictureRecorder() : QPaintEngine(AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return User; }
    void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override {
        drawImage(target, pixmap.toImage(), source, Qt::AutoColor);
    }
    void drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags) override {
        picture = source == QRectF(image.rect()) ? image : image.copy(source.toRect());
        covered = state->transform().mapRect(target);
    }

    QImage picture;
    QRectF covered;
};

// The printer's printable area as a device of square pixels at the printer's
// resolution across the page, the layout that Print draws for.
class RecordedPage : public QPaintDevice {
public:
    RecordedPage(QSize dots, QSize printable) : dots_(dots), printable_(printable) {}

    QPaintEngine* paintEngine() const override { return &recorder_; }
    PictureRecorder& recorder() const { return recorder_; }
    // Down the page, a device pixel is dots.width() / dots.height() printer dots high.
    QSize dots() const { return dots_; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return printable_.width();
        case PdmHeight:
            return printable_.height() * dots_.width() / dots_.height();
        case PdmWidthMM:
            return printable_.width() * 254 / (10 * dots_.width());
        case PdmHeightMM:
            return printable_.height() * 254 / (10 * dots_.height());
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return dots_.width();
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    mutable PictureRecorder recorder_;
    QSize dots_;
    QSize printable_;
};

// Why the last call of the system failed.
PlatformError lastSystemError() {
    const DWORD code = GetLastError();
    return code ? systemError(int(code)) : PlatformError(Messages::printerNotValid);
}

// While the spooler takes the page, the system calls back now and then; the
// window keeps answering, and the job always goes on.
BOOL CALLBACK dispatchEvents(HDC, int) {
    QCoreApplication::processEvents();
    return TRUE;
}

// The spooler's word on a job once it has the whole page: a job that it holds
// in error, blocked or deleted will not reach the printer (one that waits for
// paper or for the printer to come on line still will). A job no longer
// listed has been handed on.
void checkJob(const std::wstring& printerName, int job) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<wchar_t*>(printerName.c_str()), &printer, nullptr))
        return;
    DWORD size = 0;
    GetJobW(printer, DWORD(job), 1, nullptr, 0, &size);
    QByteArray buffer(int(size), Qt::Uninitialized);
    const bool listed = size > 0 && GetJobW(printer, DWORD(job), 1,
                                            reinterpret_cast<BYTE*>(buffer.data()), size, &size);
    ClosePrinter(printer);
    if (!listed)
        return;
    const auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer.constData());
    constexpr DWORD failed = JOB_STATUS_ERROR | JOB_STATUS_BLOCKED_DEVQ | JOB_STATUS_DELETED;
    if (info->Status & failed)
        throw PlatformError(info->pStatus && *info->pStatus
                                ? QString::fromWCharArray(info->pStatus)
                                : QString::fromUtf8(Messages::printerNotValid));
}

} // namespace

struct SpooledPage::Data {
    std::wstring printerName;
    HDC dc = nullptr;
    std::unique_ptr<RecordedPage> page;
};

// A device context of the printer with its own default settings, as Qt's engine
// opened it for the page's layout.
SpooledPage::SpooledPage(QPrinter& printer) : data_(std::make_unique<Data>()) {
    data_->printerName = printer.printerName().toStdWString();
    data_->dc = CreateDCW(L"WINSPOOL", data_->printerName.c_str(), nullptr, nullptr);
    if (!data_->dc)
        throw PlatformError(Messages::printerNotValid);
    const HDC dc = data_->dc;
    const QSize dots(GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY));
    const QSize printable(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
    if (dots.isEmpty() || printable.isEmpty()) {
        DeleteDC(dc);
        throw PlatformError(Messages::printerNotValid);
    }
    data_->page = std::make_unique<RecordedPage>(dots, printable);
}

SpooledPage::~SpooledPage() {
    DeleteDC(data_->dc);
}

QPaintDevice* SpooledPage::device() const {
    return data_->page.get();
}

// One job of one page with the picture at one pixel a printer dot; every step
// the spooler refuses ends the job and raises the system's reason.
void SpooledPage::handOver() {
    const HDC dc = data_->dc;
    const PictureRecorder& recorded = data_->page->recorder();
    SetAbortProc(dc, dispatchEvents);
    SetLastError(ERROR_SUCCESS); // a call that fails without a code gives no stale one
    DOCINFOW document{};
    document.cbSize = sizeof document;
    document.lpszDocName = L"";
    const int job = StartDocW(dc, &document);
    if (job <= 0)
        throw lastSystemError();
    const auto refused = [dc] {
        const PlatformError error = lastSystemError();
        AbortDoc(dc);
        return error;
    };
    if (StartPage(dc) <= 0)
        throw refused();
    if (!recorded.picture.isNull()) {
        // Device pixels down the page to printer dots.
        const QSize dots = data_->page->dots();
        const QRect target = QTransform::fromScale(1, qreal(dots.height()) / dots.width())
                                 .mapRect(recorded.covered)
                                 .toRect();
        const QImage picture = recorded.picture.convertToFormat(QImage::Format_RGB32);
        BITMAPINFO bitmap{};
        bitmap.bmiHeader.biSize = sizeof bitmap.bmiHeader;
        bitmap.bmiHeader.biWidth = picture.width();
        bitmap.bmiHeader.biHeight = -picture.height(); // top row first
        bitmap.bmiHeader.biPlanes = 1;
        bitmap.bmiHeader.biBitCount = 32;
        bitmap.bmiHeader.biCompression = BI_RGB;
        // A printer of few colours gets the system's halftoning.
        if (GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) <= 8) {
            SetStretchBltMode(dc, HALFTONE);
            SetBrushOrgEx(dc, 0, 0, nullptr);
        } else {
            SetStretchBltMode(dc, COLORONCOLOR);
        }
        if (StretchDIBits(dc, target.x(), target.y(), target.width(), target.height(), 0, 0,
                          picture.width(), picture.height(), picture.constBits(), &bitmap,
                          DIB_RGB_COLORS, SRCCOPY) <= 0) // no line, or GDI_ERROR
            throw refused();
    }
    if (EndPage(dc) <= 0)
        throw refused();
    if (EndDoc(dc) <= 0)
        throw lastSystemError();
    checkJob(data_->printerName, job);
}
