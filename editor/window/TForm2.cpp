// SPDX-License-Identifier: MIT
#include "editor/window/TForm2.h"

#include "platform/application/FramePlacement.h"
#include "platform/application/WindowManager.h"
#include "platform/raster/Font.h"
#include "ui_TForm2.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>

TForm2* Form2 = nullptr;

namespace {

// Only the minimise and close buttons: the editor is never maximised by hand.
constexpr Qt::WindowFlags windowFrame = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                        Qt::WindowCloseButtonHint;

// The designed size of the client area, and the top-left corner of the whole window, frame
// included: where a maximised editor goes once it has been restored.
const QRect designedGeometry(224, 111, 801, 566);

// A window manager changes a window's state and its size one after the other, in either order:
// a size is looked at once the window has kept it this long (milliseconds).
constexpr int sizeCheckAfter = 250;

} // namespace

TForm2::TForm2(QWidget* parent)
    : QMainWindow(parent, windowFrame), SavePictureDialog1(PictureDialog::Save),
      editor_(*this, *this, *this) {
    sizeCheck_.setSingleShot(true);
    sizeCheck_.setInterval(sizeCheckAfter);
    connect(&sizeCheck_, &QTimer::timeout, this, &TForm2::keepStateSize);
    shareOwnersTaskbarButton(*this);
    FormCreate();
}

TForm2::~TForm2() = default;

// The window manager reads what it may do with the window as the window is mapped.
void TForm2::setVisible(bool visible) {
    if (visible) {
        makeParts();
        winId();
        askFrameFunctions(*this, restoredOnce_ ? FrameFunctions::moveMinimiseClose
                                               : FrameFunctions::alsoRestore);
    }
    QMainWindow::setVisible(visible);
}

// Nobody sees the window's parts before its first showing, so they are made then: their text
// fields are what would set up the font database at start-up.
void TForm2::makeParts() {
    if (ui)
        return;
    ui = std::make_unique<Ui::TForm2>();
    ui->setupUi(this);
    setUpLook();
    wireHandlers();
}

void TForm2::setUpLook() {
    setFont(systemPixelFont(QStringLiteral("MS Sans Serif"), 11));
    ui->lblBrush->setFont(systemPixelFont(QStringLiteral("Times New Roman"), 21, true));
    ui->seWidth->setFont(systemPixelFont(QStringLiteral("Times New Roman"), 19));
    ui->mText->setFont(systemPixelFont(QStringLiteral("Times New Roman"), 16));
    ui->seWidth->setFocus();
    keepPanelWidth();
}

// On a screen too low for the panel it scrolls, and keeps its width beside the scroll bar.
void TForm2::keepPanelWidth() {
    QScrollBar* bar = ui->panelScroller->verticalScrollBar();
    const auto fit = [this, bar](int, int maximum) {
        const int barWidth = maximum > 0 ? bar->sizeHint().width() : 0;
        ui->panelScroller->setFixedWidth(ui->plButtons->minimumWidth() + barWidth);
    };
    connect(bar, &QScrollBar::rangeChanged, this, fit);
    fit(bar->minimum(), bar->maximum());
}

void TForm2::wireHandlers() {
    connect(ui->img, &DrawingArea::painting, this, &TForm2::FormPaint);
    connect(ui->img, &DrawingArea::mouseDown, this, &TForm2::imgMouseDown);
    connect(ui->img, &DrawingArea::mouseMove, this, &TForm2::imgMouseMove);
    connect(ui->img, &DrawingArea::mouseUp, this, &TForm2::imgMouseUp);
    connect(ui->sbBrush, &SpeedButton::clicked, this, &TForm2::sbBrushClick);
    connect(ui->sbPen, &SpeedButton::clicked, this, &TForm2::sbPenClick);
    connect(ui->sbColor, &SpeedButton::clicked, this, &TForm2::sbColorClick);
    connect(ui->sbEraser, &SpeedButton::clicked, this, &TForm2::sbEraserClick);
    connect(ui->seWidth, &SpinEdit::changed, this, &TForm2::seWidthChange);
    connect(ui->sbNew, &SpeedButton::clicked, this, &TForm2::N6Click);
    connect(ui->sbOpen, &SpeedButton::clicked, this, &TForm2::sbOpenClick);
    connect(ui->sbRectangle, &SpeedButton::clicked, this, &TForm2::sbRectangleClick);
    connect(ui->sbBack, &SpeedButton::clicked, this, &TForm2::sbBackClick);
    connect(ui->sbWrite, &SpeedButton::clicked, this, &TForm2::sbWriteClick);
    connect(ui->sbFont, &SpeedButton::clicked, this, &TForm2::sbFontClick);
    connect(ui->N6, &QAction::triggered, this, &TForm2::N6Click);
    connect(ui->N8, &QAction::triggered, this, &TForm2::sbOpenClick);
    connect(ui->N3, &QAction::triggered, this, &TForm2::N3Click);
    connect(ui->N2, &QAction::triggered, this, &TForm2::N2Click);
    connect(ui->N5, &QAction::triggered, this, &TForm2::N5Click);
    connect(ui->N7, &QAction::triggered, this, &TForm2::N7Click);
}

void TForm2::showModal() {
    setWindowModality(Qt::ApplicationModal);
    if (!shownBefore_) {
        shownBefore_ = true;
        showMaximized();
    } else if (windowState() & Qt::WindowMinimized) {
        setAttribute(Qt::WA_ShowWithoutActivating); // comes back minimised and inactive
        showMinimized();
        setAttribute(Qt::WA_ShowWithoutActivating, false);
    } else {
        show();
    }
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
}

void TForm2::closeEvent(QCloseEvent* event) {
    event->accept(); // closing only hides the editor; its state stays for the next showing
    if (modalLoop_)
        modalLoop_->quit();
}

void TForm2::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    noteMaximisedSize();
    const Qt::WindowStates largeStates = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (restoredOnce_ && (windowState() & largeStates)) {
        // A restored editor cannot be maximised again, nor made full-screen at any time: a
        // window manager that offers either anyway is undone, and the frame put back.
        QMetaObject::invokeMethod(
            this,
            [this, largeStates] {
                setWindowState(windowState() & ~largeStates);
                keepDesignedSize();
            },
            Qt::QueuedConnection);
    } else if (!restoredOnce_ && maximisedSize_ && (change->oldState() & Qt::WindowMaximized) &&
               windowState() == Qt::WindowNoState) {
        keepDesignedSize();
    }
}

// Some window managers report the maximised state taken back while they map the window,
// before they ever gave it the maximised size: only the restore of a window that had that
// size counts.
void TForm2::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    noteMaximisedSize();
    // The size the window manager gave: Qt's own reading of it may be the size it asked for.
    const QSize given = event->size();
    const bool maximised = (windowState() & Qt::WindowMaximized) && maximisedSize_;
    if (restoredOnce_ ? given != minimumSize() : maximised && given != *maximisedSize_)
        sizeCheck_.start();
}

void TForm2::noteMaximisedSize() {
    if (isVisible() && windowHandle() && (windowState() & Qt::WindowMaximized) &&
        windowHandle()->frameGeometry().width() >= screen()->availableGeometry().width())
        maximisedSize_ = size();
}

// A window manager may change the size and leave the state (fluxbox: a size asked of the
// maximised editor, or maximising the restored one in height only): the state's size is put back.
void TForm2::keepStateSize() {
    if (restoredOnce_)
        keepDesignedSize();
    else if (maximisedSize_ && (windowState() & Qt::WindowMaximized) && size() != *maximisedSize_)
        windowHandle()->resize(*maximisedSize_);
}

// A restored editor keeps its designed size for the rest of the run, the frame's corner at
// its designed place, as far as the screen's available area holds it.
void TForm2::keepDesignedSize() {
    restoredOnce_ = true;
    const QSize client = designedGeometry.size() + QSize(0, menuBar()->sizeHint().height());
    fitFrameOnScreen(*this, QRect(designedGeometry.topLeft(), client));
    askFrameFunctions(*this, FrameFunctions::moveMinimiseClose);
}

void TForm2::paintEvent(QPaintEvent* event) {
    FormPaint();
    QMainWindow::paintEvent(event);
}

QSize TForm2::drawingAreaSize() const {
    return ui->img->size();
}

QString TForm2::memoText() const {
    return ui->mText->text();
}

// The start-up handler reads the width field before it is made, and gets the value that the
// stored layout makes it with.
int TForm2::widthValue() const {
    return ui ? ui->seWidth->value() : designedWidthValue;
}

std::optional<TColor> TForm2::chooseColor() {
    return ColorDialog1.exec(this);
}

std::optional<TFont> TForm2::chooseFont() {
    return FontDialog1.exec(this);
}

std::optional<QString> TForm2::chooseOpenPath() {
    return OpenPictureDialog1.exec(this);
}

std::optional<QString> TForm2::chooseSavePath() {
    return SavePictureDialog1.exec(this);
}

void TForm2::printPage(const QImage& picture) {
    printer_.printPage(picture);
}
