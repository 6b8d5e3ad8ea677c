#include "ZEKFramework/ControlBase/Control.h"

#include "Support/FakeRenderer.h"
#include "Support/FakeWindowServices.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/Factory/SkinTestFolder.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace ZEK {
namespace {

using Testing::FakeFrame;
using Testing::FakeRenderer;
using Testing::Narrow;
using Testing::SkinTestFolder;
using Testing::Wide;

std::string Placement()
{
    return R"({"position": {"anchor": 0, "docked": false, "reference": "parent", "relOffset": 0, "absOffset": 0},
               "size": {"reference": "self", "relOffset": 0, "absOffset": 10},
               "minSize": {"reference": "self", "relOffset": 0, "absOffset": 0},
               "maxSize": {"reference": "self", "relOffset": 0, "absOffset": 0}})";
}

std::string Child(const std::string& name, const std::string& skin, bool clip)
{
    return R"({"name": ")" + name + R"(", "class": "Test.Panel", "skin": ")" + skin + R"(", "layout": {"clip": )" +
           (clip ? "true" : "false") + R"(, "zOrder": 0, "lOrder": 0, "tabStop": 0, "visible": true, "xPlacement": )" +
           Placement() + R"(, "yPlacement": )" + Placement() + "}}";
}

// A top-level "toolTip" panel, and panels of four skins: "Red" (one opaque look), "Clear" (one transparent
// look), "Top" (the red and a blue look, with the children "inner", a
// clipped red panel, and "floating", an unclipped one) and "Framed" (a look
// whose client area is inset by 5 left and right and 3 top and bottom, with
// the clipped red child "row"; the top-level "view" is one).
std::string Description()
{
    return R"({"name": "PaintTest", "locales": [9],
        "colorizers": [{"name": "T.red", "color": "#FF0000FF", "type": "solid"},
                       {"name": "T.blue", "color": "#0000FFFF", "type": "solid"},
                       {"name": "T.none", "color": "#00000000", "type": "solid"}],
        "parts": [{"name": "T.red", "width": 4, "height": 4, "resize": "stretch", "colorizer": "T.red"},
                  {"name": "T.blue", "width": 4, "height": 4, "resize": "stretch", "colorizer": "T.blue"},
                  {"name": "T.none", "width": 4, "height": 4, "resize": "stretch", "colorizer": "T.none"}],
        "looks": [{"name": "T.red", "clientPart": {"name": "T.red", "offsetLeft": 0, "offsetTop": 0,
                   "offsetRight": 0, "offsetBottom": 0}},
                  {"name": "T.blue", "clientPart": {"name": "T.blue", "offsetLeft": 0, "offsetTop": 0,
                   "offsetRight": 0, "offsetBottom": 0}},
                  {"name": "T.none", "clientPart": {"name": "T.none", "offsetLeft": 0, "offsetTop": 0,
                   "offsetRight": 0, "offsetBottom": 0}},
                  {"name": "T.framed", "clientPart": {"name": "T.red", "offsetLeft": 5, "offsetTop": 3,
                   "offsetRight": -5, "offsetBottom": -3}}],
        "controls": [{"class": "Test.Panel", "skin": "Red", "lookList": ["T.red"]},
                     {"class": "Test.Panel", "skin": "Clear", "lookList": ["T.none"]},
                     {"class": "Test.Panel", "skin": "Top", "lookList": ["T.red", "T.blue"], "subControls": [)" +
           Child("inner", "Red", true) + ", " + Child("floating", "Red", false) + ", " + Child("glass", "Clear", true) +
           R"(]},
                     {"class": "Test.Panel", "skin": "Framed", "lookList": ["T.framed"], "subControls": [)" +
           Child("row", "Red", true) + R"(]}],
        "skins": [{"name": "Skin1", "subControls": [)" +
           Child("top", "Top", true) + ", " + Child("toolTip", "Red", false) + ", " + Child("view", "Framed", true) +
           "]}]}";
}

class ControlPaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFolder.Write("Application.dsc", Description());
        mFactory = new LControlFactory(WString(u"PaintTest"));
        ASSERT_GE(mFactory->LoadApplication(mFolder.Folder(), 9), 0);
        mFactory->RegisterControlClass(WString(u"Test.Panel"), &LControl::Create<LControl>);
        mApplication = new Testing::TestApplication(mFactory);
        mTop = ConstCastRCPtr(mFactory->CreateControl(mFactory->FindControlDescriptor(WString(u"top")), nullptr));
        ASSERT_TRUE(mTop);
        mTop->SetRect(RectDouble(0, 0, 100, 100));
        mInner = mTop->GetChild(WString(u"inner"));
        mFloating = mTop->GetChild(WString(u"floating"));
        mGlass = mTop->GetChild(WString(u"glass"));
        ASSERT_TRUE(mInner && mFloating && mGlass);
        mInner->SetRect(RectDouble(10, 10, 20, 20));
        mFloating->SetRect(RectDouble(150, 150, 20, 20));
        mGlass->SetRect(RectDouble(60, 60, 20, 20));
    }
    void TearDown() override { mApplication = nullptr; }

    // The origins of the recorded fills, as "x,y" texts.
    static std::vector<std::string> FillOrigins(const FakeRenderer& renderer)
    {
        std::vector<std::string> origins;
        for (const auto& call : renderer.calls) {
            if (call.op == "FillRect" || call.op == "DrawBitmap") {
                origins.push_back(std::to_string(static_cast<int>(call.origin.x)) + "," +
                                  std::to_string(static_cast<int>(call.origin.y)));
            }
        }
        return origins;
    }

    static RectList Dirty(std::int32_t size)
    {
        RectList dirty;
        dirty.AddRect({0, 0, size, size});
        return dirty;
    }

    SkinTestFolder mFolder;
    RCPtr<LControlFactory> mFactory;
    RCPtr<Testing::TestApplication> mApplication;
    RCPtr<LControl> mTop;
    RCPtr<LControl> mInner;
    RCPtr<LControl> mFloating;
    RCPtr<LControl> mGlass;
};

TEST_F(ControlPaintTest, TwoPassesPaintClippedChildrenWithTheirParentAndUnclippedOnesAfter)
{
    RCPtr<FakeRenderer> renderer(new FakeRenderer());
    FakeFrame frame(renderer);
    std::vector<RCPtr<LControl>> deferred;
    EXPECT_EQ(mTop->Paint(renderer, Dirty(400), deferred, true), E_INVALIDARG);
    EXPECT_TRUE(renderer->calls.empty());

    ASSERT_EQ(mTop->Paint(renderer, Dirty(400), deferred, false), S_OK);
    // The top control (current look only), then its clipped child (the
    // transparent panel has nothing to fill); the unclipped one waits.
    EXPECT_EQ(FillOrigins(*renderer), (std::vector<std::string>{"0,0", "10,10"}));
    ASSERT_EQ(deferred.size(), 1u);
    EXPECT_EQ(deferred[0], mFloating);
    EXPECT_EQ(frame.Context().savedStates.size(), 0u);

    renderer->calls.clear();
    EXPECT_EQ(deferred[0]->Paint(renderer, Dirty(400), deferred, false), E_INVALIDARG);
    EXPECT_EQ(deferred[0]->Paint(renderer, Dirty(400), deferred, true), S_OK);
    EXPECT_EQ(FillOrigins(*renderer), (std::vector<std::string>{"150,150"}));
}

TEST_F(ControlPaintTest, CrossFadedLooksPaintTheChildrenOncePerLook)
{
    mTop->SetLookWeight(0, 0.25f, false);
    mTop->SetLookWeight(1, 0.75f, false);
    RCPtr<FakeRenderer> renderer(new FakeRenderer());
    FakeFrame frame(renderer);
    std::vector<RCPtr<LControl>> deferred;
    ASSERT_EQ(mTop->Paint(renderer, Dirty(400), deferred, false), S_OK);
    EXPECT_EQ(FillOrigins(*renderer), (std::vector<std::string>{"0,0", "0,0", "10,10", "10,10"}));
}

TEST_F(ControlPaintTest, ContentScrolledFurtherThanTheViewStillPaintsWhereItIsShown)
{
    // The child lies where the scroll offset brings it to (10, 10) of the
    // 100 x 100 view, also when a negative offset moves the content right or
    // down, so that the child lies in the first pixels of the view.
    const struct {
        double scrollX;
        double scrollY;
    } cases[] = {{0, 40}, {0, 100}, {0, 240}, {150, 0}, {500, 700}, {-30, 0}, {0, -25}, {-15, -15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.scrollX) + "," + std::to_string(c.scrollY));
        mInner->SetRect(RectDouble(10 + c.scrollX, 10 + c.scrollY, 20, 20));
        mTop->SetScrollOffset(PointDouble(c.scrollX, c.scrollY));
        RCPtr<FakeRenderer> renderer(new FakeRenderer());
        FakeFrame frame(renderer);
        std::vector<RCPtr<LControl>> deferred;
        ASSERT_EQ(mTop->Paint(renderer, Dirty(100), deferred, false), S_OK);
        ASSERT_EQ(FillOrigins(*renderer), (std::vector<std::string>{"0,0", "10,10"}));
        // The child's fill is not cut: its clip holds the child's whole area.
        const RectDouble clip = renderer->CallsOf("FillRect").back().clip;
        EXPECT_LE(clip.x, 0.0);
        EXPECT_LE(clip.y, 0.0);
        EXPECT_GE(clip.x + clip.width, 20.0);
        EXPECT_GE(clip.y + clip.height, 20.0);
    }
}

// A clipped child of a scrolled parent whose client area is inset: the area
// it asks to repaint is its own (grown by a pixel on every side) cut to the
// parent's area where the scroll offset shows it, in window coordinates.
TEST_F(ControlPaintTest, AChildOfAScrolledParentInvalidatesWhereItIsShown)
{
    const RCPtr<Testing::FakeWindowServices> services(new Testing::FakeWindowServices());
    const RCPtr<LRootWindow> window =
        ConstCastRCPtr(LRootWindow::Create(ConstRCPtr<IWindowOSServices>(services.Get())));
    const RCPtr<LControl> view =
        ConstCastRCPtr(mFactory->CreateControl(mFactory->FindControlDescriptor(WString(u"view")), nullptr));
    ASSERT_TRUE(view);
    ASSERT_EQ(view->SetRootWindow(window), S_OK);
    view->SetRect(RectDouble(20, 10, 100, 100));
    ASSERT_EQ(view->GetLookClientRectOf(-1), RectDouble(5, 3, 90, 94));
    const RCPtr<LControl> row = view->GetChild(WString(u"row"));
    ASSERT_TRUE(row);

    const struct {
        const char* what;
        PointDouble scroll;
        PointDouble row;   // in the view's content coordinates, 20 x 20
        RectLong expected; // empty: nothing to repaint
    } cases[] = {
        {"unscrolled, in the far corner", {0, 0}, {80, 80}, {104, 92, 16, 18}},
        {"scrolled down, in view", {0, 100}, {10, 170}, {34, 82, 22, 22}},
        {"scrolled down, across the bottom", {0, 100}, {10, 190}, {34, 102, 22, 8}},
        {"scrolled right, across the right edge", {50, 0}, {130, 10}, {104, 22, 16, 22}},
        {"scrolled down past it", {0, 100}, {10, 40}, {}},
    };
    for (const auto& c : cases) {
        view->SetScrollOffset(c.scroll);
        row->SetRect(RectDouble(c.row.x, c.row.y, 20, 20));
        services->invalidated.clear();
        row->Invalidate();
        if (c.expected.width == 0) {
            EXPECT_TRUE(services->invalidated.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(services->invalidated.size(), 1u) << c.what;
        EXPECT_EQ(services->invalidated[0], c.expected) << c.what;
    }
    view->ReleaseCircularReferences();
}

// While a control scrolls it asks to repaint all of itself, which covers
// what its clipped children ask for meanwhile; an unclipped child lying
// outside it still has its own area repainted, and once the scroll is over
// the children's requests reach the window again.
TEST_F(ControlPaintTest, RepaintsAskedWhileScrollingStillCoverWhatTheScrollDoesNot)
{
    const RCPtr<Testing::FakeWindowServices> services(new Testing::FakeWindowServices());
    const RCPtr<LRootWindow> window =
        ConstCastRCPtr(LRootWindow::Create(ConstRCPtr<IWindowOSServices>(services.Get())));
    ASSERT_EQ(mTop->SetRootWindow(window), S_OK);

    // Asks the children to repaint when the offset changes, inside the scroll.
    class Toucher : public LNotificationClient {
    public:
        void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&) override
        {
            if (paintFirst) {
                paintFirst->TakeInvalidRegion(); // as a paint inside the handler would
            }
            for (const RCPtr<LControl>& child : children) {
                child->Invalidate();
            }
            ++count;
        }
        std::vector<RCPtr<LControl>> children;
        RCPtr<LRootWindow> paintFirst;
        int count = 0;
    };
    const RCPtr<Toucher> toucher(new Toucher);
    toucher->children = {mInner, mFloating};
    toucher->RegisterForNotification(ConstRCPtr<LNotificationDistributor>(mTop), u"NID_SCROLL_OFFSET_CHANGE");

    services->invalidated.clear();
    mTop->SetScrollOffset(PointDouble(0, 5));
    ASSERT_EQ(toucher->count, 1);
    const auto asked = [&](const RectLong& r) {
        return std::find(services->invalidated.begin(), services->invalidated.end(), r) != services->invalidated.end();
    };
    EXPECT_TRUE(asked(RectLong(0, 0, 101, 101))) << "all of the scrolled control";
    EXPECT_TRUE(asked(RectLong(149, 144, 22, 22))) << "the unclipped child outside it, where it is shown now";

    services->invalidated.clear();
    mInner->Invalidate();
    EXPECT_TRUE(asked(RectLong(9, 4, 22, 22))) << "after the scroll a clipped child asks for itself again";

    // A region taken (painted) while the scroll runs no longer holds the
    // scrolled control's request: what the children ask for afterwards counts.
    toucher->paintFirst = window;
    services->invalidated.clear();
    mTop->SetScrollOffset(PointDouble(0, 0));
    ASSERT_EQ(toucher->count, 2);
    EXPECT_TRUE(asked(RectLong(9, 9, 22, 22))) << "a clipped child after a paint inside the scroll";
    RectList region;
    window->TakeInvalidRegion(region);
    EXPECT_FALSE(region.IsEmpty());
    toucher->children.clear();
    toucher->paintFirst = nullptr;
    mTop->ReleaseCircularReferences();
}

TEST_F(ControlPaintTest, OutsideTheDirtyRegionOnlyUnclippedDescendantsAreGathered)
{
    // The panel lies outside its parent; its unclipped child still paints.
    RCPtr<LControl> far = mInner;
    mFloating->SetParent(mInner);
    mFloating->SetRect(RectDouble(5, 5, 10, 10));
    far->SetRect(RectDouble(300, 300, 20, 20));
    RCPtr<FakeRenderer> renderer(new FakeRenderer());
    FakeFrame frame(renderer);
    std::vector<RCPtr<LControl>> deferred;
    ASSERT_EQ(mTop->Paint(renderer, Dirty(100), deferred, false), S_OK);
    ASSERT_EQ(deferred.size(), 1u);
    EXPECT_EQ(deferred[0], mFloating);
}

TEST_F(ControlPaintTest, HitTestFindsTheTopmostOpaqueControl)
{
    // point, expected control, point in its coordinates
    const struct {
        PointLong point;
        const char* hit;
        PointLong local;
    } cases[] = {
        {{15, 15}, "inner", {5, 5}},       {{5, 5}, "top", {5, 5}},
        {{155, 160}, "floating", {5, 10}}, {{65, 65}, "top", {65, 65}}, // the transparent panel lets it through
        {{300, 300}, "", {0, 0}},
    };
    for (const auto& c : cases) {
        PointLong out;
        std::int32_t z = INT_MIN;
        const RCPtr<LControl> hit = mTop->HitTest(c.point, true, out, z);
        EXPECT_EQ(hit ? Narrow(hit->GetName()) : "", c.hit) << c.point.x << "," << c.point.y;
        if (hit) {
            EXPECT_EQ(out.x, c.local.x) << c.hit;
            EXPECT_EQ(out.y, c.local.y) << c.hit;
        }
    }
    mInner->SetHitTestSuspended(true);
    PointLong out;
    std::int32_t z = INT_MIN;
    EXPECT_EQ(mTop->HitTest({15, 15}, true, out, z), mTop);
}

} // namespace
} // namespace ZEK

namespace ZEK {
namespace {

TEST_F(ControlPaintTest, LookRegionsFontsAndPointMapping)
{
    RectList strip;
    strip.AddRect({0, 0, 100, 10});
    EXPECT_EQ(mTop->SetLookRegion(1, strip), S_OK);
    EXPECT_EQ(mTop->SetLookRegionExcluding(0, 1), S_OK);
    RectList::Rect bounds;
    ASSERT_TRUE(mTop->GetLook(0)->GetLookRegion().GetBounds(bounds));
    EXPECT_EQ(bounds.top, 10);
    EXPECT_EQ(bounds.bottom, 100);
    EXPECT_EQ(mTop->SetLookRegionExcluding(0, 2), E_INVALIDARG);
    mTop->ClearAllLookRegions();
    EXPECT_TRUE(mTop->GetLook(0)->GetLookRegion().IsEmpty());
    EXPECT_TRUE(mTop->GetLook(1)->GetLookRegion().IsEmpty());

    EXPECT_EQ(mTop->SetLookFont(nullptr, 0), E_INVALIDARG);
    RCPtr<LControl> bare(new LControl(nullptr, WString(u"bare")));
    EXPECT_EQ(bare->SetLookFont(Testing::TestFont(), 0), E_FAIL);
    EXPECT_EQ(bare->SetLookRegion(0, strip), E_INVALIDARG);

    // inner at (10, 10) and floating at (150, 150) under the same parent.
    const PointLong p = mInner->MapPointFromControl(mFloating, PointDouble(2.5, -1.5));
    EXPECT_EQ(p.x, 143);
    EXPECT_EQ(p.y, 139);
    EXPECT_EQ(mInner->GetRootToLocalOffset().x, -10.0);
    EXPECT_EQ(mTop->IsRegionOutdated(mInner), 1);
    mTop->GetContentRect();
    EXPECT_EQ(mTop->IsRegionOutdated(mInner), S_OK);
    mTop->CheckRegionSize();
    EXPECT_EQ(mTop->IsRegionOutdated(mInner), 1);
}

} // namespace
} // namespace ZEK

namespace ZEK {
namespace {

TEST_F(ControlPaintTest, ToolTipIsMadeFromTheSkinsDescriptorAndQueuedAwayOnHiding)
{
    EXPECT_EQ(mInner->SetToolTipProperty(true), S_OK);
    EXPECT_FALSE(mInner->GetChild(WString(u"toolTip")));
    mInner->SetToolTipText(WString(u"Inner help"));
    EXPECT_EQ(mInner->SetToolTipProperty(true), S_OK);
    const RCPtr<LControl> tip = mInner->GetChild(WString(u"toolTip"));
    ASSERT_TRUE(tip);
    // A "toolTip" of another class than the tool tip's gets no text and is not started.
    EXPECT_EQ(Narrow(tip->GetText()), "");
    EXPECT_EQ(tip->GetIdleRequestCount(), 0);
    EXPECT_EQ(mInner->SetToolTipProperty(false), S_OK);
    EXPECT_EQ(mInner->GetPendingRemovalCount(), 1u);
    mInner->ProcessRemovalQueue();
    EXPECT_FALSE(mInner->GetChild(WString(u"toolTip")));
}

} // namespace
} // namespace ZEK

namespace ZEK {
namespace {

TEST_F(ControlPaintTest, LookColorsOverrideLooksAndRedrawOnlyForTheCurrentLook)
{
    const RCPtr<LRootWindow> window(new LRootWindow());
    ASSERT_EQ(mTop->SetRootWindow(window), S_OK);
    const ConstRCPtr<LColorizer> green =
        LColorizer::GetGenerated(ColorT<float>(0xFF00FF00u), LColorizer::kSolid, ColorT<float>(), 0, 0, 0, 0);
    const LookColorSetting tint{green, kResizeFit, 1};
    const LookColorSetting none{nullptr, kResizeFit, 1};
    const LookColorSetting badMode{green, 5, 0};

    // Look 0 (red) is the current one, look 1 (blue) is not.
    const struct {
        const char* what;
        LookColorSetting setting;
        std::int32_t index;
        ZEKRESULT result;
        bool redraw;
        bool look0;
        bool look1;
    } steps[] = {
        {"another look", tint, 1, S_OK, false, false, true},
        {"the current look", tint, 0, S_OK, true, true, true},
        {"removed from another look", none, 1, S_OK, false, true, false},
        {"nothing to remove", none, 1, S_FALSE, false, true, false},
        {"removed from the current look", none, 0, S_OK, true, false, false},
        {"nothing to remove from it", none, 0, S_FALSE, false, false, false},
        {"an index past the looks means the current look", tint, 9, S_OK, true, true, false},
        {"a bad mode changes nothing", badMode, 1, E_INVALIDARG, false, true, false},
    };
    for (const auto& s : steps) {
        window->TakeInvalidRegion();
        EXPECT_EQ(mTop->SetLookColor(s.setting, s.index), s.result) << s.what;
        EXPECT_EQ(!window->TakeInvalidRegion().IsEmpty(), s.redraw) << s.what;
        EXPECT_EQ(static_cast<bool>(mTop->GetLook(0)->GetOverridePart()), s.look0) << s.what;
        EXPECT_EQ(static_cast<bool>(mTop->GetLook(1)->GetOverridePart()), s.look1) << s.what;
    }

    // Every look, the last first: the result is the current look's.
    EXPECT_EQ(mTop->SetAllLookColors(none), S_OK);
    EXPECT_FALSE(window->TakeInvalidRegion().IsEmpty());
    EXPECT_EQ(mTop->SetAllLookColors(none), S_FALSE);
    EXPECT_TRUE(window->TakeInvalidRegion().IsEmpty());
    EXPECT_EQ(mTop->SetAllLookColors(tint), S_OK);
    EXPECT_TRUE(mTop->GetLook(0)->GetOverridePart() && mTop->GetLook(1)->GetOverridePart());
    window->TakeInvalidRegion();
    EXPECT_EQ(mTop->SetAllLookColors(badMode), E_INVALIDARG);
    EXPECT_TRUE(window->TakeInvalidRegion().IsEmpty());
    EXPECT_TRUE(mTop->GetLook(0)->GetOverrideReplacesClient()) << "unchanged";

    // A control without looks.
    RCPtr<LControl> bare(new LControl(nullptr, WString(u"bare")));
    EXPECT_FALSE(bare->GetFont());
    EXPECT_EQ(bare->SetLookColor(tint, 0), E_FAIL);
    EXPECT_EQ(bare->SetAllLookColors(tint), S_OK);
}

} // namespace
} // namespace ZEK

namespace ZEK {
namespace {

TEST_F(ControlPaintTest, CreatedControlsTakeTheirFontsAndChildrenInheritThem)
{
    // No font in the skin: the default face at 9 points, which the children
    // inherit.
    ASSERT_TRUE(mTop->GetFont());
    EXPECT_EQ(mTop->GetFont()->GetSize(), 9.0f);
    EXPECT_EQ(mTop->GetFont()->GetStyle(), 0);
    EXPECT_TRUE(mInner->InheritsFont());
    EXPECT_EQ(mInner->GetFont().Get(), mTop->GetFont().Get());
    EXPECT_EQ(mGlass->GetFont().Get(), mTop->GetFont().Get());
}

} // namespace
} // namespace ZEK
