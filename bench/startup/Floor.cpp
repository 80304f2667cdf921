// SPDX-License-Identifier: MIT
// The floors of the start-up benchmark: the least that a Qt program showing one
// window costs. The plain floor has the title window's client size, so that both
// pay for the same window surface; built with FLOOR_PICTURE (a BMP file's path) it
// shows that picture in a label filling it, as the title window shows the title
// picture; the other is a main window of 800x600, as outside harnesses often take.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
#ifdef FLOOR_MAIN_WINDOW
    QMainWindow window;
    window.resize(800, 600);
#elif defined(FLOOR_PICTURE)
    QLabel window;
    window.setPixmap(QPixmap(QStringLiteral(FLOOR_PICTURE)));
    window.resize(424, 399);
#else
    QWidget window;
    window.resize(424, 399);
#endif
    window.setWindowTitle("Floor");
    window.show();
    return app.exec();
}
