// The dialog over the in-memory window layer: standard buttons, the close
// box and keys end its modal run with their codes, listeners may refuse,
// the owner refuses input meanwhile and gets the focus back after, and the
// run ends soundly when the owner goes, the application exits or a quit
// comes, nested runs included.
#include "ZEKFramework/Controls/Dialog.h"

#include "DialogTestWindows.h"
#include "Platform/Window/HeadlessBackend.h"
#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/OSWindow.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/System/VirtualKeys.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ZEK::Testing::DialogTesting {
namespace {

namespace Win = Platform::Window;

// A plain control that may refuse to give the focus up, as a text box
// holding a value that does not validate.
class Entry : public Built<LControl> {
public:
    using Built<LControl>::Built;
    // The modal tests use this as the focus's veto. While releasesFocus is false, a click on
    // buttonOK leads to no notification from the dialog; once it is true again, the same click
    // ends the run.
    bool QueryDefaultTrue() const override { return releasesFocus; }
    bool releasesFocus = true;
};

// A button whose string table binds keys ("LHK." entries), as a skin gives it.
class BoundButton : public Built<LButton> {
public:
    // The map is copied into mBindings because it is read later, in Initialize, and not while the
    // constructor runs.
    BoundButton(const ConstRCPtr<LControl>& parent, const char* name, const LStringTable::EntryMap& bindings)
        : Built<LButton>(parent, name), mBindings(bindings)
    {
    }
    ZEKRESULT Initialize() override
    {
        // The table goes in before the base class initializes, so that whatever that step reads
        // from the string table already includes the bindings.
        SetStringTable(LStringTable::Create(mBindings));
        return Built<LButton>::Initialize();
    }

private:
    LStringTable::EntryMap mBindings;
};

// Runs a function when a notification comes.
class Callback : public LNotificationReceiver {
public:
    // The function gets the notification by reference and runs inside the delivery, so a listener
    // can answer through the notification's data, as the tests do with SetCancel, before the
    // sender goes on.
    explicit Callback(std::function<void(const LNotification&)> run) : mRun(std::move(run)) {}
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>&,
                             const ConstRCPtr<LNotification>& notification) override
    {
        mRun(*notification);
    }
    // Nothing to undo here: a Callback keeps no list of where it is registered. Tests remove it at
    // the sender with UnregisterClientFromAll, and TearDown does so for the ones OnNextIdle made.
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>&, NotificationID) override
    {
        return S_OK;
    }

private:
    std::function<void(const LNotification&)> mRun;
};

// Input for these tests is only queued, and DoModal runs the loop that takes it. So a test posts
// its clicks before it calls DoModal, which returns only once the run has ended, and puts whatever
// must happen during the run into OnNextIdle steps.
class DialogTest : public DialogTestWindows {
protected:
    void SetUp() override
    {
        // The base comes first because OpenOwner registers the log it creates as a listener on the
        // owner's top control.
        DialogTestWindows::SetUp();
        OpenOwner(mBackend);
        // Takes what opening the owner left in the queue, so that a test starts with its own
        // events only.
        Drain();
    }

    // The order matters. Queued notifications go first, so that none reaches a step whose captured
    // locals are gone; then the callbacks leave the center, the windows are destroyed while the
    // application and the backend still exist, and the base releases the rest.
    void TearDown() override
    {
        const RCPtr<LNotificationCenter> center = LNotificationCenterManager::GetDefaultNotificationCenter();
        center->DiscardQueued();
        for (const RCPtr<Callback>& callback : mCallbacks) {
            center->UnregisterClientFromAll(callback);
        }
        mCallbacks.clear();
        // Undoes the registration for the exit command that one test makes at the shared
        // notification center, which outlives this application object.
        app->UnregisterFromAll();
        // The list still holds dialog windows that their own run has already destroyed, so Destroy
        // is called on those a second time and has to accept it.
        DestroyWindows();
        DialogTestWindows::TearDown();
    }

    void Drain()
    {
        // Several passes, because handling one event can queue more work for the next pass. The
        // fixed count keeps this finite whatever the queue does.
        for (int i = 0; i < 4; ++i) {
            OSWindow::RunEventLoopOnce(mBackend, 0);
        }
    }

    // Only queues the event; nothing is handled until a loop runs. The same fields are filled
    // whatever the type is, and down is true throughout, so a Key event is a press and no key
    // release is ever sent.
    void PostTo(const OSWindow& window, Win::EventType type, std::int32_t x = 0, std::int32_t y = 0,
                std::uint8_t virtualKey = 0)
    {
        Win::Event event;
        event.type = type;
        event.window = window.GetPlatformWindow()->GetId();
        event.x = x;
        event.y = y;
        event.button = Win::kButtonLeft;
        event.clicks = 1;
        event.virtualKey = virtualKey;
        event.down = true;
        mBackend.Post(event);
    }
    // A click on the index-th button of a dialog's window.
    void ClickButton(const OSWindow& window, std::int32_t index)
    {
        // Buttons are 60 wide and start at 10, 80, 150 and so on, so this lands 10 inside the left
        // edge: index 0 gives 20, index 1 gives 90. The height 15 lies within their rows from 10
        // to 30.
        const std::int32_t x = 20 + index * kButtonStep;
        PostTo(window, Win::EventType::ButtonDown, x, 15);
        PostTo(window, Win::EventType::ButtonUp, x, 15);
    }
    void PressKey(const OSWindow& window, std::uint8_t virtualKey)
    {
        PostTo(window, Win::EventType::Key, 0, 0, virtualKey);
    }
    // Runs fn on the next idle pass of the loop that runs then.
    void OnNextIdle(std::function<void()> fn)
    {
        const RCPtr<LNotificationCenter> center = LNotificationCenterManager::GetDefaultNotificationCenter();
        // Steps share one notification name and stay registered until TearDown, so a later post
        // reaches the earlier ones too; done lets each run once. It is set before fn is called
        // because fn may run a loop of its own or post the next step.
        const RCPtr<Callback> once(new Callback([fn, done = false](const LNotification&) mutable {
            if (!done) {
                done = true;
                fn();
            }
        }));
        // TearDown finds the callback through this list to unregister it from the shared center.
        mCallbacks.push_back(once);
        ASSERT_EQ(center->RegisterClient(once, u"NID_TEST_STEP", 0), S_OK);
        center->PostNotification(u"NID_TEST_STEP");
    }

    // As a member of the derived class this is destroyed before the window pointers of the base
    // fixture, so TearDown has to destroy the windows while the backend is still there.
    Win::HeadlessBackend mBackend;
    std::vector<RCPtr<Callback>> mCallbacks;
};

TEST_F(DialogTest, EachStandardButtonEndsTheRunWithItsCode)
{
    const std::vector<std::string> names = {"buttonOK",    "buttonClose",  "buttonCancel", "buttonAbort",
                                            "buttonRetry", "buttonIgnore", "buttonYes",    "buttonNo"};
    // Same order as names. OK and Close share the code 1.
    const std::int32_t codes[] = {1, 1, 2, 3, 4, 5, 6, 7};
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        log->events.clear();
        // The buttons in another order than the table's, and one that is not standard.
        const Made made = MakeDialog({"other", names[i]});
        ASSERT_TRUE(made.window);
        // Both clicks are queued before the run. If the first, on "other", ended it, the result
        // would not be the code of the second, and the exact event list below shows that it did
        // not even ask to close.
        ClickButton(*made.window, 0);
        ClickButton(*made.window, 1);
        EXPECT_EQ(made.dialog->DoModal(), codes[i]);
        EXPECT_EQ(log->events, (std::vector<std::string>{"dialog:NID_DIALOG_CLOSING", "dialog:NID_DIALOG_CLOSED"}));
        EXPECT_FALSE(made.window->IsCreated());
    }
}

TEST_F(DialogTest, TheOwnerRefusesInputWhileTheDialogRunsAndGetsTheFocusBack)
{
    const Made made = MakeDialog({"buttonOK"});
    ASSERT_TRUE(made.window);
    // Taken before the run, because the run destroys the dialog's window when it ends.
    const std::uint32_t dialogId = made.window->GetPlatformWindow()->GetId();
    const std::uint32_t ownerId = mOwner->GetPlatformWindow()->GetId();
    OnNextIdle([&] {
        EXPECT_EQ(mBackend.GetFocusWindow(), dialogId);
        // A press on the owner is not heard, and the focus the owner takes
        // passes on to the dialog.
        PostTo(*mOwner, Win::EventType::ButtonDown, 30, 30);
        PostTo(*mOwner, Win::EventType::ButtonUp, 30, 30);
        // The focus is checked one idle pass later, which gives the loop time to handle the change
        // and hand the focus on.
        mBackend.SetFocusWindow(ownerId);
        OnNextIdle([&] {
            EXPECT_EQ(mBackend.GetFocusWindow(), dialogId);
            EXPECT_EQ(mOwner->GetRootWindow()->GetModalChild(), made.window->GetRootWindow());
            ClickButton(*made.window, 0);
        });
    });
    EXPECT_EQ(made.dialog->DoModal(), 1);
    EXPECT_EQ(log->CountOf("NID_MOUSE_DOWN"), 0u);
    EXPECT_EQ(mBackend.GetFocusWindow(), ownerId);
    EXPECT_FALSE(mOwner->GetRootWindow()->GetModalChild());
    // The same press at the same place is heard now. This shows that the count of 0 above came
    // from the modal run and not from a press that missed the control.
    PostTo(*mOwner, Win::EventType::ButtonDown, 30, 30);
    Drain();
    EXPECT_EQ(log->CountOf("NID_MOUSE_DOWN"), 1u);
}

TEST_F(DialogTest, ARefusedEndKeepsTheDialogRunning)
{
    const Made made = MakeDialog({"buttonOK", "buttonCancel"});
    ASSERT_TRUE(made.window);
    int refusals = 1;
    const RCPtr<Callback> refuse(new Callback([&](const LNotification& n) {
        const auto args = ConstRCPtr<LCancelArgs>::DynamicCast(n.GetData());
        ASSERT_TRUE(args);
        EXPECT_FALSE(args->IsCancelled());
        // Refuses once: the first request finds 1 and is cancelled, the second finds 0 and passes.
        if (refusals-- > 0) {
            args->SetCancel(true);
        }
    }));
    ASSERT_EQ(made.dialog->RegisterClient(refuse, u"NID_DIALOG_CLOSING", 0), S_OK);
    // Cancel is clicked first and refused, then OK is accepted. A result of 1 instead of 2
    // therefore proves that the first click did not end the run.
    ClickButton(*made.window, 1);
    ClickButton(*made.window, 0);
    EXPECT_EQ(made.dialog->DoModal(), 1);
    EXPECT_EQ(log->events, (std::vector<std::string>{"dialog:NID_DIALOG_CLOSING", "dialog:NID_DIALOG_CLOSING",
                                                     "dialog:NID_DIALOG_CLOSED"}));
    // The callback refers to locals of this test, so it leaves the dialog before they go out of
    // scope.
    made.dialog->UnregisterClientFromAll(refuse);
}

// The answer set for the person ends the run at once, through EndDialog, so a
// listener may still refuse it; without the answer the run is real again.
TEST_F(DialogTest, AnAnswerSetForThePersonEndsTheRunWithoutInput)
{
    struct Case {
        const char* what;
        std::int32_t answer;
        bool refuse;
        std::int32_t result;
    };
    // In the last case the answer is OK (1), but the listener cancels the request. The run still
    // ends, now with Cancel, and NID_DIALOG_CLOSED is not sent.
    const Case cases[] = {
        {"OK", LDialog::kResultOK, false, LDialog::kResultOK},
        {"Cancel", LDialog::kResultCancel, false, LDialog::kResultCancel},
        {"a refused OK is a cancelled run", LDialog::kResultOK, true, LDialog::kResultCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log->events.clear();
        const Made made = MakeDialog({"buttonOK", "buttonCancel"});
        ASSERT_TRUE(made.window);
        const RCPtr<Callback> refuse(new Callback(
            [&](const LNotification& n) { ConstRCPtr<LCancelArgs>::DynamicCast(n.GetData())->SetCancel(c.refuse); }));
        ASSERT_EQ(made.dialog->RegisterClient(refuse, u"NID_DIALOG_CLOSING", 0), S_OK);
        const LDialog* asked = nullptr;
        // The answer is set on the class, not on one dialog, so it stays in force for later
        // dialogs until it is cleared. No click is posted here: without the answer, DoModal would
        // wait.
        LDialog::SetModalAnswer([&](LDialog& dialog) {
            asked = &dialog;
            // The dialog is whole while the person would see it.
            EXPECT_TRUE(dialog.GetChild(WString(u"buttonOK")));
            return c.answer;
        });
        EXPECT_EQ(made.dialog->DoModal(), c.result);
        // Cleared right after the run, so that the last dialog of this test waits for real input.
        LDialog::SetModalAnswer(nullptr);
        EXPECT_EQ(asked, made.dialog.Get());
        EXPECT_EQ(log->CountOf("NID_DIALOG_CLOSING"), 1u);
        EXPECT_EQ(log->CountOf("NID_DIALOG_CLOSED"), c.refuse ? 0u : 1u);
        EXPECT_FALSE(made.window->IsCreated());
        made.dialog->UnregisterClientFromAll(refuse);
    }

    // The real run again: it waits for the click.
    const Made made = MakeDialog({"buttonOK"});
    ASSERT_TRUE(made.window);
    ClickButton(*made.window, 0);
    EXPECT_EQ(made.dialog->DoModal(), LDialog::kResultOK);
}

TEST_F(DialogTest, OKDoesNothingWhileTheFocusedControlKeepsTheFocus)
{
    RCPtr<Entry> entry;
    const Made made = MakeDialog({"entry", "buttonOK"}, nullptr, {150, 150, 300, 100},
                                 [&](const RCPtr<LControl>& parent, const std::string& name) -> RCPtr<LControl> {
                                     if (name != "entry") {
                                         // Null makes MakeDialog build its usual plain control for
                                         // this name.
                                         return nullptr;
                                     }
                                     entry = new Entry(parent, "entry");
                                     entry->Finish(made.window->GetRootWindow());
                                     return entry;
                                 });
    ASSERT_TRUE(made.window);
    OnNextIdle([&] {
        // The entry must hold the focus before it starts to refuse, otherwise the click on OK
        // would have nothing to take the focus from.
        ASSERT_EQ(entry->RequestFocus(true), S_OK);
        entry->releasesFocus = false;
        ClickButton(*made.window, 1);
        // One pass later the first click has been handled. The empty log shows that the dialog did
        // not even request its end, which is earlier than a listener's refusal would stop it.
        OnNextIdle([&] {
            EXPECT_TRUE(log->events.empty());
            entry->releasesFocus = true;
            ClickButton(*made.window, 1);
        });
    });
    EXPECT_EQ(made.dialog->DoModal(), 1);
    EXPECT_EQ(log->CountOf("NID_DIALOG_CLOSING"), 1u);
}

TEST_F(DialogTest, EscapeAndTheCloseBoxCancelAndEnterIsOKWhereTheSkinBindsIt)
{
    struct Case {
        const char* name;
        bool bindEnter;
        // Keys pressed, then whether the close box is used.
        std::vector<std::uint8_t> keys;
        bool closeBox;
        std::int32_t result;
    };
    // The last case presses Enter and then Escape. If the unbound Enter had acted as OK the result
    // would be 1; the 2 shows that it was passed over and Escape ended the run.
    const Case cases[] = {
        {"Escape", false, {VirtualKey::kEscape}, false, 2},
        {"the close box", false, {}, true, 2},
        {"Enter bound to OK", true, {VirtualKey::kReturn}, false, 1},
        {"Enter not bound", false, {VirtualKey::kReturn, VirtualKey::kEscape}, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->events.clear();
        LStringTable::EntryMap bindings;
        if (c.bindEnter) {
            // The key of the entry names the notification and its text names the key that raises
            // it. Without this entry buttonOK is still a BoundButton, but with an empty table.
            bindings[WString(u"LHK.NID_SIMULATE_CLICK")].texts[LStringTable::kEnglish] = WString(u"VKEY_RETURN");
        }
        // The focus on a plain control, which leaves Escape and Enter to the dialog.
        const Made made = MakeDialog({"entry", "buttonOK", "buttonCancel"}, nullptr, {150, 150, 300, 100},
                                     [&](const RCPtr<LControl>& parent, const std::string& name) -> RCPtr<LControl> {
                                         if (name != "buttonOK") {
                                             return nullptr;
                                         }
                                         const RCPtr<BoundButton> ok(new BoundButton(parent, "buttonOK", bindings));
                                         ok->Finish(made.window->GetRootWindow());
                                         return ok;
                                     });
        ASSERT_TRUE(made.window);
        // Once the window has the focus and a control of it the keys.
        std::string focused;
        OnNextIdle([&] {
            const ConstRCPtr<LControl>& focus = made.window->GetRootWindow()->GetFocusControl();
            // Noted before the keys are posted, and checked after the run to be the first child,
            // "entry". With the focus on a button, the keys could have been taken there instead of
            // by the dialog.
            focused = focus ? Narrow(focus->GetName()) : "";
            for (const std::uint8_t key : c.keys) {
                PressKey(*made.window, key);
            }
            if (c.closeBox) {
                PostTo(*made.window, Win::EventType::Close);
            }
            // A simulated click lasts a while on the application clock.
            OnNextIdle([&] { app->now += 1000; });
        });
        EXPECT_EQ(made.dialog->DoModal(), c.result);
        EXPECT_EQ(log->CountOf("NID_DIALOG_CLOSING"), 1u);
        EXPECT_EQ(focused, "entry");
    }
}

TEST_F(DialogTest, NestedDialogsEndInTurnEachOverItsOwner)
{
    const Made outer = MakeDialog({"buttonOK", "more"});
    ASSERT_TRUE(outer.window);
    std::int32_t innerResult = 0;
    // Runs while the outer DoModal is handling the click on "more", so the inner DoModal below is
    // a loop nested in the outer one.
    const RCPtr<Callback> openInner(new Callback([&](const LNotification&) {
        const Made inner = MakeDialog({"buttonYes"}, outer.window.Get(), {200, 200, 100, 60});
        ASSERT_TRUE(inner.window);
        // The inner dialog is captured by value because the step stays in mCallbacks until
        // TearDown, long after this local is gone.
        OnNextIdle([&, inner] {
            // The outer dialog refuses input now; the inner one takes it.
            ClickButton(*outer.window, 0);
            OnNextIdle([&, inner] {
                // The click on the outer OK was queued a pass ago. Had the outer dialog taken it,
                // its window would be closing by now.
                EXPECT_TRUE(outer.window->IsCreated());
                ClickButton(*inner.window, 0);
            });
        });
        innerResult = inner.dialog->DoModal();
        EXPECT_FALSE(inner.window->IsCreated());
        EXPECT_EQ(mBackend.GetFocusWindow(), outer.window->GetPlatformWindow()->GetId());
        // The outer window accepts input again once the inner run is over, so this click, unlike
        // the earlier one, ends the outer run with 1.
        ClickButton(*outer.window, 0);
    }));
    const RCPtr<LControl> more = outer.dialog->GetChild(WString(u"more"));
    ASSERT_EQ(more->RegisterClient(openInner, u"NID_LEFT_CLICK", 0), S_OK);
    ClickButton(*outer.window, 1);
    EXPECT_EQ(outer.dialog->DoModal(), 1);
    EXPECT_EQ(innerResult, 6);
    EXPECT_EQ(mBackend.GetFocusWindow(), mOwner->GetPlatformWindow()->GetId());
    more->UnregisterClientFromAll(openInner);
}

TEST_F(DialogTest, TheOwnersDestructionEndsTheRunsOverItWithCancel)
{
    const Made outer = MakeDialog({"buttonOK", "more"});
    ASSERT_TRUE(outer.window);
    std::int32_t innerResult = 0;
    const RCPtr<Callback> openInner(new Callback([&](const LNotification&) {
        const Made inner = MakeDialog({"buttonOK"}, outer.window.Get(), {200, 200, 100, 60});
        ASSERT_TRUE(inner.window);
        // Destroys the window at the bottom of the chain: the owner owns the outer dialog's
        // window, which owns the inner one's. Both runs are active at this moment and each has to
        // return 2.
        OnNextIdle([&] { mOwner->Destroy(); });
        innerResult = inner.dialog->DoModal();
        EXPECT_FALSE(inner.window->IsCreated());
    }));
    const RCPtr<LControl> more = outer.dialog->GetChild(WString(u"more"));
    ASSERT_EQ(more->RegisterClient(openInner, u"NID_LEFT_CLICK", 0), S_OK);
    ClickButton(*outer.window, 1);
    EXPECT_EQ(outer.dialog->DoModal(), 2);
    EXPECT_EQ(innerResult, 2);
    EXPECT_FALSE(outer.window->IsCreated());
    // The owner and both dialog windows have left the application, not just the one that was
    // destroyed directly.
    EXPECT_EQ(app->GetRootWindowCount(), 0u);
    EXPECT_TRUE(log->events.empty()) << "the runs end without a request to end";
    more->UnregisterClientFromAll(openInner);
}

TEST_F(DialogTest, AnExitEndsTheRunWithCancelEvenWhenAListenerRefuses)
{
    const RCPtr<LNotificationCenter> center = LNotificationCenterManager::GetDefaultNotificationCenter();
    // The application hears the exit command only as a client of the notification center, and this
    // fixture does not register it elsewhere.
    ASSERT_TRUE(
        app->RegisterForNotification(ConstRCPtr<LNotificationDistributor>(center.Get()), LFrameworkApp::kExitCommand));
    const Made made = MakeDialog({"buttonOK"});
    ASSERT_TRUE(made.window);
    const RCPtr<Callback> refuser(new Callback(
        [&](const LNotification& n) { ConstRCPtr<LCancelArgs>::DynamicCast(n.GetData())->SetCancel(true); }));
    ASSERT_EQ(made.dialog->RegisterClient(refuser, u"NID_DIALOG_CLOSING", 0), S_OK);
    // Posted from a step so that the exit arrives while the run is under way; the case of an exit
    // that came earlier follows below.
    OnNextIdle([&] { center->PostNotification(LFrameworkApp::kExitCommand); });
    EXPECT_EQ(made.dialog->DoModal(), 2);
    EXPECT_TRUE(app->IsExiting());
    EXPECT_FALSE(made.window->IsCreated());
    made.dialog->UnregisterClientFromAll(refuser);

    // Opened while the application exits: ends at once.
    log->events.clear();
    const Made late = MakeDialog({"buttonOK"});
    ASSERT_TRUE(late.window);
    // If the dialog ran at all, this click would end it with 1 and log two events. The result 2
    // and the empty log show that it never got that far.
    ClickButton(*late.window, 0);
    EXPECT_EQ(late.dialog->DoModal(), 2);
    EXPECT_FALSE(late.window->IsCreated());
    EXPECT_TRUE(log->events.empty());
}

TEST_F(DialogTest, AQuitEndsTheRunWithCancelAndStaysForTheLoopOutside)
{
    const Made made = MakeDialog({"buttonOK"});
    ASSERT_TRUE(made.window);
    // The quit is already waiting when the run starts.
    mBackend.PostQuit();
    EXPECT_EQ(made.dialog->DoModal(), 2);
    EXPECT_FALSE(made.window->IsCreated());
    // False means that this outer loop still sees the quit: the modal loop ended because of it but
    // did not use it up.
    EXPECT_FALSE(OSWindow::RunEventLoopOnce(mBackend, 0));
}

TEST_F(DialogTest, DoModalNeedsTheDialogAtTheTopOfAWindow)
{
    const RCPtr<Built<LDialog>> loose(new Built<LDialog>(nullptr, "loose"));
    // Created without a root window, so there is no window to run.
    loose->Finish(nullptr);
    EXPECT_EQ(loose->DoModal(), E_FAIL);
    // This one does have a window, but as a child of the owner's top control and not as its root
    // control.
    const RCPtr<Built<LDialog>> inner(new Built<LDialog>(mOwnerTop, "inner"));
    inner->Finish(mOwner->GetRootWindow());
    EXPECT_EQ(inner->DoModal(), E_FAIL);
}

TEST(DialogPlacementTest, TheWindowIsMovedInsideTheMonitorKeepingItsSize)
{
    using Rect = RectT<std::int32_t>;
    // Position and size, so the monitor spans 100 to 900 across and 50 to 650 down.
    const Rect monitor(100, 50, 800, 600);
    struct Case {
        const char* name;
        Rect rect;
        Rect placed;
    };
    // Past the right edge, 700 + 300 = 1000 exceeds 900, so x becomes 900 - 300 = 600; likewise y
    // becomes 650 - 200 = 450. A window too large for the monitor lines up with the right and
    // bottom edges: 900 - 1000 = -100 and 650 - 700 = -50.
    const Case cases[] = {
        {"inside", {200, 100, 300, 200}, {200, 100, 300, 200}},
        {"left of and above", {20, -40, 300, 200}, {100, 50, 300, 200}},
        {"past the right and bottom", {700, 500, 300, 200}, {600, 450, 300, 200}},
        {"wider and taller than the monitor", {150, 80, 1000, 700}, {-100, -50, 1000, 700}},
        {"no monitor", {-5, -5, 10, 10}, {-5, -5, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty monitor rectangle leaves the window where it was, even at negative coordinates.
        const Rect m = std::string(c.name) == "no monitor" ? Rect() : monitor;
        EXPECT_EQ(LDialog::ClampToMonitor(c.rect, m), c.placed);
    }
}

TEST_F(DialogTest, TheRunPlacesTheWindowInsideTheOwnersMonitor)
{
    // The owner's monitor: the one display, (0, 0, 1024, 768).
    const Made made = MakeDialog({"buttonOK"}, nullptr, {-50, -30, 300, 100});
    ASSERT_TRUE(made.window);
    Win::Rect placed;
    OnNextIdle([&] {
        // Read during the run, since the window no longer exists once DoModal returns. The
        // requested position (-50, -30) has become (0, 0) by then, with the size unchanged.
        placed = made.window->GetPlatformWindow()->GetClientRect();
        ClickButton(*made.window, 0);
    });
    EXPECT_EQ(made.dialog->DoModal(), 1);
    EXPECT_EQ(placed, (Win::Rect{0, 0, 300, 100}));
}

} // namespace
} // namespace ZEK::Testing::DialogTesting
