#pragma once
// BMP files built field by field, for tests that need files the readers
// disagree on. Little-endian, as the format stores its fields.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <array>

struct BmpFields {
    quint32 pixelOffset = 0; // not used by our reader
    quint32 headerSize = 40; // the header is cut to it, or padded with zero bytes
    qint32 width = 2;
    qint32 height = 2;
    quint16 depth = 24;
    quint32 compression = 0;
    quint32 imageSize = 0;
    quint32 colorCount = 0;
    std::array<quint32, 3> masks{}; // red, green, blue at bytes 40 to 51 of the header
};

// The file header, the info header and then `rest`.
inline QByteArray bmpBytes(const BmpFields& fields, const QByteArray& rest = {}) {
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << fields.headerSize << fields.width << fields.height << quint16(1) << fields.depth
        << fields.compression << fields.imageSize << quint32(2835) << quint32(2835)
        << fields.colorCount << quint32(0) << fields.masks[0] << fields.masks[1] << fields.masks[2];
    header.resize(fields.headerSize, '\0');
    QByteArray fileHeader;
    QDataStream file(&fileHeader, QIODevice::WriteOnly);
    file.setByteOrder(QDataStream::LittleEndian);
    file.writeRawData("BM", 2);
    file << quint32(14 + header.size() + rest.size()) << quint32(0) << fields.pixelOffset;
    return fileHeader + header + rest;
}
