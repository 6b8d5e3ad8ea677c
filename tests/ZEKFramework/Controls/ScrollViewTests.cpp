#include "ZEKFramework/Controls/ScrollView.h"

#include "ContainerTestWindow.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/Controls/ScrollBar.h"
#include "ZEKFramework/System/KeyCode.h"

#include <gtest/gtest.h>

#include <string>

namespace ZEK {
namespace {

using Testing::At;
using Testing::Layout;
using Testing::Node;

// The corner sits in the bottom right corner at 15 x 15; the vertical bar
// runs down the right edge to the corner's top and is as wide as the
// corner, the horizontal bar runs along the bottom to the corner's left and
// is as high as it. All three are docked, so they stay put while the
// content scrolls.
void Docked(LLayoutDescriptor& layout)
{
    layout.xDocked = true;
    layout.yDocked = true;
}

void AtFarEdge(LayoutAxisPosition& position)
{
    position.referenceKind = kLayoutReferenceParent;
    position.relOffset = 1.0f;
    position.anchor = 1.0f;
}

void ToCorner(LayoutAxisValue& size, std::int32_t kind)
{
    size.referenceKind = kind;
    size.referenceName = WString(u"corner");
    size.relOffset = kind == kLayoutReferenceNamed ? 0.0f : 1.0f;
    size.absOffset = 0;
}

const Layout kCorner = [](LLayoutDescriptor& l) {
    Docked(l);
    AtFarEdge(l.xPosition);
    AtFarEdge(l.yPosition);
    l.xSize.referenceKind = kLayoutReferenceSelf;
    l.xSize.absOffset = 15;
    l.ySize.referenceKind = kLayoutReferenceSelf;
    l.ySize.absOffset = 15;
};
const Layout kVBar = [](LLayoutDescriptor& l) {
    Docked(l);
    AtFarEdge(l.xPosition);
    l.yPosition.referenceKind = kLayoutReferenceClient;
    ToCorner(l.xSize, kLayoutReferenceNamedWidth);
    ToCorner(l.ySize, kLayoutReferenceNamed);
};
const Layout kHBar = [](LLayoutDescriptor& l) {
    Docked(l);
    l.xPosition.referenceKind = kLayoutReferenceClient;
    AtFarEdge(l.yPosition);
    ToCorner(l.xSize, kLayoutReferenceNamed);
    ToCorner(l.ySize, kLayoutReferenceNamedHeight);
};

// A 200 x 100 view at (10, 10) with both bars, a 50 x 50 box and a nested
// 100 x 60 view without bars; a second view sizes its content from its
// children.
Node ScrollViewTree(std::vector<std::pair<const char*, const char*>> autoParams = {})
{
    return Node{"top",
                "Test.Box",
                At(0, 0, 320, 240),
                {},
                {},
                {{"view",
                  "Framework.ScrollView",
                  At(10, 10, 200, 100),
                  {},
                  {},
                  {{"corner", "Test.Box", kCorner, {}, {}, {}},
                   {"vBar", "Framework.ScrollBar", kVBar, {}, {}, {}},
                   {"hBar", "Framework.ScrollBar", kHBar, {}, {}, {}},
                   {"content", "Test.Box", At(0, 0, 50, 50), {}, {}, {}},
                   {"inner",
                    "Framework.ScrollView",
                    At(60, 0, 100, 60),
                    {},
                    {},
                    {{"innerBox", "Test.Box", At(0, 0, 100, 60), {}, {}, {}}}}}},
                 {"auto",
                  "Framework.ScrollView",
                  At(10, 120, 100, 100),
                  std::move(autoParams),
                  {},
                  {{"corner", "Test.Box", kCorner, {}, {}, {}},
                   {"vBar", "Framework.ScrollBar", kVBar, {}, {}, {}},
                   {"a", "Test.Box", At(0, 0, 40, 70), {}, {}, {}},
                   {"b", "Test.Box", At(30, 20, 50, 30), {}, {}, {}}}}}};
}

std::string Size(const RectDouble& r)
{
    return std::to_string(static_cast<int>(r.width)) + "x" + std::to_string(static_cast<int>(r.height));
}

std::string Origin(const LControl& control)
{
    const PointDouble p = control.GetPositionInRoot();
    return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
}

// Counts the notifications of one id a distributor sends.
class Counter : public LNotificationClient {
public:
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&) override
    {
        ++count;
    }
    int count = 0;
};

class ScrollViewTest : public Testing::ContainerWindowTest {
protected:
    void SetUp() override
    {
        ContainerWindowTest::SetUp();
        Create(ScrollViewTree());
        mView = C<LScrollView>("view");
        mVBar = C<LScrollbar>("vBar");
        mHBar = mView->GetHorizontalBar().Get();
    }

    void Wheel(std::int32_t direction, std::uint32_t modifiers = 0)
    {
        // Over the box inside the view: the box does not take the wheel.
        mWindow->OnMouseWheel(PointLong(30, 30), modifiers, direction);
    }

    LScrollView* mView = nullptr;
    LScrollbar* mVBar = nullptr;
    LScrollbar* mHBar = nullptr;
};

TEST_F(ScrollViewTest, TheBarsAndTheCornerAreFoundAndStartHidden)
{
    ASSERT_TRUE(mHBar);
    EXPECT_EQ(mView->GetVerticalBar().Get(), mVBar);
    EXPECT_EQ(mView->GetCorner().Get(), C("corner"));
    EXPECT_EQ(mView->GetCornerSize(), PointDouble(15, 15));
    EXPECT_FALSE(mView->IsBarShown(LScrollView::kVertical));
    EXPECT_FALSE(mView->IsBarShown(LScrollView::kHorizontal));
    EXPECT_EQ(Size(C("corner")->GetRect()), "0x0");
    EXPECT_EQ(Size(mView->GetLookClientRect()), "200x100");
}

TEST_F(ScrollViewTest, BarsShowOnlyWhenTheContentDoesNotFit)
{
    struct Case {
        double width;
        double height;
        bool vertical;
        bool horizontal;
        const char* view;
        const char* corner;
    };
    // A 200 x 100 view with bars 15 pixels thick.
    const Case cases[] = {
        {150, 300, true, false, "185x100", "15x0"}, {190, 95, false, false, "200x100", "0x0"},
        {190, 150, true, true, "185x85", "15x15"}, // 190 does not fit beside the vertical bar
        {210, 90, true, true, "185x85", "15x15"},  // 90 does not fit above the horizontal bar
        {250, 50, false, true, "200x85", "0x15"},   {200, 100, false, false, "200x100", "0x0"},
        {0, 0, false, false, "200x100", "0x0"},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(static_cast<int>(c.width)) + "x" + std::to_string(int(c.height));
        mView->SetClientExtent(c.width, c.height);
        EXPECT_EQ(mView->IsBarShown(LScrollView::kVertical), c.vertical) << what;
        EXPECT_EQ(mView->IsBarShown(LScrollView::kHorizontal), c.horizontal) << what;
        EXPECT_EQ(Size(mView->GetLookClientRect()), c.view) << what;
        EXPECT_EQ(Size(C("corner")->GetRect()), c.corner) << what;
        EXPECT_EQ(mView->GetScrollBarSizes(), PointDouble(c.vertical ? 15 : 0, c.horizontal ? 15 : 0)) << what;
    }
}

TEST_F(ScrollViewTest, RangesAndThumbSizesFollowTheContentAndTheVisibleArea)
{
    mView->SetClientExtent(150, 300);
    EXPECT_EQ(mVBar->GetMinimum(), 0.0);
    EXPECT_EQ(mVBar->GetMaximum(), 200.0);
    EXPECT_FLOAT_EQ(static_cast<float>(mVBar->GetPageFraction()), 1.0f / 3.0f);
    EXPECT_DOUBLE_EQ(mVBar->GetPageStep(), 0.5);
    EXPECT_DOUBLE_EQ(mVBar->GetSmallStep(), 0.05);
    EXPECT_EQ(mHBar->GetPageFraction(), 1.0);
    EXPECT_EQ(mHBar->GetPageStep(), 1.0);
    EXPECT_LE(mHBar->GetMaximum(), 0.0) << "everything fits across";

    // Both bars: each axis loses the other bar's room.
    mView->SetClientExtent(400, 300);
    EXPECT_EQ(mHBar->GetMaximum(), 400.0 - 185.0);
    EXPECT_EQ(mVBar->GetMaximum(), 300.0 - 85.0);
    EXPECT_FLOAT_EQ(static_cast<float>(mHBar->GetPageFraction()), 185.0f / 400.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(mVBar->GetPageFraction()), 85.0f / 300.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(mVBar->GetPageStep()), 85.0f / 215.0f);

    // A larger view shows more of the content: a larger thumb, a shorter range.
    LayoutAxisPosition position;
    LayoutAxisValue size;
    ASSERT_EQ(mView->GetPlacement(1, position, size), S_OK);
    size.absOffset = 200;
    mView->SetPlacement(1, position, size);
    ASSERT_EQ(Size(mView->GetRect()), "200x200");
    EXPECT_EQ(mVBar->GetMaximum(), 300.0 - 185.0);
    EXPECT_FLOAT_EQ(static_cast<float>(mVBar->GetPageFraction()), 185.0f / 300.0f);
    EXPECT_EQ(mVBar->GetPageStep(), 1.0) << "a page is more than the range";
    EXPECT_DOUBLE_EQ(mVBar->GetSmallStep(), 0.1);
}

TEST_F(ScrollViewTest, ABarMovementScrollsTheContentAndDockedChildrenStay)
{
    mView->SetClientExtent(150, 300);
    const std::string vBarAt = Origin(*mVBar);
    const std::string cornerAt = Origin(*C("corner"));
    const RCPtr<Counter> offsets(new Counter);
    offsets->RegisterForNotification(ConstRCPtr<LNotificationDistributor>(mView), u"NID_SCROLL_OFFSET_CHANGE");

    mVBar->SetNormalizedValue(0.5);
    EXPECT_EQ(mView->GetScrollOffset(), PointDouble(0, 100));
    EXPECT_EQ(Origin(*C("content")), "10,-90");
    EXPECT_EQ(Origin(*mVBar), vBarAt);
    EXPECT_EQ(Origin(*C("corner")), cornerAt);
    EXPECT_EQ(offsets->count, 1);

    // An offset set from outside moves the thumb without feeding back.
    mView->SetScrollOffset(PointDouble(0, 50));
    EXPECT_DOUBLE_EQ(mVBar->GetNormalizedValue(), 0.25);
    EXPECT_EQ(mView->GetScrollOffset(), PointDouble(0, 50));
    EXPECT_EQ(offsets->count, 2);
    // ... and the view listens to the bar again afterwards.
    mVBar->SetNormalizedValue(1.0);
    EXPECT_EQ(mView->GetScrollOffset(), PointDouble(0, 200));

    // Less content pulls the offset back into the new range; none scrolls back to 0.
    mView->SetClientExtent(150, 150);
    EXPECT_EQ(mView->GetScrollOffset(), PointDouble(0, 50));
    mView->SetClientExtent(150, 80);
    EXPECT_EQ(mView->GetScrollOffset(), PointDouble(0, 0));
    EXPECT_EQ(Origin(*C("content")), "10,10");
    offsets->ShutdownNotificationClient();
}

TEST_F(ScrollViewTest, InStepModeTheOffsetIsAWholeNumberOfSteps)
{
    ASSERT_EQ(mView->SetStepMode(LScrollView::kVertical, true, 20), S_OK);
    EXPECT_EQ(mView->SetStepMode(2, true, 20), E_INVALIDARG);
    mView->SetClientExtent(150, 300);
    // 15 rows, 5 visible.
    EXPECT_EQ(mVBar->GetMaximum(), 10.0);
    EXPECT_DOUBLE_EQ(mVBar->GetSmallStep(), 0.1);
    EXPECT_DOUBLE_EQ(mVBar->GetPageStep(), 0.5);
    EXPECT_DOUBLE_EQ(mVBar->GetPageFraction(), 5.0 / 15.0);
    for (const double value : {0.35, 0.5, 0.99, 1.0}) {
        mVBar->SetNormalizedValue(value);
        const double offset = mView->GetScrollOffset().y;
        EXPECT_EQ(offset, std::trunc(value * 10) * 20) << value;
    }
    // An offset set from outside stays as it is: the bar follows it without
    // rounding it to its steps.
    mView->SetScrollOffset(PointDouble(0, 50));
    EXPECT_EQ(mView->GetScrollOffset(), PointDouble(0, 50));
    EXPECT_DOUBLE_EQ(mVBar->GetNormalizedValue(), 0.25);

    // Without a step size the bar counts pixels.
    ASSERT_EQ(mView->SetStepMode(LScrollView::kVertical, true, 0), S_OK);
    mView->UpdateBarRanges();
    EXPECT_EQ(mVBar->GetMaximum(), 200.0);
    mVBar->SetNormalizedValue(0.5);
    EXPECT_EQ(mView->GetScrollOffset(), PointDouble(0, 100));
}

TEST_F(ScrollViewTest, ADescriptorAppliedAgainKeepsTheBarsInStep)
{
    mView->SetClientExtent(150, 300);
    // The descriptor gives the corner its full size again.
    ASSERT_GE(mView->CreateFromDescriptor(mView->GetDescriptor()), 0);
    EXPECT_EQ(mView->GetCornerSize(), PointDouble(15, 15));
    EXPECT_TRUE(mView->IsBarShown(LScrollView::kVertical));
    EXPECT_FALSE(mView->IsBarShown(LScrollView::kHorizontal));
    EXPECT_EQ(Size(mView->GetLookClientRect()), "185x100");
    EXPECT_EQ(mVBar->GetMaximum(), 200.0);
    // Still listening to the bar, and to the extent.
    mVBar->SetNormalizedValue(0.5);
    EXPECT_EQ(mView->GetScrollOffset(), PointDouble(0, 100));
    mView->SetClientExtent(190, 95);
    EXPECT_FALSE(mView->IsBarShown(LScrollView::kVertical));
}

TEST_F(ScrollViewTest, TheWheelScrollsTheViewThroughTheRootWindow)
{
    mView->SetClientExtent(150, 300); // vertical bar only: range 200, small step 0.05, page step 0.5
    struct Step {
        std::int32_t direction;
        std::uint32_t modifiers;
        double offset;
    };
    const Step steps[] = {
        {LMouseWheelParam::kDown, 0, 10},
        {LMouseWheelParam::kDown, 0, 20},
        {LMouseWheelParam::kUp, 0, 10},
        {LMouseWheelParam::kDown, Modifier::kShift, 110},
        {LMouseWheelParam::kDown, Modifier::kShift, 200},
        {LMouseWheelParam::kUp, Modifier::kShift, 100},
        // The only bar takes the horizontal wheel too.
        {LMouseWheelParam::kLeft, 0, 110},
        {LMouseWheelParam::kRight, 0, 100},
    };
    for (const Step& s : steps) {
        Wheel(s.direction, s.modifiers);
        EXPECT_EQ(mView->GetScrollOffset(), PointDouble(0, s.offset)) << s.direction << " " << s.modifiers;
    }

    // Both bars: the vertical wheel takes the vertical bar, or the horizontal
    // one with Alt; the horizontal wheel the horizontal bar.
    mView->SetScrollOffset(PointDouble(0, 0));
    mView->SetClientExtent(400, 300);
    Wheel(LMouseWheelParam::kDown);
    const PointDouble down = mView->GetScrollOffset();
    EXPECT_EQ(down.x, 0);
    EXPECT_GT(down.y, 0);
    Wheel(LMouseWheelParam::kDown, Modifier::kAlt);
    const PointDouble across = mView->GetScrollOffset();
    EXPECT_GT(across.x, 0);
    EXPECT_EQ(across.y, down.y);
    Wheel(LMouseWheelParam::kLeft);
    EXPECT_GT(mView->GetScrollOffset().x, across.x);
    EXPECT_EQ(mView->GetScrollOffset().y, down.y);
}

TEST_F(ScrollViewTest, TheWheelOverAViewWithoutShownBarsGoesToItsParent)
{
    LScrollView* inner = C<LScrollView>("inner");
    inner->SetClientExtent(500, 500); // no bars to show it with
    EXPECT_EQ(inner->OnMouseWheel(LMouseWheelParam::Create(PointLong(90, 20), 0, LMouseWheelParam::kDown)), 1);

    mView->SetClientExtent(150, 300);
    mWindow->OnMouseWheel(PointLong(90, 20), 0, LMouseWheelParam::kDown); // over the inner view
    EXPECT_EQ(mView->GetScrollOffset(), PointDouble(0, 10));
    EXPECT_EQ(inner->GetScrollOffset(), PointDouble(0, 0));

    // Nothing to scroll in the outer view either: the wheel is not taken.
    mView->SetClientExtent(100, 50);
    EXPECT_EQ(mView->OnMouseWheel(LMouseWheelParam::Create(PointLong(30, 30), 0, LMouseWheelParam::kDown)), 1);
    EXPECT_EQ(mView->OnMouseWheelOther(LMouseWheelParam::Create(PointLong(30, 30), 0, LMouseWheelParam::kLeft)), 1);
}

TEST_F(ScrollViewTest, TheClientExtentIsAnnouncedOnceAndRefusesNonNumbers)
{
    const RCPtr<Counter> extents(new Counter);
    extents->RegisterForNotification(ConstRCPtr<LNotificationDistributor>(mView), u"NID_CLIENT_EXTENT_CHANGE");
    EXPECT_EQ(mView->SetClientExtent(1e-16, 0), 1) << "closer than 2.22e-15 counts as equal";
    EXPECT_EQ(extents->count, 0);
    EXPECT_EQ(mView->SetClientExtent(120, 80), S_OK);
    EXPECT_EQ(mView->SetClientExtent(120, 80), 1);
    EXPECT_EQ(extents->count, 1);
    EXPECT_EQ(mView->SetClientExtent(std::nan(""), 80), E_INVALIDARG);
    EXPECT_EQ(mView->SetClientExtent(120, INFINITY), E_INVALIDARG);
    EXPECT_EQ(mView->GetClientExtent(), PointDouble(120, 80));
    EXPECT_EQ(extents->count, 1);
    extents->ShutdownNotificationClient();
}

TEST_F(ScrollViewTest, ChildBoundsAreTheScrollRange)
{
    const double unlimited = 4503599627370496.0;
    EXPECT_EQ(mView->GetChildBounds(nullptr), RectDouble(0, 0, unlimited, unlimited));
    mView->SetClientExtent(150, 300);
    EXPECT_EQ(mView->GetChildBounds(nullptr), RectDouble(0, 0, 0, 200)) << "150 fits into 185";
}

TEST_F(ScrollViewTest, TheContentExtentLeavesDockedChildrenOut)
{
    // The box (50 x 50) and the inner view (60..160 x 60); bars and corner are docked.
    EXPECT_EQ(mView->GetContentExtent(), PointDouble(160, 60));
    EXPECT_EQ(mView->GetLimitedExtents(), PointDouble(0, 0)) << "a maximum of its own (0: none) wins";
    // What of the content shows: from the scroll offset, as far as the
    // children reach inside the client area.
    EXPECT_EQ(mView->GetVisibleClientRect(), RectDouble(0, 0, 160, 60));
    mView->SetScrollOffset(PointDouble(-5, 20));
    EXPECT_EQ(mView->GetVisibleClientRect(), RectDouble(0, 20, 160, 60));
}

class AutoExtentTest : public Testing::ContainerWindowTest {};

TEST_F(AutoExtentTest, TheAutomaticExtentFollowsTheChildren)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> params;
        std::int32_t mode;
        PointDouble extent;
    };
    // Children a (0, 0, 40 x 70) and b (30, 20, 50 x 30): far edges 80 and 70.
    const Case cases[] = {
        {{}, 0, PointDouble(0, 0)},
        {{{"AUTO_CLIENT_EXTENT_X", "true"}}, 1, PointDouble(80, 0)},
        {{{"AUTO_CLIENT_EXTENT_Y", " \tTRUE\r\n"}}, 2, PointDouble(0, 70)},
        {{{"AUTO_CLIENT_EXTENT_X", "true"}, {"AUTO_CLIENT_EXTENT_Y", "True"}}, 3, PointDouble(80, 70)},
        {{{"AUTO_CLIENT_EXTENT_X", "yes"}}, 0, PointDouble(0, 0)},
    };
    for (const Case& c : cases) {
        Create(ScrollViewTree(c.params));
        LScrollView* view = C<LScrollView>("auto");
        EXPECT_EQ(view->GetAutoClientExtentMode(), c.mode) << c.mode;
        EXPECT_EQ(view->GetClientExtent(), c.extent) << c.mode;
        TearDown();
        SetUp();
    }
}

TEST_F(AutoExtentTest, AChildThatGrowsGrowsTheExtentAndShowsTheBar)
{
    Create(ScrollViewTree({{"AUTO_CLIENT_EXTENT_Y", "true"}}));
    LScrollView* view = C<LScrollView>("auto");
    EXPECT_FALSE(view->IsBarShown(LScrollView::kVertical));

    LayoutAxisPosition position;
    LayoutAxisValue size;
    LControl* a = C("a");
    ASSERT_EQ(a->GetPlacement(1, position, size), S_OK);
    size.absOffset = 250;
    a->SetPlacement(1, position, size);
    EXPECT_EQ(view->GetClientExtent(), PointDouble(0, 250));
    EXPECT_TRUE(view->IsBarShown(LScrollView::kVertical));
    EXPECT_EQ(view->GetVerticalBar()->GetMaximum(), 150.0);

    // Extra room below the children.
    EXPECT_EQ(view->SetAutoClientExtent(LScrollView::kAutoExtentBoth, 5, 7), S_OK);
    EXPECT_EQ(view->GetClientExtent(), PointDouble(85, 257));

    // A removed child no longer counts.
    view->GetChildren().Remove(a);
    EXPECT_EQ(view->GetClientExtent(), PointDouble(85, 57));
    EXPECT_FALSE(view->IsBarShown(LScrollView::kVertical));

    // Off: the extent stays as it is.
    EXPECT_EQ(view->SetAutoClientExtent(LScrollView::kAutoExtentOff, 0, 0), S_OK);
    EXPECT_EQ(view->UpdateAutoClientExtent(), 1);
    EXPECT_EQ(view->GetClientExtent(), PointDouble(85, 57));
}

} // namespace
} // namespace ZEK
