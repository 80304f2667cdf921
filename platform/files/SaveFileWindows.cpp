// SPDX-License-Identifier: MIT
#include "platform/files/SaveFile.h"

#include "platform/errors/Errors.h"
#include "platform/files/SystemPathWindows.h"

#include <QDir>
#include <QRandomGenerator>
#include <utility>

namespace {

// An open file, closed when it goes unless closed before with the result looked at.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { close(); }

    HANDLE get() const { return handle_; }
    bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    bool close() {
        return !isOpen() || ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
    }

private:
    HANDLE handle_;
};

// Writes every piece, resuming after short writes; false when the system refuses.
bool writeAll(HANDLE file, const std::vector<QByteArrayView>& pieces) {
    for (const QByteArrayView piece : pieces) {
        for (qsizetype done = 0; done < piece.size();) {
            const DWORD wanted = DWORD(std::min<qsizetype>(piece.size() - done, 1 << 30));
            DWORD written = 0;
            if (!::WriteFile(file, piece.data() + done, wanted, &written, nullptr) || written == 0)
                return false;
            done += written;
        }
    }
    return true;
}

// Whether the system deletes the file when its last handle closes, as it does
// when the program dies before the file has taken the target's place. Not every
// file system keeps the mark; there the new file is removed by name instead.
bool markForDeletion(HANDLE file, bool deleteIt) {
    FILE_DISPOSITION_INFO disposition{deleteIt};
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                        sizeof disposition);
}

// A new file beside the target (both in their system form), open for this
// program alone, that takes the target's place once written and flushed; until
// then it goes with the program.
class ReplacementFile {
public:
    explicit ReplacementFile(const QString& target) : target_(target), file_(create()) {
        if (file_.isOpen())
            marked_ = markForDeletion(file_.get(), true);
    }
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    // A file still marked goes with its handle; one put in place has no name left.
    ~ReplacementFile() {
        if ((!file_.close() || !marked_) && !name_.isEmpty())
            ::DeleteFileW(wide(name_));
    }

    HANDLE get() const { return file_.get(); }
    DWORD error() const { return error_; }

    // `existing`, the target held open until now, is let go at the last moment.
    // The system's error when the new file cannot take the target's place.
    DWORD putInPlace(Handle& existing) {
        if (!::FlushFileBuffers(file_.get()))
            throw PlatformError(Messages::streamWriteError);
        if (marked_ && !markForDeletion(file_.get(), false))
            throw PlatformError(Messages::streamWriteError);
        marked_ = false;
        if (!file_.close())
            throw PlatformError(Messages::streamWriteError);
        bool replacing = existing.isOpen();
        existing.close();
        // Another program may open the target, or the new file, between our
        // handles and the move; it then stands in the move's way for a moment.
        const DWORD moving = retryWhileHeld(
            [&] {
                if (replacing) {
                    // ReplaceFileW keeps the old file's attributes, owner and permissions.
                    if (::ReplaceFileW(wide(target_), wide(name_), nullptr,
                                       REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
                        return DWORD(ERROR_SUCCESS);
                    const DWORD error = ::GetLastError();
                    // With no backup name, this failure has removed the old file:
                    // what is left to do is to move the new one to its name.
                    if (error != ERROR_UNABLE_TO_MOVE_REPLACEMENT)
                        return error;
                    replacing = false;
                }
                return ::MoveFileExW(wide(name_), wide(target_), MOVEFILE_WRITE_THROUGH)
                           ? DWORD(ERROR_SUCCESS)
                           : ::GetLastError();
            },
            {ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION, ERROR_ACCESS_DENIED,
             ERROR_UNABLE_TO_REMOVE_REPLACED});
        if (moving == ERROR_SUCCESS)
            name_.clear();
        return moving;
    }

private:
    HANDLE create() {
        for (int tries = 0; tries < 100; ++tries) {
            name_ = target_ + QLatin1Char('.') +
                    QString::number(QRandomGenerator::global()->generate(), 36);
            const HANDLE file = ::CreateFileW(wide(name_), GENERIC_WRITE | DELETE, 0, nullptr,
                                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            error_ = file == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
            if (error_ != ERROR_FILE_EXISTS)
                return file;
        }
        return INVALID_HANDLE_VALUE;
    }

    const QString target_;
    QString name_; // the new file's name until it takes the target's
    DWORD error_ = 0;
    Handle file_;
    bool marked_ = false;
};

// Writes over the file itself, as a plain write does: a device, a file with
// other names, or one in a folder that takes no new files.
void writeInPlace(HANDLE file, const std::vector<QByteArrayView>& pieces) {
    const bool ordinary = ::GetFileType(file) == FILE_TYPE_DISK;
    if (!writeAll(file, pieces) ||
        (ordinary && (!::SetEndOfFile(file) || !::FlushFileBuffers(file))))
        throw PlatformError(Messages::streamWriteError);
}

} // namespace

// The target is held open for this program alone from the first look at it, so
// that no other program may open it until Save is done, and so that what would
// keep Save from writing over it (read-only, a folder, a file another program
// keeps open for longer than a moment, a missing folder) gives the system's own
// reason.
void saveFile(const QString& fullPath, const std::vector<QByteArrayView>& pieces) {
    const QString target = QDir::toNativeSeparators(fullPath);
    DWORD opening = ERROR_SUCCESS;
    Handle existing(openFile(systemPath(target), GENERIC_WRITE, 0, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, opening));
    if (opening != ERROR_SUCCESS && opening != ERROR_FILE_NOT_FOUND)
        throw cannotCreateFile(target, int(opening));
    BY_HANDLE_FILE_INFORMATION information{};
    const bool replaceable =
        !existing.isOpen() || (::GetFileType(existing.get()) == FILE_TYPE_DISK &&
                               ::GetFileInformationByHandle(existing.get(), &information) &&
                               information.nNumberOfLinks == 1);
    if (replaceable) {
        ReplacementFile file(systemPath(target));
        if (file.get() != INVALID_HANDLE_VALUE) {
            if (!writeAll(file.get(), pieces))
                throw PlatformError(Messages::streamWriteError);
            if (const DWORD error = file.putInPlace(existing))
                throw cannotCreateFile(target, int(error));
            return;
        }
        if (!existing.isOpen() || file.error() != ERROR_ACCESS_DENIED)
            throw cannotCreateFile(target, int(file.error()));
    }
    writeInPlace(existing.get(), pieces);
}
