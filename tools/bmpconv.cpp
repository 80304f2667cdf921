// bmpconv IN OUT: reads IN as the program's Open reads a BMP file and writes
// OUT as its Save writes a drawing, 32 bits a pixel. On failure the error box's
// text goes to standard error, the status is 1 and OUT is left as a failed Save
// leaves it (as it was, unless it failed while being written in place).

#include "platform/bmp/BmpCodec.h"
#include "platform/errors/Errors.h"

#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: bmpconv IN OUT\n", stderr);
        return 2;
    }
    try {
        writeBmpFile(QFile::decodeName(argv[2]), readBmpFile(QFile::decodeName(argv[1])));
    } catch (const PlatformError& error) {
        std::fprintf(stderr, "%s\n", errorBoxText(error.message()).toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
