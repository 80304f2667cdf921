#include "platform/bmp/BmpSource.h"

#include "platform/errors/Errors.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A stream's bytes arrive in pieces of at most this size, so that a short
// stream costs what it delivers, not what its headers announce.
constexpr qint64 streamPiece = 64 * 1024;

struct OpenedFile {
    int fd;
    std::optional<qint64> length; // none for a stream
};

// Non-blocking, so that a named pipe with no writer cannot hang the open; a
// stream's reads then wait for its bytes (a pipe without a writer ends at once).
OpenedFile openForReading(const QString& fullPath) {
    const int fd =
        ::open(QFile::encodeName(fullPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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
    return {fd, ordinary ? std::optional<qint64>(status.st_size) : std::nullopt};
}

} // namespace

const uchar* BmpSource::take(qint64 size) {
    const QByteArrayView part = next(size);
    if (part.size() != size)
        throw PlatformError(Messages::streamReadError);
    return reinterpret_cast<const uchar*>(part.data());
}

void BmpSource::skip(qint64 size) {
    if (pass(size) != size)
        throw PlatformError(Messages::streamReadError);
}

QByteArrayView MemoryBmpSource::next(qint64 size) {
    const qint64 start = position_;
    return bytes_.sliced(start, pass(size));
}

qint64 MemoryBmpSource::pass(qint64 size) {
    const qint64 passed = std::min(size, bytes_.size() - position_);
    position_ += passed;
    return passed;
}

FileBmpSource::FileBmpSource(const QString& fullPath) {
    const OpenedFile file = openForReading(fullPath);
    fd_ = file.fd;
    remaining_ = file.length;
}

FileBmpSource::~FileBmpSource() {
    ::close(fd_);
}

// All `size` bytes unless the source ends first.
qint64 FileBmpSource::readInto(char* to, qint64 size) {
    qint64 filled = 0;
    while (filled < size) {
        const ssize_t count = ::read(fd_, to + filled, std::size_t(size - filled));
        if (count == 0)
            break;
        if (count < 0 && errno != EINTR)
            throw PlatformError(Messages::streamReadError);
        filled += std::max<ssize_t>(count, 0);
    }
    return filled;
}

// An ordinary file holds what its length says; a stream's buffer grows as
// its bytes come.
QByteArrayView FileBmpSource::next(qint64 size) {
    if (remaining_)
        size = std::min(size, *remaining_);
    qint64 filled = 0;
    do {
        buffer_.resize(remaining_ ? size : std::min(size, filled + std::max(filled, streamPiece)));
        filled += readInto(buffer_.data() + filled, buffer_.size() - filled);
    } while (filled == buffer_.size() && filled < size);
    if (remaining_)
        *remaining_ -= filled;
    return QByteArrayView(buffer_).first(filled);
}

// An ordinary file is passed over without reading; a stream is read through.
qint64 FileBmpSource::pass(qint64 size) {
    if (remaining_) {
        const qint64 passed = std::min(size, *remaining_);
        if (::lseek(fd_, passed, SEEK_CUR) < 0)
            throw PlatformError(Messages::streamReadError);
        *remaining_ -= passed;
        return passed;
    }
    qint64 passed = 0;
    while (passed < size) {
        const qint64 piece = std::min(size - passed, streamPiece);
        const qint64 got = next(piece).size();
        passed += got;
        if (got < piece)
            break;
    }
    return passed;
}
