// bmpconv IN OUT: reads IN as the program's Open reads a BMP file and writes
// OUT as its Save writes a drawing, 32 bits a pixel. On failure the error box's
// text goes to standard error, the status is 1 and OUT is left as a failed Save
// leaves it (as it was, unless it failed while being written in place).

#include "platform/bmp/BmpCodec.h"
#include "platform/errors/Errors.h"
#include "platform/files/FileNames.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <memory>
#ifndef _WIN32
#include <unistd.h>
#endif

// A path argument as the system gave it: on Linux its bytes, valid UTF-8 or
// not. A relative one is made whole here from the working folder's bytes,
// which the codec's own making whole would decode.
static QString pathArgument(const char* argument) {
#ifdef _WIN32
    return QFile::decodeName(argument);
#else
    QByteArray path = argument;
    if (!path.startsWith('/')) {
        const std::unique_ptr<char, void (*)(void*)> folder(::getcwd(nullptr, 0), std::free);
        if (folder)
            path.prepend(QByteArray(folder.get()) + '/');
    }
    return pathFromSystem(path);
#endif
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
