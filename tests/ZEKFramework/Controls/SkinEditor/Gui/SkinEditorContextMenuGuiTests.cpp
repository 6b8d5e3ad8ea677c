// The skin-editor program under a window manager (openbox on the test's own
// X server) with real input: a right click on a row of the application
// editor's top-level controls opens the menu at the pointer, and its first
// item opens the control editor of that row's control in a window of its
// own.
#include "Support/Eventually.h"
#include "Support/Gui/ChildProcess.h"
#include "Support/Gui/ManagedWindow.h"
#include "Support/Gui/Pixels.h"
#include "Support/Gui/WindowManager.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/XTestInput.h"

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

// The application editor's first row of top-level controls, in its client
// area: the list of the children page lies at (492, 392), its rows under
// its 22 pixel header, 20 pixels high; the description has one control, so
// the list is empty below its first row.
constexpr int kRowX = 560;
constexpr int kRowY = 392 + 22 + 10;
// The start of the menu's first row (24 pixels high, its text further in)
// where it reaches below the list's first row.
constexpr Gui::PixelRect kMenuRow{kRowX + 2, kRowY + 12, 8, 10};
// The editor's background, painted once it has drawn itself.
constexpr Gui::PixelRect kEditorBackground{180, 350, 20, 10};
constexpr std::uint32_t kEditorBackgroundColour = 0xEEF1F5;
// A menu row under the pointer.
constexpr std::uint32_t kMenuRowHighlighted = 0xCFE0F7;

// A viewable, framed window of the process whose title begins with prefix;
// 0 for none.
Gui::XWindowId FindFramedWindow(Gui::XConnection& x, pid_t pid, const std::string& prefix)
{
    return Gui::FindWindowBelow(x, x.Root(), [&](Gui::XWindowId candidate) {
        const auto owner = Gui::ReadProperty(x, candidate, "_NET_WM_PID");
        const auto title = Gui::ReadProperty(x, candidate, "_NET_WM_NAME");
        XWindowAttributes attributes{};
        return owner && !owner->values.empty() && static_cast<pid_t>(owner->values.front()) == pid && title &&
               title->bytes.starts_with(prefix) && Gui::ReadProperty(x, candidate, "WM_STATE").has_value() &&
               XGetWindowAttributes(x, candidate, &attributes) && attributes.map_state == IsViewable;
    });
}

TEST(SkinEditorContextMenuGui, ARightClickedRowsMenuOpensAtThePointerAndItsItemOpensThatControlsEditor)
{
    Gui::WindowManager manager;
    ASSERT_EQ(manager.Start(), "");
    const fs::path settings = fs::temp_directory_path() / ("skin-editor-menu-" + std::to_string(::getpid()));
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
               tool.Ended().has_value();
    })) << tool.Output();
    ASSERT_TRUE(tool.Running()) << tool.Output();
    ASSERT_TRUE(Gui::WaitUntilSettled(editor));

    // The pointer rests on the menu's first row: it is highlighted where the
    // empty list was.
    const auto menuShown = [&] {
        return Gui::IsSolidColour(x, editor, kMenuRow, Gui::Rgb::FromHex(kMenuRowHighlighted));
    };
    ASSERT_FALSE(menuShown());
    Gui::XTestInput input(x);
    ASSERT_TRUE(input.MoveTo(editor, kRowX, kRowY));
    input.Click(3);
    ASSERT_TRUE(Gui::WaitUntilSettled(editor));
    ASSERT_TRUE(input.MoveTo(editor, kRowX + 10, kRowY + 10));
    EXPECT_TRUE(Gui::Eventually([&] { return menuShown() || tool.Ended().has_value(); }));
    EXPECT_TRUE(menuShown());

    // Its first row, clicked, opens the control editor of the row's control.
    input.Click();
    Gui::XWindowId controlEditor = 0;
    EXPECT_TRUE(Gui::Eventually([&] {
        const Gui::XErrorTrap trap(x);
        controlEditor = FindFramedWindow(x, tool.Pid(), "ROOT : Framework.Panel : mainControl");
        return controlEditor != 0 || tool.Ended().has_value();
    })) << tool.Output();
    EXPECT_NE(controlEditor, 0u);
    EXPECT_TRUE(tool.Running()) << tool.Output();
    tool.Stop();
    fs::remove_all(settings);
}

} // namespace
} // namespace ZEK::Testing
