// Running child programs with an argument vector (posix_spawn), collecting
// their output and reaping them.
#include "Platform/Process.h"

#include "Platform/TerminationSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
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
#include <utility>

extern char** environ;

namespace ZEK::Platform {

namespace {

// Folders can pass the X_OK test too, so the regular-file check keeps a folder named like the
// program from being chosen. stat follows symbolic links, so a link to an executable counts.
bool IsExecutableFile(const std::string& path)
{
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Closes a descriptor once, at the end of its scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : mFd(fd) {}
    // Two objects holding the same number would close it twice, and the second close could hit an
    // unrelated descriptor that had since been given that number.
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
    // Hands the descriptor on: it is no longer closed here.
    int Release() { return std::exchange(mFd, -1); }

private:
    int mFd;
};

// The meaning of exitCode depends on status: the exit status for kExited, the signal number for
// kSignalled. A child ended by signal 15 gives kSignalled with 15.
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
        // A signal handled in this process can interrupt the call before the child ends, so EINTR
        // only repeats it.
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
    // The pause between checks doubles from 200 microseconds (400, 800, up to 12800) and then
    // stays at 20000, so a short child is noticed quickly and a long one costs few wake-ups.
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
        // Tested after waitpid, so even a timeout of 0 checks the child once before giving up on
        // it.
        if (std::chrono::steady_clock::now() >= deadline) {
            result.status = ProcessResult::Status::kStillRunning;
            // The pid is captured by value because this call has returned while the thread still
            // runs. Until a waitpid collects it, an ended child stays behind as a zombie.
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
    // The comparison includes the length itself so that an empty last entry is visited: for
    // "/bin:" the second round starts at 5, finds nothing after the colon and tries ".". An empty
    // entry stands for the current folder.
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

namespace {

// Starts a program as RunProcess does. On success child is its process and
// output, when captureOutput, the read end of its standard output (closed on
// exec, non-blocking when asked); otherwise error says why.
bool SpawnChild(const std::vector<std::string>& arguments, bool captureOutput, bool nonBlocking, pid_t& child,
                int& output, std::string& error)
{
    child = -1;
    output = -1;
    if (arguments.empty()) {
        error = "no program given";
        return false;
    }
    const std::string program = FindProgram(arguments[0]);
    if (program.empty()) {
        error = "the program \"" + arguments[0] + "\" was not found";
        return false;
    }

    // Without capture both ends stay -1, which Descriptor treats as nothing to close.
    int pipeEnds[2] = {-1, -1};
    if (captureOutput && ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error = std::string("no pipe for the output: ") + std::strerror(errno);
        return false;
    }
    Descriptor readEnd(pipeEnds[0]);
    // This process's write end closes when the function returns. Were it kept open, a reader of
    // the pipe would never see the end of the output.
    Descriptor writeEnd(pipeEnds[1]);
    // Only the read end becomes non-blocking; the child's writes to its standard output still
    // block as programs expect.
    if (nonBlocking && captureOutput && ::fcntl(readEnd.Get(), F_SETFL, O_NONBLOCK) != 0) {
        error = std::string("no non-blocking pipe for the output: ") + std::strerror(errno);
        return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (captureOutput) {
        // The copy made by dup2 does not carry the close-on-exec flag, so standard output survives
        // the exec while both original pipe ends are closed by it.
        posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), STDOUT_FILENO);
    } else {
        // Output that is not captured goes to this program's standard error, which keeps its
        // standard output free of the child's text.
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    }

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        // The pointers borrow the strings in arguments, which outlive the spawn call. The child
        // sees arguments[0] as it was given, not the path that FindProgram found.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    // The termination signals this program blocks are not the child's.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    UnblockTerminationSignalsInChild(attributes);

    const int spawned = ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number instead of setting errno. The pid it leaves after a
    // failure is unspecified, hence the reset.
    if (spawned != 0) {
        child = -1;
        error = "starting \"" + program + "\" failed: " + std::strerror(spawned);
        return false;
    }
    // Ownership of the read end passes to the caller, who must close it; it is -1 when nothing is
    // captured.
    output = readEnd.Release();
    return true;
}

} // namespace

ProcessResult RunProcess(const std::vector<std::string>& arguments, const RunOptions& options)
{
    ProcessResult result;
    pid_t child = -1;
    int output = -1;
    if (!SpawnChild(arguments, options.captureOutput, false, child, output, result.error)) {
        return result;
    }
    const Descriptor readEnd(output);
    // The pipe is drained before the child is waited for. In the other order a child that fills
    // the pipe would block in its write and never end.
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
    // A negative timeout means no limit; 0 or more takes the polling overload, which may return
    // with kStillRunning.
    if (options.timeoutMilliseconds < 0) {
        WaitForChild(child, result);
    } else {
        WaitForChild(child, options.timeoutMilliseconds, result);
    }
    return result;
}

// The pipe is non-blocking so that Poll can collect output without stalling. mPid is set only when
// the child has started; otherwise mResult.error holds the reason.
ChildProcess::ChildProcess(const std::vector<std::string>& arguments, bool captureOutput)
{
    pid_t child = -1;
    if (SpawnChild(arguments, captureOutput, true, child, mOutput, mResult.error)) {
        mPid = child;
    }
}

// A child that has not ended is killed and reaped here, so it does not outlive its object.
ChildProcess::~ChildProcess()
{
    Kill();
}

// With wait false this takes what the pipe holds now and returns; with wait true it returns only
// when the pipe has ended or failed, and has been closed.
void ChildProcess::ReadOutput(bool wait)
{
    if (mOutput < 0) {
        return;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(mOutput, buffer, sizeof buffer);
        if (count > 0) {
            mResult.output.append(buffer, static_cast<std::size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && errno == EAGAIN && wait) {
            // Sleeps until there is data or the last writer has closed, instead of spinning on
            // EAGAIN.
            pollfd readable{mOutput, POLLIN, 0};
            ::poll(&readable, 1, -1);
            continue;
        }
        if (count == 0 || errno != EAGAIN) {
            // The end of the output, or a pipe that cannot be read.
            CloseOutput();
        }
        return;
    }
}

// Called once waitpid has collected the child. The pid is dropped first, since the system may now
// give it to another process.
void ChildProcess::Reaped(int status)
{
    mPid = -1;
    // What the child wrote before it ended is in the pipe.
    ReadOutput(false);
    CloseOutput();
    SetStatus(mResult, status);
}

// Ends the bookkeeping for a child whose wait status could not be had, so the caller supplies the
// status and exit code. Output still in the pipe is dropped.
void ChildProcess::Lost(ProcessResult::Status status, int exitCode)
{
    mPid = -1;
    CloseOutput();
    mResult.status = status;
    mResult.exitCode = exitCode;
}

void ChildProcess::CloseOutput()
{
    if (mOutput >= 0) {
        ::close(mOutput);
        mOutput = -1;
    }
}

bool ChildProcess::Poll()
{
    if (HasEnded()) {
        return true;
    }
    // Emptying the pipe on each call lets a child that blocks on a full pipe go on, so repeated
    // polling is enough to bring it to its end.
    ReadOutput(false);
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(mPid, &status, WNOHANG);
    } while (waited < 0 && errno == EINTR);
    // A return of 0 means the child is still running; neither branch is taken and the object stays
    // as it was.
    if (waited == mPid) {
        Reaped(status);
    } else if (waited < 0) {
        mResult.error = std::string("waiting for the child failed: ") + std::strerror(errno);
        Lost(ProcessResult::Status::kNotStarted, -1);
    }
    return HasEnded();
}

void ChildProcess::Wait()
{
    if (HasEnded()) {
        return;
    }
    // Reads to the end of the output first, for the same reason as RunProcess: a child stuck on a
    // full pipe would never be reaped.
    ReadOutput(true);
    // A separate result is used so that only status, exitCode and error are copied and the output
    // collected in mResult is kept.
    ProcessResult waited;
    WaitForChild(mPid, waited);
    mPid = -1;
    mResult.status = waited.status;
    mResult.exitCode = waited.exitCode;
    mResult.error = waited.error;
}

// SIGKILL cannot be caught or ignored, so the wait needs no limit. If the child had already ended
// by itself but was not yet reaped, the signal changes nothing and its real exit status is
// recorded.
void ChildProcess::Kill()
{
    if (HasEnded()) {
        return;
    }
    ::kill(mPid, SIGKILL);
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(mPid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited == mPid) {
        Reaped(status);
    } else {
        Lost(ProcessResult::Status::kSignalled, SIGKILL);
    }
}

} // namespace ZEK::Platform
