// SPDX-License-Identifier: MIT
#include "app/TForm1.h"

#include "app/StartupPicture.h"
#include "app/skin/Skin.h"
#include "editor/window/TForm2.h"
#include "platform/application/FramePlacement.h"
#include "platform/raster/Font.h"
#include "ui_TForm1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>

TForm1* Form1 = nullptr;

// A single border with the system menu only: no minimise or maximise button, and on
// Windows no sizing edges.
constexpr Qt::WindowFlags windowFrame = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                        Qt::MSWindowsFixedSizeDialogHint;

TForm1::TForm1(QWidget* parent) : QWidget(parent, windowFrame), ui(std::make_unique<Ui::TForm1>()) {
    ui->setupUi(this);
    setFixedSize(424, 399);
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    connect(ui->Image1, &ClickLabel::clicked, this, &TForm1::Image1Click);
}

TForm1::~TForm1() = default;

// The illustration is decoded when the window is first shown, not at creation, at the screen's
// pixels (a screen of twice the pixels gets title@2x.jpg). That showing is centred on the
// screen, frame included.
void TForm1::showEvent(QShowEvent* event) {
    if (ui->Image1->pixmap().isNull()) {
        ui->Image1->setPixmap(
            startupPicture(QStringLiteral("title.jpg"), ui->Image1->size(), devicePixelRatioF()));
        centreFrameOnScreen(*this);
    }
    QWidget::showEvent(event);
}

void TForm1::Image1Click() {
    // The editor is the first window with menus, tool tips and dialogs.
    applySkinStyleSheet(*qApp);
    applySkinFont();
    Form2->showModal();
    // The title window is the way on once the editor is closed, so one that the
    // window manager minimised meanwhile comes back.
    if (isMinimized())
        showNormal();
}

void TForm1::closeEvent(QCloseEvent* event) {
    event->accept();
    QApplication::quit(); // the main window's close ends the program
}
