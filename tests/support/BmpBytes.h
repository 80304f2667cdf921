// SPDX-License-Identifier: MIT
#pragma once
// BMP files built field by field, for the codec's tests, the preview's tests
// and the codec's benchmark. Little-endian, as the format stores its fields.

#include <QByteArray>
#include <QtEndian>
#include <array>
#include <functional>
#include <initializer_list>

inline QByteArray le16(quint16 value) {
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray le32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A file header for hand-built files. Our reader uses none of its fields but
// "BM", so they hold bytes no writer would put there.
inline const QByteArray fileHeader = QByteArray("BM") + QByteArray(12, '\x55');

struct BmpFields {
    quint32 pixelOffset = 0; // not used by our reader
    quint32 headerSize = 40; // the header is cut to it, or padded with zero bytes
    qint32 width = 2;
    qint32 height = 2;
    quint16 planes = 1;
    quint16 depth = 24;
    quint32 compression = 0;
    quint32 imageSize = 0;
    quint32 colorCount = 0;
    std::array<quint32, 3> masks{}; // red, green, blue at bytes 40 to 51 of the header
};

// The default fields with some changed.
inline BmpFields with(const std::function<void(BmpFields&)>& change) {
    BmpFields fields;
    change(fields);
    return fields;
}

inline QByteArray infoHeader(const BmpFields& fields) {
    QByteArray header = le32(fields.headerSize) + le32(fields.width) + le32(fields.height) +
                        le16(fields.planes) + le16(fields.depth) + le32(fields.compression) +
                        le32(fields.imageSize) + le32(2835) + le32(2835) + le32(fields.colorCount) +
                        le32(0) + le32(fields.masks[0]) + le32(fields.masks[1]) +
                        le32(fields.masks[2]);
    header.resize(fields.headerSize, '\0');
    return header;
}

// The file header (with the file's size), the info header and then `rest`.
inline QByteArray bmpBytes(const BmpFields& fields, const QByteArray& rest = {}) {
    const QByteArray header = infoHeader(fields);
    return "BM" + le32(quint32(14 + header.size() + rest.size())) + le32(0) +
           le32(fields.pixelOffset) + header + rest;
}

inline QByteArray colorTable(std::initializer_list<quint32> colors, int entrySize = 4) {
    QByteArray table;
    for (const quint32 color : colors)
        table += le32(color).first(entrySize);
    return table;
}

// Bytes written as hex digits; blanks are passed over.
inline QByteArray hex(const char* digits) {
    return QByteArray::fromHex(digits);
}

inline QByteArray masks(quint32 red, quint32 green, quint32 blue) {
    return le32(red) + le32(green) + le32(blue);
}
