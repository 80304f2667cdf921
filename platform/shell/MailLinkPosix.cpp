// SPDX-License-Identifier: MIT
#include "platform/shell/MailLink.h"

#include <QProcess>

// xdg-open finds the desktop's mail program, as Qt itself would ask it to. Where
// it is missing the start fails quietly; where it finds no mail program it says
// so on its standard error, which therefore goes nowhere.
void openMailLink(const QUrl& link) {
    QProcess opener;
    opener.setProgram(QStringLiteral("xdg-open"));
    // The encoded link begins with "mailto:", so the opener cannot take it for an option.
    opener.setArguments({QString::fromLatin1(link.toEncoded())});
    opener.setStandardInputFile(QProcess::nullDevice());
    opener.setStandardOutputFile(QProcess::nullDevice());
    opener.setStandardErrorFile(QProcess::nullDevice());
    opener.startDetached();
}
