// SPDX-License-Identifier: MIT
// Writing BMP files: a 14-byte file header, a 40-byte info header and the
// pixel rows at 32 bits a pixel, bottom row first, with no colour table.

#include "platform/bmp/BmpCodec.h"
#include "platform/errors/Errors.h"
#include "platform/files/SaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <array>
#include <limits>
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
    const std::vector<QByteArrayView>& pieces() const { return pieces_; }

private:
    void add(const uchar* bytes, qsizetype size) {
        pieces_.emplace_back(bytes, size);
        size_ += size;
    }

    QImage pixels_;
    std::array<uchar, headersSize> headers_{};
    std::vector<QByteArrayView> pieces_;
    qsizetype size_ = 0;
};

} // namespace

QByteArray encodeBmp(const QImage& picture) {
    EncodedBmp encoded(picture);
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (const QByteArrayView piece : encoded.pieces())
        bytes.append(piece);
    return bytes;
}

void writeBmpFile(const QString& path, const QImage& picture) {
    const EncodedBmp encoded(picture);
    saveFile(QDir::cleanPath(QFileInfo(path).absoluteFilePath()), encoded.pieces());
}
