#pragma once
// File names as the system spells them. A Linux name is bytes, mostly but not
// always UTF-8; Qt shows the others with replacement characters, and such a
// path names another file or none.

#include <QByteArrayView>
#include <QString>
#include <optional>

#ifndef Q_OS_WIN
// The path of a name given in the system's bytes, kept whole: a byte that is
// not part of valid UTF-8 becomes one of U+DC80 to U+DCFF, which no valid
// UTF-8 gives.
QString pathFromSystem(QByteArrayView name);
// The system's bytes of a path, pathFromSystem undone.
QByteArray systemPath(const QString& path);
#endif

// The file that a file dialog, which shows names as Qt decodes them, means by
// `path`: the path itself, or the whole path of the one file in its folder that
// shows as the same name; none where several files do.
std::optional<QString> listedFile(const QString& path);
