// SPDX-License-Identifier: MIT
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

// What the pane reads of a picture: its size, and the picture itself no
// larger than the pane needs, which spares reading all of a large file each
// time a name is selected or typed.
constexpr QSize paneBounds(512, 512);

// What Open would place, within `bounds`; a file that Open refuses shows nothing.
BmpPreview readAsOpenReads(const QString& path, QSize bounds) {
    try {
        return readBmpPreview(path, bounds);
    } catch (const PlatformError&) {
        return {};
    }
}

// Within `bounds`, the aspect kept, where Qt's reader of the type can tell the size first.
BmpPreview readThroughQt(const QString& path, const QByteArray& format, QSize bounds) {
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > bounds.width() || size.height() > bounds.height()))
        reader.setScaledSize(size.scaled(bounds, Qt::KeepAspectRatio).expandedTo({1, 1}));
    const QImage picture = reader.read();
    return {picture, picture.isNull() || !size.isValid() ? picture.size() : size};
}

// Like the picture class, the reader is chosen by the file's extension alone,
// so a BMP file named .jpg previews as nothing. BMP files go through the
// program's own reader, other types through Qt's. Only ordinary files are
// read: a named pipe is neither waited for nor drained.
BmpPreview readByExtension(const QString& path, QSize bounds) {
    const QFileInfo file(path);
    const QByteArray format = file.suffix().toLower().toLatin1();
    if (!file.isFile() || format.isEmpty())
        return {};
    return format == "bmp" ? readAsOpenReads(path, bounds) : readThroughQt(path, format, bounds);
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
    const BmpPreview preview = readByExtension(path, paneBounds);
    path_ = path;
    size_ = preview.picture.isNull() ? QSize() : preview.size;
    view_->setPicture(preview.picture);
    label_->setText(size_.isValid()
                        ? QStringLiteral(" (%1x%2)").arg(size_.width()).arg(size_.height())
                        : QStringLiteral("Picture:"));
    previewButton_->setEnabled(size_.isValid());
}

// The window shows all of the picture, read anew at its own size.
void PicturePreview::showPreviewWindow() {
    QDialog window(this->window());
    window.setWindowTitle(QStringLiteral("Preview"));
    auto* view = new PictureView;
    view->setPicture(readByExtension(path_, size_).picture);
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
