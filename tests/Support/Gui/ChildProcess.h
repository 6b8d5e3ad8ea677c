// A helper program a GUI test starts (the X server, the window manager): run
// with its standard input on /dev/null and its output kept in an unlinked
// temporary file, ended by its process id and reaped.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ZEK::Test {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts arguments[0], looked up on PATH, with the process's environment
    // where environment ("NAME=value" entries) replaces or adds variables.
    // passFd, when not -1, reaches the child as descriptor childFd (every
    // other descriptor of ours stays closed there). Empty on success,
    // otherwise what went wrong; a program that is not installed is named
    // with the package that brings it.
    std::string Start(const std::vector<std::string>& arguments, const std::string& package,
                      const std::vector<std::string>& environment = {}, int passFd = -1, int childFd = -1);
    // Ends the program (SIGTERM) and waits for it: its exit status; nothing
    // when it was not running. Its output stays readable.
    std::optional<int> Stop();
    // Its exit status once it has ended (collected then); nothing while it
    // runs or when it never started.
    std::optional<int> Ended();
    // Waits until it ends by itself: its exit status; nothing when it was
    // not running.
    std::optional<int> Wait();

    bool Running() const { return mPid > 0; }
    pid_t Pid() const { return mPid; }
    // Everything it wrote so far.
    std::string Output() const;

    // "exited with status N", "ended by signal N".
    static std::string ExitText(int status);

private:
    pid_t mPid = -1;
    int mLogFd = -1;
};

} // namespace ZEK::Test
