#include "platform/bmp/BmpSource.h"

#include "platform/errors/Errors.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct OpenedFile {
    int fd;
    qint64 length;
};

OpenedFile openForReading(const QString& fullPath) {
    // Non-blocking, so that a named pipe with no writer cannot hang the open.
    const int fd =
        ::open(QFile::encodeName(fullPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw cannotOpenFile(fullPath, errno);
    struct stat status {};
    const int error = ::fstat(fd, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
    if (error != 0) {
        ::close(fd);
        throw cannotOpenFile(fullPath, error);
    }
    return {fd, qint64(status.st_size)};
}

} // namespace

void BmpSource::require(qint64 size) const {
    if (size > length_ - position_)
        throw PlatformError(Messages::streamReadError);
}

const uchar* BmpSource::take(qint64 size) {
    require(size);
    const QByteArrayView part = bytesAt(position_, size);
    if (part.size() != size) // the file shrank while it was read
        throw PlatformError(Messages::streamReadError);
    position_ += size;
    return reinterpret_cast<const uchar*>(part.data());
}

void BmpSource::skip(qint64 size) {
    require(size);
    position_ += size;
}

QByteArrayView BmpSource::takeUpTo(qint64 size) {
    const QByteArrayView part = bytesAt(position_, std::min(size, length_ - position_));
    position_ += part.size();
    return part;
}

QByteArrayView MemoryBmpSource::bytesAt(qint64 position, qint64 size) {
    return bytes_.sliced(position, size);
}

FileBmpSource::FileBmpSource(const QString& fullPath) {
    const OpenedFile file = openForReading(fullPath);
    fd_ = file.fd;
    setLength(file.length);
}

FileBmpSource::~FileBmpSource() {
    ::close(fd_);
}

QByteArrayView FileBmpSource::bytesAt(qint64 position, qint64 size) {
    buffer_.resize(size);
    qint64 filled = 0;
    while (filled < size) {
        const ssize_t count =
            ::pread(fd_, buffer_.data() + filled, size - filled, position + filled);
        if (count == 0)
            break;
        if (count < 0 && errno != EINTR)
            throw PlatformError(Messages::streamReadError);
        filled += std::max<ssize_t>(count, 0);
    }
    return QByteArrayView(buffer_).first(filled);
}
