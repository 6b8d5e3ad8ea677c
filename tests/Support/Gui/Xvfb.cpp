#include "Support/Gui/Xvfb.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ZEK::Test {

namespace {

// How long Xvfb may take to report its display; it normally takes well under
// a second. Only bounds a server that never answers.
constexpr auto kStartDeadline = std::chrono::seconds(30);

std::string ErrnoText(const char* what, int error)
{
    return std::string(what) + ": " + std::strerror(error);
}

std::string ExitText(int status)
{
    if (WIFEXITED(status)) {
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "ended by signal " + std::to_string(WTERMSIG(status));
    }
    return "ended (status " + std::to_string(status) + ")";
}

// Reads one line from fd, waiting at most until deadline. False on end of
// file, error or timeout; error says which.
bool ReadLine(int fd, std::chrono::steady_clock::time_point deadline, std::string& line, std::string& error)
{
    line.clear();
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            error = "no display number from Xvfb within " + std::to_string(kStartDeadline.count()) + " s";
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = ErrnoText("poll", errno);
            return false;
        }
        if (ready == 0) {
            continue;
        }
        char c = 0;
        const ssize_t got = read(fd, &c, 1);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = ErrnoText("read", errno);
            return false;
        }
        if (got == 0) {
            error = "Xvfb closed the display pipe without a display number";
            return false;
        }
        if (c == '\n') {
            return true;
        }
        line.push_back(c);
    }
}

} // namespace

std::string XvfbServer::Start(const std::string& screen)
{
    if (Running()) {
        return {};
    }
    // Xvfb picks the first free display number, and a server starting at the
    // same moment may take it before this one listens on it.
    constexpr int kAttempts = 5;
    std::string error;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        bool lostDisplay = false;
        error = StartOnce(screen, lostDisplay);
        if (error.empty() || !lostDisplay) {
            break;
        }
    }
    return error;
}

std::string XvfbServer::StartOnce(const std::string& screen, bool& lostDisplay)
{
    lostDisplay = false;
    Stop();
    char logName[] = "/tmp/zek-xvfb-XXXXXX";
    m_logFd = mkostemp(logName, O_CLOEXEC);
    if (m_logFd < 0) {
        return ErrnoText("cannot create the Xvfb log file", errno);
    }
    unlink(logName);

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return ErrnoText("pipe2", errno);
    }
    // The write end reaches the child as a fixed descriptor without
    // close-on-exec; every other descriptor of ours stays closed there.
    const int childFd = pipeFds[1] == 3 ? 4 : 3;
    const std::string childFdText = std::to_string(childFd);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, m_logFd, 1);
    posix_spawn_file_actions_adddup2(&actions, m_logFd, 2);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], childFd);

    // -noreset: by default the server resets when its last client leaves
    // and drops the connections made meanwhile, which happens between tests.
    std::vector<std::string> args = {"Xvfb", "-displayfd", childFdText, "-screen", "0",
                                     screen, "-nolisten",  "tcp",       "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int spawnError = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawnError != 0) {
        close(pipeFds[0]);
        if (spawnError == ENOENT) {
            return "Xvfb is not installed (no \"Xvfb\" on PATH; scripts/setup.sh installs the package xvfb)";
        }
        return ErrnoText("cannot start Xvfb", spawnError);
    }
    m_pid = pid;

    std::string line;
    std::string error;
    const bool gotLine = ReadLine(pipeFds[0], std::chrono::steady_clock::now() + kStartDeadline, line, error);
    close(pipeFds[0]);
    if (!gotLine || line.empty() || line.find_first_not_of("0123456789") != std::string::npos) {
        if (gotLine) {
            error = "Xvfb reported \"" + line + "\" instead of a display number";
        }
        int status = 0;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        const std::string output = ServerOutput();
        lostDisplay = output.find("server already running") != std::string::npos;
        return error + "; Xvfb " + ExitText(status) + "; its output:\n" + output;
    }

    m_display = ":" + line;
    if (const char* previous = std::getenv("DISPLAY")) {
        m_previousDisplay = previous;
    } else {
        m_previousDisplay.reset();
    }
    setenv("DISPLAY", m_display.c_str(), 1);
    return {};
}

void XvfbServer::Stop()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        if (m_previousDisplay) {
            setenv("DISPLAY", m_previousDisplay->c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
        m_display.clear();
    }
    if (m_logFd >= 0) {
        close(m_logFd);
        m_logFd = -1;
    }
}

std::string XvfbServer::ServerOutput() const
{
    std::string text;
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        const ssize_t got = pread(m_logFd, buffer, sizeof buffer, offset);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(got));
        offset += got;
    }
    return text;
}

XvfbServer& XvfbEnvironment::Server()
{
    static XvfbServer server;
    return server;
}

void XvfbEnvironment::SetUp()
{
    const std::string error = Server().Start();
    if (!error.empty()) {
        // The failure fails the program; the skip keeps every test from
        // running against no display (or the machine's own).
        GTEST_FAIL() << "The GUI tests need their own X server: " << error;
    }
}

void XvfbEnvironment::TearDown()
{
    Server().Stop();
}

bool RegisterXvfbEnvironment()
{
    ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);
    return true;
}

} // namespace ZEK::Test
