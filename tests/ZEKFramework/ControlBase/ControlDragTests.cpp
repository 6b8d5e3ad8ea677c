// Arranging controls by dragging them through a root window's scripted
// input: moving inside the parent, resizing from edges, moving onto drop
// targets with the layout restored afterwards, the parent's auto-scroll at
// its edges and kinetic scrolling after a fast pan, on a driven clock.
#include "ZEKFramework/ControlBase/Control.h"

#include "Support/DockPlacements.h"
#include "Support/FakeWindowServices.h"
#include "Support/Narrow.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/Look/Look.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ZEK {
namespace {

using Testing::Narrow;

constexpr IWindowOSServices::CursorHandle kDropMoveCursor = 21;
constexpr IWindowOSServices::CursorHandle kNoDropCursor = 22;

// Answers the drop cursors with handles of their own.
class DragApplication : public Testing::TestApplication {
public:
    IWindowOSServices::CursorHandle GetApplicationCursor(const WString& id) const override
    {
        const std::string name = Narrow(id);
        return name == "UI_CURSOR_DROP_MOVE" ? kDropMoveCursor : name == "UI_CURSOR_NO_DROP" ? kNoDropCursor : 0;
    }
};

// A grey look whose client part is the whole control (children are hit
// tested through the current look's client part).
RCPtr<LLook> FullLook()
{
    const ConstRCPtr<LColorizer> solid =
        LColorizer::GetGenerated(ColorT<float>(0xFF808080u), LColorizer::kSolid, ColorT<float>(), 0, 0, 0, 0);
    const ConstRCPtr<LVisualPartDescriptor> fill =
        LVisualPartDescriptor::GetGeneratedForFill(solid, 1, 1, kResizeStretch, 1.0f, LImageLocation());
    const ConstRCPtr<LDockedPart> client = LDockedPart::GetOrCreate(fill, Test::Placement(15, 0, 0, 0, 0));
    return LLook::Create(LLookDescriptor::Create(LLookDescriptorBase::FindOrCreate(client, nullptr, nullptr)), false);
}

// What the drop targets saw, in order ("bin enter item").
std::vector<std::string> gLog;

// An opaque control that sets its arrange mode when the left button goes
// down (as an owner does for each drag), with a settable range for its
// children's scrolling and drop-target behaviour.
class DragControl : public LControl {
public:
    using LControl::LControl;
    bool IsTransparentAt(const PointLong&) const override { return false; }
    void OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions) override
    {
        const std::uint32_t before = conditions->GetPreviousConditions();
        const std::uint32_t now = conditions->GetConditions();
        if ((now & kLeftDown) && !(before & kLeftDown)) {
            SetLayoutMode(mode, flags);
        }
        LControl::OnConditionsChanged(conditions);
    }
    RectDouble GetChildBounds(const ConstRCPtr<LControl>&) const override { return childBounds; }
    bool AcceptsDrop(const ConstRCPtr<LControl>&) const override { return accepts; }
    std::int32_t GetAutoScrollEdges(const ConstRCPtr<LControl>&) const override { return edges; }
    void OnDragEnter(const ConstRCPtr<LControl>& c) override { Log("enter", c); }
    void OnDragLeave(const ConstRCPtr<LControl>& c) override { Log("leave", c); }
    ZEKRESULT Drop(const ConstRCPtr<LControl>& c) override
    {
        Log("drop", c);
        return accepts ? S_OK : E_FAIL;
    }
    void Finish(const ConstRCPtr<LRootWindow>& root) { RunCreation(nullptr, root); }

    std::int32_t mode = 0;
    std::int32_t flags = 0;
    RectDouble childBounds{0, 0, 1000, 1000};
    bool accepts = false;
    std::int32_t edges = 0;

private:
    void Log(const char* what, const ConstRCPtr<LControl>& c)
    {
        gLog.push_back(Narrow(GetName()) + " " + what + " " + Narrow(c->GetName()));
    }
};

class ControlDragTest : public ::testing::Test {
public:
    void SetUp() override
    {
        gLog.clear();
        mApp = new DragApplication();
        mApp->now = 10000;
        mServices = new Testing::FakeWindowServices();
        mServices->clientSize = PointT<std::int32_t>(300, 200);
        mWindow = ConstCastRCPtr(LRootWindow::Create(ConstRCPtr<IWindowOSServices>(mServices.Get())));
        mApp->AddRootWindow(mWindow);
        mApp->active.insert(mWindow.Get());
        mTop = Make("top", nullptr);
        mTop->SetRect(RectDouble(0, 0, 300, 200));
        ASSERT_EQ(mWindow->SetRootControl(mTop), S_OK);
        ASSERT_EQ(mTop->SetRootWindow(mWindow), S_OK);
        // A 200 x 100 view at (20, 10) with an item of 40 x 30 at (50, 20) in it.
        mView = Make("view", mTop);
        Place(mView, 20, 10, 200, 100);
        mItem = Make("item", mView);
        Place(mItem, 50, 20, 40, 30);
        mTop->UpdateConditions();
    }

    void TearDown() override
    {
        LNotificationCenterManager::GetDefaultNotificationCenter()->DiscardQueued();
        mApp->RemoveRootWindow(mWindow);
        mWindow->ReleaseCircularReferences();
        mItem = nullptr;
        mView = nullptr;
        mTop = nullptr;
        mWindow = nullptr;
        mServices = nullptr;
        mApp = nullptr;
    }

    RCPtr<DragControl> Make(const char* name, const RCPtr<DragControl>& parent)
    {
        const RCPtr<DragControl> control(new DragControl(parent, WString(name)));
        control->Finish(mWindow);
        control->AddLook(FullLook());
        control->SetCurrentLook(0);
        control->SetNotFocusable(true);
        return control;
    }

    // Position against the parent's client area and a size of its own.
    static void Place(const RCPtr<DragControl>& control, double x, double y, double width, double height)
    {
        LLayoutDescriptor& layout = *ConstCastRawPointer(control->GetLayout());
        layout.xPosition.absOffset = x;
        layout.yPosition.absOffset = y;
        layout.xSize.referenceKind = kLayoutReferenceSelf;
        layout.xSize.relOffset = 0;
        layout.xSize.absOffset = width;
        layout.ySize.referenceKind = kLayoutReferenceSelf;
        layout.ySize.relOffset = 0;
        layout.ySize.absOffset = height;
        control->UpdateLayout();
    }

    // Pointer records in window coordinates, as the system window gives them.
    void Move(std::int32_t x, std::int32_t y)
    {
        mServices->pointer = PointT<std::int32_t>(x, y);
        mWindow->OnPointerMove(PointLong(x, y), 0, 0);
    }
    void Press(std::int32_t x, std::int32_t y)
    {
        Move(x, y);
        mServices->buttons |= LMouseButtonParam::kLeft;
        mWindow->OnMouseButton(LRootWindow::kButtonPress, LMouseButtonParam::kLeft, 0, PointLong(x, y), 0);
    }
    void Release(std::int32_t x, std::int32_t y)
    {
        mServices->pointer = PointT<std::int32_t>(x, y);
        mServices->buttons &= ~static_cast<std::uint32_t>(LMouseButtonParam::kLeft);
        mWindow->OnMouseButton(LRootWindow::kButtonRelease, LMouseButtonParam::kLeft, 0, PointLong(x, y), 0);
    }
    // Idle ticks every step milliseconds until the clock has moved by duration.
    void Tick(std::uint32_t duration, std::uint32_t step = 100)
    {
        for (std::uint32_t t = 0; t < duration; t += step) {
            mApp->now += step;
            mWindow->ProcessIdle(true);
        }
    }

    static std::string Rect(const LControl& control)
    {
        const RectDouble& r = control.GetRect();
        return std::to_string(static_cast<int>(r.x)) + "," + std::to_string(static_cast<int>(r.y)) + " " +
               std::to_string(static_cast<int>(r.width)) + "x" + std::to_string(static_cast<int>(r.height));
    }

    RCPtr<DragApplication> mApp;
    RCPtr<Testing::FakeWindowServices> mServices;
    RCPtr<LRootWindow> mWindow;
    RCPtr<DragControl> mTop;
    RCPtr<DragControl> mView;
    RCPtr<DragControl> mItem;
};

// The item's top-left corner is at (70, 30) in the window; presses go to
// (80, 40), 10 pixels into it.
TEST_F(ControlDragTest, MovesAndResizesInsideTheParentsVisibleArea)
{
    const struct {
        const char* what;
        std::int32_t mode;
        std::int32_t flags;
        std::int32_t toX;
        std::int32_t toY;
        const char* rect;
    } cases[] = {
        {"move", 2, 3, 95, 35, "65,15 40x30"},
        {"move horizontally only", 2, 1, 95, 35, "65,20 40x30"},
        {"held at the right and bottom edges", 2, 3, 400, 400, "160,70 40x30"},
        {"held at the left and top edges", 2, 3, -50, -50, "0,0 40x30"},
        {"resize from the right and bottom", 4, 0x24, 100, 50, "50,20 60x40"},
        {"resize from the left and top", 4, 0x18, 70, 35, "40,15 50x35"},
        {"the left edge stops 1 pixel before the right one", 4, 0x8, 250, 40, "89,20 1x30"},
        {"the right edge stops 1 pixel after the left one", 4, 0x4, 0, 40, "50,20 1x30"},
        {"the bottom edge follows the pointer to the visible area's end", 4, 0x20, 80, 500, "50,20 40x100"},
        {"no movement, no arrange", 2, 3, 80, 40, "50,20 40x30"},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        mItem->mode = c.mode;
        mItem->flags = c.flags;
        Press(80, 40);
        Move(c.toX, c.toY);
        Release(c.toX, c.toY);
        EXPECT_EQ(Rect(*mItem), c.rect) << c.what;
        EXPECT_EQ(mItem->HasArranged(), c.toX != 80 || c.toY != 40) << c.what;
        EXPECT_FALSE(mView->IsAxisMotionActive(0) || mView->IsAxisMotionActive(1)) << c.what;
    }
}

TEST_F(ControlDragTest, AControlWiderThanTheVisibleAreaCannotMoveOnThatAxis)
{
    Place(mItem, 10, 20, 250, 30);
    mItem->mode = 2;
    mItem->flags = 3;
    Press(40, 40);
    Move(20, 45);
    Move(90, 55);
    EXPECT_EQ(Rect(*mItem), "0,35 250x30") << "the range collapses to its lower end";
    Release(90, 55);
}

TEST_F(ControlDragTest, APressWithoutMovementStillClicks)
{
    int clicks = 0;
    struct Counter : LNotificationReceiver {
        int* count;
        explicit Counter(int* c) : count(c) {}
        void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&) override
        {
            ++*count;
        }
        ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>&, NotificationID) override
        {
            return S_OK;
        }
    };
    const RCPtr<Counter> counter(new Counter(&clicks));
    ASSERT_EQ(mItem->RegisterClient(counter, u"NID_LEFT_CLICK", 0), S_OK);
    mItem->mode = 2;
    mItem->flags = 3;
    Press(80, 40);
    Release(80, 40);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(mItem->HasArranged());
    mItem->DisconnectAllClients();
}

TEST_F(ControlDragTest, TheParentAutoScrollsWhileTheControlIsHeldInItsEdgeZone)
{
    // A 20-wide item pressed 10 pixels into it, so that its right edge stays
    // inside the view while the pointer is in the zone.
    Place(mItem, 50, 20, 20, 30);
    mView->childBounds = RectDouble(0, 0, 400, 0);
    mItem->mode = 3;
    mItem->flags = 1;
    Press(80, 40);
    // 10 pixels into the right zone: the zone starts 30 pixels before the
    // view's right edge at 200 (window x 220).
    Move(20 + 180, 40);
    ASSERT_TRUE(mView->IsAxisMotionActive(0));
    EXPECT_EQ(mView->GetAxisMotionSpeed(0), 165.0);
    EXPECT_FALSE(mView->IsAxisMotionActive(1));
    EXPECT_EQ(mView->GetIdleRequestCount(), 1);

    Tick(1000, 200);
    EXPECT_EQ(mView->GetScrollOffset().x, 165.0);
    // The item stayed under the pointer: 10 pixels left of it.
    EXPECT_EQ(mItem->GetPositionInRoot().x, 190.0);

    // Out of the zone the scrolling stops.
    Move(150, 40);
    EXPECT_FALSE(mView->IsAxisMotionActive(0));
    EXPECT_EQ(mView->GetIdleRequestCount(), 0);
    Move(20 + 185, 40);
    EXPECT_EQ(mView->GetAxisMotionSpeed(0), 15.0 * 16);
    Release(20 + 185, 40);
    EXPECT_FALSE(mView->IsAxisMotionActive(0)) << "the release stops the parent's motions";
    EXPECT_EQ(mView->GetIdleRequestCount(), 0);
}

TEST_F(ControlDragTest, AutoScrollStopsAtTheRangeAndTowardTheLeftEdge)
{
    Place(mItem, 50, 20, 20, 30);
    mView->childBounds = RectDouble(0, 0, 50, 0);
    mView->SetScrollOffset(PointDouble(40, 0));
    mItem->mode = 3;
    mItem->flags = 1;
    // The item is at window x 20 + 50 - 40 = 30.
    Press(40, 40);
    Move(35, 40);
    ASSERT_TRUE(mView->IsAxisMotionActive(0));
    EXPECT_EQ(mView->GetAxisMotionSpeed(0), -16 * 15.0) << "15 pixels into the left zone";
    Tick(2000);
    EXPECT_EQ(mView->GetScrollOffset().x, 0.0) << "held at the range's start";
    Release(35, 40);
    EXPECT_FALSE(mView->IsAxisMotionActive(0));
}

// Pans the item's content to the left: a press, a first move of one pixel
// down that starts the drag, then moves of pixelsPerStep to the left every
// 10 ms; the release follows releaseAfter ms after the last move.
struct PanCase {
    const char* what;
    std::int32_t pixelsPerStep;
    std::uint32_t releaseAfter;
    bool kinetic;
};

TEST_F(ControlDragTest, AFastPanReleaseScrollsOnAndSlowsDown)
{
    const PanCase cases[] = {
        {"fast, released at once", 12, 0, true},
        {"released 150 ms after the last move", 12, 150, false},
        {"800 pixels per second", 8, 0, false},
    };
    for (const PanCase& c : cases) {
        TearDown();
        SetUp();
        mItem->mode = 6;
        mItem->flags = 1;
        mItem->childBounds = RectDouble(0, 0, 100000, 100000);
        Press(80, 40);
        mApp->now += 10;
        Move(80, 41);
        std::int32_t x = 80;
        for (int i = 0; i < 5; ++i) {
            mApp->now += 10;
            x -= c.pixelsPerStep;
            Move(x, 41);
        }
        EXPECT_EQ(mItem->GetScrollOffset().x, 5.0 * c.pixelsPerStep) << c.what << ": the content follows";
        EXPECT_EQ(mItem->GetDragVelocity().x, c.pixelsPerStep * 100.0) << c.what;
        mApp->now += c.releaseAfter;
        Release(x, 41);
        EXPECT_EQ(mItem->IsAxisMotionActive(0), c.kinetic) << c.what;
        EXPECT_FALSE(mItem->IsAxisMotionActive(1)) << c.what << ": the flags pan x only";
        if (!c.kinetic) {
            continue;
        }
        const double start = mItem->GetScrollOffset().x;
        Tick(1000);
        EXPECT_EQ(mItem->GetScrollOffset().x - start, 1200.0) << "one second at the release speed";
        EXPECT_EQ(mItem->GetAxisMotionSpeed(0), 1200.0);
        Tick(500);
        EXPECT_EQ(mItem->GetAxisMotionSpeed(0), 700.0) << "slowing by 1000 pixels per second each second";
        Tick(600);
        EXPECT_TRUE(mItem->IsAxisMotionActive(0));
        Tick(100);
        EXPECT_FALSE(mItem->IsAxisMotionActive(0));
        EXPECT_EQ(mItem->GetIdleRequestCount(), 0);
        EXPECT_EQ(mItem->GetScrollOffset().x - start, 1200.0 + 10 * (12 + 11 + 10 + 9 + 8 + 7 + 6 + 5 + 4 + 3 + 2 + 1));
    }
}

TEST_F(ControlDragTest, ANewPressStopsKineticScrolling)
{
    mItem->mode = 6;
    mItem->flags = 3;
    Press(80, 40);
    mApp->now += 10;
    Move(80, 41);
    for (int i = 0; i < 3; ++i) {
        mApp->now += 10;
        Move(80 - 15 * (i + 1), 41 - 15 * (i + 1));
    }
    Release(35, -4);
    ASSERT_TRUE(mItem->IsAxisMotionActive(0));
    ASSERT_TRUE(mItem->IsAxisMotionActive(1));
    Tick(200);
    const PointDouble offset = mItem->GetScrollOffset();
    mItem->mode = 0;
    Press(80, 40);
    EXPECT_FALSE(mItem->IsAxisMotionActive(0));
    EXPECT_FALSE(mItem->IsAxisMotionActive(1));
    EXPECT_EQ(mItem->GetIdleRequestCount(), 0);
    Tick(200);
    EXPECT_EQ(mItem->GetScrollOffset(), offset);
    Release(80, 40);
}

TEST_F(ControlDragTest, MovedOntoADropTargetAndRestoredAfterwards)
{
    // A bin beside the view that takes drops.
    const RCPtr<DragControl> bin = Make("bin", mTop);
    Place(bin, 230, 10, 60, 100);
    bin->accepts = true;
    mView->SetScrollOffset(PointDouble(30, 0));
    // The item is now at window x 20 + 50 - 30 = 40.
    mItem->mode = 1;
    mItem->flags = 3;
    Press(50, 40);
    Move(60, 45);
    EXPECT_FALSE(mItem->IsClipped()) << "the dragged control is drawn above everything";
    EXPECT_TRUE(mItem->IsDocked(true));
    EXPECT_EQ(mItem->GetPositionInRoot().x, 50.0);
    EXPECT_EQ(mServices->cursor, kNoDropCursor);
    EXPECT_FALSE(mItem->GetDropTarget());

    Move(250, 50);
    EXPECT_EQ(mItem->GetDropTarget().Get(), bin.Get());
    EXPECT_EQ(mServices->cursor, kDropMoveCursor);
    // The view scrolls under the docked item, which keeps its place on screen.
    mView->SetScrollOffset(PointDouble(0, 0));
    EXPECT_EQ(mItem->GetPositionInRoot().x, 240.0);
    Move(251, 50);
    Release(251, 50);
    EXPECT_EQ(gLog, (std::vector<std::string>{"bin enter item", "bin drop item", "bin leave item"}));
    EXPECT_FALSE(mItem->GetDropTarget());
    EXPECT_EQ(mServices->cursor, 0u);
    EXPECT_TRUE(mItem->IsClipped());
    EXPECT_FALSE(mItem->IsDocked(true));
    EXPECT_FALSE(mItem->IsDocked(false));
    // Undocked again at the content position it was dropped at.
    LayoutAxisPosition position;
    LayoutAxisValue size;
    ASSERT_EQ(mItem->GetPlacement(0, position, size), S_OK);
    EXPECT_EQ(position.absOffset, 221.0);
    EXPECT_EQ(Rect(*mItem), "221,30 40x30");
}

TEST_F(ControlDragTest, WithoutADropTargetNothingButTheRestoreHappens)
{
    mItem->mode = 1;
    mItem->flags = 3;
    Press(80, 40);
    Move(120, 60);
    EXPECT_EQ(mServices->cursor, kNoDropCursor);
    Release(120, 60);
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(mServices->cursor, 0u);
    EXPECT_EQ(Rect(*mItem), "90,40 40x30");
    EXPECT_TRUE(mItem->IsClipped());
    EXPECT_FALSE(mItem->IsDocked(true));
}

TEST_F(ControlDragTest, TheDropTargetSearchClimbsThroughClippedControlsAndNeverFindsTheDraggedOne)
{
    // The bin holds a clipped label; the label is hit, the bin takes the drop.
    const RCPtr<DragControl> bin = Make("bin", mTop);
    Place(bin, 230, 10, 60, 100);
    bin->accepts = true;
    const RCPtr<DragControl> label = Make("label", bin);
    Place(label, 0, 0, 60, 20);
    // The item carries a child that would take drops: the item never drops into itself.
    const RCPtr<DragControl> pocket = Make("pocket", mItem);
    Place(pocket, 0, 0, 40, 30);
    pocket->accepts = true;
    mItem->mode = 1;
    mItem->flags = 3;
    // The press goes to the item under the pocket.
    pocket->SetHitTestSuspended(true);
    Press(80, 40);
    pocket->SetHitTestSuspended(false);
    Move(85, 40);
    EXPECT_FALSE(mItem->GetDropTarget()) << "not the item's own child";
    Move(240, 15);
    EXPECT_EQ(mItem->GetDropTarget().Get(), bin.Get());
    Release(240, 15);
    EXPECT_EQ(gLog, (std::vector<std::string>{"bin enter item", "bin drop item", "bin leave item"}));
}

TEST_F(ControlDragTest, ADropTargetAutoScrollsOnTheEdgesItNames)
{
    const RCPtr<DragControl> bin = Make("bin", mTop);
    Place(bin, 230, 10, 60, 100);
    bin->accepts = true;
    bin->edges = 0x20;
    mItem->mode = 1;
    mItem->flags = 3;
    Press(80, 40);
    Move(250, 100);
    // 10 pixels from the bin's bottom at window y 110: 20 pixels deep.
    ASSERT_TRUE(bin->IsAxisMotionActive(1));
    EXPECT_EQ(bin->GetAxisMotionSpeed(1), 21 * 15.0);
    EXPECT_FALSE(bin->IsAxisMotionActive(0));
    Move(285, 50);
    EXPECT_FALSE(bin->IsAxisMotionActive(1));
    EXPECT_FALSE(bin->IsAxisMotionActive(0)) << "the right edge is not named";
    Move(250, 105);
    Release(250, 105);
    EXPECT_FALSE(bin->IsAxisMotionActive(1));
    EXPECT_EQ(bin->GetIdleRequestCount(), 0);
}

TEST(ControlDragSettings, ANegativeDragThresholdIsRefusedAndAxesAreChecked)
{
    const RCPtr<LControl> control(new LControl(WString(u"c")));
    EXPECT_EQ(control->SetDragThreshold(4), S_OK);
    EXPECT_EQ(control->SetDragThreshold(-1), E_INVALIDARG);
    EXPECT_EQ(control->GetDragThreshold(), 4);
    EXPECT_EQ(control->SetDragThreshold(0), S_OK);
    EXPECT_EQ(control->StartAxisMotion(2, 10, 100, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(control->StopAxisMotion(-1), E_INVALIDARG);
    EXPECT_EQ(control->StopAxisMotion(0), 1);
    EXPECT_EQ(control->SetLayoutMode(5, 0x24), S_OK);
    EXPECT_EQ(control->GetArrangeMode(), 5);
    EXPECT_EQ(control->GetLayoutModeFlags(), 0x24u);
}

} // namespace
} // namespace ZEK

namespace ZEK {
namespace {

TEST_F(ControlDragTest, AWindowTornDownDuringADragLeavesNothingBehind)
{
    // The item holds the bin as its drop target and the bin's auto-scroll
    // holds the item: tearing the window down in the middle of the drag must
    // still free both (the leak checker sees it otherwise).
    RCPtr<DragControl> bin = Make("bin", mTop);
    Place(bin, 230, 10, 60, 100);
    bin->accepts = true;
    bin->edges = 0x20;
    mItem->mode = 1;
    mItem->flags = 3;
    Press(80, 40);
    Move(250, 100);
    ASSERT_EQ(mItem->GetDropTarget().Get(), bin.Get());
    ASSERT_TRUE(bin->IsAxisMotionActive(1));
    bin = nullptr;
}

} // namespace
} // namespace ZEK
