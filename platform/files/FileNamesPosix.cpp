// SPDX-License-Identifier: MIT
#include "platform/files/FileNames.h"

#include <QFile>
#include <QStringList>
#include <dirent.h>
#include <memory>

namespace {

// The length of the valid UTF-8 sequence that `bytes` start with, or 0: no
// overlong forms, no surrogates, nothing beyond U+10FFFF.
qsizetype validSequence(QByteArrayView bytes) {
    const auto lead = uchar(bytes[0]);
    if (lead < 0x80)
        return 1;
    const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || bytes.size() < length)
        return 0;
    const auto second = uchar(bytes[1]);
    const uchar lowest = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const uchar highest = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (second < lowest || second > highest)
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if ((uchar(bytes[i]) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

constexpr char16_t escapedBytes = 0xDC00;

// A kept byte, as pathFromSystem makes it: the low half of a surrogate pair
// stands for itself.
bool isKeptByte(QStringView path, qsizetype at) {
    const char16_t unit = path[at].unicode();
    return unit >= escapedBytes + 0x80 && unit <= escapedBytes + 0xFF &&
           (at == 0 || !path[at - 1].isHighSurrogate());
}

// Whether another entry of `folder` than `name` itself shows as `name`.
bool nameSharedInFolder(const QString& folder, const QString& name) {
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(systemPath(folder).constData()),
                                                      ::closedir);
    const QByteArray own = name.toUtf8();
    while (const dirent* entry = entries ? ::readdir(entries.get()) : nullptr) {
        if (entry->d_name != own && QFile::decodeName(entry->d_name) == name)
            return true;
    }
    return false; // where the folder cannot be read, opening the file reports why
}

} // namespace

QString pathFromSystem(QByteArrayView name) {
    QString path;
    qsizetype run = 0; // where the valid UTF-8 not yet taken starts
    for (qsizetype at = 0; at < name.size();) {
        if (const qsizetype length = validSequence(name.sliced(at))) {
            at += length;
            continue;
        }
        path += QString::fromUtf8(name.sliced(run, at - run));
        path += QChar(char16_t(escapedBytes + uchar(name[at])));
        run = ++at;
    }
    return path + QString::fromUtf8(name.sliced(run));
}

QByteArray systemPath(const QString& path) {
    QByteArray bytes;
    qsizetype run = 0;
    for (qsizetype at = 0; at < path.size(); ++at) {
        if (!isKeptByte(path, at))
            continue;
        bytes += QStringView(path).sliced(run, at - run).toUtf8();
        bytes += char(path[at].unicode() - escapedBytes);
        run = at + 1;
    }
    return bytes + QStringView(path).sliced(run).toUtf8();
}

bool namesOneFile(const QString& path) {
    if (!path.contains(QChar::ReplacementCharacter))
        return true;
    const QStringList names = path.split(u'/');
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString folder = i == 0 ? QStringLiteral(".")
                               : i == 1 && names[0].isEmpty()
                                   ? QStringLiteral("/")
                                   : QStringList(names.mid(0, i)).join(u'/');
        if (names[i].contains(QChar::ReplacementCharacter) && nameSharedInFolder(folder, names[i]))
            return false;
    }
    return true;
}
