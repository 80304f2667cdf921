// The floor of the start-up benchmark: the least that a Qt program showing one
// window costs. It has the title window's client size, so that both pay for the
// same window surface.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Floor");
    window.resize(424, 399);
    window.show();
    return app.exec();
}
