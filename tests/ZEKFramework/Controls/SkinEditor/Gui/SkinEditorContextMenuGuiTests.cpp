// The skin-editor program under a window manager (openbox on the test's own
// X server) with real input: a right click on a row of the application
// editor's top-level controls opens the menu at the pointer, and its first
// item opens the control editor of that row's control in a window of its
// own.
#include "SkinEditorTool.h"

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
constexpr Gui::PixelRect kFirstMenuRow{kRowX + 2, kRowY + 12, 8, 10};
// A menu row under the pointer.
constexpr std::uint32_t kHighlightedMenuRow = 0xCFE0F7;

TEST(SkinEditorContextMenuGui, ARightClickedRowsMenuOpensAtThePointerAndItsItemOpensThatControlsEditor)
{
    Gui::WindowManager manager;
    ASSERT_EQ(manager.Start(), "");
    const fs::path settings = fs::temp_directory_path() / ("skin-editor-menu-" + std::to_string(::getpid()));
    Gui::ChildProcess tool;
    Gui::XConnection x;
    Gui::XWindowId editor = 0;
    ASSERT_TRUE(StartWithItsEditor(tool, x, settings, editor));

    // The pointer rests on the menu's first row: it is highlighted where the
    // empty list was.
    const auto menuShown = [&] {
        return Gui::IsSolidColour(x, editor, kFirstMenuRow, Gui::Rgb::FromHex(kHighlightedMenuRow));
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
