// SPDX-License-Identifier: MIT
#pragma once
// The pictures that the benchmarks read and write, and their BMP files at the
// depths Open takes most often.

#include "platform/bmp/BmpCodec.h"
#include "tests/support/BmpBytes.h"

#include <QImage>
#include <QRandomGenerator>
#include <cstring>

// Pixels that no codec can guess, as a photograph's nearly are.
inline QImage noisePicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    auto* pixels = reinterpret_cast<quint32*>(image.bits());
    QRandomGenerator random(7);
    for (qsizetype i = 0; i < qsizetype(width) * height; ++i)
        pixels[i] = 0xFF000000 | random.generate();
    return image;
}

// A BMP file of the given pixel data; other readers go by the pixel offset, so
// it is filled in.
inline QByteArray bmpFile(int width, int height, quint16 depth, quint32 compression,
                          const QByteArray& table, const QByteArray& pixels) {
    return bmpBytes(with([&](BmpFields& f) {
                        f.pixelOffset = 14 + 40 + quint32(table.size());
                        f.width = width;
                        f.height = height;
                        f.depth = depth;
                        f.compression = compression;
                        f.imageSize = quint32(pixels.size());
                        f.colorCount = quint32(table.size() / 4);
                    }),
                    table + pixels);
}

// The picture at 24 bits a pixel, bottom row first.
inline QByteArray bmp24(const QImage& picture) {
    const int width = picture.width();
    const int height = picture.height();
    const qsizetype rowBytes = (qsizetype(width) * 3 + 3) / 4 * 4;
    QByteArray pixels(rowBytes * height, '\0');
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const quint32*>(picture.constScanLine(height - 1 - y));
        char* dst = pixels.data() + y * rowBytes;
        for (int x = 0; x < width; ++x)
            std::memcpy(dst + 3 * x, src + x, 3);
    }
    return bmpFile(width, height, 24, 0, {}, pixels);
}

// The picture at 24 or 32 bits a pixel, as Save writes the latter.
inline QByteArray bmpAtDepth(const QImage& picture, int depth) {
    return depth == 24 ? bmp24(picture) : encodeBmp(picture);
}
