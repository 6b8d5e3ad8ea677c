// Control layout: rounding to whole pixels, the base rectangle, the minimum
// and maximum passes, the children's extent, and how a new rectangle passes
// on to children, later siblings and a parent sized by its children.
#include "ZEKFramework/ControlBase/Control.h"

#include "Support/DockPlacements.h"
#include "Support/FakeRenderer.h"
#include "Support/StandInApplicationServices.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/Look/Look.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/LookTextDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace ZEK {
namespace {

using ZEK::Test::Placement;

// Some callers drop the returned pointer at once, as with "wide" and "narrow" or "a1" and "b1",
// and the child is still found in the tree afterwards, so the parent keeps its children alive. A
// control made without a parent lives by the returned pointer.
RCPtr<LControl> Make(const char* name, const ConstRCPtr<LControl>& parent = nullptr)
{
    return RCPtr<LControl>(new LControl(parent, WString(name)));
}

// Casts away the const of the control's own descriptor so that a test can change a field in place.
// Writing through it runs no layout: the rectangle stays as it was until SetPlacement,
// UpdateLayout or another layout pass reads the new values.
LLayoutDescriptor& Layout(const RCPtr<LControl>& control)
{
    return *ConstCastRawPointer(control->GetLayout());
}

// A look whose client part is inset by left, top, right and bottom.
RCPtr<LLook> InsetLook(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    const ConstRCPtr<LColorizer> solid =
        LColorizer::GetGenerated(ColorT<float>(0xFF808080u), LColorizer::kSolid, ColorT<float>(), 0, 0, 0, 0);
    const ConstRCPtr<LVisualPartDescriptor> fill =
        LVisualPartDescriptor::GetGeneratedForFill(solid, 1, 1, kResizeStretch, 1.0f, LImageLocation());
    // The insets come in as positive numbers, while the docked offsets of the right and bottom
    // edges count from the far edge, hence the minus signs. With 10, 5, 10, 5 a control of 300 x
    // 80 gets a client part from (10, 5) to (290, 75), which is 280 x 70.
    const ConstRCPtr<LDockedPart> client = LDockedPart::GetOrCreate(fill, Placement(15, left, top, -right, -bottom));
    return LLook::Create(LLookDescriptor::Create(LLookDescriptorBase::FindOrCreate(client, nullptr, nullptr)), false);
}

// A look with a label box from its left + 4 to its right - 4 over its whole
// height.
RCPtr<LLook> LabelLook()
{
    const ConstRCPtr<LColorizer> solid =
        LColorizer::GetGenerated(ColorT<float>(0xFF808080u), LColorizer::kSolid, ColorT<float>(), 0, 0, 0, 0);
    const ConstRCPtr<LVisualPartDescriptor> fill =
        LVisualPartDescriptor::GetGeneratedForFill(solid, 1, 1, kResizeStretch, 1.0f, LImageLocation());
    const ConstRCPtr<LDockedPart> client = LDockedPart::GetOrCreate(fill, Placement(15, 0, 0, 0, 0));
    LookTextPlacement placement;
    // The end offsets are relative to the full width and height, so the box follows the control's
    // size. A control 50 wide has a box from 4 to 46, which is 42 wide; the label tests count
    // their characters against that number.
    placement.xRelEnd = 1.0f;
    placement.xAbsStart = 4;
    placement.xAbsEnd = -4;
    placement.yRelEnd = 1.0f;
    const ConstRCPtr<LLookTextDescriptor> text = LLookTextDescriptor::Create(placement, fill, nullptr);
    return LLook::Create(LLookDescriptor::Create(LLookDescriptorBase::FindOrCreate(client, nullptr, text)), false);
}

LayoutAxisPosition Position(std::int32_t kind, float relOffset, double absOffset, float anchor = 0.0f,
                            const char* name = "")
{
    LayoutAxisPosition position;
    position.referenceKind = kind;
    position.referenceName = WString(name);
    position.relOffset = relOffset;
    position.absOffset = absOffset;
    position.anchor = anchor;
    return position;
}

// What the offsets mean depends on the kind. With kSelf absOffset is the length itself, and with
// kWidthOf the result is a share of the sibling's width plus absOffset. With the parent, client
// and kNamed kinds the value is the place of the opposite edge, so the length is the distance from
// the position to it.
LayoutAxisValue Size(std::int32_t kind, float relOffset, double absOffset, const char* name = "")
{
    LayoutAxisValue size;
    size.referenceKind = kind;
    size.referenceName = WString(name);
    size.relOffset = relOffset;
    size.absOffset = absOffset;
    return size;
}

// Without a named reference absOffset is the limiting size, and 0 means that there is no limit.
// With one, the limit is measured on the child of that name, or on all children together for the
// name "Children", and absOffset is added to the measure.
LayoutAxisLimit Limit(bool named, float relOffset, double absOffset, const char* name = "")
{
    LayoutAxisLimit limit;
    limit.namedReference = named;
    limit.referenceName = WString(name);
    limit.relOffset = relOffset;
    limit.absOffset = absOffset;
    return limit;
}

constexpr std::int32_t kParent = kLayoutReferenceParent;
constexpr std::int32_t kClient = kLayoutReferenceClient;
constexpr std::int32_t kSelf = kLayoutReferenceSelf;
constexpr std::int32_t kNamedPosition = 2; // positions name a sibling with mode 2
constexpr std::int32_t kNamed = kLayoutReferenceNamed;
constexpr std::int32_t kWidthOf = kLayoutReferenceNamedWidth;

// Window services of a window whose client origin lies at (100, 50) on the
// screen, at a DPI the test sets.
class FakeWindowServices : public IWindowOSServices {
public:
    // The scale is the DPI over 96, so the tests' 96, 144 and 192 stand for scales of 1, 1.5 and
    // 2.
    explicit FakeWindowServices(std::uint32_t dpi) : mDpi(dpi) {}
    ZEKRESULT GetClientRect(RectT<std::int32_t>& out) const override
    {
        // The client rectangle is given in client coordinates and so starts at 0, 0; its place on
        // the screen comes from ClientToScreen alone.
        out = RectT<std::int32_t>{0, 0, 640, 480};
        return S_OK;
    }
    PointT<std::int32_t> ClientToScreen(const PointT<std::int32_t>& point) const override
    {
        // Seen from the client area, the screen's origin therefore lies at (-100, -50). Layouts
        // that refer to the parent of a top control depend on this offset.
        return {point.x + 100, point.y + 50};
    }
    ZEKRESULT GetDpi(std::uint32_t& dpiX, std::uint32_t& dpiY) const override
    {
        dpiX = dpiY = mDpi;
        return S_OK;
    }

private:
    std::uint32_t mDpi;
};

// Rounding floors the near and the far edge separately and takes the size as their difference, so
// a size can change by a pixel. A start of 0.5 with a length of 0.6 ends at 1.1, giving edges 0
// and 1 and a length of 1; with a length of 0.4 it ends at 0.9 and the length becomes 0. Negative
// sizes are turned round first, and a value within floating-point noise of a whole number counts
// as that number.
TEST(ControlLayoutRounding, EdgesAreFlooredOneByOneAfterNormalising)
{
    struct Case {
        const char* what;
        RectDouble in;
        RectDouble expected;
    };
    const Case cases[] = {
        {"whole values stay", {3, -4, 10, 20}, {3, -4, 10, 20}},
        {"positive halves floor", {10.5, 0.5, 3, 2}, {10, 0, 3, 2}},
        {"negative halves floor downwards", {-10.5, -0.5, 3, 2}, {-11, -1, 3, 2}},
        {"the far edge is floored on its own", {0.5, 0.5, 0.6, 0.4}, {0, 0, 1, 0}},
        {"a negative width moves the left edge", {10, 20, -4, -6}, {6, 14, 4, 6}},
        {"just below a whole number counts as it", {2.9999999999999996, -3, 1, 1}, {3, -3, 1, 1}},
        {"further below does not", {2.999999, -3.000001, 1, 1}, {2, -4, 1, 1}},
    };
    for (const Case& c : cases) {
        RectDouble r = c.in;
        r.RoundToWholePixels();
        EXPECT_EQ(r, c.expected) << c.what;
    }
}

// A parent of 300 x 80 whose look's client part is inset by 10 left and
// right and 5 top and bottom (client 280 x 70 at (10, 5)), with a sibling
// "a" at (20, 0, 30, 10).
class ControlLayoutBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The look and its selection come before the rectangle, so the client part exists when the
        // children are placed. The sibling's rectangle is in content coordinates, whose origin is
        // the client part's corner: its x of 20 lies at 30 within the parent.
        mParent = Make("parent");
        mParent->AddLook(InsetLook(10, 5, 10, 5));
        mParent->SetCurrentLook(0);
        mParent->SetRect(RectDouble(0, 0, 300, 80));
        mSibling = Make("a", mParent);
        mSibling->SetRect(RectDouble(20, 0, 30, 10));
    }
    // Breaks the reference cycles of the tree, without which the controls would outlive the test.
    void TearDown() override { mParent->ReleaseCircularReferences(); }

    RCPtr<LControl> mParent;
    RCPtr<LControl> mSibling;
};

TEST_F(ControlLayoutBase, BaseRectanglesFollowTheirReferences)
{
    ASSERT_EQ(mParent->GetLookClientRectOf(-1), RectDouble(10, 5, 280, 70));
    struct Case {
        const char* what;
        LayoutAxisPosition position;
        LayoutAxisValue size;
        double scale;
        double x;
        double width;
    };
    // Some rows traced: an inset of 60 starts at 60 and ends at 280 - 60 = 220, so the width is
    // 160. With anchor 1 the position is the right edge and the size names the left one: from the
    // parent's -10 to 50 is 60. If that edge lies beyond the position, as 280 does beyond 50, the
    // width is 0. After the sibling, 20 + 30 + 5 is 55; half its width plus 2.25 is 17.25, drawn
    // as 17. A start of 10.5 and an end of 11 both round to 11, leaving no width.
    const Case cases[] = {
        {"client inset 60 on both sides", Position(kClient, 0, 60), Size(kClient, 1, -60), 1, 60, 160},
        {"parent origin lies left of the client", Position(kParent, 0, 0), Size(kParent, 1, 0), 1, -10, 300},
        {"centred with anchor 0.5", Position(kClient, 0.5f, 0, 0.5f), Size(kSelf, 0, 20), 1, 130, 20},
        {"anchor 1 ends at the position", Position(kClient, 0, 50, 1.0f), Size(kParent, 0, 0), 1, -10, 60},
        {"anchor 1 cannot grow to the right", Position(kClient, 0, 50, 1.0f), Size(kClient, 1, 0), 1, 50, 0},
        {"a negative own size is 0", Position(kClient, 0, 5), Size(kSelf, 0, -5), 1, 5, 0},
        {"10.5 rounds to 11", Position(kClient, 0, 10.5), Size(kSelf, 0, 3), 1, 11, 3},
        {"-10.5 rounds to -11", Position(kClient, 0, -10.5), Size(kSelf, 0, 3), 1, -11, 3},
        {"the right edge is rounded on its own", Position(kClient, 0, 10.5), Size(kSelf, 0, 0.5), 1, 11, 0},
        {"after a sibling", Position(kNamedPosition, 1, 5, 0, "a"), Size(kSelf, 0, 10), 1, 55, 10},
        {"half a sibling's width, unrounded", Position(kClient, 0, 0), Size(kWidthOf, 0.5f, 2.25, "a"), 1, 0, 17},
        {"to a sibling's far edge", Position(kClient, 0, 0), Size(kNamed, 1, 0, "a"), 1, 0, 50},
        {"a missing sibling is a point at 0", Position(kNamedPosition, 1, 7, 0, "nope"), Size(kNamed, 1, 30, "nope"), 1,
         7, 23},
        {"absolute offsets scale", Position(kClient, 0, 10), Size(kSelf, 0, 20), 2, 20, 40},
    };
    for (const Case& c : cases) {
        RCPtr<LLayoutDescriptor> d(new LLayoutDescriptor());
        d->xPosition = c.position;
        d->xSize = c.size;
        RectDouble r;
        // With a parent control the references come from the tree, so the screen rectangle, client
        // size and pointer position stay empty here. A control without a parent needs them.
        ASSERT_EQ(LLayoutDescriptor::ComputeRect(d.Get(), mParent.Get(), RectDouble(), PointDouble(), PointDouble(),
                                                 c.scale, r),
                  S_OK)
            << c.what;
        EXPECT_EQ(r.x, c.x) << c.what;
        EXPECT_EQ(r.width, c.width) << c.what;
        EXPECT_EQ(r.y, 0) << c.what; // default: client top, 40 high
        // The y axis keeps the descriptor's defaults in each row, so the height shows that the
        // scale also applies to a default size: 40 at scale 1 and 80 at scale 2.
        EXPECT_EQ(r.height, 40 * c.scale) << c.what;
    }
}

// Without a parent the references change their meaning: the parent is the screen rectangle, the
// client is the window's client area starting at 0, and a named sibling is the pointer.
TEST(ControlLayoutTopLevel, ATopControlUsesTheGivenReferences)
{
    RCPtr<LLayoutDescriptor> d(new LLayoutDescriptor());
    d->xPosition = Position(kParent, 0, 0);
    d->xSize = Size(kClient, 1, 0);
    // No sibling is looked up for a top control, so the name has no influence; the named kind
    // alone selects the pointer.
    d->yPosition = Position(kNamedPosition, 0, 5, 0, "anything");
    d->ySize = Size(kNamed, 0, 10, "anything");
    RectDouble r;
    ASSERT_EQ(LLayoutDescriptor::ComputeRect(d.Get(), nullptr, RectDouble(-100, -50, 1920, 1080), PointDouble(640, 480),
                                             PointDouble(30, 40), 1.0, r),
              S_OK);
    // x from the screen's origin to the client's right edge; y from the
    // pointer plus 5 to 10 below the pointer.
    EXPECT_EQ(r, RectDouble(-100, 45, 740, 5));

    // A null descriptor is refused before the result is written, so a caller keeps the rectangle
    // it had.
    RectDouble untouched(1, 2, 3, 4);
    EXPECT_EQ(
        LLayoutDescriptor::ComputeRect(nullptr, nullptr, RectDouble(), PointDouble(), PointDouble(), 1.0, untouched),
        E_INVALIDARG);
    EXPECT_EQ(untouched, RectDouble(1, 2, 3, 4));
}

TEST(ControlLayoutTopLevel, ARootControlFillsItsWindowAtTheWindowsScale)
{
    // 192 DPI gives scale 2. The fake services also supply the screen offset that the y position
    // below is measured from.
    const RCPtr<LRootWindow> window(new LRootWindow(ConstRCPtr<IWindowOSServices>(new FakeWindowServices(192))));
    window->SetClientRect(RectLong(0, 0, 640, 480));
    const RCPtr<LControl> top = Make("top");
    EXPECT_EQ(top->UpdateLayout(), E_FAIL) << "no root window, no application";
    ASSERT_EQ(top->SetRootWindow(window), S_OK);
    EXPECT_EQ(top->GetScaleFactor(), 2.0);

    top->AddLook(InsetLook(2, 2, 2, 2));
    top->SetCurrentLook(0);
    // The far edge is the client's 640 less 20 at scale 2, which is 600. The height is left at its
    // default of 40 and becomes 80.
    Layout(top).xSize = Size(kClient, 1, -20);
    Layout(top).yPosition = Position(kParent, 0, 4);
    EXPECT_EQ(top->UpdateLayout(), S_OK);
    // The screen's origin lies at minus the client origin; 4 scales to 8.
    EXPECT_EQ(top->GetRect(), RectDouble(0, -42, 600, 80));
    EXPECT_EQ(top->GetLookClientRectOf(-1), RectDouble(4, 4, 592, 72)) << "the look at the window's scale";
    // S_FALSE tells that the layout ran and found the same rectangle, so callers can tell a change
    // from none.
    EXPECT_EQ(top->UpdateLayout(), S_FALSE);

    // The flag is read when the scale is asked for, so the new factor shows without a layout in
    // between.
    Layout(top).scaled = false;
    EXPECT_EQ(top->GetScaleFactor(), 1.0);
    top->ReleaseCircularReferences();
}

// A limit changes the size about the anchor point, which itself stays put. At x 100 and width 20
// the centre is 110: a minimum of 40 starts at 110 - 20 = 90 and a maximum of 10 at 110 - 5 = 105.
// With anchor 1 the far edge 120 is kept, so a width of 10 starts at 110.
TEST(ControlLayoutLimits, OwnMinimumAndMaximumSizeAboutTheAnchor)
{
    struct Case {
        const char* what;
        float anchor;
        LayoutAxisLimit minimum;
        LayoutAxisLimit maximum;
        // These passes answer 1 when they changed something and 0 when they did not. That is the
        // reverse of UpdateLayout and SetRect, where S_FALSE stands for no change, so the results
        // must not be mixed up.
        ZEKRESULT minimumResult;
        ZEKRESULT maximumResult;
        double x;
        double width;
    };
    const Case cases[] = {
        {"no limits", 0.5f, Limit(false, 0, 0), Limit(false, 0, 0), 0, 0, 100, 20},
        {"a minimum grows about the centre", 0.5f, Limit(false, 0, 40), Limit(false, 0, 0), 1, 0, 90, 40},
        {"a minimum grows to the right from anchor 0", 0.0f, Limit(false, 0, 40), Limit(false, 0, 0), 1, 0, 100, 40},
        {"a maximum shrinks about the centre", 0.5f, Limit(false, 0, 0), Limit(false, 0, 10), 0, 1, 105, 10},
        {"a maximum shrinks towards anchor 1", 1.0f, Limit(false, 0, 0), Limit(false, 0, 10), 0, 1, 110, 10},
        {"a maximum of 0 is none", 0.5f, Limit(false, 0, 0), Limit(false, 0, 0), 0, 0, 100, 20},
    };
    for (const Case& c : cases) {
        const RCPtr<LControl> control = Make("c");
        Layout(control).xPosition.anchor = c.anchor;
        Layout(control).xMinSize = c.minimum;
        Layout(control).xMaxSize = c.maximum;
        // Position and size are passed in and changed in place. The minimum runs first and the
        // maximum works on what it left; the control's own rectangle is not used as input.
        PointDouble position(100, 0);
        PointDouble size(20, 40);
        EXPECT_EQ(control->ApplyMinimumSize(position, size), c.minimumResult) << c.what;
        EXPECT_EQ(control->ApplyMaximumSize(position, size), c.maximumResult) << c.what;
        EXPECT_EQ(position.x, c.x) << c.what;
        EXPECT_EQ(size.x, c.width) << c.what;
        EXPECT_EQ(size.y, 40) << c.what;
    }
}

// The anchor decides which edge may move. With anchor 0 the far edge grows, with anchor 1 the near
// edge, and with 0.5 both. A limit that would need the fixed edge to move is answered with E_FAIL
// and leaves position and size as they were.
TEST(ControlLayoutLimits, LimitsByReferenceMeasureTheChildren)
{
    struct Case {
        const char* what;
        float anchor;
        double x;
        double width;
        LayoutAxisLimit minimum;
        LayoutAxisLimit maximum;
        ZEKRESULT result;
        double expectedX;
        double expectedWidth;
    };
    // The children "wide" (0, 0, 50, 30) and "narrow" (0, 0, 5, 5).
    const Case cases[] = {
        {"grows to the children", 0.0f, 10, 20, Limit(true, 1, 0, "Children"), Limit(false, 0, 0), 1, 10, 50},
        {"grows to the children plus an offset", 0.0f, 10, 20, Limit(true, 1, 7, "Children"), Limit(false, 0, 0), 1, 10,
         57},
        {"grows to one named child", 0.0f, 10, 2, Limit(true, 1, 0, "narrow"), Limit(false, 0, 0), 1, 10, 5},
        {"grows about the centre", 0.5f, 10, 20, Limit(true, 1, 0, "Children"), Limit(false, 0, 0), 1, -5, 50},
        {"anchor 1 cannot grow the far edge", 1.0f, 10, 20, Limit(true, 1, 5, "Children"), Limit(false, 0, 0), E_FAIL,
         10, 20},
        {"anchor 1 moves the near edge", 1.0f, 100, 20, Limit(true, 0, 0, "Children"), Limit(false, 0, 0), 1, 70, 50},
        {"anchor 0 cannot move the near edge", 0.0f, 100, 20, Limit(true, 0, -60, "Children"), Limit(false, 0, 0),
         E_FAIL, 100, 20},
        {"a name that is no child measures nothing", 0.0f, 10, 20, Limit(true, 1, 0, "nope"), Limit(false, 0, 0), 0, 10,
         20},
        {"large enough already", 0.0f, 10, 60, Limit(true, 1, 0, "Children"), Limit(false, 0, 0), 0, 10, 60},
        {"the maximum cuts to the children", 0.0f, 0, 100, Limit(false, 0, 0), Limit(true, 1, 10, "Children"), 1, 0,
         60},
    };
    for (const Case& c : cases) {
        // A new control for each row keeps one row's limits from reaching the next. It has no
        // look, so no margin is added to the children's extent.
        const RCPtr<LControl> control = Make("c");
        Make("wide", control)->SetRect(RectDouble(0, 0, 50, 30));
        Make("narrow", control)->SetRect(RectDouble(0, 0, 5, 5));
        Layout(control).xPosition.anchor = c.anchor;
        Layout(control).xMinSize = c.minimum;
        Layout(control).xMaxSize = c.maximum;
        PointDouble position(c.x, 0);
        PointDouble size(c.width, 40);
        const ZEKRESULT minimum = control->ApplyMinimumSize(position, size);
        const ZEKRESULT maximum = control->ApplyMaximumSize(position, size);
        // Each row sets a single limit by reference, so the result compared is that of the pass
        // which measures the children. The other pass has no limit to apply.
        EXPECT_EQ(c.maximum.namedReference ? maximum : minimum, c.result) << c.what;
        EXPECT_EQ(position.x, c.expectedX) << c.what;
        EXPECT_EQ(size.x, c.expectedWidth) << c.what;
        control->ReleaseCircularReferences();
    }
}

// The arguments are the first and last child index and the axis, 0 for x and 1 for y. Over a range
// of children an unclipped one is passed over, while a range of one child counts it: "loose" ends
// at 250, and with the client offset and the margin of 10 each that is 270.
TEST_F(ControlLayoutBase, ChildrenExtentCountsClippedChildrenAndTheLooksFarMargin)
{
    const RCPtr<LControl> loose = Make("loose", mParent);
    loose->SetClip(false);
    loose->SetRect(RectDouble(200, 0, 50, 90));
    // "a" ends at 50 in content coordinates, 60 in outer ones; the look's
    // right margin is 10, its bottom margin 5.
    EXPECT_EQ(mParent->GetChildrenExtent(0, 1, 0), 70);
    // On the y axis "a" ends at 10; the client's top offset of 5 and the bottom margin of 5 make
    // it 20.
    EXPECT_EQ(mParent->GetChildrenExtent(0, 1, 1), 20);
    EXPECT_EQ(mParent->GetChildrenExtent(1, 1, 0), 270) << "a single child counts even unclipped";
    EXPECT_EQ(mParent->GetChildrenExtent(-1, 1, 0), 0);
    EXPECT_EQ(mParent->GetChildrenExtent(1, 0, 0), 0);
    EXPECT_EQ(mParent->GetChildrenExtent(0, 2, 0), 0) << "past the children";
    EXPECT_EQ(mParent->GetChildrenExtent(0, 1, 2), 0) << "no such axis";
    // The child now ends at -10 in content coordinates. The result is 0 rather than -10 plus the
    // 20 of offset and margin, so the margins are not added to an extent that lies before the
    // origin.
    mSibling->SetRect(RectDouble(-40, 0, 30, 10));
    EXPECT_EQ(mParent->GetChildrenExtent(0, 0, 0), 0) << "an extent left of the origin is none";
}

// A top control of 200 x 100 (no root window: it keeps its rectangle) with
// "fill" spanning the client area less 20, "next" right after it and
// "fixed" at its own place and size.
class ControlLayoutPropagation : public ::testing::Test {
protected:
    void SetUp() override
    {
        mTop = Make("top");
        mTop->SetRect(RectDouble(0, 0, 200, 100));
        mFill = Make("fill", mTop);
        mNext = Make("next", mTop);
        mFixed = Make("fixed", mTop);
        // The placements are set in reverse order on purpose for the check that follows: "next" is
        // first laid out against a "fill" that has no placement yet, and it reaches its proper
        // place when "fill" is set last and passes its new rectangle on.
        EXPECT_EQ(mFixed->SetPlacement(0, Position(kClient, 0, 0), Size(kSelf, 0, 5)), S_OK);
        EXPECT_EQ(mNext->SetPlacement(0, Position(kNamedPosition, 1, 0, 0, "fill"), Size(kSelf, 0, 10)), S_OK);
        EXPECT_EQ(mFill->SetPlacement(0, Position(kClient, 0, 0), Size(kClient, 1, -20)), S_OK);
    }
    void TearDown() override { mTop->ReleaseCircularReferences(); }

    RCPtr<LControl> mTop;
    RCPtr<LControl> mFill;
    RCPtr<LControl> mNext;
    RCPtr<LControl> mFixed;
};

TEST_F(ControlLayoutPropagation, ANewSizeReachesChildrenAndTheSiblingsThatFollow)
{
    EXPECT_EQ(mFill->GetRect(), RectDouble(0, 0, 180, 40));
    EXPECT_EQ(mNext->GetRect(), RectDouble(180, 0, 10, 40)) << "laid out again after fill";

    // This form of SetRect reports whether anything changed and lays out the children again.
    // "fill" takes 300 - 20 = 280 and "next" follows to 280, while "fixed" refers to nothing that
    // moved.
    EXPECT_EQ(mTop->SetRect(PointDouble(0, 0), PointDouble(300, 100)), S_OK);
    EXPECT_EQ(mFill->GetRect(), RectDouble(0, 0, 280, 40));
    EXPECT_EQ(mNext->GetRect(), RectDouble(280, 0, 10, 40));
    EXPECT_EQ(mFixed->GetRect(), RectDouble(0, 0, 5, 40));
    EXPECT_EQ(mTop->SetRect(PointDouble(0, 0), PointDouble(300, 100)), S_FALSE) << "unchanged";

    // The looks take the new size in whole pixels.
    mFill->AddLook(InsetLook(1, 1, 1, 1));
    mFill->SetCurrentLook(0);
    EXPECT_EQ(mTop->SetRect(PointDouble(0, 0), PointDouble(250, 100)), S_OK);
    // The control is now 250 - 20 = 230 wide and 40 high; the look's inset of 1 on each side
    // leaves 228 x 38.
    EXPECT_EQ(mFill->GetLookClientRectOf(-1), RectDouble(1, 1, 228, 38));

    // "tail" comes after "fixed", which stays as it is: the chain of later
    // siblings goes on past it.
    const RCPtr<LControl> tail = Make("tail", mTop);
    EXPECT_EQ(tail->SetPlacement(0, Position(kNamedPosition, 1, 20, 0, "fill"), Size(kSelf, 0, 1)), S_OK);
    EXPECT_EQ(tail->GetRect().x, 250);
    // "fill" shrinks to 250 - 40 = 210. "next" starts there and "tail" 20 further on, at 230,
    // although "fixed" lies between them in the order of siblings and does not change.
    EXPECT_EQ(mFill->SetPlacement(0, Position(kClient, 0, 0), Size(kClient, 1, -40)), S_OK);
    EXPECT_EQ(mNext->GetRect().x, 210);
    EXPECT_EQ(tail->GetRect().x, 230);
}

// There is no root window here, so the parent is laid out again at once when its child changes.
// Inside a window the same step waits for the pending layouts, as a test with the font fixture
// shows.
TEST_F(ControlLayoutPropagation, AParentSizedByItsChildrenFollowsThem)
{
    const RCPtr<LControl> box = Make("box", mTop);
    const RCPtr<LControl> content = Make("content", box);
    EXPECT_EQ(content->SetPlacement(0, Position(kClient, 0, 5), Size(kSelf, 0, 30)), S_OK);
    // The minimum follows the far edge of the content: 5 + 30 = 35 now, and 5 + 70 = 75 after the
    // next change.
    EXPECT_EQ(box->SetMinMaxSize(0, Limit(true, 1, 0, "Children"), Limit(false, 0, 0)), S_OK);
    EXPECT_EQ(box->GetRect().width, 35);

    EXPECT_EQ(content->SetPlacement(0, Position(kClient, 0, 5), Size(kSelf, 0, 70)), S_OK);
    EXPECT_EQ(box->GetRect().width, 75) << "grew with its child";
    // The content now ends at 15, less than the box's own 16, so the minimum no longer applies.
    // The box returns to its stored size because a limit changes the rectangle and not the
    // placement.
    EXPECT_EQ(content->SetPlacement(0, Position(kClient, 0, 5), Size(kSelf, 0, 10)), S_OK);
    EXPECT_EQ(box->GetRect().width, 16) << "back to its own size once the children fit";
    // GetExtent asks how little room the control needs, as if its own size were 0, so the answer
    // is 15 and not 16. The lines after it check that neither the rectangle nor the stored size
    // keeps a trace of the measuring.
    EXPECT_EQ(box->GetExtent(0), 15) << "the children's extent";
    EXPECT_EQ(box->GetRect().width, 16);
    EXPECT_EQ(box->GetLayout()->xSize.absOffset, 16) << "placement restored";
    EXPECT_EQ(mFixed->GetExtent(0), 0) << "its own minimum";
    Layout(mFixed).xMinSize = Limit(false, 0, 3);
    EXPECT_EQ(mFixed->GetExtents(), PointDouble(3, 0));
    EXPECT_EQ(mFill->GetExtent(0), 0) << "a size relative to the client, sized by itself";
    EXPECT_EQ(box->GetLimitedExtents(), PointDouble(0, 0)) << "0: no maximum of its own";
    // The two axes answer differently: a plain maximum of 30 is returned as it is, while a maximum
    // measured on the children gives the width the box has now.
    Layout(box).yMaxSize = Limit(false, 0, 30);
    Layout(box).xMaxSize = Limit(true, 1, 0, "Children");
    EXPECT_EQ(box->GetLimitedExtents(), PointDouble(16, 30)) << "a maximum by reference gives the present size";
}

TEST_F(ControlLayoutPropagation, DockedChildrenKeepTheirPlaceWhenTheParentScrolls)
{
    const RCPtr<LControl> docked = Make("docked", mTop);
    const RCPtr<LControl> after = Make("after", mTop);
    // The last argument docks the child: its place then holds against the visible area, not
    // against the scrolled content.
    EXPECT_EQ(docked->SetPlacement(0, Position(kClient, 0, 10), Size(kSelf, 0, 20), true), S_OK);
    EXPECT_EQ(after->SetPlacement(0, Position(kNamedPosition, 1, 0, 0, "docked"), Size(kSelf, 0, 5)), S_OK);

    // The offset is rounded to whole pixels with halves going away from zero, and the rounded
    // value is returned. The docked child's rectangle is moved by the same 31, from 10 to 41, so
    // that it shows at 10 once the scrolling is taken off.
    EXPECT_EQ(mTop->SetScrollOffset(PointDouble(30.5, -0.5)), PointDouble(31, -1));
    EXPECT_EQ(docked->GetRect().x, 41) << "10 on the screen";
    EXPECT_EQ(mFixed->GetRect().x, 0) << "scrolls with the content";
    // A position after a docked sibling is taken from where it shows.
    EXPECT_EQ(after->GetRect().x, 30);
    // 31.4 and -1.4 round to the offset that is already set.
    EXPECT_EQ(mTop->SetScrollOffset(PointDouble(31.4, -1.4)), PointDouble(31, -1));
    EXPECT_EQ(mTop->SetScrollOffset(PointDouble(0, 0)), PointDouble(0, 0));
    EXPECT_EQ(docked->GetRect().x, 10);
}

TEST(ControlLayoutPlacement, PlacementsAreStoredUnscaledAndReadAtDisplayScale)
{
    // 144 DPI gives scale 1.5.
    const RCPtr<LRootWindow> window(new LRootWindow(ConstRCPtr<IWindowOSServices>(new FakeWindowServices(144))));
    window->SetClientRect(RectLong(0, 0, 640, 480));
    const RCPtr<LControl> top = Make("top");
    ASSERT_EQ(top->SetRootWindow(window), S_OK);
    const RCPtr<LControl> child = Make("child", top);
    ASSERT_EQ(top->GetScaleFactor(), 1.5);

    // The arguments are in display pixels and are divided by the scale for storing: 30 becomes 20
    // and 60 becomes 40. Layout and GetPlacement multiply again, so the caller gets back what it
    // passed in, while direct writes to the descriptor must use unscaled values.
    EXPECT_EQ(child->SetPlacement(0, Position(kClient, 0, 30), Size(kSelf, 0, 60)), S_OK);
    EXPECT_EQ(child->GetLayout()->xPosition.absOffset, 20);
    EXPECT_EQ(child->GetLayout()->xSize.absOffset, 40);
    EXPECT_EQ(child->GetRect().x, 30);
    EXPECT_EQ(child->GetRect().width, 60);
    LayoutAxisPosition position;
    LayoutAxisValue size;
    EXPECT_EQ(child->GetPlacement(0, position, size), S_OK);
    EXPECT_EQ(position.absOffset, 30);
    EXPECT_EQ(size.absOffset, 60);

    // The limits read back unscaled, so at this scale they differ from the given ones.
    EXPECT_EQ(child->SetMinMaxSize(1, Limit(false, 0, 75), Limit(false, 0, 0)), S_FALSE);
    EXPECT_EQ(child->GetLayout()->yMinSize.absOffset, 50);
    // The default height of 40 is 60 at this scale; the stored minimum of 50 is 75 and wins.
    EXPECT_EQ(child->GetRect().height, 75);

    Layout(top).scaled = false;
    EXPECT_EQ(child->GetScaleFactor(), 1.0) << "an ancestor that does not scale";
    // With true the ancestors are asked as well, and one that does not scale is enough for a no.
    // With false the control's own flag alone counts.
    EXPECT_FALSE(child->IsScalingEnabled(true));
    EXPECT_TRUE(child->IsScalingEnabled(false));

    LayoutAxisLimit minimum;
    LayoutAxisLimit maximum;
    // Axes other than 0 and 1 are refused by the getters and the setters alike, below the range as
    // well as above it.
    EXPECT_EQ(child->GetPlacement(2, position, size), E_INVALIDARG);
    EXPECT_EQ(child->SetPlacement(-1, position, size), E_INVALIDARG);
    EXPECT_EQ(child->GetMinMaxSize(2, minimum, maximum), E_INVALIDARG);
    EXPECT_EQ(child->SetMinMaxSize(2, minimum, maximum), E_INVALIDARG);
    window->ProcessPendingLayouts(INT32_MAX); // queued layouts hold their controls
    top->ReleaseCircularReferences();
}

TEST(ControlLayoutText, ALabelThatMayExpandGrowsToItsText)
{
    const RCPtr<Testing::FakeRenderer> renderer(new Testing::FakeRenderer());
    // Layout has no drawing surface of its own to measure text with, so the fake renderer is put
    // in place for the length of this scope. It is declared after the renderer and therefore ends
    // before it.
    const Testing::MeasurementRendererScope scope(renderer);
    struct Case {
        const char* what;
        std::int32_t overflowX;
        std::int32_t overflowY;
        double maximumWidth;
        double width;
        double height;
    };
    // "wide text here" measures 140 (10 per character) in lines 16 high; the
    // label box is 8 narrower than the control, which is 50 x 10 by itself.
    const Case cases[] = {
        {"clipped text leaves the size", 0, 0, 0, 50, 10},
        {"expand: one line, as wide as the text", 1, 1, 0, 148, 16},
        {"expand stops at a maximum and wraps", 1, 1, 100, 100, 32},
        {"wrap grows the height only", 0, 2, 0, 50, 48},
    };
    for (const Case& c : cases) {
        const RCPtr<LControl> top = Make("top");
        const RCPtr<LControl> label = Make("label", top);
        label->AddLook(LabelLook());
        label->SetCurrentLook(0);
        label->SetLookFont(Testing::TestFont(), 0);
        label->SetTextOverflow(c.overflowX, c.overflowY);
        // The wrap flag belongs to the look's text and is set here by hand to agree with the
        // overflow mode. In the row that expands up to a maximum it is false, and the text still
        // wraps once the width is used up.
        label->GetLook(0)->GetLabelText()->wrap = c.overflowX == 2 || c.overflowY == 2;
        label->SetText(WString(u"wide text here"));
        Layout(label).xMaxSize = Limit(false, 0, c.maximumWidth);
        Layout(label).ySize = Size(kSelf, 0, 10);
        // Placed last, since this call runs the layout that takes in the limits, the height and
        // the text set before it.
        EXPECT_EQ(label->SetPlacement(0, Position(kClient, 0, 0), Size(kSelf, 0, 50)), S_OK) << c.what;
        EXPECT_EQ(label->GetRect().width, c.width) << c.what;
        EXPECT_EQ(label->GetRect().height, c.height) << c.what;
        // Sized by itself at 0 the label still needs its text's room.
        EXPECT_EQ(label->GetExtent(0),
                  c.overflowX == 1 ? std::min(148.0, c.maximumWidth > 0 ? c.maximumWidth : 148.0) : 0.0)
            << c.what;
        EXPECT_EQ(label->GetRect().width, c.width) << c.what << ": laid out as before";
        top->ReleaseCircularReferences();
    }
}

// Only the width decides. The wrapped row makes three lines in a control 40 high, more than fit at
// 16 each, and is still not clipped.
TEST(ControlLabelText, TheTextIsClippedWhenALineAsDrawnIsWiderThanTheBox)
{
    const RCPtr<Testing::FakeRenderer> renderer(new Testing::FakeRenderer());
    const Testing::MeasurementRendererScope scope(renderer);
    // 10 pixels per character; the label box is 8 narrower than the control.
    struct Case {
        const char* what;
        const char16_t* text;
        bool wrap;
        double width;
        bool clipped;
    };
    // A control 50 wide has a box of 42: "wide" takes 40 and fits, "wide text" takes 90 and does
    // not. Each paragraph is judged by itself, so one line that is too long is enough. At a width
    // of 13 the box has 5, less than one character, and wrapping cannot help.
    const Case cases[] = {
        {"one line wider than the box", u"wide text here", false, 50, true},
        {"one line that fits", u"wide", false, 50, false},
        {"the second paragraph is too wide", u"wide\nwide text", false, 50, true},
        {"wrapped: every line fits", u"wide text here", true, 50, false},
        {"wrapped into a box narrower than a character", u"ab", true, 13, true},
        {"no text", u"", false, 50, false},
    };
    for (const Case& c : cases) {
        const RCPtr<LControl> label = Make("label");
        label->AddLook(LabelLook());
        label->SetCurrentLook(0);
        label->SetLookFont(Testing::TestFont(), 0);
        label->GetLook(0)->GetLabelText()->wrap = c.wrap;
        label->SetText(WString(c.text));
        label->SetRect(RectDouble(0, 0, c.width, 40));
        EXPECT_EQ(label->IsLabelTextClipped(), c.clipped) << c.what;
        label->ReleaseCircularReferences();
    }
    const RCPtr<LControl> bare = Make("bare");
    bare->SetText(WString(u"text"));
    EXPECT_FALSE(bare->IsLabelTextClipped()) << "no look";
}

TEST(ControlLayoutTimed, AnAxisExpandsAndCollapsesAPixelPerMillisecondUntilItsLimit)
{
    Testing::TestApplication application;
    // The application's clock is set by hand in milliseconds, so the steps do not depend on real
    // time.
    application.now = 1000;
    const RCPtr<LControl> top = Make("top");
    const RCPtr<LControl> panel = Make("panel", top);
    EXPECT_EQ(panel->SetMinMaxSize(0, Limit(false, 0, 10), Limit(false, 0, 50)), S_OK);
    EXPECT_EQ(panel->SetPlacement(0, Position(kClient, 0, 0), Size(kSelf, 0, 20)), S_OK);

    // The first call asks for idle time and a second one on the same axis changes nothing, so the
    // count stays at 1. Each request has to be given back when the resize ends, which the checks
    // for 0 below confirm.
    EXPECT_EQ(panel->BeginExpand(0), S_OK);
    EXPECT_EQ(panel->BeginExpand(0), S_FALSE);
    EXPECT_EQ(panel->GetIdleRequestCount(), 1);
    struct Step {
        std::uint32_t advance;
        double width;
        bool running;
    };
    // Each step adds the milliseconds since the last one as pixels: 20, 30, 45, and then 55 cut to
    // the maximum of 50. Reaching the limit does not end the resize; the next step, which finds no
    // room left, does. The first step has no time behind it and must not end it either.
    const Step expand[] = {{0, 20, true}, {10, 30, true}, {15, 45, true}, {10, 50, true}, {5, 50, false}};
    for (const Step& step : expand) {
        application.now += step.advance;
        panel->StepTimedResize();
        EXPECT_EQ(panel->GetRect().width, step.width) << step.advance;
        EXPECT_EQ(panel->IsExpanding(0), step.running) << step.advance;
    }
    EXPECT_EQ(panel->GetIdleRequestCount(), 0);

    EXPECT_EQ(panel->BeginCollapse(0), S_OK);
    // Collapsing mirrors this: 50 - 30 is 20, another 30 would give -10 and stops at the minimum
    // of 10, and the step after that ends it.
    const Step collapse[] = {{30, 20, true}, {30, 10, true}, {1, 10, false}};
    for (const Step& step : collapse) {
        application.now += step.advance;
        panel->StepTimedResize();
        EXPECT_EQ(panel->GetRect().width, step.width) << step.advance;
        EXPECT_EQ(panel->IsCollapsing(0), step.running) << step.advance;
    }
    EXPECT_EQ(panel->GetIdleRequestCount(), 0);

    // Turning round keeps one idle request.
    EXPECT_EQ(panel->BeginExpand(0), S_OK);
    EXPECT_EQ(panel->BeginCollapse(0), S_OK);
    EXPECT_FALSE(panel->IsExpanding(0));
    EXPECT_EQ(panel->GetIdleRequestCount(), 1);

    // A top control without a root window cannot lay out: its expansion
    // ends on the first tick instead of asking for idle time forever.
    Layout(top).xMaxSize = Limit(false, 0, 50);
    EXPECT_EQ(top->BeginExpand(0), S_OK);
    application.now += 5;
    top->StepTimedResize();
    EXPECT_FALSE(top->IsExpanding(0));
    EXPECT_EQ(top->GetIdleRequestCount(), 0);
    top->ReleaseCircularReferences();
}

// A timed resize needs a fixed goal. Expanding requires a maximum of its own above 0 and
// collapsing a minimum of its own, on an axis whose size refers to the control itself. A refused
// call leaves no idle request behind.
TEST(ControlLayoutTimed, OnlyAnAxisSizedByItselfWithItsOwnLimitsIsTimed)
{
    const RCPtr<LControl> top = Make("top");
    const RCPtr<LControl> panel = Make("panel", top);
    EXPECT_EQ(panel->BeginExpand(2), E_FAIL);
    EXPECT_EQ(panel->BeginCollapse(-1), E_FAIL);
    Layout(panel).xMaxSize = Limit(false, 0, 0);
    EXPECT_EQ(panel->BeginExpand(0), E_FAIL) << "a maximum of 0 is none";
    Layout(panel).xMinSize = Limit(true, 1, 0, "Children");
    EXPECT_EQ(panel->BeginCollapse(0), E_FAIL);
    // A valid maximum is put in place first, so the refusal that follows can come from the size's
    // reference alone.
    Layout(panel).xMaxSize = Limit(false, 0, 50);
    Layout(panel).xSize = Size(kClient, 1, 0);
    EXPECT_EQ(panel->BeginExpand(0), E_FAIL) << "sized by the client area";
    EXPECT_EQ(panel->GetIdleRequestCount(), 0);
    top->ReleaseCircularReferences();
}

TEST(ControlLayoutInitialWindow, AWindowIsPlacedOnTheScreenAgainstTheActiveWindow)
{
    RCPtr<LLayoutDescriptor> layout(new LLayoutDescriptor());
    layout->xPosition = Position(kClient, 0.5f, 0, 0.5f);
    layout->xSize = Size(kSelf, 0, 100);
    layout->yPosition = Position(kNamedPosition, 0, 4, 0, "pointer");
    layout->ySize = Size(kSelf, 0, 20);
    // Filled with values no layout would give, so the check after the two failures shows that
    // neither of them wrote to it.
    RectLong rect(1, 2, 3, 4);
    EXPECT_EQ(LControlFactory::ComputeInitialWindowRect(layout, rect), E_FAIL) << "no application";

    Testing::TestApplication application;
    EXPECT_EQ(LControlFactory::ComputeInitialWindowRect(layout, rect), E_FAIL) << "no root window";
    EXPECT_EQ(rect, RectLong(1, 2, 3, 4));

    struct Case {
        std::uint32_t dpi;
        RectLong expected;
    };
    // The window's client area (640 x 480) lies at (100, 50) on the screen;
    // the pointer at (10, 20) in it.
    const Case cases[] = {
        {96, RectLong(100 + 270, 50 + 24, 100, 20)},
        {144, RectLong(100 + 245, 50 + 26, 150, 30)},
    };
    for (const Case& c : cases) {
        // The inactive window is added first, so the result shows that the active window is chosen
        // and not the first in the list.
        const RCPtr<LRootWindow> other(new LRootWindow());
        const RCPtr<LRootWindow> window(new LRootWindow(ConstRCPtr<IWindowOSServices>(new FakeWindowServices(c.dpi))));
        application.AddRootWindow(other);
        application.AddRootWindow(window);
        application.active.insert(window.Get());
        application.pointers[window.Get()] = PointLong(10, 20);
        ASSERT_EQ(LControlFactory::ComputeInitialWindowRect(layout, rect), S_OK) << c.dpi;
        EXPECT_EQ(rect, c.expected) << c.dpi;
        EXPECT_EQ(window->GetClientRect(), RectLong(100, 50, 640, 480)) << "refreshed from the window";
        // Both windows and the active set are cleared, so the next DPI starts with nothing left
        // over from this one.
        application.RemoveRootWindow(window);
        application.RemoveRootWindow(other);
        application.active.clear();
    }
    EXPECT_EQ(LControlFactory::ComputeInitialWindowRect(nullptr, rect), E_FAIL);
}

} // namespace
} // namespace ZEK

namespace ZEK {
namespace {

std::string Utf8(const WString& text)
{
    return std::string(AString(text).GetString());
}

// Counts the fonts it was told of.
class FontWatcher : public LControl {
public:
    using LControl::LControl;
    void OnFontChanged() override { ++changes; }
    int changes = 0;
};

std::string FontText(const ConstRCPtr<LFont>& font)
{
    // A control without a font reads as "none", which keeps the comparison from touching a null
    // pointer. Family, size and style are joined in one string, and %g prints whole sizes without
    // decimals, as in "Serif 20 1".
    if (!font) {
        return "none";
    }
    char text[96];
    std::snprintf(text, sizeof text, "%s %g %d", Utf8(font->GetFamily()).c_str(), static_cast<double>(font->GetSize()),
                  static_cast<int>(font->GetStyle()));
    return text;
}

// A window at 192 DPI (scale 2) whose root control "top" has the font
// "Serif" 10 (20 at that scale), bold, and a child with a label look.
class ControlFonts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The size of 11 differs from the 9 points a control falls back to without inheritance, so
        // the expected 18 at scale 2 cannot come from here; face and style do.
        mServices.defaultFont = {WString(u"AppFace"), 11.0f, 4};
        mWindow = new LRootWindow(ConstRCPtr<IWindowOSServices>(new FakeWindowServices(192)));
        mTop = Make("top");
        ASSERT_EQ(mTop->SetRootWindow(mWindow), S_OK);
        mChild = new FontWatcher(mTop, WString(u"child"));
        // The child needs a look with a label text, since the tests also check that a new font
        // reaches the look.
        mChild->AddLook(LabelLook());
        mChild->SetCurrentLook(0);
        EXPECT_EQ(mTop->SetFont(WString(u"Serif"), 10.0f, 1, false), S_OK);
        // Runs the layouts queued by the setup, so that later counts of pending layouts begin at
        // 0.
        mWindow->ProcessPendingLayouts(INT32_MAX);
    }
    void TearDown() override
    {
        // Queued layouts hold their controls.
        mWindow->ProcessPendingLayouts(INT32_MAX);
        mTop->ReleaseCircularReferences();
    }

    // The application's default font.
    Testing::StandInApplicationServices mServices;
    // The window and the controls are declared after the services and so are destroyed before
    // them.
    RCPtr<LRootWindow> mWindow;
    RCPtr<LControl> mTop;
    RCPtr<FontWatcher> mChild;
};

TEST_F(ControlFonts, AFontTakesWhatItLeavesOpenFromItsBase)
{
    ASSERT_EQ(FontText(mTop->GetFont()), "Serif 20 1");
    const char16_t* const kDefault = LControl::kDefaultFontFamily;
    const struct {
        const char* what;
        bool inherits;
        const char16_t* family;
        float size;
        std::int32_t style;
        bool relative;
        const char* font;
    } cases[] = {
        {"everything inherited", true, kDefault, 0, -1, false, "Serif 20 1"},
        {"absolute values at the window's scale", true, u"Mono", 12, 2, false, "Mono 24 2"},
        {"a relative size multiplies the parent's", true, kDefault, 1.5f, -1, true, "Serif 30 1"},
        {"relative with size 0 is the parent's size", true, kDefault, 0, 0, true, "Serif 20 0"},
        {"a size below 0 is the parent's size", true, u"Mono", -3, -1, false, "Mono 20 1"},
        {"without inheritance: the application's face at 9 points", false, kDefault, 0, -1, false, "AppFace 18 4"},
        {"without inheritance, relative", false, kDefault, 2, 0, true, "AppFace 36 0"},
    };
    for (const auto& c : cases) {
        mChild->SetFontInherits(c.inherits);
        const int before = mChild->changes;
        const ZEKRESULT first = mChild->SetFont(WString(c.family), c.size, c.style, c.relative);
        EXPECT_EQ(FontText(mChild->GetFont()), c.font) << c.what;
        EXPECT_EQ(FontText(mChild->GetLook(0)->GetLabelText()->font), c.font) << c.what << ": the look's font";
        // S_OK has to go together with exactly one call of OnFontChanged. The repeated call below
        // has the same settings and must find nothing to change.
        EXPECT_EQ(first == S_OK, mChild->changes == before + 1) << c.what;
        EXPECT_EQ(mChild->SetFont(WString(c.family), c.size, c.style, c.relative), S_FALSE) << c.what << ": again";
    }
    EXPECT_EQ(mChild->SetFont(WString(u"Mono"), std::numeric_limits<float>::infinity(), 0, false), E_INVALIDARG);
    // 1e38 is itself a valid float, but 20 times as much is beyond the type's range, so the
    // product has to be checked and not just the argument.
    EXPECT_EQ(mChild->SetFont(WString(u"Mono"), 1e38f, 0, true), E_INVALIDARG) << "a size that overflows";
}

TEST_F(ControlFonts, ChildrenFollowTheirParentsNewFontByTheirOwnSettings)
{
    mChild->SetFontInherits(true);
    const RCPtr<LControl> fixed = Make("fixed", mTop);
    fixed->SetFontInherits(true);
    ASSERT_EQ(mChild->SetFont(WString(LControl::kDefaultFontFamily), 1.5f, -1, true), S_OK);
    ASSERT_EQ(fixed->SetFont(WString(u"Mono"), 8, 2, false), S_OK);
    const RCPtr<LControl> grandchild = Make("grandchild", fixed);
    grandchild->SetFontInherits(true);
    ASSERT_EQ(grandchild->SetFont(WString(LControl::kDefaultFontFamily), 0, -1, false), S_OK);
    mWindow->ProcessPendingLayouts(INT32_MAX);

    // The new font is 12 points, 24 at this scale. It passes down the tree, and each child
    // combines it with its own stored settings rather than taking it over.
    ASSERT_EQ(mTop->SetFont(WString(u"Sans"), 12, -1, false), S_OK);
    EXPECT_EQ(FontText(mTop->GetFont()), "Sans 24 4") << "style -1 without inheritance: the application's style";
    EXPECT_EQ(FontText(mChild->GetFont()), "Sans 36 4") << "1.5 times the new font";
    EXPECT_EQ(FontText(fixed->GetFont()), "Mono 16 2") << "its own absolute values";
    EXPECT_EQ(FontText(grandchild->GetFont()), "Mono 16 2");

    // A new parent font that an unchanged child passes on.
    fixed->SetFontInherits(false);
    // The settings of "fixed" leave nothing open, so its font is the same without inheritance.
    // ApplyFont must still go on to the children, since one of them may have changed its own
    // settings, as the next lines check.
    ASSERT_EQ(fixed->ApplyFont(), S_OK);
    EXPECT_EQ(FontText(fixed->GetFont()), "Mono 16 2");
    grandchild->SetFontInherits(false);
    ASSERT_EQ(fixed->ApplyFont(), S_OK);
    EXPECT_EQ(FontText(grandchild->GetFont()), "AppFace 18 4") << "reached through its unchanged parent";
}

TEST_F(ControlFonts, AScaleChangeScalesTheSubtreeAndDefersTheLayouts)
{
    const RCPtr<LControl> grandchild = Make("grandchild", mChild);
    grandchild->SetFontInherits(true);
    ASSERT_EQ(grandchild->SetFont(WString(u"Mono"), 5, 0, false), S_OK);
    mChild->SetFontInherits(true);
    ASSERT_EQ(mChild->SetFont(WString(LControl::kDefaultFontFamily), 0, -1, false), S_OK);
    mWindow->ProcessPendingLayouts(INT32_MAX);
    // The count must be 0 here for the 3 below to be the layouts of the scale change alone.
    ASSERT_EQ(mWindow->GetPendingLayoutCount(), 0u);

    // The arguments are the old and the new scale. Fonts are worked out again from the stored
    // point sizes: 10 becomes 40, the inheriting child follows, and the grandchild's own 5 becomes
    // 20.
    EXPECT_EQ(mTop->ScaleFont(2.0f, 4.0f), S_OK);
    EXPECT_EQ(FontText(mTop->GetFont()), "Serif 40 1");
    EXPECT_EQ(FontText(mChild->GetFont()), "Serif 40 1");
    EXPECT_EQ(FontText(mChild->GetLook(0)->GetLabelText()->font), "Serif 40 1");
    EXPECT_EQ(FontText(grandchild->GetFont()), "Mono 20 0");
    EXPECT_EQ(mWindow->GetPendingLayoutCount(), 3u) << "one deferred layout per control";
    EXPECT_EQ(mWindow->ProcessPendingLayouts(INT32_MAX), 3);

    // A scale of 0 or one that is not a number is refused before anything changes; the fonts stay
    // and no layout is queued.
    EXPECT_EQ(mTop->ScaleFont(0.0f, 2.0f), E_INVALIDARG);
    EXPECT_EQ(mTop->ScaleFont(2.0f, std::numeric_limits<float>::quiet_NaN()), E_INVALIDARG);
    EXPECT_EQ(FontText(mTop->GetFont()), "Serif 40 1");
    EXPECT_EQ(mWindow->GetPendingLayoutCount(), 0u);

    // Without a root window the layouts run at once.
    const RCPtr<LControl> loose = Make("loose");
    const RCPtr<LControl> part = Make("part", loose);
    // Written straight into the descriptor, so the width remains 0 until a layout runs. ScaleFont
    // then brings it to 30, not 60: its arguments apply to the fonts, while the layout uses the
    // control's own scale.
    Layout(part).xSize = Size(kSelf, 0, 30);
    EXPECT_EQ(part->GetRect().width, 0);
    EXPECT_EQ(loose->ScaleFont(1.0f, 2.0f), S_OK);
    EXPECT_EQ(part->GetRect().width, 30);
    loose->ReleaseCircularReferences();
}

TEST_F(ControlFonts, AParentSizedByItsChildrenWaitsForTheIdlePassInsideAWindow)
{
    const RCPtr<LControl> content = Make("content", mChild);
    EXPECT_EQ(mChild->SetMinMaxSize(0, Limit(true, 1, 0, "Children"), Limit(false, 0, 0)), S_OK);
    mWindow->ProcessPendingLayouts(INT32_MAX);
    // Placements are given in display pixels, so the far edge is 5 + 70 = 75 in spite of the
    // window's scale of 2.
    EXPECT_EQ(content->SetPlacement(0, Position(kClient, 0, 5), Size(kSelf, 0, 70)), S_OK);
    EXPECT_NE(mChild->GetRect().width, 75) << "not yet";
    // At least one, because the change may queue more than the parent's layout; what matters is
    // that the parent is waiting.
    EXPECT_GE(mWindow->GetPendingLayoutCount(), 1u);
    mWindow->ProcessPendingLayouts(INT32_MAX);
    EXPECT_EQ(mChild->GetRect().width, 75) << "the child's far edge";
}

TEST(ControlLayoutTree, DescendantsAreCollectedDepthFirst)
{
    const RCPtr<LControl> top = Make("top");
    const RCPtr<LControl> a = Make("a", top);
    Make("a1", a);
    Make("a2", a);
    const RCPtr<LControl> b = Make("b", top);
    Make("b1", b);
    // The list starts with the top control because CollectDescendants appends to what is there and
    // leaves out the control it is called on. Its result counts the 5 it added, not the 6 in the
    // list.
    std::vector<RCPtr<LControl>> all{top};
    EXPECT_EQ(top->CollectDescendants(all), 5u);
    std::string names;
    for (const RCPtr<LControl>& c : all) {
        names += Utf8(c->GetName()) + " ";
    }
    EXPECT_EQ(names, "top a a1 a2 b b1 ");
    top->ReleaseCircularReferences();
}

} // namespace
} // namespace ZEK
