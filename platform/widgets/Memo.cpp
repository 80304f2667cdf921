// SPDX-License-Identifier: MIT
#include "platform/widgets/Memo.h"

#include <QTextDocument>

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
}

QString Memo::text() const {
    // The raw text keeps non-breaking spaces; both kinds of break are a line end.
    QString lines = document()->toRawText();
    lines.replace(QChar::LineSeparator, QChar::ParagraphSeparator);
    return lines.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
}
