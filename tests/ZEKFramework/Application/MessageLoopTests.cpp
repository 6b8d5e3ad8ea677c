// The application's message loop over the in-memory window layer: the idle
// count rises while no event comes and starts again after one or after the
// tick; the display is opened only when a window is needed; an exception that
// reaches the loop is reported once and the loop goes on.
#include "ZEKFramework/Application/MessageLoop.h"

#include "Platform/Window/HeadlessBackend.h"
#include "Support/Narrow.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ZEK {
namespace {

namespace Win = Platform::Window;

// An application over the in-memory window layer whose idle passes answer
// from a script and record the counts they were called with.
class LoopApplication : public Testing::TestApplication {
public:
    enum class Action { None, Event, Quit, Exit, Throw };

    bool OnIdle(bool firstPass) override
    {
        firstPasses.push_back(firstPass);
        const std::size_t call = firstPasses.size();
        if (std::find(throwAt.begin(), throwAt.end(), call) != throwAt.end()) {
            throw std::runtime_error("idle failure");
        }
        if (answers.empty()) {
            return TestApplication::OnIdle(firstPass);
        }
        return call <= answers.size() && answers[call - 1];
    }
    bool RunIdle(std::int32_t idleCount) override
    {
        counts.push_back(idleCount);
        const bool result = TestApplication::RunIdle(idleCount);
        const auto found = actions.find(counts.size());
        if (found != actions.end()) {
            switch (found->second) {
            case Action::Event:
                backend->Wake();
                break;
            case Action::Quit:
                backend->PostQuit();
                break;
            case Action::Exit:
                ReceiveNotification(nullptr, LNotification::Create(kExitCommand));
                break;
            default:
                break;
            }
        }
        return result;
    }
    std::int32_t ShowMessageBox(const WString& text, const WString& caption, std::uint32_t flags) override
    {
        boxes.push_back(Testing::Narrow(caption) + "|" + Testing::Narrow(text) + "|" + std::to_string(flags));
        return 0;
    }

    // What OnIdle answers at each call (then false); empty: the real passes.
    std::vector<bool> answers;
    // The OnIdle calls (from 1) that throw.
    std::vector<std::size_t> throwAt;
    // What happens after the RunIdle call of that number (from 1).
    std::map<std::size_t, Action> actions;
    std::vector<std::int32_t> counts;
    std::vector<bool> firstPasses;
    std::vector<std::string> boxes;
    int backendsMade = 0;
    Win::HeadlessBackend* backend = nullptr;

protected:
    std::unique_ptr<Win::Backend> CreateWindowBackend() override
    {
        ++backendsMade;
        auto made = std::make_unique<Win::HeadlessBackend>();
        backend = made.get();
        return made;
    }
};

TEST(MessageLoop, TheIdleCountRisesUntilNoWorkIsLeftAndAnEventOrTheTickStartsItAgain)
{
    using Action = LoopApplication::Action;
    struct Case {
        const char* name;
        std::vector<bool> answers;
        std::map<std::size_t, Action> actions;
        std::vector<std::int32_t> counts;
    };
    const Case cases[] = {
        {"no work: one pass, then the tick", {false, false}, {{2, Action::Quit}}, {0, 0}},
        {"work left: passes up to count 2, then the tick", {true, true, true, true}, {{4, Action::Quit}}, {0, 1, 2, 0}},
        {"the work ends at count 1", {true, false, true}, {{3, Action::Quit}}, {0, 1, 0}},
        {"an event starts the count again",
         {true, true, true, true, true},
         {{2, Action::Event}, {4, Action::Quit}},
         {0, 1, 0, 1}},
        {"an event after the work ended", {false, true, true}, {{1, Action::Event}, {3, Action::Quit}}, {0, 0, 1}},
        {"the exit request ends the idle passes and, without windows, the loop",
         {true, true},
         {{1, Action::Exit}},
         {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RCPtr<LoopApplication> app(new LoopApplication());
        app->answers = c.answers;
        app->actions = c.actions;
        ASSERT_TRUE(app->GetWindowBackend());
        EXPECT_EQ(app->RunMessageLoop(), S_OK);
        EXPECT_EQ(app->counts, c.counts);
        // OnIdle runs for every pass before the exit, with the first-pass
        // flag at count 0 only.
        std::vector<bool> expectedFirst;
        for (std::size_t i = 0; i < c.counts.size() && !(app->IsExiting() && i > 0); ++i) {
            expectedFirst.push_back(c.counts[i] == 0);
        }
        EXPECT_EQ(app->firstPasses, expectedFirst);
        EXPECT_EQ(app->backendsMade, 1);
    }
}

TEST(MessageLoop, WithoutAWindowTheDisplayIsNeverOpenedAndTheQueuedWorkIsDone)
{
    const RCPtr<LoopApplication> app(new LoopApplication());
    app->answers = {true, true, true, true};
    EXPECT_EQ(app->RunMessageLoop(), S_OK);
    EXPECT_EQ(app->counts, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(app->backendsMade, 0);
    EXPECT_FALSE(app->FindWindowBackend());

    // The first window asks for the display: it is opened once.
    Win::Backend* backend = app->GetWindowBackend();
    ASSERT_TRUE(backend);
    EXPECT_EQ(app->GetWindowBackend(), backend);
    EXPECT_EQ(app->backendsMade, 1);
}

// A client of the default centre that counts the exit requests.
class ExitRecorder : public LNotificationClient {
public:
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>&,
                             const ConstRCPtr<LNotification>& notification) override
    {
        received.push_back(Testing::Narrow(notification->GetName()));
    }
    std::vector<std::string> received;
};

TEST(MessageLoop, AnExceptionReachingTheLoopIsReportedOnceAndTheLoopGoesOnWithoutAnExitRequest)
{
    const RCPtr<LNotificationCenter> center = LNotificationCenterManager::GetDefaultNotificationCenter();
    const RCPtr<ExitRecorder> recorder(new ExitRecorder());
    recorder->RegisterForNotification(center, LFrameworkApp::kExitCommand);
    {
        const RCPtr<LoopApplication> app(new LoopApplication());
        ASSERT_TRUE(app->GetWindowBackend());
        // The pass before the loop, then the loop's first: it throws, and
        // so does the next one, with the same failure; the loop quits after
        // its fourth pass.
        app->throwAt = {2, 3};
        app->answers = {true, true, true, true, true};
        app->actions = {{4, LoopApplication::Action::Quit}};
        testing::internal::CaptureStderr();
        const ZEKRESULT result = app->StartMainWindow();
        const std::string errors = testing::internal::GetCapturedStderr();

        EXPECT_EQ(result, S_OK);
        // The person is told what failed, and that the work can still be
        // saved.
        ASSERT_EQ(app->boxes.size(), 1u) << errors;
        std::string expected = Testing::Narrow(app->GetFrameworkString(LFrameworkApp::kUnexpectedErrorId));
        expected.replace(expected.find("%s"), 2, "idle failure");
        EXPECT_EQ(app->boxes[0], "Error|" + expected + "|16");
        EXPECT_NE(expected.find("continues"), std::string::npos) << expected;
        // The loop went on with its passes, and nothing asked it to end.
        EXPECT_EQ(app->counts, (std::vector<std::int32_t>{0, 0, 0, 1}));
        EXPECT_EQ(std::count(app->firstPasses.begin(), app->firstPasses.end(), true), 5) << errors;
        EXPECT_TRUE(recorder->received.empty());
        EXPECT_FALSE(app->IsExiting());
    }
    recorder->ShutdownNotificationClient();
}

TEST(MessageLoop, ALoopThatEndsNormallyStartsAndEndsWithAFirstIdlePass)
{
    const RCPtr<LoopApplication> app(new LoopApplication());
    ASSERT_TRUE(app->GetWindowBackend());
    app->answers = {false, false, false};
    app->actions = {{1, LoopApplication::Action::Quit}};
    EXPECT_EQ(app->StartMainWindow(), S_OK);
    EXPECT_EQ(app->counts, (std::vector<std::int32_t>{0}));
    EXPECT_EQ(app->firstPasses, (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(app->boxes.empty());
}

} // namespace
} // namespace ZEK
