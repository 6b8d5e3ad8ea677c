/*
 * Checks the X servers that the GUI tests start, by connecting to them as a plain Xlib client.
 * XOpenDisplay(nullptr) goes to the server named in DISPLAY, so that variable decides which server
 * a case talks to, and a nested server must put the old value back when it ends.
 */
#include "Support/Gui/Xvfb.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <signal.h>

ZEK_GUI_TEST_XVFB_ENVIRONMENT();

namespace ZEK::Test {
namespace {

TEST(XvfbTests, ProgramServerIsReachableThroughDisplay)
{
    const XvfbServer& server = XvfbEnvironment::Server();
    ASSERT_TRUE(server.Running());
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    EXPECT_EQ(server.DisplayName(), std::getenv("DISPLAY"));

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Screen* screen = DefaultScreenOfDisplay(display);
    EXPECT_EQ(WidthOfScreen(screen), 1024);
    EXPECT_EQ(HeightOfScreen(screen), 768);
    EXPECT_EQ(DefaultDepthOfScreen(screen), 24);
    XCloseDisplay(display);
}

// A second server beside the program's: its own display, ended by its pid,
// DISPLAY given back.
TEST(XvfbTests, SecondServerStartsAndEndsByItsPid)
{
    // A copy, because the text behind getenv's pointer may change once DISPLAY is set again.
    const std::string before = std::getenv("DISPLAY");
    pid_t pid = -1;
    {
        // The block ends the server through its destructor; pid is copied out for the check
        // afterwards.
        XvfbServer server;
        ASSERT_EQ(server.Start("320x200x24"), "");
        pid = server.Pid();
        EXPECT_NE(server.DisplayName(), before);
        EXPECT_EQ(server.DisplayName(), std::getenv("DISPLAY"));
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(WidthOfScreen(DefaultScreenOfDisplay(display)), 320);
        XCloseDisplay(display);
    }
    EXPECT_EQ(before, std::getenv("DISPLAY"));
    // Reaped: the pid is no child of ours any more.
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST(XvfbTests, BadScreenFailsWithTheServersOwnWords)
{
    XvfbServer server;
    const std::string error = server.Start("not-a-size");
    EXPECT_FALSE(server.Running());
    EXPECT_NE(error.find("Xvfb exited"), std::string::npos) << error;
}

} // namespace
} // namespace ZEK::Test
