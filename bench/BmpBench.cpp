// Reading and writing 3840 by 2160 pictures: the program's own codec beside
// Qt's BMP reading and writing, stb_image's BMP reading and the floors of
// memory speed (a memcpy of the decoded picture, a plain write of the file's
// bytes, with and without the syncs that Save makes). One run measures them
// side by side and ends with the ratios the codec aims at, computed from the
// medians, and the cost of the syncs.

#include "platform/bmp/BmpCodec.h"
#include "tests/support/BmpBytes.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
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

QImage noisePicture() {
    QImage image(width, height, QImage::Format_RGB32);
    auto* pixels = reinterpret_cast<quint32*>(image.bits());
    QRandomGenerator random(7);
    for (qsizetype i = 0; i < qsizetype(width) * height; ++i)
        pixels[i] = 0xFF000000 | random.generate();
    return image;
}

// A drawing's kind of content for the palette files: flat bands a few dozen
// pixels wide.
uchar bandIndex(int x, int y) {
    return uchar(x / 37 + y / 23);
}

// Other readers go by the pixel offset, so it is filled in.
QByteArray bmpFile(quint16 depth, quint32 compression, const QByteArray& table,
                   const QByteArray& pixels) {
    return bmpBytes(with([&](BmpFields& f) {
                        f.pixelOffset = 14 + 40 + quint32(table.size());
                        f.width = width;
                        f.height = height;
                        f.depth = depth;
                        f.compression = compression;
                        f.imageSize = quint32(pixels.size());
                        f.colorCount = quint32(table.size() / 4);
                    }),
                    table + pixels);
}

QByteArray grayTable() {
    QByteArray table;
    for (int i = 0; i < 256; ++i)
        table += le32(quint32(i) * 0x010101);
    return table;
}

QByteArray bmp24(const QImage& image) {
    const qsizetype rowBytes = (qsizetype(width) * 3 + 3) / 4 * 4;
    QByteArray pixels(rowBytes * height, '\0');
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const quint32*>(image.constScanLine(height - 1 - y));
        char* dst = pixels.data() + y * rowBytes;
        for (int x = 0; x < width; ++x)
            std::memcpy(dst + 3 * x, src + x, 3);
    }
    return bmpFile(24, 0, {}, pixels);
}

QByteArray bmp8() {
    QByteArray pixels(qsizetype(width) * height, '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[y * width + x] = char(bandIndex(x, y));
    return bmpFile(8, 0, grayTable(), pixels);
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
    return bmpFile(8, 1, grayTable(), codes);
}

struct Inputs {
    QImage picture = noisePicture();
    std::map<std::string, QByteArray> files = {
        {"32bpp", encodeBmp(picture)},
        {"24bpp", bmp24(picture)},
        {"8bpp", bmp8()},
        {"rle8", bmpRle8()},
    };
    QTemporaryDir folder;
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
        ->UseRealTime()
        ->Repetitions(7)
        ->ReportAggregatesOnly(true);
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

void registerFloors() {
    static std::vector<char> source(std::size_t(width) * height * 4, 1);
    static std::vector<char> target(source.size(), 0);
    registerCase("decode/floor/memcpy", [] {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
    });
    registerCase("decode/floor/memcpy-into-new-picture", [] {
        QImage image(width, height, QImage::Format_RGB32);
        std::memcpy(image.bits(), source.data(), source.size());
        benchmark::DoNotOptimize(image.constBits());
    });
}

enum class Sync { None, FileAndFolder };

// The floor of writing a file: its bytes in one call, and for a save that
// survives a power cut, the file synced and then its folder, as Save does.
void plainWrite(const QString& folder, const QByteArray& bytes, Sync sync) {
    const int fd = ::open(QFile::encodeName(folder + "/plain.bmp").constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    benchmark::DoNotOptimize(::write(fd, bytes.constData(), std::size_t(bytes.size())));
    if (sync == Sync::FileAndFolder)
        ::fsync(fd);
    ::close(fd);
    if (sync == Sync::FileAndFolder) {
        const int folderFd =
            ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

void registerEncoding() {
    const QImage& picture = inputs().picture;
    const QByteArray& bytes = inputs().files.at("32bpp");
    const QString folder = inputs().folder.path();
    registerCase("encode/32bpp/ours-to-file",
                 [&picture, folder] { writeBmpFile(folder + "/ours.bmp", picture); });
    registerCase("encode/32bpp/plain-write",
                 [&bytes, folder] { plainWrite(folder, bytes, Sync::None); });
    registerCase("encode/32bpp/plain-write-synced",
                 [&bytes, folder] { plainWrite(folder, bytes, Sync::FileAndFolder); });
    registerCase("encode/32bpp/qt-to-file",
                 [&picture, folder] { picture.save(folder + "/qt.bmp", "BMP"); });
    registerCase("encode/32bpp/ours-to-memory", [&picture] {
        const QByteArray encoded = encodeBmp(picture);
        benchmark::DoNotOptimize(encoded.constData());
    });
}

// Keeps the median of every case, for the ratios printed after the run.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that a saved log reads cleanly.
    MedianReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

// The medians' ratios against the codec's aims; an aim whose cases were
// filtered out of the run is left out.
void printRatios(const std::map<std::string, double>& medians) {
    const auto median = [&medians](const std::string& name) {
        const auto found = medians.find(name);
        return found == medians.end() ? std::nan("") : found->second;
    };
    const auto fastestPeer = [&median](const std::string& kind) {
        const double stb = median("decode/" + kind + "/stb");
        const double qt = median("decode/" + kind + "/qt");
        return std::isnan(stb) ? qt : std::min(qt, stb);
    };
    struct Aim {
        std::string what;
        double ratio;
        bool atLeast;
        double bound;
    };
    std::vector<Aim> aims;
    for (const std::string kind : {"24bpp", "32bpp"}) {
        const double ours = median("decode/" + kind + "/ours");
        aims.push_back(
            {"decode " + kind + ": fastest peer / ours", fastestPeer(kind) / ours, true, 3});
        aims.push_back({"decode " + kind + ": ours / memcpy", ours / median("decode/floor/memcpy"),
                        false, 2.5});
    }
    for (const std::string kind : {"8bpp", "rle8"})
        aims.push_back({"decode " + kind + ": fastest peer / ours",
                        fastestPeer(kind) / median("decode/" + kind + "/ours"), true, 1});
    // Save syncs what it writes; the sync's own cost is printed after the ratios.
    aims.push_back({"encode 32bpp: ours / synced plain write",
                    median("encode/32bpp/ours-to-file") / median("encode/32bpp/plain-write-synced"),
                    false, 1.5});
    std::printf("\n%-40s %8s %8s\n", "ratio of medians", "measured", "aim");
    for (const Aim& aim : aims) {
        if (std::isnan(aim.ratio))
            continue;
        const bool holds = aim.atLeast ? aim.ratio >= aim.bound : aim.ratio <= aim.bound;
        std::printf("%-40s %8.2f %s%6.1f  %s\n", aim.what.c_str(), aim.ratio,
                    aim.atLeast ? ">=" : "<=", aim.bound, holds ? "holds" : "MISSES");
    }
    const double syncCost =
        median("encode/32bpp/plain-write-synced") - median("encode/32bpp/plain-write");
    if (!std::isnan(syncCost))
        std::printf("\nsyncing a saved %.1f MB file and its folder: %.1f ms\n",
                    double(inputs().files.at("32bpp").size()) / 1e6, syncCost);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (const std::string kind : {"32bpp", "24bpp", "8bpp", "rle8"})
        registerDecoding(kind);
    registerFloors();
    registerEncoding();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter.medians);
    benchmark::Shutdown();
}
