// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>

// The author's mail address, behind the About window's author line.
inline const QString authorMailAddress = QStringLiteral("inkfolio.author@example.org");

// A "mailto:" link to one address, taken as plain text. Everything but letters, digits, "-._~"
// and "@" is percent-encoded, so no character of the address can add a second recipient
// (","), a header ("?"), a fragment ("#") or an escape of its own ("%").
QUrl mailtoLink(const QString& address);
