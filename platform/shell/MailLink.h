// SPDX-License-Identifier: MIT
#pragma once
// Hands a "mailto:" link to the desktop, which opens a new message in the user's
// mail program, and does not wait for it. Whether a program took the link is
// neither known nor reported, on standard error neither.

#include <QUrl>

void openMailLink(const QUrl& link);
