// SPDX-License-Identifier: MIT
#pragma once
// The errors that the platform raises inside a command. The text is what the
// error box shows (before its full-stop rule); commands do not catch them.

#include <QString>
#include <exception>

class PlatformError : public std::exception {
public:
    explicit PlatformError(const QString& message);
    // One of the fixed texts below, which are plain ASCII.
    explicit PlatformError(const char* message);
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

namespace Messages {
inline constexpr char bitmapNotValid[] = "Bitmap image is not valid";
inline constexpr char streamReadError[] = "Stream read error";
inline constexpr char streamWriteError[] = "Stream write error";
inline constexpr char noDefaultPrinter[] = "There is no default printer currently selected";
inline constexpr char printerNotValid[] = "Printer selected is not valid";
inline constexpr char printingInProgress[] = "Printing in progress";
} // namespace Messages

// The system's description of one of its error codes (errno, or on Windows
// GetLastError's), without trailing blanks, line breaks or full stops, as the
// file messages quote it.
QString systemErrorDescription(int errorCode);
// text without the blanks, line breaks and full stops it ends with (Windows's
// descriptions end in ".\r\n").
QString trimmedDescription(QString text);

// "System Error.  Code: CODE." and a line with the system's description.
PlatformError systemError(int errorCode);
// The system's code for memory it cannot give (ENOMEM, ERROR_NOT_ENOUGH_MEMORY).
extern const int outOfMemoryCode;

// "Cannot open file "PATH". DESCRIPTION" and its twin for creating.
PlatformError cannotOpenFile(const QString& fullPath, int errorCode);
PlatformError cannotCreateFile(const QString& fullPath, int errorCode);

// The error box's text: a full stop is added when the last character sorts after '.'.
QString errorBoxText(const QString& message);
