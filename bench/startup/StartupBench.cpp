// SPDX-License-Identifier: MIT
// Start-up benchmark. Starts each program in turn and takes the time from the start
// of its process to the first showing of its first window, which it learns from the
// X server's map events as any outside listener would, and to the first change of the
// screen inside that window (the X server's Damage extension), its first paint, and
// its resident memory once that window has settled. The window is known by the process id it
// carries
// (_NET_WM_PID), so any program can be measured. Rounds alternate between the
// programs, so that a change in the machine's load touches all of them alike, and
// each round's times are also taken against the floor's time in the same round.
//
// With --editor, each program's first window is then clicked in its middle, as a
// user opens the editor from the title picture, and the benchmark takes the time
// from the click to the next window of the program mapped, and to the screen's last
// change before it stays still for a while (the window fully drawn), which the X
// server's Damage extension reports; and resident memory then.
//
// With --starts N, the first program alone is started N times in a row, and each
// start whose first window is not mapped and painted (its first change on the
// screen inside the window) within 5 s is counted and told of, with where its
// threads were waiting (gdb, when it is installed); then the times of the others.
//
// Usage: bench_startup [--runs N] [--floors K] [--editor] NAME=PROGRAM...
//        bench_startup --starts N NAME=PROGRAM
// The first K programs (one unless said) are the floors that all are compared with.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto windowTimeout = 20s;
constexpr auto settleTime = 300ms;
constexpr int defaultRuns = 10;
constexpr auto stillTime = 300ms; // a screen this long unchanged is fully drawn
constexpr auto lookAgain = 100ms;
constexpr auto startLimit = 5s;  // with --starts
constexpr auto stallWatch = 60s; // how long a stalled start is watched further
constexpr const char* usage = "usage: bench_startup [--runs N] [--floors K] [--editor] "
                              "NAME=PROGRAM...\n"
                              "       bench_startup --starts N NAME=PROGRAM";

struct Program {
    std::string name;
    std::string path;
};

struct Sample {
    double startupMs;
    double cpuMs;                // the processor time that all its threads had taken by then
    double startToPaintedMs = 0; // to the first change of the screen inside the window
    double residentMiB = 0;
    double clickToMapMs = 0; // with --editor
    double clickToDrawnMs = 0;
};

struct Shown {
    Window window;
    Clock::time_point at;
};

// A window may vanish between an event naming it and our question about it; the
// question then just finds nothing.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

// Listens to the root window for top-level windows being shown. With a
// reparenting window manager the top-level window is the manager's frame, so the
// program's own window is looked for inside it.
class MapWatcher {
public:
    MapWatcher();
    ~MapWatcher() { XCloseDisplay(display_); }
    MapWatcher(const MapWatcher&) = delete;
    MapWatcher& operator=(const MapWatcher&) = delete;

    // Drops the events of earlier runs.
    void discardEvents() { XSync(display_, True); }
    // The window of process `pid`, other than `besides`, that became viewable and
    // the moment it did, or nothing by `deadline`.
    std::optional<Shown> waitForWindow(pid_t pid, Clock::time_point deadline,
                                       Window besides = None);
    // A click of the left button in the middle of the window; the moment it was sent.
    Clock::time_point click(Window window);
    // The moment of the screen's last change before it stayed still for stillTime.
    Clock::time_point lastChange(Clock::time_point deadline);
    // The moment of the first change of the screen inside window, or nothing by deadline.
    std::optional<Clock::time_point> firstPaint(Window window, Clock::time_point deadline);

private:
    bool nextEvent(XEvent& event, Clock::time_point deadline);
    Window findOwned(Window window, pid_t pid, int depth);
    // A viewable window of `pid` other than `besides` among all top-level windows.
    Window findViewable(pid_t pid, Window besides);
    std::optional<pid_t> ownerOf(Window window);
    bool isViewable(Window window);

    Display* display_;
    Window root_;
    Atom netWmPid_;
    int damageEvents_ = 0;
};

MapWatcher::MapWatcher() : display_(XOpenDisplay(nullptr)) {
    if (!display_)
        throw std::runtime_error("cannot open the X display");
    XSetErrorHandler(ignoreXError);
    fcntl(ConnectionNumber(display_), F_SETFD, FD_CLOEXEC);
    root_ = DefaultRootWindow(display_);
    netWmPid_ = XInternAtom(display_, "_NET_WM_PID", False);
    XSelectInput(display_, root_, SubstructureNotifyMask);
    // Every change of the screen's contents, in whichever window it is drawn.
    int damageErrors = 0;
    if (!XDamageQueryExtension(display_, &damageEvents_, &damageErrors))
        throw std::runtime_error("the X server has no Damage extension");
    XDamageCreate(display_, root_, XDamageReportRawRectangles);
    XSync(display_, False);
}

std::optional<Shown> MapWatcher::waitForWindow(pid_t pid, Clock::time_point deadline,
                                               Window besides) {
    Window client = None;
    XEvent event;
    auto nextLook = Clock::now() + lookAgain;
    while (Clock::now() < deadline) {
        // A map that the events did not tell of (the window manager was still
        // starting, say) is found by looking, every lookAgain.
        if (Clock::now() >= nextLook) {
            if (const Window shown = findViewable(pid, besides); shown != None)
                return Shown{shown, Clock::now()};
            nextLook = Clock::now() + lookAgain;
        }
        if (!nextEvent(event, std::min(deadline, nextLook)) || event.type != MapNotify)
            continue;
        if (client == None && event.xmap.event == root_) {
            client = findOwned(event.xmap.window, pid, 3);
            if (client == besides)
                client = None;
            // The frame may be shown before the window inside it: hear of that too.
            if (client != None)
                XSelectInput(display_, client, StructureNotifyMask);
        }
        if (client != None && isViewable(client))
            return Shown{client, Clock::now()};
    }
    return std::nullopt;
}

Window MapWatcher::findViewable(pid_t pid, Window besides) {
    Window rootOfTree = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, root_, &rootOfTree, &parent, &children, &count))
        return None;
    Window found = None;
    for (unsigned i = 0; i < count && found == None; ++i) {
        const Window owned = findOwned(children[i], pid, 3);
        if (owned != None && owned != besides && isViewable(owned))
            found = owned;
    }
    if (children)
        XFree(children);
    return found;
}

Clock::time_point MapWatcher::click(Window window) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display_, window, &attributes);
    int x = 0;
    int y = 0;
    Window child = None;
    XTranslateCoordinates(display_, window, root_, attributes.width / 2, attributes.height / 2, &x,
                          &y, &child);
    XTestFakeMotionEvent(display_, -1, x, y, 0);
    XTestFakeButtonEvent(display_, 1, True, 0);
    XTestFakeButtonEvent(display_, 1, False, 0);
    XFlush(display_);
    return Clock::now();
}

Clock::time_point MapWatcher::lastChange(Clock::time_point deadline) {
    Clock::time_point last = Clock::now();
    XEvent event;
    while (nextEvent(event, std::min(deadline, last + stillTime)))
        if (event.type == damageEvents_ + XDamageNotify)
            last = Clock::now();
    return last;
}

std::optional<Clock::time_point> MapWatcher::firstPaint(Window window, Clock::time_point deadline) {
    XWindowAttributes attributes;
    int x = 0;
    int y = 0;
    Window child = None;
    if (!XGetWindowAttributes(display_, window, &attributes) ||
        !XTranslateCoordinates(display_, window, root_, 0, 0, &x, &y, &child))
        return std::nullopt;
    XEvent event;
    while (nextEvent(event, deadline)) {
        if (event.type != damageEvents_ + XDamageNotify)
            continue;
        const XRectangle& area = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
        if (area.x < x + attributes.width && x < area.x + area.width &&
            area.y < y + attributes.height && y < area.y + area.height)
            return Clock::now();
    }
    return std::nullopt;
}

bool MapWatcher::nextEvent(XEvent& event, Clock::time_point deadline) {
    while (!XPending(display_)) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= 0ms)
            return false;
        pollfd connection{ConnectionNumber(display_), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()));
    }
    XNextEvent(display_, &event);
    return true;
}

Window MapWatcher::findOwned(Window window, pid_t pid, int depth) {
    if (ownerOf(window) == pid)
        return window;
    Window rootOfTree = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (depth == 0 || !XQueryTree(display_, window, &rootOfTree, &parent, &children, &count))
        return None;
    Window found = None;
    for (unsigned i = 0; i < count && found == None; ++i)
        found = findOwned(children[i], pid, depth - 1);
    if (children)
        XFree(children);
    return found;
}

std::optional<pid_t> MapWatcher::ownerOf(Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<pid_t> owner;
    if (XGetWindowProperty(display_, window, netWmPid_, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data) {
        if (format == 32 && count == 1)
            owner = pid_t(*reinterpret_cast<unsigned long*>(data)); // Xlib widens to long
        XFree(data);
    }
    return owner;
}

bool MapWatcher::isViewable(Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, window, &attributes) &&
           attributes.map_state == IsViewable;
}

pid_t start(const std::string& path) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl(path.c_str(), path.c_str(), nullptr);
        _exit(127);
    }
    if (pid < 0)
        throw std::runtime_error("cannot start " + path);
    return pid;
}

void stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int tries = 0; tries < 200; ++tries) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

double residentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kib = 0;
            status >> kib;
            return kib / 1024;
        }
        status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    throw std::runtime_error("no resident size for process " + std::to_string(pid));
}

// The processor time of all the process's threads so far (the first field of each
// thread's schedstat, in nanoseconds). It depends much less on the machine's other
// work than the time on the clock does.
double cpuMs(pid_t pid) {
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    double ns = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double running = 0;
        if (schedstat >> running)
            ns += running;
    }
    return ns / 1e6;
}

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

Sample measure(MapWatcher& watcher, const Program& program, bool editor) {
    watcher.discardEvents();
    const auto started = Clock::now();
    const pid_t pid = start(program.path);
    const auto shown = watcher.waitForWindow(pid, started + windowTimeout);
    if (!shown) {
        int status = 0;
        const bool ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended)
            stop(pid);
        throw std::runtime_error(program.path +
                                 (ended ? " ended before showing a window" : " showed no window"));
    }
    Sample sample{msBetween(started, shown->at), cpuMs(pid)};
    const auto painted = watcher.firstPaint(shown->window, started + windowTimeout);
    if (!painted) {
        stop(pid);
        throw std::runtime_error(program.path + " did not paint its window");
    }
    sample.startToPaintedMs = msBetween(started, *painted);
    std::this_thread::sleep_for(settleTime);
    if (editor) {
        watcher.discardEvents();
        const auto clicked = watcher.click(shown->window);
        const auto opened = watcher.waitForWindow(pid, clicked + windowTimeout, shown->window);
        if (!opened) {
            stop(pid);
            throw std::runtime_error(program.path + " opened no window on a click");
        }
        sample.clickToMapMs = msBetween(clicked, opened->at);
        sample.clickToDrawnMs = msBetween(clicked, watcher.lastChange(clicked + windowTimeout));
        std::this_thread::sleep_for(settleTime);
    }
    sample.residentMiB = residentMiB(pid);
    stop(pid);
    return sample;
}

struct Spread {
    double min;
    double median;
    double max;
};

Spread spreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    const double median =
        values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return {values.front(), median, values.back()};
}

template <class Value> Spread spreadOf(const std::vector<Sample>& samples, Value value) {
    std::vector<double> values;
    for (size_t round = 0; round < samples.size(); ++round)
        values.push_back(value(round));
    return spreadOf(values);
}

// One line a program: the minimum, median and maximum of the rounds, the ratio of
// its median to each floor's (the first `floors` programs), and the spread of its
// ratios to the first floor round by round.
void printFigure(const char* what, const std::vector<Program>& programs,
                 const std::vector<std::vector<Sample>>& samples, size_t floors,
                 double Sample::*field) {
    const auto medianOf = [&](size_t i) {
        return spreadOf(samples[i], [&](size_t round) { return samples[i][round].*field; }).median;
    };
    std::printf("\n%-20s %8s %8s %8s", what, "min", "median", "max");
    for (size_t f = 0; f < floors; ++f)
        std::printf(" %18s", ("/ " + programs[f].name).c_str());
    std::printf("   per round / %s: min median max\n", programs[0].name.c_str());
    const std::vector<Sample>& floor = samples[0];
    for (size_t i = 0; i < programs.size(); ++i) {
        const std::vector<Sample>& own = samples[i];
        const Spread value = spreadOf(own, [&](size_t round) { return own[round].*field; });
        const Spread ratio =
            spreadOf(own, [&](size_t round) { return own[round].*field / (floor[round].*field); });
        std::printf("%-20s %8.1f %8.1f %8.1f", programs[i].name.c_str(), value.min, value.median,
                    value.max);
        for (size_t f = 0; f < floors; ++f)
            std::printf(" %17.2fx", value.median / medianOf(f));
        std::printf("   %6.2f %6.2f %6.2f\n", ratio.min, ratio.median, ratio.max);
    }
}

void printTables(const std::vector<Program>& programs,
                 const std::vector<std::vector<Sample>>& samples, int runs, size_t floors,
                 bool editor) {
    std::printf("%d rounds, the programs one after another in each\n", runs);
    const auto print = [&](const char* what, double Sample::*field) {
        printFigure(what, programs, samples, floors, field);
    };
    if (editor) {
        print("click to map, ms", &Sample::clickToMapMs);
        print("click to drawn, ms", &Sample::clickToDrawnMs);
    } else {
        print("start to map, ms", &Sample::startupMs);
        print("start to painted, ms", &Sample::startToPaintedMs);
        print("processor time, ms", &Sample::cpuMs);
    }
    const std::string settled = "memory +" + std::to_string(settleTime.count()) + " ms, MiB";
    print(settled.c_str(), &Sample::residentMiB);
}

// Where the threads of a stalled process wait: the kernel's word for it, and their
// stacks where gdb is installed.
void tellWhereItWaits(pid_t pid) {
    std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
    std::string waitingIn;
    wchan >> waitingIn;
    std::printf("  process %d waits in %s\n", int(pid), waitingIn.c_str());
    std::fflush(stdout);
    const std::string gdb = "command -v gdb >/dev/null && gdb -batch -p " + std::to_string(pid) +
                            " -ex 'thread apply all bt' 2>/dev/null | grep '^#'";
    if (std::system(gdb.c_str()) != 0)
        std::printf("  (no stacks: gdb is not installed or could not attach)\n");
}

// Starts the program `starts` times in a row; counts and tells of the starts whose first
// window was not mapped and painted within startLimit. True if there were none.
bool countStalls(MapWatcher& watcher, const Program& program, int starts) {
    std::vector<double> shownMs;
    int unmapped = 0;
    int unpainted = 0;
    for (int attempt = 1; attempt <= starts; ++attempt) {
        watcher.discardEvents();
        const auto started = Clock::now();
        const auto limit = started + startLimit;
        const pid_t pid = start(program.path);
        const auto shown = watcher.waitForWindow(pid, limit);
        const auto painted = shown ? watcher.firstPaint(shown->window, limit) : std::nullopt;
        if (painted) {
            shownMs.push_back(msBetween(started, *painted));
        } else {
            ++(shown ? unpainted : unmapped);
            std::printf("start %d: %s within %lld s\n", attempt,
                        shown ? "mapped, not painted" : "not mapped",
                        static_cast<long long>(startLimit.count()));
            tellWhereItWaits(pid);
            // How long the stall lasts tells a lost event from a wait with a time limit.
            if (!shown) {
                const auto late = watcher.waitForWindow(pid, started + stallWatch);
                if (late)
                    std::printf("  mapped after %.0f ms\n", msBetween(started, late->at));
                else
                    std::printf("  still not mapped after %lld s\n",
                                static_cast<long long>(stallWatch.count()));
            }
        }
        stop(pid);
    }
    std::printf("%d starts of %s: %d not mapped and %d mapped but not painted within %lld s\n",
                starts, program.name.c_str(), unmapped, unpainted,
                static_cast<long long>(startLimit.count()));
    if (!shownMs.empty()) {
        const Spread spread = spreadOf(shownMs);
        std::sort(shownMs.begin(), shownMs.end());
        std::printf("start to mapped and painted, ms: min %.1f median %.1f 99th %.1f max %.1f\n",
                    spread.min, spread.median, shownMs[shownMs.size() * 99 / 100], spread.max);
    }
    return unmapped + unpainted == 0;
}

struct Arguments {
    int runs = defaultRuns;
    size_t floors = 1;
    bool editor = false;
    int starts = 0;
    std::vector<Program> programs;
};

Arguments parseArguments(int argc, char* argv[]) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const size_t equals = argument.find('=');
        if (argument == "--runs" && i + 1 < argc)
            arguments.runs = std::max(1, std::stoi(argv[++i]));
        else if (argument == "--floors" && i + 1 < argc)
            arguments.floors = size_t(std::max(1, std::stoi(argv[++i])));
        else if (argument == "--editor")
            arguments.editor = true;
        else if (argument == "--starts" && i + 1 < argc)
            arguments.starts = std::max(1, std::stoi(argv[++i]));
        else if (equals != std::string::npos && equals > 0)
            arguments.programs.push_back({argument.substr(0, equals), argument.substr(equals + 1)});
        else
            throw std::invalid_argument(usage);
    }
    if (arguments.programs.size() < arguments.floors)
        throw std::invalid_argument(usage);
    return arguments;
}

} // namespace

int main(int argc, char* argv[]) {
    try {
        const Arguments arguments = parseArguments(argc, argv);
        MapWatcher watcher;
        if (arguments.starts > 0)
            return countStalls(watcher, arguments.programs.front(), arguments.starts) ? 0 : 2;
        // One unmeasured run each brings the programs and their libraries into memory.
        for (const Program& program : arguments.programs)
            measure(watcher, program, arguments.editor);
        std::vector<std::vector<Sample>> samples(arguments.programs.size());
        for (int run = 0; run < arguments.runs; ++run)
            for (size_t i = 0; i < arguments.programs.size(); ++i)
                samples[i].push_back(measure(watcher, arguments.programs[i], arguments.editor));
        printTables(arguments.programs, samples, arguments.runs, arguments.floors,
                    arguments.editor);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "bench_startup: " << error.what() << '\n';
        return 1;
    }
}
