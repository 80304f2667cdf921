// SPDX-License-Identifier: MIT
#include "platform/files/SystemPathWindows.h"

#include <QDir>
#include <algorithm>

QString systemPath(const QString& nativePath) {
    const QString prefix = QStringLiteral("\\\\?\\");
    if (nativePath.startsWith(prefix) || nativePath.startsWith(QStringLiteral("\\\\.\\")))
        return nativePath; // already the system's own form, or a device
    const QString clean = QDir::toNativeSeparators(QDir::cleanPath(nativePath));
    if (clean.startsWith(QStringLiteral("\\\\")))
        return prefix + QStringLiteral("UNC") + clean.mid(1);
    if (clean.size() >= 3 && clean[0].isLetter() && clean[1] == u':' && clean[2] == u'\\')
        return prefix + clean;
    return clean; // a path relative to a folder or a drive is the system's to resolve
}

DWORD retryWhileHeld(const std::function<DWORD()>& attempt,
                     std::initializer_list<DWORD> transient) {
    // Most such holds last tens of milliseconds: the waits grow from there.
    const DWORD waits[] = {10, 20, 40, 80, 150, 250, 250};
    DWORD error = attempt();
    for (const DWORD wait : waits) {
        if (std::find(transient.begin(), transient.end(), error) == transient.end())
            break;
        ::Sleep(wait);
        error = attempt();
    }
    return error;
}

HANDLE openFile(const QString& path, DWORD access, DWORD sharing, DWORD disposition, DWORD flags,
                DWORD& error) {
    HANDLE file = INVALID_HANDLE_VALUE;
    error = retryWhileHeld(
        [&] {
            file = ::CreateFileW(wide(path), access, sharing, nullptr, disposition, flags, nullptr);
            return file == INVALID_HANDLE_VALUE ? ::GetLastError() : DWORD(ERROR_SUCCESS);
        },
        {ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION});
    return file;
}
