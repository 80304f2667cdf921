// SPDX-License-Identifier: MIT
#pragma once
// A file opened as Open opens it: for reading only, so that others may go on
// reading it. An ordinary file is read as far as the length it had when
// opened; anything else (a named pipe, a device) is read as a stream, as far
// as the bytes it delivers go. A named pipe with no writer holds no bytes.

#include <QString>
#include <QtGlobal>
#include <optional>

class InputFile {
public:
    // "Cannot open file" with the system's reason when it cannot be opened.
    explicit InputFile(const QString& fullPath);
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // The length of an ordinary file when it was opened; none for a stream.
    std::optional<qint64> length() const { return length_; }
    // Reads all `size` bytes unless the file ends first, and tells how many
    // came; "Stream read error" when the system fails.
    qint64 read(char* to, qint64 size);
    // Moves `size` bytes on in an ordinary file without reading them.
    void seekForward(qint64 size);

private:
    std::optional<qint64> length_;
    qintptr handle_; // the system's: a file descriptor, or a Windows HANDLE
};
