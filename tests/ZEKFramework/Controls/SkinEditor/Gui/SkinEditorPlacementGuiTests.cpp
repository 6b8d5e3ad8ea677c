// The skin-editor tool's windows under a window manager that decorates them
// (openbox on the test's own X server): on a first start, with no settings
// yet, the application editor it opens over the main window lies wholly in
// the work area, its title bar on the screen. (The main window is placed as
// the updater's, which the updater's own tests cover.)
#include "SkinEditorTool.h"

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

namespace ZEK::Testing {
namespace {

namespace fs = std::filesystem;
namespace Gui = ZEK::Test;

TEST(SkinEditorPlacementGui, OnAFirstStartTheApplicationEditorLiesWhollyInTheWorkArea)
{
    Gui::WindowManager manager;
    ASSERT_EQ(manager.Start(), "");
    const fs::path settings = fs::temp_directory_path() / ("skin-editor-placement-" + std::to_string(::getpid()));
    Gui::ChildProcess tool;
    Gui::XConnection x;
    Gui::XWindowId editor = 0;
    ASSERT_TRUE(StartWithItsEditor(tool, x, settings, editor));

    const Gui::PixelRect work = Gui::WorkArea(x);
    const Gui::PixelRect frame = Gui::FrameArea(x, editor);
    ASSERT_GT(Gui::ClientArea(x, editor).y, frame.y) << "a title bar above the client area";
    EXPECT_TRUE(Gui::LiesInside(frame, work)) << frame << " in " << work;

    // The editor has nothing to export: closing the main window ends it all.
    const Gui::XWindowId main = FindFramedWindow(x, tool.Pid(), "", editor);
    ASSERT_NE(main, 0u);
    Gui::SendWindowManagerProtocol(x, main, "WM_DELETE_WINDOW");
    Gui::Sync(x);
    EXPECT_TRUE(Gui::Eventually([&] { return tool.Ended().has_value(); })) << tool.Output();
    fs::remove_all(settings);
}

} // namespace
} // namespace ZEK::Testing
