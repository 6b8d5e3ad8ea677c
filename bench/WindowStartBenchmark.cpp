// The window's start and idle cost on the benchmark's own X server (Xvfb),
// each measured beside a bare SDL window with the same Cairo fill in the
// same run. The bare window is a program of its own (bench/FirstFrame) that
// fills an 800 x 630 SDL window with the skin's panel colour.
//
// BM_FirstFrame/<mode>: process start (posix_spawn) of the real updater,
// with the device simulator in the given mode (normal, update: the device in
// its boot loader, absent), to its first frame on the X server, ten times,
// taking turns with the bare window. A frame is on the server when the
// server reports the first drawing into the program's top-level window (the
// X DAMAGE extension): both programs are timed the same way, from outside.
// The reported time is the updater's median; "bare_ms" is the bare window's
// median and "ratio_vs_bare" the one over the other (aim: 1.5 or below).
//
// BM_IdleCpu: the skinned window (bench/FirstFrame: the framework with the
// updater's description, its root control at 800 x 630) and the bare window
// open side by side and nothing happening for 10 s; "cpu_percent" is the
// skinned program's processor time over that span as a percentage of one
// core (aim: below 1), "bare_cpu_percent" the bare program's, "ratio_vs_bare"
// the one over the other.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStarts = 10;
constexpr auto kIdleSpan = std::chrono::seconds(10);
// Bounds a program that never signals; a start takes well under a second.
constexpr int kSignalTimeoutMs = 20000;
// The descriptor the programs get their pipe's write end as.
constexpr int kChildSignalFd = 3;

double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Waits for one byte on fd; false on end of file, error or timeout.
bool ReadByte(int fd, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        char byte = 0;
        const ssize_t got = read(fd, &byte, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return got == 1;
    }
}

// A child process: fd 3 is the write end of a pipe whose read end this keeps;
// its standard output and error go to the benchmark's standard error, or
// nowhere when quiet.
class Child {
public:
    Child() = default;
    ~Child() { Stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Starts argv with the variables of this process and the given ones
    // (NAME=value); false (with error set) when it cannot be started.
    bool Start(std::vector<std::string> args, std::string& error, bool quiet = false,
               std::vector<std::string> variables = {})
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            error = std::string("pipe2: ") + std::strerror(errno);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (quiet) {
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
        } else {
            posix_spawn_file_actions_adddup2(&actions, 2, 1);
        }
        posix_spawn_file_actions_adddup2(&actions, fds[1], kChildSignalFd);
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& variable : variables) {
            envp.push_back(variable.data());
        }
        for (char** variable = environ; *variable; ++variable) {
            envp.push_back(*variable);
        }
        envp.push_back(nullptr);
        const int spawned = posix_spawnp(&mPid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            close(fds[0]);
            mPid = -1;
            error = "cannot start " + args[0] + ": " + std::strerror(spawned);
            return false;
        }
        mSignal = fds[0];
        return true;
    }
    // Waits for the child's one byte.
    bool WaitSignal(int timeoutMs) const { return ReadByte(mSignal, timeoutMs); }
    // Waits for the child to exit: whether it exited with status 0.
    bool Wait()
    {
        int status = 0;
        while (waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
        }
        mPid = -1;
        CloseSignal();
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // Ends the child (SIGTERM) and waits for it.
    void Stop()
    {
        if (mPid > 0) {
            kill(mPid, SIGTERM);
            Wait();
        }
        CloseSignal();
    }
    pid_t Pid() const { return mPid; }
    int SignalFd() const { return mSignal; }

private:
    void CloseSignal()
    {
        if (mSignal >= 0) {
            close(mSignal);
            mSignal = -1;
        }
    }

    pid_t mPid = -1;
    int mSignal = -1;
};

// The benchmark's own X server, wide enough for both windows side by side;
// DISPLAY names it while it runs.
class Xvfb {
public:
    ~Xvfb()
    {
        mServer.Stop();
        if (mPrevious) {
            setenv("DISPLAY", mPrevious->c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
    }

    // Empty on success, else what went wrong.
    std::string Start()
    {
        if (const char* previous = std::getenv("DISPLAY")) {
            mPrevious = previous;
        }
        std::string error;
        // -displayfd writes the display number and a newline to fd 3.
        if (!mServer.Start({"Xvfb", "-displayfd", std::to_string(kChildSignalFd), "-screen", "0", "1700x700x24",
                            "-nolisten", "tcp", "-noreset"},
                           error, true)) {
            return error + " (scripts/setup.sh installs the package xvfb)";
        }
        std::string number;
        char c = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline) {
            pollfd p{mServer.SignalFd(), POLLIN, 0};
            if (poll(&p, 1, 1000) <= 0) {
                continue;
            }
            if (read(mServer.SignalFd(), &c, 1) != 1 || c == '\n') {
                break;
            }
            number.push_back(c);
        }
        if (number.empty() || c != '\n') {
            return "Xvfb reported no display number";
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return {};
    }

private:
    Child mServer;
    std::optional<std::string> mPrevious;
};

// The programs beside this one (the build puts them there).
std::string ProgramPath(const char* name)
{
    std::vector<char> self(4096);
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    std::string path = length > 0 ? std::string(self.data(), static_cast<std::size_t>(length)) : std::string();
    const std::size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/FirstFrame/" + name;
}

// The benchmark's own connection to its X server: told of every top-level
// window made, it watches each for the first drawing into it.
class FrameWatch {
public:
    FrameWatch() = default;
    ~FrameWatch()
    {
        if (mDisplay) {
            XCloseDisplay(mDisplay);
        }
    }
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

    // Empty on success, else what went wrong.
    std::string Open()
    {
        // Windows may vanish between their creation and the watch on them.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        mDisplay = XOpenDisplay(nullptr);
        if (!mDisplay) {
            return "cannot connect to the benchmark's X server";
        }
        int errorBase = 0;
        if (!XDamageQueryExtension(mDisplay, &mDamageEventBase, &errorBase)) {
            return "the X server has no DAMAGE extension";
        }
        XSelectInput(mDisplay, DefaultRootWindow(mDisplay), SubstructureNotifyMask);
        XSync(mDisplay, True);
        return {};
    }

    // Forgets what earlier programs' windows reported.
    void Forget() { XSync(mDisplay, True); }

    // Waits until a top-level window that is not a pop-up is first drawn
    // into: false when the deadline passes first.
    bool WaitFirstDrawing(Clock::time_point deadline)
    {
        for (;;) {
            while (XPending(mDisplay) > 0) {
                XEvent event;
                XNextEvent(mDisplay, &event);
                if (event.type == CreateNotify && !event.xcreatewindow.override_redirect) {
                    // Drawing needs the window mapped, which takes the
                    // program a round trip at least: the watch is in place
                    // first.
                    XDamageCreate(mDisplay, event.xcreatewindow.window, XDamageReportNonEmpty);
                    XFlush(mDisplay);
                } else if (event.type == mDamageEventBase + XDamageNotify) {
                    return true;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                return false;
            }
            pollfd p{ConnectionNumber(mDisplay), POLLIN, 0};
            poll(&p, 1, static_cast<int>(left));
        }
    }

private:
    Display* mDisplay = nullptr;
    int mDamageEventBase = 0;
};

// A private folder for one run of the updater, removed after it.
class RunFolder {
public:
    RunFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "window-start-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            mPath = pattern;
            std::filesystem::create_directories(mPath / "config");
            std::filesystem::create_directories(mPath / "runtime");
            std::filesystem::permissions(mPath / "runtime", std::filesystem::perms::owner_all);
        }
    }
    ~RunFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    bool Made() const { return !mPath.empty(); }
    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

// Start to first drawing of one program in ms; nothing when it failed. A
// program that ends by itself after its frame must end well; any other is
// ended (SIGTERM).
std::optional<double> TimeFirstFrame(FrameWatch& watch, const std::vector<std::string>& args,
                                     const std::vector<std::string>& variables, bool endsItself, std::string& error)
{
    watch.Forget();
    Child child;
    const auto start = Clock::now();
    if (!child.Start(args, error, true, variables)) {
        return std::nullopt;
    }
    if (!watch.WaitFirstDrawing(start + std::chrono::milliseconds(kSignalTimeoutMs))) {
        error = args[0] + " drew no frame";
        return std::nullopt;
    }
    const double ms = Milliseconds(start, Clock::now());
    if (endsItself && !child.Wait()) {
        error = args[0] + " failed after its first frame";
        return std::nullopt;
    }
    return ms;
}

// The updater's first frame with the simulated device in the given mode.
std::optional<double> TimeUpdater(FrameWatch& watch, const std::string& mode, std::string& error)
{
    // Its own runtime and settings folders: no run meets another's instance
    // or window placement, nor the user's.
    const RunFolder folder;
    if (!folder.Made()) {
        error = "no folder for the updater's run";
        return std::nullopt;
    }
    return TimeFirstFrame(watch, {UPDATER_PROGRAM},
                          {"UPDATER_SIMULATED_DEVICE=mode=" + mode,
                           "XDG_RUNTIME_DIR=" + (folder.Path() / "runtime").string(),
                           "XDG_CONFIG_HOME=" + (folder.Path() / "config").string()},
                          false, error);
}

std::optional<double> TimeBare(FrameWatch& watch, std::string& error)
{
    return TimeFirstFrame(watch, {ProgramPath("BareWindow"), std::to_string(kChildSignalFd), "exit"}, {}, true, error);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

void BM_FirstFrame(benchmark::State& state, const std::string& mode)
{
    Xvfb server;
    FrameWatch watch;
    if (std::string error = server.Start(); !error.empty() || !(error = watch.Open()).empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<double> updaterMs;
    std::vector<double> bareMs;
    for (auto _ : state) {
        std::string error;
        // One start of each first, unmeasured: loads the programs and the
        // libraries into the page cache.
        if (!TimeUpdater(watch, mode, error) || !TimeBare(watch, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (int i = 0; i < kStarts; ++i) {
            const std::optional<double> ours = TimeUpdater(watch, mode, error);
            const std::optional<double> baseline = ours ? TimeBare(watch, error) : std::nullopt;
            if (!baseline) {
                state.SkipWithError(error.c_str());
                return;
            }
            updaterMs.push_back(*ours);
            bareMs.push_back(*baseline);
        }
        state.SetIterationTime(Median(updaterMs) / 1000.0);
    }
    state.counters["bare_ms"] = Median(bareMs);
    state.counters["ratio_vs_bare"] = Median(updaterMs) / Median(bareMs);
}
BENCHMARK_CAPTURE(BM_FirstFrame, normal, std::string("normal"))
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstFrame, boot_loader, std::string("update"))
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstFrame, absent, std::string("absent"))
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The processor time of every thread of a process in seconds; nothing when
// it cannot be read. The scheduler's nanosecond counts, summed over the
// threads, are finer than the clock ticks of /proc/<pid>/stat.
std::optional<double> CpuSeconds(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir) {
        return std::nullopt;
    }
    double seconds = 0;
    bool any = false;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
        unsigned long long onCpuNs = 0;
        if (schedstat >> onCpuNs) {
            seconds += static_cast<double>(onCpuNs) / 1e9;
            any = true;
        }
    }
    closedir(dir);
    return any ? std::optional<double>(seconds) : std::nullopt;
}

void BM_IdleCpu(benchmark::State& state)
{
    Xvfb server;
    if (const std::string error = server.Start(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        Child skinned;
        Child bare;
        std::string error;
        if (!skinned.Start({ProgramPath("SkinnedWindow"), std::to_string(kChildSignalFd), "idle"}, error) ||
            !bare.Start({ProgramPath("BareWindow"), std::to_string(kChildSignalFd), "idle"}, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        if (!skinned.WaitSignal(kSignalTimeoutMs) || !bare.WaitSignal(kSignalTimeoutMs)) {
            state.SkipWithError("a window presented no frame");
            return;
        }
        // What the first frame left to do settles first.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::optional<double> skinnedBefore = CpuSeconds(skinned.Pid());
        const std::optional<double> bareBefore = CpuSeconds(bare.Pid());
        const auto start = Clock::now();
        std::this_thread::sleep_for(kIdleSpan);
        const std::optional<double> skinnedAfter = CpuSeconds(skinned.Pid());
        const std::optional<double> bareAfter = CpuSeconds(bare.Pid());
        const double span = Milliseconds(start, Clock::now()) / 1000.0;
        if (!skinnedBefore || !bareBefore || !skinnedAfter || !bareAfter) {
            state.SkipWithError("the processor time of a window could not be read");
            return;
        }
        ours = (*skinnedAfter - *skinnedBefore) / span * 100.0;
        baseline = (*bareAfter - *bareBefore) / span * 100.0;
        state.SetIterationTime(span);
    }
    state.counters["cpu_percent"] = ours;
    state.counters["bare_cpu_percent"] = baseline;
    state.counters["ratio_vs_bare"] = baseline > 0 ? ours / baseline : 0.0;
}
BENCHMARK(BM_IdleCpu)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
