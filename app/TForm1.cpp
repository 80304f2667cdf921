#include "TForm1.h"

#include "PixelFont.h"
#include "TForm2.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QScreen>

TForm1* Form1 = nullptr;

// A single border with the system menu only: no minimise or maximise button.
constexpr Qt::WindowFlags kFrame = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

TForm1::TForm1(QWidget* parent) : QWidget(parent, kFrame) {
    ui.setupUi(this);
    setFixedSize(424, 399);
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    ui.Image1->installEventFilter(this);
}

// The illustration is decoded when the window is first shown, not at creation.
void TForm1::showEvent(QShowEvent* event) {
    if (ui.Image1->pixmap().isNull()) {
        ui.Image1->setPixmap(QPixmap(QStringLiteral(":/title.jpg")));
        move(screen()->availableGeometry().center() - rect().center());
    }
    QWidget::showEvent(event);
}

// A click is a left press and release over the picture.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui.Image1 && (event->type() == QEvent::MouseButtonPress ||
                                 event->type() == QEvent::MouseButtonRelease)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const bool release = event->type() == QEvent::MouseButtonRelease;
            const bool click = release && pressedOnImage_ &&
                               ui.Image1->rect().contains(mouse->position().toPoint());
            pressedOnImage_ = !release;
            if (click)
                Image1Click();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::Image1Click() {
    Form2->showModal();
}

void TForm1::closeEvent(QCloseEvent* event) {
    event->accept();
    QApplication::quit(); // the main window's close ends the program
}
