// Start-up benchmark. Starts each program in turn and takes the time from the start
// of its process to the first showing of its window, which it learns from the X
// server's map events, and its resident memory once that window has settled. Runs
// alternate between the programs, so that a change in the machine's load touches
// all of them alike.
//
// Usage: bench_startup [--runs N] TITLE=PROGRAM...
// The first program is the floor that the others are compared with.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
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
constexpr const char* usage = "usage: bench_startup [--runs N] TITLE=PROGRAM...";

struct Program {
    std::string title;
    std::string path;
};

struct Sample {
    double startupMs;
    double residentMiB;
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
    // The moment a window titled `title` became viewable, or nothing by `deadline`.
    std::optional<Clock::time_point> waitForWindow(const std::string& title,
                                                   Clock::time_point deadline);

private:
    bool nextEvent(XEvent& event, Clock::time_point deadline);
    Window findTitled(Window window, const std::string& title, int depth);
    std::string titleOf(Window window);
    bool isViewable(Window window);

    Display* display_;
    Window root_;
    Atom netWmName_;
    Atom utf8String_;
};

MapWatcher::MapWatcher() : display_(XOpenDisplay(nullptr)) {
    if (!display_)
        throw std::runtime_error("cannot open the X display");
    XSetErrorHandler(ignoreXError);
    fcntl(ConnectionNumber(display_), F_SETFD, FD_CLOEXEC);
    root_ = DefaultRootWindow(display_);
    netWmName_ = XInternAtom(display_, "_NET_WM_NAME", False);
    utf8String_ = XInternAtom(display_, "UTF8_STRING", False);
    XSelectInput(display_, root_, SubstructureNotifyMask);
    XSync(display_, False);
}

std::optional<Clock::time_point> MapWatcher::waitForWindow(const std::string& title,
                                                           Clock::time_point deadline) {
    Window client = None;
    XEvent event;
    while (nextEvent(event, deadline)) {
        if (event.type != MapNotify)
            continue;
        if (client == None && event.xmap.event == root_) {
            client = findTitled(event.xmap.window, title, 3);
            // The frame may be shown before the window inside it: hear of that too.
            if (client != None)
                XSelectInput(display_, client, StructureNotifyMask);
        }
        if (client != None && isViewable(client))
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

Window MapWatcher::findTitled(Window window, const std::string& title, int depth) {
    if (titleOf(window) == title)
        return window;
    Window rootOfTree = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (depth == 0 || !XQueryTree(display_, window, &rootOfTree, &parent, &children, &count))
        return None;
    Window found = None;
    for (unsigned i = 0; i < count && found == None; ++i)
        found = findTitled(children[i], title, depth - 1);
    if (children)
        XFree(children);
    return found;
}

std::string MapWatcher::titleOf(Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display_, window, netWmName_, 0, 1024, False, utf8String_, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        title.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    char* name = nullptr;
    if (title.empty() && XFetchName(display_, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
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

Sample measure(MapWatcher& watcher, const Program& program) {
    watcher.discardEvents();
    const auto started = Clock::now();
    const pid_t pid = start(program.path);
    const auto shown = watcher.waitForWindow(program.title, started + windowTimeout);
    if (!shown) {
        stop(pid);
        throw std::runtime_error(program.path + " showed no window titled \"" + program.title +
                                 "\"");
    }
    std::this_thread::sleep_for(settleTime);
    const double resident = residentMiB(pid);
    stop(pid);
    return {std::chrono::duration<double, std::milli>(*shown - started).count(), resident};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double medianOf(const std::vector<Sample>& samples, double Sample::*field) {
    std::vector<double> values;
    for (const Sample& sample : samples)
        values.push_back(sample.*field);
    return median(values);
}

void printTable(const std::vector<Program>& programs,
                const std::vector<std::vector<Sample>>& samples, int runs) {
    std::printf("From process start to window shown, and resident memory %lld ms later; "
                "medians of %d runs\n",
                static_cast<long long>(settleTime.count()), runs);
    std::printf("%-16s %12s %7s %12s %7s\n", "window", "start-up ms", "ratio", "memory MiB",
                "ratio");
    const double floorMs = medianOf(samples[0], &Sample::startupMs);
    const double floorMiB = medianOf(samples[0], &Sample::residentMiB);
    for (size_t i = 0; i < programs.size(); ++i) {
        const double ms = medianOf(samples[i], &Sample::startupMs);
        const double mib = medianOf(samples[i], &Sample::residentMiB);
        std::printf("%-16s %12.1f %7.2f %12.1f %7.2f\n", programs[i].title.c_str(), ms,
                    ms / floorMs, mib, mib / floorMiB);
    }
}

struct Arguments {
    int runs = defaultRuns;
    std::vector<Program> programs;
};

Arguments parseArguments(int argc, char* argv[]) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const size_t equals = argument.find('=');
        if (argument == "--runs" && i + 1 < argc)
            arguments.runs = std::max(1, std::stoi(argv[++i]));
        else if (equals != std::string::npos && equals > 0)
            arguments.programs.push_back({argument.substr(0, equals), argument.substr(equals + 1)});
        else
            throw std::invalid_argument(usage);
    }
    if (arguments.programs.empty())
        throw std::invalid_argument(usage);
    return arguments;
}

} // namespace

int main(int argc, char* argv[]) {
    try {
        const Arguments arguments = parseArguments(argc, argv);
        MapWatcher watcher;
        // One unmeasured run each brings the programs and their libraries into memory.
        for (const Program& program : arguments.programs)
            measure(watcher, program);
        std::vector<std::vector<Sample>> samples(arguments.programs.size());
        for (int run = 0; run < arguments.runs; ++run)
            for (size_t i = 0; i < arguments.programs.size(); ++i)
                samples[i].push_back(measure(watcher, arguments.programs[i]));
        printTable(arguments.programs, samples, arguments.runs);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "bench_startup: " << error.what() << '\n';
        return 1;
    }
}
