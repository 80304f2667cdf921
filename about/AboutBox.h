// SPDX-License-Identifier: MIT
#pragma once
// The About window: the program's name, version and purpose, its picture, and an author line
// that opens a new mail message to the author. Created hidden at start-up and shown modally;
// OK or Enter close it with the result mrOk, its close button, window menu or Alt+F4 with mrCancel.

#include <QDialog>
#include <memory>

namespace Ui {
class TAboutBox;
}

class TAboutBox : public QDialog {
    Q_OBJECT

public:
    // The modal results the window closes with.
    enum ModalResult { mrOk = 1, mrCancel = 2 };

    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

    // The window's parts come at its first showing.
    void setVisible(bool visible) override;

    void CopyrightClick();
    void reject() override; // every way of closing but OK and Enter

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeParts();
    void setUpLook();
    void wireHandlers();

    std::unique_ptr<Ui::TAboutBox> ui; // the named parts, laid out in AboutBox.ui
};

extern TAboutBox* AboutBox;
