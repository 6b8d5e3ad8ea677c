// The graph built from a skin: the point template kept instead of built, the
// skin's other children refused, points styled from the template keeping
// their own place, the lines between the points from each graph's own
// template, and the notification and the repaint of the whole graph when a
// point moves or anything else the lines depend on changes.
#include "ZEKFramework/Controls/Graph.h"

#include "SkinnedWindow.h"
#include "Support/FakeRenderer.h"
#include "Support/NotificationRecorder.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ZEK {
namespace {

using Testing::Narrow;
using Testing::SkinText::Child;
using Testing::SkinText::Class;
using Testing::SkinText::Looks;
using Testing::SkinText::Ref;

// Records each line as "x0,y0-x1,y1".
class LineRenderer : public Testing::FakeRenderer {
public:
    void DrawLine(const PointFloat& from, const PointFloat& to, const ColorT<float>&, float width) override
    {
        lines += (lines.empty() ? "" : " ") + std::to_string(static_cast<int>(from.x)) + "," +
                 std::to_string(static_cast<int>(from.y)) + "-" + std::to_string(static_cast<int>(to.x)) + "," +
                 std::to_string(static_cast<int>(to.y));
        lastWidth = width;
    }
    std::string lines;
    float lastWidth = 0.0f;
};

// "MOVED(name)" per moved point.
class MoveLog : public Testing::NotificationRecorder {
protected:
    std::string Describe(const ConstRCPtr<LNotificationDistributor>&, const LNotification& notification) override
    {
        const auto point = ConstRCPtr<LControl>::DynamicCast(notification.GetData());
        return "MOVED(" + (point ? Narrow(point->GetName()) : std::string("?")) + ")";
    }
};

// A point template size x size anchored at anchor on both axes.
std::string Template(int size, double anchor)
{
    const std::string axis = Testing::SkinText::Axis(Ref("client", 0, 0, anchor), Ref("self", 0, size));
    return Child("pointTemplate", "Framework.Panel", axis, axis, -1);
}

class GraphTest : public Testing::SkinnedWindow {
protected:
    void SetUp() override
    {
        Build(Class("Framework.Panel", Looks(1)) + ", " +
                  Class("Framework.Graph", Looks(1),
                        Template(10, 0.5) + ", " + Testing::SkinText::Fixed("stray", "Framework.Panel", 0, 0, 5, 5)) +
                  ", " + Class("Framework.Graph", Looks(1), Template(20, 0.0), "Corner"),
              Testing::SkinText::Fixed("graph", "Framework.Graph", 0, 0, 200, 200) + ", " +
                  Testing::SkinText::Fixed("corner", "Framework.Graph", 200, 0, 200, 200, 0, "Corner"));
        graph = Find<LGraph>("graph");
        ASSERT_TRUE(graph);
    }
    void TearDown() override
    {
        graph = nullptr;
        Testing::SkinnedWindow::TearDown();
    }

    // A new control named name at x, y of its own layout, added as a point.
    RCPtr<LControl> Point(LGraph& to, const char16_t* name, double x, double y)
    {
        const RCPtr<LControl> point(new LControl(WString(name)));
        for (std::int32_t axis = 0; axis < 2; ++axis) {
            LayoutAxisPosition position;
            LayoutAxisValue size;
            point->GetPlacement(axis, position, size);
            position.absOffset = axis == 0 ? x : y;
            size.referenceKind = kLayoutReferenceSelf;
            size.absOffset = 6;
            point->SetPlacement(axis, position, size);
        }
        EXPECT_EQ(to.AddPoint(point), S_OK);
        return point;
    }
    // Empties the window's invalid region.
    void Painted()
    {
        mWindow->ProcessIdle(true);
        mWindow->TakeInvalidRegion();
    }
    // The parts of the graph's area (window coordinates) that the window was
    // not asked to repaint since Painted(), as "left,top-right,bottom"
    // rectangles; empty when the whole graph repaints.
    std::string NotRepainted()
    {
        RectList missing;
        missing.AddRect({0, 0, 200, 200});
        missing.Subtract(mWindow->TakeInvalidRegion());
        std::string text;
        for (const RectList::Rect& r : missing) {
            text += (text.empty() ? "" : " ") + std::to_string(r.left) + "," + std::to_string(r.top) + "-" +
                    std::to_string(r.right) + "," + std::to_string(r.bottom);
        }
        return text;
    }
    static std::string Lines(LGraph& g)
    {
        const RCPtr<LineRenderer> renderer(new LineRenderer());
        g.OnPaintUnderChildren(renderer);
        return renderer->lines;
    }

    RCPtr<LGraph> graph;
};

TEST_F(GraphTest, TheSkinsTemplateIsKeptAndNothingElseBuilt)
{
    EXPECT_EQ(graph->GetChildCount(), 0u);
    ASSERT_TRUE(graph->GetPointTemplate());
    EXPECT_EQ(Narrow(graph->GetPointTemplate()->GetName()), "pointTemplate");
    EXPECT_TRUE(graph->GetPoints().empty());
}

TEST_F(GraphTest, PointsTakeTheTemplatesLooksAndKeepTheirPlace)
{
    const RCPtr<LControl> a = Point(*graph, u"a", 20, 30);
    EXPECT_EQ(a->GetParent().Get(), graph.Get());
    EXPECT_EQ(a->GetLookCount(), 1u) << "the template's look list";
    EXPECT_EQ(a->GetRect().x, 20);
    EXPECT_EQ(a->GetRect().y, 30);
    EXPECT_EQ(a->GetRect().width, 6);
    // A second point of the same name is refused.
    const RCPtr<LControl> twin(new LControl(WString(u"a")));
    EXPECT_TRUE(FAILED(graph->AddPoint(twin)));
    EXPECT_EQ(graph->GetPoints().size(), 1u);
    EXPECT_EQ(graph->AddPoint(nullptr), E_INVALIDARG);
}

TEST_F(GraphTest, LinesJoinThePointsInOrder)
{
    Point(*graph, u"a", 20, 30);
    EXPECT_EQ(Lines(*graph), "") << "one point draws nothing";
    Point(*graph, u"b", 60, 30);
    const RCPtr<LControl> c = Point(*graph, u"c", 60, 80);
    // The template anchors its 10 pixels at the middle: lines meet 5 in.
    EXPECT_EQ(Lines(*graph), "25,35-65,35 65,35-65,85");
    graph->SetLineWidth(3.0f);
    graph->SetLinesShown(false);
    EXPECT_EQ(Lines(*graph), "");
    graph->SetLinesShown(true);
    // A point that leaves the graph leaves its lines.
    c->Detach();
    EXPECT_EQ(Lines(*graph), "25,35-65,35");
}

TEST_F(GraphTest, EachGraphMeasuresItsOwnTemplate)
{
    const RCPtr<LGraph> corner = Find<LGraph>("corner");
    ASSERT_TRUE(corner);
    Point(*graph, u"a", 20, 30);
    Point(*graph, u"b", 60, 30);
    Point(*corner, u"a", 20, 30);
    Point(*corner, u"b", 60, 30);
    EXPECT_EQ(Lines(*graph), "25,35-65,35");
    EXPECT_EQ(graph->GetAnchorOffset(), PointDouble(5, 5));
    // Anchored at the corner: the lines meet at the points' origins.
    EXPECT_EQ(Lines(*corner), "20,30-60,30");
    EXPECT_EQ(corner->GetAnchorOffset(), PointDouble(0, 0));
}

TEST_F(GraphTest, ASkinAppliedAgainKeepsThePointsAndTakesTheNewTemplate)
{
    Point(*graph, u"a", 20, 30);
    Point(*graph, u"b", 60, 30);
    EXPECT_EQ(Lines(*graph), "25,35-65,35");
    // The corner graph's skin: a template anchored at its top left.
    const RCPtr<LGraph> corner = Find<LGraph>("corner");
    ASSERT_TRUE(corner);
    ASSERT_EQ(graph->CreateFromDescriptor(corner->GetDescriptor()), S_OK);
    EXPECT_EQ(graph->GetPointTemplate().Get(), corner->GetPointTemplate().Get());
    ASSERT_EQ(graph->GetPoints().size(), 2u);
    EXPECT_EQ(graph->GetChildCount(), 2u);
    EXPECT_EQ(Lines(*graph), "20,30-60,30");
    EXPECT_EQ(graph->GetAnchorOffset(), PointDouble(0, 0));
}

TEST_F(GraphTest, AMovedPointIsAnnouncedAndTheWholeGraphRedrawn)
{
    const RCPtr<LControl> a = Point(*graph, u"a", 20, 30);
    Point(*graph, u"b", 60, 30);
    const RCPtr<MoveLog> log(new MoveLog());
    ASSERT_EQ(graph->RegisterClient(log, u"NID_GRAPH_POINT_MOVED", 0), S_OK);
    Painted();
    LayoutAxisPosition position;
    LayoutAxisValue size;
    a->GetPlacement(0, position, size);
    position.absOffset = 140;
    a->SetPlacement(0, position, size);
    EXPECT_EQ(log->Take(), "MOVED(a)");
    EXPECT_EQ(a->GetRect().x, 140);
    EXPECT_EQ(Lines(*graph), "145,35-65,35");
    // The line to a's old place lies outside both points: only a repaint of
    // the graph takes it away.
    EXPECT_EQ(NotRepainted(), "");
}

TEST_F(GraphTest, EveryChangeOfTheLinesRedrawsTheWholeGraph)
{
    const RCPtr<LControl> a = Point(*graph, u"a", 20, 30);
    Point(*graph, u"b", 60, 30);
    // A child the graph holds without drawing it.
    const RCPtr<LControl> loose(new LControl(WString(u"loose")));
    ASSERT_EQ(graph->AddChild(loose), S_OK);
    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"a point added", [&] { Point(*graph, u"c", 160, 150); }},
        {"a child joins the points", [&] { EXPECT_EQ(graph->AddPoint(loose), S_OK); }},
        {"a point left", [&] { a->Detach(); }},
        {"lines hidden", [&] { graph->SetLinesShown(false); }},
        {"lines shown", [&] { graph->SetLinesShown(true); }},
        {"line colour", [&] { graph->SetLineColor(ColorT<float>(0xFFFF0000u)); }},
        {"line width", [&] { graph->SetLineWidth(3.0f); }},
    };
    for (const auto& c : changes) {
        Painted();
        c.make();
        EXPECT_EQ(NotRepainted(), "") << c.change;
    }
}

} // namespace
} // namespace ZEK
