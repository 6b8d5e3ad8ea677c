// The skin-editor program under a window manager (openbox on the test's own
// X server) with a skin index stored by an earlier run: one that names no
// skin of the description, or the editor's own skin (it has no main window),
// never stops a start; the editor opens with the first skin, says so in one
// line and stores the index it used.
#include "SkinEditorTool.h"

#include "Support/Eventually.h"
#include "Support/Gui/ChildProcess.h"
#include "Support/Gui/WindowManager.h"
#include "Support/Gui/XConnection.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace ZEK::Testing {
namespace {

namespace fs = std::filesystem;
namespace Gui = ZEK::Test;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// How many times text holds part.
std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

TEST(SkinEditorStoredSkinGui, AStoredSkinIndexThatCannotStartTheEditorGivesWayToTheFirstSkinAndIsReplaced)
{
    Gui::WindowManager manager;
    ASSERT_EQ(manager.Start(), "");
    Gui::XConnection x;
    const fs::path settings = fs::temp_directory_path() / ("skin-editor-stored-skin-" + std::to_string(::getpid()));
    const fs::path file = settings / "ZEK Software" / "Skin Editor" / "UserSettings.ini";
    // EditorHost has one skin, "Skin1"; the editor's own skin follows it.
    const std::string first = ": the program starts with the first skin, \"Skin1\".\n";
    const struct {
        const char* stored; // the value of CurrentSkinIndex in the settings file
        std::string says;   // the one line about it; none when empty
    } cases[] = {
        {"<integer>1</integer>",
         "The stored skin index 1 names the skin \"Framework.Skinning\", which has no top-level control "
         "\"mainControl\" to make the main window from" +
             first},
        {"<integer>2</integer>", "The stored skin index 2 names no skin of the description (it has 2)" + first},
        {"<integer>7</integer>", "The stored skin index 7 names no skin of the description (it has 2)" + first},
        {"<integer>-1</integer>", "The stored skin index -1 names no skin of the description (it has 2)" + first},
        {"<string>garbage</string>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        fs::remove_all(settings);
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                               "<key>Application</key><string>Skin Editor</string>\n<key>1_0_0</key><dict>"
                            << "<key>CurrentSkinIndex</key>" << c.stored << "</dict>\n</dict>\n</plist>\n";
        Gui::ChildProcess tool;
        Gui::XWindowId editor = 0;
        ASSERT_TRUE(StartWithItsEditor(tool, x, settings, editor, true));
        Gui::XWindowId window = 0;
        ASSERT_TRUE(Gui::Eventually([&] {
            const Gui::XErrorTrap trap(x);
            return (window = FindFramedWindow(x, tool.Pid(), "", editor)) != 0;
        })) << tool.Output();
        // Nothing to export: closing the main window ends the program.
        std::optional<int> status;
        ASSERT_TRUE(Gui::Eventually([&] {
            const Gui::XErrorTrap trap(x);
            Gui::SendWindowManagerProtocol(x, window, "WM_DELETE_WINDOW");
            Gui::Sync(x);
            return (status = tool.Ended()).has_value();
        })) << tool.Output();
        EXPECT_EQ(Gui::ChildProcess::ExitText(*status), Gui::ChildProcess::ExitText(0)) << tool.Output();
        const std::string output = tool.Output();
        EXPECT_EQ(CountOf(output, "The stored skin index"), c.says.empty() ? 0u : 1u) << output;
        if (!c.says.empty()) {
            EXPECT_NE(output.find(c.says), std::string::npos) << output;
        }
        const std::string written = ReadAll(file);
        EXPECT_NE(written.find("<integer>0</integer>"), std::string::npos) << written;
        EXPECT_EQ(written.find(c.stored), std::string::npos) << written;
    }
    fs::remove_all(settings);
}

} // namespace
} // namespace ZEK::Testing
