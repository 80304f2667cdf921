#include "platform/dialogs/PicturePreview.h"

#include "platform/bmp/BmpCodec.h"
#include "platform/errors/Errors.h"

#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// What Open would place; a file that Open refuses shows nothing.
QImage readAsOpenReads(const QString& path) {
    try {
        return readBmpFile(path);
    } catch (const PlatformError&) {
        return {};
    }
}

// Like the picture class, the reader is chosen by the file's extension alone,
// so a BMP file named .jpg previews as nothing. BMP files go through the
// program's own reader, other types through Qt's. Only ordinary files are
// read: a named pipe is neither waited for nor drained.
QImage readByExtension(const QString& path) {
    const QFileInfo file(path);
    const QByteArray format = file.suffix().toLower().toLatin1();
    if (!file.isFile() || format.isEmpty())
        return {};
    if (format == "bmp")
        return readAsOpenReads(path);
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QSize fittedSize(QSize picture, const QSize& area) {
    if (picture.width() > area.width() || picture.height() > area.height())
        picture.scale(area, Qt::KeepAspectRatio);
    return picture;
}

} // namespace

PictureView::PictureView(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

void PictureView::setPicture(const QImage& picture) {
    picture_ = picture;
    fitted_ = QPixmap();
    update();
}

void PictureView::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    if (picture_.isNull()) {
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("(None)"));
        return;
    }
    const QSize size = fittedSize(picture_.size(), area.size());
    if (fitted_.size() != size)
        fitted_ = QPixmap::fromImage(
            picture_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QRect target({}, size);
    target.moveCenter(area.center());
    painter.drawPixmap(target.topLeft(), fitted_);
}

PicturePreview::PicturePreview(QWidget* parent)
    : QWidget(parent), label_(new QLabel),
      previewButton_(new QPushButton(QStringLiteral("Preview"))), header_(new QHBoxLayout),
      view_(new PictureView) {
    label_->setObjectName(QStringLiteral("pictureLabel"));
    previewButton_->setObjectName(QStringLiteral("previewButton"));
    // Enter keeps confirming the file dialog, wherever the focus is.
    previewButton_->setAutoDefault(false);
    // The pane's width is sizeHint's alone, whatever the label says.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header_->addWidget(label_, 1);
    header_->addWidget(previewButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addLayout(header_);
    layout->addWidget(view_, 1);
    connect(previewButton_, &QPushButton::clicked, this, &PicturePreview::showPreviewWindow);
    showFile({});
}

// One width for every selection, so that the file list and the name box
// beside the pane keep still as the label changes: room for the button and
// for a picture's size of up to five digits a side.
QSize PicturePreview::sizeHint() const {
    const int labelRoom =
        label_->fontMetrics().boundingRect(QStringLiteral(" (88888x88888)")).width();
    return {labelRoom + header_->spacing() + previewButton_->sizeHint().width(),
            QWidget::sizeHint().height()};
}

void PicturePreview::showFile(const QString& path) {
    const QImage picture = readByExtension(path);
    view_->setPicture(picture);
    label_->setText(picture.isNull()
                        ? QStringLiteral("Picture:")
                        : QStringLiteral(" (%1x%2)").arg(picture.width()).arg(picture.height()));
    previewButton_->setEnabled(!picture.isNull());
}

void PicturePreview::showPreviewWindow() {
    QDialog window(this->window());
    window.setWindowTitle(QStringLiteral("Preview"));
    auto* view = new PictureView;
    view->setPicture(view_->picture());
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(view);
    // The picture at its own size where the screen has room for it.
    const QMargins margins =
        layout->contentsMargins() +
        QMargins(view->frameWidth(), view->frameWidth(), view->frameWidth(), view->frameWidth());
    const QSize wanted = view->picture().size().grownBy(margins);
    window.resize(wanted.boundedTo(screen()->availableSize() * 0.9));
    window.exec();
}
