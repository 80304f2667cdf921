// SPDX-License-Identifier: MIT
#pragma once
// The preview pane of the picture dialogs: the selected file scaled to fit,
// a label with its size, and a button that shows it in a window of its own.
// The pane reads a large picture only as far as it shows it.

#include <QFrame>
#include <QImage>
#include <QPixmap>

class QHBoxLayout;
class QLabel;
class QPushButton;

// A picture shrunk to fit with its aspect kept (smaller ones unscaled),
// centred; "(None)" without a picture.
class PictureView : public QFrame {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    QPixmap fitted_; // the picture at the size it was last painted
};

class PicturePreview : public QWidget {
    Q_OBJECT
public:
    explicit PicturePreview(QWidget* parent = nullptr);
    // Reads the file by its extension, cut down to what the pane shows; a file
    // that no reader takes shows no picture.
    void showFile(const QString& path);
    QSize sizeHint() const override;

private:
    void showPreviewWindow();

    QLabel* label_;
    QPushButton* previewButton_;
    QHBoxLayout* header_;
    PictureView* view_;
    QString path_; // the file shown
    QSize size_;   // its picture's; invalid without one
};
