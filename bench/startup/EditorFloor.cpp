// SPDX-License-Identifier: MIT
// The floor of the editor's first showing: a window of the title window's size
// whose click opens a maximised window, as the editor is opened, holding three
// white bitmaps of its drawing area's size (the drawing, its undo copy and the
// composition bitmap) beside a panel of the tool panel's width, and showing one.
// Built with FLOOR_TEXT, the panel also shows a line of text in the faces that the
// system draws for the editor's fonts (FLOOR_SERIF, FLOOR_SANS), so that it pays
// for Qt's font database as the editor does.
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <array>

namespace {

class Drawing : public QWidget {
protected:
    void resizeEvent(QResizeEvent*) override {
        for (QImage& bitmap : bitmaps_) {
            bitmap = QImage(size(), QImage::Format_RGB32);
            bitmap.fill(Qt::white);
        }
    }
    void paintEvent(QPaintEvent* event) override {
        QPainter(this).drawImage(event->rect(), bitmaps_[0], event->rect());
    }

private:
    std::array<QImage, 3> bitmaps_;
};

class Title : public QWidget {
protected:
    void mouseReleaseEvent(QMouseEvent*) override {
        auto* editor = new QMainWindow(this, Qt::Window);
        editor->setWindowTitle("Floor editor");
        auto* client = new QWidget;
        auto* layout = new QHBoxLayout(client);
        layout->setContentsMargins({});
        layout->addWidget(new Drawing, 1);
        auto* panel = new QWidget;
        panel->setFixedWidth(185);
#ifdef FLOOR_TEXT
        auto* text = new QLabel(QStringLiteral("Кисть: "), panel);
        QFont font(QStringLiteral(FLOOR_SERIF));
        font.setPixelSize(21);
        text->setFont(font);
        setFont(QFont(QStringLiteral(FLOOR_SANS)));
#endif
        layout->addWidget(panel);
        editor->setCentralWidget(client);
        editor->setWindowModality(Qt::ApplicationModal);
        editor->showMaximized();
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    Title window;
    window.setWindowTitle("Floor");
    window.resize(424, 399);
    window.show();
    return app.exec();
}
