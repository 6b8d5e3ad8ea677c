// The skin-editor tool on the program's own X server: it shows the
// description's main window and the application editor, and ends when the
// main window is closed; a window name the editor skin lacks ends it with 2.

#include "Support/Eventually.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/XTestInput.h"

#include "Platform/Process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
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
#include <X11/keysym.h>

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

// A window of the tool (the one program on this server besides ourselves)
// that is shown and whose title does or does not begin with prefix.
ZEK::Test::XWindowId FindToolWindow(ZEK::Test::XConnection& x, const std::string& prefix, bool withPrefix)
{
    return ZEK::Test::FindWindowBelow(x, x.Root(), [&](ZEK::Test::XWindowId candidate) {
        const auto owner = ZEK::Test::ReadProperty(x, candidate, "_NET_WM_PID");
        XWindowAttributes attributes{};
        if (!owner || owner->values.empty() || static_cast<long>(owner->values.front()) == ::getpid() ||
            XGetWindowAttributes(x, candidate, &attributes) == 0 || attributes.map_state != IsViewable) {
            return false;
        }
        const auto title = ZEK::Test::ReadProperty(x, candidate, "_NET_WM_NAME");
        return (title && title->bytes.starts_with(prefix)) == withPrefix;
    });
}

TEST(SkinEditorToolGui, OpensTheApplicationEditorBesideTheMainWindowAndEndsWhenTheMainWindowCloses)
{
    Platform::ChildProcess tool({SKIN_EDITOR_PROGRAM, ZEK_SKIN_EDITOR_FIXTURES "/EditorHost"}, false);
    ZEK::Test::XConnection x;
    const ZEK::Test::XErrorTrap trap(x);
    const std::string editorTitle = "Edit Application: EditorHost";
    ZEK::Test::XWindowId editor = 0;
    ZEK::Test::XWindowId window = 0;
    ASSERT_TRUE(ZEK::Test::Eventually([&] {
        editor = FindToolWindow(x, editorTitle, true);
        window = FindToolWindow(x, "Edit Application", false);
        return (editor != 0 && window != 0) || tool.Poll();
    }));
    ASSERT_FALSE(tool.HasEnded()) << tool.GetResult().error;
    // The editor has nothing to export: closing the main window ends it all.
    ZEK::Test::SendWindowManagerProtocol(x, window, "WM_DELETE_WINDOW");
    XSync(x, False);
    ASSERT_TRUE(Ends(tool));
    EXPECT_TRUE(tool.GetResult().Succeeded()) << tool.GetResult().exitCode;
}

TEST(SkinEditorToolGui, APanelOpenedOnItsOwnGetsAWindowOfItsSizeTitledWithItsClass)
{
    const std::string panel = "Framework.ControlEditorDialog.LayoutEditPanel.PositionPanel";
    Platform::ChildProcess tool({SKIN_EDITOR_PROGRAM, "--window", panel, ZEK_SKIN_EDITOR_FIXTURES "/EditorHost"},
                                false);
    ZEK::Test::XConnection x;
    const ZEK::Test::XErrorTrap trap(x);
    ZEK::Test::XWindowId window = 0;
    ASSERT_TRUE(ZEK::Test::Eventually([&] {
        window = FindToolWindow(x, panel, true);
        return window != 0 || tool.Poll();
    }));
    ASSERT_FALSE(tool.HasEnded()) << tool.GetResult().error;
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(x, window, &attributes), 0);
    // The panel's fields reach 376 pixels across and about 100 down; the
    // window they were made in was 640 x 480.
    EXPECT_GE(attributes.width, 376);
    EXPECT_LT(attributes.width, 420);
    EXPECT_GE(attributes.height, 100);
    EXPECT_LT(attributes.height, 160);
    tool.Kill();
}

TEST(SkinEditorToolGui, AFolderWithoutADescriptionIsReportedInABoxThatEndsItWithOneWhenClosed)
{
    Platform::ChildProcess tool({SKIN_EDITOR_PROGRAM, "/nonexistent/description"}, false);
    ZEK::Test::XConnection x;
    ZEK::Test::XTestInput keyboard(x);
    // The box may go between a look-up and the key.
    const ZEK::Test::XErrorTrap trap(x);
    ZEK::Test::XWindowId box = 0;
    ASSERT_TRUE(ZEK::Test::Eventually([&] {
        box = ZEK::Test::FindWindowBelow(x, x.Root(), [&](ZEK::Test::XWindowId window) {
            const auto name = ZEK::Test::ReadProperty(x, window, "WM_NAME");
            XWindowAttributes attributes{};
            return name && name->bytes == "Skin Editor" && XGetWindowAttributes(x, window, &attributes) != 0 &&
                   attributes.map_state == IsViewable;
        });
        return box != 0 || tool.Poll();
    }));
    ASSERT_NE(box, 0u) << "no box; the tool ended with " << tool.GetResult().exitCode;
    EXPECT_FALSE(tool.HasEnded()) << "the tool waits for the person";
    // Return closes it: a key typed while the box is still being mapped may
    // be lost, so it is typed until the tool has ended.
    ASSERT_TRUE(ZEK::Test::Eventually([&] {
        keyboard.Focus(box);
        keyboard.TapKey(XK_Return);
        XSync(x, False);
        const auto retry = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (!tool.Poll() && std::chrono::steady_clock::now() < retry) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return tool.HasEnded();
    }));
    EXPECT_TRUE(ExitedWith(tool.GetResult(), 1)) << tool.GetResult().exitCode;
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
