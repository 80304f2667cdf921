// SPDX-License-Identifier: MIT
#pragma once
// File names as the system spells them. A Linux name is bytes, mostly but not
// always UTF-8; Qt shows the others with replacement characters, and such a
// path names another file or none.

#include <QByteArrayView>
#include <QString>

#ifndef Q_OS_WIN
// The path of a name given in the system's bytes, kept whole: a byte that is
// not part of valid UTF-8 becomes one of U+DC80 to U+DCFF, which no valid
// UTF-8 gives.
QString pathFromSystem(QByteArrayView name);
// The system's bytes of a path, pathFromSystem undone.
QByteArray systemPath(const QString& path);
#endif

// Whether `path`, with names as Qt decodes them, stands for one file only:
// not where a name in it has replacement characters and another name in its
// folder, not valid UTF-8, decodes to the same (Qt's file dialog lists no
// such names, and a name typed so may mean either file).
bool namesOneFile(const QString& path);
