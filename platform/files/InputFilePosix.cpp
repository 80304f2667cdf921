// SPDX-License-Identifier: MIT
#include "platform/files/InputFile.h"

#include "platform/errors/Errors.h"
#include "platform/files/FileNames.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Non-blocking, so that a named pipe with no writer cannot hang the open; a
// stream's reads then wait for its bytes (a pipe without a writer ends at once).
InputFile::InputFile(const QString& fullPath) {
    const int fd = ::open(systemPath(fullPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw cannotOpenFile(fullPath, errno);
    struct stat status {};
    int error = ::fstat(fd, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
    const bool ordinary = S_ISREG(status.st_mode);
    if (error == 0 && !ordinary && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        throw cannotOpenFile(fullPath, error);
    }
    handle_ = fd;
    if (ordinary)
        length_ = status.st_size;
}

InputFile::~InputFile() {
    ::close(int(handle_));
}

qint64 InputFile::read(char* to, qint64 size) {
    qint64 filled = 0;
    while (filled < size) {
        const ssize_t count = ::read(int(handle_), to + filled, std::size_t(size - filled));
        if (count == 0)
            break;
        if (count < 0 && errno != EINTR)
            throw PlatformError(Messages::streamReadError);
        filled += std::max<ssize_t>(count, 0);
    }
    return filled;
}

void InputFile::seekForward(qint64 size) {
    if (::lseek(int(handle_), off_t(size), SEEK_CUR) < 0)
        throw PlatformError(Messages::streamReadError);
}
