// The skin-editor tool's windows under a window manager that decorates them
// (openbox on the test's own X server): on a first start, with no settings
// yet, the application editor it opens over the main window lies wholly in
// the work area, its title bar on the screen. (The main window is placed as
// the updater's, which the updater's own tests cover.)
#include "Support/Eventually.h"
#include "Support/Gui/ChildProcess.h"
#include "Support/Gui/ManagedWindow.h"
#include "Support/Gui/Pixels.h"
#include "Support/Gui/WindowManager.h"
#include "Support/Gui/XConnection.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

// Xlib last: its macros (None, Bool, Status, True) break the headers above.
#include <X11/Xlib.h>

namespace ZEK::Testing {
namespace {

namespace fs = std::filesystem;
namespace Gui = ZEK::Test;

// A stretch of the editor's background, between its lists and fields
// (client coordinates): painted once the editor has drawn itself.
constexpr Gui::PixelRect kEditorBackground{180, 350, 20, 10};
constexpr std::uint32_t kEditorBackgroundColour = 0xEEF1F5;

std::string Text(const Gui::PixelRect& rect)
{
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + " " + std::to_string(rect.width) + "x" +
           std::to_string(rect.height);
}

// A viewable window of the process that the window manager framed (it
// carries WM_STATE): the one whose title begins with prefix, or without a
// prefix any but other; 0 for none.
Gui::XWindowId FindFramedWindow(Gui::XConnection& x, pid_t pid, const std::string& prefix, Gui::XWindowId other = 0)
{
    return Gui::FindWindowBelow(x, x.Root(), [&](Gui::XWindowId candidate) {
        const auto owner = Gui::ReadProperty(x, candidate, "_NET_WM_PID");
        const auto title = Gui::ReadProperty(x, candidate, "_NET_WM_NAME");
        XWindowAttributes attributes{};
        return candidate != other && owner && !owner->values.empty() &&
               static_cast<pid_t>(owner->values.front()) == pid &&
               (prefix.empty() || (title && title->bytes.starts_with(prefix))) &&
               Gui::ReadProperty(x, candidate, "WM_STATE").has_value() &&
               XGetWindowAttributes(x, candidate, &attributes) && attributes.map_state == IsViewable;
    });
}
// Any such window but other.
Gui::XWindowId FindFramedWindow(Gui::XConnection& x, pid_t pid, Gui::XWindowId other)
{
    return FindFramedWindow(x, pid, "", other);
}

TEST(SkinEditorPlacementGui, OnAFirstStartTheApplicationEditorLiesWhollyInTheWorkArea)
{
    Gui::WindowManager manager;
    ASSERT_EQ(manager.Start(), "");
    const fs::path settings = fs::temp_directory_path() / ("skin-editor-placement-" + std::to_string(::getpid()));
    fs::remove_all(settings);
    Gui::ChildProcess tool;
    ASSERT_EQ(tool.Start({SKIN_EDITOR_PROGRAM, ZEK_SKIN_EDITOR_FIXTURES "/EditorHost"}, "skin-editor",
                         {"XDG_CONFIG_HOME=" + settings.string()}),
              "");
    Gui::XConnection x;
    Gui::XWindowId editor = 0;
    ASSERT_TRUE(Gui::Eventually([&] {
        const Gui::XErrorTrap trap(x);
        editor = FindFramedWindow(x, tool.Pid(), "Edit Application: EditorHost");
        return (editor != 0 &&
                Gui::IsSolidColour(x, editor, kEditorBackground, Gui::Rgb::FromHex(kEditorBackgroundColour))) ||
               tool.Ended();
    })) << tool.Output();
    ASSERT_TRUE(tool.Running()) << tool.Output();
    ASSERT_TRUE(Gui::WaitUntilSettled(editor));

    const Gui::PixelRect work = Gui::WorkArea(x);
    const Gui::PixelRect frame = Gui::FrameArea(x, editor);
    ASSERT_GT(Gui::ClientArea(x, editor).y, frame.y) << "a title bar above the client area";
    EXPECT_TRUE(Gui::LiesInside(frame, work)) << Text(frame) << " in " << Text(work);

    // The editor has nothing to export: closing the main window ends it all.
    const Gui::XWindowId main = FindFramedWindow(x, tool.Pid(), editor);
    ASSERT_NE(main, 0u);
    Gui::SendWindowManagerProtocol(x, main, "WM_DELETE_WINDOW");
    XSync(x, False);
    EXPECT_TRUE(Gui::Eventually([&] { return tool.Ended().has_value(); })) << tool.Output();
    fs::remove_all(settings);
}

} // namespace
} // namespace ZEK::Testing
