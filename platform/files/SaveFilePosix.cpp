// SPDX-License-Identifier: MIT
#include "platform/files/SaveFile.h"

#include "platform/errors/Errors.h"
#include "platform/files/FileNames.h"

#include <QByteArrayList>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <pthread.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace {

// Writes every piece, resuming after short writes; false when the system refuses.
bool writeAll(int fd, std::vector<iovec> pieces) {
    auto next = pieces.begin();
    while (next != pieces.end()) {
        const int batch = int(std::min<std::ptrdiff_t>(pieces.end() - next, IOV_MAX));
        ssize_t written = ::writev(fd, &*next, batch);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        for (; next != pieces.end() && size_t(written) >= next->iov_len; ++next)
            written -= ssize_t(next->iov_len);
        if (written > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + written;
            next->iov_len -= size_t(written);
        }
    }
    return true;
}

off_t totalSize(const std::vector<iovec>& pieces) {
    return std::accumulate(
        pieces.begin(), pieces.end(), off_t(0),
        [](off_t sum, const iovec& piece) { return sum + off_t(piece.iov_len); });
}

// An open file, closed when it goes unless closed before with the result looked at.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }

    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

// As many links as the system follows in one path.
constexpr int maximumLinks = 40;

// The folder that holds the file at `path`.
QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? "." : slash == 0 ? "/" : path.left(slash);
}

// Whether the system guards links in sticky folders that anyone may write
// (fs.protected_symlinks); taken to, where the setting cannot be read.
bool linksGuarded() {
    char setting = '1';
    if (const Descriptor fd(::open("/proc/sys/fs/protected_symlinks", O_RDONLY | O_CLOEXEC));
        fd.get() >= 0 && ::read(fd.get(), &setting, 1) != 1)
        setting = '1';
    return setting != '0';
}

// Whether the system follows the link at `link` for this user. It keeps others
// from planting links in a folder such as /tmp: there, only a link of the
// follower's own or of the folder's owner is followed.
bool followable(const QByteArray& link) {
    struct stat linkStatus {};
    struct stat folderStatus {};
    if (::lstat(link.constData(), &linkStatus) != 0 ||
        ::stat(folderOf(link).constData(), &folderStatus) != 0)
        return true; // the write that follows reports what is wrong
    constexpr mode_t openSticky = S_ISVTX | S_IWOTH;
    return (folderStatus.st_mode & openSticky) != openSticky || linkStatus.st_uid == ::geteuid() ||
           linkStatus.st_uid == folderStatus.st_uid || !linksGuarded();
}

// The file that a plain write of `fullPath` writes: links followed to their
// end as the system follows them, also where that is a file still to be made.
QByteArray linkedFile(const QString& fullPath) {
    QByteArray path = systemPath(fullPath);
    for (int links = 0;; ++links) {
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (length < 0) { // no link: the file, or none yet
            const std::unique_ptr<char, void (*)(void*)> resolved(
                ::realpath(path.constData(), nullptr), std::free);
            return resolved ? QByteArray(resolved.get()) : path;
        }
        if (links == maximumLinks)
            throw cannotCreateFile(fullPath, ELOOP);
        if (!followable(path))
            throw cannotCreateFile(fullPath, EACCES);
        target.truncate(length);
        // The system takes a relative link from the link's folder, ".." included.
        path = target.startsWith('/') ? target : folderOf(path) + '/' + target;
    }
}

// The file that Save writes: links are followed, so that the file they point
// to is the one written; messages quote the path as the user gave it.
struct SaveTarget {
    explicit SaveTarget(const QString& fullPath)
        : fullPath(fullPath), file(linkedFile(fullPath)), folder(folderOf(file)) {
        struct stat status {};
        if (::stat(file.constData(), &status) == 0)
            existing = status;
    }

    // The system's reason why the file there may not be written, or 0. A file
    // without any write permission is read-only even for the superuser, as the
    // desktop shows it.
    int refusal() const {
        if (!existing)
            return 0;
        if (S_ISDIR(existing->st_mode))
            return EISDIR;
        if ((existing->st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return EACCES;
        return ::faccessat(AT_FDCWD, file.constData(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
    }

    // A new file may take the place only of an ordinary file known by this one
    // name: replacing any other would part it from its other names, or turn a
    // pipe or a device into a plain file.
    bool replaceable() const {
        return !existing || (S_ISREG(existing->st_mode) && existing->st_nlink == 1);
    }

    QString fullPath;
    QByteArray file;
    QByteArray folder;
    std::optional<struct stat> existing;
};

// The folder will not take a new file beside the target, or not in its place,
// where a plain write of the target may still succeed: no write permission on
// the folder, a sticky folder, a name too long for a suffix, a mounted file.
bool refusesReplacement(int error) {
    return error == EACCES || error == EPERM || error == ENAMETOOLONG || error == EBUSY;
}

// Syncing the folder makes the rename in it survive a power cut. A folder that
// may not be read, or a file system that syncs no folders, is passed over.
bool syncFolder(const QByteArray& folder) {
    Descriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() < 0 || ::fsync(fd.get()) == 0 || errno == EINVAL;
}

// The system's answer of a length not known before, from a call that is given
// a buffer and its size as listxattr and getxattr are; none when it fails.
std::optional<QByteArray> sizedAnswer(const std::function<ssize_t(char*, size_t)>& call) {
    for (;;) {
        const ssize_t size = call(nullptr, 0);
        if (size < 0)
            return std::nullopt;
        QByteArray answer(size, Qt::Uninitialized);
        if (const ssize_t got = call(answer.data(), size_t(answer.size())); got >= 0)
            return answer.left(got);
        if (errno != ERANGE) // else grown since the first call
            return std::nullopt;
    }
}

// A file's extended attributes by name, its POSIX ACL among them.
using Attributes = std::map<QByteArray, QByteArray>;

// Reads them through the system's `list` and `get` calls, of a path or of a
// descriptor; none when they cannot be read. A file system without extended
// attributes gives an empty set.
template <typename List, typename Get>
std::optional<Attributes> readAttributes(List list, Get get) {
    const std::optional<QByteArray> names = sizedAnswer(list);
    if (!names)
        return errno == ENOTSUP ? std::optional(Attributes()) : std::nullopt;
    Attributes attributes;
    for (const QByteArray& name : names->split('\0')) {
        if (name.isEmpty())
            continue;
        const std::optional<QByteArray> value =
            sizedAnswer([&](char* to, size_t size) { return get(name.constData(), to, size); });
        if (!value)
            return std::nullopt;
        attributes[name] = *value;
    }
    return attributes;
}

std::optional<Attributes> attributesOf(const QByteArray& file) {
    return readAttributes(
        [&](char* to, size_t size) { return ::listxattr(file.constData(), to, size); },
        [&](const char* name, char* to, size_t size) {
            return ::getxattr(file.constData(), name, to, size);
        });
}

std::optional<Attributes> attributesOf(int fd) {
    return readAttributes(
        [fd](char* to, size_t size) { return ::flistxattr(fd, to, size); },
        [fd](const char* name, char* to, size_t size) { return ::fgetxattr(fd, name, to, size); });
}

// Gives the file these attributes and no others (a folder's default ACL gives
// every new file one of its own); false where the system does not allow it.
bool giveAttributes(int fd, const Attributes& wanted) {
    const std::optional<Attributes> own = attributesOf(fd);
    if (!own)
        return false;
    for (const auto& [name, value] : *own) {
        if (!wanted.contains(name) && ::fremovexattr(fd, name.constData()) != 0)
            return false;
    }
    for (const auto& [name, value] : wanted) {
        const auto kept = own->find(name);
        if ((kept == own->end() || kept->second != value) &&
            ::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            return false;
    }
    return true;
}

// The name that a Save gives its new file beside the target before it takes
// the target's: the target's name, the program's mark and six letters or digits.
constexpr char besideMark[] = ".inkfolio-";
constexpr int besideLetters = 6;

QByteArray nameBeside(const QByteArray& file) {
    constexpr quint32 choices = 36u * 36 * 36 * 36 * 36 * 36;
    const quint32 chosen = QRandomGenerator::global()->bounded(choices);
    return file + besideMark + QByteArray::number(chosen, 36).rightJustified(besideLetters, '0');
}

bool isNameBeside(const QByteArray& name, const QByteArray& file) {
    const QByteArray start = file + besideMark;
    return name.size() == start.size() + besideLetters && name.startsWith(start) &&
           std::all_of(name.begin() + start.size(), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

// Removes what Saves of the target that were killed, or cut off by a power
// cut, before their new file took its place left beside it: files of this
// user named as a Save names them, that no living Save holds (a Save locks
// its new file from the start).
void removeLeftovers(const SaveTarget& target) {
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(target.folder.constData()),
                                                     ::closedir);
    const QByteArray file = target.file.mid(target.file.lastIndexOf('/') + 1);
    while (const dirent* entry = folder ? ::readdir(folder.get()) : nullptr) {
        if (!isNameBeside(entry->d_name, file))
            continue;
        const QByteArray path = target.folder + '/' + entry->d_name;
        const Descriptor fd(
            ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat status {};
        struct stat named {};
        if (fd.get() >= 0 && ::fstat(fd.get(), &status) == 0 && S_ISREG(status.st_mode) &&
            status.st_uid == ::geteuid() && status.st_nlink == 1 &&
            ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::lstat(path.constData(), &named) == 0 &&
            named.st_ino == status.st_ino && named.st_dev == status.st_dev)
            ::unlink(path.constData());
    }
}

// A new file in the target's folder that takes the target's place only when it
// is all written and synced. Where the file system allows it (O_TMPFILE) it has
// no name until then, and then a name beside the target only for the moment
// before the rename; elsewhere it is named beside the target from the start.
// It is removed when Save fails, and locked while it lives, so that a later
// Save tells what a killed Save left from what a living one writes.
class ReplacementFile {
public:
    explicit ReplacementFile(const SaveTarget& target)
        : target_(target), fd_(create()), error_(fd_.get() < 0 ? errno : 0),
          lock_(fd_.get() < 0 ? -1 : ::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0)) {}
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile() {
        if (!name_.isEmpty())
            ::unlink(name_.constData());
    }

    int fd() const { return fd_.get(); }
    // The system's reason why the file could not be made, or 0.
    int error() const { return error_; }

    // Gives the file what the replaced one carries besides its contents, as
    // writing over that one keeps it: owner and group, extended attributes
    // and ACL, mode. False where the system does not allow it (only root may
    // give a file to another user).
    bool takeOver(const struct stat& replaced) const {
        const std::optional<Attributes> carried = attributesOf(target_.file);
        return carried && ::fchown(fd_.get(), replaced.st_uid, replaced.st_gid) == 0 &&
               giveAttributes(fd_.get(), *carried) &&
               ::fchmod(fd_.get(), replaced.st_mode & 07777) == 0;
    }

    // False when the folder does not let the file take the target's place.
    bool putInPlace() {
        if (::fsync(fd_.get()) != 0)
            throw PlatformError(Messages::streamWriteError);
        if (!tookAFreeName()) {
            if (name_.isEmpty() && giveName() != 0)
                return refusedHere();
            if (!fd_.close())
                throw PlatformError(Messages::streamWriteError);
            if (::rename(name_.constData(), target_.file.constData()) != 0)
                return refusedHere();
            name_.clear();
        }
        if (!syncFolder(target_.folder))
            throw PlatformError(Messages::streamWriteError);
        return true;
    }

private:
    int create() {
        Descriptor unnamed(
            ::open(target_.folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        if (unnamed.get() >= 0) {
            ::flock(unnamed.get(), LOCK_EX);
            return unnamed.release();
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return -1;
        return withFreeName([](const QByteArray& name) {
            Descriptor named(
                ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            // A Save that came between the open and the lock took the file
            // for a leftover and removed its name: another name is tried. A
            // file system without locks leaves the file to its own Save.
            struct stat status {};
            if (named.get() >= 0 && ::flock(named.get(), LOCK_EX) == 0 &&
                (::fstat(named.get(), &status) != 0 || status.st_nlink == 0)) {
                errno = EEXIST;
                return -1;
            }
            return named.release();
        });
    }

    // Where no file had the target's name, the unnamed file takes it at once,
    // never showing under another. False where it has a name of its own, where
    // a file of that name came meanwhile (replaced then as an old one is), or
    // where the folder refuses the name, as it will refuse any other.
    bool tookAFreeName() {
        if (!name_.isEmpty() || target_.existing)
            return false;
        if (link(target_.file) != 0)
            return errno != EEXIST && refusedHere();
        if (!fd_.close())
            throw PlatformError(Messages::streamWriteError);
        return true;
    }

    int giveName() {
        return withFreeName([this](const QByteArray& name) { return link(name); });
    }

    // Gives the unnamed file a name.
    int link(const QByteArray& name) const {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_.get());
        return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW);
    }

    // False after a refusal that writing in place may overcome; any other
    // failure is raised.
    bool refusedHere() const {
        if (refusesReplacement(errno))
            return false;
        throw cannotCreateFile(target_.fullPath, errno);
    }

    // Tries names beside the target until one is free; the attempt's result,
    // with errno kept from a failure.
    int withFreeName(const std::function<int(const QByteArray&)>& attempt) {
        for (int tries = 0; tries < 100; ++tries) {
            name_ = nameBeside(target_.file);
            if (const int result = attempt(name_); result >= 0)
                return result;
            if (errno != EEXIST)
                break;
        }
        const int reason = errno;
        name_.clear();
        errno = reason;
        return -1;
    }

    const SaveTarget& target_;
    QByteArray name_; // the new file's name until it takes the target's
    Descriptor fd_;
    int error_;
    Descriptor lock_; // holds the lock once fd_ is closed, until the file is in place
};

// False when the folder refuses a new file there or in the target's place, or
// when the new file cannot carry what the old one carries.
bool replace(const SaveTarget& target, const std::vector<iovec>& pieces) {
    removeLeftovers(target);
    ReplacementFile file(target);
    if (file.fd() < 0) {
        if (refusesReplacement(file.error()))
            return false;
        throw cannotCreateFile(target.fullPath, file.error());
    }
    if (!writeAll(file.fd(), pieces))
        throw PlatformError(Messages::streamWriteError);
    // After the writes, which take the setuid and setgid bits off a file that is not root's.
    if (target.existing && !file.takeOver(*target.existing))
        return false;
    return file.putInPlace();
}

// While it lives, writing to a pipe whose reader has gone and writing past the
// file-size limit fail with EPIPE and EFBIG instead of ending the program with
// SIGPIPE and SIGXFSZ. The system raises them for the thread that wrote, which
// takes them back before it lets them through again.
class WriteSignalsHeld {
public:
    WriteSignalsHeld() {
        sigset_t pending;
        sigpending(&pending);
        sigemptyset(&held_);
        sigemptyset(&raisedHere_);
        for (const int signal : {SIGPIPE, SIGXFSZ}) {
            sigaddset(&held_, signal);
            if (sigismember(&pending, signal) != 1)
                sigaddset(&raisedHere_, signal);
        }
        pthread_sigmask(SIG_BLOCK, &held_, &saved_);
    }
    WriteSignalsHeld(const WriteSignalsHeld&) = delete;
    WriteSignalsHeld& operator=(const WriteSignalsHeld&) = delete;
    ~WriteSignalsHeld() {
        const timespec atOnce{};
        while (sigtimedwait(&raisedHere_, nullptr, &atOnce) > 0 || errno == EINTR) {
        }
        pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }

private:
    sigset_t held_;
    sigset_t raisedHere_; // those not pending before, which only Save's writes raise
    sigset_t saved_;
};

// Whether a file of this size stays within the process's file-size limit.
bool withinSizeLimit(off_t size) {
    rlimit limit{};
    return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
           rlim_t(size) <= limit.rlim_cur;
}

// The pieces split at `offset` bytes: those before it and those from it on.
std::pair<std::vector<iovec>, std::vector<iovec>> splitAt(const std::vector<iovec>& pieces,
                                                          off_t offset) {
    std::pair<std::vector<iovec>, std::vector<iovec>> parts;
    for (iovec piece : pieces) {
        const size_t before = size_t(std::clamp<off_t>(offset, 0, off_t(piece.iov_len)));
        if (before > 0)
            parts.first.push_back({piece.iov_base, before});
        if (before < piece.iov_len)
            parts.second.push_back(
                {static_cast<char*>(piece.iov_base) + before, piece.iov_len - before});
        offset -= off_t(piece.iov_len);
    }
    return parts;
}

// Writes the bytes that go beyond the file's old end, before any old byte is
// overwritten: they take the room that the file grows by, so that a full disk
// fails while the old bytes are still there (the file is cut back to its old
// length), and the file never holds room that its length does not show. Holes
// within the old length get their room first; a file system that reserves no
// room gives a plain write's outcome there.
bool writeGrowth(int fd, off_t oldSize, const std::vector<iovec>& growth) {
    const off_t newSize = oldSize + totalSize(growth);
    if (!withinSizeLimit(newSize))
        return false;
    const off_t kept = std::min(oldSize, newSize);
    if (kept > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, kept) != 0 && errno != EOPNOTSUPP)
        return false;
    if (growth.empty())
        return true;
    if (::lseek(fd, oldSize, SEEK_SET) == oldSize && writeAll(fd, growth) &&
        ::lseek(fd, 0, SEEK_SET) == 0)
        return true;
    [[maybe_unused]] const int truncated = ::ftruncate(fd, oldSize);
    return false;
}

// Writes over the file itself, as a plain write does; a pipe with no reader
// gives the system's error at once instead of waiting for one.
void writeInPlace(const SaveTarget& target, const std::vector<iovec>& pieces) {
    Descriptor fd(
        ::open(target.file.constData(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
    struct stat status {};
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0)
        throw cannotCreateFile(target.fullPath, errno);
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    const bool ordinary = S_ISREG(status.st_mode);
    const off_t size = totalSize(pieces);
    const auto [front, growth] = splitAt(pieces, ordinary ? status.st_size : size);
    if (ordinary && !writeGrowth(fd.get(), status.st_size, growth))
        throw PlatformError(Messages::streamWriteError);
    if (!writeAll(fd.get(), front) ||
        (ordinary && (::ftruncate(fd.get(), size) != 0 || ::fsync(fd.get()) != 0)) || !fd.close())
        throw PlatformError(Messages::streamWriteError);
}

} // namespace

void saveFile(const QString& fullPath, const std::vector<QByteArrayView>& pieces) {
    std::vector<iovec> vectors;
    vectors.reserve(pieces.size());
    for (const QByteArrayView piece : pieces)
        vectors.push_back({const_cast<char*>(piece.data()), size_t(piece.size())});
    const WriteSignalsHeld held;
    const SaveTarget target(fullPath);
    if (const int error = target.refusal())
        throw cannotCreateFile(fullPath, error);
    if (!target.replaceable() || !replace(target, vectors))
        writeInPlace(target, vectors);
}
