#pragma once
// BMP files built byte by byte, for the codec's tests and its benchmark.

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

// The reader uses none of the file header's fields but "BM", so they hold
// bytes no writer would put there.
inline const QByteArray fileHeader = QByteArray("BM") + QByteArray(12, '\x55');

struct Info {
    quint32 size = 40; // shorter headers are cut; longer ones padded, masks at 40 to 51
    qint32 width = 2;
    qint32 height = 2;
    quint16 planes = 1;
    quint16 depth = 24;
    quint32 compression = 0;
    quint32 imageSize = 0;
    quint32 colorCount = 0;
    std::array<quint32, 3> masks{};
};

inline Info with(const std::function<void(Info&)>& change) {
    Info info;
    change(info);
    return info;
}

inline QByteArray infoHeader(const Info& info) {
    QByteArray header = le32(info.size) + le32(info.width) + le32(info.height) + le16(info.planes) +
                        le16(info.depth) + le32(info.compression) + le32(info.imageSize) +
                        le32(2835) + le32(2835) + le32(info.colorCount) + le32(0) +
                        le32(info.masks[0]) + le32(info.masks[1]) + le32(info.masks[2]);
    header.resize(info.size, '\0');
    return header;
}

// The headers, then whatever follows them.
inline QByteArray bmp(const Info& info, const QByteArray& rest = {}) {
    return fileHeader + infoHeader(info) + rest;
}

// A file as writers make it, with the file size and the pixel offset filled
// in, for readers that go by them.
inline QByteArray bmpWithOffsets(const Info& info, const QByteArray& table,
                                 const QByteArray& pixels) {
    const quint32 offset = 14 + info.size + quint32(table.size());
    return "BM" + le32(offset + quint32(pixels.size())) + le32(0) + le32(offset) +
           infoHeader(info) + table + pixels;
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
