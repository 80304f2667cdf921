// SPDX-License-Identifier: MIT
#include "platform/application/ApplicationTitle.h"

#include <QCoreApplication>
#include <QFileInfo>

// Derives the error box's title from the running executable's path, folders dropped.
QString titleFromFileName(const QString& fileName) {
    // "myApp.bin.1" gives "myApp", then "Myapp"; a leading full stop gives an empty title.
    const QString stem = fileName.section(QLatin1Char('.'), 0, 0);
    return stem.left(1).toUpper() + stem.mid(1).toLower();
}

QString applicationTitle() {
    return titleFromFileName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}
