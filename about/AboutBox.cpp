// SPDX-License-Identifier: MIT
#include "about/AboutBox.h"

#include "about/AuthorContact.h"
#include "platform/application/FramePlacement.h"
#include "platform/application/ModalWindow.h"
#include "platform/raster/Color.h"
#include "platform/raster/Font.h"
#include "platform/shell/MailLink.h"
#include "ui_AboutBox.h"

#include <QIcon>
#include <QKeyEvent>

TAboutBox* AboutBox = nullptr;

namespace {

// A dialog frame whose window menu holds only Move and Close.
constexpr Qt::WindowFlags dialogFrame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

constexpr TColor shapeColor = 0x464646;

// Enter with Shift, Ctrl or Alt held; the keypad's own flag does not count as held.
bool isModifiedEnter(const QKeyEvent& key) {
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    return enter && (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier;
}

void setColor(QWidget& widget, QPalette::ColorRole role, TColor color) {
    QPalette palette = widget.palette();
    palette.setColor(role, toQColor(color));
    widget.setPalette(palette);
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent, dialogFrame) {
    keepModalInReach(*this);
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::setVisible(bool visible) {
    if (visible)
        makeParts();
    QDialog::setVisible(visible);
}

// Nobody sees the window's parts before its first showing, so they are made then, and with
// them the window's caption, size and fonts.
void TAboutBox::makeParts() {
    if (ui)
        return;
    ui = std::make_unique<Ui::TAboutBox>();
    ui->setupUi(this);
    setUpLook();
    wireHandlers();
}

void TAboutBox::setUpLook() {
    const QString serif = QStringLiteral("Times New Roman");
    setFont(systemPixelFont(QStringLiteral("MS Sans Serif"), 11));
    ui->ProductName->setFont(systemPixelFont(serif, 27));
    ui->Version->setFont(systemPixelFont(serif, 19));
    ui->Label1->setFont(systemPixelFont(serif, 16));
    QFont link = systemPixelFont(serif, 21);
    link.setUnderline(true);
    ui->Copyright->setFont(link);
    setColor(*ui->Copyright, QPalette::WindowText, clNavy);
    ui->OKButton->setFont(systemPixelFont(serif, 19));
    ui->Shape1->setAutoFillBackground(true);
    setColor(*ui->Shape1, QPalette::Window, shapeColor);
}

void TAboutBox::wireHandlers() {
    connect(ui->OKButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(ui->Copyright, &ClickLabel::clicked, this, &TAboutBox::CopyrightClick);
    ui->OKButton->installEventFilter(this);
}

void TAboutBox::reject() {
    done(mrCancel);
}

void TAboutBox::CopyrightClick() {
    // Whether a mail program opened is not reported; the window stays open either way.
    openMailLink(mailtoLink(authorMailAddress));
}

// The picture is decoded at the first showing, not at start-up; as an icon, so that a screen of
// twice the pixels gets ProgramIcon@2x.jpg. That showing is centred on the screen, frame
// included, not over the editor; marking the window as placed keeps every later showing where
// the window was left.
void TAboutBox::showEvent(QShowEvent* event) {
    if (ui->ProgramIcon->pixmap().isNull())
        ui->ProgramIcon->setPixmap(QIcon(QStringLiteral(":/about/ProgramIcon.jpg"))
                                       .pixmap(ui->ProgramIcon->size(), devicePixelRatioF()));
    if (!testAttribute(Qt::WA_Moved))
        centreFrameOnScreen(*this);
    setAttribute(Qt::WA_Moved);
    QDialog::showEvent(event);
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    // Escape leaves the window open; only OK, Enter and the window's close button close it.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    // Once clicked, OKButton holds the focus, and a focused push button would take Enter
    // whatever modifier is held; the window closes on plain Enter only.
    if (watched == ui->OKButton && event->type() == QEvent::KeyPress)
        return isModifiedEnter(*static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}
