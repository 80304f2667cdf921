// Writing BMP files: a 14-byte file header, a 40-byte info header and the
// pixel rows at 32 bits a pixel, bottom row first, with no colour table.

#include "BmpCodec.h"
#include "Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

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

// Hands the file's bytes in order to write(data, size). Format_RGB32 rows are
// already laid out as 32-bit rows, padded to 4 bytes.
template <class Write>
void emitBmp(const QImage& picture, Write write) {
    if (picture.isNull())
        return; // the empty drawing writes nothing
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    const qsizetype rowBytes = qsizetype(pixels.width()) * 4;
    if (headersSize + rowBytes * pixels.height() > std::numeric_limits<quint32>::max())
        throw PlatformError(Messages::streamWriteError); // beyond what the size fields hold
    const auto headers = bmpHeaders(pixels.width(), pixels.height());
    write(reinterpret_cast<const char*>(headers.data()), headers.size());
    for (int y = pixels.height() - 1; y >= 0; --y)
        write(reinterpret_cast<const char*>(pixels.constScanLine(y)), rowBytes);
}

// The errno value for which the system refuses to create the file, or 0.
// QSaveFile reports no errno values, so the target and the folder in which its
// temporary file is made are asked first.
int creationError(const QString& fullPath) {
    const QByteArray target = QFile::encodeName(fullPath);
    struct stat status {};
    if (::stat(target.constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return EISDIR;
        if (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
            return errno;
    } else if (errno != ENOENT) {
        return errno;
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(fullPath).absolutePath());
    return ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

} // namespace

QByteArray encodeBmp(const QImage& picture) {
    QByteArray bytes;
    if (!picture.isNull())
        bytes.reserve(headersSize + qsizetype(picture.width()) * 4 * picture.height());
    emitBmp(picture, [&bytes](const char* data, qsizetype size) { bytes.append(data, size); });
    return bytes;
}

void writeBmpFile(const QString& path, const QImage& picture) {
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    if (const int error = creationError(fullPath))
        throw cannotCreateFile(fullPath, error);
    QSaveFile file(fullPath);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw cannotCreateFile(fullPath, errno != 0 ? errno : EIO);
    // Without a commit, the temporary file is removed and the target stays as it was.
    emitBmp(picture, [&file](const char* data, qsizetype size) {
        if (file.write(data, size) != size)
            throw PlatformError(Messages::streamWriteError);
    });
    if (!file.commit())
        throw PlatformError(Messages::streamWriteError);
}
