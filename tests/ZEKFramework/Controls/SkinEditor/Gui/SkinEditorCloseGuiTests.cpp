// The skin-editor program under a window manager (openbox on the test's own
// X server) with real input: the application editor is what the program
// runs, so closing it ends the program with its main window, once the
// editor has asked about edits not exported; answered No (which Return
// presses), the editor stays. A name typed and not yet taken is taken by
// every way of closing, and asked about.
#include "SkinEditorTool.h"

#include "Support/Eventually.h"
#include "Support/Gui/ChildProcess.h"
#include "Support/Gui/ManagedWindow.h"
#include "Support/Gui/WindowManager.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/XTestInput.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>

#include <X11/keysym.h>

namespace ZEK::Testing {
namespace {

namespace fs = std::filesystem;
namespace Gui = ZEK::Test;

// The application name's field in the editor's client area.
constexpr int kNameX = 295;
constexpr int kNameY = 48;
// The caption of the editor's question about edits not exported, by which
// it is found (a dialog program of its own may ask it).
constexpr const char* kQuestionCaption = "Edit Application";

// How many processes the process pid has started that still run (the
// programs that ask its questions among them).
int ChildCount(pid_t pid)
{
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) {
            continue;
        }
        // pid (name) state ppid ...: the name may hold spaces and brackets.
        const std::size_t end = line.rfind(')');
        std::istringstream rest(end == std::string::npos ? std::string() : line.substr(end + 1));
        std::string state;
        pid_t parent = 0;
        count += (rest >> state >> parent) && parent == pid;
    }
    return count;
}

class SkinEditorCloseGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mManager.Start(), "");
        ASSERT_TRUE(StartWithItsEditor(mTool, mX, mSettings, mEditor));
    }
    void TearDown() override
    {
        mTool.Stop();
        fs::remove_all(mSettings);
    }

    // The editor's title, empty once its window is gone.
    std::string EditorTitle()
    {
        const Gui::XErrorTrap trap(mX);
        const auto title = Gui::ReadProperty(mX, mEditor, "_NET_WM_NAME");
        return title ? title->bytes : std::string();
    }

    // Whether the program ended by itself with status 0 (its main window
    // gone with it).
    ::testing::AssertionResult EndsWithZero()
    {
        std::optional<int> status;
        if (!Gui::Eventually([&] { return (status = mTool.Ended()).has_value(); })) {
            return ::testing::AssertionFailure() << "the program still runs; it says:\n" << mTool.Output();
        }
        const std::string end = Gui::ChildProcess::ExitText(*status);
        if (end != Gui::ChildProcess::ExitText(0)) {
            return ::testing::AssertionFailure() << "the program " << end << "; it says:\n" << mTool.Output();
        }
        return ::testing::AssertionSuccess();
    }

    // Closes the editor through its window's close button until it asks
    // its question (a close that comes while the question before is ending
    // is not heard); a failure when it never asks.
    ::testing::AssertionResult CloseUntilAsked()
    {
        if (!Gui::Eventually([&] {
                const Gui::XErrorTrap trap(mX);
                if (Gui::FindViewableWindowNamed(mX, kQuestionCaption) != 0) {
                    return true;
                }
                Gui::SendWindowManagerProtocol(mX, mEditor, "WM_DELETE_WINDOW");
                Gui::Sync(mX);
                return false;
            })) {
            return ::testing::AssertionFailure() << "no question; the program says:\n" << mTool.Output();
        }
        return ::testing::AssertionSuccess();
    }

    // Waits for the editor's question, gives it the keyboard and answers it
    // with keys; a failure when no question came or it stayed.
    ::testing::AssertionResult AnswerQuestion(Gui::XTestInput& input, std::initializer_list<unsigned long> keys)
    {
        Gui::XWindowId box = 0;
        if (!Gui::Eventually([&] {
                const Gui::XErrorTrap trap(mX);
                return (box = Gui::FindViewableWindowNamed(mX, kQuestionCaption)) != 0;
            })) {
            return ::testing::AssertionFailure() << "no question; the program says:\n" << mTool.Output();
        }
        if (!Gui::Eventually([&] {
                const Gui::XErrorTrap trap(mX);
                input.Focus(box);
                Gui::Sync(mX);
                return Gui::FocusedWindow(mX) == box;
            })) {
            return ::testing::AssertionFailure() << "the question did not take the keyboard";
        }
        // Its program has dealt with its showing (the focus on its default
        // button among it) before the key comes.
        if (!Gui::WaitUntilSettled(box)) {
            return ::testing::AssertionFailure() << "the question did not settle";
        }
        for (const unsigned long key : keys) {
            input.TapKey(key);
        }
        if (!Gui::Eventually([&] {
                const Gui::XErrorTrap trap(mX);
                return Gui::FindViewableWindowNamed(mX, kQuestionCaption) == 0;
            })) {
            return ::testing::AssertionFailure() << "the question stayed";
        }
        return ::testing::AssertionSuccess();
    }

    // Clicks into the application's name field and types an "x" after the
    // name, neither Return nor Tab pressed.
    ::testing::AssertionResult TypeAfterTheName(Gui::XTestInput& input)
    {
        if (!input.MoveTo(mEditor, kNameX, kNameY)) {
            return ::testing::AssertionFailure() << "the name field is not on the screen";
        }
        input.Click();
        Gui::Sync(mX);
        if (!Gui::WaitUntilSettled(mEditor)) {
            return ::testing::AssertionFailure() << "the editor did not settle";
        }
        input.TapKey(XK_End);
        input.TapKey(XK_x);
        return ::testing::AssertionSuccess();
    }

    Gui::WindowManager mManager;
    const fs::path mSettings = fs::temp_directory_path() / ("skin-editor-close-" + std::to_string(::getpid()));
    Gui::ChildProcess mTool;
    Gui::XConnection mX;
    Gui::XWindowId mEditor = 0;
};

// The ways a person closes the editor.
struct CloseWay {
    const char* name;
    std::function<void(Gui::XConnection&, Gui::XTestInput&, Gui::XWindowId)> close;
};

const CloseWay kCloseWays[] = {
    {"Escape",
     [](Gui::XConnection& x, Gui::XTestInput& input, Gui::XWindowId editor) {
         // A click on the name field's label gives the editor the keyboard.
         input.MoveTo(editor, 20, kNameY);
         input.Click();
         Gui::Sync(x);
         Gui::WaitUntilSettled(editor);
         input.TapKey(XK_Escape);
     }},
    {"CloseButton", [](Gui::XConnection& x, Gui::XTestInput&,
                       Gui::XWindowId editor) { Gui::SendWindowManagerProtocol(x, editor, "WM_DELETE_WINDOW"); }},
};

class SkinEditorCloseWayGui : public SkinEditorCloseGui, public ::testing::WithParamInterface<CloseWay> {};

TEST_P(SkinEditorCloseWayGui, ClosingTheEditorWithNothingToExportEndsTheProgram)
{
    Gui::XTestInput input(mX);
    GetParam().close(mX, input, mEditor);
    Gui::Sync(mX);
    EXPECT_TRUE(EndsWithZero());
}

INSTANTIATE_TEST_SUITE_P(Ways, SkinEditorCloseWayGui, ::testing::ValuesIn(kCloseWays),
                         [](const ::testing::TestParamInfo<CloseWay>& info) { return std::string(info.param.name); });

TEST_F(SkinEditorCloseGui, WithTheApplicationRenamedTheEditorAsksNoKeepsItAndYesEndsTheProgram)
{
    // The application renamed: an edit not exported.
    Gui::XTestInput input(mX);
    ASSERT_TRUE(TypeAfterTheName(input));
    input.TapKey(XK_Tab);
    ASSERT_TRUE(Gui::Eventually([&] { return EditorTitle() == "Edit Application: EditorHostx(*)"; })) << EditorTitle();

    // Closed, it asks; closed again meanwhile, it does not ask twice; No
    // keeps the editor and the program.
    ASSERT_TRUE(CloseUntilAsked());
    Gui::SendWindowManagerProtocol(mX, mEditor, "WM_DELETE_WINDOW");
    Gui::Sync(mX);
    ASSERT_TRUE(Gui::WaitUntilSettled(mEditor));
    EXPECT_EQ(ChildCount(mTool.Pid()), 1) << "one question asked";
    ASSERT_TRUE(AnswerQuestion(input, {XK_Escape}));
    EXPECT_TRUE(Gui::WaitUntilSettled(mEditor));
    EXPECT_EQ(EditorTitle(), "Edit Application: EditorHostx(*)");
    EXPECT_FALSE(mTool.Ended().has_value()) << mTool.Output();

    // Closed again and answered Yes (No has the keyboard first: Tab moves
    // it on), it ends the program.
    ASSERT_TRUE(CloseUntilAsked());
    ASSERT_TRUE(AnswerQuestion(input, {XK_Tab, XK_Return}));
    EXPECT_TRUE(EndsWithZero()) << "the editor: " << EditorTitle();
}

// The ways a person ends the editor with the keyboard still in the name
// field, and the running window.
const CloseWay kTypedCloseWays[] = {
    {"CloseBox", [](Gui::XConnection& x, Gui::XTestInput&,
                    Gui::XWindowId editor) { Gui::SendWindowManagerProtocol(x, editor, "WM_DELETE_WINDOW"); }},
    {"Escape", [](Gui::XConnection&, Gui::XTestInput& input, Gui::XWindowId) { input.TapKey(XK_Escape); }},
    {"AltF4", [](Gui::XConnection&, Gui::XTestInput& input, Gui::XWindowId) { input.TapKey(XK_F4, Gui::kAlt); }},
    {"CloseButton",
     [](Gui::XConnection& x, Gui::XTestInput& input, Gui::XWindowId editor) {
         // The Close button at the bottom right.
         const Gui::PixelRect client = Gui::ClientArea(x, editor);
         input.MoveTo(editor, client.width - 50, client.height - 24);
         input.Click();
     }},
    {"RunningWindowsCloseBox",
     [](Gui::XConnection& x, Gui::XTestInput&, Gui::XWindowId editor) {
         const auto pid = Gui::ReadProperty(x, editor, "_NET_WM_PID");
         const Gui::XWindowId running =
             pid ? FindFramedWindow(x, static_cast<pid_t>(pid->values.front()), "", editor) : 0;
         ASSERT_NE(running, 0u) << "no running window";
         Gui::SendWindowManagerProtocol(x, running, "WM_DELETE_WINDOW");
     }},
};

class SkinEditorTypedCloseGui : public SkinEditorCloseGui, public ::testing::WithParamInterface<CloseWay> {};

TEST_P(SkinEditorTypedCloseGui, ANameTypedWithoutReturnIsTakenAndAskedAboutWithNoAnsweringReturn)
{
    // The name typed on, neither Return nor Tab pressed.
    Gui::XTestInput input(mX);
    ASSERT_TRUE(TypeAfterTheName(input));
    Gui::Sync(mX);
    ASSERT_TRUE(Gui::WaitUntilSettled(mEditor));
    ASSERT_EQ(EditorTitle(), "Edit Application: EditorHost");

    GetParam().close(mX, input, mEditor);
    Gui::Sync(mX);
    // Asked about the name; Return answers No, which keeps the editor with
    // the name taken.
    ASSERT_TRUE(AnswerQuestion(input, {XK_Return})) << "the editor: " << EditorTitle();
    EXPECT_TRUE(Gui::WaitUntilSettled(mEditor));
    EXPECT_EQ(EditorTitle(), "Edit Application: EditorHostx(*)");
    EXPECT_FALSE(mTool.Ended().has_value()) << mTool.Output();
}

INSTANTIATE_TEST_SUITE_P(Ways, SkinEditorTypedCloseGui, ::testing::ValuesIn(kTypedCloseWays),
                         [](const ::testing::TestParamInfo<CloseWay>& info) { return std::string(info.param.name); });

} // namespace
} // namespace ZEK::Testing
