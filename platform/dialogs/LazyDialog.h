// SPDX-License-Identifier: MIT
#pragma once
// A dialog made at its first showing and kept for the next ones, so that a
// window owning dialogs it never shows pays nothing for them.

#include <QPointer>
#include <QWidget>

template <class Dialog> class LazyDialog {
public:
    LazyDialog() = default;
    LazyDialog(const LazyDialog&) = delete;
    LazyDialog& operator=(const LazyDialog&) = delete;
    // The dialog is a child of the window showing it: whichever of the two
    // goes first takes the dialog with it.
    ~LazyDialog() { delete dialog_.data(); }

    // The dialog, made by make(parent) the first time (and again should its
    // parent have been destroyed), moved under parent when another window shows it.
    template <class Make> Dialog& get(QWidget* parent, Make make) {
        if (!dialog_)
            dialog_ = make(parent);
        else if (dialog_->parentWidget() != parent)
            dialog_->setParent(parent, dialog_->windowFlags());
        return *dialog_;
    }

private:
    QPointer<Dialog> dialog_;
};
