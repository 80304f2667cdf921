// Writing BMP files: a 14-byte file header, a 40-byte info header and the
// pixel rows at 32 bits a pixel, bottom row first, with no colour table.

#include "platform/bmp/BmpCodec.h"
#include "platform/errors/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>
#include <array>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int headersSize = 14 + 40;

std::array<uchar, headersSize> bmpHeaders(int width, int height) {
    const quint32 pixelBytes = quint32(width) * 4 * quint32(height);
    std::array<uchar, headersSize> headers{}; // reserved words, compression, resolutions and
                                              // colour counts stay 0
    headers[0] = 'B';
    headers[1] = 'M';
    qToLittleEndian<quint32>(headersSize + pixelBytes, &headers[2]);
    qToLittleEndian<quint32>(headersSize, &headers[10]); // where the pixels start
    qToLittleEndian<quint32>(40, &headers[14]);
    qToLittleEndian<qint32>(width, &headers[18]);
    qToLittleEndian<qint32>(height, &headers[22]); // positive: bottom row first
    qToLittleEndian<quint16>(1, &headers[26]);     // planes
    qToLittleEndian<quint16>(32, &headers[28]);    // bits a pixel
    qToLittleEndian<quint32>(pixelBytes, &headers[34]);
    return headers;
}

// The file's bytes as pieces in order: the headers, then the rows bottom first,
// straight from the picture, whose Format_RGB32 rows are already 32-bit BMP
// rows padded to 4 bytes. The empty picture has no pieces at all.
class EncodedBmp {
public:
    explicit EncodedBmp(const QImage& picture)
        : pixels_(picture.convertToFormat(QImage::Format_RGB32)) {
        if (pixels_.isNull())
            return;
        const qsizetype rowBytes = qsizetype(pixels_.width()) * 4;
        if (headersSize + rowBytes * pixels_.height() > std::numeric_limits<quint32>::max())
            throw PlatformError(Messages::streamWriteError); // beyond what the size fields hold
        headers_ = bmpHeaders(pixels_.width(), pixels_.height());
        add(headers_.data(), headers_.size());
        for (int y = pixels_.height() - 1; y >= 0; --y)
            add(pixels_.constScanLine(y), rowBytes);
    }

    qsizetype size() const { return size_; }
    // Consumed in place by the writes; the bytes themselves are only read.
    std::vector<iovec>& pieces() { return pieces_; }

private:
    void add(const uchar* bytes, qsizetype size) {
        pieces_.push_back({const_cast<uchar*>(bytes), size_t(size)});
        size_ += size;
    }

    QImage pixels_;
    std::array<uchar, headersSize> headers_{};
    std::vector<iovec> pieces_;
    qsizetype size_ = 0;
};

// Writes every piece, resuming after short writes; false when the system refuses.
bool writeAll(int fd, std::vector<iovec>& pieces) {
    auto next = pieces.begin();
    while (next != pieces.end()) {
        const int batch = int(std::min<std::ptrdiff_t>(pieces.end() - next, IOV_MAX));
        ssize_t written = ::writev(fd, &*next, batch);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        for (; next != pieces.end() && size_t(written) >= next->iov_len; ++next)
            written -= ssize_t(next->iov_len);
        if (written > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + written;
            next->iov_len -= size_t(written);
        }
    }
    return true;
}

// The system's reason why an existing file at `target` may not be replaced,
// or 0. A file without any write permission is read-only even for the
// superuser, as the desktop shows it.
int replacementError(const QByteArray& target, const struct stat& status) {
    if (S_ISDIR(status.st_mode))
        return EISDIR;
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return EACCES;
    return ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// A new file beside the target that takes the target's place only when all of
// it is written; otherwise it is removed and the target stays as it was.
class ReplacementFile {
public:
    explicit ReplacementFile(const QString& fullPath)
        : fullPath_(fullPath), target_(QFile::encodeName(targetOf(fullPath))) {
        struct stat status {};
        const bool exists = ::stat(target_.constData(), &status) == 0;
        if (const int error = exists ? replacementError(target_, status) : 0)
            throw cannotCreateFile(fullPath_, error);
        create();
        if (exists) // keep who may read and write it; a failure leaves the usual mode
            (void)::fchmod(fd_, status.st_mode & 07777);
    }
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!placed_)
            ::unlink(name_.constData());
    }

    int fd() const { return fd_; }

    void putInPlace() {
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0)
            throw PlatformError(Messages::streamWriteError);
        if (::rename(name_.constData(), target_.constData()) != 0)
            throw cannotCreateFile(fullPath_, errno);
        placed_ = true;
    }

private:
    // A link is followed, so that the file it points to is the one replaced.
    static QString targetOf(const QString& fullPath) {
        const QString resolved = QFileInfo(fullPath).canonicalFilePath();
        return resolved.isEmpty() ? fullPath : resolved;
    }

    void create() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            name_ = target_ + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
            fd_ = ::open(name_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0 || errno != EEXIST)
                break;
        }
        if (fd_ < 0)
            throw cannotCreateFile(fullPath_, errno);
    }

    QString fullPath_;
    QByteArray target_;
    QByteArray name_;
    int fd_ = -1;
    bool placed_ = false;
};

} // namespace

QByteArray encodeBmp(const QImage& picture) {
    EncodedBmp encoded(picture);
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (const iovec& piece : encoded.pieces())
        bytes.append(static_cast<const char*>(piece.iov_base), qsizetype(piece.iov_len));
    return bytes;
}

void writeBmpFile(const QString& path, const QImage& picture) {
    EncodedBmp encoded(picture);
    ReplacementFile file(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (!writeAll(file.fd(), encoded.pieces()))
        throw PlatformError(Messages::streamWriteError);
    file.putInPlace();
}
