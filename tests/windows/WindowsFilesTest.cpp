// SPDX-License-Identifier: MIT
// Open's reading and Save's writing as Windows programs see them: the share
// modes, the system's own error texts, what a failed Save leaves, files that
// another program holds for a moment, and paths past 260 characters.
#include "platform/errors/Errors.h"
#include "platform/files/InputFile.h"
#include "platform/files/SaveFile.h"
#include "platform/files/SystemPathWindows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <windows.h>

// Messages show as text when a check fails.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Another program's handle on a file, with the access and sharing it asks for.
class OtherProgramsHandle {
public:
    // The open fails when the sharing given here does not admit the access that others already
    // have on the file, or when theirs does not admit the access asked for here.
    OtherProgramsHandle(const QString& path, DWORD access, DWORD sharing)
        : handle_(::CreateFileW(wide(QDir::toNativeSeparators(path)), access, sharing, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)),
          error_(::GetLastError()) {}
    ~OtherProgramsHandle() {
        if (isOpen())
            ::CloseHandle(handle_);
    }
    bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    DWORD error() const { return error_; }

private:
    // Declared before error_ because members are initialised in this order: the file has to be
    // asked for before the error of that call is read.
    HANDLE handle_;
    // Tells something just when isOpen() is false; a successful open gives no error to look at.
    DWORD error_;
};

// A second program that holds the file for itself alone (tests/windows/hold_file.cpp)
// from the moment this one is made, for `milliseconds`, as a scanner would.
class HeldByAnotherProgram {
public:
    // Returns once the other program says that it has the file, so a test can count on the hold.
    // If that program cannot open the file it ends without writing, the wait fails and held()
    // stays false.
    HeldByAnotherProgram(const QString& path, int milliseconds) {
        holder_.start(QCoreApplication::applicationDirPath() + QStringLiteral("/hold_file.exe"),
                      {QDir::toNativeSeparators(path), QString::number(milliseconds)});
        // The output may come in pieces, so the wait goes on until the four bytes of "held" are
        // there, or until the program ends or 20 seconds pass with nothing new.
        while (holder_.bytesAvailable() < 4 && holder_.waitForReadyRead(20000)) {
        }
        held_ = holder_.readAll() == "held";
    }
    // Ends the hold early if its time is not up. Windows closes a program's handles when it ends,
    // so waiting for that end means the file is free again afterwards.
    ~HeldByAnotherProgram() {
        holder_.kill();
        holder_.waitForFinished(20000);
    }
    bool held() const { return held_; }

private:
    QProcess holder_;
    bool held_ = false;
};

// An empty result means that the action succeeded. Other kinds of exception pass through and fail
// the test.
QString messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const PlatformError& error) {
        return error.message();
    }
    return {};
}

// "(none)" keeps a file that is missing or cannot be opened apart from one that is there but
// empty.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// ASSERT_TRUE leaves just this function, so the calling test goes on after a failure. The file is
// closed on return, so this handle does not stand in the way of what the test opens next.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Hands the bytes over in two pieces to show that they are joined in order: "new contents" goes as
// "new" and " contents", while "new" has an empty second piece. The views point into temporaries,
// which live until saveFile returns.
void save(const QString& path, const QByteArray& bytes) {
    saveFile(path, {QByteArrayView(bytes.left(3)), QByteArrayView(bytes.mid(3))});
}

// Each test gets a fixture of its own and so a fresh folder. A test's local handles close before
// the fixture goes and the folder is removed.
class WindowsFiles : public testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    void makeFolder(const QString& name) const { QDir(dir_.path()).mkdir(name); }
    QString native(const QString& name) const { return QDir::toNativeSeparators(path(name)); }
    // Hidden entries are listed too, so a working file left behind by Save would show. QDir sorts
    // by name by default, so the expected lists are in that order.
    QStringList entries() const {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir dir_;
};

TEST(WindowsErrors, DescriptionsAreTheSystemsOwnWithoutTheTrailingFullStopAndLineBreak) {
    for (const DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION,
                             ERROR_PATH_NOT_FOUND, ERROR_NOT_ENOUGH_MEMORY}) {
        wchar_t text[512] = {};
        ASSERT_NE(::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, text, 512, nullptr),
                  0u);
        const QString system = QString::fromWCharArray(text);
        const QString description = systemErrorDescription(int(code));
        ASSERT_FALSE(description.isEmpty()) << code;
        EXPECT_TRUE(system.startsWith(description)) << code;
        // What follows the description may be full stops and white space and nothing else: from
        // ".\r\n" the stop is removed and the rest trimmed to nothing. A description that kept its
        // ending would pass here too, hence the next check.
        EXPECT_TRUE(system.mid(description.size()).remove(u'.').trimmed().isEmpty());
        EXPECT_FALSE(description.endsWith(u'.') || description.endsWith(u'\n')) << code;
    }
}

TEST(WindowsErrors, SystemErrorGivesTheCodeAndTheDescriptionOnTheNextLine) {
    EXPECT_EQ(outOfMemoryCode, 8);
    EXPECT_EQ(systemError(outOfMemoryCode).message(),
              QStringLiteral("System Error.  Code: 8.\n") + systemErrorDescription(8));
}

TEST_F(WindowsFiles, OpenReadsTheFileAndSkipsForward) {
    writeFile(path("a.bmp"), "0123456789");
    InputFile file(path("a.bmp"));
    EXPECT_EQ(file.length(), 10);
    char bytes[4] = {};
    EXPECT_EQ(file.read(bytes, 3), 3);
    EXPECT_EQ(QByteArray(bytes, 3), "012");
    // Three bytes read and four skipped put the position at 7, so of the ten bytes three are left
    // for a read that asks for four.
    file.seekForward(4);
    EXPECT_EQ(file.read(bytes, 4), 3); // the file ends first
    EXPECT_EQ(QByteArray(bytes, 3), "789");
}

TEST_F(WindowsFiles, OpenLetsOthersReadButNotWrite) {
    writeFile(path("a.bmp"), "BM");
    InputFile file(path("a.bmp"));
    EXPECT_TRUE(OtherProgramsHandle(path("a.bmp"), GENERIC_READ, FILE_SHARE_READ).isOpen());
    // This handle is willing to share both reading and writing, so the refusal comes from the
    // sharing that InputFile allows, not from what is asked here.
    const OtherProgramsHandle writer(path("a.bmp"), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_FALSE(writer.isOpen());
    EXPECT_EQ(writer.error(), DWORD(ERROR_SHARING_VIOLATION));
}

// The message quotes the path with the system's backslashes, whichever way it came.
TEST_F(WindowsFiles, OpenFailuresGiveTheSystemsReason) {
    writeFile(path("held.bmp"), "BM");
    // This handle lets others read, but it has write access, which InputFile does not share. That
    // alone makes the open a sharing violation.
    const OtherProgramsHandle writer(path("held.bmp"), GENERIC_WRITE, FILE_SHARE_READ);
    ASSERT_TRUE(writer.isOpen());
    makeFolder(QStringLiteral("folder"));
    const std::pair<QString, DWORD> cases[] = {
        {QStringLiteral("missing.bmp"), ERROR_FILE_NOT_FOUND},
        {QStringLiteral("no folder/a.bmp"), ERROR_PATH_NOT_FOUND},
        {QStringLiteral("held.bmp"), ERROR_SHARING_VIOLATION},
        {QStringLiteral("folder"), ERROR_ACCESS_DENIED},
    };
    // Both values go in with one arg() call, so a percent sign in the path is not taken for
    // another place to fill.
    for (const auto& [name, code] : cases)
        EXPECT_EQ(messageOf([&] { InputFile file(path(name)); }),
                  QStringLiteral("Cannot open file \"%1\". %2")
                      .arg(native(name), systemErrorDescription(int(code))))
            << name.toStdString();
}

TEST_F(WindowsFiles, SaveReplacesTheFileAndLeavesNothingElse) {
    save(path("a.bmp"), "first contents");
    EXPECT_EQ(contents(path("a.bmp")), "first contents");
    // Shorter than the first contents, so a Save that wrote over the old bytes without cutting the
    // file would leave their tail.
    save(path("a.bmp"), "new");
    EXPECT_EQ(contents(path("a.bmp")), "new");
    saveFile(path("empty.bmp"), {});
    EXPECT_EQ(contents(path("empty.bmp")), "");
    EXPECT_EQ(entries(), QStringList({"a.bmp", "empty.bmp"}));
}

TEST_F(WindowsFiles, SaveFailuresKeepTheOldFileAndGiveTheSystemsReason) {
    writeFile(path("read-only.bmp"), "old");
    // Windows does not delete a file while it is read-only, so the attribute is taken off again at
    // the end of the test.
    ASSERT_TRUE(::SetFileAttributesW(wide(native("read-only.bmp")), FILE_ATTRIBUTE_READONLY));
    writeFile(path("held.bmp"), "old");
    // Shares reading but neither writing nor deleting, so the file can be neither rewritten nor
    // replaced while this handle is open. The old contents can still be read below.
    const OtherProgramsHandle reader(path("held.bmp"), GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(reader.isOpen());
    makeFolder(QStringLiteral("folder"));
    const std::pair<QString, DWORD> cases[] = {
        {QStringLiteral("read-only.bmp"), ERROR_ACCESS_DENIED},
        {QStringLiteral("held.bmp"), ERROR_SHARING_VIOLATION},
        {QStringLiteral("no folder/a.bmp"), ERROR_PATH_NOT_FOUND},
        {QStringLiteral("folder"), ERROR_ACCESS_DENIED},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(messageOf([&] { save(path(name), "new contents"); }),
                  QStringLiteral("Cannot create file \"%1\". %2")
                      .arg(native(name), systemErrorDescription(int(code))))
            << name.toStdString();
    EXPECT_EQ(contents(path("read-only.bmp")), "old");
    EXPECT_EQ(contents(path("held.bmp")), "old");
    EXPECT_EQ(entries(), QStringList({"folder", "held.bmp", "read-only.bmp"}));
    ::SetFileAttributesW(wide(native("read-only.bmp")), FILE_ATTRIBUTE_NORMAL);
}

// Whether the file that another program held for a moment, or holds for good,
// is read and written all the same, or refused with the system's reason.
TEST_F(WindowsFiles, FilesHeldForAMomentAreWaitedForAndThoseHeldForGoodRefused) {
    const QString sharing = systemErrorDescription(ERROR_SHARING_VIOLATION);
    const QString opening = QStringLiteral("Cannot open file \"%1\". ") + sharing;
    const QString creating = QStringLiteral("Cannot create file \"%1\". ") + sharing;
    struct Case {
        const char* name;
        int holdFor; // milliseconds
        bool save;   // or open
        QString message;
        QByteArray contents; // of the file afterwards
    };
    // The retries must last longer than 150 milliseconds and give up well before 10000 for these
    // cases to pass.
    const Case cases[] = {
        {"opened after a moment", 150, false, {}, "old"},
        {"saved after a moment", 150, true, {}, "new contents"},
        {"not opened", 10000, false, opening, "old"},
        {"not saved", 10000, true, creating, "old"},
    };
    for (const Case& c : cases) {
        // Written anew each round, since a successful save leaves "new contents" behind.
        writeFile(path("a.bmp"), "old");
        auto holder = std::make_optional<HeldByAnotherProgram>(path("a.bmp"), c.holdFor);
        ASSERT_TRUE(holder->held()) << c.name;
        const QString message = messageOf([&] {
            if (c.save)
                save(path("a.bmp"), "new contents");
            else
                InputFile file(path("a.bmp"));
        });
        // The holder shares nothing, so without this contents() would give "(none)" in the cases
        // of 10000 milliseconds.
        holder.reset(); // so that the file can be looked at
        EXPECT_EQ(message, c.message.isEmpty() ? QString() : c.message.arg(native("a.bmp")))
            << c.name;
        EXPECT_EQ(contents(path("a.bmp")), c.contents) << c.name;
        EXPECT_EQ(entries(), QStringList({"a.bmp"})) << c.name;
    }
}

// A failure that waiting does not mend is given at once; one that passes is waited out.
TEST(WindowsRetries, OnlyTheTransientErrorsAreTriedAgain) {
    struct Case {
        DWORD error;    // of each failed attempt
        int failures;   // before the attempt that succeeds
        DWORD expected; // what the retries give
        int expectedTries;
    };
    const Case cases[] = {
        {ERROR_SHARING_VIOLATION, 3, ERROR_SUCCESS, 4},
        {ERROR_LOCK_VIOLATION, 1, ERROR_SUCCESS, 2},
        {ERROR_ACCESS_DENIED, 3, ERROR_ACCESS_DENIED, 1},
    };
    for (const Case& c : cases) {
        int tries = 0;
        // With three failures the calls see tries at 0, 1 and 2 and fail, then at 3 and succeed,
        // which makes four tries. Access denied is not in the list of errors to wait for, so its
        // first failure is the result.
        const DWORD result =
            retryWhileHeld([&] { return tries++ < c.failures ? c.error : DWORD(ERROR_SUCCESS); },
                           {ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION});
        EXPECT_EQ(result, c.expected) << c.error;
        EXPECT_EQ(tries, c.expectedTries) << c.error;
    }
}

// Save's new file is the target's name and a few more characters, so a target
// just under the old limit of 260 characters needs the long form as much as one past it.
TEST_F(WindowsFiles, SaveAndOpenTakePathsPastTheOldLimit) {
    for (const int length : {255, 300}) {
        QString folder = native(QStringLiteral("long"));
        // Each step adds 101 characters, a separator and 100 letters, which keeps each folder name
        // within the 255 characters a single name may have. For a length of 300 and a folder of
        // 60, the characters left go from 240 to 139 to 38.
        while (length - folder.size() > 120)
            folder += u'\\' + QString(100, u'd');
        // The 5 are the separator and ".bmp". With 38 characters left the name is 33 letters and
        // ".bmp", and the separator makes up the 38.
        const QString name = QString(length - folder.size() - 5, u'p') + QStringLiteral(".bmp");
        const QString target = folder + u'\\' + name;
        ASSERT_EQ(target.size(), length);
        ASSERT_TRUE(QDir().mkpath(QDir::fromNativeSeparators(folder)));
        // The first round creates the file and the second replaces it, so both ways of saving meet
        // the long path.
        for (const QByteArray& bytes : {QByteArray("first"), QByteArray("second")}) {
            EXPECT_EQ(messageOf([&] { save(target, bytes); }), QString()) << length;
            EXPECT_EQ(contents(QDir::fromNativeSeparators(target)), bytes) << length;
        }
        char bytes[6] = {};
        EXPECT_EQ(messageOf([&] { EXPECT_EQ(InputFile(target).read(bytes, 6), 6); }), QString());
        EXPECT_EQ(QByteArray(bytes, 6), "second");
        EXPECT_EQ(QDir(QDir::fromNativeSeparators(folder)).entryList(QDir::Files | QDir::Hidden),
                  QStringList({name}))
            << length;
        QDir(path(QStringLiteral("long"))).removeRecursively();
    }
}

TEST(WindowsPaths, FullPathsTakeTheLongFormOnce) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("C:\\a\\b.bmp"), QStringLiteral("\\\\?\\C:\\a\\b.bmp")},
        {QStringLiteral("C:\\a\\.\\x\\..\\b.bmp"), QStringLiteral("\\\\?\\C:\\a\\b.bmp")},
        {QStringLiteral("C:/a/b.bmp"), QStringLiteral("\\\\?\\C:\\a\\b.bmp")},
        {QStringLiteral("\\\\server\\share\\b.bmp"),
         QStringLiteral("\\\\?\\UNC\\server\\share\\b.bmp")},
        {QStringLiteral("\\\\?\\C:\\a\\b.bmp"), QStringLiteral("\\\\?\\C:\\a\\b.bmp")},
        {QStringLiteral("\\\\.\\pipe\\p"), QStringLiteral("\\\\.\\pipe\\p")},
        {QStringLiteral("b.bmp"), QStringLiteral("b.bmp")},
    };
    for (const auto& [given, system] : cases)
        EXPECT_EQ(systemPath(given), system) << given.toStdString();
}

} // namespace
