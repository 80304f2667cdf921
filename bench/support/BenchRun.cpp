// SPDX-License-Identifier: MIT
#include "bench/support/BenchRun.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sched.h>
#include <string>
#include <vector>

namespace {

// Runs the selected benchmarks and sums up their repetitions. runBenchmarks pins the process, then
// hands a SummaryReporter to the library, which calls ReportRuns with results and Finalize at the
// end. The reporter gathers samples by case name, and spreadOf reduces them to minimum, median and
// maximum. The reporter outlives the run, so printRatios can then look cases up by name through
// time(). The /dev/shm folder and the /proc/self memory figures stand apart from that path.
struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

// Takes its values by copy, so sorting leaves the caller's order alone. They must not be empty, as
// front() and back() are read; time() checks this first. An even count averages the middle two: 1,
// 2, 4, 9 gives middle 2 and a median of (2 + 4) / 2 = 3.
Spread spreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    const double median =
        values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return {values.front(), median, values.back()};
}

// Every repetition of every case, in seconds, with its counters and the unit
// that the case is shown in.
struct CaseRuns {
    // Held in seconds whatever unit the case is shown in, so that a ratio can compare cases of
    // different units.
    std::vector<double> seconds;
    benchmark::TimeUnit unit = benchmark::kMillisecond;
    std::map<std::string, std::vector<double>> counters;
    // Non-empty marks the case as failed; a later failure overwrites an earlier message.
    std::string error;
};

// Collects the repetitions as they come (interleaved, so a case's come
// scattered over the run) and prints one line a case at the end, in the
// order of their names.
class SummaryReporter : public benchmark::BenchmarkReporter {
public:
    explicit SummaryReporter(std::string placement) : placement_(std::move(placement)) {}

    bool ReportContext(const Context& context) override {
        std::printf("%d processors of %.0f MHz; %s\n", context.cpu_info.num_cpus,
                    context.cpu_info.cycles_per_second / 1e6, placement_.c_str());
        return true;
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // The library also reports aggregates such as its own mean and median; counted as
            // samples they would distort the spread.
            if (run.run_type != Run::RT_Iteration)
                continue;
            // The case's name and arguments, without the settings that every repetition shares.
            const std::string name = run.run_name.function_name +
                                     (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            // Creates the entry even for a failed run, so that a case that only failed still gets
            // its line in the summary.
            CaseRuns& found = cases_[name];
            if (run.error_occurred) {
                found.error = run.error_message;
                continue;
            }
            found.unit = run.time_unit;
            // The adjusted time is per iteration and already scaled to the case's unit; dividing
            // takes the scale out again. A time of 2 ms is stored as 0.002 and multiplied back by
            // 1000 in Finalize.
            found.seconds.push_back(run.GetAdjustedRealTime() /
                                    benchmark::GetTimeUnitMultiplier(run.time_unit));
            for (const auto& [counter, value] : run.counters)
                found.counters[counter].push_back(value.value);
        }
    }

    void Finalize() override {
        std::printf("\n%-48s %4s %10s %10s %10s %4s %7s\n", "case (real time)", "reps", "min",
                    "median", "max", "", "spread");
        for (const auto& [name, runs] : cases_) {
            if (!runs.error.empty()) {
                std::printf("%-48s failed: %s\n", name.c_str(), runs.error.c_str());
                continue;
            }
            const Spread time = spreadOf(runs.seconds);
            const double shown = benchmark::GetTimeUnitMultiplier(runs.unit);
            // The last column is how far the slowest repetition lies above the fastest: 2.0 and
            // 2.5 give 25.0%.
            std::printf("%-48s %4zu %10.3f %10.3f %10.3f %4s %6.1f%%\n", name.c_str(),
                        runs.seconds.size(), time.min * shown, time.median * shown,
                        time.max * shown, benchmark::GetTimeUnitString(runs.unit),
                        (time.max / time.min - 1) * 100);
            for (const auto& [counter, values] : runs.counters) {
                const Spread value = spreadOf(values);
                std::printf("  %-46s %4zu %10.3f %10.3f %10.3f\n", counter.c_str(), values.size(),
                            value.min, value.median, value.max);
            }
        }
    }

    // The spread of a case's times; nothing when it did not run.
    std::optional<Spread> time(const std::string& name) const {
        const auto found = cases_.find(name);
        if (found == cases_.end() || found->second.seconds.empty())
            return std::nullopt;
        return spreadOf(found->second.seconds);
    }

private:
    std::string placement_;
    std::map<std::string, CaseRuns> cases_;
};

// Keeps the run on one processor, the last of those it may use, so that its
// caches stay warm and the scheduler moves it nowhere. Tells where it runs.
std::string pinToOneProcessor() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Process id 0 means the calling thread; threads it starts later inherit the mask.
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return "not pinned";
    int last = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            last = cpu;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(last, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0)
        return "not pinned";
    return "pinned to processor " + std::to_string(last) + " of the " +
           std::to_string(CPU_COUNT(&allowed)) + " allowed";
}

// Names must match the keys that ReportRuns builds, the function name plus "/" and any arguments.
// A pair with either case missing, for instance filtered out on the command line, is passed over,
// and the header waits for the first pair that is printed.
void printRatios(const SummaryReporter& summary, const std::vector<FloorRatio>& ratios) {
    bool header = false;
    for (const FloorRatio& ratio : ratios) {
        const auto measured = summary.time(ratio.measured);
        const auto floor = summary.time(ratio.floor);
        if (!measured || !floor)
            continue;
        if (!header) {
            std::printf("\n%-68s %8s %8s %8s\n", "figure / its floor", "medians", "minimums",
                        "aim");
            header = true;
        }
        // The medians alone decide the verdict: 3.0 over 2.0 gives 1.50, which holds for an aim of
        // 1.5. The ratio of minimums is only shown.
        const double ofMedians = measured->median / floor->median;
        std::printf("%-68s %8.2f %8.2f %5s%.2f %s\n",
                    (ratio.measured + " / " + ratio.floor).c_str(), ofMedians,
                    measured->min / floor->min, "<= ", ratio.aim,
                    ofMedians <= ratio.aim ? "holds" : "MISSES");
    }
}

// /proc/self/status gives its sizes in KiB.
qint64 statusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        // The key is a line's first word, colon included, so callers pass "VmRSS:". A missing
        // field or an unreadable file ends in 0.
        if (key == field) {
            qint64 kib = 0;
            status >> kib;
            return kib * 1024;
        }
        status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return 0;
}

bool hasMemoryFolder() {
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable();
}

} // namespace

int runBenchmarks(int argc, char** argv, const std::vector<FloorRatio>& ratios) {
    // The defaults come first, so that the command line's own flags win.
    std::vector<char*> arguments{argv[0]};
    // Named strings, because the argument list holds bare pointers into them and they must outlive
    // its use.
    std::string repetitions = "--benchmark_repetitions=15";
    std::string interleaved = "--benchmark_enable_random_interleaving=true";
    arguments.push_back(repetitions.data());
    arguments.push_back(interleaved.data());
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    int count = int(arguments.size());
    // Removes the flags it recognises and lowers count, so whatever remains beyond the program
    // name is reported as unrecognised.
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    SummaryReporter summary(pinToOneProcessor());
    benchmark::RunSpecifiedBenchmarks(&summary);
    printRatios(summary, ratios);
    benchmark::Shutdown();
    return 0;
}

// inMemory_ is declared before folder_ and so is set first, which the choice of path relies on.
// QTemporaryDir replaces the XXXXXX with a unique suffix.
BenchFolder::BenchFolder()
    : inMemory_(hasMemoryFolder()),
      folder_((inMemory_ ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
              QStringLiteral("/inkfolio-bench-XXXXXX")) {}

ResidentMemory ResidentMemory::now() {
    return {statusBytes("VmRSS:"), statusBytes("VmHWM:")};
}

void ResidentMemory::resetPeak() {
    // Writing 5 makes the kernel reset VmHWM to the present VmRSS. The temporary stream closes
    // with the statement, so the write is flushed before the method returns.
    std::ofstream("/proc/self/clear_refs") << "5";
}
