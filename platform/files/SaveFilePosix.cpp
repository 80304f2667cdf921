#include "platform/files/SaveFile.h"

#include "platform/errors/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <numeric>
#include <optional>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/uio.h>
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
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

// The file that Save writes: a link is followed, so that the file it points
// to is the one written; messages quote the path as the user gave it.
struct SaveTarget {
    explicit SaveTarget(const QString& fullPath) : fullPath(fullPath) {
        const QString resolved = QFileInfo(fullPath).canonicalFilePath();
        const QString path = resolved.isEmpty() ? fullPath : resolved;
        file = QFile::encodeName(path);
        folder = QFile::encodeName(QFileInfo(path).path());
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

// A new file in the target's folder that takes the target's place only when it
// is all written and synced. Where the file system allows it (O_TMPFILE) it has
// no name until then, so that a Save killed part way leaves nothing behind;
// elsewhere it is named beside the target and removed when Save fails.
class ReplacementFile {
public:
    explicit ReplacementFile(const SaveTarget& target)
        : target_(target), fd_(create()), error_(fd_.get() < 0 ? errno : 0) {
        if (fd_.get() >= 0 && target.existing)
            keepOwnerAndMode(*target.existing);
    }
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile() {
        if (!name_.isEmpty())
            ::unlink(name_.constData());
    }

    int fd() const { return fd_.get(); }
    // The system's reason why the file could not be made, or 0.
    int error() const { return error_; }

    // False when the folder does not let the file take the target's place.
    bool putInPlace() {
        if (::fsync(fd_.get()) != 0)
            throw PlatformError(Messages::streamWriteError);
        if (name_.isEmpty() && giveName() != 0)
            return refusedHere();
        if (!fd_.close())
            throw PlatformError(Messages::streamWriteError);
        if (::rename(name_.constData(), target_.file.constData()) != 0)
            return refusedHere();
        name_.clear();
        if (!syncFolder(target_.folder))
            throw PlatformError(Messages::streamWriteError);
        return true;
    }

private:
    int create() {
        const int fd = ::open(target_.folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
            return fd;
        return withFreeName([](const QByteArray& name) {
            return ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        });
    }

    // Owner and group where the system allows it, as writing over the file keeps them.
    void keepOwnerAndMode(const struct stat& replaced) {
        // Failures are fine: only root may give a file to another owner.
        [[maybe_unused]] const int owned = ::fchown(fd_.get(), replaced.st_uid, replaced.st_gid);
        ::fchmod(fd_.get(), replaced.st_mode & 07777);
    }

    int giveName() {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_.get());
        return withFreeName([&self](const QByteArray& name) {
            return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(),
                            AT_SYMLINK_FOLLOW);
        });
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
            name_ =
                target_.file + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
            if (const int result = attempt(name_); result >= 0)
                return result;
            if (errno != EEXIST)
                break;
        }
        const int error = errno;
        name_.clear();
        errno = error;
        return -1;
    }

    const SaveTarget& target_;
    QByteArray name_; // the new file's name until it takes the target's
    Descriptor fd_;
    int error_;
};

// False when the folder refuses a new file there or in the target's place.
bool replace(const SaveTarget& target, const std::vector<iovec>& pieces) {
    ReplacementFile file(target);
    if (file.fd() < 0) {
        if (refusesReplacement(file.error()))
            return false;
        throw cannotCreateFile(target.fullPath, file.error());
    }
    if (!writeAll(file.fd(), pieces))
        throw PlatformError(Messages::streamWriteError);
    return file.putInPlace();
}

// While it lives, writing to a pipe whose reader has gone fails with EPIPE
// instead of ending the program with SIGPIPE.
class PipeSignalBlocked {
public:
    PipeSignalBlocked() {
        sigemptyset(&pipeSignal_);
        sigaddset(&pipeSignal_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        pendingBefore_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeSignal_, &saved_);
    }
    PipeSignalBlocked(const PipeSignalBlocked&) = delete;
    PipeSignalBlocked& operator=(const PipeSignalBlocked&) = delete;
    ~PipeSignalBlocked() {
        const timespec atOnce{};
        if (!pendingBefore_) // the one that our writes raised, if they did
            sigtimedwait(&pipeSignal_, nullptr, &atOnce);
        pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }

private:
    sigset_t pipeSignal_;
    sigset_t saved_;
    bool pendingBefore_ = false;
};

// Room for the new contents before they overwrite the old ones, so that a full
// disk or a file-size limit leaves the old file as it was. A file system that
// reserves no room gives a plain write's outcome.
bool reserveRoom(int fd, off_t oldSize, off_t newSize) {
    if (newSize <= oldSize || ::fallocate(fd, 0, oldSize, newSize - oldSize) == 0 ||
        errno == EOPNOTSUPP)
        return true;
    // Whatever the failed reservation added goes; the old contents are untouched either way.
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
    if (ordinary && !reserveRoom(fd.get(), status.st_size, size))
        throw PlatformError(Messages::streamWriteError);
    bool written = false;
    {
        const PipeSignalBlocked blocked;
        written = writeAll(fd.get(), pieces);
    }
    if (!written || (ordinary && (::ftruncate(fd.get(), size) != 0 || ::fsync(fd.get()) != 0)) ||
        !fd.close())
        throw PlatformError(Messages::streamWriteError);
}

} // namespace

void saveFile(const QString& fullPath, const std::vector<QByteArrayView>& bytes) {
    std::vector<iovec> pieces;
    pieces.reserve(bytes.size());
    for (const QByteArrayView piece : bytes)
        pieces.push_back({const_cast<char*>(piece.data()), size_t(piece.size())});
    const SaveTarget target(fullPath);
    if (const int error = target.refusal())
        throw cannotCreateFile(fullPath, error);
    if (!target.replaceable() || !replace(target, pieces))
        writeInPlace(target, pieces);
}
