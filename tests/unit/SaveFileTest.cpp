// SPDX-License-Identifier: MIT
// Where Save's bytes go: an ordinary file is replaced by a new one only once
// that is complete and carries all the old one carried; everything that a
// replacement would change beyond the contents (other names, another owner,
// pipes, devices, a folder that takes no new files) is written in place. The
// cases that need an ordinary user, a file-size limit or a failing system run
// bmpconv, which writes as Save writes, as "nobody" when the tests run as root.

#include "platform/bmp/BmpCodec.h"
#include "platform/errors/Errors.h"
#include "tests/support/Pictures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <map>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Messages show as text when a check fails.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

const QString writeError = QString::fromLatin1(Messages::streamWriteError);
constexpr uid_t nobody = 65534;

// The user that the ordinary-user cases run as: nobody under root, else the
// user running the tests, whom folder permissions stop as they stop nobody.
uid_t ordinaryUser() {
    return geteuid() == 0 ? nobody : geteuid();
}

QString cannotCreate(const QString& path, const char* reason) {
    return QStringLiteral("Cannot create file \"%1\". %2").arg(path, QLatin1String(reason));
}

struct stat statusOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status;
}

// A file's extended attributes, the POSIX ACL among them, by name.
std::map<std::string, std::string> attributesOf(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    QByteArray names(65536, '\0');
    const ssize_t length = ::listxattr(file, names.data(), names.size());
    EXPECT_GE(length, 0) << path.toStdString();
    names.truncate(std::max<ssize_t>(length, 0));
    std::map<std::string, std::string> attributes;
    for (const QByteArray& name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        QByteArray value(65536, '\0');
        const ssize_t size = ::getxattr(file, name, value.data(), value.size());
        EXPECT_GE(size, 0) << name.toStdString();
        attributes[name.toStdString()] = value.left(std::max<ssize_t>(size, 0)).toStdString();
    }
    return attributes;
}

// Whether the file system of the folder keeps user attributes and ACLs (tmpfs
// keeps no user attributes before Linux 6.6).
bool keepsAttributes(const QString& folder) {
    const QByteArray probe = QFile::encodeName(folder + "/probe");
    const int fd = ::open(probe, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const bool kept = fd >= 0 && ::fsetxattr(fd, "user.probe", "", 0, 0) == 0;
    ::close(fd);
    ::unlink(probe);
    return kept;
}

// setfacl, setfattr and their like, as a user runs them; false when they fail.
bool runTool(const QString& tool, const QStringList& arguments) {
    return QProcess::execute(tool, arguments) == 0;
}

// ---------------------------------------------------------------------------
// bmpconv in a child process with a changed system

// A system call that the child's system refuses (as a file system without
// unnamed files refuses O_TMPFILE, or a failing disk fsync), or at which the
// child is killed: every call, or those whose flags argument holds all the given flags.
struct Refusal {
    long call;
    int error; // 0: the child is killed at the call
    int flagsArgument = 0;
    quint32 flags = 0;
};

// The seccomp program that makes the refusals: each call's flags are looked at
// only when the call is one of them.
std::vector<sock_filter> filterOf(const std::vector<Refusal>& refusals) {
    const sock_filter loadCall = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
    std::vector<sock_filter> program{loadCall};
    for (const Refusal& refusal : refusals) {
        const quint32 flagsOffset =
            offsetof(seccomp_data, args) + quint32(refusal.flagsArgument) * sizeof(quint64);
        const quint32 action = refusal.error != 0 ? SECCOMP_RET_ERRNO | quint32(refusal.error)
                                                  : SECCOMP_RET_KILL_PROCESS;
        program.insert(program.end(),
                       {
                           BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, quint32(refusal.call), 0, 4),
                           // the low word, on this little-endian system
                           BPF_STMT(BPF_LD | BPF_W | BPF_ABS, flagsOffset),
                           BPF_STMT(BPF_ALU | BPF_AND | BPF_K, refusal.flags),
                           BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, refusal.flags, 0, 1),
                           BPF_STMT(BPF_RET | BPF_K, action),
                           loadCall,
                       });
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    return program;
}

const Refusal noUnnamedFiles{SYS_openat, EOPNOTSUPP, 2, O_TMPFILE & ~O_DIRECTORY};
const Refusal failingSync{SYS_fsync, EIO};
const Refusal diskFull{SYS_writev, ENOSPC};
const Refusal killedAtTheFirstWrite{SYS_writev, 0};
const Refusal killedAtTheSync{SYS_fsync, 0};
const Refusal killedAtARename{SYS_rename, 0};

// How the child starts: by default as the program does, SIGXFSZ ending it.
struct Child {
    bool asOrdinaryUser = false;
    rlim_t fileSizeLimit = RLIM_INFINITY;
    std::vector<Refusal> refusals = {};
    // A file that the child reads as the system's setting fs.protected_symlinks,
    // in a mount namespace of its own; empty: the system's.
    QByteArray linkGuard = {};
};

// Runs between fork and exec; a change that fails ends the child with 125.
void prepare(const Child& child, const std::vector<sock_filter>& filter) {
    if (!child.linkGuard.isEmpty() &&
        (::unshare(CLONE_NEWNS) != 0 ||
         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
         ::mount(child.linkGuard.constData(), "/proc/sys/fs/protected_symlinks", nullptr, MS_BIND,
                 nullptr) != 0))
        ::_exit(125);
    const rlimit noCore{0, 0};
    rlimit size{};
    ::getrlimit(RLIMIT_FSIZE, &size);
    size.rlim_cur = child.fileSizeLimit;
    if (::setrlimit(RLIMIT_CORE, &noCore) != 0 || ::setrlimit(RLIMIT_FSIZE, &size) != 0)
        ::_exit(125);
    std::signal(SIGXFSZ, SIG_DFL);
    const sock_fprog program{static_cast<unsigned short>(filter.size()),
                             const_cast<sock_filter*>(filter.data())};
    if (!child.refusals.empty() && (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
                                    ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0))
        ::_exit(125);
    if (child.asOrdinaryUser && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
         ::setresuid(nobody, nobody, nobody) != 0))
        ::_exit(125);
}

struct Outcome {
    bool killed;
    int status;
    QString errors;
};

Outcome bmpconv(const QString& in, const QString& out, const Child& child = {}) {
    const std::vector<sock_filter> filter = filterOf(child.refusals); // made before the fork
    QProcess process;
    process.setChildProcessModifier([&child, &filter] { prepare(child, filter); });
    process.start(QStringLiteral(BMPCONV), {in, out});
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return {false, -1, QStringLiteral("(did not finish)")};
    }
    return {process.exitStatus() == QProcess::CrashExit, process.exitCode(),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// bmpconv IN OUT run in `folder` with names of any bytes, which QProcess would
// pass as UTF-8: the shell's printf makes them from octal escapes.
int bmpconvWithNames(const QString& folder, const QByteArray& in, const QByteArray& out) {
    const auto escaped = [](const QByteArray& bytes) {
        QString text;
        for (const char byte : bytes)
            text += QStringLiteral("\\%1").arg(uchar(byte), 3, 8, QLatin1Char('0'));
        return text;
    };
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("/bin/sh"),
                  {"-c", R"sh(exec "$0" "$(printf "$1")" "$(printf "$2")")sh",
                   QStringLiteral(BMPCONV), escaped(in), escaped(out)});
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The bytes of a file, whatever its name.
QByteArray contentsOf(const QByteArray& file) {
    QByteArray bytes(1 << 20, '\0');
    const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
    const ssize_t length = fd < 0 ? -1 : ::read(fd, bytes.data(), size_t(bytes.size()));
    ::close(fd);
    return length < 0 ? QByteArray("(cannot read)") : bytes.left(length);
}

// ---------------------------------------------------------------------------

class Save : public testing::Test {
protected:
    void SetUp() override {
        // The ordinary user reads bmpconv's input here.
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        writeFile(input(), encoded);
        ASSERT_EQ(::chmod(QFile::encodeName(input()).constData(), 0644), 0);
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    QString input() const { return path(QStringLiteral("in.bmp")); }
    static void writeFile(const QString& file, const QByteArray& bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    static QByteArray contents(const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(cannot read)");
    }
    static QStringList entries(const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                      QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    const QImage picture = randomPicture(100, 100); // 40054 bytes
    const QByteArray encoded = encodeBmp(picture);
};

TEST_F(Save, HardLinksKeepSharingTheNewPicture) {
    writeFile(path("a.bmp"), "old");
    ASSERT_TRUE(QFile::link(path("a.bmp"), path("shortcut.bmp"))); // a symbolic link as well
    ASSERT_EQ(::link(QFile::encodeName(path("a.bmp")), QFile::encodeName(path("b.bmp"))), 0);
    const ino_t inode = statusOf(path("a.bmp")).st_ino;
    for (const char* name : {"a.bmp", "b.bmp", "shortcut.bmp"}) {
        const QImage image = randomPicture(3, 2);
        writeBmpFile(path(name), image);
        EXPECT_EQ(contents(path("a.bmp")), encodeBmp(image)) << name;
        EXPECT_EQ(contents(path("b.bmp")), encodeBmp(image)) << name;
        EXPECT_EQ(statusOf(path("b.bmp")).st_ino, inode) << name;
        EXPECT_EQ(statusOf(path("b.bmp")).st_nlink, 2u) << name;
    }
    EXPECT_EQ(entries(dir.path()), QStringList({"a.bmp", "b.bmp", "in.bmp", "shortcut.bmp"}));
}

// Run as root, the new file belongs to the old one's owner and group; run as
// anyone else, the test's own ones stay.
TEST_F(Save, ReplacedFileKeepsItsOwnerGroupAndMode) {
    const uid_t owner = ordinaryUser();
    const gid_t group = geteuid() == 0 ? nobody : getegid();
    for (const mode_t mode : {0640, 0604, 0755, 04755, 02750, 01644}) {
        writeFile(path("a.bmp"), "old");
        const QByteArray file = QFile::encodeName(path("a.bmp"));
        ASSERT_EQ(::chown(file, owner, group), 0);
        ASSERT_EQ(::chmod(file, mode), 0);
        const ino_t oldInode = statusOf(path("a.bmp")).st_ino;
        writeBmpFile(path("a.bmp"), picture);
        const struct stat status = statusOf(path("a.bmp"));
        EXPECT_NE(status.st_ino, oldInode) << "an ordinary file is replaced, not written over";
        EXPECT_EQ(status.st_uid, owner);
        EXPECT_EQ(status.st_gid, group);
        EXPECT_EQ(status.st_mode & 07777, mode);
        EXPECT_EQ(contents(path("a.bmp")), encoded);
    }
    EXPECT_EQ(entries(dir.path()), QStringList({"a.bmp", "in.bmp"}));
}

// A folder the user may not write to, holding a file the user may write: that
// file is written in place, and a new file or a read-only one is refused.
TEST_F(Save, FolderThatTakesNoNewFilesHasItsFilesWrittenInPlace) {
    const QString folder = path("shared");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString open = folder + "/open.bmp", readOnly = folder + "/readonly.bmp";
    writeFile(open, "old");
    writeFile(readOnly, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(open), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly), geteuid() == 0 ? 0644 : 0444), 0);
    // Root owns the folder and may write to it; anyone else is stopped by its mode.
    ASSERT_EQ(::chmod(QFile::encodeName(folder), geteuid() == 0 ? 0755 : 0555), 0);
    const struct stat before = statusOf(open);

    const Child ordinary{.asOrdinaryUser = true};
    const Outcome written = bmpconv(input(), open, ordinary);
    EXPECT_EQ(written.status, 0);
    EXPECT_EQ(written.errors, "");
    EXPECT_EQ(contents(open), encoded);
    EXPECT_EQ(statusOf(open).st_ino, before.st_ino);
    EXPECT_EQ(statusOf(open).st_uid, before.st_uid);

    for (const QString& refused : {folder + "/new.bmp", readOnly}) {
        const Outcome run = bmpconv(input(), refused, ordinary);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, cannotCreate(refused, "Permission denied") + ".\n");
    }
    EXPECT_EQ(contents(readOnly), "old");
    EXPECT_EQ(entries(folder), QStringList({"open.bmp", "readonly.bmp"}));
    ::chmod(QFile::encodeName(folder), 0755);
}

// ---------------------------------------------------------------------------
// Pipes and devices

class Fifo {
public:
    explicit Fifo(const QString& path) : path_(QFile::encodeName(path)) {
        EXPECT_EQ(::mkfifo(path_.constData(), 0644), 0);
    }
    // The read end, open before any writer comes; -1 when it cannot be opened.
    int openReader() const { return ::open(path_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }
    bool stillAFifo() const {
        struct stat status {};
        return ::lstat(path_.constData(), &status) == 0 && S_ISFIFO(status.st_mode);
    }

private:
    QByteArray path_;
};

// What comes through the read end until the writer closes it (a writer's
// departure shows only once one has come); what came so far after ten quiet seconds.
QByteArray readUntilClosed(int fd) {
    QByteArray bytes;
    pollfd ready{fd, POLLIN, 0};
    while (::poll(&ready, 1, 10000) > 0) {
        char buffer[65536];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got > 0)
            bytes.append(buffer, got);
    }
    return bytes;
}

// Save on a thread of its own, as the test reads the other end.
class SaveInBackground {
public:
    SaveInBackground(const QString& path, const QImage& picture)
        : thread_(
              [this, path, picture] { error_ = errorOf([&] { writeBmpFile(path, picture); }); }) {}
    QString error() {
        thread_.join();
        return error_;
    }

private:
    QString error_;
    std::thread thread_;
};

// Larger than a pipe holds, so the writes wait for the reader.
TEST_F(Save, PipeWithAReaderGetsTheBytes) {
    const Fifo fifo(path("pipe.bmp"));
    const int reader = fifo.openReader();
    ASSERT_GE(reader, 0);
    const QImage large = randomPicture(300, 300);
    SaveInBackground save(path("pipe.bmp"), large);
    const QByteArray received = readUntilClosed(reader);
    ::close(reader);
    EXPECT_EQ(save.error(), "(no error)");
    EXPECT_EQ(received, encodeBmp(large));
    EXPECT_TRUE(fifo.stillAFifo());
    EXPECT_EQ(entries(dir.path()), QStringList({"in.bmp", "pipe.bmp"}));
}

// bmpconv, so that a Save that waits for a reader fails the test instead of hanging it.
TEST_F(Save, PipeWithoutAReaderFailsAtOnceWithTheSystemsError) {
    const Fifo fifo(path("pipe.bmp"));
    const Outcome run = bmpconv(input(), path("pipe.bmp"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, cannotCreate(path("pipe.bmp"), "No such device or address") + ".\n");
    EXPECT_TRUE(fifo.stillAFifo());
}

// The reader goes away part way: Save fails, and the program is not ended by SIGPIPE.
TEST_F(Save, PipeWhoseReaderLeavesGivesAWriteError) {
    const Fifo fifo(path("pipe.bmp"));
    const int reader = fifo.openReader();
    ASSERT_GE(reader, 0);
    SaveInBackground save(path("pipe.bmp"), randomPicture(1000, 1000));
    pollfd ready{reader, POLLIN, 0};
    EXPECT_EQ(::poll(&ready, 1, 10000), 1);
    char start[2] = {};
    EXPECT_EQ(::read(reader, start, 2), 2);
    ::close(reader);
    EXPECT_EQ(save.error(), writeError);
    EXPECT_EQ(QByteArray(start, 2), "BM");
}

// Device nodes of this folder as root makes them; the system's own to anyone else.
QString deviceNode(const QString& folder, const char* name, dev_t device) {
    const QString node = folder + '/' + QLatin1String(name);
    const QByteArray file = QFile::encodeName(node);
    if (::mknod(file, S_IFCHR | 0666, device) == 0 && ::chmod(file, 0666) == 0) {
        const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
        if (fd >= 0 && ::close(fd) == 0)
            return node;
        ::unlink(file); // a folder whose devices may not be opened
    }
    return QStringLiteral("/dev/") + QLatin1String(name);
}

TEST_F(Save, DeviceStaysADevice) {
    const struct {
        const char* name;
        dev_t device;
        QString error;
    } devices[] = {
        {"null", makedev(1, 3), "(no error)"},
        {"full", makedev(1, 7), writeError}, // as a full disk does
    };
    for (const auto& [name, device, error] : devices) {
        const QString node = deviceNode(dir.path(), name, device);
        EXPECT_EQ(errorOf([&] { writeBmpFile(node, picture); }), error) << name;
        const struct stat status = statusOf(node);
        EXPECT_TRUE(S_ISCHR(status.st_mode)) << name;
        EXPECT_EQ(status.st_rdev, device) << name;
        EXPECT_EQ(status.st_mode & 07777, 0666u) << name;
    }
}

// ---------------------------------------------------------------------------
// Failures keep the old file

// The file replaced, and the file written in place because it has a second name.
class OldFile : public Save, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        Save::SetUp();
        writeFile(path("a.bmp"), "old");
        if (GetParam()) {
            ASSERT_EQ(::link(QFile::encodeName(path("a.bmp")), QFile::encodeName(path("b.bmp"))),
                      0);
        }
        before_ = entries(dir.path());
        blocksBefore_ = statusOf(path("a.bmp")).st_blocks;
    }
    // The disk it holds too: no room is kept for a picture never written.
    void expectKept() const {
        EXPECT_EQ(contents(path("a.bmp")), "old");
        EXPECT_EQ(statusOf(path("a.bmp")).st_blocks, blocksBefore_);
        if (GetParam()) {
            EXPECT_EQ(contents(path("b.bmp")), "old");
        }
        EXPECT_EQ(entries(dir.path()), before_);
    }

    QStringList before_;
    blkcnt_t blocksBefore_ = 0;
};

// A file-size limit makes writing fail part way, as a full disk does; the
// limit's signal, which ends a program by default, does not end this one.
TEST_P(OldFile, IsKeptWhenWritingFailsPartWay) {
    const Outcome run = bmpconv(input(), path("a.bmp"), {.fileSizeLimit = 4096});
    EXPECT_FALSE(run.killed);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, writeError + ".\n");
    expectKept();
}

// The disk is full at the first write: nothing is written, and no room is
// kept for the picture either.
TEST_P(OldFile, IsKeptWhenTheDiskIsFull) {
    const Outcome run = bmpconv(input(), path("a.bmp"), {.refusals = {diskFull}});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, writeError + ".\n");
    expectKept();
}

// A file written in place holds the new bytes, which may not survive; the
// failure is reported all the same.
TEST_P(OldFile, IsKeptWhenTheSyncFails) {
    const Outcome run = bmpconv(input(), path("a.bmp"), {.refusals = {failingSync}});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, writeError + ".\n");
    if (GetParam()) {
        EXPECT_EQ(entries(dir.path()), before_);
    } else {
        expectKept();
    }
}

// Killed once the room for the new picture is taken, before its first byte is
// written: the file is what it was, its length too, and no trace of the new one.
TEST_P(OldFile, IsKeptAndNothingLeftWhenSaveIsKilledBeforeWriting) {
    const Outcome run = bmpconv(input(), path("a.bmp"), {.refusals = {killedAtTheFirstWrite}});
    EXPECT_TRUE(run.killed);
    expectKept();
}

INSTANTIATE_TEST_SUITE_P(ReplacedOrInPlace, OldFile, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& linked) {
                             return linked.param ? "WithASecondName" : "WithOneName";
                         });

// Killed with the new file all written, before it takes the old one's place.
TEST_F(Save, ReplacedFileIsKeptWhenSaveIsKilledBeforeTheNewOneTakesItsPlace) {
    writeFile(path("a.bmp"), "old");
    const Outcome run = bmpconv(input(), path("a.bmp"), {.refusals = {killedAtTheSync}});
    EXPECT_TRUE(run.killed);
    EXPECT_EQ(contents(path("a.bmp")), "old");
    EXPECT_EQ(entries(dir.path()), QStringList({"a.bmp", "in.bmp"}));
}

TEST_F(Save, NewFileIsNotMadeWhenWritingFailsPartWay) {
    const Outcome run = bmpconv(input(), path("new.bmp"), {.fileSizeLimit = 4096});
    EXPECT_FALSE(run.killed);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, writeError + ".\n");
    EXPECT_EQ(entries(dir.path()), QStringList({"in.bmp"}));
}

// A new file gets its name only once it is complete, and no other name before:
// a Save killed at any rename would leave one behind.
TEST_F(Save, NewFileTakesItsNameAtOnce) {
    const Outcome run = bmpconv(input(), path("new.bmp"), {.refusals = {killedAtARename}});
    EXPECT_FALSE(run.killed);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(contents(path("new.bmp")), encoded);
    EXPECT_EQ(entries(dir.path()), QStringList({"in.bmp", "new.bmp"}));
}

// Saves that all find no file there: the one that comes second replaces what
// the first has made instead of failing.
TEST_F(Save, NewFileMadeMeanwhileIsReplaced) {
    const QImage pictures[] = {randomPicture(2, 2), randomPicture(3, 3), randomPicture(4, 4)};
    for (int round = 0; round < 50; ++round) {
        const QString file = path(QStringLiteral("race%1.bmp").arg(round));
        std::vector<QString> errors(std::size(pictures));
        std::vector<std::thread> saves;
        for (size_t i = 0; i < std::size(pictures); ++i)
            saves.emplace_back(
                [&, i] { errors[i] = errorOf([&] { writeBmpFile(file, pictures[i]); }); });
        for (std::thread& save : saves)
            save.join();
        for (const QString& error : errors)
            ASSERT_EQ(error, "(no error)") << "round " << round;
        const QByteArray saved = contents(file);
        EXPECT_TRUE(std::any_of(std::begin(pictures), std::end(pictures),
                                [&](const QImage& one) { return saved == encodeBmp(one); }));
    }
    EXPECT_EQ(entries(dir.path()).size(), 51);
}

// Where the file system has no unnamed files, the new one is named beside the
// target until it takes its place, and removed when Save fails. Only a killed
// Save leaves it there, as any program's Save would on such a file system.
TEST_F(Save, WithoutUnnamedFilesTheNewFileIsNamedBesideTheTarget) {
    writeFile(path("a.bmp"), "old");
    const Outcome saved = bmpconv(input(), path("a.bmp"), {.refusals = {noUnnamedFiles}});
    EXPECT_EQ(saved.status, 0);
    EXPECT_EQ(saved.errors, "");
    EXPECT_EQ(contents(path("a.bmp")), encoded);

    writeFile(path("a.bmp"), "old");
    const Outcome failed =
        bmpconv(input(), path("a.bmp"), {.fileSizeLimit = 4096, .refusals = {noUnnamedFiles}});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.errors, writeError + ".\n");
    EXPECT_EQ(contents(path("a.bmp")), "old");
    EXPECT_EQ(entries(dir.path()), QStringList({"a.bmp", "in.bmp"}));

    const Outcome killed =
        bmpconv(input(), path("a.bmp"), {.refusals = {noUnnamedFiles, killedAtTheSync}});
    EXPECT_TRUE(killed.killed);
    EXPECT_EQ(contents(path("a.bmp")), "old");
    const QStringList left = entries(dir.path());
    ASSERT_EQ(left.size(), 3);
    EXPECT_TRUE(left[1].startsWith("a.bmp.")) << left[1].toStdString();
}

// A Save killed once its new file has a name beside the target, before that
// takes the target's place (or a power cut there), leaves it; the next Save of
// the target removes it. Where the file system has unnamed files the name is
// given just before the rename, elsewhere at the start.
TEST_F(Save, NextSaveRemovesWhatAKilledSaveLeftBesideTheTarget) {
    const std::pair<const char*, std::vector<Refusal>> kills[] = {
        {"at the rename", {killedAtARename}},
        {"without unnamed files", {noUnnamedFiles, killedAtTheSync}},
    };
    for (const auto& [when, refusals] : kills) {
        writeFile(path("a.bmp"), "old");
        const Outcome killed = bmpconv(input(), path("a.bmp"), {.refusals = refusals});
        EXPECT_TRUE(killed.killed) << when;
        EXPECT_EQ(entries(dir.path()).size(), 3) << when;
        const Outcome saved = bmpconv(input(), path("a.bmp"));
        EXPECT_EQ(saved.status, 0) << when;
        EXPECT_EQ(contents(path("a.bmp")), encoded) << when;
        EXPECT_EQ(entries(dir.path()), QStringList({"a.bmp", "in.bmp"})) << when;
    }
}

// Only what a killed Save left goes: a new file that a living Save holds
// locked, names of another form or of another target, and files of another
// user stay.
TEST_F(Save, FilesBesideTheTargetThatNoKilledSaveLeftStay) {
    writeFile(path("a.bmp"), "old");
    QStringList staying = {"a.bmp",
                           "a.bmp.bak",
                           "a.bmp.inkfolio-abc12",
                           "a.bmp.inkfolio-ABC123",
                           "a.bmp.inkfolio-held00",
                           "b.bmp.inkfolio-abc123",
                           "in.bmp"};
    for (const QString& name : staying + QStringList{"a.bmp.inkfolio-left00"})
        writeFile(path(name), "a copy");
    if (geteuid() == 0) {
        writeFile(path("a.bmp.inkfolio-nobody"), "a copy");
        ASSERT_EQ(::chown(QFile::encodeName(path("a.bmp.inkfolio-nobody")), nobody, nobody), 0);
        staying += "a.bmp.inkfolio-nobody";
    }
    QFile held(path("a.bmp.inkfolio-held00"));
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(held.handle(), LOCK_EX), 0);

    writeBmpFile(path("a.bmp"), picture);
    EXPECT_EQ(contents(path("a.bmp")), encoded);
    QStringList left = entries(dir.path());
    left.sort();
    staying.sort();
    EXPECT_EQ(left, staying);
}

// ---------------------------------------------------------------------------
// What the old file carried besides its contents

// "nobody"'s own folder, where nobody may replace files.
QString folderOfTheOrdinaryUser(const QString& folder) {
    EXPECT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(::chown(QFile::encodeName(folder), ordinaryUser(), gid_t(-1)), 0);
    return folder;
}

// The user "nobody" may write the file through its ACL only; the group's
// bits in the mode are the ACL's mask. Saved by root and by the file's
// owner, the new file carries the same ACL and attributes and takes the old
// one's place; saved by nobody, it is written in place.
TEST_F(Save, AclAndExtendedAttributesAreKept) {
    if (!keepsAttributes(dir.path()))
        GTEST_SKIP() << "the file system keeps no extended attributes";
    const QString folder = folderOfTheOrdinaryUser(path("mine"));
    const QString file = folder + "/p.bmp";
    const gid_t ownGroup = geteuid() == 0 ? nobody : getegid();
    const struct {
        const char* who;
        bool ordinary;
        uid_t owner;
        gid_t group;
        bool replaced;
    } savers[] = {
        {"root or the owner, by writeBmpFile", false, geteuid(), getegid(), true},
        {"the owner, by bmpconv", true, ordinaryUser(), ownGroup, true},
        {"the ACL's user, by bmpconv", true, 0, 0, false},
    };
    for (const auto& [who, ordinary, owner, group, replaced] : savers) {
        if (ordinary && owner == 0 && geteuid() != 0)
            continue; // needs a file of another user
        writeFile(file, "old");
        const QByteArray name = QFile::encodeName(file);
        ASSERT_EQ(::chown(name, owner, group), 0);
        ASSERT_EQ(::chmod(name, 0640), 0);
        ASSERT_TRUE(
            runTool("setfacl", {"-m", QStringLiteral("u:%1:rw").arg(ordinaryUser()), file}));
        ASSERT_TRUE(runTool("setfattr", {"-n", "user.note", "-v", "a note", file}));
        const struct stat before = statusOf(file);
        const auto carried = attributesOf(file);
        ASSERT_EQ(carried.size(), 2u) << who;

        if (ordinary) {
            const Outcome run = bmpconv(input(), file, {.asOrdinaryUser = true});
            EXPECT_EQ(run.status, 0) << who;
            EXPECT_EQ(run.errors, "") << who;
        } else {
            writeBmpFile(file, picture);
        }
        const struct stat after = statusOf(file);
        EXPECT_EQ(contents(file), encoded) << who;
        EXPECT_EQ(after.st_ino != before.st_ino, replaced) << who;
        EXPECT_EQ(after.st_mode, before.st_mode) << who;
        EXPECT_EQ(after.st_uid, before.st_uid) << who;
        EXPECT_EQ(after.st_gid, before.st_gid) << who;
        EXPECT_EQ(attributesOf(file), carried) << who;
    }
    EXPECT_EQ(entries(folder), QStringList({"p.bmp"}));
}

// A folder's default ACL gives every new file in it an ACL of its own; the
// replacement of a file without one carries none either.
TEST_F(Save, ReplacedFileTakesNoAclFromItsFolder) {
    if (!keepsAttributes(dir.path()))
        GTEST_SKIP() << "the file system keeps no extended attributes";
    const QString folder = path("shared");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + "/p.bmp";
    writeFile(file, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(file), 0600), 0);
    ASSERT_TRUE(runTool("setfacl", {"-d", "-m", QStringLiteral("u:%1:rw").arg(nobody), folder}));
    const struct stat before = statusOf(file);

    writeBmpFile(file, picture);
    EXPECT_EQ(contents(file), encoded);
    EXPECT_EQ(statusOf(file).st_mode, before.st_mode);
    EXPECT_TRUE(attributesOf(file).empty());
}

// What the new file may not carry (file capabilities need a privilege of
// their own) is kept by writing in place, which drops it as a plain write does.
TEST_F(Save, AttributeTheNewFileCannotCarryMakesSaveWriteInPlace) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give the file capabilities";
    const QString folder = folderOfTheOrdinaryUser(path("mine"));
    const QString file = folder + "/p.bmp";
    writeFile(file, "old");
    ASSERT_EQ(::chown(QFile::encodeName(file), nobody, nobody), 0);
    ASSERT_TRUE(runTool("setfattr", {"-n", "security.capability", "-v",
                                     "0x0100000200200000000000000000000000000000", file}));
    const ino_t inode = statusOf(file).st_ino;

    const Outcome run = bmpconv(input(), file, {.asOrdinaryUser = true});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(contents(file), encoded);
    EXPECT_EQ(statusOf(file).st_ino, inode);
    EXPECT_TRUE(attributesOf(file).empty()) << "the system drops capabilities on writing";
    EXPECT_EQ(entries(folder), QStringList({"p.bmp"}));
}

// A file of another owner that the user may write, in a folder where the user
// may add files but not replace another user's (sticky, as /tmp is), or where
// anyone may replace files but a new file could not belong to that owner: it is
// written in place, as a plain write writes it, and keeps its owner.
struct OthersFile {
    const char* name;
    mode_t folderMode;
    uid_t owner;
};

class OthersWritableFile : public Save, public testing::WithParamInterface<OthersFile> {};

TEST_P(OthersWritableFile, IsWrittenInPlaceAndKeepsItsOwner) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs a file of another user";
    const OthersFile& others = GetParam();
    const QString folder = path("shared");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder), others.folderMode), 0);
    const QString file = folder + "/a.bmp";
    writeFile(file, "old");
    ASSERT_EQ(::chown(QFile::encodeName(file), others.owner, others.owner), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file), 0666), 0);
    const ino_t inode = statusOf(file).st_ino;

    const Outcome run = bmpconv(input(), file, {.asOrdinaryUser = true});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(contents(file), encoded);
    const struct stat after = statusOf(file);
    EXPECT_EQ(after.st_ino, inode);
    EXPECT_EQ(after.st_uid, others.owner);
    EXPECT_EQ(after.st_gid, others.owner);
    EXPECT_EQ(after.st_mode & 07777, 0666u);
    EXPECT_EQ(entries(folder), QStringList({"a.bmp"}));
}

INSTANTIATE_TEST_SUITE_P(Folders, OthersWritableFile,
                         testing::Values(OthersFile{"InAStickyFolder", 01777, 0},
                                         OthersFile{"InAFolderOpenToAll", 0777, 1000}),
                         [](const testing::TestParamInfo<OthersFile>& folder) {
                             return std::string(folder.param.name);
                         });

// ---------------------------------------------------------------------------
// Symbolic links

// A link to a file that does not exist yet: the file is made where the link
// points, as a plain write makes it, and the link stays.
TEST_F(Save, DanglingLinkIsFollowed) {
    ASSERT_TRUE(QDir().mkpath(path("other")));
    const struct {
        const char* link;
        QString target;
        QString made;
    } links[] = {
        {"relative.bmp", "nothere.bmp", path("nothere.bmp")},
        {"absolute.bmp", path("other/far.bmp"), path("other/far.bmp")},
        {"twice.bmp", "relative2.bmp", path("other/end.bmp")},
        {"relative2.bmp", "other/end.bmp", path("other/end.bmp")},
        {"up.bmp", "other/../up-target.bmp", path("up-target.bmp")},
    };
    for (const auto& [link, target, made] : links) {
        QFile::remove(made);
        ASSERT_EQ(::symlink(QFile::encodeName(target), QFile::encodeName(path(link))), 0) << link;
    }
    for (const auto& [link, target, made] : links) {
        QFile::remove(made);
        const QImage image = randomPicture(3, 2);
        const QString linkPath = path(link);
        EXPECT_EQ(errorOf([&] { writeBmpFile(linkPath, image); }), "(no error)") << link;
        EXPECT_EQ(contents(made), encodeBmp(image)) << link;
        EXPECT_TRUE(QFileInfo(path(link)).isSymLink()) << link;
    }
}

// Where a plain write would fail to follow the link, Save fails as it does.
TEST_F(Save, LinkThatCannotBeFollowedCannotBeSaved) {
    ASSERT_EQ(::symlink("loop.bmp", QFile::encodeName(path("loop.bmp"))), 0);
    ASSERT_EQ(::symlink("none/x.bmp", QFile::encodeName(path("nofolder.bmp"))), 0);
    const std::pair<const char*, const char*> links[] = {
        {"loop.bmp", "Too many levels of symbolic links"},
        {"nofolder.bmp", "No such file or directory"},
    };
    for (const auto& [link, reason] : links) {
        const QString linkPath = path(link);
        EXPECT_EQ(errorOf([&] { writeBmpFile(linkPath, picture); }),
                  cannotCreate(linkPath, reason));
        EXPECT_TRUE(QFileInfo(path(link)).isSymLink()) << link;
    }
    EXPECT_EQ(entries(dir.path()), QStringList({"in.bmp", "loop.bmp", "nofolder.bmp"}));
}

// In a folder that anyone may write and only owners may rename in (sticky, as
// /tmp is), user B plants a link to a file of user A's, through which A saves.
// The system follows such a link only for its owner or where the folder's
// owner made it (fs.protected_symlinks), so a plain write by A is refused
// there, and so is Save; with the guard off both follow it. Each case runs
// with the guard on and off, in a mount namespace where bmpconv reads it so.
struct PlantedLink {
    const char* name;
    mode_t folderMode;
    // Saved through the first, each pointing to the next, the last to `aimedAt`.
    std::vector<std::pair<const char*, uid_t>> links;
    const char* aimedAt; // in A's folder
    bool guardRefuses;
};

void PrintTo(const PlantedLink& link, std::ostream* out) {
    *out << link.name;
}

constexpr uid_t planter = 1; // user B; A is the ordinary user

class LinkInASharedFolder : public Save, public testing::WithParamInterface<PlantedLink> {};

TEST_P(LinkInASharedFolder, IsFollowedAsTheSystemWouldFollowIt) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs links of other users";
    const PlantedLink& planted = GetParam();
    for (const bool guarded : {true, false}) {
        const QString root = path(guarded ? "guarded" : "unguarded");
        const QString shared = root + "/shared";
        const QString own = folderOfTheOrdinaryUser(root + "/A");
        ASSERT_TRUE(QDir().mkpath(shared));
        ASSERT_EQ(::chmod(QFile::encodeName(shared), planted.folderMode), 0);
        const QString precious = own + "/precious.bmp";
        writeFile(precious, "old");
        ASSERT_EQ(::chown(QFile::encodeName(precious), nobody, nobody), 0);
        for (size_t i = 0; i < planted.links.size(); ++i) {
            const QString link = shared + '/' + planted.links[i].first;
            const QString next = i + 1 < planted.links.size()
                                     ? QString::fromLatin1(planted.links[i + 1].first)
                                     : own + '/' + planted.aimedAt;
            ASSERT_EQ(::symlink(QFile::encodeName(next), QFile::encodeName(link)), 0);
            ASSERT_EQ(::lchown(QFile::encodeName(link), planted.links[i].second, planter), 0);
        }
        const QString setting = root + "/protected_symlinks";
        writeFile(setting, guarded ? "1\n" : "0\n");
        const QStringList ownBefore = entries(own);

        const QString saved = shared + '/' + planted.links.front().first;
        const Outcome run = bmpconv(
            input(), saved, {.asOrdinaryUser = true, .linkGuard = QFile::encodeName(setting)});
        if (guarded && planted.guardRefuses) {
            EXPECT_EQ(run.status, 1) << "guarded";
            EXPECT_EQ(run.errors, cannotCreate(saved, "Permission denied") + ".\n");
            EXPECT_EQ(contents(precious), "old");
            EXPECT_EQ(entries(own), ownBefore);
        } else {
            EXPECT_EQ(run.status, 0) << (guarded ? "guarded" : "unguarded");
            EXPECT_EQ(run.errors, "");
            EXPECT_EQ(contents(own + '/' + planted.aimedAt), encoded);
        }
        for (const auto& [link, owner] : planted.links)
            EXPECT_TRUE(QFileInfo(shared + '/' + link).isSymLink()) << link;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkInASharedFolder,
    testing::Values(
        PlantedLink{"OfAnotherUser", 01777, {{"pic.bmp", planter}}, "precious.bmp", true},
        PlantedLink{"OfAnotherUserToNoFileYet", 01777, {{"pic.bmp", planter}}, "new.bmp", true},
        PlantedLink{"OfAnotherUserInAChain",
                    01777,
                    {{"pic.bmp", nobody}, {"second.bmp", planter}},
                    "precious.bmp",
                    true},
        PlantedLink{"OfTheUser", 01777, {{"pic.bmp", nobody}}, "precious.bmp", false},
        PlantedLink{"OfTheFoldersOwner", 01777, {{"pic.bmp", 0}}, "precious.bmp", false},
        PlantedLink{"OfAnotherUserInAFolderNotSticky",
                    0777,
                    {{"pic.bmp", planter}},
                    "precious.bmp",
                    false}),
    [](const testing::TestParamInfo<PlantedLink>& link) { return std::string(link.param.name); });

// Names whose bytes are not UTF-8, as bmpconv is given them: the file of those
// very bytes is written, then read, and the file of the name that decoding
// them would give stays as it was.
TEST_F(Save, NameThatIsNotUtf8IsTheFileWrittenAndRead) {
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    const QByteArray decoded = "p\xef\xbf\xbd.bmp";
    writeFile(path(QString::fromUtf8(decoded)), "decoy");
    for (const QByteArray& name :
         {QByteArray("p\xff.bmp"), QByteArray("\xe9t\xe9.bmp"), QByteArray("c\xc0\xaf.bmp")}) {
        EXPECT_EQ(bmpconvWithNames(dir.path(), "in.bmp", name), 0) << name.toStdString();
        EXPECT_EQ(contentsOf(folder + name), encoded) << name.toStdString();
        EXPECT_EQ(bmpconvWithNames(dir.path(), name, "copy.bmp"), 0) << name.toStdString();
        EXPECT_EQ(contentsOf(folder + "copy.bmp"), encoded) << name.toStdString();
        ::unlink(folder + "copy.bmp");
        ::unlink(folder + name); // which the temporary folder could not remove
    }
    EXPECT_EQ(contentsOf(folder + decoded), "decoy");
    EXPECT_EQ(entries(dir.path()), QStringList({"in.bmp", QString::fromUtf8(decoded)}));
}

// The longest name a folder takes leaves no room for a suffix: the file is
// written as a plain write writes it.
TEST_F(Save, LongestNameIsSaved) {
    const QString longest = path(QString(251, 'a') + ".bmp");
    writeBmpFile(longest, picture);
    EXPECT_EQ(contents(longest), encoded);
    writeBmpFile(longest, QImage());
    EXPECT_EQ(contents(longest), QByteArray());
    EXPECT_EQ(entries(dir.path()).size(), 2);
}

} // namespace
