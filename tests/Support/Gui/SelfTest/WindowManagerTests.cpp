#include "Support/Gui/WindowManager.h"

#include "Support/Eventually.h"
#include "Support/Gui/XConnection.h"

// GoogleTest before Xlib, whose None macro breaks its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace ZEK::Test {
namespace {

// Whether window is a child of the root window (not inside a frame).
bool IsTopLevel(Display* display, Window window)
{
    return ParentWindow(display, window) == DefaultRootWindow(display);
}

// A window mapped while the manager runs is framed; when it ends it lets
// the window go, and another can start on the same server.
TEST(WindowManagerTests, FramesAWindowWhileItRunsAndLetsItGoWhenEnded)
{
    XConnection x;
    const Window window = XCreateSimpleWindow(x, x.Root(), 10, 10, 100, 50, 0, 0, 0);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        WindowManager manager;
        ASSERT_EQ(manager.Start(), "");
        XMapWindow(x, window);
        XSync(x, False);
        EXPECT_TRUE(Eventually([&] { return !IsTopLevel(x, window); }));
        manager.Stop();
        EXPECT_FALSE(manager.Running());
        EXPECT_TRUE(IsTopLevel(x, window));
        XUnmapWindow(x, window);
        XSync(x, False);
    }
    XDestroyWindow(x, window);
}

} // namespace
} // namespace ZEK::Test
