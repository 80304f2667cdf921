// SPDX-License-Identifier: MIT
#pragma once
// The title window: one illustration; a click on it opens the editor, and so do Enter and Space
// (the picture holds the keyboard focus) and a screen reader's "Press". Being created first, it
// is the main window: closing it ends the program.

#include <QWidget>
#include <memory>

namespace Ui {
class TForm1;
}

class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    void Image1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::TForm1> ui;
};

extern TForm1* Form1;
