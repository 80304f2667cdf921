// SPDX-License-Identifier: MIT
// picture2bmp IN OUT: reads the picture IN in any format that Qt reads and
// writes it to OUT as the program's Save writes a drawing. The build turns the
// pictures shown at start-up into BMP files with it, so that the program reads
// them with its own codec and loads none of Qt's image plugins before the title
// window shows.

#include "platform/bmp/BmpCodec.h"
#include "platform/errors/Errors.h"

#include <QFile>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: picture2bmp IN OUT\n", stderr);
        return 2;
    }
    const QImage picture(QFile::decodeName(argv[1]));
    if (picture.isNull()) {
        std::fprintf(stderr, "picture2bmp: cannot read %s\n", argv[1]);
        return 1;
    }
    try {
        writeBmpFile(QFile::decodeName(argv[2]), picture.convertToFormat(QImage::Format_RGB32));
    } catch (const PlatformError& error) {
        std::fprintf(stderr, "%s\n", errorBoxText(error.message()).toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
