// SPDX-License-Identifier: MIT
#pragma once
// A text box of several lines: wrapped at its right edge, no scroll bars,
// Enter starts a new line and Tab moves the focus on.

#include <QPlainTextEdit>

class Memo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit Memo(QWidget* parent = nullptr);

    // The lines as typed, joined by CR LF; nothing follows the last line.
    QString text() const;
};
