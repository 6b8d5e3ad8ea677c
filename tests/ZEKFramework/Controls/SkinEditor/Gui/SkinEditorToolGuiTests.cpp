// The skin-editor tool on the program's own X server: it shows the
// description's main window and ends when that window is closed; a window
// name the editor skin lacks ends it with 2.

#include "Support/Eventually.h"
#include "Support/Gui/XConnection.h"

#include "Platform/Process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace ZEK::Testing {
namespace {

// Whether the program ended by itself with code (before Xlib names Status).
bool ExitedWith(const Platform::ProcessResult& result, int code)
{
    return result.status == Platform::ProcessResult::Status::kExited && result.exitCode == code;
}

} // namespace
} // namespace ZEK::Testing

// Xlib last: its macros (None, Bool, Status, True) break the headers above.
#include <X11/Xlib.h>

namespace ZEK::Testing {
namespace {

// Polls the child until it has ended; false when it is still running after
// the deadline (it is killed then).
bool Ends(Platform::ChildProcess& child)
{
    if (ZEK::Test::Eventually([&] { return child.Poll(); })) {
        return true;
    }
    child.Kill();
    return false;
}

TEST(SkinEditorToolGui, ShowsTheDescriptionsMainWindowAndEndsWhenItCloses)
{
    Platform::ChildProcess tool({SKIN_EDITOR_PROGRAM, ZEK_SKIN_EDITOR_FIXTURES "/EditorHost"}, false);
    ZEK::Test::XConnection x;
    const ZEK::Test::XErrorTrap trap(x);
    ZEK::Test::XWindowId window = 0;
    // The pid of the child: ChildProcess keeps it to itself, so the window is
    // found by the one program that runs on this server besides ourselves.
    ASSERT_TRUE(ZEK::Test::Eventually([&] {
        window = ZEK::Test::FindWindowBelow(x, x.Root(), [&](ZEK::Test::XWindowId candidate) {
            const auto owner = ZEK::Test::ReadProperty(x, candidate, "_NET_WM_PID");
            XWindowAttributes attributes{};
            return owner && !owner->values.empty() && static_cast<long>(owner->values.front()) != ::getpid() &&
                   XGetWindowAttributes(x, candidate, &attributes) != 0 && attributes.map_state == IsViewable;
        });
        return window != 0 || tool.Poll();
    }));
    ASSERT_FALSE(tool.HasEnded()) << tool.GetResult().error;
    ZEK::Test::SendWindowManagerProtocol(x, window, "WM_DELETE_WINDOW");
    XSync(x, False);
    ASSERT_TRUE(Ends(tool));
    EXPECT_TRUE(tool.GetResult().Succeeded()) << tool.GetResult().exitCode;
}

TEST(SkinEditorToolGui, AWindowNameTheEditorSkinLacksEndsItWithTwo)
{
    Platform::ChildProcess tool(
        {SKIN_EDITOR_PROGRAM, "--window", "noSuchDialog", ZEK_SKIN_EDITOR_FIXTURES "/EditorHost"}, false);
    ASSERT_TRUE(Ends(tool));
    EXPECT_TRUE(ExitedWith(tool.GetResult(), 2)) << tool.GetResult().exitCode;
}

} // namespace
} // namespace ZEK::Testing
