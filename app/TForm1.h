#pragma once
// The title window: one illustration; a click on it opens the editor. Being
// created first, it is the main window: closing it ends the program.

#include "ui_TForm1.h"

#include <QWidget>

class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    void Image1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Ui::TForm1 ui;
    bool pressedOnImage_ = false;
};

extern TForm1* Form1;
