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

// The whole name of the one entry of `folder` that Qt shows as `shown`: `shown`
// itself where no entry or only that one does, none where several do.
std::optional<QString> onlyNameShownAs(const QString& folder, const QString& shown) {
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(systemPath(folder).constData()),
                                                      ::closedir);
    if (!entries)
        return shown; // opening the file reports why
    std::optional<QString> found;
    while (const dirent* entry = ::readdir(entries.get())) {
        if (QFile::decodeName(entry->d_name) != shown)
            continue;
        if (found)
            return std::nullopt;
        found = pathFromSystem(entry->d_name);
    }
    return found.value_or(shown);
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

std::optional<QString> listedFile(const QString& path) {
    if (!path.contains(QChar::ReplacementCharacter))
        return path;
    QString walked;
    const QStringList names = path.split(u'/');
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString folder = i == 0             ? QStringLiteral(".")
                               : walked.isEmpty() ? QStringLiteral("/")
                                                  : walked;
        const std::optional<QString> name = names[i].contains(QChar::ReplacementCharacter)
                                                ? onlyNameShownAs(folder, names[i])
                                                : names[i];
        if (!name)
            return std::nullopt;
        walked += (i == 0 ? QString() : QStringLiteral("/")) + *name;
    }
    return walked;
}
