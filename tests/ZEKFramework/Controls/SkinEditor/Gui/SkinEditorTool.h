// The skin-editor program started under the test's window manager with a
// settings folder of its own, and the framed windows it shows.
#pragma once

#include "Support/Eventually.h"
#include "Support/Gui/ChildProcess.h"
#include "Support/Gui/ManagedWindow.h"
#include "Support/Gui/Pixels.h"
#include "Support/Gui/XConnection.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ZEK::Testing {

// A stretch of the application editor's background, between its lists and
// fields (client coordinates): painted once the editor has drawn itself.
inline constexpr ZEK::Test::PixelRect kEditorBackground{180, 350, 20, 10};
inline constexpr std::uint32_t kEditorBackgroundColour = 0xEEF1F5;

// A viewable window of the process that the window manager framed (it
// carries WM_STATE): the one whose title begins with prefix, or without a
// prefix any but other; 0 for none.
inline ZEK::Test::XWindowId FindFramedWindow(ZEK::Test::XConnection& x, pid_t pid, const std::string& prefix,
                                             ZEK::Test::XWindowId other = 0)
{
    namespace Gui = ZEK::Test;
    return Gui::FindWindowBelow(x, x.Root(), [&](Gui::XWindowId candidate) {
        const auto owner = Gui::ReadProperty(x, candidate, "_NET_WM_PID");
        const auto title = Gui::ReadProperty(x, candidate, "_NET_WM_NAME");
        return candidate != other && owner && !owner->values.empty() &&
               static_cast<pid_t>(owner->values.front()) == pid &&
               (prefix.empty() || (title && title->bytes.starts_with(prefix))) &&
               Gui::ReadProperty(x, candidate, "WM_STATE").has_value() && Gui::IsWindowViewable(x, candidate);
    });
}

// Starts skin-editor with arguments and environment (added to the test's
// own) and waits until its application editor, whose title begins with
// title, is painted and settled; editor is that window.
inline ::testing::AssertionResult StartToolWithItsEditor(ZEK::Test::ChildProcess& tool, ZEK::Test::XConnection& x,
                                                         const std::vector<std::string>& arguments,
                                                         const std::vector<std::string>& environment,
                                                         const std::string& title, ZEK::Test::XWindowId& editor)
{
    namespace Gui = ZEK::Test;
    if (const std::string error = tool.Start(arguments, "skin-editor", environment); !error.empty()) {
        return ::testing::AssertionFailure() << error;
    }
    const bool shown = Gui::Eventually([&] {
        const Gui::XErrorTrap trap(x);
        editor = FindFramedWindow(x, tool.Pid(), title);
        return (editor != 0 &&
                Gui::IsSolidColour(x, editor, kEditorBackground, Gui::Rgb::FromHex(kEditorBackgroundColour))) ||
               tool.Ended().has_value();
    });
    if (!shown || !tool.Running()) {
        return ::testing::AssertionFailure() << "no application editor; the tool says:\n" << tool.Output();
    }
    if (!Gui::WaitUntilSettled(editor)) {
        return ::testing::AssertionFailure() << "the application editor did not settle";
    }
    return ::testing::AssertionSuccess();
}

// Starts skin-editor on the fixture description EditorHost with settings
// (removed first unless keepSettings) as its configuration folder, and waits
// until its application editor is painted and settled; editor is that window.
inline ::testing::AssertionResult StartWithItsEditor(ZEK::Test::ChildProcess& tool, ZEK::Test::XConnection& x,
                                                     const std::filesystem::path& settings,
                                                     ZEK::Test::XWindowId& editor, bool keepSettings = false)
{
    if (!keepSettings) {
        std::filesystem::remove_all(settings);
    }
    return StartToolWithItsEditor(tool, x, {SKIN_EDITOR_PROGRAM, ZEK_SKIN_EDITOR_FIXTURES "/EditorHost"},
                                  {"XDG_CONFIG_HOME=" + settings.string()}, "Edit Application: EditorHost", editor);
}

} // namespace ZEK::Testing
