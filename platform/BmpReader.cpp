// Reading BMP files: the headers, colour masks and colour table one after
// another, then the pixel data, uncompressed or run-length encoded.

#include "BmpCodec.h"
#include "BmpPixels.h"
#include "Errors.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr qint64 fileHeaderSize = 14;
constexpr quint32 coreHeaderSize = 12;
constexpr quint32 infoHeaderSize = 40;
constexpr quint32 shortestInfoHeader = 16; // up to and including the depth field
constexpr quint32 headerWithMasks = 52;    // longer headers hold the masks at bytes 40 to 51

enum Compression : quint32 { Uncompressed = 0, Rle8 = 1, Rle4 = 2, BitFields = 3 };

using Masks = std::array<quint32, 3>; // red, green, blue

// The file's parts, taken one after another from its start.
class Parts {
public:
    explicit Parts(QByteArrayView bytes) : bytes_(bytes) {}

    // A part that the file cuts short is a read error.
    const uchar* take(qint64 size) {
        if (size > bytes_.size() - position_)
            throw PlatformError(Messages::streamReadError);
        const qint64 start = std::exchange(position_, position_ + size);
        return reinterpret_cast<const uchar*>(bytes_.data()) + start;
    }

    // Pixel data may end early: as much of it as the file holds.
    QByteArrayView takeUpTo(qint64 size) {
        const QByteArrayView part =
            bytes_.sliced(position_).first(std::min(size, bytes_.size() - position_));
        position_ += part.size();
        return part;
    }

private:
    QByteArrayView bytes_;
    qint64 position_ = 0;
};

struct InfoHeader {
    quint32 size = 0;
    qint64 width = 0;
    qint64 height = 0; // negative when the top row comes first
    quint32 planes = 0;
    quint32 depth = 0;
    quint32 compression = Uncompressed;
    quint32 imageSize = 0;
    quint32 colorCount = 0;
    Masks masks{}; // only in headers of headerWithMasks bytes or more
};

InfoHeader readCoreHeader(const uchar* fields) {
    InfoHeader header;
    header.size = coreHeaderSize;
    header.width = readLe16(fields);
    header.height = readLe16(fields + 2);
    header.planes = readLe16(fields + 4);
    header.depth = readLe16(fields + 6);
    return header;
}

// Any size but 12 is laid out as the 40-byte header. A shorter one, such as the
// 16-byte OS/2 form, leaves the fields it lacks at zero; below 16 bytes it
// cannot even say its depth.
InfoHeader readInfoHeader(Parts& parts) {
    const quint32 size = readLe32(parts.take(4));
    if (size == coreHeaderSize)
        return readCoreHeader(parts.take(coreHeaderSize - 4));
    if (size < shortestInfoHeader)
        throw PlatformError(Messages::bitmapNotValid);
    const uchar* rest = parts.take(qint64(size) - 4);
    std::array<uchar, headerWithMasks> fields{}; // at their offsets in the header
    std::copy_n(rest, std::min(size, headerWithMasks) - 4, fields.begin() + 4);
    InfoHeader header;
    header.size = size;
    header.width = qint32(readLe32(&fields[4]));
    header.height = qint32(readLe32(&fields[8]));
    header.planes = readLe16(&fields[12]);
    header.depth = readLe16(&fields[14]);
    header.compression = readLe32(&fields[16]);
    header.imageSize = readLe32(&fields[20]);
    header.colorCount = readLe32(&fields[32]);
    if (size >= headerWithMasks)
        header.masks = {readLe32(&fields[40]), readLe32(&fields[44]), readLe32(&fields[48])};
    return header;
}

bool isTaken(const InfoHeader& header) {
    const quint32 depth = header.depth;
    switch (header.compression) {
    case Uncompressed:
        return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
    case Rle8:
        return depth == 8;
    case Rle4:
        return depth == 4;
    case BitFields: // the masks follow a 40-byte header or lie inside a longer one
        return (depth == 16 || depth == 32) &&
               (header.size == infoHeaderSize || header.size >= headerWithMasks);
    default:
        return false;
    }
}

InfoHeader readHeaders(Parts& parts) {
    const uchar* fileHeader = parts.take(fileHeaderSize);
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M')
        throw PlatformError(Messages::bitmapNotValid);
    const InfoHeader header = readInfoHeader(parts);
    if (header.planes != 1 || header.width < 0 || !isTaken(header))
        throw PlatformError(Messages::bitmapNotValid);
    return header;
}

Masks readMasks(Parts& parts, const InfoHeader& header) {
    if (header.compression != BitFields)
        return header.depth == 16 ? Masks{0x7C00, 0x03E0, 0x001F} : Masks{0xFF0000, 0xFF00, 0xFF};
    if (header.size != infoHeaderSize)
        return header.masks;
    const uchar* masks = parts.take(12);
    return {readLe32(masks), readLe32(masks + 4), readLe32(masks + 8)};
}

bool isContiguous(quint32 mask) {
    const quint32 field = mask == 0 ? 0 : mask >> std::countr_zero(mask);
    return (field & (field + 1)) == 0;
}

// As many entries as the header's count, or else the full table at 1, 4 and
// 8 bits a pixel. All are read; no pixel can address more than the first 256.
Palette readColorTable(Parts& parts, const InfoHeader& header) {
    const qint64 count = header.colorCount != 0 ? header.colorCount
                         : header.depth <= 8    ? qint64(1) << header.depth
                                                : 0;
    const int entrySize = header.size == coreHeaderSize ? 3 : 4;
    const uchar* table = parts.take(count * entrySize);
    Palette palette;
    palette.fill(opaqueBlack);
    for (qint64 i = 0; i < std::min<qint64>(count, palette.size()); ++i) {
        const uchar* entry = table + i * entrySize;
        palette[i] = opaqueBlack | entry[2] << 16 | entry[1] << 8 | entry[0];
    }
    return palette;
}

PixelFormat readPixelFormat(Parts& parts, const InfoHeader& header) {
    const Masks masks = readMasks(parts, header);
    if (!std::all_of(masks.begin(), masks.end(), isContiguous))
        throw PlatformError(Messages::bitmapNotValid);
    PixelFormat format;
    format.depth = header.depth;
    format.channels = {Channel(masks[0]), Channel(masks[1]), Channel(masks[2])};
    format.isPlain32 = header.depth == 32 && masks == Masks{0xFF0000, 0xFF00, 0xFF};
    format.palette = readColorTable(parts, header);
    return format;
}

// Uncompressed data holds exactly its rows; the other kinds go by the header's
// image size where it gives one.
qint64 pixelDataSize(const InfoHeader& header) {
    if (header.compression != Uncompressed && header.imageSize != 0)
        return header.imageSize;
    return storedRowBytes(header.width, header.depth) * std::abs(header.height);
}

QImage allocatePicture(const InfoHeader& header) {
    const qint64 height = std::abs(header.height);
    if (header.width == 0 || height == 0)
        return {};
    if (header.width * height > largestBmpPixelCount)
        throw PlatformError(Messages::bitmapNotValid);
    QImage picture(int(header.width), int(height), QImage::Format_RGB32);
    if (picture.isNull()) // no memory for it
        throw PlatformError(Messages::bitmapNotValid);
    return picture;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { ::close(fd_); }
    int get() const { return fd_; }

private:
    int fd_;
};

QByteArray readWholeFile(const QString& fullPath) {
    // Non-blocking, so that a named pipe cannot hang the open.
    const int fd = ::open(QFile::encodeName(fullPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw cannotOpenFile(fullPath, errno);
    const FileDescriptor file(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        throw PlatformError(Messages::streamReadError);
    if (S_ISDIR(status.st_mode))
        throw cannotOpenFile(fullPath, EISDIR);
    QByteArray bytes(status.st_size, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t count = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (count < 0 && errno != EINTR)
            throw PlatformError(Messages::streamReadError);
        if (count == 0) // the file shrank meanwhile
            break;
        filled += std::max<ssize_t>(count, 0);
    }
    bytes.truncate(filled);
    return bytes;
}

} // namespace

QImage decodeBmp(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return {};
    Parts parts(bytes);
    const InfoHeader header = readHeaders(parts);
    const PixelFormat format = readPixelFormat(parts, header);
    QImage picture = allocatePicture(header);
    if (picture.isNull())
        return picture;
    const QByteArrayView data = parts.takeUpTo(pixelDataSize(header));
    const StoredRows rows(picture, header.height < 0);
    if (header.compression == Rle8 || header.compression == Rle4)
        decodeRle(data, rows, format);
    else
        decodeUncompressed(data, rows, format);
    return picture;
}

QImage readBmpFile(const QString& path) {
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    return decodeBmp(readWholeFile(fullPath));
}
