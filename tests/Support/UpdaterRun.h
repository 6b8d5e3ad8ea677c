// Runs the updater executable (UPDATER_PROGRAM, defined by the test
// program's build, or one named by the test) as a child process against the
// simulated device, with folders of its own, and reads what it wrote.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace ZEK::Testing {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline std::vector<char> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string ReadText(const fs::path& path)
{
    const std::vector<char> bytes = ReadAll(path);
    return {bytes.begin(), bytes.end()};
}

// Standard streams of a run other than its own files, as a test sets them up.
struct StandardStreams {
    // Standard error goes to this descriptor instead of the run's file
    // (-1: the file).
    int error = -1;
    // Standard input, output and error are closed, as some launchers start
    // programs.
    bool closed = false;
    // The path of a terminal that becomes the run's controlling terminal and
    // its standard input (empty: none).
    std::string terminal;
};

// How long a run's identity probe waits for the simulated device's reply
// (UPDATER_IDENTITY_REPLY_MS): the device answers every request that reaches
// it, but a loaded machine may hold the reply back past the program's own
// second. Only a fault waits this long, and it stays below the tests' bound
// of a minute for the window to answer.
inline constexpr const char* kIdentityReplyWait = "UPDATER_IDENTITY_REPLY_MS=30000";

// One run of the updater executable against the simulated device (device:
// the simulator's settings; its changes are stepped by the test, see
// DeviceStep.h), each argument passed as it is: ended with
// SIGKILL when a test leaves it running. It gets a runtime folder (the
// hand-over socket) and a settings folder of its own below folder, the
// identity probe's wait kIdentityReplyWait, and the
// display of the test's environment, or none without withDisplay; path,
// when given, is its PATH; each entry of environment, "NAME=VALUE", sets a
// variable over all of these, and "NAME" alone leaves it unset. It runs in a
// session of its own, without a controlling terminal, as a start from the
// desktop does, unless streams say otherwise: -DEBUG_CONSOLE then keeps its
// output on standard error.
class UpdaterRun {
public:
#ifdef UPDATER_PROGRAM
    UpdaterRun(const fs::path& folder, const std::string& name, const std::string& device,
               const std::vector<std::string>& arguments, bool withDisplay, const std::string& path = {},
               const std::vector<std::string>& environment = {}, const StandardStreams& streams = {})
        : UpdaterRun(UPDATER_PROGRAM, folder, name, device, arguments, withDisplay, path, environment, streams)
    {
    }
#endif
    // A run of the executable at program.
    UpdaterRun(const fs::path& program, const fs::path& folder, const std::string& name, const std::string& device,
               const std::vector<std::string>& arguments, bool withDisplay, const std::string& path = {},
               const std::vector<std::string>& environment = {}, const StandardStreams& streams = {})
        : mOutPath(folder / (name + ".stdout.txt")), mErrPath(folder / (name + ".stderr.txt"))
    {
        fs::create_directories(folder / "runtime");
        fs::permissions(folder / "runtime", fs::perms::owner_all);
        std::vector<std::string> strings = {program.string()};
        strings.insert(strings.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& s : strings) {
            argv.push_back(s.data());
        }
        argv.push_back(nullptr);
        const char* display = withDisplay ? std::getenv("DISPLAY") : nullptr;
        const std::string displayVariable = std::string("DISPLAY=") + (display ? display : "");
        const std::string deviceVariable = "UPDATER_SIMULATED_DEVICE=" + device;
        const std::string runtimeVariable = "XDG_RUNTIME_DIR=" + (folder / "runtime").string();
        const std::string configVariable = "XDG_CONFIG_HOME=" + (folder / "config").string();
        const std::string pathVariable = "PATH=" + path;
        // Whether the test's environment entry names a variable given here.
        const auto given = [&environment](std::string_view entry) {
            const std::string_view name = entry.substr(0, entry.find('='));
            for (const std::string& variable : environment) {
                if (std::string_view(variable).substr(0, variable.find('=')) == name) {
                    return true;
                }
            }
            return false;
        };
        std::vector<char*> env;
        for (char** e = environ; *e; ++e) {
            const std::string_view entry(*e);
            if (!entry.starts_with("UPDATER_SIMULATED_DEVICE=") && !entry.starts_with("DISPLAY=") &&
                !entry.starts_with("XDG_RUNTIME_DIR=") && !entry.starts_with("XDG_CONFIG_HOME=") &&
                !entry.starts_with("UPDATER_IDENTITY_REPLY_MS=") && (path.empty() || !entry.starts_with("PATH=")) &&
                !given(entry)) {
                env.push_back(*e);
            }
        }
        const std::string identityVariable = kIdentityReplyWait;
        for (const std::string* variable : {&deviceVariable, &runtimeVariable, &configVariable, &identityVariable}) {
            if (!given(*variable)) {
                env.push_back(const_cast<char*>(variable->c_str()));
            }
        }
        if (display && !given(displayVariable)) {
            env.push_back(const_cast<char*>(displayVariable.c_str()));
        }
        if (!path.empty() && !given(pathVariable)) {
            env.push_back(const_cast<char*>(pathVariable.c_str()));
        }
        for (const std::string& variable : environment) {
            if (variable.find('=') != std::string::npos) {
                env.push_back(const_cast<char*>(variable.c_str()));
            }
        }
        env.push_back(nullptr);
        const int out = ::open(mOutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int err = ::open(mErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out < 0 || err < 0) {
            return;
        }
        // Spawned rather than forked: a fork copies the page tables of this
        // sanitizer-instrumented process, with its shadow memory, at each run.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, streams.error >= 0 ? streams.error : err, STDERR_FILENO);
        if (streams.closed) {
            for (const int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
                posix_spawn_file_actions_addclose(&actions, standard);
            }
        }
        if (!streams.terminal.empty()) {
            // Opened after the new session began: it becomes its terminal.
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, streams.terminal.c_str(), O_RDWR, 0);
        }
        pid_t pid = -1;
        if (::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), env.data()) == 0) {
            mPid = pid;
        }
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(out);
        ::close(err);
    }
    ~UpdaterRun()
    {
        if (Running()) {
            ::kill(mPid, SIGKILL);
            ::waitpid(mPid, nullptr, 0);
        }
    }
    UpdaterRun(const UpdaterRun&) = delete;
    UpdaterRun& operator=(const UpdaterRun&) = delete;

    bool Started() const { return mPid > 0; }
    // Sends the process a signal while it runs; false when it has ended.
    bool Signal(int signal) { return Running() && ::kill(mPid, signal) == 0; }

    // True while the process has not ended; collects its status when it has.
    bool Running()
    {
        if (mPid <= 0 || mStatus) {
            return false;
        }
        int status = 0;
        if (::waitpid(mPid, &status, WNOHANG) == mPid) {
            mStatus = status;
            return false;
        }
        return true;
    }

    // Polls until condition holds; false when the deadline passed or the
    // process ended first.
    template <class Condition>
    bool WaitFor(Condition condition, std::chrono::milliseconds deadline)
    {
        const auto end = Clock::now() + deadline;
        while (Clock::now() < end && Running()) {
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The exit code once the process has ended within timeout; -1 when it
    // did not end in time (it is then ended) or ended by a signal.
    int WaitForExit(std::chrono::milliseconds timeout)
    {
        const auto deadline = Clock::now() + timeout;
        while (Running() && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (Running()) {
            ::kill(mPid, SIGKILL);
            ::waitpid(mPid, nullptr, 0);
            mStatus = -1;
            return -1;
        }
        return mStatus && WIFEXITED(*mStatus) ? WEXITSTATUS(*mStatus) : -1;
    }

    std::string Output() const { return ReadText(mOutPath); }
    std::string ErrorOutput() const { return ReadText(mErrPath); }
    // The process's id; not 0 or less once Started.
    pid_t Pid() const { return mPid; }

private:
    fs::path mOutPath;
    fs::path mErrPath;
    pid_t mPid = -1;
    std::optional<int> mStatus;
};

// 1000 bytes: not a multiple of the 16-byte block, so the last block is filled.
inline void WriteTestImage(const fs::path& path)
{
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 1000; ++i) {
        out.put(static_cast<char>((i * 7 + 3) & 0xFF));
    }
}

} // namespace ZEK::Testing
