/*
 * Spawns a program with its output going to a temporary file and later signals and reaps it. A
 * positive mPid means a child that has not been collected yet; Ended and Wait reset it to -1 once
 * they have the status, so a process id the system may reuse is not signalled again. The log
 * descriptor outlives the child, so Output still works after Stop, until the next Start replaces
 * the log or the destructor closes it.
 */
#include "Support/Gui/ChildProcess.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ZEK::Test {

namespace {

// The error is a parameter because posix_spawnp returns its error number instead of setting errno.
std::string ErrnoText(const char* what, int error)
{
    return std::string(what) + ": " + std::strerror(error);
}

// The name of an environment entry with its "=".
std::string EntryName(const std::string& entry)
{
    // An entry without "=" gives an empty name: npos + 1 wraps to 0.
    return entry.substr(0, entry.find('=') + 1);
}

} // namespace

ChildProcess::~ChildProcess()
{
    Stop();
    if (mLogFd >= 0) {
        close(mLogFd);
    }
}

std::string ChildProcess::Start(const std::vector<std::string>& arguments, const std::string& package,
                                const std::vector<std::string>& environment, int passFd, int childFd)
{
    Stop();
    if (mLogFd >= 0) {
        close(mLogFd);
        mLogFd = -1;
    }
    char logName[] = "/tmp/zek-child-XXXXXX";
    mLogFd = mkostemp(logName, O_CLOEXEC);
    if (mLogFd < 0) {
        return ErrnoText("cannot create a log file", errno);
    }
    // The open descriptors keep the file alive without a name, so nothing is left in /tmp even if
    // the test program crashes.
    unlink(logName);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The copies made by dup2 do not inherit O_CLOEXEC, so the child keeps 1 and 2 while the
    // original log descriptor closes there.
    posix_spawn_file_actions_adddup2(&actions, mLogFd, 1);
    posix_spawn_file_actions_adddup2(&actions, mLogFd, 2);
    if (passFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, passFd, childFd);
    }

    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> entries = environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const std::string& own : environment) {
            // An inherited variable is dropped when the caller gives one of the same name: with
            // "DISPLAY=:5" given, an inherited "DISPLAY=:0" is left out.
            replaced |= EntryName(own) == EntryName(entry);
        }
        if (!replaced) {
            entries.push_back(entry);
        }
    }
    std::vector<char*> envp;
    for (std::string& entry : entries) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int spawnError = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0) {
        if (spawnError == ENOENT) {
            return arguments[0] + " is not installed (no \"" + arguments[0] +
                   "\" on PATH; scripts/setup.sh installs the package " + package + ")";
        }
        return ErrnoText(("cannot start " + arguments[0]).c_str(), spawnError);
    }
    mPid = pid;
    return {};
}

std::optional<int> ChildProcess::Stop()
{
    if (mPid <= 0) {
        return std::nullopt;
    }
    kill(mPid, SIGTERM);
    return Wait();
}

std::optional<int> ChildProcess::Ended()
{
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, so mPid stays set for a later
    // call.
    if (mPid <= 0 || waitpid(mPid, &status, WNOHANG) != mPid) {
        return std::nullopt;
    }
    mPid = -1;
    return status;
}

std::optional<int> ChildProcess::Wait()
{
    if (mPid <= 0) {
        return std::nullopt;
    }
    int status = 0;
    // A signal handled by this thread can interrupt the wait; the child is still uncollected then,
    // so it is tried again.
    while (waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
    }
    mPid = -1;
    return status;
}

std::string ChildProcess::Output() const
{
    std::string text;
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        // The child's descriptors share this file's offset. pread leaves it alone, whereas seeking
        // and reading would move the place where the child writes next.
        const ssize_t got = mLogFd >= 0 ? pread(mLogFd, buffer, sizeof buffer, offset) : 0;
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(got));
        offset += got;
    }
    return text;
}

std::string ChildProcess::ExitText(int status)
{
    // status is the raw value from waitpid, not the exit code, and has to be taken apart with the
    // wait macros.
    if (WIFEXITED(status)) {
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "ended by signal " + std::to_string(WTERMSIG(status));
    }
    return "ended (status " + std::to_string(status) + ")";
}

} // namespace ZEK::Test
