// SPDX-License-Identifier: MIT
// Reading and writing 3840 by 2160 pictures: the program's own codec beside
// Qt's and stb_image's BMP reading, and the floors of memory speed measured in
// the same run: a memcpy of the decoded picture, a plain read() of a file of
// its size from the page cache, a plain write() of the encoded bytes. Files
// live in a memory file system (/dev/shm) where there is one, so that no disk
// and no write-back decides a figure.

#include "bench/support/BenchPictures.h"
#include "bench/support/BenchRun.h"
#include "platform/bmp/BmpCodec.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <stb_image.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int width = 3840;
constexpr int height = 2160;

// A drawing's kind of content for the palette files: flat bands a few dozen
// pixels wide.
uchar bandIndex(int x, int y) {
    return uchar(x / 37 + y / 23);
}

QByteArray grayTable() {
    QByteArray table;
    for (int i = 0; i < 256; ++i)
        table += le32(quint32(i) * 0x010101);
    return table;
}

QByteArray bmp8() {
    QByteArray pixels(qsizetype(width) * height, '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[y * width + x] = char(bandIndex(x, y));
    return bmpFile(width, height, 8, 0, grayTable(), pixels);
}

// Runs of up to 255 pixels, an end of line after each row, an end of bitmap.
QByteArray bmpRle8() {
    QByteArray codes;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            int run = 1;
            while (x + run < width && run < 255 && bandIndex(x + run, y) == bandIndex(x, y))
                ++run;
            codes += char(run);
            codes += char(bandIndex(x, y));
            x += run;
        }
        codes += QByteArray(2, '\0');
    }
    codes += QByteArray("\0\1", 2);
    return bmpFile(width, height, 8, 1, grayTable(), codes);
}

struct Inputs {
    QImage picture = noisePicture(width, height);
    std::map<std::string, QByteArray> files = {
        {"32bpp", encodeBmp(picture)},
        {"24bpp", bmp24(picture)},
        {"8bpp", bmp8()},
        {"rle8", bmpRle8()},
    };
    BenchFolder folder;

    // The file of that kind in the folder, written once.
    QString file(const std::string& kind) {
        const QString path = folder.path() + QStringLiteral("/%1.bmp").arg(kind.c_str());
        if (!QFile::exists(path)) {
            QFile out(path);
            const QByteArray& bytes = files.at(kind);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        }
        return path;
    }
};

Inputs& inputs() {
    static Inputs all;
    return all;
}

void registerCase(const std::string& name, const std::function<void()>& body) {
    benchmark::RegisterBenchmark(name.c_str(),
                                 [body](benchmark::State& state) {
                                     for (auto _ : state)
                                         body();
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

void registerDecoding(const std::string& kind) {
    const QByteArray& file = inputs().files.at(kind);
    registerCase("decode/" + kind + "/ours", [&file] {
        const QImage image = decodeBmp(file);
        benchmark::DoNotOptimize(image.constBits());
    });
    registerCase("decode/" + kind + "/qt", [&file] {
        // with Qt's conversion to 32 bits a pixel, as the program needs them
        const QImage image = QImage::fromData(file, "BMP").convertToFormat(QImage::Format_RGB32);
        benchmark::DoNotOptimize(image.constBits());
    });
    if (kind == "rle8")
        return; // stb_image reads no run-length BMP files
    registerCase("decode/" + kind + "/stb", [&file] {
        int w = 0, h = 0, channels = 0;
        stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.constData()),
                                                int(file.size()), &w, &h, &channels, 4);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    });
}

void registerReading(const std::string& kind) {
    const QString path = inputs().file(kind);
    registerCase("read/" + kind + "/ours-from-file", [path] {
        const QImage image = readBmpFile(path);
        benchmark::DoNotOptimize(image.constBits());
    });
}

// The floors of reading: memory already in use, as it stays between repetitions.
void registerReadingFloors() {
    static std::vector<char> source(std::size_t(width) * height * 4, 1);
    static std::vector<char> target(source.size(), 0);
    registerCase("floor/memcpy-of-the-picture", [] {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
    });
    registerCase("floor/memcpy-into-a-new-picture", [] {
        QImage image(width, height, QImage::Format_RGB32);
        std::memcpy(image.bits(), source.data(), source.size());
        benchmark::DoNotOptimize(image.constBits());
    });
    // A file of the decoded picture's size, read in one call.
    static std::vector<char> fileTarget(std::size_t(inputs().files.at("32bpp").size()));
    const QByteArray path = QFile::encodeName(inputs().file("32bpp"));
    registerCase("floor/read-of-a-picture-sized-file", [path] {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(::read(fd, fileTarget.data(), fileTarget.size()));
        ::close(fd);
    });
}

// The floor of writing a file: its bytes in one call.
void plainWrite(const QString& path, const QByteArray& bytes) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    benchmark::DoNotOptimize(::write(fd, bytes.constData(), std::size_t(bytes.size())));
    ::close(fd);
}

void registerEncoding() {
    const QImage& picture = inputs().picture;
    const QByteArray& bytes = inputs().files.at("32bpp");
    const QString folder = inputs().folder.path();
    registerCase("encode/32bpp/ours-to-file",
                 [&picture, folder] { writeBmpFile(folder + "/ours.bmp", picture); });
    registerCase("encode/32bpp/qt-to-file",
                 [&picture, folder] { picture.save(folder + "/qt.bmp", "BMP"); });
    registerCase("floor/write-of-the-file",
                 [&bytes, folder] { plainWrite(folder + "/plain.bmp", bytes); });
    registerCase("encode/32bpp/ours-to-memory", [&picture] {
        const QByteArray encoded = encodeBmp(picture);
        benchmark::DoNotOptimize(encoded.constData());
    });
    registerCase("floor/memcpy-into-a-new-array", [&bytes] {
        QByteArray copy(bytes.size(), Qt::Uninitialized);
        std::memcpy(copy.data(), bytes.constData(), std::size_t(bytes.size()));
        benchmark::DoNotOptimize(copy.constData());
    });
}

// Each figure against its floor; the peers against ours, as how many times
// slower ours may be than the fastest of them.
std::vector<FloorRatio> ratios() {
    std::vector<FloorRatio> all = {
        {"decode/32bpp/ours", "floor/memcpy-of-the-picture", 1.2},
        {"decode/24bpp/ours", "floor/memcpy-of-the-picture", 1.5},
        {"read/32bpp/ours-from-file", "floor/read-of-a-picture-sized-file", 1.2},
        {"read/24bpp/ours-from-file", "floor/read-of-a-picture-sized-file", 1.5},
        {"encode/32bpp/ours-to-memory", "floor/memcpy-into-a-new-array", 1.2},
        {"encode/32bpp/ours-to-file", "floor/write-of-the-file", 1.5},
    };
    for (const std::string kind : {"32bpp", "24bpp", "8bpp", "rle8"})
        for (const std::string peer : {"qt", "stb"})
            if (kind != "rle8" || peer != "stb")
                all.push_back({"decode/" + kind + "/ours", "decode/" + kind + "/" + peer, 1.0});
    return all;
}

} // namespace

int main(int argc, char** argv) {
    for (const std::string kind : {"32bpp", "24bpp", "8bpp", "rle8"})
        registerDecoding(kind);
    for (const std::string kind : {"32bpp", "24bpp"})
        registerReading(kind);
    registerReadingFloors();
    registerEncoding();
    std::printf("files in %s\n",
                inputs().folder.inMemory() ? "memory (/dev/shm)" : "the temporary folder, on disk");
    return runBenchmarks(argc, argv, ratios());
}
