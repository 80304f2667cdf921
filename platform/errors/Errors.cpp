// SPDX-License-Identifier: MIT
#include "platform/errors/Errors.h"

#include "platform/errors/SystemMessage.h"

// Builds the error texts: system descriptions are trimmed, then quoted in a message that the error
// also keeps as UTF-8, so that what() can return a pointer into it.
PlatformError::PlatformError(const QString& message) : message_(message), utf8_(message.toUtf8()) {}

PlatformError::PlatformError(const char* message) : PlatformError(QString::fromLatin1(message)) {}

QString trimmedDescription(QString text) {
    // Testing for empty first keeps back() off an empty string: ".\r\n" trims to nothing.
    while (!text.isEmpty() && QStringLiteral(" \t\r\n.").contains(text.back()))
        text.chop(1);
    return text;
}

QString systemErrorDescription(int errorCode) {
    return trimmedDescription(systemMessage(errorCode));
}

PlatformError systemError(int errorCode) {
    return PlatformError(QStringLiteral("System Error.  Code: %1.\n%2")
                             .arg(errorCode)
                             .arg(systemErrorDescription(errorCode)));
}

static PlatformError fileError(const char* verb, const QString& fullPath, int errorCode) {
    // One arg call fills the places in a single pass, so a "%3" inside the path stays as it is.
    return PlatformError(
        QStringLiteral("Cannot %1 file \"%2\". %3")
            .arg(QLatin1String(verb), fullPath, systemErrorDescription(errorCode)));
}

PlatformError cannotOpenFile(const QString& fullPath, int errorCode) {
    return fileError("open", fullPath, errorCode);
}

PlatformError cannotCreateFile(const QString& fullPath, int errorCode) {
    return fileError("create", fullPath, errorCode);
}

QString errorBoxText(const QString& message) {
    // Compared by character code: "done" gains a stop, "done!" and "done." do not.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}
