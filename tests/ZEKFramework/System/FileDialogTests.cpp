// The file dialog over a window of the in-memory window layer: the dialog
// program, scripted, stays open until the test's script answers, and the
// window's loop runs meanwhile. The dialog is tied to the window and opens in
// its folder, an exit while it is open closes it and chooses nothing, and a
// second dialog is refused while one is open.
#include "ZEKFramework/System/FileDialog.h"

#include "Platform/FileDialog.h"
#include "Platform/Window/HeadlessBackend.h"
#include "Support/AnsweredFileDialog.h"
#include "Support/Narrow.h"
#include "Support/StandInApplicationServices.h"
#include "Support/TestApplication.h"
#include "Support/TextFile.h"
#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/FrameworkStrings.h"
#include "ZEKFramework/ControlBase/OSWindow.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/Utilities/DebugOutput.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZEK {
namespace {

namespace Win = Platform::Window;
using Platform::ProcessResult;
using Testing::Narrow;

// Bounds a fault (a loop that never ends); the scripts answer long before.
constexpr int kMostPolls = 1000;

// What the scripted dialog program was started with and does: each look at
// it runs step with the look's number; once answer is set it has ended.
struct Script {
    // One argument list for each start, in order, so the size also tells how many dialogs and
    // questions were opened.
    std::vector<std::vector<std::string>> starts;
    // Runs inside Poll, on the stack of the Show call under test; it may be empty when answer is
    // set beforehand.
    std::function<void(int)> step;
    // Counts on over all dialogs of one script; it starts again only when the script is replaced.
    int polls = 0;
    // Stays set after it was delivered, so a later dialog of the same script ends at its first
    // look unless step puts another answer here first.
    std::optional<ProcessResult> answer;
    bool closed = false;
};

class HeldDialog final : public Platform::IRunningFileDialog {
public:
    explicit HeldDialog(Script& script) : mScript(script) {}
    // The step runs before the answer is looked at, so an answer set in look 3 is delivered by
    // look 3 and polls stays at 3.
    bool Poll(ProcessResult& result) override
    {
        ++mScript.polls;
        if (mScript.step) {
            mScript.step(mScript.polls);
        }
        // Recording a failure does not end the loop, so the dialog is also answered, with the same
        // result as a cancel.
        if (mScript.polls >= kMostPolls && !mScript.answer) {
            ADD_FAILURE() << "the dialog was never answered";
            mScript.answer = ProcessResult{ProcessResult::Status::kExited, 1, {}, {}};
        }
        if (!mScript.answer) {
            return false;
        }
        result = *mScript.answer;
        return true;
    }
    // A blocking wait would keep the window's loop from running, so a started dialog must be
    // polled; being called at all fails the test.
    ProcessResult Wait() override
    {
        ADD_FAILURE() << "the dialog was waited for with a window";
        return {};
    }
    // Only notes the call. It sets no answer, so the caller has to stop polling by itself after
    // closing.
    void Close() override { mScript.closed = true; }

private:
    // Refers to the fixture's script. The tests renew it by assigning a fresh Script to the same
    // object, which keeps this reference valid.
    Script& mScript;
};

class HeldRunner final : public Platform::IFileDialogRunner {
public:
    explicit HeldRunner(Script& script) : mScript(script) {}
    // The blocking way, for a dialog without a window: step is not run, so the answer has to be
    // set before the dialog is shown.
    ProcessResult Run(const std::vector<std::string>& arguments) override
    {
        mScript.starts.push_back(arguments);
        return mScript.answer.value_or(ProcessResult{});
    }
    // The caller owns the running dialog, but its state stays in the shared script, where the test
    // can still read it after the dialog is gone.
    std::unique_ptr<Platform::IRunningFileDialog> Start(const std::vector<std::string>& arguments) override
    {
        mScript.starts.push_back(arguments);
        return std::make_unique<HeldDialog>(mScript);
    }

private:
    Script& mScript;
};

// The program prints the path as a line, so the newline must be taken off again:
// "/data/new/x.bin\n" has to arrive as "/data/new/x.bin".
ProcessResult Chosen(const std::string& path)
{
    return {ProcessResult::Status::kExited, 0, path + "\n", {}};
}

// Status 1 without output is the user's cancel, or a No to a question. Other failing ends, such as
// status 255, are reported in a box instead.
ProcessResult Cancelled()
{
    return {ProcessResult::Status::kExited, 1, {}, {}};
}

bool Holds(const std::vector<std::string>& arguments, const std::string& argument)
{
    return std::find(arguments.begin(), arguments.end(), argument) != arguments.end();
}

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mApp = new Testing::TestApplication();
        Platform::SetFileDialogRunner(std::make_shared<HeldRunner>(mScript));
        // Set before the first ASSERT: when one fails, the test body is skipped but TearDown still
        // runs and uses the window.
        mWindow = new OSWindow(mBackend);
        Win::WindowParams params;
        params.client = {100, 50, 200, 100};
        ASSERT_EQ(mWindow->Create(params), S_OK);
        ASSERT_EQ(mWindow->InitializeRenderer(kRendererGdiplus), S_OK);
        mWindow->Show(true);
    }
    void TearDown() override
    {
        Platform::SetFileDialogRunner(nullptr);
        // The default center outlives the test, so an exit command still queued would otherwise be
        // delivered in a later one.
        LNotificationCenterManager::GetDefaultNotificationCenter()->DiscardQueued();
        // The test without a window has already destroyed it, so Destroy must bear a second call.
        mWindow->Destroy();
        mWindow = nullptr;
        mApp = nullptr;
    }

    std::string AttachArgument() const
    {
        // Needs the platform window, so it can be asked only between Create and Destroy.
        return "--attach=" + std::to_string(mWindow->GetPlatformWindow()->GetSystemId());
    }

    Script mScript;
    // Declared before the pointers, so it is destroyed after the window that was built on it.
    Win::HeadlessBackend mBackend;
    RCPtr<Testing::TestApplication> mApp;
    RCPtr<OSWindow> mWindow;
};

TEST_F(FileDialogTest, TheDialogIsTiedToTheWindowWhoseLoopRunsUntilTheAnswer)
{
    struct Case {
        bool save;
        std::string startArgument;
    };
    // The folder is given without a slash at its end. Opening adds the slash, so that the argument
    // names a folder; saving also adds a proposed file name.
    const Case cases[] = {
        {false, "--filename=/data/images/"},
        {true, "--filename=/data/images/Untitled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save ? "save" : "open");
        mScript = Script();
        mScript.step = [&](int poll) {
            // Two looks go by without an answer, which shows that the dialog is kept open over
            // several turns of the loop.
            if (poll == 3) {
                mScript.answer = Chosen("/data/new/x.bin");
            }
        };
        const RCPtr<LFileDialog> dialog(new LFileDialog(WString(u"/data/images")));
        const ZEKRESULT result = c.save ? dialog->ShowSaveDialog(u"Images (*.bin)|*.bin", u"bin", u"Save", 0)
                                        : dialog->ShowOpenDialog(u"Images (*.bin)|*.bin", u"bin", u"Open", false);
        EXPECT_EQ(result, S_OK);
        EXPECT_EQ(Narrow(dialog->GetFileName()), "/data/new/x.bin");
        // Looked at once per turn of the loop, never waited for.
        EXPECT_EQ(mScript.polls, 3);
        ASSERT_EQ(mScript.starts.size(), 1u);
        EXPECT_TRUE(Holds(mScript.starts[0], AttachArgument()));
        EXPECT_TRUE(Holds(mScript.starts[0], c.startArgument));
    }
}

TEST_F(FileDialogTest, ASavedNameWithoutExtensionGetsTheDefaultOneWithOneDot)
{
    struct Case {
        const char* chosen;
        const char16_t* extension;
        const char* path;
    };
    // The dot is added only when the extension lacks it: ".ts8" and "ts8" both turn /data/noext
    // into /data/noext.ts8. A name with another extension keeps it, and an empty default adds
    // nothing.
    const Case cases[] = {
        {"/data/noext", u".ts8", "/data/noext.ts8"},
        {"/data/noext", u"ts8", "/data/noext.ts8"},
        {"/data/named.txt", u".ts8", "/data/named.txt"},
        {"/data/noext", u"", "/data/noext"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        mScript = Script();
        mScript.answer = Chosen(c.chosen);
        const RCPtr<LFileDialog> dialog(new LFileDialog(WString(u"/data")));
        ASSERT_EQ(dialog->ShowSaveDialog(u"Sheets (*.ts8)|*.ts8", c.extension, u"Save", 0), S_OK);
        EXPECT_EQ(Narrow(dialog->GetFileName()), c.path);
    }
}

// A file that is there under the name the file gets (its extension added)
// is replaced only after a Yes to a question with No on the keyboard; No
// shows the dialog again on that name.
TEST_F(FileDialogTest, AFileThatIsThereIsReplacedOnlyAfterAYes)
{
    // The destructor removes the folder also when an ASSERT leaves the test early.
    struct Scratch {
        std::string path = (std::filesystem::temp_directory_path() / "zek-save-XXXXXX").string();
        ~Scratch() { std::filesystem::remove_all(path); }
    } scratch;
    // mkdtemp writes the generated name over the X's in place, so path holds the real folder from
    // here on.
    ASSERT_NE(::mkdtemp(scratch.path.data()), nullptr);
    const std::string& folder = scratch.path;
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before the first dialog looks for it.
    std::ofstream(folder + "/Demo.ts8") << "kept";
    // A Yes differs from a chosen path only by its missing output: status 0 with nothing printed.
    const ProcessResult yes{ProcessResult::Status::kExited, 0, {}, {}};
    const ProcessResult no = Cancelled();
    struct Case {
        const char* what;
        // The answers of the dialogs in the order they start: save dialog,
        // question, save dialog, ...
        std::vector<ProcessResult> answers;
        ZEKRESULT result;
        std::string path;
    };
    // The extension is added before the file is looked for, so choosing Demo already finds
    // Demo.ts8 and brings up the question. New becomes New.ts8, which is not there, so a single
    // start is enough.
    const Case cases[] = {
        {"yes", {Chosen(folder + "/Demo"), yes}, S_OK, folder + "/Demo.ts8"},
        {"no, then another name",
         {Chosen(folder + "/Demo"), no, Chosen(folder + "/Other")},
         S_OK,
         folder + "/Other.ts8"},
        {"no, then cancelled", {Chosen(folder + "/Demo.ts8"), no, Cancelled()}, E_FAIL, ""},
        {"a name that is not there", {Chosen(folder + "/New")}, S_OK, folder + "/New.ts8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mScript = Script();
        mScript.step = [&](int) {
            // The number of starts tells which dialog is being polled: at the second start
            // answers[1] replaces the answer left by the first. With more starts than answers the
            // last answer stays, so the extra dialog ends and the count check below fails.
            if (mScript.starts.size() <= c.answers.size()) {
                mScript.answer = c.answers[mScript.starts.size() - 1];
            }
        };
        const RCPtr<LFileDialog> dialog(new LFileDialog(WString(u"/data")));
        EXPECT_EQ(dialog->ShowSaveDialog(u"Sheets (*.ts8)|*.ts8", u".ts8", u"Save Sheet", 0), c.result);
        EXPECT_EQ(Narrow(dialog->GetFileName()), c.path);
        ASSERT_EQ(mScript.starts.size(), c.answers.size());
        // The question is the second start. It carries the title of the save dialog and the full
        // path with the extension, even where the user chose the name without it.
        if (c.answers.size() > 1) {
            const std::vector<std::string>& question = mScript.starts[1];
            EXPECT_TRUE(Holds(question, "--question"));
            EXPECT_TRUE(Holds(question, "--default-cancel"));
            EXPECT_TRUE(Holds(question, "--title=Save Sheet"));
            EXPECT_TRUE(Holds(question, "--text=The file \"" + folder + "/Demo.ts8\" already exists. Replace it?"));
        }
        if (c.answers.size() > 2) {
            EXPECT_TRUE(Holds(mScript.starts[2], "--filename=" + folder + "/Demo.ts8"));
        }
    }
    // Holds after the Yes as well: the dialog settles the name and leaves the file's contents to
    // its caller.
    EXPECT_EQ(Testing::ReadTextFile(folder + "/Demo.ts8"), "kept");
}

TEST_F(FileDialogTest, ASecondDialogWhileOneIsOpenIsRefused)
{
    const RCPtr<LFileDialog> first(new LFileDialog(WString()));
    const RCPtr<LFileDialog> second(new LFileDialog(WString()));
    // The second dialog is shown from inside a look at the first, which is the moment when one is
    // certainly open.
    mScript.step = [&](int poll) {
        if (poll == 1) {
            EXPECT_EQ(second->ShowOpenDialog(u"", u"", u"", false), E_FAIL);
            EXPECT_EQ(Narrow(second->GetErrorText()), "another file dialog is open");
            mScript.answer = Cancelled();
        }
    };
    EXPECT_EQ(first->ShowOpenDialog(u"", u"", u"", false), E_FAIL);
    // A cancel and a refusal both return E_FAIL; the empty error text is what sets the cancel
    // apart.
    EXPECT_TRUE(first->GetErrorText().IsEmpty());
    // The refusal came before a program was started, so just the first dialog is recorded.
    EXPECT_EQ(mScript.starts.size(), 1u);
    // Once it has ended, the next one opens.
    mScript.step = nullptr;
    // Replaces the cancel still held from the first dialog, which would otherwise end this one
    // too.
    mScript.answer = Chosen("/a/b.bin");
    EXPECT_EQ(second->ShowOpenDialog(u"", u"", u"", false), S_OK);
    EXPECT_EQ(mScript.starts.size(), 2u);
}

TEST_F(FileDialogTest, WithoutAWindowTheDialogIsWaitedFor)
{
    mWindow->Destroy();
    mScript.answer = Chosen("/a/b.bin");
    const RCPtr<LFileDialog> dialog(new LFileDialog(WString()));
    EXPECT_EQ(dialog->ShowOpenDialog(u"", u"", u"", false), S_OK);
    EXPECT_EQ(Narrow(dialog->GetFileName()), "/a/b.bin");
    ASSERT_EQ(mScript.starts.size(), 1u);
    // No looks and one start: the dialog went through Run, not through a polled program.
    EXPECT_EQ(mScript.polls, 0);
    // There is no window left to tie the dialog to, so the argument has to be left out altogether.
    EXPECT_TRUE(std::none_of(mScript.starts[0].begin(), mScript.starts[0].end(),
                             [](const std::string& argument) { return argument.starts_with("--attach"); }));
}

// While the dialog is open its owner lets the dialog object go and the
// application may be asked to exit; the dialog answers a path on the next
// look, or never.
struct WhileOpen {
    const char* name;
    bool exit;
    bool answers;
};

class FileDialogWhileOpenTest : public FileDialogTest, public ::testing::WithParamInterface<WhileOpen> {};

TEST_P(FileDialogWhileOpenTest, AnExitClosesTheDialogAndChoosesNothing)
{
    const WhileOpen c = GetParam();
    const RCPtr<LNotificationCenter> center = LNotificationCenterManager::GetDefaultNotificationCenter();
    // Without this registration the posted exit command would not reach the application.
    ASSERT_TRUE(
        mApp->RegisterForNotification(ConstRCPtr<LNotificationDistributor>(center.Get()), LFrameworkApp::kExitCommand));
    RCPtr<LFileDialog> dialog(new LFileDialog(WString()));
    // A plain pointer, since the only reference held here is dropped during the call. The dialog
    // has to keep itself alive until ShowOpenDialog returns; do not use shown after that.
    LFileDialog* const shown = dialog.Get();
    mScript.step = [&](int poll) {
        if (poll == 1) {
            if (c.exit) {
                // Posted, not dispatched: the command takes effect when the loop delivers it,
                // after this look has returned.
                center->PostNotification(LFrameworkApp::kExitCommand);
            }
            dialog = nullptr;
        } else if (poll == 2 && c.answers) {
            mScript.answer = Chosen("/a/b.bin");
        }
    };
    // The exit wins over an answer: in ExitThenAnswer a path may be offered at look 2, and the
    // result must still be E_FAIL.
    EXPECT_EQ(shown->ShowOpenDialog(u"", u"", u"", false), c.exit ? E_FAIL : S_OK);
    EXPECT_EQ(mApp->IsExiting(), c.exit);
    // Without an exit the program ended by itself with its answer, so there is nothing to close.
    EXPECT_EQ(mScript.closed, c.exit);
    // An upper bound, because an exit may end the loop before a second look is taken.
    EXPECT_LE(mScript.polls, 2);
    mApp->UnregisterFromAll();
}

// The names become part of the test names, so they must be unique and hold only letters and
// digits. Neither exit nor answer is not among the cases, since just the limit on looks would end
// that one.
INSTANTIATE_TEST_SUITE_P(Cases, FileDialogWhileOpenTest,
                         ::testing::Values(WhileOpen{"ExitNoAnswer", true, false},
                                           WhileOpen{"ExitThenAnswer", true, true}, WhileOpen{"Answer", false, true}),
                         [](const ::testing::TestParamInfo<WhileOpen>& info) { return info.param.name; });

// Application services that keep the message boxes they were asked to show.
class DialogBoxRecordingServices : public Testing::StandInApplicationServices {
public:
    std::int32_t ShowMessageBox(const WString& text, const WString& caption, std::uint32_t) override
    {
        // Caption and text are joined as "Open: The file ...", so one string checks both.
        boxes.push_back(ToUtf8(caption) + ": " + ToUtf8(text));
        return 1;
    }
    std::vector<std::string> boxes;
};

TEST(FileDialogAnswer, AChosenPathThatIsNotUtf8IsRefusedInABoxThatNamesIt)
{
    DialogBoxRecordingServices services;
    const auto answered = std::make_shared<Testing::AnsweredFileDialog>();
    Platform::SetFileDialogRunner(answered);
    struct Case {
        bool save;
        std::string answer;
        // The box's text after its caption; none when empty.
        std::string box;
    };
    // Bytes that are not valid UTF-8 must show up in the box as \xFF and the like. E9 alone is
    // refused because it begins a longer sequence that the dot does not continue, while C3 9C is a
    // valid letter and passes. That last literal is split because \x9c would otherwise take in the
    // b and e that follow as further hex digits.
    const Case cases[] = {
        {false, "/data/new/fw.bin\xff",
         "Open: The file \"/data/new/fw.bin\\xFF\" cannot be used: its path is not UTF-8 text"},
        {false, "/data/new/\xff\xfe.bin", "Open: The file \"/data/new/\\xFF\\xFE.bin\" cannot be used"},
        {true, "/data/new/\xff\xfe", "Save: The file \"/data/new/\\xFF\\xFE\" cannot be used"},
        // One name of a multiple choice (its paths between "//") refuses the whole choice.
        {false, "/data/new/a.bin///data/new/b\xe9.bin", "Open: The file \"/data/new/b\\xE9.bin\" cannot be used"},
        {false,
         "/data/new/\xc3\x9c"
         "berspielung.bin",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        services.boxes.clear();
        // A first choice that is kept when the next one is refused.
        const RCPtr<LFileDialog> dialog(new LFileDialog(WString()));
        answered->answer = "/data/old/fw.bin";
        ASSERT_EQ(dialog->ShowOpenDialog(u"", u"", u"Open", false), S_OK);
        answered->answer = c.answer;
        // The open cases pass true at the end, where the other tests pass false, so that an answer
        // with several paths can be tried.
        const ZEKRESULT result =
            c.save ? dialog->ShowSaveDialog(u"", u"", u"Save", 0) : dialog->ShowOpenDialog(u"", u"", u"Open", true);
        if (c.box.empty()) {
            EXPECT_EQ(result, S_OK);
            EXPECT_EQ(Narrow(dialog->GetFileName()), c.answer);
            EXPECT_TRUE(services.boxes.empty());
            continue;
        }
        EXPECT_EQ(result, E_FAIL);
        // A refusal keeps the name and folder of the first choice, but the list of selected paths
        // is emptied.
        EXPECT_EQ(Narrow(dialog->GetFileName()), "/data/old/fw.bin");
        EXPECT_EQ(Narrow(dialog->GetInitialFolder()), "/data/old");
        EXPECT_TRUE(dialog->GetSelectedPaths().empty());
        // The error text is the box without its caption. The first ": " ends the caption, so a
        // later one, as in "cannot be used: its path", stays in the text.
        EXPECT_TRUE(Narrow(dialog->GetErrorText()).starts_with(c.box.substr(c.box.find(": ") + 2)))
            << Narrow(dialog->GetErrorText());
        ASSERT_EQ(services.boxes.size(), 1u);
        EXPECT_TRUE(services.boxes[0].starts_with(c.box)) << services.boxes[0];
    }
    Platform::SetFileDialogRunner(nullptr);
}

// The dialog program's end, as told.
class EndingRunner final : public Platform::IFileDialogRunner {
public:
    // There is no window in these tests, so a dialog comes through Run. The end is read at each
    // call, so one runner serves several cases.
    ProcessResult Run(const std::vector<std::string>&) override { return end; }
    ProcessResult end;
};

TEST(FileDialogAnswer, ADialogProgramThatIsMissingOrFailsIsReportedInABox)
{
    DialogBoxRecordingServices services;
    const auto ending = std::make_shared<EndingRunner>();
    struct Case {
        const char* what;
        std::shared_ptr<Platform::IFileDialogRunner> runner;
        ProcessResult end;
        const char16_t* title;
        // The box; none when empty.
        std::string box;
    };
    // An empty title gives the caption "File Dialog". The missing program's end is left at its
    // default, which must not count as a success, because the expected result is taken from it.
    // Status 1 is a plain cancel and brings up no box, unlike 255.
    const Case cases[] = {
        {"missing",
         std::make_shared<Platform::SystemFileDialogRunner>("/nonexistent/zenity"),
         {},
         u"Select File",
         "Select File: The file dialog could not be opened: no file dialog program is installed "
         "(\"/nonexistent/zenity\" was not found)."},
        {"exit status 255",
         ending,
         {ProcessResult::Status::kExited, 255, {}, {}},
         u"Select File",
         "Select File: The file dialog could not be opened: zenity ended with exit status 255."},
        {"ended by a signal",
         ending,
         {ProcessResult::Status::kSignalled, 9, {}, {}},
         u"",
         "File Dialog: The file dialog could not be opened: zenity ended abnormally."},
        {"cancelled", ending, Cancelled(), u"Select File", ""},
        {"chosen", ending, Chosen("/data/fw.bin"), u"Select File", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services.boxes.clear();
        ending->end = c.end;
        Platform::SetFileDialogRunner(c.runner);
        const RCPtr<LFileDialog> dialog(new LFileDialog(WString()));
        // What other tests left in the debug output goes out first.
        DebugOutput::Narrow() << std::flush;
        ::testing::internal::CaptureStderr();
        const ZEKRESULT result = dialog->ShowOpenDialog(u"", u"", WString(c.title), false);
        // Flushed while the capture still runs; text left in the buffer would come out later and
        // escape the check.
        DebugOutput::Narrow() << std::flush;
        const std::string written = ::testing::internal::GetCapturedStderr();
        // A cancel gives E_FAIL as well, although no box is shown for it.
        EXPECT_EQ(result, c.end.Succeeded() ? S_OK : E_FAIL);
        if (c.box.empty()) {
            EXPECT_TRUE(services.boxes.empty());
            continue;
        }
        // Comparing the whole list also catches a second box for the same failure.
        EXPECT_EQ(services.boxes, std::vector<std::string>{c.box});
        // The box alone tells it (the application writes a box's text to
        // standard error too): nothing more for the one failure.
        EXPECT_EQ(written, "");
    }
    Platform::SetFileDialogRunner(nullptr);
}

// The boxes the dialog adds speak the language of the windows.
TEST(FileDialogAnswer, TheBoxesSpeakTheLanguageOfTheWindows)
{
    DialogBoxRecordingServices services;
    const auto ending = std::make_shared<EndingRunner>();
    struct Case {
        const char* what;
        std::shared_ptr<Platform::IFileDialogRunner> runner;
        ProcessResult end;
        std::string box;
    };
    // The title is empty in each case, so the default caption has to be translated along with the
    // text.
    const Case cases[] = {
        {"missing",
         std::make_shared<Platform::SystemFileDialogRunner>("/nonexistent/zenity"),
         {},
         "Dateidialog: Der Dateidialog konnte nicht geöffnet werden: es ist kein Programm für Dateidialoge "
         "installiert (\"/nonexistent/zenity\" wurde nicht gefunden)."},
        {"exit status 255",
         ending,
         {ProcessResult::Status::kExited, 255, {}, {}},
         "Dateidialog: Der Dateidialog konnte nicht geöffnet werden: zenity wurde mit dem Exit-Status 255 beendet."},
        {"ended by a signal",
         ending,
         {ProcessResult::Status::kSignalled, 9, {}, {}},
         "Dateidialog: Der Dateidialog konnte nicht geöffnet werden: zenity wurde unerwartet beendet."},
        {"not UTF-8", ending, Chosen("/data/fw\xff.bin"),
         "Dateidialog: Die Datei \"/data/fw\\xFF.bin\" kann nicht verwendet werden: Ihr Pfad ist kein UTF-8-Text"},
    };
    // Locale 7 selects the German texts expected above. The choice outlasts this test, which is
    // why 9 is selected at the end: other tests here expect English boxes.
    FrameworkStrings::SelectLocale(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services.boxes.clear();
        ending->end = c.end;
        Platform::SetFileDialogRunner(c.runner);
        const RCPtr<LFileDialog> dialog(new LFileDialog(WString()));
        EXPECT_EQ(dialog->ShowOpenDialog(u"", u"", WString(), false), E_FAIL);
        ASSERT_EQ(services.boxes.size(), 1u);
        // Only the beginning is compared, since the text for a path that is not UTF-8 is given
        // only in part.
        EXPECT_TRUE(services.boxes[0].starts_with(c.box)) << services.boxes[0];
    }
    FrameworkStrings::SelectLocale(9);
    Platform::SetFileDialogRunner(nullptr);
}

} // namespace
} // namespace ZEK
