// SPDX-License-Identifier: MIT
// Open of large pictures through the editor, from a file in the page cache:
// how much the process grows and how high it peaks, against the decoded
// picture (4 bytes a pixel), the counter "file" being the file's size against
// the picture; and its time against the floor of reading the file into memory
// the process has not used yet, which costs a page fault a page as Open does.
// And the Open dialog's preview pane shown a large file, as selecting it or
// typing its name does before Open reads it.

#include "bench/support/BenchPictures.h"
#include "bench/support/BenchRun.h"
#include "editor/logic/Editor.h"
#include "platform/bmp/BmpCodec.h"
#include "platform/dialogs/PicturePreview.h"
#include "tests/support/EditorFakes.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// An editor as the window creates it on a 1920x1080 screen, whose Open dialog
// chooses the file at `path`.
struct BenchEditor {
    FakeView view;
    FakeDialogs dialogs;
    FakePrinter printer;
    Editor editor{view, dialogs, printer};
    explicit BenchEditor(const QString& path) {
        view.area = {1920, 1080};
        dialogs.openPath = path;
        editor.formCreate();
    }
};

// A BMP file of noise, written once to the run's folder, where it stays in
// memory as the page cache would keep it.
QString pictureFile(int width, int height, int depth) {
    static const BenchFolder folder;
    const QString path =
        folder.path() + QStringLiteral("/%1x%2-%3.bmp").arg(width).arg(height).arg(depth);
    if (QFile::exists(path))
        return path;
    const QByteArray bytes = bmpAtDepth(noisePicture(width, height), depth);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return path;
}

// Args: width, height, bits a pixel. One Open a repetition, into a fresh
// editor whose open picture is empty; its memory is all given back after.
void BM_OpenMemory(benchmark::State& state) {
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const QString path = pictureFile(width, height, int(state.range(2)));
    const double pictureBytes = double(width) * height * 4;
    for (auto _ : state) {
        BenchEditor bench(path);
        const ResidentMemory before = ResidentMemory::now();
        ResidentMemory::resetPeak();
        bench.editor.open();
        const ResidentMemory after = ResidentMemory::now();
        state.counters["growth"] = double(after.current - before.current) / pictureBytes;
        state.counters["peak"] = double(after.peak - before.current) / pictureBytes;
        state.counters["file"] = double(QFile(path).size()) / pictureBytes;
    }
}
// A fresh picture of the same size and one read() of the file into it. Pictures
// of 32 MiB or more are memory the process gets anew from the system each time.
void BM_ReadIntoFreshPicture(benchmark::State& state) {
    const QByteArray path = QFile::encodeName(
        pictureFile(int(state.range(0)), int(state.range(1)), int(state.range(2))));
    for (auto _ : state) {
        QImage picture(int(state.range(0)), int(state.range(1)), QImage::Format_RGB32);
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(::read(fd, picture.bits(), std::size_t(picture.sizeInBytes())));
        ::close(fd);
    }
}

// Args: width, height, at 32 bits a pixel. One showing of the file a
// repetition, read and painted in a pane of the dialog's size.
void BM_PreviewPane(benchmark::State& state) {
    const QString path = pictureFile(int(state.range(0)), int(state.range(1)), 32);
    PicturePreview pane;
    pane.resize(pane.sizeHint().width(), 400);
    for (auto _ : state) {
        pane.showFile(path);
        benchmark::DoNotOptimize(pane.grab());
    }
}

BENCHMARK(BM_OpenMemory)
    ->Args({4000, 4000, 32})
    ->Args({8000, 8000, 32})
    ->Args({4000, 4000, 24})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// The floor of each size is the file of the picture's own size, 32 bits a pixel:
// a 24-bit file's read would touch only three quarters of the picture.
BENCHMARK(BM_ReadIntoFreshPicture)
    ->Args({4000, 4000, 32})
    ->Args({8000, 8000, 32})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewPane)
    ->Args({1000, 1000})
    ->Args({4000, 4000})
    ->Args({8000, 8000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return runBenchmarks(
        argc, argv,
        {{"BM_OpenMemory/4000/4000/32", "BM_ReadIntoFreshPicture/4000/4000/32", 1.2},
         {"BM_OpenMemory/8000/8000/32", "BM_ReadIntoFreshPicture/8000/8000/32", 1.2},
         {"BM_OpenMemory/4000/4000/24", "BM_ReadIntoFreshPicture/4000/4000/32", 1.5},
         {"BM_PreviewPane/8000/8000", "BM_ReadIntoFreshPicture/8000/8000/32", 0.1}});
}
