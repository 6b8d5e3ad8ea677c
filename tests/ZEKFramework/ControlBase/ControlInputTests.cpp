// Pointer input of a control inside a root window with fake window services:
// the click and drag rule, capture, condition notifications, refusals, wheel
// routing, idle requests and the cursor.
#include "ZEKFramework/ControlBase/Control.h"

#include "Support/FakeWindowServices.h"
#include "Support/Narrow.h"
#include "Support/NotificationRecorder.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Notification/Notification.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace ZEK {
namespace {

using Testing::Narrow;

// Records the names of the notifications it receives, with the point for
// pointer notifications ("NID_MOUSE_MOVE(3,4)").
class Recorder : public Testing::NotificationRecorder {
protected:
    // The tests compare these strings, joined by single spaces, with whole expected sequences, so
    // the order of the notifications counts as much as their names.
    std::string Describe(const ConstRCPtr<LNotificationDistributor>&, const LNotification& notification) override
    {
        std::string name = Narrow(notification.GetName());
        if (name == "NID_MOUSE_MOVE") {
            // When the data is not a point the name stays bare, so an expectation with coordinates
            // fails as text instead of reading through a null pointer.
            if (const auto point = ConstRCPtr<LPointParam>::DynamicCast(notification.GetData())) {
                name += "(" + std::to_string(point->GetPoint().x) + "," + std::to_string(point->GetPoint().y) + ")";
            }
        }
        return name;
    }
};

// A control that is opaque everywhere, answers the wheel as told and counts
// its idle ticks.
std::vector<std::string>* gWheelLog = nullptr;
// The controls write to gWheelLog only while a test has pointed it at a vector. It is shared by
// the whole tree, so one log shows the order in which different controls were asked.
class InputControl : public LControl {
public:
    using LControl::LControl;
    bool IsTransparentAt(const PointLong&) const override { return false; }
    ZEKRESULT OnMouseWheel(const ConstRCPtr<LMouseWheelParam>&) override { return Wheel("v"); }
    ZEKRESULT OnMouseWheelOther(const ConstRCPtr<LMouseWheelParam>&) override { return Wheel("h"); }
    void OnIdle() override { ++idleTicks; }
    // Make calls this right after construction. A control that skips it has no handler map and
    // cannot register for idle ticks, which the idle test uses on purpose.
    void Finish(const ConstRCPtr<LRootWindow>& root) { RunCreation(nullptr, root); }

    // 0 means the wheel was handled and stops the routing; 1 means not handled, so the next
    // candidate is asked.
    ZEKRESULT wheelResult = 1;
    int idleTicks = 0;

private:
    ZEKRESULT Wheel(const char* kind)
    {
        // Logged before the answer is returned, so controls that decline appear too. An entry
        // reads "item:v" for the vertical handler and "item:h" for the other one.
        if (gWheelLog) {
            gWheelLog->push_back(Narrow(GetName()) + ":" + kind);
        }
        return wheelResult;
    }
};

// A root window whose hit test is the root control's, counted.
class TestRootWindow : public LRootWindow {
public:
    using LRootWindow::LRootWindow;
    // Stands in for the window's own hit test: it keeps the arguments of the latest call for the
    // tests to read, then lets the root control search its tree.
    RCPtr<LControl> HitTest(const PointLong& point, PointLong& local, bool trackHover) override
    {
        ++hitTests;
        lastTrackHover = trackHover;
        lastPoint = point;
        if (!GetRootControl()) {
            return RCPtr<LControl>();
        }
        // The suspended controls are noted at the moment of the search, because the suspension is
        // expected to be gone again once OnWheel returns.
        if (gWheelLog) {
            gWheelLog->push_back("hit(" + Suspended(*GetRootControl()) + ")");
        }
        // Starts at the smallest value, so no control can have a z below it.
        std::int32_t z = INT_MIN;
        return ConstCastRawPointer(GetRootControl())->HitTest(point, true, local, z);
    }

    // The names of the controls of the tree left out of hit testing.
    static std::string Suspended(const LControl& control)
    {
        // The control's own name comes first and its descendants' follow in child order, so the
        // text is the same on every run.
        std::string names = control.IsHitTestSuspended() ? Narrow(control.GetName()) : "";
        for (std::uint32_t i = 0; i < control.GetChildCount(); ++i) {
            const std::string more = Suspended(*control.GetChildAt(i));
            // A space goes in only between two non-empty parts: "a" and "b" give "a b", while ""
            // and "b" give "b". A subtree with nothing suspended adds nothing.
            names += names.empty() || more.empty() ? more : " " + more;
        }
        return names;
    }

    // Counts calls over the life of the window, so a test can check that an action caused exactly
    // one search, or none.
    int hitTests = 0;
    bool lastTrackHover = false;
    PointLong lastPoint;
};

// Every test starts with a 200 by 100 control "top" and in it "target", 50 by 40 at (20,10).
// Points handed to a control are in its own coordinates, so (5,6) in the target is (25,16) in top.
class ControlInputTest : public ::testing::Test {
public:
    // Also called from the table-driven tests to start each case afresh, so it has to build
    // everything again from the state TearDown leaves.
    void SetUp() override
    {
        mApp = new Testing::TestApplication();
        mServices = new Testing::FakeWindowServices();
        mRoot = new TestRootWindow(ConstRCPtr<IWindowOSServices>(mServices.Get()));
        mTop = Make("top", nullptr, RectDouble(0, 0, 200, 100));
        // Window and root control are linked in both directions, by this call and the next. The
        // target is made afterwards, under a parent that already has its window.
        ASSERT_EQ(mRoot->SetRootControl(mTop), S_OK);
        ASSERT_EQ(mTop->SetRootWindow(mRoot), S_OK);
        mTarget = Make("target", mTop, RectDouble(20, 10, 50, 40));
        // Done before a test registers its recorder, so that conditions settling here do not turn
        // up in the recorded text.
        mTop->UpdateConditions();
    }

    // Runs between table cases as well as at the end of a test. Capture, clients and circular
    // references are released while the window still exists; only then are the pointers dropped,
    // children before the window and the application last.
    void TearDown() override
    {
        // The log is a local vector of a test, so the pointer must not outlive it.
        gWheelLog = nullptr;
        mRoot->ReleaseCaptureControl();
        mRoot->DisconnectAllClients();
        mRoot->ReleaseCircularReferences();
        mTarget = nullptr;
        mTop = nullptr;
        mRoot = nullptr;
        mServices = nullptr;
        mApp = nullptr;
    }

    // A control built as the factory builds one (handler map, created).
    RCPtr<InputControl> Make(const char* name, const RCPtr<InputControl>& parent, const RectDouble& rect)
    {
        // A null parent makes a top-level control, as for "top".
        const RCPtr<InputControl> control(new InputControl(parent, WString(name)));
        control->Finish(mRoot);
        control->SetRect(rect);
        // Keeps focus changes out of the recorded events: the left press case listens for the
        // focus notifications and expects none.
        control->SetNotFocusable(true);
        return control;
    }

    // One recorder serves all the ids, which keeps the order between different notifications.
    // Separate recorders would lose it.
    RCPtr<Recorder> Record(const RCPtr<InputControl>& control, std::initializer_list<const WChar*> ids)
    {
        RCPtr<Recorder> recorder(new Recorder());
        for (const WChar* id : ids) {
            EXPECT_EQ(control->RegisterClient(recorder, id, 0), S_OK);
        }
        return recorder;
    }

    // A press or release as the window would report it: the fake services
    // show the button down from the press to the release.
    ZEKRESULT Press(const RCPtr<InputControl>& control, std::int32_t button, std::int32_t x, std::int32_t y)
    {
        // Buttons are single bits: 1 left, 2 middle, 4 right. Left and then right gives 1 | 4 = 5.
        // The bit has to be set before the call, since a capture is refused for a button the
        // window does not report down.
        mServices->buttons |= static_cast<std::uint32_t>(button);
        return control->OnButtonDown(LMouseButtonParam::Create(button, PointLong(x, y), 0, 0, mServices->buttons, 0));
    }
    ZEKRESULT Release(const RCPtr<InputControl>& control, std::int32_t button, std::int32_t x, std::int32_t y)
    {
        // Clears just this button, so releasing 1 out of 5 leaves 4 and the control can tell that
        // another button is still held.
        mServices->buttons &= ~static_cast<std::uint32_t>(button);
        return control->OnButtonUp(LMouseButtonParam::Create(button, PointLong(x, y), 0, 0, mServices->buttons, 0));
    }
    ZEKRESULT Move(const RCPtr<InputControl>& control, std::int32_t x, std::int32_t y)
    {
        return control->OnPointerMove(LPointWithModifiersParam::Create(PointLong(x, y), 0, 0));
    }

    RCPtr<Testing::TestApplication> mApp;
    RCPtr<Testing::FakeWindowServices> mServices;
    RCPtr<TestRootWindow> mRoot;
    RCPtr<InputControl> mTop;
    RCPtr<InputControl> mTarget;
};

// One step of a scripted gesture on the target.
struct Step {
    // Steps that use only some of the fields fill the others with 0: 'h' and 'l' use none, 'm'
    // only the point, 'a' and 't' only the value.
    char kind;          // 'd' press, 'u' release, 'm' move, 'h' hover, 'l' leave, 'a' arrange mode, 't' threshold
    std::int32_t value; // the button, the arrange mode or the threshold
    std::int32_t x;
    std::int32_t y;
};

// A left click needs the release to come while the control is hovered. A drag cancels it only in
// an arranging mode; in mode 0 the click still follows.
TEST_F(ControlInputTest, ClickAndDragRule)
{
    const struct {
        const char* name;
        // The threshold is measured on each axis by itself, and reaching it is enough. With 5 and
        // a press at (10,10), the move to (6,14) is 4 off on both axes and starts no drag, though
        // the straight distance is about 5.7. With 3, the move to (12,10) is 2 off and stays a
        // plain move, while (13,11) is 3 off in x and starts the drag.
        std::vector<Step> steps;
        // The left drag condition changes at the press, when a drag starts, and when the capture
        // ends. A plain click therefore shows two changes and a drag three. A click is sent last,
        // after the button-up and its condition change; with the right button still down, that
        // change waits for the last release, and the right release then sends no click.
        const char* events;
    } cases[] = {
        {"press and release",
         {{'h', 0, 0, 0}, {'d', 1, 10, 10}, {'u', 1, 10, 10}},
         "NID_MOUSE_DOWN NID_LEFT_DRAG_CONDITION_CHANGE NID_MOUSE_UP NID_LEFT_DRAG_CONDITION_CHANGE NID_LEFT_CLICK"},
        {"a drag in an arranging mode is no click",
         {{'h', 0, 0, 0}, {'d', 1, 10, 10}, {'a', 1, 0, 0}, {'m', 0, 11, 10}, {'u', 1, 11, 10}},
         "NID_MOUSE_DOWN NID_LEFT_DRAG_CONDITION_CHANGE NID_MOUSE_MOVE(10,10) NID_LEFT_DRAG_CONDITION_CHANGE "
         "NID_MOUSE_MOVE(11,10) NID_MOUSE_UP NID_LEFT_DRAG_CONDITION_CHANGE"},
        {"a drag in arrange mode 0 still clicks",
         {{'h', 0, 0, 0}, {'d', 1, 10, 10}, {'m', 0, 10, 9}, {'u', 1, 10, 9}},
         "NID_MOUSE_DOWN NID_LEFT_DRAG_CONDITION_CHANGE NID_MOUSE_MOVE(10,10) NID_LEFT_DRAG_CONDITION_CHANGE "
         "NID_MOUSE_MOVE(10,9) NID_MOUSE_UP NID_LEFT_DRAG_CONDITION_CHANGE NID_LEFT_CLICK"},
        {"back and forth under the threshold clicks",
         {{'t', 5, 0, 0},
          {'h', 0, 0, 0},
          {'d', 1, 10, 10},
          {'a', 1, 0, 0},
          {'m', 0, 14, 10},
          {'m', 0, 6, 14},
          {'m', 0, 10, 10},
          {'u', 1, 10, 10}},
         "NID_MOUSE_DOWN NID_LEFT_DRAG_CONDITION_CHANGE NID_MOUSE_MOVE(14,10) NID_MOUSE_MOVE(6,14) "
         "NID_MOUSE_MOVE(10,10) NID_MOUSE_UP NID_LEFT_DRAG_CONDITION_CHANGE NID_LEFT_CLICK"},
        {"the threshold crossing moves to the press point first",
         {{'t', 3, 0, 0}, {'h', 0, 0, 0}, {'d', 1, 10, 10}, {'m', 0, 12, 10}, {'m', 0, 13, 11}},
         "NID_MOUSE_DOWN NID_LEFT_DRAG_CONDITION_CHANGE NID_MOUSE_MOVE(12,10) NID_MOUSE_MOVE(10,10) "
         "NID_LEFT_DRAG_CONDITION_CHANGE NID_MOUSE_MOVE(13,11)"},
        {"a release off the control is no click",
         {{'h', 0, 0, 0}, {'d', 1, 10, 10}, {'l', 0, 0, 0}, {'u', 1, 300, 10}},
         "NID_MOUSE_DOWN NID_LEFT_DRAG_CONDITION_CHANGE NID_MOUSE_UP NID_LEFT_DRAG_CONDITION_CHANGE"},
        {"threshold 0 drags at the press",
         {{'t', 0, 0, 0}, {'h', 0, 0, 0}, {'d', 1, 10, 10}, {'a', 1, 0, 0}, {'u', 1, 10, 10}},
         "NID_MOUSE_DOWN NID_LEFT_DRAG_CONDITION_CHANGE NID_LEFT_DRAG_CONDITION_CHANGE NID_MOUSE_UP "
         "NID_LEFT_DRAG_CONDITION_CHANGE"},
        {"threshold 0 after the press: one move at the press point, no endless moves",
         {{'h', 0, 0, 0}, {'d', 1, 10, 10}, {'t', 0, 0, 0}, {'m', 0, 11, 10}},
         "NID_MOUSE_DOWN NID_LEFT_DRAG_CONDITION_CHANGE NID_MOUSE_MOVE(10,10) NID_LEFT_DRAG_CONDITION_CHANGE "
         "NID_MOUSE_MOVE(11,10)"},
        {"middle and right clicks",
         {{'h', 0, 0, 0}, {'d', 2, 1, 1}, {'u', 2, 1, 1}, {'d', 4, 1, 1}, {'u', 4, 1, 1}},
         "NID_MOUSE_DOWN NID_MOUSE_UP NID_MIDDLE_CLICK NID_MOUSE_DOWN NID_MOUSE_UP NID_RIGHT_CLICK"},
        {"left and right: the left release clicks, the capture holds",
         {{'h', 0, 0, 0}, {'d', 1, 10, 10}, {'d', 4, 10, 10}, {'u', 1, 10, 10}, {'u', 4, 10, 10}},
         "NID_MOUSE_DOWN NID_LEFT_DRAG_CONDITION_CHANGE NID_MOUSE_DOWN NID_MOUSE_UP NID_LEFT_CLICK NID_MOUSE_UP "
         "NID_LEFT_DRAG_CONDITION_CHANGE"},
    };
    for (const auto& c : cases) {
        // The framework has already run SetUp once, so each case first takes that state down.
        // Without this, hover, threshold and arrange mode would leak from one case into the next.
        TearDown();
        SetUp();
        // Registered after SetUp, because each case has a new target.
        const RCPtr<Recorder> recorder =
            Record(mTarget, {u"NID_MOUSE_DOWN", u"NID_MOUSE_MOVE", u"NID_MOUSE_UP", u"NID_LEFT_CLICK",
                             u"NID_MIDDLE_CLICK", u"NID_RIGHT_CLICK", u"NID_LEFT_DRAG_CONDITION_CHANGE"});
        for (const Step& s : c.steps) {
            switch (s.kind) {
            case 'd':
                EXPECT_EQ(Press(mTarget, s.value, s.x, s.y), S_OK) << c.name;
                break;
            case 'u':
                EXPECT_EQ(Release(mTarget, s.value, s.x, s.y), S_OK) << c.name;
                break;
            case 'm':
                EXPECT_EQ(Move(mTarget, s.x, s.y), S_OK) << c.name;
                break;
            case 'h':
                mTarget->BeginHover();
                break;
            case 'l':
                mTarget->EndHover();
                break;
            case 'a':
                mTarget->SetArrangeMode(s.value);
                break;
            default:
                mTarget->SetDragThreshold(s.value);
                break;
            }
        }
        EXPECT_EQ(recorder->Text(), c.events) << c.name;
    }
}

// Follows one capture through two overlapping buttons: left down, right down, left up, right up.
// Only the last release may end it.
TEST_F(ControlInputTest, CaptureHoldsUntilTheLastButtonIsReleased)
{
    // The fake clock moves only when the test sets it, so times can be compared exactly.
    mApp->now = 1000;
    mTarget->BeginHover();
    ASSERT_EQ(Press(mTarget, 1, 5, 6), S_OK);
    EXPECT_EQ(mRoot->GetCaptureControl().Get(), mTarget.Get());
    EXPECT_EQ(mTarget->GetPressTime(), 1000u);
    EXPECT_TRUE(mTarget->GetLastButtonDown());
    // The press point is in the parent's coordinates.
    EXPECT_EQ(mTarget->GetPressPoint().x, 25.0);
    // The target lies at (20,10) in top, so the press at (5,6) becomes 20 + 5 = 25 and 10 + 6 =
    // 16.
    EXPECT_EQ(mTarget->GetPressPoint().y, 16.0);
    // The mask leaves out the other conditions, such as hover, which is also on here.
    EXPECT_EQ(mTarget->GetConditions() & (LControl::kCapture | LControl::kLeftDown),
              LControl::kCapture | LControl::kLeftDown);

    mApp->now = 1040;
    Move(mTarget, 5, 6);
    EXPECT_EQ(mTarget->GetMoveTime(), 1040u);
    // The first move sets both times to 1040; the press time of 1000 is not taken as an earlier
    // move.
    EXPECT_EQ(mTarget->GetPreviousMoveTime(), 1040u);

    // The window now reports 1 | 4 = 5 and, after the left release, 4, which is why the capture
    // stays.
    ASSERT_EQ(Press(mTarget, 4, 5, 6), S_OK);
    ASSERT_EQ(Release(mTarget, 1, 5, 6), S_OK);
    EXPECT_TRUE(mTarget->HasCapture());
    EXPECT_EQ(mRoot->GetCaptureControl().Get(), mTarget.Get());
    ASSERT_EQ(Release(mTarget, 4, 5, 6), S_OK);
    EXPECT_FALSE(mTarget->HasCapture());
    EXPECT_FALSE(mRoot->GetCaptureControl());
    EXPECT_FALSE(mTarget->GetLastButtonDown());
    // 0x3F8 selects bits 3 to 9, all of which must be clear once the capture has ended.
    EXPECT_EQ(mTarget->GetConditions() & 0x3F8u, 0u);
    // With no capture left to end, the answer is 1 and not an error code.
    EXPECT_EQ(mTarget->EndCapture(), 1);
}

// Each change of conditions sends the general notification first and then one for each condition
// that changed. A left press alters capture and left drag in one change, so a single general
// notification leads both.
TEST_F(ControlInputTest, ConditionNotificationsComeInTableOrder)
{
    const struct {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers and get the
        // fixture as an argument.
        void (*action)(ControlInputTest&);
        const char* events;
    } cases[] = {
        {"left press", [](ControlInputTest& t) { t.Press(t.mTarget, 1, 1, 1); },
         "NID_CONDITION_CHANGE NID_CAPTURE_CONDITION_CHANGE NID_LEFT_DRAG_CONDITION_CHANGE"},
        {"hover", [](ControlInputTest& t) { t.mTarget->BeginHover(); },
         "NID_CONDITION_CHANGE NID_HOVER_CONDITION_CHANGE"},
        {"forced hover", [](ControlInputTest& t) { t.mTarget->SetHoverForced(true); },
         "NID_CONDITION_CHANGE NID_HOVER_CONDITION_CHANGE"},
        {"capture without a button", [](ControlInputTest& t) { t.mTarget->BeginCapture(0, 0, 0); },
         "NID_CONDITION_CHANGE NID_CAPTURE_CONDITION_CHANGE"},
        {"disable", [](ControlInputTest& t) { t.mTarget->SetEnabled(false); },
         "NID_CONDITION_CHANGE NID_ENABLED_CONDITION_CHANGE"},
        {"hide", [](ControlInputTest& t) { t.mTarget->SetVisible(false); },
         "NID_CONDITION_CHANGE NID_VISIBLITY_CONDITION_CHANGE"},
        {"hide the parent while captured",
         [](ControlInputTest& t) {
             // The first pair of events comes from this capture and the second from hiding the
             // parent. No further capture change is expected on the target.
             t.mTarget->BeginCapture(0, 0, 0);
             t.mTop->SetVisible(false);
         },
         "NID_CONDITION_CHANGE NID_CAPTURE_CONDITION_CHANGE NID_CONDITION_CHANGE NID_VISIBLITY_CONDITION_CHANGE"},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        // The focus, middle and right drag notifications are in no expected text; they are
        // registered so that an unexpected one shows up.
        const RCPtr<Recorder> recorder =
            Record(mTarget,
                   {u"NID_CONDITION_CHANGE", u"NID_HAS_FOCUS_CONDITION_CHANGE", u"NID_CONTAINS_FOCUS_CONDITION_CHANGE",
                    u"NID_HOVER_CONDITION_CHANGE", u"NID_CAPTURE_CONDITION_CHANGE", u"NID_LEFT_DRAG_CONDITION_CHANGE",
                    u"NID_MIDDLE_DRAG_CONDITION_CHANGE", u"NID_RIGHT_DRAG_CONDITION_CHANGE",
                    u"NID_ENABLED_CONDITION_CHANGE", u"NID_VISIBLITY_CONDITION_CHANGE"});
        c.action(*this);
        EXPECT_EQ(recorder->Text(), c.events) << c.name;
    }
}

TEST_F(ControlInputTest, DisablingNotifiesEveryDescendant)
{
    const RCPtr<InputControl> leaf = Make("leaf", mTarget, RectDouble(1, 1, 5, 5));
    const RCPtr<InputControl> other = Make("other", mTarget, RectDouble(10, 1, 5, 5));
    // The parent is updated before its descendants, and all of them before the recorders are
    // registered, so only the SetEnabled calls below are recorded.
    mTop->UpdateConditions();
    leaf->UpdateConditions();
    other->UpdateConditions();
    std::vector<RCPtr<Recorder>> recorders;
    for (const RCPtr<InputControl>& c : {mTarget, leaf, other}) {
        recorders.push_back(Record(c, {u"NID_ENABLED_CONDITION_CHANGE"}));
    }
    mTarget->SetEnabled(false);
    for (const RCPtr<Recorder>& r : recorders) {
        EXPECT_EQ(r->Text(), "NID_ENABLED_CONDITION_CHANGE");
    }
    // Nobody called SetEnabled on the leaf: the condition bit combines its own setting with that
    // of its ancestors.
    EXPECT_EQ(leaf->GetConditions() & LControl::kEnabled, 0u);
    // 1 is a refusal because of the control's state, as opposed to E_INVALIDARG for a bad
    // argument.
    EXPECT_EQ(Press(leaf, 1, 1, 1), 1) << "a control in a disabled parent refuses input";
    mTarget->SetEnabled(true);
    for (const RCPtr<Recorder>& r : recorders) {
        // The recorders were not cleared, so the second name is the one from enabling again.
        EXPECT_EQ(r->Text(), "NID_ENABLED_CONDITION_CHANGE NID_ENABLED_CONDITION_CHANGE");
    }
}

TEST_F(ControlInputTest, RefusalsAndInvalidArguments)
{
    const RCPtr<Recorder> recorder = Record(mTarget, {u"NID_MOUSE_DOWN", u"NID_MOUSE_UP", u"NID_CONDITION_CHANGE"});
    const ConstRCPtr<LMouseButtonParam> none;
    // A button argument must be exactly one of 1, 2 and 4: 0 names none, 3 is two at once, and 8
    // and -1 are no known button.
    for (const std::int32_t button : {0, 3, 8, -1}) {
        const auto param = LMouseButtonParam::Create(button, PointLong(1, 1), 0, 0, 0, 0);
        EXPECT_EQ(mTarget->OnButtonDown(param), E_INVALIDARG) << button;
        EXPECT_EQ(mTarget->OnButtonUp(param), E_INVALIDARG) << button;
        EXPECT_EQ(mTarget->DispatchClick(param), E_INVALIDARG) << button;
    }
    EXPECT_EQ(mTarget->OnButtonDown(none), E_INVALIDARG);
    EXPECT_EQ(mTarget->OnButtonUp(none), E_INVALIDARG);
    EXPECT_EQ(mTarget->DispatchClick(none), E_INVALIDARG);
    EXPECT_EQ(mTarget->OnLeftClick(none), E_INVALIDARG);

    // The window does not report the button down, or no such button.
    EXPECT_EQ(mTarget->BeginCapture(1, 0, 0), 1);
    // With 7 the buttons 1 and 2 are both down, so 3 is refused for not being a single button and
    // not because the window denies it.
    mServices->buttons = 7;
    EXPECT_EQ(mTarget->BeginCapture(3, 0, 0), 1);
    EXPECT_EQ(mTarget->BeginCapture(8, 0, 0), 1);
    mServices->buttons = 0;
    EXPECT_EQ(recorder->Text(), "");

    // Hidden, disabled, or in a disabled parent: refused, nothing sent.
    const struct {
        const char* name;
        void (*apply)(ControlInputTest&, bool);
    } states[] = {
        {"hidden", [](ControlInputTest& t, bool on) { t.mTarget->SetVisible(!on); }},
        {"zero size", [](ControlInputTest& t, bool on) { t.mTarget->SetRect(RectDouble(20, 10, on ? 0 : 50, 40)); }},
        {"disabled", [](ControlInputTest& t, bool on) { t.mTarget->SetEnabled(!on); }},
        {"disabled parent", [](ControlInputTest& t, bool on) { t.mTop->SetEnabled(!on); }},
    };
    for (const auto& s : states) {
        s.apply(*this, true);
        // Applying the state sends condition notifications of its own; they are dropped so that
        // only the refused input is checked.
        recorder->events.clear();
        // The window reports the left button down, so the refusals below can only come from the
        // control's state.
        mServices->buttons = 1;
        EXPECT_EQ(mTarget->OnButtonDown(LMouseButtonParam::Create(1, PointLong(1, 1), 0, 0, 1, 0)), 1) << s.name;
        EXPECT_EQ(mTarget->BeginCapture(1, 1, 1), 1) << s.name;
        // Button 0 asks for a capture without a button, which an enabled, visible control grants
        // even with nothing pressed.
        EXPECT_EQ(mTarget->BeginCapture(0, 1, 1), 1) << s.name;
        // Refused because no capture is held. A control disabled in the middle of a press still
        // accepts its release, as the next test shows.
        EXPECT_EQ(mTarget->OnButtonUp(LMouseButtonParam::Create(1, PointLong(1, 1), 0, 0, 0, 0)), 1) << s.name;
        mServices->buttons = 0;
        EXPECT_FALSE(mTarget->HasCapture()) << s.name;
        EXPECT_EQ(recorder->Text(), "") << s.name;
        s.apply(*this, false);
        // Settles the conditions after the undo, so the next state starts from a normal target.
        mTarget->UpdateConditions();
    }
}

TEST_F(ControlInputTest, AControlDisabledDuringAPressReleasesItsCapture)
{
    const RCPtr<Recorder> recorder = Record(mTarget, {u"NID_MOUSE_UP", u"NID_LEFT_CLICK"});
    // The target is hovered, so the missing click below is due to the disabling and not to a
    // release off the control.
    mTarget->BeginHover();
    ASSERT_EQ(Press(mTarget, 1, 1, 1), S_OK);
    mTarget->SetEnabled(false);
    // The held capture lets the release through although the control is now disabled; otherwise
    // the capture would stay on it. The button-up is sent, the click is not.
    EXPECT_EQ(Release(mTarget, 1, 1, 1), S_OK);
    EXPECT_FALSE(mTarget->HasCapture());
    EXPECT_EQ(recorder->Text(), "NID_MOUSE_UP");
}

TEST_F(ControlInputTest, WheelRouting)
{
    // top > list > item, all clipped; top > popup, unclipped, over the list.
    const RCPtr<InputControl> list = Make("list", mTop, RectDouble(0, 0, 100, 100));
    const RCPtr<InputControl> item = Make("item", list, RectDouble(0, 0, 50, 20));
    const RCPtr<InputControl> popup = Make("popup", mTop, RectDouble(0, 0, 30, 30));
    // Clipping decides the route: a clipped control hands the wheel to its parent, an unclipped
    // one asks the window for a hit test.
    popup->SetClip(false);
    const struct {
        const char* name;
        RCPtr<InputControl> start;
        // The one control that answers 0. Null means that everybody declines, and OnWheel then
        // returns 1.
        RCPtr<InputControl> handler;
        std::int32_t direction;
        ZEKRESULT result;
        // The full route in order. kUp and kDown go to the vertical handler, kLeft and kRight to
        // the other one.
        const char* asked;
    } cases[] = {
        {"up the clipped parents", item, list, LMouseWheelParam::kDown, 0, "item:v list:v"},
        {"other directions", item, mTop, LMouseWheelParam::kRight, 0, "item:h list:h top:h"},
        {"nobody handles it", item, nullptr, LMouseWheelParam::kUp, 1, "item:v list:v top:v"},
        // The unclipped popup hands on to what the window finds under the
        // point without it.
        {"by hit test", popup, nullptr, LMouseWheelParam::kLeft, 1, "popup:h hit(popup) top:h"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> log;
        gWheelLog = &log;
        for (const RCPtr<InputControl>& control : {mTop, mTarget, list, item, popup}) {
            control->wheelResult = control.Get() == c.handler.Get() ? 0 : 1;
        }
        const ZEKRESULT result = c.start->OnWheel(LMouseWheelParam::Create(PointLong(5, 5), 0, c.direction));
        // Cleared before the log goes out of scope at the end of the case.
        gWheelLog = nullptr;
        std::string asked;
        for (const std::string& a : log) {
            asked += (asked.empty() ? "" : " ") + a;
        }
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(asked, c.asked) << c.name;
        for (const RCPtr<InputControl>& control : {mTop, mTarget, list, item, popup}) {
            // The popup is left out only during the search. If the suspension stayed on, the
            // control would no longer be found under the pointer.
            EXPECT_FALSE(control->IsHitTestSuspended()) << c.name << " " << Narrow(control->GetName());
        }
    }
    EXPECT_EQ(item->OnHorizontalWheel(ConstRCPtr<LMouseWheelParam>()), E_INVALIDARG);
}

// Requests are counted, but the control registers for ticks only when the count leaves 0 and
// unregisters when it returns there.
TEST_F(ControlInputTest, IdleRequestsRegisterOnceAndUnregisterAtTheLastRelease)
{
    // Attached only when the queue has no distributor yet, so an existing one is kept.
    if (!mRoot->GetNotificationQueue()->GetDistributor()) {
        mRoot->GetNotificationQueue()->AttachDistributor(mRoot);
    }
    // One call stands for one idle round: a registered control gets one tick from it.
    const auto tick = [this] { mRoot->GetNotificationQueue()->DispatchQueued(true); };

    tick();
    EXPECT_EQ(mTarget->idleTicks, 0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(mTarget->RequestIdle(), S_OK);
    }
    EXPECT_EQ(mTarget->GetIdleRequestCount(), 10);
    tick();
    EXPECT_EQ(mTarget->idleTicks, 1) << "one registration for ten requests";
    // Ten requests less nine releases leave one, so the next tick still arrives and makes two. The
    // tenth release stops them.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(mTarget->ReleaseIdle(), S_OK);
    }
    tick();
    EXPECT_EQ(mTarget->idleTicks, 2);
    EXPECT_EQ(mTarget->ReleaseIdle(), S_OK);
    tick();
    EXPECT_EQ(mTarget->idleTicks, 2);

    // A release without a request fails and leaves the count at 0, so the
    // next request registers again.
    EXPECT_EQ(mTarget->ReleaseIdle(), E_FAIL);
    EXPECT_EQ(mTarget->GetIdleRequestCount(), 0);
    EXPECT_EQ(mTarget->RequestIdle(), S_OK);
    tick();
    EXPECT_EQ(mTarget->idleTicks, 3);
    // Drops whatever requests are open without the caller having to match their number.
    mTarget->ReleaseAllIdle();
    tick();
    EXPECT_EQ(mTarget->idleTicks, 3);

    // A control that cannot register (it has no handler map) keeps no request.
    const RCPtr<InputControl> bare(new InputControl(mTop, WString(u"bare")));
    EXPECT_EQ(bare->RequestIdle(), E_FAIL);
    // The count must go back after the failed registration; a leftover 1 would make the next
    // request look already registered.
    EXPECT_EQ(bare->GetIdleRequestCount(), 0);
}

TEST_F(ControlInputTest, IdleRequestsOfADetachedTreeRegisterWhenItIsAttached)
{
    if (!mRoot->GetNotificationQueue()->GetDistributor()) {
        mRoot->GetNotificationQueue()->AttachDistributor(mRoot);
    }
    ConstRCPtr<LControl> made;
    // Created without a parent or a window. The new control comes back through "made" as a const
    // pointer, hence the casts that follow.
    LControl::Create<InputControl>(made, nullptr, nullptr, nullptr);
    const RCPtr<InputControl> tree = ConstCastRCPtr(ConstRCPtr<InputControl>::DynamicCast(made));
    // Overwrites "made"; the first control lives on through "tree", which is now the parent.
    LControl::Create<InputControl>(made, tree, nullptr, nullptr);
    const RCPtr<InputControl> leaf = ConstCastRCPtr(ConstRCPtr<InputControl>::DynamicCast(made));
    ASSERT_TRUE(tree && leaf);
    // Having no window yet is no failure: the request is counted and its registration waits. The
    // bare control of the test above fails instead.
    EXPECT_EQ(leaf->RequestIdle(), S_OK);
    EXPECT_EQ(leaf->GetIdleRequestCount(), 1);
    // Attaching the top of the tree reaches the descendants too, so the leaf's waiting request is
    // registered here. The tree itself asked for nothing and gets no tick.
    EXPECT_EQ(tree->SetRootWindow(mRoot), S_OK);
    mRoot->GetNotificationQueue()->DispatchQueued(true);
    EXPECT_EQ(leaf->idleTicks, 1);
    EXPECT_EQ(tree->idleTicks, 0);
    EXPECT_EQ(leaf->ReleaseIdle(), S_OK);
    mRoot->GetNotificationQueue()->DispatchQueued(true);
    EXPECT_EQ(leaf->idleTicks, 1);
    // TearDown knows only the fixture's own controls, so the test takes its tree out of the window
    // itself.
    tree->Detach();
}

// The steps form one continuous story without a reset, so each relies on the hover, capture and
// saved cursor left by the one before. Entering saves the cursor in use, and leaving brings it
// back unless a capture is held.
TEST_F(ControlInputTest, CursorIsSavedAndRestoredAcrossHover)
{
    mServices->cursor = 3;
    const struct {
        const char* name;
        void (*action)(ControlInputTest&);
        IWindowOSServices::CursorHandle cursor;
    } steps[] = {
        {"an id while not hovered shows nothing", [](ControlInputTest& t) { t.mTarget->SetCursorId(7); }, 3},
        {"entering shows it", [](ControlInputTest& t) { t.mTarget->BeginHover(); }, 7},
        {"leaving restores", [](ControlInputTest& t) { t.mTarget->EndHover(); }, 3},
        {"press",
         [](ControlInputTest& t) {
             t.mTarget->BeginHover();
             // The press keeps the cursor at 7 through the EndHover of the next step. Only the
             // release at x = 90, beyond the width of 50, restores 3.
             t.Press(t.mTarget, 1, 1, 1);
         },
         7},
        {"leaving while captured keeps it", [](ControlInputTest& t) { t.mTarget->EndHover(); }, 7},
        {"the release off the control restores", [](ControlInputTest& t) { t.Release(t.mTarget, 1, 90, 1); }, 3},
        {"a new id while hovered shows at once",
         [](ControlInputTest& t) {
             t.mTarget->BeginHover();
             // Changing from 7 to 9 must not save 7 as the cursor to restore; the next step
             // expects the original 3.
             t.mTarget->SetCursorId(9);
         },
         9},
        {"leaving restores the cursor before the control's", [](ControlInputTest& t) { t.mTarget->EndHover(); }, 3},
        {"no id, no cursor change",
         [](ControlInputTest& t) {
             t.mTarget->SetCursorId(0);
             // With id 0 the control leaves the window's cursor alone, so 4 stays on entering. The
             // first real id, 5, saves that 4, and leaving brings it back.
             t.mServices->cursor = 4;
             t.mTarget->BeginHover();
         },
         4},
        {"a first id while hovered saves the cursor in use", [](ControlInputTest& t) { t.mTarget->SetCursorId(5); }, 5},
        {"leaving restores it", [](ControlInputTest& t) { t.mTarget->EndHover(); }, 4},
    };
    for (const auto& s : steps) {
        s.action(*this);
        EXPECT_EQ(mServices->cursor, s.cursor) << s.name;
    }
}

TEST_F(ControlInputTest, HoverIsHitTestedAgainWhenTheControlGoesAway)
{
    // The window's idea of where the pointer is, kept apart from the points given to Press and
    // Release.
    mServices->pointer = PointT<std::int32_t>(30, 20);
    mTarget->BeginHover();
    Press(mTarget, 1, 1, 1);
    EXPECT_EQ(mRoot->hitTests, 0);
    // Leaving during the capture causes no search yet; it comes with the release that ends the
    // capture.
    mTarget->EndHover();
    Release(mTarget, 1, 90, 1);
    EXPECT_EQ(mRoot->hitTests, 1) << "capture lost off the control";
    EXPECT_TRUE(mRoot->lastTrackHover);
    // The search uses the pointer position from the window services, (30,20). The release point
    // (90,1) would have been (110,11) in top.
    EXPECT_EQ(mRoot->lastPoint.x, 30);
    EXPECT_EQ(mRoot->lastPoint.y, 20);

    mTarget->BeginHover();
    // Hiding the hovered control uncovers whatever lies beneath it, so the hover has to be found
    // again although the pointer did not move.
    mTarget->SetVisible(false);
    EXPECT_EQ(mRoot->hitTests, 2) << "hidden under the pointer";
}

} // namespace
} // namespace ZEK
