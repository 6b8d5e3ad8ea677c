// The skin-editor tool on the program's own X server: it shows the
// description's main window and the application editor, and ends when the
// main window is closed; a window name the editor skin lacks ends it with 2.

#include "Support/Eventually.h"
#include "Support/Gui/ChildProcess.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/XTestInput.h"

#include "Platform/Process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <X11/keysym.h>

namespace ZEK::Testing {
namespace {

// Whether the program ended by itself with code.
bool ExitedWith(const Platform::ProcessResult& result, int code)
{
    return result.status == Platform::ProcessResult::Status::kExited && result.exitCode == code;
}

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
        if (!owner || owner->values.empty() || static_cast<long>(owner->values.front()) == ::getpid() ||
            !ZEK::Test::IsWindowViewable(x, candidate)) {
            return false;
        }
        const auto title = ZEK::Test::ReadProperty(x, candidate, "_NET_WM_NAME");
        return (title && title->bytes.starts_with(prefix)) == withPrefix;
    });
}

// The box the editor's start shows, once it is on screen; 0 when the tool
// ended first (status then says how).
ZEK::Test::XWindowId WaitForStartBox(ZEK::Test::XConnection& x, ZEK::Test::ChildProcess& tool,
                                     std::optional<int>& status)
{
    ZEK::Test::XWindowId box = 0;
    ZEK::Test::Eventually([&] {
        box = ZEK::Test::FindViewableWindowNamed(x, "Skin Editor");
        return box != 0 || (status = tool.Ended()).has_value();
    });
    return box;
}

// Closes the box with Return: a key typed while the box is still being
// mapped may be lost, so it is typed until the box has gone or the tool has
// ended (status then says how).
bool CloseWithReturn(ZEK::Test::XConnection& x, ZEK::Test::XWindowId box, ZEK::Test::ChildProcess& tool,
                     std::optional<int>& status)
{
    ZEK::Test::XTestInput keyboard(x);
    return ZEK::Test::Eventually([&] {
        keyboard.Focus(box);
        keyboard.TapKey(XK_Return);
        ZEK::Test::Sync(x);
        const auto retry = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (ZEK::Test::IsWindowViewable(x, box) && !(status = tool.Ended()) &&
               std::chrono::steady_clock::now() < retry) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return !ZEK::Test::IsWindowViewable(x, box) || status.has_value();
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
    ZEK::Test::Sync(x);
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
    const std::optional<ZEK::Test::XWindowState> state = ZEK::Test::WindowState(x, window);
    ASSERT_TRUE(state);
    // The panel's fields reach 376 pixels across and about 100 down; the
    // window they were made in was 640 x 480.
    EXPECT_GE(state->width, 376);
    EXPECT_LT(state->width, 420);
    EXPECT_GE(state->height, 100);
    EXPECT_LT(state->height, 160);
    tool.Kill();
}

TEST(SkinEditorToolGui, AStartThatFailsIsReportedInABoxThatEndsItWithOneWhenClosed)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("skin-editor-tool-gui-" + std::to_string(::getpid()));
    // A description whose one skin has no main control.
    std::filesystem::create_directories(folder / "bare");
    std::ofstream(folder / "bare" / "Application.dsc") << R"({"skins": [{"name": "Bare", "subControls": []}]})";
    const struct {
        std::string description;
        std::string says; // everything the program writes: one line
    } cases[] = {
        {"/nonexistent/description",
         "skin-editor: no application description could be loaded from the folder \"/nonexistent/description\": "
         "Application.dsc is neither in /nonexistent/description nor in /nonexistent/description/AppSkins: "
         "/nonexistent/description does not exist.\n"},
        {(folder / "bare").string(),
         "skin-editor: the editor could not start: the skin \"Bare\" of the description \"" +
             (folder / "bare" / "Application.dsc").string() +
             "\" has no top-level control \"mainControl\", which the main window is made "
             "from.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        ZEK::Test::ChildProcess tool;
        ASSERT_EQ(tool.Start({SKIN_EDITOR_PROGRAM, c.description}, "skin-editor",
                             {"XDG_CONFIG_HOME=" + (folder / "settings").string()}),
                  "");
        ZEK::Test::XConnection x;
        // The box may go between a look-up and the key.
        const ZEK::Test::XErrorTrap trap(x);
        std::optional<int> status;
        const ZEK::Test::XWindowId box = WaitForStartBox(x, tool, status);
        ASSERT_NE(box, 0u) << "no box; the tool says:\n" << tool.Output();
        ASSERT_TRUE(CloseWithReturn(x, box, tool, status));
        ASSERT_TRUE(ZEK::Test::Eventually([&] { return status || (status = tool.Ended()).has_value(); }));
        EXPECT_EQ(ZEK::Test::ChildProcess::ExitText(*status), ZEK::Test::ChildProcess::ExitText(1 << 8));
        EXPECT_EQ(tool.Output(), c.says);
    }
    std::filesystem::remove_all(folder);
}

// A description the updater cannot start from (a child its main control
// needs missing) or whose image cannot be had opens in the editor, where it
// is mended: one line each on standard error, and one box that says it all
// before the editor's windows open; Return closes the box, and the editor
// goes on. A main window size the window system cannot make ends the start,
// in a line and a box.
TEST(SkinEditorToolGui, ADescriptionTheUpdaterCannotStartFromIsSaidInABoxAndTheEditorOpensIt)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("skin-editor-tool-warning-" + std::to_string(::getpid()));
    const std::filesystem::path updater(ZEK_UPDATER_SKIN_FOLDER);
    const auto tree = [&](const char* name, const std::function<void(nlohmann::json&)>& edit,
                          const std::string& image) {
        const std::filesystem::path root = folder / name;
        std::filesystem::create_directories(root / "AppSkins");
        std::filesystem::create_directories(root / "Images");
        nlohmann::json description = nlohmann::json::parse(std::ifstream(updater / "Application.dsc"));
        edit(description);
        std::ofstream(root / "AppSkins" / "Application.dsc") << description.dump(1, '\t');
        if (image.empty()) {
            std::filesystem::copy_file(updater / "Images" / "Corners.png", root / "Images" / "Corners.png");
        } else {
            std::ofstream(root / "Images" / "Corners.png") << image;
        }
        return root;
    };
    const auto withoutExit = [](nlohmann::json& description) {
        for (nlohmann::json& control : description["controls"]) {
            if (control["class"] == "Brannix.MainControl") {
                nlohmann::json& children = control["subControls"];
                children.erase(
                    std::remove_if(children.begin(), children.end(),
                                   [](const nlohmann::json& child) { return child["name"] == "buttonExit"; }),
                    children.end());
            }
        }
    };
    const auto wide = [](nlohmann::json& description) {
        description["skins"][0]["subControls"][0]["layout"]["xPlacement"]["size"]["absOffset"] = 40000;
    };
    const auto file = [&](const char* name) { return (folder / name / "AppSkins" / "Application.dsc").string(); };
    const struct {
        std::filesystem::path root;
        bool opens;
        std::string says; // everything the program writes
    } cases[] = {
        {tree("no-exit", withoutExit, ""), true,
         "skin-editor: the application cannot start from this description: the control \"Skin1/mainControl\" of the "
         "description \"" +
             file("no-exit") +
             "\" has no child control \"buttonExit\" of the class \"Framework.Button\", which its class "
             "\"Brannix.MainControl\" needs.\n"},
        {tree(
             "text-image", [](nlohmann::json&) {}, "hello\n"),
         true,
         "skin-editor: the image \"" + (folder / "text-image" / "Images" / "Corners.png").string() +
             "\" of the description \"" + file("text-image") +
             "\" cannot be used: it is no PNG image (the part \"P.cornerBL.button\" and 31 other parts are drawn from "
             "it); the editor draws those parts without it.\n"},
        {tree("wide", wide, ""), false,
         "skin-editor: the editor could not start: the control \"Skin1/mainControl\" of the description \"" +
             file("wide") +
             "\" is 40000 x 630 pixels, a size the window system cannot make for the main window: a window is 1 to "
             "16384 pixels wide and 1 to 16384 pixels high.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root.string());
        ZEK::Test::ChildProcess tool;
        ASSERT_EQ(tool.Start({SKIN_EDITOR_PROGRAM}, "skin-editor",
                             {"XDG_CONFIG_HOME=" + (folder / "settings").string(),
                              "ZEK_SKIN_SOURCE_FOLDER=" + c.root.string()}),
                  "");
        ZEK::Test::XConnection x;
        const ZEK::Test::XErrorTrap trap(x);
        std::optional<int> status;
        const ZEK::Test::XWindowId box = WaitForStartBox(x, tool, status);
        ASSERT_NE(box, 0u) << "no box; the tool says:\n" << tool.Output();
        // No window of the editor before the box is closed.
        EXPECT_EQ(FindToolWindow(x, "Edit Application", true), 0u);
        ASSERT_TRUE(CloseWithReturn(x, box, tool, status));
        if (c.opens) {
            EXPECT_TRUE(ZEK::Test::Eventually([&] { return FindToolWindow(x, "Edit Application", true) != 0; }))
                << tool.Output();
            EXPECT_FALSE(tool.Ended().has_value());
            EXPECT_EQ(tool.Output(), c.says);
            tool.Stop();
        } else {
            ASSERT_TRUE(ZEK::Test::Eventually([&] { return status || (status = tool.Ended()).has_value(); }));
            EXPECT_EQ(ZEK::Test::ChildProcess::ExitText(*status), ZEK::Test::ChildProcess::ExitText(1 << 8));
            EXPECT_EQ(tool.Output(), c.says);
        }
    }
    std::filesystem::remove_all(folder);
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
