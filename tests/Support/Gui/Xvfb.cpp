#include "Support/Gui/Xvfb.h"

#include "Support/Gui/XConnection.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace ZEK::Test {

namespace {

// How long Xvfb may take to report its display; it normally takes well under
// a second. Only bounds a server that never answers.
constexpr auto kStartDeadline = std::chrono::seconds(30);

std::string ErrnoText(const char* what, int error)
{
    return std::string(what) + ": " + std::strerror(error);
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
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return ErrnoText("pipe2", errno);
    }
    // The write end reaches the child as a fixed descriptor without
    // close-on-exec.
    const int childFd = pipeFds[1] == 3 ? 4 : 3;
    // -noreset: by default the server resets when its last client leaves
    // and drops the connections made meanwhile, which happens between tests.
    const std::string started = m_process.Start(
        {"Xvfb", "-displayfd", std::to_string(childFd), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, "xvfb",
        {}, pipeFds[1], childFd);
    close(pipeFds[1]);
    if (!started.empty()) {
        close(pipeFds[0]);
        return started;
    }

    std::string line;
    std::string error;
    const bool gotLine = ReadLine(pipeFds[0], std::chrono::steady_clock::now() + kStartDeadline, line, error);
    close(pipeFds[0]);
    if (!gotLine || line.empty() || line.find_first_not_of("0123456789") != std::string::npos) {
        if (gotLine) {
            error = "Xvfb reported \"" + line + "\" instead of a display number";
        }
        const int status = m_process.Stop().value_or(0);
        const std::string output = m_process.Output();
        lostDisplay = output.find("server already running") != std::string::npos;
        return error + "; Xvfb " + ChildProcess::ExitText(status) + "; its output:\n" + output;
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
    if (m_process.Stop()) {
        if (m_previousDisplay) {
            setenv("DISPLAY", m_previousDisplay->c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
        m_display.clear();
    }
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
    XErrorTrap::InstallHandler();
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
