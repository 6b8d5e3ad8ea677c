// The modal dialog on the program's own X server under a window manager,
// with real input: while the dialog runs, a click on its owner is not heard
// and Escape or a click on its OK button ends it; then the owner has the
// focus again and hears its clicks. The input comes from a thread of the
// test's own with its own connection, which waits on the server's focus,
// while the dialog's loop runs on this thread.
#include "Support/Eventually.h"
#include "Support/Gui/WindowLoop.h"
#include "Support/Gui/WindowManager.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/XTestInput.h"
#include "ZEKFramework/ControlBase/OSWindow.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/DialogTestWindows.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace ZEK::Testing::DialogGuiTesting {
namespace {

namespace Win = Platform::Window;

class DialogGuiTest : public DialogTestWindows {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mManager.Start(), "");
        DialogTestWindows::SetUp();
        mBackend = Win::CreateDisplayBackend();
        ASSERT_TRUE(mBackend);
        OpenOwner(*mBackend);
        ASSERT_TRUE(RunUntil([&] { return mOwner->HasFocus(); }));
    }

    void TearDown() override
    {
        if (mInjector.joinable()) {
            mInjector.join();
        }
        DestroyWindows();
        LNotificationCenterManager::GetDefaultNotificationCenter()->DiscardQueued();
        mBackend.reset();
        DialogTestWindows::TearDown();
        mManager.Stop();
    }

    // A dialog over the owner at (350, 150), 200 x 100, with "buttonOK" and
    // "buttonCancel".
    RCPtr<LDialog> MakeDialog(RCPtr<OSWindow>& window)
    {
        const Made made = DialogTestWindows::MakeDialog({"buttonOK", "buttonCancel"}, nullptr, {350, 150, 200, 100});
        window = made.window;
        return made.dialog;
    }

    // Runs input on a thread of its own, with a connection of its own, while
    // this thread runs the dialog. When input answers false (what it waited
    // for did not come), the dialog window is asked to close, so that the
    // run ends instead of hanging the test.
    void Inject(ZEK::Test::XWindowId dialog, std::function<bool(ZEK::Test::XConnection&, ZEK::Test::XTestInput&)> input)
    {
        mInjector = std::thread([dialog, input = std::move(input)] {
            ZEK::Test::XConnection x;
            ZEK::Test::XTestInput keyboardAndPointer(x);
            // Input repeated as the run ends may name the dialog's window
            // just destroyed.
            const ZEK::Test::XErrorTrap trap(x);
            if (!input(x, keyboardAndPointer)) {
                ADD_FAILURE() << "the input did not reach the dialog";
                ZEK::Test::SendWindowManagerProtocol(x, dialog, "WM_DELETE_WINDOW");
                ZEK::Test::Sync(x);
            }
        });
    }

    // Does action until the dialog's run has ended, letting the run up to
    // 200 ms to end after each: input that comes while the window manager
    // still places or focuses the dialog may miss it. False when it did not
    // end in the deadline.
    bool RepeatUntilEnded(ZEK::Test::XConnection& x, const std::function<void()>& action)
    {
        return ZEK::Test::Eventually([&] {
            action();
            ZEK::Test::Sync(x);
            const auto retry = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
            while (!mEnded && std::chrono::steady_clock::now() < retry) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return mEnded.load();
        });
    }

    template <class Done>
    bool RunUntil(const Done& done)
    {
        return ZEK::Test::RunWindowLoopUntil(*mBackend, done);
    }

    ZEK::Test::WindowManager mManager;
    std::unique_ptr<Win::Backend> mBackend;
    std::thread mInjector;
    std::atomic<bool> mEnded{false};
};

TEST_F(DialogGuiTest, TheOwnerIgnoresClicksWhileEscapeEndsTheDialogAndThenHasTheFocusAgain)
{
    RCPtr<OSWindow> window;
    const RCPtr<LDialog> dialog = MakeDialog(window);
    ASSERT_TRUE(dialog);
    const auto dialogId = static_cast<ZEK::Test::XWindowId>(window->GetSystemWindowId());
    const auto ownerId = static_cast<ZEK::Test::XWindowId>(mOwner->GetSystemWindowId());
    Inject(dialogId, [&, dialogId, ownerId](ZEK::Test::XConnection& x, ZEK::Test::XTestInput& input) {
        if (!ZEK::Test::Eventually([&] { return ZEK::Test::FocusedWindow(x) == dialogId; })) {
            return false;
        }
        // A click on the owner where the dialog does not cover it.
        input.MoveTo(ownerId, 20, 20);
        input.Click();
        ZEK::Test::Sync(x);
        // Escape until the dialog has it: the window manager may first have
        // given the focus to the owner for the click, which passes it on.
        return RepeatUntilEnded(x, [&] {
            if (ZEK::Test::FocusedWindow(x) == dialogId) {
                input.TapKey(XK_Escape);
            }
        });
    });
    const std::int32_t result = dialog->DoModal();
    mEnded = true;
    mInjector.join();
    EXPECT_EQ(result, 2);
    EXPECT_FALSE(window->IsCreated());
    EXPECT_EQ(log->CountOf("NID_MOUSE_DOWN"), 0u);
    EXPECT_TRUE(RunUntil([&] { return mOwner->HasFocus(); }));

    // The owner hears its clicks again.
    ZEK::Test::XConnection x;
    ZEK::Test::XTestInput input(x);
    input.MoveTo(static_cast<ZEK::Test::XWindowId>(mOwner->GetSystemWindowId()), 20, 20);
    input.Click();
    ZEK::Test::Sync(x);
    EXPECT_TRUE(RunUntil([&] { return log->CountOf("NID_MOUSE_DOWN") == 1; }));
}

TEST_F(DialogGuiTest, AClickOnOKEndsTheDialogWithOne)
{
    RCPtr<OSWindow> window;
    const RCPtr<LDialog> dialog = MakeDialog(window);
    ASSERT_TRUE(dialog);
    const auto dialogId = static_cast<ZEK::Test::XWindowId>(window->GetSystemWindowId());
    Inject(dialogId, [&, dialogId](ZEK::Test::XConnection& x, ZEK::Test::XTestInput& input) {
        if (!ZEK::Test::Eventually([&] { return ZEK::Test::FocusedWindow(x) == dialogId; })) {
            return false;
        }
        return RepeatUntilEnded(x, [&] {
            // The previous click may have closed the dialog already.
            if (input.MoveTo(dialogId, 30, 20)) {
                input.Click();
            }
        });
    });
    const std::int32_t result = dialog->DoModal();
    mEnded = true;
    mInjector.join();
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(RunUntil([&] { return mOwner->HasFocus(); }));
}

} // namespace
} // namespace ZEK::Testing::DialogGuiTesting
