// SPDX-License-Identifier: MIT
#pragma once
// The drawing editor's window: the drawing area, the tool panel and the main
// menu. Each user action is one handler named after its control and event;
// the handlers hand the work to the drawing logic.

#include "editor/logic/Editor.h"
#include "platform/dialogs/ColorDialog.h"
#include "platform/dialogs/FontDialog.h"
#include "platform/dialogs/PictureDialog.h"
#include "platform/print/DefaultPrinter.h"

#include <QEventLoop>
#include <QMainWindow>
#include <QTimer>
#include <memory>
#include <optional>

namespace Ui {
class TForm2;
}

class TForm2 : public QMainWindow, private EditorView, private EditorDialogs, private PrintTarget {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // Shows the editor modally: maximised the first time, afterwards in the
    // state it was last closed in. Returns when it is closed, its only way out.
    void showModal();

    const Editor& editor() const { return editor_; }

    // The window's parts come at its first showing.
    void setVisible(bool visible) override;

    // The handlers, named after their controls.
    void FormCreate();
    void FormPaint();
    void imgMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void imgMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void imgMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void sbBrushClick();
    void sbPenClick();
    void sbRectangleClick();
    void sbEraserClick();
    void sbWriteClick();
    void sbColorClick();
    void sbFontClick();
    void seWidthChange();
    void N6Click();
    void sbBackClick();
    void sbOpenClick();
    void N3Click();
    void N2Click();
    void N5Click();
    void N7Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void noteMaximisedSize();
    void keepDesignedSize();
    void keepStateSize();
    void makeParts();
    void setUpLook();
    void keepPanelWidth();
    void wireHandlers();
    template <typename Command> void runCommand(Command command);
    void showDrawing(const QRect& changed);

    // EditorView
    QSize drawingAreaSize() const override;
    QString memoText() const override;
    int widthValue() const override;
    // EditorDialogs
    std::optional<TColor> chooseColor() override;
    std::optional<TFont> chooseFont() override;
    std::optional<QString> chooseOpenPath() override;
    std::optional<QString> chooseSavePath() override;
    // PrintTarget
    void printPage(const QImage& picture) override;

    std::unique_ptr<Ui::TForm2> ui;
    ColorDialog ColorDialog1;
    FontDialog FontDialog1;
    PictureDialog OpenPictureDialog1;
    PictureDialog SavePictureDialog1;
    DefaultPrinter printer_;
    Editor editor_;
    QEventLoop* modalLoop_ = nullptr;
    bool shownBefore_ = false;
    std::optional<QSize> maximisedSize_; // what the window manager gave it maximised
    QTimer sizeCheck_;
    bool restoredOnce_ = false;
};

extern TForm2* Form2;
