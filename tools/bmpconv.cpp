// SPDX-License-Identifier: MIT
// bmpconv IN OUT: reads IN as the program's Open reads a BMP file and writes
// OUT as its Save writes a drawing, 32 bits a pixel. On failure the error box's
// text goes to standard error, the status is 1 and OUT is left as a failed Save
// leaves it (as it was, unless it failed while being written in place).

#include "platform/bmp/BmpCodec.h"
#include "platform/errors/Errors.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/files/FileNames.h"

#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#endif

#ifdef _WIN32

namespace {

// A console shows the text as it is, whatever its code page; a file or a pipe
// gets it in UTF-8.
void writeToStandardError(const QString& text) {
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0, written = 0;
    if (::GetConsoleMode(error, &mode)) {
        ::WriteConsoleW(error, text.utf16(), DWORD(text.size()), &written, nullptr);
    } else {
        const QByteArray bytes = text.toUtf8();
        ::WriteFile(error, bytes.constData(), DWORD(bytes.size()), &written, nullptr);
    }
}

} // namespace

// Windows hands main() its arguments in the ANSI code page, where a name it
// cannot spell becomes another ("café" may become "cafe"), so the names are
// taken from the wide command line.
int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        writeToStandardError(QStringLiteral("usage: bmpconv IN OUT\n"));
        return 2;
    }
    try {
        writeBmpFile(QString::fromWCharArray(argv[2]),
                     readBmpFile(QString::fromWCharArray(argv[1])));
    } catch (const PlatformError& error) {
        writeToStandardError(errorBoxText(error.message()) + u'\n');
        return 1;
    }
    return 0;
}

#else

// A path argument as the system gave it: its bytes, valid UTF-8 or not. A
// relative one is made whole here from the working folder's bytes, which the
// codec's own making whole would decode.
static QString pathArgument(const char* argument) {
    QByteArray path = argument;
    if (!path.startsWith('/')) {
        const std::unique_ptr<char, void (*)(void*)> folder(::getcwd(nullptr, 0), std::free);
        if (folder)
            path.prepend(QByteArray(folder.get()) + '/');
    }
    return pathFromSystem(path);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: bmpconv IN OUT\n", stderr);
        return 2;
    }
    try {
        writeBmpFile(pathArgument(argv[2]), readBmpFile(pathArgument(argv[1])));
    } catch (const PlatformError& error) {
        std::fprintf(stderr, "%s\n", errorBoxText(error.message()).toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

#endif
