// SPDX-License-Identifier: MIT
#include "platform/files/InputFile.h"

#include "platform/errors/Errors.h"
#include "platform/files/SystemPathWindows.h"

#include <QDir>

// Others may go on reading the file, but a file that another program holds
// open for writing is refused with the system's sharing violation, once it
// has held it for longer than a moment. A folder cannot be opened this way
// (access denied), as Windows's own programs find.
InputFile::InputFile(const QString& fullPath) {
    const QString path = QDir::toNativeSeparators(fullPath);
    DWORD error = ERROR_SUCCESS;
    const HANDLE file = openFile(systemPath(path), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, error);
    if (file == INVALID_HANDLE_VALUE)
        throw cannotOpenFile(path, int(error));
    handle_ = qintptr(file);
    LARGE_INTEGER size{};
    if (::GetFileType(file) == FILE_TYPE_DISK && ::GetFileSizeEx(file, &size))
        length_ = size.QuadPart;
}

InputFile::~InputFile() {
    ::CloseHandle(HANDLE(handle_));
}

qint64 InputFile::read(char* to, qint64 size) {
    qint64 filled = 0;
    while (filled < size) {
        const DWORD wanted = DWORD(std::min<qint64>(size - filled, 1 << 30));
        DWORD count = 0;
        if (!::ReadFile(HANDLE(handle_), to + filled, wanted, &count, nullptr)) {
            if (::GetLastError() == ERROR_BROKEN_PIPE) // the writer has gone: the stream ends
                break;
            throw PlatformError(Messages::streamReadError);
        }
        if (count == 0)
            break;
        filled += count;
    }
    return filled;
}

void InputFile::seekForward(qint64 size) {
    LARGE_INTEGER distance{};
    distance.QuadPart = size;
    if (!::SetFilePointerEx(HANDLE(handle_), distance, nullptr, FILE_CURRENT))
        throw PlatformError(Messages::streamReadError);
}
