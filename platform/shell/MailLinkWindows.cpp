// SPDX-License-Identifier: MIT
#include "platform/shell/MailLink.h"

#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

// The shell opens the link with the mail program registered for "mailto:",
// shown, so that the new message comes up in front of the user (a program
// started hidden, as it would honour SW_HIDE, would never show it). It gets no
// owner window: Qt has no hidden application window to offer, and a mail
// program needs none. What the shell answers is not looked at.
void openMailLink(const QUrl& link) {
    const QString encoded = QString::fromLatin1(link.toEncoded());
    ::ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(encoded.utf16()), nullptr,
                    nullptr, SW_SHOWNORMAL);
}
