// The tool tip in a window built from a small skin, headless: driven by
// scripted pointer input and idle ticks on a driven clock. A pointer that
// rests on a control with tool-tip text shows its tip after the delay, the
// tip goes away after its time, a press or a key, shows at once when another
// tip vanished just before, and is placed below the pointer (above it where
// it does not fit below) inside the window.
#include "ZEKFramework/Controls/ToolTip.h"

#include "Support/FakeWindowServices.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/Factory/SkinTestFolder.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/ControlsLibrary.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/System/KeyCode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ZEK {
namespace {

using Testing::Narrow;

// Builds the layout of one axis: every relOffset is 0, so position and size are plain absolute
// offsets. The zero maxSize does not clamp, since the tests expect the tip at its full 150 x 20.
std::string Placement(int position, int size)
{
    return R"({"position": {"anchor": 0, "docked": false, "reference": "parent", "relOffset": 0, "absOffset": )" +
           std::to_string(position) + R"(}, "size": {"reference": "self", "relOffset": 0, "absOffset": )" +
           std::to_string(size) + R"(}, "minSize": {"reference": "self", "relOffset": 0, "absOffset": 0},
               "maxSize": {"reference": "self", "relOffset": 0, "absOffset": 0}})";
}

// Writes one control as JSON, pairing x with width and y with height through Placement. The
// strings go in unescaped, so a name or tip text must not contain a quote or a backslash.
std::string Control(const std::string& name, const std::string& className, int x, int y, int width, int height,
                    bool clip, const std::string& toolTip)
{
    std::string text = R"({"name": ")" + name + R"(", "class": ")" + className +
                       R"(", "skin": "Std", "layout": {"clip": )" + (clip ? "true" : "false") +
                       R"(, "zOrder": 0, "lOrder": 0, "tabStop": 0, "visible": true, "xPlacement": )" +
                       Placement(x, width) + R"(, "yPlacement": )" + Placement(y, height) + "}";
    // Empty text leaves out the whole string table, so "plain" has no TOOLTIP entry at all. The
    // lcid 9 has to agree with the description's locales and with the locale given to
    // LoadApplication.
    if (!toolTip.empty()) {
        text += R"(, "stringTable": [{"id": "TOOLTIP", "strings": [{"lcid": 9, "text": ")" + toolTip + R"("}]}])";
    }
    return text + "}";
}

// A 300 x 200 window "main" with the controls "left" and "right", which have
// tool-tip texts, and "plain", which has none, in a row at the top; and the
// tool tip, 150 x 20, not clipped.
std::string Description()
{
    // The three panels are sub-controls of the class Test.Window, while "main" and "toolTip" stand
    // side by side in the skin. The panels cover x 10 to 70, 80 to 140 and 150 to 210, all at y 10
    // to 30; the pointer positions in the tests rely on these ranges.
    return R"({"name": "ToolTipTest", "locales": [9],
        "colorizers": [{"name": "T.grey", "color": "#808080FF", "type": "solid"}],
        "parts": [{"name": "T.grey", "width": 1, "height": 1, "resize": "stretch", "colorizer": "T.grey"}],
        "looks": [{"name": "T.grey", "clientPart": {"name": "T.grey", "offsetLeft": 0, "offsetTop": 0,
                   "offsetRight": 0, "offsetBottom": 0}}],
        "controls": [{"class": "Test.Panel", "skin": "Std", "lookList": ["T.grey"]},
                     {"class": "Framework.ToolTip", "skin": "Std", "lookList": ["T.grey"]},
                     {"class": "Test.Window", "skin": "Std", "lookList": ["T.grey"], "subControls": [)" +
           Control("left", "Test.Panel", 10, 10, 60, 20, true, "Left tip") + ", " +
           Control("right", "Test.Panel", 80, 10, 60, 20, true, "Right tip") + ", " +
           Control("plain", "Test.Panel", 150, 10, 60, 20, true, "") + R"(]}],
        "skins": [{"name": "Skin1", "subControls": [)" +
           Control("main", "Test.Window", 0, 0, 300, 200, true, "") + ", " +
           Control("toolTip", "Framework.ToolTip", 0, 0, 150, 20, false, "") + "]}]}";
}

// Records what the window layer would be told about tips.
class ToolTipApplication : public Testing::TestApplication {
public:
    using Testing::TestApplication::TestApplication;
    void OnToolTipShown(const ConstRCPtr<LRootWindow>&, const ConstRCPtr<LControl>& toolTip,
                        const RectLong& rect) override
    {
        events.push_back("shown " + Narrow(toolTip->GetText()) + " at " + std::to_string(rect.x) + "," +
                         std::to_string(rect.y) + " " + std::to_string(rect.width) + "x" + std::to_string(rect.height));
    }
    void OnToolTipHidden(const ConstRCPtr<LRootWindow>&, const ConstRCPtr<LControl>& toolTip) override
    {
        events.push_back("hidden " + Narrow(toolTip->GetText()));
    }

    // In order of the calls. Each SetUp makes a new application, so a case can compare the whole
    // list with what it alone caused.
    std::vector<std::string> events;
};

// Tests with a table of cases call TearDown and SetUp themselves to give every case a fresh window
// and clock, so the pair must work when repeated within one test.
class ToolTipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last hide time is static and outlives a test. Zero is far from the clock's start at
        // 100000, so the first tip of each test waits its full delay instead of showing at once.
        LToolTip::SetLastTipHideTime(0);
        mFolder.Write("Application.dsc", Description());
        mFactory = new LControlFactory(WString(u"ToolTipTest"));
        ASSERT_GE(mFactory->LoadApplication(mFolder.Folder(), 9), 0);
        // The description's own classes need no behaviour beyond LControl. All class names it
        // uses, including Framework.ToolTip from the controls library, are registered before
        // CreateRootControl builds the controls.
        ASSERT_EQ(mFactory->RegisterControlClass(WString(u"Test.Panel"), &LControl::Create<LControl>), S_OK);
        ASSERT_EQ(mFactory->RegisterControlClass(WString(u"Test.Window"), &LControl::Create<LControl>), S_OK);
        ASSERT_EQ(RegisterControlsLibrary(*mFactory), S_OK);
        mApp = new ToolTipApplication(mFactory);
        mApp->now = 100000;
        mServices = new Testing::FakeWindowServices();
        mServices->clientSize = PointT<std::int32_t>(300, 200);
        mWindow = ConstCastRCPtr(LRootWindow::Create(ConstRCPtr<IWindowOSServices>(mServices.Get())));
        mApp->AddRootWindow(mWindow);
        mApp->active.insert(mWindow.Get());
        ASSERT_EQ(mWindow->CreateRootControl(WString(u"main")), S_OK);
        ASSERT_TRUE(mWindow->GetRootControl());
        // Called for its effect, as the result is dropped; the placement test calls it again after
        // changing clientSize.
        mWindow->GetScreenClientRect();
    }

    void TearDown() override
    {
        // The default notification center is shared by the whole process, so entries left in its
        // queue would otherwise carry over into the next test.
        LNotificationCenterManager::GetDefaultNotificationCenter()->DiscardQueued();
        // The window is null when an assertion stopped SetUp before creating it.
        if (mWindow) {
            mApp->RemoveRootWindow(mWindow);
            mWindow->ReleaseCircularReferences();
        }
        // References are dropped in the reverse order of their creation in SetUp, the window first
        // and the factory last.
        mWindow = nullptr;
        mServices = nullptr;
        mApp = nullptr;
        mFactory = nullptr;
    }

    RCPtr<LControl> C(const char* name) const
    {
        return ConstCastRawPointer(mWindow->GetRootControl())->GetChild(WString(name));
    }
    // The tool tip of the control of that name; null when it has none.
    RCPtr<LToolTip> Tip(const char* name) const
    {
        const RCPtr<LControl> owner = C(name);
        const RCPtr<LControl> tip = owner ? owner->GetChild(WString(u"toolTip")) : RCPtr<LControl>();
        // The cast yields null for a missing owner, a missing child and a child of another type
        // alike. The lookup is made anew on each call, so a test that inspects a tip after its
        // removal must hold its own reference.
        return RCPtr<LToolTip>(dynamic_cast<LToolTip*>(tip.Get()));
    }
    // False both for a control without a tip and for a tip that exists but is still waiting or
    // already hidden.
    bool Shown(const char* name) const
    {
        const RCPtr<LToolTip> tip = Tip(name);
        return tip && tip->IsVisible();
    }

    // The position is stored in the window services and the application before the event is sent,
    // so code that asks for the pointer while handling the move gets the new place.
    void Move(std::int32_t x, std::int32_t y)
    {
        mServices->pointer = PointT<std::int32_t>(x, y);
        mApp->pointers[mWindow.Get()] = PointLong(x, y);
        mWindow->OnPointerMove(PointLong(x, y), 0, 0);
    }
    // One idle pass after the clock moved by ms.
    void Tick(std::uint32_t ms)
    {
        // The clock moves first so that the idle pass already sees the new time.
        mApp->now += ms;
        mWindow->ProcessIdle(true);
    }

    Testing::SkinTestFolder mFolder;
    RCPtr<LControlFactory> mFactory;
    RCPtr<ToolTipApplication> mApp;
    RCPtr<Testing::FakeWindowServices> mServices;
    RCPtr<LRootWindow> mWindow;
};

TEST_F(ToolTipTest, ShowsAfterTheDelayAndGoesAwayAfterItsTime)
{
    Move(20, 15);
    const RCPtr<LToolTip> tip = Tip("left");
    ASSERT_TRUE(tip);
    EXPECT_EQ(Narrow(tip->GetText()), "Left tip");
    // The tip becomes a child of its control as soon as the pointer arrives; only its visibility
    // waits for the delay.
    EXPECT_EQ(tip->GetTipState(), LToolTip::kWaiting);
    EXPECT_FALSE(tip->IsVisible());
    EXPECT_TRUE(tip->IsNotFocusable());

    // Two passes adding up to 500 ms show that the delay runs from the pointer's arrival and is
    // not restarted by an idle pass.
    Tick(300);
    Tick(200);
    EXPECT_FALSE(tip->IsVisible()) << "500 ms is not more than 500 ms";
    Tick(1);
    EXPECT_TRUE(tip->IsVisible());
    EXPECT_EQ(tip->GetTipState(), LToolTip::kShown);
    // The tip takes the pointer's x and lies 20 below it: 15 + 20 = 35.
    EXPECT_EQ(mApp->events, std::vector<std::string>{"shown Left tip at 20,35 150x20"});

    // The pointer stays; the tip goes after 5 s.
    Tick(4000);
    // This makes exactly 5000 ms since the tip showed, which is not yet more than its time; the
    // next millisecond ends it.
    Tick(1000);
    EXPECT_TRUE(tip->IsVisible());
    Tick(1);
    EXPECT_FALSE(tip->IsVisible());
    EXPECT_EQ(tip->GetTipState(), LToolTip::kIdle);
    // Both are 105502 here: 100000 at the start, 501 until the tip showed and 5001 until it went.
    EXPECT_EQ(LToolTip::GetLastTipHideTime(), mApp->now);
    EXPECT_EQ(mApp->events.back(), "hidden Left tip");
    // A hidden tip must give back its idle request, or it would go on asking for idle passes with
    // nothing to do.
    EXPECT_EQ(tip->GetIdleRequestCount(), 0);
    Tick(33);
    EXPECT_FALSE(Tip("left")) << "removed from its owner on the next idle pass";
}

TEST_F(ToolTipTest, MovingToTheNextControlSoonAfterShowsItsTipAtOnce)
{
    const struct {
        const char* what;
        std::uint32_t gap; // ms between leaving the first control and reaching the next
        bool atOnce;
    } cases[] = {
        {"straight over", 0, true},
        {"30 ms later", 30, true},
        {"49 ms later", 49, true},
        {"50 ms later", 50, false},
    };
    for (const auto& c : cases) {
        // This first TearDown discards the window that the test framework's own SetUp made; the
        // framework's final TearDown clears up after the last case.
        TearDown();
        SetUp();
        Move(20, 15);
        Tick(501);
        ASSERT_TRUE(Shown("left")) << c.what;
        Move(200, 100); // on the window, off any control with a tip
        EXPECT_FALSE(Shown("left")) << c.what;
        // The clock moves without an idle pass, so the gap is exactly the time between hiding the
        // first tip and reaching the next control.
        mApp->now += c.gap;
        Move(90, 15);
        // No idle pass has run since the move, so a tip visible here was shown by the pointer move
        // itself. The gap must be under 50 ms: 49 still counts, 50 does not.
        EXPECT_EQ(Shown("right"), c.atOnce) << c.what;
        // A tip that did not show at once is still waiting at exactly 500 ms and appears one
        // millisecond later. One that did show stays up, being well within its 5 s.
        Tick(500);
        EXPECT_EQ(Shown("right"), c.atOnce) << c.what;
        Tick(1);
        EXPECT_TRUE(Shown("right")) << c.what;
    }
}

TEST_F(ToolTipTest, LeavingBeforeTheTipShowedKeepsTheFullDelayForTheNext)
{
    // A value that differs from both SetUp's zero and the clock, so any write to the hide time
    // would be noticed.
    LToolTip::SetLastTipHideTime(12345);
    Move(20, 15);
    Tick(200);
    Move(200, 100);
    EXPECT_EQ(LToolTip::GetLastTipHideTime(), 12345u) << "a tip that never showed was not hidden";
    Move(90, 15);
    EXPECT_FALSE(Shown("right"));
    Tick(501);
    EXPECT_TRUE(Shown("right"));
    // Comparing the whole list also proves that the left tip was never reported, neither as shown
    // nor as hidden.
    EXPECT_EQ(mApp->events, std::vector<std::string>{"shown Right tip at 90,35 150x20"});
}

TEST_F(ToolTipTest, IsPlacedBelowOrAboveThePointerInsideTheWindow)
{
    // Worked from the rows: at x 250 the tip would end at 400, so it starts at 300 - 150 = 150. At
    // y 190 it would end at 230, so it goes above, at 190 - 4 - 20 = 166, leaving 4 free. In the
    // window 50 high, above would be 20 - 24 = -4, so it ends at the bottom edge, at 50 - 20 = 30.
    // In the window 100 wide it shrinks to 92 and starts at 8.
    const struct {
        const char* what;
        std::int32_t windowWidth;
        std::int32_t windowHeight;
        PointLong pointer;
        const char* rect;
    } cases[] = {
        {"below the pointer", 300, 200, PointLong(20, 15), "20,35 150x20"},
        {"moved left to end at the right edge", 300, 200, PointLong(250, 15), "150,35 150x20"},
        {"above the pointer near the bottom edge, clear of it", 300, 200, PointLong(20, 190), "20,166 150x20"},
        {"in the bottom right corner", 300, 200, PointLong(299, 199), "150,175 150x20"},
        {"no room above either: moved up to end at the bottom edge", 300, 50, PointLong(20, 20), "20,30 150x20"},
        {"never wider than the window less 8", 100, 200, PointLong(20, 15), "8,35 92x20"},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        mServices->clientSize = PointT<std::int32_t>(c.windowWidth, c.windowHeight);
        mWindow->GetScreenClientRect();
        // The tip is always started from "left". Some of the table's points lie outside that
        // control, so a real move there would leave it; only the stored position changes
        // afterwards.
        Move(20, 15);
        // The pointer moved on within the control as far as the tip knows.
        mServices->pointer = PointT<std::int32_t>(c.pointer.x, c.pointer.y);
        Tick(501);
        const RCPtr<LToolTip> tip = Tip("left");
        ASSERT_TRUE(tip && tip->IsVisible()) << c.what;
        // The tip is a child of "left", which itself sits at (10, 10), so its position is taken in
        // root coordinates to compare with the table. Only the size comes from its own rectangle.
        const PointDouble at = tip->GetPositionInRoot();
        const RectDouble& r = tip->GetRect();
        const std::string rect = std::to_string(static_cast<int>(at.x)) + "," + std::to_string(static_cast<int>(at.y)) +
                                 " " + std::to_string(static_cast<int>(r.width)) + "x" +
                                 std::to_string(static_cast<int>(r.height));
        EXPECT_EQ(rect, c.rect) << c.what;
        EXPECT_EQ(mApp->events, std::vector<std::string>{"shown Left tip at " + std::string(c.rect)}) << c.what;
    }
}

TEST_F(ToolTipTest, APressOrAKeyHidesTheTipWhichNeverTakesFocusOrCapture)
{
    for (const bool key : {false, true}) {
        TearDown();
        SetUp();
        Move(20, 15);
        Tick(501);
        const RCPtr<LToolTip> tip = Tip("left");
        ASSERT_TRUE(tip && tip->IsVisible());
        if (key) {
            mWindow->OnKey(LKeyParam::Create(KeyCode::FromString(WString(u"VKEY_A"))));
        } else {
            // A press right on the tip goes to what lies under it.
            Move(30, 40);
            // The services' button state is kept in step with the events: set before the press and
            // cleared before the release.
            mServices->buttons = LMouseButtonParam::kLeft;
            mWindow->OnMouseButton(LRootWindow::kButtonPress, LMouseButtonParam::kLeft, 0, PointLong(30, 40), 0);
            // The point (30, 40) is inside the tip's area, 20 to 170 by 35 to 55, but below
            // "left", which ends at y 30. What lies under the tip there is the root control, and
            // it must get the capture.
            EXPECT_EQ(mWindow->GetCaptureControl().Get(), mWindow->GetRootControl().Get());
            mServices->buttons = 0;
            mWindow->OnMouseButton(LRootWindow::kButtonRelease, LMouseButtonParam::kLeft, 0, PointLong(30, 40), 0);
        }
        EXPECT_FALSE(tip->IsVisible()) << (key ? "key" : "press");
        EXPECT_NE(mWindow->GetFocusControl().Get(), tip.Get()) << (key ? "key" : "press");
        EXPECT_EQ(mApp->events.back(), "hidden Left tip") << (key ? "key" : "press");
        Tick(33);
        EXPECT_FALSE(Tip("left")) << (key ? "key" : "press");
    }
}

TEST_F(ToolTipTest, AControlWithoutTextGetsNoTip)
{
    Move(160, 15);
    EXPECT_FALSE(Tip("plain"));
    EXPECT_EQ(C("plain")->SetToolTipProperty(true), S_OK);
    EXPECT_FALSE(Tip("plain"));
    // Tip also returns null for a child of another type, so the count is what proves that no child
    // was added.
    EXPECT_EQ(C("plain")->GetChildCount(), 0u);
}

TEST(ToolTipAlone, TheControlsLibraryRegistersTheToolTip)
{
    const RCPtr<LControlFactory> factory = ConstCastRCPtr(LControlFactory::Create(WString(u"Controls")));
    ASSERT_EQ(RegisterControlsLibrary(*factory), S_OK);
    ControlCreateFunction create = nullptr;
    ASSERT_EQ(factory->GetControlCreateFunction(WString(u"Framework.ToolTip"), create), S_OK);
    // Comparing the function pointers checks the registration without creating a control or
    // needing a window.
    EXPECT_EQ(create, &LControl::Create<LToolTip>);
}

TEST(ToolTipAlone, AStartedTipWithoutWindowOrOwnerDoesNotPlaceItself)
{
    // Declared before the tip and therefore destroyed after it, so the driven clock exists for the
    // tip's whole life.
    Testing::TestApplication application;
    application.now = 5000;
    // With the clock at 5000 the last tip went 10 ms ago, under the 50 ms limit, so Start goes
    // straight to the shown state without any idle pass.
    LToolTip::SetLastTipHideTime(4990);
    const RCPtr<LToolTip> tip(new LToolTip(WString(u"toolTip")));
    EXPECT_EQ(tip->Start(), S_OK);
    EXPECT_EQ(tip->GetTipState(), LToolTip::kShown) << "another tip went 10 ms ago";
    // With no window or owner there is nothing to place the tip against, so its rectangle keeps
    // its initial position.
    EXPECT_EQ(tip->GetRect().x, 0.0);
    EXPECT_EQ(tip->Hide(), S_OK);
    EXPECT_EQ(tip->GetTipState(), LToolTip::kIdle);
    EXPECT_EQ(tip->GetIdleRequestCount(), 0);
    EXPECT_FALSE(tip->IsTransparentAt(PointLong()));
    tip->ReleaseCircularReferences();
}

} // namespace
} // namespace ZEK
