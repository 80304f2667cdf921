// SPDX-License-Identifier: MIT
#pragma once
// What Open and Save share on Windows: the form of a path that the system takes
// at any length, and patience with a file that another program (a virus
// scanner, the search indexer, a cloud-sync client) holds for a moment.

#include <QString>
#include <functional>
#include <initializer_list>
#include <windows.h>

// `nativePath`, a full path with backslashes, in the "\\?\" form (for a share,
// "\\?\UNC\server\share\..."), in which every version of the system takes it
// past 260 characters, whatever its settings. That form skips the system's
// clean-up of the path, so "." and ".." are resolved here.
QString systemPath(const QString& nativePath);

inline const wchar_t* wide(const QString& path) {
    return reinterpret_cast<const wchar_t*>(path.utf16());
}

// Runs `attempt` until it succeeds or fails with an error that is not one of
// `transient`, trying again for a bounded time (0.8 s in all) while it is.
// The last attempt's error; ERROR_SUCCESS once one succeeds.
DWORD retryWhileHeld(const std::function<DWORD()>& attempt, std::initializer_list<DWORD> transient);

// CreateFileW of a file in its system form, tried again while another
// program's handle keeps it from opening (a sharing or lock violation).
// INVALID_HANDLE_VALUE when it does not open, with the system's error in `error`.
HANDLE openFile(const QString& path, DWORD access, DWORD sharing, DWORD disposition, DWORD flags,
                DWORD& error);
