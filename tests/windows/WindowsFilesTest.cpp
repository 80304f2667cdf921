// Open's reading and Save's writing as Windows programs see them: the share
// modes, the system's own error texts, and what a failed Save leaves.
#include "platform/errors/Errors.h"
#include "platform/files/InputFile.h"
#include "platform/files/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <windows.h>

namespace {

// The pointer refers to the string's own buffer and is valid only while that string lives
// unchanged. A temporary argument lasts until the end of the full expression, which is enough for
// a call that takes the pointer directly. The cast works because wchar_t has 16 bits on Windows.
const wchar_t* wide(const QString& path) {
    return reinterpret_cast<const wchar_t*>(path.utf16());
}

// Another program's handle on a file, with the access and sharing it asks for.
class OtherProgramsHandle {
public:
    // Members are initialised in the order of their declaration, so handle_ must stay before
    // error_: the error code is read after the attempt to open. It has a meaning only if isOpen()
    // is false.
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
    HANDLE handle_;
    DWORD error_;
};

// Returns an empty string if the action throws nothing, so an unexpected success fails the
// comparison with the expected message. Other exceptions pass through.
QString messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const PlatformError& error) {
        return error.message();
    }
    return {};
}

// A file that cannot be opened gives "(none)", which keeps it apart from an empty one.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// Returns void because ASSERT_TRUE leaves the function with a plain return.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Passes the bytes in two pieces, "first contents" as "fir" and "st contents", so that joining
// them in order is tested too. The views point into temporaries that live until saveFile()
// returns.
void save(const QString& path, const QByteArray& bytes) {
    saveFile(path, {QByteArrayView(bytes.left(3)), QByteArrayView(bytes.mid(3))});
}

// Each test gets its own temporary folder, which is removed with the fixture.
class WindowsFiles : public testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    void makeFolder(const QString& name) const { QDir(dir_.path()).mkdir(name); }
    QString native(const QString& name) const { return QDir::toNativeSeparators(path(name)); }
    // Hidden entries are included so that a leftover working file would show up in the comparison.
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
        // The description must be the beginning of the system's text, and the rest may hold only
        // full stops and white space. "Access is denied." with its line break thus has to become
        // "Access is denied". Comparing with the live text keeps the test independent of the
        // system's language.
        EXPECT_TRUE(system.startsWith(description)) << code;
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
    // Three bytes are read and four skipped, so reading goes on at offset 7, where only "789" is
    // left of the ten.
    file.seekForward(4);
    EXPECT_EQ(file.read(bytes, 4), 3); // the file ends first
    EXPECT_EQ(QByteArray(bytes, 3), "789");
}

TEST_F(WindowsFiles, OpenLetsOthersReadButNotWrite) {
    writeFile(path("a.bmp"), "BM");
    InputFile file(path("a.bmp"));
    // This handle is a temporary and closes at the end of the statement, so it plays no part in
    // the next attempt.
    EXPECT_TRUE(OtherProgramsHandle(path("a.bmp"), GENERIC_READ, FILE_SHARE_READ).isOpen());
    // The writer itself allows all reading and writing by others, so the refusal can only come
    // from the sharing that InputFile grants.
    const OtherProgramsHandle writer(path("a.bmp"), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_FALSE(writer.isOpen());
    EXPECT_EQ(writer.error(), DWORD(ERROR_SHARING_VIOLATION));
}

// The message quotes the path with the system's backslashes, whichever way it came.
TEST_F(WindowsFiles, OpenFailuresGiveTheSystemsReason) {
    writeFile(path("held.bmp"), "BM");
    // The writer allows reading, yet opening must fail: InputFile does not tolerate a handle with
    // write access.
    const OtherProgramsHandle writer(path("held.bmp"), GENERIC_WRITE, FILE_SHARE_READ);
    ASSERT_TRUE(writer.isOpen());
    makeFolder(QStringLiteral("folder"));
    // The first two rows differ in what is absent: the file itself or the folder on its way.
    // Windows reports them with different codes.
    const std::pair<QString, DWORD> cases[] = {
        {QStringLiteral("missing.bmp"), ERROR_FILE_NOT_FOUND},
        {QStringLiteral("no folder/a.bmp"), ERROR_PATH_NOT_FOUND},
        {QStringLiteral("held.bmp"), ERROR_SHARING_VIOLATION},
        {QStringLiteral("folder"), ERROR_ACCESS_DENIED},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(messageOf([&] { InputFile file(path(name)); }),
                  QStringLiteral("Cannot open file \"%1\". %2")
                      .arg(native(name), systemErrorDescription(int(code))))
            << name.toStdString();
}

TEST_F(WindowsFiles, SaveReplacesTheFileAndLeavesNothingElse) {
    save(path("a.bmp"), "first contents");
    EXPECT_EQ(contents(path("a.bmp")), "first contents");
    save(path("a.bmp"), "new");
    EXPECT_EQ(contents(path("a.bmp")), "new");
    // No pieces at all still create a file, an empty one.
    saveFile(path("empty.bmp"), {});
    EXPECT_EQ(contents(path("empty.bmp")), "");
    EXPECT_EQ(entries(), QStringList({"a.bmp", "empty.bmp"}));
}

TEST_F(WindowsFiles, SaveFailuresKeepTheOldFileAndGiveTheSystemsReason) {
    writeFile(path("read-only.bmp"), "old");
    // The attribute is cleared again at the end of the test, because Windows refuses to delete
    // read-only files and the fixture has to remove its folder.
    ASSERT_TRUE(::SetFileAttributesW(wide(native("read-only.bmp")), FILE_ATTRIBUTE_READONLY));
    writeFile(path("held.bmp"), "old");
    // The reader shares reading only, so the file can be neither written nor replaced while this
    // handle is open; it stays open through all the checks.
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
    // The failed saves left no working files behind, and "no folder" was not created on the way.
    EXPECT_EQ(entries(), QStringList({"folder", "held.bmp", "read-only.bmp"}));
    ::SetFileAttributesW(wide(native("read-only.bmp")), FILE_ATTRIBUTE_NORMAL);
}

} // namespace
