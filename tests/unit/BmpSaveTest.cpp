// Where Save's bytes go: an ordinary file is replaced by a new one only once
// that is complete, and everything that a replacement would change beyond the
// contents (other names, pipes, devices, a folder that takes no new files) is
// written in place. The cases that need an ordinary user run bmpconv, which
// writes as Save writes, as "nobody" when the tests run as root.

#include "platform/bmp/BmpCodec.h"
#include "platform/errors/Errors.h"
#include "tests/support/Pictures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <array>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <optional>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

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

// ---------------------------------------------------------------------------
// bmpconv in a child process with a changed system

// A system call that the child's system refuses, as a file system without
// unnamed files refuses O_TMPFILE or a failing disk refuses fsync: every call,
// or those whose flags argument holds all the given flags.
struct Refusal {
    long call;
    int error;
    int flagsArgument = 0;
    quint32 flags = 0;
};

// Installs the refusal as a seccomp filter on the calling process.
bool refuse(const Refusal& refusal) {
    const quint32 flagsOffset =
        offsetof(seccomp_data, args) + quint32(refusal.flagsArgument) * sizeof(quint64);
    std::array<sock_filter, 7> program{{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, quint32(refusal.call), 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS,
                 flagsOffset), // the low word, on this little-endian system
        BPF_STMT(BPF_ALU | BPF_AND | BPF_K, refusal.flags),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, refusal.flags, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | quint32(refusal.error)),
    }};
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

const Refusal noUnnamedFiles{SYS_openat, EOPNOTSUPP, 2, O_TMPFILE & ~O_DIRECTORY};
const Refusal failingSync{SYS_fsync, EIO};

struct Child {
    bool asOrdinaryUser = false;
    rlim_t fileSizeLimit = RLIM_INFINITY;
    bool killedAtTheLimit = false; // as the system does by default
    std::optional<Refusal> refusal = std::nullopt;
};

// Runs between fork and exec; a change that fails ends the child with 125.
void prepare(const Child& child) {
    const rlimit noCore{0, 0};
    rlimit size{};
    ::getrlimit(RLIMIT_FSIZE, &size);
    size.rlim_cur = child.fileSizeLimit;
    if (::setrlimit(RLIMIT_CORE, &noCore) != 0 || ::setrlimit(RLIMIT_FSIZE, &size) != 0)
        ::_exit(125);
    std::signal(SIGXFSZ, child.killedAtTheLimit ? SIG_DFL : SIG_IGN);
    if (child.refusal && !refuse(*child.refusal))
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
    QProcess process;
    process.setChildProcessModifier([child] { prepare(child); });
    process.start(QStringLiteral(BMPCONV), {in, out});
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return {false, -1, QStringLiteral("(did not finish)")};
    }
    return {process.exitStatus() == QProcess::CrashExit, process.exitCode(),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// ---------------------------------------------------------------------------

class BmpSave : public testing::Test {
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

TEST_F(BmpSave, HardLinksKeepSharingTheNewPicture) {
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
TEST_F(BmpSave, ReplacedFileKeepsItsOwnerGroupAndMode) {
    const uid_t owner = ordinaryUser();
    const gid_t group = geteuid() == 0 ? nobody : getegid();
    for (const mode_t mode : {0640, 0604, 0755}) {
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
TEST_F(BmpSave, FolderThatTakesNoNewFilesHasItsFilesWrittenInPlace) {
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

// In a sticky folder (as /tmp is) a user may add files but not replace another
// user's, which the user may still write in place.
TEST_F(BmpSave, OthersFileInAStickyFolderIsWrittenInPlace) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs a file of another user";
    const QString folder = path("sticky");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder), 01777), 0);
    const QString file = folder + "/a.bmp";
    writeFile(file, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(file), 0666), 0);
    const ino_t inode = statusOf(file).st_ino;

    const Outcome run = bmpconv(input(), file, {.asOrdinaryUser = true});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(contents(file), encoded);
    EXPECT_EQ(statusOf(file).st_ino, inode);
    EXPECT_EQ(statusOf(file).st_uid, 0u);
    EXPECT_EQ(entries(folder), QStringList({"a.bmp"}));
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
TEST_F(BmpSave, PipeWithAReaderGetsTheBytes) {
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
TEST_F(BmpSave, PipeWithoutAReaderFailsAtOnceWithTheSystemsError) {
    const Fifo fifo(path("pipe.bmp"));
    const Outcome run = bmpconv(input(), path("pipe.bmp"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, cannotCreate(path("pipe.bmp"), "No such device or address") + ".\n");
    EXPECT_TRUE(fifo.stillAFifo());
}

// The reader goes away part way: Save fails, and the program is not ended by SIGPIPE.
TEST_F(BmpSave, PipeWhoseReaderLeavesGivesAWriteError) {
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

TEST_F(BmpSave, DeviceStaysADevice) {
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
class OldFile : public BmpSave, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        BmpSave::SetUp();
        writeFile(path("a.bmp"), "old");
        if (GetParam()) {
            ASSERT_EQ(::link(QFile::encodeName(path("a.bmp")), QFile::encodeName(path("b.bmp"))),
                      0);
        }
        before_ = entries(dir.path());
    }
    void expectKept() const {
        EXPECT_EQ(contents(path("a.bmp")), "old");
        if (GetParam()) {
            EXPECT_EQ(contents(path("b.bmp")), "old");
        }
        EXPECT_EQ(entries(dir.path()), before_);
    }

    QStringList before_;
};

// A file-size limit makes writing fail part way, as a full disk does.
TEST_P(OldFile, IsKeptWhenWritingFailsPartWay) {
    const Outcome run = bmpconv(input(), path("a.bmp"), {.fileSizeLimit = 4096});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, writeError + ".\n");
    expectKept();
}

// A file written in place holds the new bytes, which may not survive; the
// failure is reported all the same.
TEST_P(OldFile, IsKeptWhenTheSyncFails) {
    const Outcome run = bmpconv(input(), path("a.bmp"), {.refusal = failingSync});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, writeError + ".\n");
    if (GetParam()) {
        EXPECT_EQ(entries(dir.path()), before_);
    } else {
        expectKept();
    }
}

// Killed as a process is at its file-size limit: no trace of the new file.
TEST_P(OldFile, IsKeptAndNothingLeftWhenSaveIsKilledPartWay) {
    const Outcome run =
        bmpconv(input(), path("a.bmp"), {.fileSizeLimit = 4096, .killedAtTheLimit = true});
    EXPECT_TRUE(run.killed);
    expectKept();
}

INSTANTIATE_TEST_SUITE_P(ReplacedOrInPlace, OldFile, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& linked) {
                             return linked.param ? "WithASecondName" : "WithOneName";
                         });

// Where the file system has no unnamed files, the new one is named beside the
// target until it takes its place, and removed when Save fails. Only a killed
// Save leaves it there, as any program's Save would on such a file system.
TEST_F(BmpSave, WithoutUnnamedFilesTheNewFileIsNamedBesideTheTarget) {
    writeFile(path("a.bmp"), "old");
    const Outcome saved = bmpconv(input(), path("a.bmp"), {.refusal = noUnnamedFiles});
    EXPECT_EQ(saved.status, 0);
    EXPECT_EQ(saved.errors, "");
    EXPECT_EQ(contents(path("a.bmp")), encoded);

    writeFile(path("a.bmp"), "old");
    const Outcome failed =
        bmpconv(input(), path("a.bmp"), {.fileSizeLimit = 4096, .refusal = noUnnamedFiles});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.errors, writeError + ".\n");
    EXPECT_EQ(contents(path("a.bmp")), "old");
    EXPECT_EQ(entries(dir.path()), QStringList({"a.bmp", "in.bmp"}));

    const Outcome killed =
        bmpconv(input(), path("a.bmp"),
                {.fileSizeLimit = 4096, .killedAtTheLimit = true, .refusal = noUnnamedFiles});
    EXPECT_TRUE(killed.killed);
    EXPECT_EQ(contents(path("a.bmp")), "old");
    const QStringList left = entries(dir.path());
    ASSERT_EQ(left.size(), 3);
    EXPECT_TRUE(left[1].startsWith("a.bmp.")) << left[1].toStdString();
}

// The longest name a folder takes leaves no room for a suffix: the file is
// written as a plain write writes it.
TEST_F(BmpSave, LongestNameIsSaved) {
    const QString longest = path(QString(251, 'a') + ".bmp");
    writeBmpFile(longest, picture);
    EXPECT_EQ(contents(longest), encoded);
    writeBmpFile(longest, QImage());
    EXPECT_EQ(contents(longest), QByteArray());
    EXPECT_EQ(entries(dir.path()).size(), 2);
}

} // namespace
