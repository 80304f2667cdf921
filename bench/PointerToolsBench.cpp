// SPDX-License-Identifier: MIT
// The cost of pointer events: a move must cost what its stamp covers, and a
// press (the undo copy plus the stamp) about one copy of the drawing.

#include "bench/support/BenchRun.h"
#include "editor/logic/Editor.h"
#include "tests/support/EditorFakes.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstring>
#include <limits>
#include <vector>

namespace {

struct BenchEditor {
    FakeView view;
    FakeDialogs dialogs;
    FakePrinter printer;
    Editor editor{view, dialogs, printer};
    BenchEditor(int width, int height, int stamp, bool pen) {
        view.area = {width, height};
        view.width = stamp;
        editor.formCreate();
        editor.keepBufferSized();
        pen ? editor.selectPen() : editor.selectBrush();
        editor.press(0, 0);
    }
};

// Args: drawing width, height, stamp width; tool 0 = brush, 1 = pen.
void BM_Move(benchmark::State& state) {
    BenchEditor bench(int(state.range(0)), int(state.range(1)), int(state.range(2)),
                      state.range(3) == 1);
    int x = 0;
    for (auto _ : state) {
        x = (x + 7) % 600; // stays on every drawing size
        benchmark::DoNotOptimize(bench.editor.move(x, 200));
    }
}

void moveArgs(benchmark::internal::Benchmark* b) {
    for (int tool : {0, 1})
        for (int stamp : {10, 100})
            for (auto [w, h] : {std::pair{640, 480}, {1920, 1080}, {3840, 2160}})
                b->Args({w, h, stamp, tool});
}
BENCHMARK(BM_Move)->Apply(moveArgs);

// Any width costs at most what a stamp covering the whole drawing costs; the
// first width here covers the 4K drawing (its circle's box exceeds the
// diagonal). Args: stamp width, tool 0 = brush, 1 = pen, placement 0 = the
// box centred on the drawing, 1 = its corner at (100, 100).
void BM_WideStamp(benchmark::State& state) {
    const int width = int(state.range(0));
    BenchEditor bench(3840, 2160, width, state.range(1) == 1);
    const bool centred = state.range(2) == 0;
    const int x = centred ? 1920 - width / 2 : 100;
    const int y = centred ? 1080 - width / 2 : 100;
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.editor.move(x, y));
}

void wideStampArgs(benchmark::internal::Benchmark* b) {
    for (int placement : {0, 1})
        for (int tool : {0, 1})
            for (int width : {4410, 100'000'000, 1'000'000'000, -1'000'000'000,
                              std::numeric_limits<int>::max(), std::numeric_limits<int>::min()})
                b->Args({width, tool, placement});
}
BENCHMARK(BM_WideStamp)->Apply(wideStampArgs)->Unit(benchmark::kMicrosecond);

void BM_Press4K(benchmark::State& state) {
    BenchEditor bench(3840, 2160, 10, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.editor.press(100, 100));
}
BENCHMARK(BM_Press4K)->Unit(benchmark::kMillisecond);

// The floor for a press: one copy of the drawing's bytes into memory already in use.
void BM_Memcpy4K(benchmark::State& state) {
    const std::size_t bytes = std::size_t(3840) * 2160 * 4;
    std::vector<char> from(bytes, 1), to(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy4K)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    return runBenchmarks(argc, argv, {{"BM_Press4K", "BM_Memcpy4K", 1.2}});
}
