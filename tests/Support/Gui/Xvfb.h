// A private X server for one GUI test program: Xvfb started as a child with
// -displayfd, DISPLAY set for the process while it runs, ended by its process
// id. Each GUI test program registers XvfbEnvironment so that it brings its own
// server and needs no display from the machine.
#pragma once

#include "Support/Gui/ChildProcess.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <sys/types.h>

namespace ZEK::Test {

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer() { Stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts "Xvfb -displayfd <fd> -screen 0 <screen> -nolisten tcp -noreset", waits
    // until it reports its display number and sets DISPLAY to it. Returns an
    // empty string on success, otherwise what went wrong (Xvfb missing, exited,
    // no answer), with the server's own output where there is some. A server
    // that lost its display number to one started at the same moment is
    // started again.
    std::string Start(const std::string& screen = "1024x768x24");
    // Ends the server (SIGTERM, then waits for it) and gives DISPLAY back the
    // value it had before Start. Nothing happens when it is not running.
    void Stop();

    bool Running() const { return m_process.Running(); }
    // ":N" while running.
    const std::string& DisplayName() const { return m_display; }
    pid_t Pid() const { return m_process.Pid(); }

private:
    // One attempt of Start; lostDisplay tells whether Xvfb ended because
    // another server took the display number it chose.
    std::string StartOnce(const std::string& screen, bool& lostDisplay);

    ChildProcess m_process;
    std::string m_display;
    std::optional<std::string> m_previousDisplay;
};

// The GoogleTest global environment: one server for the whole program. A
// missing or failing Xvfb is a fatal failure of the set-up: every test is
// skipped (none runs without a display or on the machine's own) and the
// program fails with the reason.
class XvfbEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    static XvfbServer& Server();
};

// Registers XvfbEnvironment once, before main runs; put
//   ZEK_GUI_TEST_XVFB_ENVIRONMENT();
// in one source file of a GUI test program.
bool RegisterXvfbEnvironment();

} // namespace ZEK::Test

#define ZEK_GUI_TEST_XVFB_ENVIRONMENT()                                                                                \
    [[maybe_unused]] static const bool zekXvfbEnvironmentRegistered = ::ZEK::Test::RegisterXvfbEnvironment()
