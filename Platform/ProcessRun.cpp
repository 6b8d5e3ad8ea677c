// Running child programs with an argument vector (posix_spawn), collecting
// their output and reaping them.
#include "Platform/Process.h"

#include "Platform/TerminationSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace ZEK::Platform {

namespace {

bool IsExecutableFile(const std::string& path)
{
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Closes a descriptor once, at the end of its scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : mFd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Close(); }
    int Get() const { return mFd; }
    void Close()
    {
        if (mFd >= 0) {
            ::close(mFd);
            mFd = -1;
        }
    }

private:
    int mFd;
};

void SetStatus(ProcessResult& result, int status)
{
    if (WIFEXITED(status)) {
        result.status = ProcessResult::Status::kExited;
        result.exitCode = WEXITSTATUS(status);
    } else {
        result.status = ProcessResult::Status::kSignalled;
        result.exitCode = WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    }
}

// Waits for the child without a limit.
void WaitForChild(pid_t child, ProcessResult& result)
{
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited == child) {
        SetStatus(result, status);
    } else {
        result.status = ProcessResult::Status::kNotStarted;
        result.error = std::string("waiting for the child failed: ") + std::strerror(errno);
    }
}

// Waits for the child up to timeout; a child still running then is left to
// a background thread that reaps it when it ends.
void WaitForChild(pid_t child, std::int32_t timeoutMilliseconds, ProcessResult& result)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        int status = 0;
        const pid_t waited = ::waitpid(child, &status, WNOHANG);
        if (waited == child) {
            SetStatus(result, status);
            return;
        }
        if (waited < 0 && errno != EINTR) {
            result.status = ProcessResult::Status::kNotStarted;
            result.error = std::string("waiting for the child failed: ") + std::strerror(errno);
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            result.status = ProcessResult::Status::kStillRunning;
            std::thread([child] {
                int status = 0;
                while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
                }
            }).detach();
            return;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
}

} // namespace

std::string FindProgram(std::string_view name)
{
    if (name.empty()) {
        return {};
    }
    if (name.find('/') != std::string_view::npos) {
        const std::string path(name);
        return IsExecutableFile(path) ? path : std::string();
    }
    const char* searchPath = std::getenv("PATH");
    const std::string folders = searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) {
            end = folders.size();
        }
        const std::string folder = end > start ? folders.substr(start, end - start) : std::string(".");
        const std::string candidate = folder + "/" + std::string(name);
        if (IsExecutableFile(candidate)) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

ProcessResult RunProcess(const std::vector<std::string>& arguments, const RunOptions& options)
{
    ProcessResult result;
    if (arguments.empty()) {
        result.error = "no program given";
        return result;
    }
    const std::string program = FindProgram(arguments[0]);
    if (program.empty()) {
        result.error = "the program \"" + arguments[0] + "\" was not found";
        return result;
    }

    int pipeEnds[2] = {-1, -1};
    if (options.captureOutput && ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        result.error = std::string("no pipe for the output: ") + std::strerror(errno);
        return result;
    }
    Descriptor readEnd(pipeEnds[0]);
    Descriptor writeEnd(pipeEnds[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (options.captureOutput) {
        posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    }

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    // The termination signals this program blocks are not the child's.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    UnblockTerminationSignalsInChild(attributes);

    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        result.error = "starting \"" + program + "\" failed: " + std::strerror(spawned);
        return result;
    }
    writeEnd.Close();

    if (options.captureOutput) {
        char buffer[4096];
        for (;;) {
            const ssize_t count = ::read(readEnd.Get(), buffer, sizeof buffer);
            if (count > 0) {
                result.output.append(buffer, static_cast<std::size_t>(count));
            } else if (count == 0 || errno != EINTR) {
                break;
            }
        }
    }
    if (options.timeoutMilliseconds < 0) {
        WaitForChild(child, result);
    } else {
        WaitForChild(child, options.timeoutMilliseconds, result);
    }
    return result;
}

} // namespace ZEK::Platform
