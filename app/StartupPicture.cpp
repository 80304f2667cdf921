// SPDX-License-Identifier: MIT
#include "app/StartupPicture.h"

#include "platform/bmp/BmpCodec.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QResource>

namespace {

// Only the last suffix is replaced: "title.jpg" is read from ":/startup/title.bmp", "a.b.png" from
// ":/startup/a.b.bmp".
QPixmap bmpCopy(const QString& name) {
    const QString bmp = QFileInfo(name).completeBaseName() + QStringLiteral(".bmp");
    const QResource resource(QStringLiteral(":/startup/") + bmp);
    return QPixmap::fromImage(decodeBmp(resource.uncompressedData()));
}

QString stored(const QString& name) {
    return QStringLiteral(":/") + name;
}

} // namespace

QPixmap startupPicture(const QString& name, QSize size, qreal devicePixelRatio) {
    // The BMP copy comes at its own stored size; SIZE counts only on the QIcon path below.
    if (devicePixelRatio == 1.0)
        return bmpCopy(name);
    return QIcon(stored(name)).pixmap(size, devicePixelRatio);
}

QIcon startupIcon(const QString& name) {
    // With no window to ask, this takes the highest ratio among the screens, so the application
    // must exist already.
    if (qApp->devicePixelRatio() == 1.0)
        return QIcon(bmpCopy(name));
    return QIcon(stored(name));
}
