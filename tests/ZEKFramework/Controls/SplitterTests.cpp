// Splitters built from a skin: a drag resizes the neighbour and the splitter
// follows it, held by the neighbour's and the dependent siblings' minimum and
// maximum sizes, on either axis; the looks of the conditions; and the pull
// back within the limits after the container shrinks.
#include "ZEKFramework/Controls/Splitter.h"

#include "SkinnedWindow.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"

#include <gtest/gtest.h>

#include <string>

namespace ZEK {
namespace {

using Testing::SkinText::Class;
using Testing::SkinText::Looks;
using Testing::SkinText::Ref;

// One axis: position and size (Ref texts) with a minimum and maximum of
// their own.
std::string LimitedAxis(const std::string& position, const std::string& size, int minimum = 0, int maximum = 0)
{
    return R"({"position": )" + position.substr(0, position.size() - 1) + R"(, "docked": false}, "size": )" + size +
           R"(, "minSize": {"reference": "self", "relOffset": 0, "absOffset": )" + std::to_string(minimum) +
           R"(}, "maxSize": {"reference": "self", "relOffset": 0, "absOffset": )" + std::to_string(maximum) + "}}";
}

// A child with layout order order.
std::string SplitterChild(const std::string& name, const std::string& className, const std::string& x,
                          const std::string& y, int order)
{
    return R"({"name": ")" + name + R"(", "class": ")" + className +
           R"(", "skin": "Std", "layout": {"clip": true, "zOrder": 0, "lOrder": )" + std::to_string(order) +
           R"(, "tabStop": 0, "visible": true, "xPlacement": )" + x + R"(, "yPlacement": )" + y + "}}";
}

// The other axis: the whole span of the parent.
const std::string kFull = LimitedAxis(Ref("client", 0, 0, 0), Ref("parent", 1, 0));

// Along axis x (y when alongX is false): a pane length long (from minimum
// to maximum), a splitter 4 long after it, and a pane after the splitter to
// the parent's far edge, at least 100 long.
std::string ThreePanes(const char* splitterClass, bool alongX, int length, int minimum, int maximum)
{
    const auto entry = [&](const std::string& name, const std::string& className, const std::string& along, int order) {
        return SplitterChild(name, className, alongX ? along : kFull, alongX ? kFull : along, order);
    };
    return entry("left", "Framework.Panel",
                 LimitedAxis(Ref("client", 0, 0, 0), Ref("self", 0, length), minimum, maximum), 0) +
           ", " + entry("split", splitterClass, LimitedAxis(Ref("left", 1, 0, 0), Ref("self", 0, 4)), 1) + ", " +
           entry("right", "Framework.Panel", LimitedAxis(Ref("split", 1, 0, 0), Ref("parent", 1, 0), 100), 2);
}

class SplitterTest : public Testing::SkinnedWindow {
protected:
    void SetUp() override
    {
        // "Sized": a pane after the splitter, from 50 to where the splitter
        // starts (sized to its near edge), at least 100 long.
        const std::string sized =
            SplitterChild("left", "Framework.Panel", LimitedAxis(Ref("client", 0, 0, 0), Ref("self", 0, 200), 50),
                          kFull, 0) +
            ", " +
            SplitterChild("split", "Framework.SplitterV", LimitedAxis(Ref("left", 1, 0, 0), Ref("self", 0, 4)), kFull,
                          1) +
            ", " +
            SplitterChild("inner", "Framework.Panel", LimitedAxis(Ref("client", 0, 50, 0), Ref("split", 0, 0), 100),
                          kFull, 2);
        Build(Class("Framework.Panel", Looks(1)) + ", " + Class("Framework.SplitterV", Looks(7)) + ", " +
                  Class("Framework.SplitterH", Looks(7)) + ", " +
                  Class("Framework.Panel", Looks(1), ThreePanes("Framework.SplitterV", true, 200, 50, 300), "Across") +
                  ", " +
                  Class("Framework.Panel", Looks(1), ThreePanes("Framework.SplitterH", false, 100, 50, 130), "Down") +
                  ", " + Class("Framework.Panel", Looks(1), sized, "Sized"),
              Testing::SkinText::Fixed("across", "Framework.Panel", 0, 0, 400, 50, 0, "Across") + ", " +
                  Testing::SkinText::Fixed("down", "Framework.Panel", 0, 50, 50, 250, 0, "Down") + ", " +
                  Testing::SkinText::Fixed("sized", "Framework.Panel", 100, 50, 300, 250, 0, "Sized"));
        across = Find<LControl>("across");
        ASSERT_TRUE(across);
    }
    void BeforeMain() override { mApp->cursors = {{"UI_CURSOR_SIZE_WE", 7}, {"UI_CURSOR_SIZE_NS", 8}}; }
    void TearDown() override
    {
        across = nullptr;
        Testing::SkinnedWindow::TearDown();
    }

    static RCPtr<LControl> In(const RCPtr<LControl>& box, const char16_t* name) { return box->GetChild(WString(name)); }

    // A left drag from a to b (window coordinates), one pixel along first.
    void Drag(const PointLong& a, const PointLong& b)
    {
        PointerTo(a);
        LeftButton(true, a);
        PointerTo(
            PointLong(a.x + (b.x > a.x ? 1 : (b.x < a.x ? -1 : 0)), a.y + (b.y > a.y ? 1 : (b.y < a.y ? -1 : 0))));
        PointerTo(b);
        LeftButton(false, b);
    }
    static double Along(const LControl& c, bool x) { return x ? c.GetRect().x : c.GetRect().y; }
    static double Length(const LControl& c, bool x) { return x ? c.GetRect().width : c.GetRect().height; }

    RCPtr<LControl> across;
};

TEST_F(SplitterTest, ADragResizesTheNeighbourWithinTheLimits)
{
    const struct {
        const char* box;
        bool alongX;
        double start; // the neighbour's length, and the splitter's place
        double boxLength;
        PointLong origin; // the box's place in the window
        std::int32_t by;
        double neighbour;
    } cases[] = {
        {"across", true, 200, 400, {0, 0}, 40, 240},
        // The far pane keeps 100 of its 196.
        {"across", true, 200, 400, {0, 0}, 150, 296},
        {"across", true, 296, 400, {0, 0}, -1, 295},
        // The neighbour keeps its minimum of 50.
        {"across", true, 200, 400, {0, 0}, -180, 50},
        {"down", false, 100, 250, {0, 50}, 20, 120},
        // The neighbour's maximum holds before the far pane's minimum.
        {"down", false, 100, 250, {0, 50}, 80, 130},
        {"down", false, 100, 250, {0, 50}, -80, 50},
        // The pane sized to the splitter's near edge keeps 100 of its 150.
        {"sized", true, 200, 300, {100, 50}, -100, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + std::to_string(c.by));
        const RCPtr<LControl> box = Find<LControl>(c.box);
        ASSERT_TRUE(box);
        const std::int32_t axis = c.alongX ? 0 : 1;
        const RCPtr<LControl> left = In(box, u"left");
        const RCPtr<LControl> split = In(box, u"split");
        // Back to the start.
        LayoutAxisPosition position;
        LayoutAxisValue size;
        left->GetPlacement(axis, position, size);
        size.absOffset = c.start;
        left->SetPlacement(axis, position, size);
        ASSERT_EQ(Along(*split, c.alongX), c.start);
        const std::int32_t grip = static_cast<std::int32_t>(c.start) + 2;
        const PointLong from =
            c.alongX ? PointLong(c.origin.x + grip, c.origin.y + 10) : PointLong(c.origin.x + 10, c.origin.y + grip);
        const PointLong to = c.alongX ? PointLong(from.x + c.by, from.y) : PointLong(from.x, from.y + c.by);
        Drag(from, to);
        EXPECT_EQ(Length(*left, c.alongX), c.neighbour);
        EXPECT_EQ(Along(*split, c.alongX), c.neighbour) << "placed after the neighbour again";
        if (const RCPtr<LControl> right = In(box, u"right")) {
            EXPECT_EQ(Along(*right, c.alongX), c.neighbour + 4);
            EXPECT_EQ(Length(*right, c.alongX), c.boxLength - c.neighbour - 4);
        }
        EXPECT_FALSE(dynamic_cast<LSplitterBase*>(split.Get())->GetNeighbour()) << "kept for one drag only";
        // The layout refers to the neighbour again.
        split->GetPlacement(axis, position, size);
        EXPECT_EQ(Testing::Narrow(position.referenceName), "left");
    }
}

TEST_F(SplitterTest, TheLookFollowsTheConditions)
{
    const struct {
        std::uint32_t conditions;
        bool enabled;
        std::uint32_t look;
    } cases[] = {
        {0, true, 0},
        {LControl::kHover, true, 1},
        {LControl::kHover | LControl::kCapture, true, 0},
        {LControl::kCapture | LControl::kLeftDrag | LControl::kHover, true, 2},
        {LControl::kCapture | LControl::kLeftDrag, true, 1},
        {LControl::kHasFocus, true, 3},
        {LControl::kHasFocus | LControl::kHover, true, 4},
        {LControl::kHasFocus | LControl::kCapture | LControl::kLeftDrag | LControl::kHover, true, 5},
        {LControl::kHasFocus | LControl::kCapture | LControl::kLeftDrag | LControl::kHover, false, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.conditions);
        EXPECT_EQ(LSplitterBase::LookIndexFor(c.conditions, c.enabled), c.look);
    }
    const RCPtr<LControl> split = In(across, u"split");
    split->SetEnabled(false);
    EXPECT_EQ(split->GetFirstWeightedLookIndex(), 6);
    split->SetEnabled(true);
    EXPECT_EQ(split->GetFirstWeightedLookIndex(), 0);
    PointerTo(PointLong(202, 10));
    EXPECT_EQ(split->GetFirstWeightedLookIndex(), 1);
    EXPECT_EQ(dynamic_cast<LSplitterBase*>(split.Get())->GetAxis(), 0);
    EXPECT_EQ(dynamic_cast<LSplitterBase*>(In(Find<LControl>("down"), u"split").Get())->GetAxis(), 1);
}

TEST_F(SplitterTest, ThePointerShowsTheResizeCursorOfTheAxis)
{
    const RCPtr<LControl> v = In(across, u"split");
    const RCPtr<LControl> h = In(Find<LControl>("down"), u"split");
    EXPECT_EQ(v->GetCursorId(), 7u);
    EXPECT_EQ(h->GetCursorId(), 8u);
    PointerTo(PointLong(202, 10));
    EXPECT_EQ(mServices->cursor, 7u);
    PointerTo(PointLong(10, 50 + 102));
    EXPECT_EQ(mServices->cursor, 8u);
}

TEST_F(SplitterTest, AShrunkContainerPullsTheSplitterBackWithinItsLimits)
{
    const RCPtr<LControl> left = In(across, u"left");
    const RCPtr<LControl> split = In(across, u"split");
    const RCPtr<LControl> right = In(across, u"right");
    LayoutAxisPosition position;
    LayoutAxisValue size;
    across->GetPlacement(0, position, size);
    size.absOffset = 250;
    across->SetPlacement(0, position, size);
    mWindow->ProcessIdle(true);
    // The right pane would be 46 long: the left one gives up 54.
    EXPECT_EQ(left->GetRect().width, 146);
    EXPECT_EQ(split->GetRect().x, 146);
    EXPECT_EQ(right->GetRect().x, 150);
    EXPECT_EQ(right->GetRect().width, 100);
}

} // namespace
} // namespace ZEK
