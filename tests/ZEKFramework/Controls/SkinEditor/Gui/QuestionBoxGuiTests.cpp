// The boxes the editor shows, for real on the program's own X server: the
// Yes/No question it asks before it removes something or closes with edits
// not exported, over the main window, answered with Return (Yes, or No where
// No has the keyboard first) or Escape (No), through the dialog program or,
// when that is missing or fails, in the window layer's own box; and a report
// in the window layer's box, closed with Return. A box runs its own loop on
// this thread, so the keys come from a thread of the test's own with its own
// connection.

#include "EditorGuiTest.h"
#include "QuestionBoxPerson.h"

#include "Platform/FileDialog.h"
#include "Platform/Window/MessageBox.h"
#include "ZEKFramework/Application/ApplicationBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <X11/keysym.h>

namespace ZEK::Testing {
namespace {

// The dialog program that cannot ask: missing, or ending with an error.
class FailingQuestionProgram final : public Platform::IFileDialogRunner {
public:
    // A program that is not there.
    static std::shared_ptr<FailingQuestionProgram> Missing()
    {
        return std::make_shared<FailingQuestionProgram>(
            Platform::ProcessResult{Platform::ProcessResult::Status::kNotStarted, -1, {}, "no zenity"});
    }
    // A program that ends with exitCode.
    static std::shared_ptr<FailingQuestionProgram> Failing(int exitCode)
    {
        return std::make_shared<FailingQuestionProgram>(
            Platform::ProcessResult{Platform::ProcessResult::Status::kExited, exitCode, {}, {}});
    }

    explicit FailingQuestionProgram(Platform::ProcessResult end) : mEnd(std::move(end)) {}
    Platform::ProcessResult Run(const std::vector<std::string>&) override { return mEnd; }

private:
    Platform::ProcessResult mEnd;
};

class QuestionBoxGuiTest : public EditorGuiTest {
protected:
    void SetUp() override
    {
        EditorGuiTest::SetUp();
        // The boxes of these tests are the real ones.
        Platform::Window::SetMessageBoxPresenter(nullptr);
    }
    void TearDown() override
    {
        Platform::SetFileDialogRunner(nullptr);
        EditorGuiTest::TearDown();
    }

    // Shows the main window with the keyboard focus.
    ::testing::AssertionResult ShowMain()
    {
        OSWindow* main = app->GetMainWindow();
        if (!main) {
            return ::testing::AssertionFailure() << "no main window";
        }
        main->Show(true);
        if (!RunUntil([&] { return main->HasFocus(); })) {
            return ::testing::AssertionFailure() << "the main window never took the focus";
        }
        return ::testing::AssertionSuccess();
    }

    // Asks the application for a box of caption and flags, which a person
    // finds on the screen and answers with key: the box's answer.
    std::int32_t AnswerBox(const char* caption, unsigned long key, std::uint32_t flags)
    {
        QuestionBoxPerson person(caption, key);
        const std::int32_t answer =
            app->MessageBox(WString(u"Are you sure you want to remove it?"), WString(caption), flags);
        EXPECT_EQ(person.Wait(), 1) << "no box came, or the key did not end it";
        return answer;
    }
};

// A question whose Yes throws work away gives No the keyboard first.
constexpr std::uint32_t kNoFirst =
    LApplicationBaseCore::kMessageBoxYesNo | LApplicationBaseCore::kMessageBoxDefaultSecond;

TEST_F(QuestionBoxGuiTest, ReturnAnswersTheButtonWithTheKeyboardAndEscapeNo)
{
    ASSERT_TRUE(ShowMain());
    struct Case {
        const char* caption;
        unsigned long key;
        std::uint32_t flags;
        std::int32_t answer;
    };
    const Case cases[] = {
        {"Remove Skin", XK_Return, 4, LApplicationBaseCore::kMessageBoxYes},
        {"Remove Control", XK_Escape, 4, LApplicationBaseCore::kMessageBoxNo},
        {"Close Without Exporting", XK_Return, kNoFirst, LApplicationBaseCore::kMessageBoxNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(AnswerBox(c.caption, c.key, c.flags), c.answer);
    }
}

TEST_F(QuestionBoxGuiTest, WithoutItsDialogProgramTheQuestionIsAskedInTheWindowLayersBox)
{
    ASSERT_TRUE(ShowMain());
    struct Case {
        const char* caption;
        std::shared_ptr<FailingQuestionProgram> program;
        unsigned long key;
        std::uint32_t flags;
        std::int32_t answer;
    };
    const Case cases[] = {
        {"Remove Skin", FailingQuestionProgram::Missing(), XK_Return, 4, LApplicationBaseCore::kMessageBoxYes},
        {"Remove Control", FailingQuestionProgram::Missing(), XK_Escape, 4, LApplicationBaseCore::kMessageBoxNo},
        {"Remove Look", FailingQuestionProgram::Failing(255), XK_Return, 4, LApplicationBaseCore::kMessageBoxYes},
        {"Close Without Exporting", FailingQuestionProgram::Missing(), XK_Return, kNoFirst,
         LApplicationBaseCore::kMessageBoxNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Platform::SetFileDialogRunner(c.program);
        EXPECT_EQ(AnswerBox(c.caption, c.key, c.flags), c.answer);
    }
}

TEST_F(QuestionBoxGuiTest, AReportShowsInABoxThatReturnCloses)
{
    ASSERT_TRUE(ShowMain());
    EXPECT_EQ(AnswerBox("Export Error", XK_Return, 0x10), LApplicationBaseCore::kMessageBoxOk);
}

} // namespace
} // namespace ZEK::Testing
