// SPDX-License-Identifier: MIT
#pragma once
// Pictures and errors as the tests speak of them: pictures given pixel by
// pixel or at random, and the message of the error an action raises.

#include "platform/errors/Errors.h"

#include <QImage>
#include <QRandomGenerator>
#include <QString>
#include <functional>
#include <vector>

// Rows top first.
inline QImage picture(const std::vector<std::vector<QRgb>>& rows) {
    QImage image(int(rows.front().size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, rows[y][x]);
    return image;
}

inline QImage randomPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xFF000000 | QRandomGenerator::global()->generate());
    return image;
}

// The message of the PlatformError the action raises, or "(no error)".
inline QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const PlatformError& error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}
