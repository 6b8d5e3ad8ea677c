// The root window: routing of scripted pointer, wheel and key input to small
// recording controls, hover and capture, clipped invalidation, the two-pass
// paint, the idle pass, closing, focus between windows and attaching the
// root control.
#include "ZEKFramework/ControlBase/RootWindow.h"

#include "Support/DockPlacements.h"
#include "Support/FakeRenderer.h"
#include "Support/FakeWindowServices.h"
#include "Support/Narrow.h"
#include "Support/SolidLook.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/Look/Look.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/System/GlobalHotKeyManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZEK {
namespace {

using Testing::FakeFrame;
using Testing::FakeRenderer;
using Testing::FakeWindowServices;

using Testing::Narrow;

// The result has no blanks, as in "10,-5". The expected logs below compare whole strings, so a
// change of this format breaks them.
std::string Point(const PointLong& p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// An opaque look whose client part is inset by the same amount on every side.
RCPtr<LLook> SolidLook(std::int32_t inset)
{
    return Testing::SolidColourLook(0x808080, inset, inset, inset, inset);
}

// A control that writes every input call it gets into a shared log, as
// "name.Operation details", with points in its own coordinates.
class Probe : public LControl {
public:
    // The log is held by reference and must outlive the probe. Look 0 has no inset, so children
    // are placed from the probe's own corner until a test adds an inset look, which then gets
    // index 1.
    Probe(const ConstRCPtr<LControl>& parent, const char* name, std::vector<std::string>& log)
        : LControl(parent, WString(name)), mLog(log)
    {
        AddLook(SolidLook(0));
        SetCurrentLook(0);
    }

    // Takes the capture on a press and gives it up on the release.
    bool capturesOnPress = false;
    // When false the wheel handlers answer 1 instead of S_OK, which lets the window offer the turn
    // to its focus control.
    bool handlesWheel = false;
    // An empty file list is refused even when this is set.
    bool acceptsFiles = false;
    // Becomes the window's focus control when asked for the focus.
    bool takesFocus = false;

    ZEKRESULT BeginHover() override { return Note("BeginHover"); }
    ZEKRESULT EndHover() override { return Note("EndHover"); }
    ZEKRESULT OnPointerMove(const ConstRCPtr<LPointWithModifiersParam>& p) override
    {
        return Note("Move " + Point(p->GetPoint()) + " i" + std::to_string(p->GetPointerIndex()));
    }
    // The press is logged before the capture is taken, so whatever the capture causes would stand
    // after "Down" in the log.
    ZEKRESULT OnButtonDown(const ConstRCPtr<LMouseButtonParam>& p) override
    {
        Note("Down " + Button(p));
        if (capturesOnPress) {
            // GetRootWindow hands out a pointer to const, hence the cast before a call that
            // changes the window.
            ConstCastRawPointer(GetRootWindow())->SetCaptureControl(this);
        }
        return S_OK;
    }
    // The release is noted while the probe still holds the capture. This is how a release outside
    // its rectangle can reach it, with negative coordinates.
    ZEKRESULT OnButtonUp(const ConstRCPtr<LMouseButtonParam>& p) override
    {
        Note("Up " + Button(p));
        if (capturesOnPress) {
            ConstCastRawPointer(GetRootWindow())->ReleaseCaptureControl();
        }
        return S_OK;
    }
    // A refused turn is logged too, so a test sees who was asked and in which order, not just who
    // handled it.
    ZEKRESULT OnWheel(const ConstRCPtr<LMouseWheelParam>& p) override
    {
        Note("Wheel " + std::to_string(p->GetDirection()) + " at " + Point(p->GetPoint()));
        return handlesWheel ? S_OK : 1;
    }
    ZEKRESULT OnHorizontalWheel(const ConstRCPtr<LMouseWheelParam>& p) override
    {
        Note("HWheel " + std::to_string(p->GetDirection()));
        return handlesWheel ? S_OK : 1;
    }
    void OnKey(const RCPtr<LKeyParam>&) override { Note("Key"); }
    // With takesFocus set, the probe makes itself the focus control during the call, as a real
    // control would. Without it the request is just noted, and the window's focus control stays as
    // it was. A probe outside a window has nothing to set, hence the second condition.
    ZEKRESULT RequestFocus(bool forward) override
    {
        if (takesFocus && GetRootWindow()) {
            ConstCastRawPointer(GetRootWindow())->SetFocusControl(this);
        }
        return Note(std::string("RequestFocus ") + (forward ? "1" : "0"));
    }
    bool KillFocus() override
    {
        Note("KillFocus");
        return true;
    }
    ZEKRESULT SetToolTipProperty(bool show) override { return Note(std::string("ToolTip ") + (show ? "1" : "0")); }
    // Writes nothing to the log, so questions asked during a drag leave no trace and an
    // "AcceptFiles" entry means a real delivery.
    bool CanAcceptFiles(const WStringArray& files) const override { return acceptsFiles && files.GetCount() > 0; }
    ZEKRESULT AcceptFiles(const WStringArray& files) override
    {
        return Note("AcceptFiles " + std::to_string(files.GetCount()));
    }
    // The base call must stay: it does the detaching that the tests check through GetRootWindow.
    // Noting first puts the entry ahead of anything the base call may log.
    ZEKRESULT Detach() override
    {
        Note("Detach");
        return LControl::Detach();
    }
    // Logs the pass and the renderer's origin on entry, before the base class paints the children,
    // so a parent stands before its children in the log. The origin is that of the parent's client
    // part, not of this control: "a" at (10, 10) in the root control logs 0,0.
    ZEKRESULT Paint(const RCPtr<LRenderer>& renderer, const RectList& dirty, std::vector<RCPtr<LControl>>& deferred,
                    bool unclippedPass) override
    {
        const PointDouble& origin = renderer->GetCurrentContext()->state.origin;
        Note(std::string("Paint ") + (unclippedPass ? "2" : "1") + " at " +
             Point(PointLong(ToLongCoordinate(origin.x), ToLongCoordinate(origin.y))));
        return LControl::Paint(renderer, dirty, deferred, unclippedPass);
    }

private:
    static std::string Button(const ConstRCPtr<LMouseButtonParam>& p)
    {
        return std::to_string(p->GetButton()) + " " + Point(p->GetPoint()) + " dbl" +
               std::to_string(p->GetDoubleClick()) + " i" + std::to_string(p->GetPointerIndex());
    }
    // Answers S_OK so that an override can log and return in one statement.
    ZEKRESULT Note(const std::string& text)
    {
        mLog.push_back(Narrow(GetName()) + "." + text);
        return S_OK;
    }

    std::vector<std::string>& mLog;
};

// A 640 x 480 window (its client origin at 100, 50 on the screen) whose root
// control holds "a" at (10, 10) and "b" at (200, 10), both 100 x 50.
class RootWindowTest : public ::testing::Test {
protected:
    // Attaching the root control and placing the children log calls and invalidate areas. All
    // three records are emptied at the end, so a test sees the effects of its own steps alone.
    void SetUp() override
    {
        services = new FakeWindowServices();
        window = ConstCastRCPtr(LRootWindow::Create(renderer, services));
        root = Make(nullptr, "root");
        ASSERT_EQ(window->SetRootControl(root), S_OK);
        a = Make(root, "a");
        a->SetRect(RectDouble(10, 10, 100, 50));
        b = Make(root, "b");
        b->SetRect(RectDouble(200, 10, 100, 50));
        log.clear();
        window->TakeInvalidRegion();
        services->invalidated.clear();
    }
    // Giving up the window detaches the root control, which still writes to the log. It happens
    // here while all the members are alive.
    void TearDown() override { window = nullptr; }

    // A null parent gives a control that stands alone, fit to be a root control or a stranger to
    // the window. The new probe shares the fixture's log, so entries of several controls keep
    // their common order.
    RCPtr<Probe> Make(const ConstRCPtr<LControl>& parent, const char* name)
    {
        return RCPtr<Probe>(new Probe(parent, name, log));
    }
    // A button record at point; the system pointer is there already.
    void Button(std::int32_t kind, std::int32_t button, PointLong point, std::int32_t index = 0)
    {
        // With the system pointer already at the point, the window sends no move of its own before
        // the press. The logs of tests that use this helper therefore start with "BeginHover" and
        // go straight on to "Down".
        services->pointer = point;
        window->OnMouseButton(kind, button, 0, point, index);
    }

    // Declared first and so destroyed last, since the probes keep a reference to it.
    std::vector<std::string> log;
    RCPtr<FakeRenderer> renderer{new FakeRenderer()};
    RCPtr<FakeWindowServices> services;
    RCPtr<LRootWindow> window;
    RCPtr<Probe> root;
    RCPtr<Probe> a;
    RCPtr<Probe> b;
};

// Points arrive relative to "a" at (10, 10): window point (250, 20) becomes 240,10 and the release
// at (5, 5) becomes -5,-5. Both lie outside "a" and reach it through the capture alone.
TEST_F(RootWindowTest, APressMoveAndReleaseReachTheControlThatTookTheCapture)
{
    a->capturesOnPress = true;
    // The press comes at a point the window has not seen the pointer at.
    services->pointer = PointLong(0, 0);
    // Called directly, as the Button helper would put the system pointer at the press and the
    // synthetic move would not appear.
    window->OnMouseButton(LRootWindow::kButtonPress, 1, 0, PointLong(20, 20), 0);
    EXPECT_EQ(window->GetCaptureControl().Get(), a.Get());
    EXPECT_EQ(window->GetPressedButtons(0), 1u);
    // Over "b" while "a" holds the capture: nobody is under the pointer.
    services->pointer = PointLong(250, 20);
    window->OnPointerMove(PointLong(250, 20), 0, 0);
    EXPECT_FALSE(window->GetHoverControl());
    window->OnPointerMove(PointLong(30, 30), 0, 0);
    EXPECT_EQ(window->GetHoverControl().Get(), a.Get());
    // Released outside "a".
    Button(LRootWindow::kButtonRelease, 1, PointLong(5, 5));
    // The handler of "a" gives up the capture during the release, so both the button record and
    // the capture are empty once the call returns.
    EXPECT_EQ(window->GetPressedButtons(0), 0u);
    EXPECT_FALSE(window->GetCaptureControl());

    const std::vector<std::string> expected = {
        "a.BeginHover", "a.Move 10,10 i0",  "a.Down 1 10,10 dbl0 i0", // synthetic move first
        "a.EndHover",   "a.Move 240,10 i0",                           // the capture keeps the moves
        "a.BeginHover", "a.Move 20,20 i0",  "a.Up 1 -5,-5 dbl0 i0",
    };
    EXPECT_EQ(log, expected);
}

// The flag lasts from the double-click press to the next release. Of the three press and release
// pairs here the middle one logs dbl1 twice, and the third is back at dbl0.
TEST_F(RootWindowTest, ADoubleClickFlagsItsPressAndTheFollowingReleaseOnly)
{
    a->capturesOnPress = true;
    const PointLong at(20, 20);
    // Button 4 is used throughout, and the pressed state reads 4 as well: the button's value is
    // its own bit in the record.
    for (const std::int32_t kind :
         {LRootWindow::kButtonPress, LRootWindow::kButtonRelease, LRootWindow::kButtonDoubleClick,
          LRootWindow::kButtonRelease, LRootWindow::kButtonPress, LRootWindow::kButtonRelease}) {
        Button(kind, 4, at);
        // The second press of a double click holds the button as any press.
        EXPECT_EQ(window->GetPressedButtons(0), kind == LRootWindow::kButtonRelease ? 0u : 4u);
    }
    const std::vector<std::string> expected = {
        "a.BeginHover",         "a.Down 4 10,10 dbl0 i0", "a.Up 4 10,10 dbl0 i0", "a.Down 4 10,10 dbl1 i0",
        "a.Up 4 10,10 dbl1 i0", "a.Down 4 10,10 dbl0 i0", "a.Up 4 10,10 dbl0 i0",
    };
    EXPECT_EQ(log, expected);
}

// Delivery and recording are separate decisions. Button 8 is recorded but reaches no control,
// while a press of pointer 10 or -1 reaches "a" without being recorded. Pointer 9 is still
// recorded.
TEST_F(RootWindowTest, PressedButtonsAreKeptPerPointerAndOnlyRealButtonsAreDelivered)
{
    struct Case {
        std::int32_t button;
        std::int32_t index;
        bool delivered;
        std::uint32_t recorded; // the bits of pointer index afterwards
    };
    // Each case has its own pointer index, because the presses are never released and their bits
    // would otherwise add up.
    const Case cases[] = {
        {8, 0, false, 8}, // not a button a control knows
        {0, 1, false, 0}, //
        {2, 3, true, 2},  //
        {1, 10, true, 0}, // routed, but past the recorded pointers
        {1, -1, true, 0}, // a negative index records nothing either
        {1, 9, true, 1},  //
    };
    for (const Case& c : cases) {
        log.clear();
        Button(LRootWindow::kButtonPress, c.button, PointLong(20, 20), c.index);
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test. The last entry is taken since a "BeginHover" may come before it, and the empty
        // check guards back().
        const bool delivered = !log.empty() && log.back().rfind("a.Down", 0) == 0;
        EXPECT_EQ(delivered, c.delivered) << "button " << c.button << " pointer " << c.index;
        // Asking for an index outside the recorded range, such as 10 or -1, gives 0.
        EXPECT_EQ(window->GetPressedButtons(c.index), c.recorded) << "button " << c.button << " pointer " << c.index;
        if (c.delivered) {
            EXPECT_EQ(log.back(), "a.Down " + std::to_string(c.button) + " 10,10 dbl0 i" + std::to_string(c.index));
        }
    }
}

// "a" would take the capture in its press handler. That no capture and no pressed button remain
// shows that the press was dropped before it was recorded or routed.
TEST_F(RootWindowTest, AnInactiveWindowDropsPointerInputButFollowsTheHover)
{
    a->capturesOnPress = true;
    services->active = false;
    Button(LRootWindow::kButtonPress, 1, PointLong(20, 20));
    window->OnPointerMove(PointLong(30, 30), 0, 0);
    window->OnMouseWheel(PointLong(30, 30), 0, 0);
    // The control under the pointer hears it come (its tool tip may show),
    // but no move, press or wheel.
    EXPECT_EQ(log, std::vector<std::string>{"a.BeginHover"});
    EXPECT_EQ(window->GetPressedButtons(0), 0u);
    EXPECT_FALSE(window->GetCaptureControl());
}

// Directions 0 and 1 arrive as vertical wheel calls and 3 as a horizontal one. An answer of 1 from
// the control under the pointer passes the turn on to the focus control, and S_OK ends it there.
TEST_F(RootWindowTest, AWheelTheControlDoesNotHandleGoesToTheFocusControl)
{
    window->SetFocusControl(b);
    b->handlesWheel = true;
    window->OnMouseWheel(PointLong(20, 20), 0, 1);
    window->OnMouseWheel(PointLong(20, 20), 0, 3);
    // A handled turn goes nowhere else; a focused target is asked once.
    window->OnMouseWheel(PointLong(220, 20), 0, 0);
    b->handlesWheel = false;
    window->OnMouseWheel(PointLong(220, 20), 0, 0);
    // The last two entries belong to two separate turns over "b": one it handled and one it
    // refused. The refused one is not repeated, though "b" is also the focus control.
    const std::vector<std::string> expected = {
        "a.BeginHover", "a.Wheel 1 at 20,20",  "b.Wheel 1 at 20,20", // window coordinates
        "a.HWheel 3",   "b.HWheel 3",          "a.EndHover",
        "b.BeginHover", "b.Wheel 0 at 220,20", "b.Wheel 0 at 220,20",
    };
    EXPECT_EQ(log, expected);
}

// A key first hides the tool tip and is then sent to the focus control. The tip is hidden even
// when the key itself is dropped for want of a focus control.
TEST_F(RootWindowTest, KeysGoToTheFocusControlAfterTheToolTipHides)
{
    a->SetToolTipText(WString(u"tip"));
    window->OnPointerMove(PointLong(20, 20), 0, 0);
    EXPECT_EQ(window->GetToolTipControl().Get(), a.Get());
    log.clear();
    const RCPtr<LKeyParam> key = LKeyParam::Create(KeyCode(std::uint8_t{0x41}, 0));
    window->OnKey(key);
    EXPECT_EQ(log, std::vector<std::string>{"a.ToolTip 0"}) << "no focus control: the key is dropped";
    window->SetFocusControl(b);
    window->OnKey(key);
    // The log was not cleared, so the first entry is from the dropped key. The second shows that
    // "a" stays the tool tip's owner after a hide and is told again on the next key.
    EXPECT_EQ(log, (std::vector<std::string>{"a.ToolTip 0", "a.ToolTip 0", "b.Key"}));
    // Moving onto a control without a tool tip hides the owner's.
    log.clear();
    window->OnPointerMove(PointLong(220, 20), 0, 0);
    // The old tip goes before the hover changes, and the move is delivered last. Window point
    // (220, 20) is 20,10 in "b", which sits at (200, 10).
    EXPECT_EQ(log, (std::vector<std::string>{"a.ToolTip 0", "a.EndHover", "b.BeginHover", "b.Move 20,10 i0"}));
    EXPECT_FALSE(window->GetToolTipControl());
}

// The input rectangles are given as x, y, width and height, the expected ones as left, top, right
// and bottom. {-10, -10, 30, 30} ends at 20, 20 and is cut to {0, 0, 20, 20}.
TEST_F(RootWindowTest, InvalidationIsCutToTheWindowAndNothingOutsideReachesTheServices)
{
    struct Case {
        RectLong rect;
        RectList::Rect expected; // empty: nothing added
    };
    // The case at 2147483600 with width 100 has a right edge beyond the largest 32-bit integer. It
    // must count as outside the window and not wrap round to a negative edge.
    const Case cases[] = {
        {{-10, -10, 30, 30}, {0, 0, 20, 20}},
        {{630, 470, 50, 50}, {630, 470, 640, 480}},
        {{700, 10, 5, 5}, {}},
        {{10, 10, 0, 5}, {}},
        {{-50, 10, 40, 5}, {}},
        {{2147483600, 0, 100, 10}, {}},
        {{100, 100, 10, 10}, {100, 100, 110, 110}},
    };
    for (const Case& c : cases) {
        services->invalidated.clear();
        window->InvalidateRect(c.rect);
        RectList::Rect bounds;
        // Taking the region also empties it, so the cases do not add up. GetBounds answers false
        // for an empty region and the bounds are then not looked at.
        const bool added = window->TakeInvalidRegion().GetBounds(bounds);
        const std::string label = Point({c.rect.x, c.rect.y}) + " " + Point({c.rect.width, c.rect.height});
        EXPECT_EQ(added, !c.expected.IsEmpty()) << label;
        if (c.expected.IsEmpty()) {
            EXPECT_TRUE(services->invalidated.empty()) << label;
            continue;
        }
        EXPECT_EQ(bounds, c.expected) << label;
        ASSERT_EQ(services->invalidated.size(), 1u) << label;
        // The services get the cut rectangle, not the one asked for, as a position and size again:
        // {630, 470, 640, 480} becomes 10 x 10 at (630, 470).
        EXPECT_EQ(services->invalidated[0],
                  RectLong(c.expected.left, c.expected.top, c.expected.right - c.expected.left,
                           c.expected.bottom - c.expected.top))
            << label;
    }
    // Repaint-all: the next region taken is the whole window.
    window->SetRepaintAll();
    RectList::Rect bounds;
    ASSERT_TRUE(window->TakeInvalidRegion().GetBounds(bounds));
    EXPECT_EQ(bounds, (RectList::Rect{0, 0, 640, 480}));
    // The request to repaint all is used up by the first take.
    EXPECT_FALSE(window->TakeInvalidRegion().GetBounds(bounds));
}

// Controls with clipping off are left out of the first pass and painted in the second, sorted by
// z-order across the whole tree. "low" with z-order 1 thus comes before "high" with 2, although
// the panel of "high" is painted first.
TEST_F(RootWindowTest, UnclippedControlsPaintAfterTheTreeInZOrderAtTheirParentsClientOrigin)
{
    // Two panels with client parts inset by 4; "high" (z-order 2) in the first
    // and "low" (z-order 1) in the second reach over their panels' edges.
    for (Probe* panel : {a.Get(), b.Get()}) {
        // This look gets index 1, behind the one without inset that the constructor added. Its
        // inset of 4 moves the children's origin from the panel's corner at (10, 10) to (14, 14).
        panel->AddLook(SolidLook(4));
        panel->SetCurrentLook(1);
    }
    a->SetRect(RectDouble(10, 10, 100, 100));
    b->SetRect(RectDouble(200, 20, 100, 100));
    const RCPtr<Probe> high = Make(a, "high");
    const RCPtr<Probe> low = Make(b, "low");
    const RCPtr<Probe> inner = Make(a, "inner");
    high->SetRect(RectDouble(90, 90, 40, 40));
    low->SetRect(RectDouble(-5, 0, 20, 20));
    inner->SetRect(RectDouble(1, 1, 10, 10));
    ConstCastRawPointer(high->GetLayout())->zOrder = 2;
    ConstCastRawPointer(low->GetLayout())->zOrder = 1;
    high->SetClip(false);
    low->SetClip(false);
    RectList region;
    region.AddRect({0, 0, 640, 480});
    {
        // The inner block ends this frame before the test makes its second one.
        FakeFrame frame(renderer);
        log.clear();
        window->Paint(region);
        // Every renderer state saved during the paint has been restored, the second pass included.
        EXPECT_TRUE(frame.Context().savedStates.empty());
    }
    // "b" is at (200, 20), so with the inset of 4 "low" is painted from 204,24. Its own position
    // of (-5, 0) is not part of the logged origin.
    const std::vector<std::string> expected = {
        "root.Paint 1 at 0,0",   "a.Paint 1 at 0,0", "inner.Paint 1 at 14,14", "b.Paint 1 at 0,0",
        "low.Paint 2 at 204,24", // parent's origin plus its client offset
        "high.Paint 2 at 14,14",
    };
    EXPECT_EQ(log, expected);

    // A paint that comes while a drawing pass runs becomes a whole-window
    // invalidation.
    FakeFrame frame(renderer);
    // A saved state left on the renderer stands for a drawing pass under way. The paint must then
    // call no control at all, and the request is not lost but turned into an invalidation.
    renderer->PushState();
    log.clear();
    window->Paint(region);
    renderer->PopState();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(services->invalidateAllCount, 1);
}

// Records the notifications a distributor delivers.
class NotificationRecorderClient : public LNotificationClient {
public:
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>&,
                             const ConstRCPtr<LNotification>& notification) override
    {
        received.push_back(Narrow(notification->GetName()));
    }
    std::vector<std::string> received;
};

// A hot key goes from the string table to the window's manager, is posted on dispatch, and reaches
// the recorder in the next idle pass. The same pass works off the queue of pending layouts.
TEST_F(RootWindowTest, TheIdlePassDeliversPostedHotKeyCommandsAndRunsPendingLayouts)
{
    LStringTable::EntryMap entries;
    // The table key is "GHK." followed by the notification's name. The recorder registers for the
    // name without that prefix, and receives it so.
    entries[WString(u"GHK.NID_TEST_WINDOW_KEY")].texts[LStringTable::kEnglish] = WString(u"Ctrl+VKEY_F5");
    entries[WString(u"LABEL")].texts[LStringTable::kEnglish] = WString(u"Window");
    // The table is set after SetUp attached the root control, so the control is attached once more
    // for the window to take up the hot key.
    root->SetStringTable(LStringTable::Create(entries));
    ASSERT_EQ(window->SetRootControl(root), S_OK);
    const RCPtr<NotificationRecorderClient> recorder(new NotificationRecorderClient());
    recorder->RegisterForNotification(window, u"NID_TEST_WINDOW_KEY");

    // S_OK means that the key is bound and its command posted, 1 that nothing is bound. The
    // modifiers count: the same key without Ctrl is not found.
    EXPECT_EQ(window->GetHotKeyManager()->DispatchHotKey(KeyCode(std::uint8_t{0x74}, Modifier::kCtrl)), S_OK);
    EXPECT_EQ(window->GetHotKeyManager()->DispatchHotKey(KeyCode(std::uint8_t{0x74}, 0)), 1) << "not bound";
    EXPECT_TRUE(recorder->received.empty()) << "posted, not delivered";
    window->ProcessIdle(false);
    EXPECT_EQ(recorder->received, std::vector<std::string>{"NID_TEST_WINDOW_KEY"});

    // Pending layouts: a control queued twice in a row runs once.
    a->SetRect(RectDouble(5, 5, 1, 1));
    b->SetRect(RectDouble(5, 5, 1, 1));
    // The answer is the length of the queue: queuing "a" again leaves it at 1, and "b" makes it 2.
    EXPECT_EQ(window->AddPendingLayout(a), 1);
    EXPECT_EQ(window->AddPendingLayout(a), 1);
    EXPECT_EQ(window->AddPendingLayout(b), 2);
    EXPECT_EQ(window->AddPendingLayout(nullptr), E_INVALIDARG);
    // True for the pass that ran layouts; the next call, with nothing left in the queue, answers
    // false.
    EXPECT_TRUE(window->ProcessIdle(false));
    EXPECT_EQ(window->GetPendingLayoutCount(), 0u);
    // Laid out by the default layout: 16 x 40 at the parent's client origin.
    EXPECT_EQ(a->GetRect(), RectDouble(0, 0, 16, 40));
    EXPECT_EQ(b->GetRect(), RectDouble(0, 0, 16, 40));
    EXPECT_FALSE(window->ProcessIdle(false));
    recorder->ShutdownNotificationClient();

    // A new root control takes the window's hot keys with the old one.
    ASSERT_EQ(window->SetRootControl(a->GetParent() ? Make(nullptr, "other") : nullptr), S_OK);
    // The key that was bound above is unknown now, since the new root control brings no string
    // table with this entry.
    EXPECT_EQ(window->GetHotKeyManager()->DispatchHotKey(KeyCode(std::uint8_t{0x74}, Modifier::kCtrl)), 1);
}

// Closing is a request first: the window is marked, and the next idle pass ends the modal loop
// with the result. A plain Close gives 0, RequestClose the value handed in, and a dialog its own
// result.
TEST_F(RootWindowTest, CloseEndsADialogWithTwoAndOtherwiseClosesAtTheNextIdlePass)
{
    window->Close();
    EXPECT_TRUE(window->IsClosePending());
    EXPECT_TRUE(services->endModalResults.empty());
    window->ProcessIdle(false);
    EXPECT_EQ(services->endModalResults, std::vector<std::int32_t>{0});
    EXPECT_EQ(window->RequestClose(7), S_OK);
    window->ProcessIdle(false);
    // A second idle pass must not report the result again; the list still ends with a single 7.
    window->ProcessIdle(false);
    EXPECT_EQ(services->endModalResults, (std::vector<std::int32_t>{0, 7}));

    const RCPtr<LDialog> dialog(new LDialog(WString(u"dialog")));
    ASSERT_EQ(window->SetRootControl(dialog), S_OK);
    window->Close();
    // The dialog is ended at once within Close, while the services hear of its result 2 in the
    // idle pass.
    EXPECT_TRUE(dialog->IsEnded());
    EXPECT_EQ(dialog->GetDialogResult(), 2);
    EXPECT_TRUE(window->IsClosePending());
    window->ProcessIdle(false);
    EXPECT_EQ(services->endModalResults, (std::vector<std::int32_t>{0, 7, 2}));

    // A window without services cannot be closed this way: the request fails and nothing is left
    // pending.
    const RCPtr<LRootWindow> bare = ConstCastRCPtr(LRootWindow::Create());
    EXPECT_EQ(bare->RequestClose(1), E_FAIL);
    bare->Close();
    EXPECT_FALSE(bare->IsClosePending());
}

// The old tree is detached even when the new root control is the same object. Capture, focus,
// hover and tool tip are dropped on the way, since each refers to a control of that tree.
TEST_F(RootWindowTest, AttachingTheAttachedControlAgainDetachesItFirst)
{
    EXPECT_EQ(window->GetInternalRefCount(), 2) << "the queue's and the root control's links";
    a->SetToolTipText(WString(u"tip"));
    a->capturesOnPress = true;
    Button(LRootWindow::kButtonPress, 1, PointLong(20, 20));
    window->SetFocusControl(b);
    log.clear();
    ASSERT_EQ(window->SetRootControl(root), S_OK);
    EXPECT_EQ(log.front(), "root.Detach");
    EXPECT_EQ(window->GetRootControl().Get(), root.Get());
    EXPECT_EQ(root->GetRootWindow().Get(), window.Get());
    EXPECT_FALSE(window->GetCaptureControl());
    EXPECT_FALSE(window->GetFocusControl());
    EXPECT_FALSE(window->GetHoverControl());
    EXPECT_FALSE(window->GetToolTipControl()) << "it would keep the old tree";
    // Still 2: the detached control gave its link back and attaching it took one again. A count
    // that grew here would keep the window from being torn down.
    EXPECT_EQ(window->GetInternalRefCount(), 2);

    // A control that belongs to another window adds no link to this one.
    const RCPtr<LRootWindow> other = ConstCastRCPtr(LRootWindow::Create());
    const RCPtr<Probe> foreign = Make(nullptr, "foreign");
    // "foreign" is tied to the other window by hand beforehand. Setting it as root control
    // succeeds, but the link it holds is to that window, so the count here falls to 1.
    foreign->SetRootWindow(other);
    ASSERT_EQ(window->SetRootControl(foreign), S_OK);
    EXPECT_EQ(window->GetInternalRefCount(), 1);
    ASSERT_EQ(window->SetRootControl(nullptr), S_OK);
    EXPECT_EQ(window->GetInternalRefCount(), 1);
    foreign->Detach();
    // It covers the window and the window is to be repainted whole.
    EXPECT_EQ(root->GetRect(), RectDouble(0, 0, 640, 480));
    EXPECT_EQ(services->invalidated.back(), RectLong(0, 0, 640, 480));
}

// An unknown name is no error to the caller: the answer is S_OK and the old root control is gone
// all the same. Callers have to look at GetRootControl to learn whether there is one.
TEST_F(RootWindowTest, ANameTheFactoryDoesNotKnowLeavesTheWindowWithoutRootControl)
{
    const RCPtr<LControlFactory> factory = ConstCastRCPtr(LControlFactory::Create(WString(u"RootWindowTest")));
    // Not used by name below, but it must live through CreateRootControl, as it carries the
    // factory.
    const RCPtr<Testing::TestApplication> application(new Testing::TestApplication(factory));
    EXPECT_EQ(window->CreateRootControl(WString(u"NoSuchControl")), S_OK);
    EXPECT_FALSE(window->GetRootControl());
    EXPECT_EQ(log, std::vector<std::string>{"root.Detach"});
    EXPECT_FALSE(root->GetRootWindow());
    EXPECT_EQ(window->GetInternalRefCount(), 1);
}

// The window and its root control refer to each other. These inner links must not count as owners,
// or the window would live on after its last user let go.
TEST_F(RootWindowTest, TheLastOutsideReferenceTearsTheWindowDown)
{
    // A plain pointer adds no reference, so the assignment below really drops the last one. It
    // serves for the comparison while the window is alive.
    const LRootWindow* raw = window.Get();
    EXPECT_EQ(root->GetRootWindow().Get(), raw);
    window = nullptr;
    EXPECT_FALSE(root->GetRootWindow()) << "released: the root control was detached";
    EXPECT_EQ(log, std::vector<std::string>{"root.Detach"});
}

// The files are set first, then each DragOverAt picks the control under the pointer as target, or
// none. DropFiles goes to the target of the latest call, so moving off "a" before the drop loses
// it.
TEST_F(RootWindowTest, DraggedFilesGoToTheControlUnderThePointerThatTakesThem)
{
    a->acceptsFiles = true;
    WStringArray files;
    files.Add(WString(u"/tmp/firmware.bin"));
    window->SetDroppedFiles(files);
    EXPECT_TRUE(window->DragOverAt(PointLong(20, 20)));
    EXPECT_FALSE(window->DragOverAt(PointLong(220, 20)));
    EXPECT_TRUE(window->DragOverAt(PointLong(20, 20)));
    // Off every control nothing can be dropped.
    EXPECT_FALSE(window->DragOverAt(PointLong(900, 700)));
    EXPECT_EQ(window->DropFiles(), 0);
    EXPECT_TRUE(window->DragOverAt(PointLong(20, 20)));
    EXPECT_EQ(window->DropFiles(), S_OK);
    // The single entry shows that the drop off every control delivered nothing and the one over
    // "a" delivered once.
    EXPECT_EQ(log, std::vector<std::string>{"a.AcceptFiles 1"});
    EXPECT_FALSE(window->GetHoverControl()) << "dragging does not hover";
    window->EndDrag();
    // Ending the drag leaves nothing to drop, although the pointer was last over "a".
    EXPECT_EQ(window->DropFiles(), 0);
}

// The saved control is asked first, and the root control is asked if there is none, if it does not
// become the focus control, or if it is not in this window.
TEST_F(RootWindowTest, FocusIsRestoredToTheSavedControlOfThisWindowElseToTheRootControl)
{
    window->RestoreFocus();
    a->takesFocus = true;
    window->SetFocusControl(a);
    window->SuspendFocus(a);
    EXPECT_EQ(window->GetSavedFocusControl().Get(), a.Get());
    window->RestoreFocus();
    EXPECT_EQ(window->GetFocusControl().Get(), a.Get());
    // A saved control that takes it no more (hidden while the window was
    // away) leaves the focus to the root control: keys still have a place.
    window->SuspendFocus(a);
    // "a" is still asked, which gives its second "RequestFocus" in the log. As it does not become
    // the focus control, the root control is asked next.
    a->takesFocus = false;
    window->RestoreFocus();
    // A saved control that left the window does not get the focus back.
    const RCPtr<Probe> stray = Make(nullptr, "stray");
    // "stray" has no root window, so it is passed over without being asked and never appears in
    // the log.
    window->SetFocusControl(stray);
    window->SuspendFocus(stray);
    window->RestoreFocus();
    // Puts the hover on "a" so that ResetFocus has one to end.
    window->OnPointerMove(PointLong(20, 20), 0, 0);
    window->ResetFocus();
    const std::vector<std::string> expected = {
        "root.RequestFocus 1", "a.RequestFocus 1", "a.RequestFocus 1", "root.RequestFocus 1", "root.RequestFocus 1", //
        "a.BeginHover",        "a.Move 10,10 i0",  "a.EndHover",       "root.RequestFocus 1", "root.KillFocus",
    };
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(window->GetHoverControl());
}

// Axis 0 is the width: a proposed 200 is raised to 300, while the height of 100 has no limit and
// stays. A height of 0 still becomes 1.
TEST_F(RootWindowTest, TheClientSizeTheUserDragsKeepsTheRootControlsLimits)
{
    LayoutAxisLimit minimum;
    minimum.absOffset = 300;
    const LayoutAxisLimit none;
    ASSERT_GE(root->SetMinMaxSize(0, minimum, none), 0);
    struct Case {
        PointT<std::int32_t> proposed;
        PointT<std::int32_t> expected;
    };
    for (const Case& c : {Case{{200, 100}, {300, 100}}, Case{{400, 300}, {400, 300}}, Case{{300, 0}, {300, 1}}}) {
        PointT<std::int32_t> size = c.proposed;
        // The size is corrected in place, and the answer is 1 when it was changed and 0 when it
        // passed as proposed.
        EXPECT_EQ(window->ConstrainClientSize(size), c.expected == c.proposed ? 0 : 1) << Point(c.proposed);
        EXPECT_EQ(size, c.expected) << Point(c.proposed);
    }
    const RCPtr<LRootWindow> empty = ConstCastRCPtr(LRootWindow::Create(services));
    PointT<std::int32_t> size(5, 0);
    EXPECT_EQ(empty->ConstrainClientSize(size), 0) << "without root control the size passes";
    // Even the height of 0 is left alone here; the lower bound of 1 applies with a root control.
    EXPECT_EQ(size, PointT<std::int32_t>(5, 0));
}

// Setting the rectangle that the window already has must neither call the services nor invalidate
// anything.
TEST_F(RootWindowTest, TheWindowMovesOnlyToADifferentRectangleAndTheCaretHidesAlways)
{
    window->SetWindowRect(RectLong(100, 50, 640, 480));
    EXPECT_EQ(services->setClientRectCount, 0);
    EXPECT_TRUE(services->invalidated.empty());
    window->SetWindowRect(RectLong(10, 20, 300, 200));
    EXPECT_EQ(services->setClientRectCount, 1);
    EXPECT_EQ(window->GetScreenClientRect(), RectLong(10, 20, 300, 200));
    EXPECT_FALSE(services->invalidated.empty()) << "the root control is redrawn";

    // Shown only for the control with the keyboard focus; hidden for any.
    window->SetCaretRect(true, a, RectLong(1, 2, 1, 12));
    EXPECT_TRUE(services->caretCalls.empty());
    window->SetCaretRect(false, a, RectLong(1, 2, 1, 12));
    ASSERT_EQ(services->caretCalls.size(), 1u);
    EXPECT_FALSE(services->caretCalls[0].show);
    EXPECT_FALSE(services->caretCalls[0].showAgain);
    EXPECT_EQ(services->caretCalls[0].rect, RectLong(1, 2, 1, 12));
}

// An application that records the monitor changes of its windows.
class MonitorApplication : public Testing::TestApplication {
public:
    ZEKRESULT OnMonitorChanged(const ConstRCPtr<LRootWindow>& rootWindow, const RectLong& previous,
                               const RectLong& current) override
    {
        changes.push_back({rootWindow.Get(), previous, current});
        return S_OK;
    }
    // The window is kept as a plain pointer for comparison and is not kept alive by the record.
    struct Change {
        const LRootWindow* window;
        RectLong previous;
        RectLong current;
    };
    std::vector<Change> changes;
};

// The owner is looked up at each call by comparing the parent handle with the handles of the
// application's listed windows. A handle of 8 matches none, so there is no owner.
TEST_F(RootWindowTest, TheOwnerIsTheListedWindowOfTheParentHandleAndMonitorChangesReachTheApplication)
{
    const RCPtr<MonitorApplication> application(new MonitorApplication());
    const RCPtr<FakeWindowServices> ownerServices(new FakeWindowServices());
    ownerServices->handle = 7;
    const RCPtr<LRootWindow> owner = ConstCastRCPtr(LRootWindow::Create(ownerServices));
    application->AddRootWindow(owner);
    application->AddRootWindow(window);
    EXPECT_FALSE(window->GetOwnerRootWindow()) << "no parent window";
    services->parentHandle = 7;
    EXPECT_EQ(window->GetOwnerRootWindow().Get(), owner.Get());
    services->parentHandle = 8;
    EXPECT_FALSE(window->GetOwnerRootWindow());

    const RectLong first(0, 0, 1920, 1080);
    const RectLong second(1920, 0, 2560, 1440);
    EXPECT_EQ(window->UpdateMonitorRect(RectLong(), first), S_OK);
    EXPECT_EQ(window->UpdateMonitorRect(RectLong(), second), S_OK);
    EXPECT_EQ(window->GetMonitorRect(), second);
    ASSERT_EQ(application->changes.size(), 2u);
    EXPECT_EQ(application->changes[1].window, window.Get());
    // An empty rectangle was passed in as the previous one, yet the application is told "first":
    // the window supplies the monitor rectangle it remembered from the update before.
    EXPECT_EQ(application->changes[1].previous, first);
    EXPECT_EQ(application->changes[1].current, second);
    application->RemoveRootWindow(owner);
    application->RemoveRootWindow(window);
}

// The order is the one in which the windows were added. From window 2 forward comes 0, and from
// window 0 with Shift comes 2.
TEST(RootWindowFocus, FocusMovesToTheNextWindowAndWrapsBothWays)
{
    const RCPtr<Testing::TestApplication> application(new Testing::TestApplication());
    std::vector<RCPtr<FakeWindowServices>> services;
    std::vector<RCPtr<LRootWindow>> windows;
    for (int i = 0; i < 3; ++i) {
        services.emplace_back(new FakeWindowServices());
        services.back()->active = false;
        windows.push_back(ConstCastRCPtr(LRootWindow::Create(services.back())));
        application->AddRootWindow(windows.back());
    }
    struct Case {
        int from;
        bool shift;
        int to;
    };
    for (const Case c : {Case{2, false, 0}, Case{0, true, 2}, Case{0, false, 1}, Case{1, true, 0}}) {
        for (int i = 0; i < 3; ++i) {
            // Exactly one window is active per case, and the counts start at zero, so a call left
            // from the case before cannot pass for a new one.
            services[i]->active = i == c.from;
            services[i]->setFocusCount = 0;
        }
        const RCPtr<LKeyParam> tab =
            LKeyParam::Create(KeyCode(std::uint8_t{0x09}, c.shift ? Modifier::kShift : std::int32_t{0}));
        windows[c.from]->FocusNextRootWindow(tab);
        for (int i = 0; i < 3; ++i) {
            // All three windows are checked, so a focus call to a wrong window or a second call to
            // the right one fails as well.
            EXPECT_EQ(services[i]->setFocusCount, i == c.to ? 1 : 0)
                << "from " << c.from << (c.shift ? " with Shift" : "") << ", window " << i;
        }
    }
    // A modal window keeps the focus.
    services[2]->active = true;
    services[2]->modal = true;
    // The last case above gave window 0 the focus, so its count is cleared. It is also the one
    // that would follow window 2 if that were not modal.
    services[0]->setFocusCount = 0;
    windows[2]->FocusNextRootWindow(LKeyParam::Create(KeyCode(std::uint8_t{0x09}, 0)));
    EXPECT_EQ(services[0]->setFocusCount, 0);
    for (const RCPtr<LRootWindow>& window : windows) {
        application->RemoveRootWindow(window);
    }
}

// With no other window to go to, the root control loses the focus and is asked for it again. Shift
// makes the request a backward one, logged as 0.
TEST(RootWindowFocus, WithOneWindowTheFocusStartsOverInItsRootControl)
{
    // Declared before the window and the root control, whose teardown still writes to it.
    std::vector<std::string> log;
    const RCPtr<Testing::TestApplication> application(new Testing::TestApplication());
    const RCPtr<FakeWindowServices> services(new FakeWindowServices());
    const RCPtr<LRootWindow> window = ConstCastRCPtr(LRootWindow::Create(services));
    const RCPtr<Probe> root(new Probe(nullptr, "root", log));
    window->SetRootControl(root);
    application->AddRootWindow(window);
    log.clear();
    window->FocusNextRootWindow(LKeyParam::Create(KeyCode(std::uint8_t{0x09}, Modifier::kShift)));
    EXPECT_EQ(log, (std::vector<std::string>{"root.KillFocus", "root.RequestFocus 0"}));
    application->RemoveRootWindow(window);
}

} // namespace
} // namespace ZEK
