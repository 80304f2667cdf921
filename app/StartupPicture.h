// SPDX-License-Identifier: MIT
#pragma once
// The pictures shown at start-up: the title picture and the window icon. On a screen of one
// device pixel a point they are the copies that the build stored as BMP files
// (tools/picture2bmp), read with the program's own codec, so that the start-up loads none of
// Qt's image plugins; other screens get the stored pictures and their @2x versions through
// QIcon, which picks and scales them.

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// The picture stored as NAME (":/title.jpg") at SIZE points for a screen of devicePixelRatio.
QPixmap startupPicture(const QString& name, QSize size, qreal devicePixelRatio);

// The icon stored as NAME (":/inkfolio.png") for the application's screens.
QIcon startupIcon(const QString& name);
