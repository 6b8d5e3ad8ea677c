// The system window over the in-memory window layer: input events become the
// root window's records (clicks, capture, wheel steps, keys, characters,
// focus), paints present the invalid rectangles, a close request asks the
// application to exit, drops reach the control under them, popups give the
// focus back, and the main window's placement survives the window.
#include "ZEKFramework/ControlBase/OSWindow.h"

#include "Platform/Settings.h"
#include "Platform/Window/HeadlessBackend.h"
#include "Support/DebugCapture.h"
#include "Support/DockPlacements.h"
#include "Support/FileAccess.h"
#include "Support/Narrow.h"
#include "Support/NotificationRecorder.h"
#include "Support/SolidLook.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/Look/Look.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/System/KeyCode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ZEK {
namespace {

namespace Win = Platform::Window;
using Testing::Narrow;

using Recorder = Testing::NotificationRecorder;

using Testing::SolidColourLook;

// A control of one colour that records the keys, wheel turns and
// files it gets.
class SolidControl : public LControl {
public:
    // Both steps are needed for the control to draw: AddLook hands over the one-colour look, and
    // SetCurrentLook(0) picks it by its index, 0 being the first look added.
    SolidControl(const RCPtr<LControl>& parent, const WString& name, std::uint32_t rgb) : LControl(parent, name)
    {
        AddLook(SolidColourLook(rgb));
        SetCurrentLook(0);
    }
    bool IsTransparentAt(const PointLong&) const override { return false; }
    // Keeps the whole KeyCode, so a test compares key, direction, repeat and modifiers at once, in
    // the order the records came in.
    void OnKey(const RCPtr<LKeyParam>& key) override { keys.push_back(key->GetKeyCode()); }
    // Adds one entry per call, so the length of the list counts records, not notches; "v" stands
    // for this handler and "h" for the other one, which keeps the order between the two axes
    // visible in a single list.
    ZEKRESULT OnMouseWheel(const ConstRCPtr<LMouseWheelParam>&) override
    {
        wheel.push_back("v");
        return 0;
    }
    ZEKRESULT OnMouseWheelOther(const ConstRCPtr<LMouseWheelParam>&) override
    {
        wheel.push_back("h");
        return 0;
    }
    bool CanAcceptFiles(const WStringArray&) const override { return acceptsFiles; }
    // Appends to what earlier drops left. A drop that was refused as a whole therefore shows as
    // missing paths, and nothing here clears the list between drops.
    ZEKRESULT AcceptFiles(const WStringArray& files) override
    {
        for (std::uint32_t i = 0; i < files.GetCount(); ++i) {
            dropped.push_back(Narrow(files.GetData()[i]));
        }
        return S_OK;
    }
    // Runs the creation step apart from the constructor. Make calls it once an RCPtr owns the
    // control, and passes the root window the control is to belong to, so mRoot has to be set
    // before the first Make.
    void Finish(const ConstRCPtr<LRootWindow>& root) { RunCreation(nullptr, root); }

    std::vector<KeyCode> keys;
    std::vector<std::string> wheel;
    std::vector<std::string> dropped;
    // Off by default: a test that wants files to arrive has to set it before the drop is handled.
    bool acceptsFiles = false;
};

// Colours are written 0xRRGGBB and compared directly with GetScreenPixel, so kRed is a red of 0xC0
// = 192 with no green or blue. The two share no channel, which makes a pixel of the wrong control
// unmistakable.
constexpr std::uint32_t kRed = 0xC00000;
constexpr std::uint32_t kBlue = 0x0000C0;

// The test application, keeping the message boxes it was asked to show.
class BoxRecordingApplication : public Testing::TestApplication {
public:
    // Answers 1 at once and opens nothing, so a test that provokes a box does not wait for
    // somebody to press a button. The flags argument is ignored.
    std::int32_t ShowMessageBox(const WString& text, const WString& caption, std::uint32_t) override
    {
        boxes.push_back(ToUtf8(caption) + ": " + ToUtf8(text));
        return 1;
    }
    std::vector<std::string> boxes;
};

// Sets up one shown main window with a client area of 200 by 100 at 100, 50, a red root control
// over all of it, and a blue target covering x 20 to 69 and y 10 to 49. Tests post events to the
// headless backend, let Drain run the loop, and then look at the window, at the backend or at what
// the recorder and the controls kept. The point 30, 20, used throughout, lies on the target.
class OSWindowTest : public ::testing::Test {
protected:
    // The order matters: the application exists before its first window, the window supplies
    // mRoot, and Make uses mRoot for both controls. A failed ASSERT here makes gtest skip the test
    // body but still run TearDown, which therefore copes with members that were not set.
    void SetUp() override
    {
        mApp = new BoxRecordingApplication();
        mWindow = MakeWindow({100, 50, 200, 100});
        ASSERT_TRUE(mWindow);
        mRoot = mWindow->GetRootWindow();
        mTop = Make(nullptr, "top", kRed, RectDouble(0, 0, 200, 100));
        ASSERT_EQ(ConstCastRawPointer(mRoot)->SetRootControl(mTop), S_OK);
        ASSERT_EQ(mTop->SetRootWindow(mRoot), S_OK);
        mTarget = Make(mTop, "target", kBlue, RectDouble(20, 10, 50, 40));
        mTop->UpdateConditions();
        mWindow->Show(true);
        // Works off what showing the window queued, including the first full paint, so a test
        // starts from a quiet window with a complete picture on the screen.
        Drain();
    }

    // Takes things down in the reverse direction: the recorder's registration, queued
    // notifications, the references to controls and root window, the windows, and the application
    // last. Tests may have destroyed windows or dropped references already, so the steps have to
    // tolerate that.
    void TearDown() override
    {
        // Just the tests that called Record have a recorder; the others leave mRecorder null.
        if (mRecorder) {
            ConstCastRawPointer(mRecordedOn)->UnregisterClientFromAll(mRecorder);
        }
        // The default notification center is shared with the tests that follow, so a notification
        // still queued here could be delivered in the middle of one of them.
        LNotificationCenterManager::GetDefaultNotificationCenter()->DiscardQueued();
        mTarget = nullptr;
        mTop = nullptr;
        mRoot = nullptr;
        // Covers windows whose local reference went out of scope in the test, and calls Destroy
        // again on those a test has destroyed itself.
        for (const RCPtr<OSWindow>& window : mMade) {
            window->Destroy();
        }
        mMade.clear();
        mWindow = nullptr;
        mApp = nullptr;
    }

    // Makes a window with its renderer but does not show it; the caller does that where it
    // matters. The rectangle is the client area as x, y, width and height on the screen. Returns
    // null when either step fails, so callers check the result before using it, and a window that
    // failed is not entered in mMade.
    RCPtr<OSWindow> MakeWindow(const Win::Rect& client, Win::WindowKind kind = Win::WindowKind::TopLevel,
                               OSWindow* owner = nullptr)
    {
        RCPtr<OSWindow> window(new OSWindow(mBackend));
        Win::WindowParams params;
        params.kind = kind;
        params.client = client;
        // The short circuit keeps the order: the renderer is set up only on a window that Create
        // has made.
        if (window->Create(params, owner) != S_OK || window->InitializeRenderer(kRendererGdiplus) != S_OK) {
            return nullptr;
        }
        mMade.push_back(window);
        return window;
    }

    // Makes a control whose layout reproduces rect, so that a later layout pass does not move it
    // away from where SetRect put it. A null parent means the root control, which follows the
    // window's size; a child keeps its own size.
    RCPtr<SolidControl> Make(const RCPtr<SolidControl>& parent, const char* name, std::uint32_t rgb,
                             const RectDouble& rect)
    {
        RCPtr<SolidControl> control(new SolidControl(parent, WString(name), rgb));
        // Has to come after the RCPtr above has taken ownership, since creation runs on a control
        // that is already referenced.
        control->Finish(mRoot);
        // Laid out where rect says: a child at its place and size, the root
        // control over the whole window.
        LLayoutDescriptor& layout = *ConstCastRawPointer(control->GetLayout());
        layout.xPosition.absOffset = rect.x;
        layout.yPosition.absOffset = rect.y;
        // A size is relOffset times the reference plus absOffset. For the root control that is 1.0
        // times the client width plus 0, so 200 at first and 300 once the window is 300 wide. For
        // the target it is 0.0 plus 50, whatever the window does.
        for (LayoutAxisValue* size : {&layout.xSize, &layout.ySize}) {
            size->referenceKind = parent ? kLayoutReferenceSelf : kLayoutReferenceClient;
            size->relOffset = parent ? 0.0f : 1.0f;
        }
        layout.xSize.absOffset = parent ? rect.width : 0.0;
        layout.ySize.absOffset = parent ? rect.height : 0.0;
        control->SetRect(rect);
        // Clicks are not meant to choose the focus control in these tests; those that need one
        // name it themselves with SetFocusControl.
        control->SetNotFocusable(true);
        return control;
    }

    // Hands every queued event to its window, paints, and runs the idle pass.
    void Drain()
    {
        // Several turns, because handling one event can queue more work, such as a repaint or a
        // notification, for a later turn. The timeout of 0 keeps a turn from waiting when nothing
        // is queued. The result is ignored, so a test about quitting calls RunEventLoopOnce
        // itself.
        for (int i = 0; i < 4; ++i) {
            OSWindow::RunEventLoopOnce(mBackend, 0);
        }
    }

    // Queues an event without handling it; nothing happens until a loop runs. Coordinates count
    // from the client area's corner, so x = -5 or x = 300 is outside the 200 wide window. A
    // windowId of 0 stands for the main window, which must then still be created.
    void Post(Win::EventType type, std::int32_t x = 0, std::int32_t y = 0, std::int32_t button = 0,
              std::uint32_t windowId = 0)
    {
        Win::Event event;
        event.type = type;
        event.window = windowId != 0 ? windowId : mWindow->GetPlatformWindow()->GetId();
        event.x = x;
        event.y = y;
        event.button = button;
        // Marks a single press; it is filled in for other event types as well, where the tests
        // attach no meaning to it.
        event.clicks = 1;
        mBackend.Post(event);
    }

    // Registers one recorder for the given notification ids on one distributor. Call it once per
    // test: TearDown unregisters just the recorder and distributor held in the two members. The
    // ASSERT leaves this helper alone, not the calling test, though the test is still marked as
    // failed.
    void Record(const ConstRCPtr<LNotificationDistributor>& on, std::initializer_list<const WChar*> ids)
    {
        mRecorder = new Recorder();
        mRecordedOn = on;
        for (const WChar* id : ids) {
            ASSERT_EQ(ConstCastRawPointer(on)->RegisterClient(mRecorder, id, 0), S_OK);
        }
    }

    // Gives the in-memory window behind an OSWindow, where presents, pixels, title and borders can
    // be read or set. It is looked up by platform id, so the OSWindow must be created and not yet
    // destroyed.
    Win::HeadlessWindow& Headless(const RCPtr<OSWindow>& window)
    {
        return *mBackend.Find(window->GetPlatformWindow()->GetId());
    }

    // Declared first and so destroyed last: the windows are made with this backend and have to be
    // gone before it.
    Win::HeadlessBackend mBackend;
    RCPtr<BoxRecordingApplication> mApp;
    RCPtr<OSWindow> mWindow;
    ConstRCPtr<LRootWindow> mRoot;
    RCPtr<SolidControl> mTop;
    RCPtr<SolidControl> mTarget;
    RCPtr<Recorder> mRecorder;
    // Where mRecorder is registered; TearDown needs it to undo the registration.
    ConstRCPtr<LNotificationDistributor> mRecordedOn;
    // Holds a reference to each window MakeWindow returned, so TearDown can destroy them even when
    // the test kept none.
    std::vector<RCPtr<OSWindow>> mMade;
};

// Tells two things apart: HoldsCapture is the window's own state, GetCaptureWindow is the pointer
// grab at the backend, with 0 for none. A press sets both, a release inside ends just the grab.
TEST_F(OSWindowTest, APressAndReleaseOnAControlClickIt)
{
    Record(ConstRCPtr<LNotificationDistributor>(mTarget.Get()), {u"NID_LEFT_CLICK"});
    Post(Win::EventType::ButtonDown, 30, 20, Win::kButtonLeft);
    // The press is handled on its own, since the capture has to be looked at before the release
    // changes it.
    Drain();
    // The press took the pointer capture.
    EXPECT_TRUE(mWindow->HoldsCapture());
    EXPECT_EQ(mBackend.GetCaptureWindow(), mWindow->GetPlatformWindow()->GetId());
    Post(Win::EventType::ButtonUp, 30, 20, Win::kButtonLeft);
    Drain();
    EXPECT_EQ(mRecorder->events, std::vector<std::string>{"NID_LEFT_CLICK"});
    // A release inside keeps the capture (the move rule gives it up later),
    // but no longer the pointer grab: other programs get their input again.
    EXPECT_TRUE(mWindow->HoldsCapture());
    EXPECT_EQ(mBackend.GetCaptureWindow(), 0u);
    // The next press grabs again, for as long as it lasts.
    Post(Win::EventType::ButtonDown, 30, 20, Win::kButtonLeft);
    Drain();
    EXPECT_EQ(mBackend.GetCaptureWindow(), mWindow->GetPlatformWindow()->GetId());
    Post(Win::EventType::ButtonUp, 30, 20, Win::kButtonLeft);
    Drain();
    EXPECT_EQ(mBackend.GetCaptureWindow(), 0u);
    // Exactly one more click: the capture left over from the first press neither swallows nor
    // doubles the second.
    EXPECT_EQ(mRecorder->events, (std::vector<std::string>{"NID_LEFT_CLICK", "NID_LEFT_CLICK"}));
}

TEST_F(OSWindowTest, AReleaseOutsideReachesThePressedControlAndEndsTheCapture)
{
    // The click is recorded too, so that a wrong one would show up next to the expected mouse-up.
    Record(ConstRCPtr<LNotificationDistributor>(mTarget.Get()), {u"NID_MOUSE_UP", u"NID_LEFT_CLICK"});
    Post(Win::EventType::ButtonDown, 30, 20, Win::kButtonLeft);
    Drain();
    ASSERT_EQ(mTarget, mRoot->GetCaptureControl());
    // 300 is beyond the window's width of 200. The target hears the release because it holds the
    // capture, but a release off the control is no click.
    Post(Win::EventType::ButtonUp, 300, 20, Win::kButtonLeft);
    Drain();
    EXPECT_EQ(mRecorder->events, std::vector<std::string>{"NID_MOUSE_UP"});
    EXPECT_FALSE(mWindow->HoldsCapture());
    EXPECT_EQ(mBackend.GetCaptureWindow(), 0u);
    EXPECT_FALSE(mRoot->GetCaptureControl());
}

// Walks through one sequence on the same window, each part starting from the state the one before
// left behind: hover, a held drag off the window, a release followed by leaving, and leaving by
// way of the frame.
TEST_F(OSWindowTest, ThePointerOverTheWindowTakesNoCaptureAndMovingOffEndsAPresssCapture)
{
    const std::uint32_t id = mWindow->GetPlatformWindow()->GetId();
    // Hover: no capture, no grab.
    Post(Win::EventType::PointerMove, 30, 20);
    Drain();
    EXPECT_EQ(mRoot->GetHoverControl(), mTarget);
    EXPECT_FALSE(mWindow->HoldsCapture());
    EXPECT_EQ(mBackend.GetCaptureWindow(), 0u);
    // Off the window with the button held: the press keeps both.
    Post(Win::EventType::ButtonDown, 30, 20, Win::kButtonLeft);
    Drain();
    // Posting ButtonDown queues an event and does not change which buttons the backend reports as
    // held. The move rule depends on that state, so it is set by hand here and cleared again
    // below.
    mBackend.buttons = Win::kButtonLeft;
    Post(Win::EventType::PointerMove, 250, 20);
    Drain();
    EXPECT_TRUE(mWindow->HoldsCapture());
    EXPECT_EQ(mBackend.GetCaptureWindow(), id);
    // Released inside again, then off the window with no button down: the
    // capture ends; coming back does not take it again.
    mBackend.buttons = 0;
    Post(Win::EventType::ButtonUp, 40, 20, Win::kButtonLeft);
    Post(Win::EventType::PointerMove, 250, 20);
    Drain();
    EXPECT_FALSE(mWindow->HoldsCapture());
    Post(Win::EventType::PointerMove, 40, 20);
    Drain();
    EXPECT_FALSE(mWindow->HoldsCapture());
    // Over the decoration (outside the client area, inside the window).
    Headless(mWindow).SetBorders(4, 20, 4, 4);
    Post(Win::EventType::ButtonDown, 40, 20, Win::kButtonLeft);
    Post(Win::EventType::ButtonUp, 40, 20, Win::kButtonLeft);
    Drain();
    // Without this the last checks would also pass if the click had taken no capture at all.
    ASSERT_TRUE(mWindow->HoldsCapture());
    // y = -5 is above the client area but within the border of 20 set above, so the pointer is
    // still on the window's frame. With no button held that counts as having left.
    Post(Win::EventType::PointerMove, 10, -5);
    Drain();
    EXPECT_FALSE(mWindow->HoldsCapture());
    EXPECT_EQ(mBackend.GetCaptureWindow(), 0u);
}

TEST_F(OSWindowTest, TheMainWindowStaysActiveWhileNoWindowOfTheApplicationHasTheFocus)
{
    const RCPtr<OSWindow> second = MakeWindow({400, 50, 100, 100});
    ASSERT_TRUE(second);
    second->Show(true);
    const std::uint32_t mainId = mWindow->GetPlatformWindow()->GetId();
    const std::uint32_t secondId = second->GetPlatformWindow()->GetId();
    // The cases run in order and build on each other: in the third the active state has to come
    // back from the second window to the main one. A focus of 0 means that none of the backend's
    // windows has it.
    const struct {
        const char* name;
        std::uint32_t focus;
        bool mainActive;
        bool secondActive;
    } cases[] = {
        {"the main window has the focus", mainId, true, false},
        {"another window of the application has it", secondId, false, true},
        // The first root window only: the second stays inactive.
        {"another program has it", 0, true, false},
    };
    for (const auto& c : cases) {
        mBackend.SetFocusWindow(c.focus);
        Drain();
        EXPECT_EQ(mWindow->IsActive(), c.mainActive) << c.name;
        EXPECT_EQ(second->IsActive(), c.secondActive) << c.name;
    }
    // In the background the main window hears the pointer and the wheel.
    Post(Win::EventType::PointerMove, 30, 20);
    // The focus is still 0 from the last case, so this runs with the application in the
    // background.
    Win::Event wheel;
    wheel.type = Win::EventType::Wheel;
    wheel.window = mainId;
    wheel.x = 30;
    wheel.y = 20;
    // One whole notch, hence exactly one "v" in the target's list below.
    wheel.wheelY = Win::kWheelDelta;
    mBackend.Post(wheel);
    Drain();
    EXPECT_EQ(mRoot->GetHoverControl(), mTarget);
    EXPECT_EQ(mTarget->wheel, std::vector<std::string>{"v"});
}

TEST_F(OSWindowTest, TheRootControlsTextIsTheWindowsTitle)
{
    mTop->SetText(WString(u"Firmware Updater \u00C4"));
    // The title is kept as UTF-8: U+00C4 becomes the two bytes C3 84. No Drain comes in between,
    // so SetText has to pass the title on before it returns.
    EXPECT_EQ(Headless(mWindow).GetTitle(), "Firmware Updater \xC3\x84");
    mTop->SetText(WString(u"Aktualisierung"));
    EXPECT_EQ(Headless(mWindow).GetTitle(), "Aktualisierung");
}

TEST_F(OSWindowTest, ARestoredWindowComesBackFromMinimized)
{
    Win::HeadlessWindow& window = Headless(mWindow);
    // The normal pass goes first because Maximize stays in force afterwards; nothing here undoes
    // it.
    for (const bool maximized : {false, true}) {
        SCOPED_TRACE(maximized ? "maximized" : "normal");
        if (maximized) {
            window.Maximize();
        }
        window.Minimize();
        Drain();
        ASSERT_FALSE(window.IsVisible());
        mWindow->ShowWindow(OSWindow::kShowRestore);
        Drain();
        EXPECT_TRUE(window.IsVisible());
        // Restoring takes back the minimizing alone: a window that was maximized before is
        // maximized again, not set to its normal size.
        EXPECT_EQ(window.IsMaximized(), maximized);
        // Nothing happens to a window that is not minimized.
        mWindow->ShowWindow(OSWindow::kShowRestore);
        EXPECT_TRUE(window.IsVisible());
        EXPECT_EQ(window.IsMaximized(), maximized);
    }
}

// AccumulateWheel adds a delta to the remainder it is given, returns a direction and leaves what
// falls short of a notch of 120. The results used are -1 for no whole notch yet, 1 and 0 for a
// positive and a negative vertical turn, 3 and 2 for the same horizontally. So 60 gives -1 and
// keeps 60; another 60 makes 120, gives 1 and leaves 0. The -130 gives 0 and keeps -10.
TEST_F(OSWindowTest, WheelDeltasGatherToWholeNotches)
{
    const struct {
        std::vector<std::int32_t> deltas;
        bool horizontal;
        std::vector<std::int32_t> directions;
        std::int32_t remainder;
    } cases[] = {
        {{60}, false, {-1}, 60},
        {{60, 60}, false, {-1, 1}, 0},
        {{360}, false, {1}, 0},
        {{-130}, false, {0}, -10},
        {{-60, 180}, false, {-1, 1}, 0},
        {{120}, true, {3}, 0},
        {{-250}, true, {2}, -10},
        // A message carries 16 bits: a larger delta counts as the largest.
        {{100000}, false, {1}, 32767 % 120},
    };
    for (const auto& c : cases) {
        // Starts afresh for each case but is carried through the deltas of one, which is what lets
        // -60 followed by 180 come out as one notch with nothing left.
        std::int32_t remainder = 0;
        std::vector<std::int32_t> directions;
        for (const std::int32_t delta : c.deltas) {
            directions.push_back(OSWindow::AccumulateWheel(remainder, delta, c.horizontal));
        }
        EXPECT_EQ(directions, c.directions) << c.deltas[0];
        EXPECT_EQ(remainder, c.remainder) << c.deltas[0];
    }
}

// The first 60 sends nothing, the second completes a notch and sends one record. The 360 completes
// three notches at once and still sends a single record, so the target gets two "v" in all, then
// the "h" of the sideways turn.
TEST_F(OSWindowTest, WheelEventsSendOneRecordPerWholeNotch)
{
    for (const std::int32_t delta : {60, 60, 360}) {
        Win::Event event;
        event.type = Win::EventType::Wheel;
        event.window = mWindow->GetPlatformWindow()->GetId();
        event.x = 30;
        event.y = 20;
        event.wheelY = delta;
        mBackend.Post(event);
    }
    Win::Event sideways;
    sideways.type = Win::EventType::Wheel;
    sideways.window = mWindow->GetPlatformWindow()->GetId();
    sideways.x = 30;
    sideways.y = 20;
    sideways.wheelX = 120;
    mBackend.Post(sideways);
    Drain();
    EXPECT_EQ(mTarget->wheel, (std::vector<std::string>{"v", "v", "h"}));
}

TEST_F(OSWindowTest, KeysAndCharactersReachTheFocusControl)
{
    // Keys go to the focus control, and the fixture sets none.
    ConstCastRawPointer(mRoot)->SetFocusControl(mTarget);
    const std::uint32_t id = mWindow->GetPlatformWindow()->GetId();
    const auto key = [&](std::uint8_t vk, bool down, bool repeat, std::uint32_t modifiers) {
        Win::Event event;
        event.type = Win::EventType::Key;
        event.window = id;
        event.virtualKey = vk;
        event.down = down;
        event.repeat = repeat;
        event.modifiers = modifiers;
        mBackend.Post(event);
    };
    const auto text = [&](std::u16string characters, std::uint32_t modifiers) {
        Win::Event event;
        event.type = Win::EventType::Text;
        event.window = id;
        event.text = std::move(characters);
        event.modifiers = modifiers;
        mBackend.Post(event);
    };
    // The event's modifiers carry a general bit and one for the side. Key records pass both on,
    // while the character records expected below have just the general shift bit.
    const std::uint32_t leftShift = Win::Modifiers::kShift | Win::Modifiers::kLeftShift;
    const std::uint32_t rightAlt = Win::Modifiers::kAlt | Win::Modifiers::kRightAlt;
    const std::uint32_t leftWindows = Win::Modifiers::kWindows | Win::Modifiers::kLeftWindows;
    key(0x41, true, false, leftShift);
    key(0x41, true, true, leftShift);
    key(0x41, false, false, 0);
    key(0x73, true, false, rightAlt);
    // A key without a virtual key counts only with Alt.
    key(0, true, false, 0);
    key(0, true, false, rightAlt);
    text(u"A\u00e9", leftShift);
    // Nothing is typed while a Windows key is held.
    text(u"x", leftWindows);
    Drain();
    // Compared as a whole, so a surplus record fails as well. Eight events become seven records:
    // the key without a virtual key and without Alt, and the "x", yield none, while the text of
    // two characters yields two. The release of 0x41 is expected with a repeat value of 1,
    // although its event was posted with repeat false.
    const std::vector<KeyCode> expected = {
        KeyCode(0x41, true, 0, static_cast<std::int32_t>(leftShift)),
        KeyCode(0x41, true, 1, static_cast<std::int32_t>(leftShift)),
        KeyCode(0x41, false, 1, 0),
        KeyCode(0x73, true, 0, static_cast<std::int32_t>(rightAlt)),
        KeyCode(WChar(0), static_cast<std::int32_t>(rightAlt)),
        KeyCode(WChar(u'A'), Modifier::kShift),
        KeyCode(WChar(0xE9), Modifier::kShift),
    };
    EXPECT_EQ(mTarget->keys, expected);
}

// Each present is kept as the list of rectangles it brought to the screen, so the tests can check
// both how often the window painted and how much of it.
TEST_F(OSWindowTest, APaintPresentsTheInvalidRectanglesOnly)
{
    Win::HeadlessWindow& screen = Headless(mWindow);
    // The first paint after showing drew the whole window.
    ASSERT_FALSE(screen.GetPresents().empty());
    EXPECT_EQ(screen.GetPresents().back(), (std::vector<Win::Rect>{{0, 0, 200, 100}}));
    EXPECT_EQ(screen.GetScreenPixel(5, 5), kRed);
    EXPECT_EQ(screen.GetScreenPixel(30, 20), kBlue);
    // The last pixel of the client area: the first paint reaches its far corner.
    EXPECT_EQ(screen.GetScreenPixel(199, 99), kRed);

    const std::size_t before = screen.GetPresents().size();
    ConstCastRawPointer(mRoot)->InvalidateRect(RectT<std::int32_t>(20, 10, 50, 40));
    Drain();
    // Drain makes four turns, but one invalidation leads to one present; the rectangle is no
    // longer invalid after the first paint.
    ASSERT_EQ(screen.GetPresents().size(), before + 1);
    EXPECT_EQ(screen.GetPresents().back(), (std::vector<Win::Rect>{{20, 10, 50, 40}}));
    // Nothing invalid: no paint.
    Drain();
    EXPECT_EQ(screen.GetPresents().size(), before + 1);
}

TEST_F(OSWindowTest, InvalidationFromAnotherThreadWakesTheLoop)
{
    Win::HeadlessWindow& screen = Headless(mWindow);
    // Taken before the thread starts, so a paint it causes cannot be missed however early it
    // comes.
    const std::size_t before = screen.GetPresents().size();
    std::thread worker([&] { ConstCastRawPointer(mRoot)->InvalidateRect(RectT<std::int32_t>(0, 0, 10, 10)); });
    // The wait ends with the wake the invalidation posts, long before the
    // timeout; then the loop paints.
    while (screen.GetPresents().size() == before) {
        // A long timeout instead of Drain's 0, so the loop really is waiting when the other thread
        // invalidates. Should the wake not come, the test hangs on this wait rather than passing
        // by polling.
        OSWindow::RunEventLoopOnce(mBackend, 60000);
    }
    // Joined before the checks; a std::thread destroyed while still joinable would end the
    // program.
    worker.join();
    EXPECT_EQ(screen.GetPresents().back(), (std::vector<Win::Rect>{{0, 0, 10, 10}}));
}

TEST_F(OSWindowTest, ExposeAndResizeRepaintTheWholeWindow)
{
    Win::HeadlessWindow& screen = Headless(mWindow);
    Post(Win::EventType::Expose);
    Drain();
    EXPECT_EQ(screen.GetPresents().back(), (std::vector<Win::Rect>{{0, 0, 200, 100}}));

    // The rectangle is x, y, width and height: the window keeps its place and grows from 200 by
    // 100 to 300 by 150.
    mWindow->SetClientRect(RectT<std::int32_t>(100, 50, 300, 150));
    Drain();
    EXPECT_EQ(screen.GetPresents().back(), (std::vector<Win::Rect>{{0, 0, 300, 150}}));
    EXPECT_EQ(mTop->GetRect().width, 300.0);
    // This point lies in the area added by the resize, the next one on the target, which kept its
    // place and size.
    EXPECT_EQ(screen.GetScreenPixel(290, 140), kRed);
    EXPECT_EQ(screen.GetScreenPixel(30, 20), kBlue);
}

// Resize, scroll and partial repaint each change the picture in a different way. Comparing every
// pixel afterwards finds stale areas that a few sample points would miss.
TEST_F(OSWindowTest, AfterAResizeAScrollAndAPartialRepaintTheScreenShowsTheTreeAsItStands)
{
    Win::HeadlessWindow& screen = Headless(mWindow);
    mWindow->SetClientRect(RectT<std::int32_t>(100, 50, 300, 150));
    Drain();
    // Scrolling moves the target the other way: from 20, 10 to 20 - 15 = 5 and 10 - 8 = 2.
    mTop->SetScrollOffset(PointDouble(15, 8));
    Drain();
    // This area covers the target's upper left part but not all of it, so the repainted piece has
    // to fit the rest seamlessly.
    ConstCastRawPointer(mRoot)->InvalidateRect(RectT<std::int32_t>(0, 0, 40, 30));
    Drain();

    const PointDouble at = mTarget->GetPositionInRoot();
    ASSERT_EQ(at.x, 5.0);
    ASSERT_EQ(at.y, 2.0);
    int wrong = 0;
    for (std::int32_t y = 0; y < 150; ++y) {
        for (std::int32_t x = 0; x < 300; ++x) {
            const bool onTarget = x >= at.x && x < at.x + 50 && y >= at.y && y < at.y + 40;
            // The counter rises on each wrong pixel, because the pixel comparison comes first in
            // the condition; the limit of 5 merely keeps a broken picture from printing up to
            // 45000 failures.
            if (screen.GetScreenPixel(x, y) != (onTarget ? kBlue : kRed) && ++wrong <= 5) {
                ADD_FAILURE() << "pixel " << x << ", " << y << " is " << std::hex << screen.GetScreenPixel(x, y);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(OSWindowTest, TheRootControlsSizeLimitsBoundTheWindow)
{
    // 120..400 wide and at least 80 high; 0 sets no maximum.
    LayoutAxisLimit minimum;
    LayoutAxisLimit maximum;
    minimum.absOffset = 120;
    maximum.absOffset = 400;
    ASSERT_GE(mTop->SetMinMaxSize(0, minimum, maximum), 0);
    // The same two objects serve again for the height, so both offsets are overwritten; the first
    // argument below, 1, selects the height where 0 selected the width.
    minimum.absOffset = 80;
    maximum.absOffset = 0;
    ASSERT_GE(mTop->SetMinMaxSize(1, minimum, maximum), 0);
    // SetUp showed the window before there were limits, so it is hidden and shown once more before
    // they are looked for on the platform window.
    mWindow->Show(false);
    mWindow->Show(true);
    Drain();

    Win::HeadlessWindow& screen = Headless(mWindow);
    EXPECT_EQ(screen.GetMinimumClientSize(), (Win::Point{120, 80}));
    EXPECT_EQ(screen.GetMaximumClientSize(), (Win::Point{400, 0}));
    // Breaks both limits at once: a width of 1000 is cut to the maximum of 400, a height of 10 is
    // raised to the minimum of 80. The position stays, and the root control gets the size the
    // window really has.
    mWindow->SetClientRect(RectT<std::int32_t>(100, 50, 1000, 10));
    Drain();
    EXPECT_EQ(screen.GetClientRect(), (Win::Rect{100, 50, 400, 80}));
    EXPECT_EQ(mTop->GetRect().width, 400.0);
    EXPECT_EQ(mTop->GetRect().height, 80.0);
}

TEST_F(OSWindowTest, ClosingTheMainWindowAsksTheApplicationToExit)
{
    // The exit request is posted to the default notification center, so the recorder listens there
    // and not on a control.
    Record(ConstRCPtr<LNotificationDistributor>(LNotificationCenterManager::GetDefaultNotificationCenter().Get()),
           {u"NID_APP_EXIT_REQ"});
    Post(Win::EventType::Close);
    Drain();
    EXPECT_EQ(mRecorder->events, std::vector<std::string>{"NID_APP_EXIT_REQ"});
    // The window stays: the application decides.
    EXPECT_TRUE(mWindow->IsCreated());
}

TEST_F(OSWindowTest, ClosingAnotherWindowClosesOnlyThatWindow)
{
    Record(ConstRCPtr<LNotificationDistributor>(LNotificationCenterManager::GetDefaultNotificationCenter().Get()),
           {u"NID_APP_EXIT_REQ"});
    const RCPtr<OSWindow> second = MakeWindow({400, 50, 100, 100});
    ASSERT_TRUE(second);
    second->Show(true);
    ASSERT_EQ(mApp->GetRootWindowCount(), 2u);
    // The zeros just fill the parameters in front of the window id, which here names the second
    // window instead of the main one.
    Post(Win::EventType::Close, 0, 0, 0, second->GetPlatformWindow()->GetId());
    Drain();
    EXPECT_FALSE(second->IsCreated());
    EXPECT_TRUE(mWindow->IsCreated());
    // The application counts its root windows, and the closed one has to leave that count, down
    // from 2 to 1.
    EXPECT_EQ(mApp->GetRootWindowCount(), 1u);
    EXPECT_TRUE(mRecorder->events.empty());
}

// RunModal blocks in a loop of its own until the dialog closes, so whatever it is to handle must
// be queued beforehand.
TEST_F(OSWindowTest, AModalLoopRunsUntilItsWindowClosesWithItsOwnerDisabled)
{
    const RCPtr<OSWindow> dialog = MakeWindow({150, 80, 80, 60}, Win::WindowKind::TopLevel, mWindow.Get());
    ASSERT_TRUE(dialog);
    // Input for the owner while the loop runs is not heard; the close
    // request ends the loop at the next idle pass.
    Post(Win::EventType::ButtonDown, 30, 20, Win::kButtonLeft);
    // Posted without a Drain: an earlier turn of the loop would deliver the press to an owner not
    // yet disabled, and close the dialog before RunModal starts.
    Post(Win::EventType::Close, 0, 0, 0, dialog->GetPlatformWindow()->GetId());
    EXPECT_EQ(dialog->RunModal(), 0);
    EXPECT_FALSE(dialog->IsCreated());
    // The press queued for the owner was dropped, not put off until the loop ended; otherwise the
    // owner would hold the capture now.
    EXPECT_FALSE(mWindow->HoldsCapture());
    EXPECT_FALSE(dialog->IsModal());
    // The owner hears input again.
    Post(Win::EventType::ButtonDown, 30, 20, Win::kButtonLeft);
    Drain();
    EXPECT_TRUE(mWindow->HoldsCapture());
}

TEST_F(OSWindowTest, AModalLoopEndsTheOwnersPressInProgress)
{
    // A dialog already shown, the focus given back to its owner: no focus
    // change comes when its loop starts.
    const RCPtr<OSWindow> dialog = MakeWindow({150, 80, 80, 60}, Win::WindowKind::TopLevel, mWindow.Get());
    ASSERT_TRUE(dialog);
    dialog->Show(true);
    // Moves the focus away from the dialog while no loop is running, so the capture checked below
    // cannot have been ended by a focus change during RunModal.
    mWindow->SetFocus();
    Drain();
    // The press whose click opens the dialog is still being handled.
    Post(Win::EventType::ButtonDown, 30, 20, Win::kButtonLeft);
    Drain();
    ASSERT_TRUE(mWindow->HoldsCapture());
    ASSERT_EQ(mBackend.GetCaptureWindow(), mWindow->GetPlatformWindow()->GetId());
    // Queued in advance so that RunModal has a reason to return.
    Post(Win::EventType::Close, 0, 0, 0, dialog->GetPlatformWindow()->GetId());
    EXPECT_EQ(dialog->RunModal(), 0);
    // The owner's pointer grab would have taken the dialog's clicks.
    EXPECT_FALSE(mWindow->HoldsCapture());
    EXPECT_EQ(mBackend.GetCaptureWindow(), 0u);
    EXPECT_FALSE(mRoot->GetCaptureControl());
}

TEST_F(OSWindowTest, AQuitRequestEndsAModalLoopAndStaysForTheOuterLoop)
{
    const RCPtr<OSWindow> dialog = MakeWindow({150, 80, 80, 60}, Win::WindowKind::TopLevel, mWindow.Get());
    ASSERT_TRUE(dialog);
    mBackend.PostQuit();
    // -1 tells a loop that was cut short from one whose window closed, which returned 0 in the
    // tests above. The dialog is still created afterwards.
    EXPECT_EQ(dialog->RunModal(), -1);
    EXPECT_TRUE(dialog->IsCreated());
    // False means that a quit request was found: the modal loop ended because of it but left it in
    // place for the loop around it.
    EXPECT_FALSE(OSWindow::RunEventLoopOnce(mBackend, 0));
}

TEST_F(OSWindowTest, WaitingOverTheWindowPaintsAndDeliversButDropsInput)
{
    Record(ConstRCPtr<LNotificationDistributor>(mTarget.Get()), {u"NID_LEFT_CLICK"});
    const RCPtr<LNotificationCenter> center = LNotificationCenterManager::GetDefaultNotificationCenter();
    // A second recorder for the center, because Record's is on the target. TearDown does not know
    // this one, so the test unregisters it itself.
    const RCPtr<Recorder> posted(new Recorder());
    ASSERT_EQ(center->RegisterClient(posted, u"NID_TEST_POSTED", 0), S_OK);
    // A press in progress when the wait starts.
    Post(Win::EventType::ButtonDown, 30, 20, Win::kButtonLeft);
    Drain();
    ASSERT_TRUE(mWindow->HoldsCapture());
    const Win::HeadlessWindow& screen = Headless(mWindow);
    std::size_t presents = 0;
    int turns = 0;
    // RunModalUntil calls the function once per turn and stops when it answers true. Turn 1 checks
    // that the press has ended, then queues a release, an invalid rectangle and a notification.
    // Later turns answer false until the notification has arrived and a new present has been made.
    // The limit of 1000 turns ends the wait if that does not happen, and the check of turns
    // afterwards then fails.
    const ZEKRESULT result = mWindow->RunModalUntil([&] {
        if (++turns == 1) {
            // The press ended when the wait began.
            EXPECT_FALSE(mWindow->HoldsCapture());
            EXPECT_EQ(mBackend.GetCaptureWindow(), 0u);
            presents = screen.GetPresents().size();
            Post(Win::EventType::ButtonUp, 30, 20, Win::kButtonLeft);
            mWindow->InvalidateRect({0, 0, 10, 10});
            center->PostNotification(u"NID_TEST_POSTED");
            return false;
        }
        // Both have to be seen during the wait: the notification delivered exactly once, and at
        // least one present more than turn 1 counted.
        const bool served = posted->Count("NID_TEST_POSTED") == 1 && screen.GetPresents().size() > presents;
        if (!served && turns < 1000) {
            return false;
        }
        // A click that comes as the wait ends goes with the wait.
        Post(Win::EventType::ButtonDown, 30, 20, Win::kButtonLeft);
        Post(Win::EventType::ButtonUp, 30, 20, Win::kButtonLeft);
        return true;
    });
    center->UnregisterClientFromAll(posted);
    EXPECT_EQ(result, S_OK);
    EXPECT_LT(turns, 1000);
    EXPECT_EQ(screen.GetPresents().back(), (std::vector<Win::Rect>{{0, 0, 10, 10}}));
    Drain();
    // Neither the release from turn 1 nor the click queued as the wait ended may reach the target,
    // even though the loop has run again since.
    EXPECT_TRUE(mRecorder->events.empty()) << mRecorder->Text();
    // The window hears input again.
    Post(Win::EventType::ButtonDown, 30, 20, Win::kButtonLeft);
    Post(Win::EventType::ButtonUp, 30, 20, Win::kButtonLeft);
    Drain();
    EXPECT_EQ(mRecorder->events, std::vector<std::string>{"NID_LEFT_CLICK"});
}

TEST_F(OSWindowTest, AnExitOrAQuitEndsAWaitOverTheWindow)
{
    const RCPtr<LNotificationCenter> center = LNotificationCenterManager::GetDefaultNotificationCenter();
    const ConstRCPtr<LNotificationDistributor> distributor(center.Get());
    // The application hears the exit command through this registration; IsExiting is checked below
    // to tell whether it did. It is undone before the test ends.
    ASSERT_TRUE(mApp->RegisterForNotification(distributor, LFrameworkApp::kExitCommand));
    // The quit comes first, since that pass expects the application not to be exiting, and nothing
    // here takes the exiting state back once the second pass has set it.
    for (const bool exit : {false, true}) {
        SCOPED_TRACE(exit ? "exit" : "quit");
        int turns = 0;
        // Answers false for the first 999 turns, so a result before that comes from the quit or
        // the exit and not from the function itself.
        const ZEKRESULT result = mWindow->RunModalUntil([&] {
            if (++turns == 1) {
                if (exit) {
                    center->PostNotification(LFrameworkApp::kExitCommand);
                } else {
                    mBackend.PostQuit();
                }
            }
            return turns >= 1000;
        });
        EXPECT_EQ(result, E_ABORT);
        EXPECT_LT(turns, 1000);
        EXPECT_EQ(mApp->IsExiting(), exit);
        // A quit request stays for the loop outside.
        EXPECT_EQ(OSWindow::RunEventLoopOnce(mBackend, 0), exit);
    }
    // The quit request is used up by now: the turn of the loop in the first pass returned false
    // for it, the one in the second pass true.
    mApp->UnregisterFromAll();
    // The window hears input again.
    Post(Win::EventType::ButtonDown, 30, 20, Win::kButtonLeft);
    Drain();
    EXPECT_TRUE(mWindow->HoldsCapture());
}

TEST_F(OSWindowTest, FocusLossEndsTheCaptureAndTheControlFocus)
{
    Post(Win::EventType::ButtonDown, 30, 20, Win::kButtonLeft);
    Drain();
    ASSERT_TRUE(mWindow->HoldsCapture());
    ASSERT_EQ(mRoot->GetCaptureControl(), mTarget);
    // No release is posted: losing the focus to another program has to end the press by itself,
    // for the window and for the root window's capture control alike.
    mBackend.SetFocusWindow(0);
    Drain();
    EXPECT_FALSE(mWindow->HoldsCapture());
    EXPECT_FALSE(mRoot->GetCaptureControl());
}

TEST_F(OSWindowTest, APopupGivesTheFocusBackToItsOwner)
{
    ConstCastRawPointer(mRoot)->SetFocusControl(mTarget);
    // The press is left without a release on purpose, so the owner has a capture and a pointer
    // grab that the popup could take away.
    Post(Win::EventType::ButtonDown, 30, 20, Win::kButtonLeft);
    Drain();
    ASSERT_TRUE(mWindow->HasFocus());
    ASSERT_TRUE(mWindow->HoldsCapture());
    for (const Win::WindowKind kind : {Win::WindowKind::Popup, Win::WindowKind::ToolTip}) {
        const RCPtr<OSWindow> popup = MakeWindow({150, 80, 60, 20}, kind, mWindow.Get());
        ASSERT_TRUE(popup);
        popup->Show(true);
        Drain();
        EXPECT_TRUE(mWindow->HasFocus());
        EXPECT_FALSE(popup->HasFocus());
        // The owner kept its focus control and its capture.
        EXPECT_EQ(mRoot->GetFocusControl(), mTarget);
        EXPECT_TRUE(mWindow->HoldsCapture());
        EXPECT_EQ(mBackend.GetCaptureWindow(), mWindow->GetPlatformWindow()->GetId());
        // Gone before the next kind is tried, so the second pass starts with the owner alone
        // again.
        popup->Destroy();
        Drain();
    }
}

// Eight drops go in and two come through, the first with two paths and the last with one.
// "/tmp/fine" stands in two refused drops and must be missing from the result: a single bad name
// refuses its good neighbours too.
TEST_F(OSWindowTest, DroppedFilesReachTheControlUnderThemWhole)
{
    mTarget->acceptsFiles = true;
    // 5 + 300 + 9 = 314 characters, to show that a long path arrives uncut.
    const std::string longPath = "/tmp/" + std::string(300, 'n') + "/file.txt";
    using Paths = std::vector<std::string>;
    // Off every control, and drops with a name holding a control character,
    // an empty name or one that is not UTF-8 (it would arrive cut): refused
    // whole.
    const std::pair<std::int32_t, Paths> drops[] = {
        {30, {longPath, "/tmp/second"}}, {-5, {"/tmp/outside"}},     {30, {"/tmp/fine", "/tmp/line\nbreak"}},
        {30, {"/tmp/\x1b[31m"}},         {30, {"/tmp/\x7f"}},        {30, {"/tmp/fine", ""}},
        {30, {"/tmp/latin\xe9.txt"}},    {30, {"/tmp/caf\xc3\xa9"}},
    };
    // The drops are queued first and handled together by one Drain, so the order of the accepted
    // paths is checked as well.
    for (const auto& [x, paths] : drops) {
        Win::Event event;
        event.type = Win::EventType::DropFile;
        event.window = mWindow->GetPlatformWindow()->GetId();
        event.x = x;
        event.y = 20;
        event.paths = paths;
        mBackend.Post(event);
    }
    Drain();
    // The last path is valid UTF-8, C3 A9 being one character, and passes. The lone E9 in the
    // refused name announces a sequence of three bytes that the following ".txt" does not
    // continue.
    EXPECT_EQ(mTarget->dropped, (Paths{longPath, "/tmp/second", "/tmp/caf\xc3\xa9"}));
}

TEST_F(OSWindowTest, ADroppedNameThatIsNotUtf8IsRefusedInABoxWhereAControlWouldTakeIt)
{
    using Paths = std::vector<std::string>;
    // One drop and what the user is told about it. The box is named only up to a certain point of
    // its text, since the check compares the beginning.
    struct Case {
        bool accepts;
        std::int32_t x;
        Paths paths;
        // The box's text after its caption; none when empty.
        std::string box;
    };
    // The first case drops a good file ahead of the bad one, and the box has to name the bad one.
    // Bytes that cannot be shown as text are written out, so E9 appears as \xE9.
    const Case cases[] = {
        {true,
         30,
         {"/tmp/fine", "/tmp/latin\xe9.txt"},
         "Dropped Files: The file \"/tmp/latin\\xE9.txt\" cannot be used: its path is not UTF-8 text"},
        {true, 30, {"/d/\xff\xfe.bin"}, "Dropped Files: The file \"/d/\\xFF\\xFE.bin\" cannot be used"},
        // Where no control would take it, nothing is said.
        {false, 30, {"/tmp/latin\xe9.txt"}, ""},
        {true, -5, {"/tmp/latin\xe9.txt"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        // The boxes are cleared for each case so that their number belongs to one drop. The
        // dropped list is not cleared, as no case may add to it.
        mApp->boxes.clear();
        mTarget->acceptsFiles = c.accepts;
        Win::Event event;
        event.type = Win::EventType::DropFile;
        event.window = mWindow->GetPlatformWindow()->GetId();
        event.x = c.x;
        event.y = 20;
        event.paths = c.paths;
        mBackend.Post(event);
        Drain();
        EXPECT_TRUE(mTarget->dropped.empty());
        if (c.box.empty()) {
            EXPECT_TRUE(mApp->boxes.empty());
        } else {
            // One box for the drop, however many files it held.
            ASSERT_EQ(mApp->boxes.size(), 1u);
            EXPECT_TRUE(mApp->boxes[0].starts_with(c.box)) << mApp->boxes[0];
        }
    }
}

TEST_F(OSWindowTest, NoDropReachesADestroyedWindow)
{
    mTarget->acceptsFiles = true;
    Win::Event event;
    event.type = Win::EventType::DropFile;
    event.window = mWindow->GetPlatformWindow()->GetId();
    event.x = 30;
    event.y = 20;
    event.paths = {"/tmp/late"};
    mBackend.Post(event);
    // The drop is already queued under the window's id when the window goes, so the loop meets an
    // event whose window no longer exists. The target can still be read afterwards because the
    // fixture holds a reference to it.
    mWindow->Destroy();
    Drain();
    EXPECT_TRUE(mTarget->dropped.empty());
}

// The placement record, read back.
TEST_F(OSWindowTest, TheRootWindowsCursorReachesTheWindowAndAValueTheLayerDidNotMakeShowsTheArrow)
{
    const Win::CursorHandle arrow = mBackend.GetCursor(Win::Cursor::Arrow);
    const Win::CursorHandle copy = mBackend.GetCursor(Win::Cursor::DropCopy);
    LRootWindow& root = *ConstCastRawPointer(mRoot);

    // SetCursor returns the value set before, 0 at first. The root window keeps what it is given,
    // even the 7 for which the window shows the arrow, and hands that 7 back on the next call.
    EXPECT_EQ(root.SetCursor(copy), 0u);
    EXPECT_EQ(Headless(mWindow).GetCursor(), copy);
    // A control's number or a stale value is no cursor of the layer.
    EXPECT_EQ(root.SetCursor(7), copy);
    EXPECT_EQ(Headless(mWindow).GetCursor(), arrow);
    EXPECT_EQ(root.SetCursor(copy), 7u);
    EXPECT_EQ(root.SetCursor(0), copy);
    EXPECT_EQ(Headless(mWindow).GetCursor(), arrow);
}

TEST(OSWindowPlacementTest, RecordsOfTheWrongSizeOrOffEveryDisplayAreIgnored)
{
    // Two displays side by side: the first covers x 0 to 1023, the second x 1024 to 1823 with a
    // height of 600.
    const std::vector<Win::Rect> displays = {{0, 0, 1024, 768}, {1024, 0, 800, 600}};
    const auto record = OSWindow::MakePlacement({{100, 50, 300, 200}});
    // The record's first byte gives its own length, 44, the same size the stored value has in the
    // settings test below.
    EXPECT_EQ(record[0], 44);
    const auto read = OSWindow::ReadPlacement(record, displays);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (OSWindow::Placement{{100, 50, 300, 200}, false}));
    EXPECT_TRUE(OSWindow::ReadPlacement(OSWindow::MakePlacement({{1500, 100, 200, 100}}), displays));
    // A maximized window's record: its show command says so.
    const auto maximized = OSWindow::MakePlacement({{100, 50, 300, 200}, true});
    // The rectangle in a maximized window's record is still the normal one; just the show command
    // differs.
    EXPECT_EQ(maximized[8], OSWindow::kShowMaximized);
    EXPECT_EQ(OSWindow::ReadPlacement(maximized, displays), (OSWindow::Placement{{100, 50, 300, 200}, true}));

    // One byte too few and one too many, 43 and 45: the size has to match exactly.
    std::vector<std::uint8_t> shorter(record.begin(), record.end() - 1);
    std::vector<std::uint8_t> longer(record.begin(), record.end());
    longer.push_back(0);
    EXPECT_FALSE(OSWindow::ReadPlacement(shorter, displays));
    EXPECT_FALSE(OSWindow::ReadPlacement(longer, displays));
    EXPECT_FALSE(OSWindow::ReadPlacement({}, displays));
    // In turn: ending at x = -100, left of everything; starting at 2000, beyond the right edge at
    // 1824; off both to the right and below; and starting at y = 800, below the first display's
    // 768.
    for (const Win::Rect& off : {Win::Rect{-500, 0, 400, 300}, Win::Rect{2000, 0, 100, 100},
                                 Win::Rect{1900, 700, 100, 100}, Win::Rect{0, 800, 100, 100}}) {
        EXPECT_FALSE(OSWindow::ReadPlacement(OSWindow::MakePlacement({off}), displays)) << off.x << "," << off.y;
    }
    // An inverted or empty rectangle.
    auto inverted = record;
    // Changed in a copy of a record that was accepted above, with the length still right, so the
    // refusal is due to the rectangle and not to the size.
    inverted[36] = 0;
    inverted[37] = 0;
    EXPECT_FALSE(OSWindow::ReadPlacement(inverted, displays));
}

// Adds a settings file in a temporary folder of its own to the window fixture. Process id and test
// name go into the folder's name, so tests running side by side do not share a file.
class OSWindowSettingsTest : public OSWindowTest {
protected:
    void SetUp() override
    {
        mFolder =
            std::filesystem::temp_directory_path() / ("zek-oswindow-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process id may have left, so that no test finds
        // an old record.
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
        // Only the outer folder has been made. The "app" folder is missing on purpose: storing a
        // placement has to make it.
        mSettings = (mFolder / "app" / "settings").string();
        OSWindowTest::SetUp();
    }
    void TearDown() override
    {
        // The windows go first, because destroying one can still write its placement into the
        // folder.
        OSWindowTest::TearDown();
        std::filesystem::remove_all(mFolder);
    }

    std::filesystem::path mFolder;
    std::string mSettings;
};

TEST_F(OSWindowSettingsTest, TheClientRectangleAndTheMaximizedStateRestoreAcrossWindowLifetimes)
{
    // A decorated window: its frame is not what comes back. A new window
    // has no decoration yet, as before the window manager has framed it.
    Headless(mWindow).SetBorders(4, 20, 4, 4);
    // Names the file and the section; the placement is stored there when the window is destroyed
    // and read back under the key "WP".
    mWindow->SetPlacementStore(mSettings, "ZEKTest");
    const Win::Rect normal{300, 200, 250, 120};
    mWindow->SetClientRect(RectT<std::int32_t>(normal.x, normal.y, normal.width, normal.height));
    Drain();
    mWindow->Destroy();
    // The references are dropped so that nothing of the first window is left when the next one
    // takes its place as the main window.
    mTarget = nullptr;
    mTop = nullptr;
    mRoot = nullptr;
    const auto stored = Platform::Settings::ReadBinary(mSettings, "ZEKTest", "WP");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 44u);
    // Several lifetimes in a row, because an error here adds up: if the frame's corner were stored
    // instead of the client area's, the window would move by 4 and 20 each time, from 300, 200 to
    // 296, 180 and so on.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        const RCPtr<OSWindow> next = MakeWindow({100, 50, 200, 100});
        ASSERT_TRUE(next);
        next->SetPlacementStore(mSettings, "ZEKTest");
        EXPECT_TRUE(next->RestorePlacement());
        EXPECT_EQ(next->GetPlatformWindow()->GetClientRect(), normal);
        // Set after restoring and before Destroy, so the placement is stored from a window that
        // has a frame but restored to one that has none.
        Headless(next).SetBorders(4, 20, 4, 4);
        next->Destroy();
    }

    // Maximized: it comes back maximized, over its normal rectangle.
    const RCPtr<OSWindow> maximized = MakeWindow({100, 50, 200, 100});
    ASSERT_TRUE(maximized);
    maximized->SetPlacementStore(mSettings, "ZEKTest");
    // Brings back the normal rectangle first; otherwise the window would be maximized over the
    // 100, 50 it was made with.
    ASSERT_TRUE(maximized->RestorePlacement());
    Headless(maximized).Maximize();
    EXPECT_EQ(maximized->GetPlatformWindow()->GetClientRect(), mBackend.displays.front());
    maximized->Destroy();
    const RCPtr<OSWindow> last = MakeWindow({100, 50, 200, 100});
    ASSERT_TRUE(last);
    last->SetPlacementStore(mSettings, "ZEKTest");
    EXPECT_TRUE(last->RestorePlacement());
    EXPECT_TRUE(last->GetPlatformWindow()->IsMaximized());
    // The maximized client area fills the display, so the normal rectangle has to be stored next
    // to the state; Unmaximize below goes back to it.
    EXPECT_EQ(last->GetPlatformWindow()->GetNormalClientRect(), normal);
    Headless(last).Unmaximize();
    EXPECT_EQ(last->GetPlatformWindow()->GetClientRect(), normal);
}

TEST_F(OSWindowSettingsTest, AnUnusableStoredPlacementLeavesTheWindowWhereItIs)
{
    // One record fails by its size, 40 bytes instead of 44, the other has the right size but lies
    // on no display.
    const std::vector<std::uint8_t> shortRecord(40, 0);
    const auto offDisplay = OSWindow::MakePlacement({{5000, 5000, 100, 100}});
    for (const std::span<const std::uint8_t> record :
         {std::span<const std::uint8_t>(shortRecord), std::span<const std::uint8_t>(offDisplay)}) {
        ASSERT_TRUE(Platform::Settings::WriteBinary(mSettings, "ZEKTest", "WP", record));
        mWindow->SetPlacementStore(mSettings, "ZEKTest");
        EXPECT_FALSE(mWindow->RestorePlacement());
        // A refused record changes nothing: the window is still where MakeWindow put it.
        EXPECT_EQ(mWindow->GetPlatformWindow()->GetClientRect(), (Win::Rect{100, 50, 200, 100}));
    }
}

// A window-position file that cannot be written says why on the debug
// output, and the file that was there stays as it was.
TEST_F(OSWindowSettingsTest, AStoreThatFailsSaysWhyAndLeavesTheOldFile)
{
    const auto old = OSWindow::MakePlacement({{10, 20, 300, 200}});
    ASSERT_TRUE(Platform::Settings::WriteBinary(mSettings, "ZEKTest", "WP", old));
    mWindow->SetPlacementStore(mSettings, "ZEKTest");
    // Gives the window a placement different from the stored one, so that an overwritten file
    // could be told from the old one.
    mWindow->SetClientRect(RectT<std::int32_t>(300, 200, 250, 120));
    Drain();
    {
        // A folder of mode 0500 refuses root too while it is bound by permissions.
        ZEK::Test::StderrCapture capture;
        {
            // Lasts for the inner block, which is why both the change of mode and the Destroy that
            // has to fail are inside it.
            const Testing::FilePermissionsBind bound;
            // Reading and entering stay allowed, writing does not, so no file can be made or
            // replaced in the folder.
            std::filesystem::permissions(mFolder / "app",
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
            mWindow->Destroy();
            // Given back at once: the folder is removed further down, and that needs write
            // permission on it.
            std::filesystem::permissions(mFolder / "app", std::filesystem::perms::owner_all);
        }
        mTarget = nullptr;
        mTop = nullptr;
        mRoot = nullptr;
        EXPECT_EQ(capture.Text(), mSettings + ": the window position could not be saved: permission is denied; the "
                                              "file on the disk is left as it was\n");
    }
    // The file still holds the first record byte for byte; the failed attempt did not shorten or
    // empty it.
    EXPECT_EQ(Platform::Settings::ReadBinary(mSettings, "ZEKTest", "WP"),
              std::vector<std::uint8_t>(old.begin(), old.end()));

    // A file where the settings folder belongs.
    std::filesystem::remove_all(mFolder / "app");
    // The temporary stream is closed at the end of the statement, so the file is on the disk
    // before the next window tries to store.
    std::ofstream(mFolder / "app") << "not a folder";
    const RCPtr<OSWindow> next = MakeWindow({100, 50, 200, 100});
    ASSERT_TRUE(next);
    next->SetPlacementStore(mSettings, "ZEKTest");
    // Started just before Destroy, so the text compared holds the output of that call and not of
    // making the window.
    ZEK::Test::StderrCapture capture;
    next->Destroy();
    EXPECT_EQ(capture.Text(), mSettings + ": the window position could not be saved: the folder " +
                                  (mFolder / "app").string() +
                                  " could not be made: a file has that name; the file on the disk is left as it was\n");
}

TEST_F(OSWindowSettingsTest, OnlyTheMainWindowStoresItsPlacement)
{
    // mWindow is still there as the first window, so this one is not the main window, although it
    // is given a store like one.
    const RCPtr<OSWindow> second = MakeWindow({400, 50, 100, 100});
    ASSERT_TRUE(second);
    second->SetPlacementStore(mSettings, "ZEKTest");
    second->Destroy();
    // Nothing was written under the key; mWindow has no store set in this test, so a value found
    // here could only come from the second window.
    EXPECT_FALSE(Platform::Settings::ReadBinary(mSettings, "ZEKTest", "WP"));
}

} // namespace
} // namespace ZEK
