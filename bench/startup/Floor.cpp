// The floors of the start-up benchmark: the least that a Qt program showing one
// window costs. The plain floor has the title window's client size, so that both
// pay for the same window surface; the other is a main window of 800x600, as
// outside harnesses often take.
#include <QApplication>
#include <QMainWindow>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
#ifdef FLOOR_MAIN_WINDOW
    QMainWindow window;
    window.resize(800, 600);
#else
    QWidget window;
    window.resize(424, 399);
#endif
    window.setWindowTitle("Floor");
    window.show();
    return app.exec();
}
