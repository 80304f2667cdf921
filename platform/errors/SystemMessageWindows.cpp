// SPDX-License-Identifier: MIT
#include "platform/errors/SystemMessage.h"

#include "platform/errors/Errors.h"

#include <windows.h>

const int outOfMemoryCode = ERROR_NOT_ENOUGH_MEMORY;

// In the user's language, as the system's own dialogs show it.
QString systemMessage(int errorCode) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(errorCode), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // A failed lookup leaves length 0 and text null, so the message is empty; LocalFree accepts
    // null.
    const QString message = QString::fromWCharArray(text, int(length));
    ::LocalFree(text);
    return message;
}
