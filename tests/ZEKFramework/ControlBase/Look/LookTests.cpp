// Looks: layout of the client, non-client and label rectangles, the three
// drawing passes through a recording renderer, the colour under a point and
// the label's font and text.
#include "ZEKFramework/ControlBase/Look/Look.h"

#include "Support/ExceptionTextCheck.h"
#include "Support/FakeRenderer.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"

#include "Support/DockPlacements.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ZEK {
namespace {

using ZEK::Test::Placement;

using ZEK::Test::ThrownText;

using Testing::FakeFrame;
using Testing::FakeRenderer;
using Testing::MeasurementRendererScope;
using Testing::RecordedCall;
using Testing::TestFont;
using PartDescriptor = ConstRCPtr<LVisualPartDescriptor>;
using Docked = ConstRCPtr<LDockedPart>;

// The source path that the text of the exception raised by label drawing must contain.
constexpr const char* kLookPath = "ZEKFramework/ControlBase/Look/Look.cpp";

ConstRCPtr<LColorizer> LookSolid(std::uint32_t argb)
{
    return LColorizer::GetGenerated(ColorT<float>(argb), LColorizer::kSolid, ColorT<float>(), 0, 0, 0, 0);
}

// Width and height are the part's natural size. Docking falls back on them for an axis whose two
// edges are not both given, unless the placement carries an explicit size.
PartDescriptor Fill(std::uint32_t argb, std::int32_t width, std::int32_t height, float alphaModifier = 1.0f)
{
    return LVisualPartDescriptor::GetGeneratedForFill(LookSolid(argb), width, height, kResizeStretch, alphaModifier,
                                                      LImageLocation());
}

Docked Dock(const PartDescriptor& part, const DockPlacement& placement)
{
    return LDockedPart::GetOrCreate(part, placement);
}

// The order of the parts matters: the colour under a point is looked up from the first part
// onwards.
ConstRCPtr<LNonClientList> List(std::initializer_list<Docked> docked)
{
    LNonClientList::DockedPartArray parts;
    for (const Docked& d : docked) {
        parts.Add(d);
    }
    return LNonClientList::GetGenerated(parts);
}

// A label box from the look's left + 4 to its right - 4 and over its whole
// height, at the given alignments.
LookTextPlacement Inset(float xAlignment, float yAlignment)
{
    // Fields not set here keep their defaults. On a look 100 wide the box runs from 4 to 96 and is
    // 92 wide, the width the label tests expect.
    LookTextPlacement placement;
    placement.xRelEnd = 1.0f;
    placement.xAbsStart = 4;
    placement.xAbsEnd = -4;
    placement.yRelEnd = 1.0f;
    placement.xAlignment = xAlignment;
    placement.yAlignment = yAlignment;
    return placement;
}

// A null part is allowed and gives a look without a label.
ConstRCPtr<LLookTextDescriptor> Text(const LookTextPlacement& placement, const PartDescriptor& part)
{
    return LLookTextDescriptor::Create(placement, part, nullptr);
}

ConstRCPtr<LLookDescriptor> LookOf(const Docked& client, const ConstRCPtr<LNonClientList>& list = nullptr,
                                   const ConstRCPtr<LLookTextDescriptor>& text = nullptr)
{
    return LLookDescriptor::Create(LLookDescriptorBase::FindOrCreate(client, list, text));
}

// These rectangles are given by their edges (left, top, right, bottom), unlike RectLong and
// RectDouble, which hold a position and a size. Mixing the two up shifts the expected clips.
RectList Region(std::initializer_list<RectList::Rect> rects)
{
    RectList region;
    for (const RectList::Rect& r : rects) {
        region.AddRect(r);
    }
    return region;
}

// Large enough to contain the looks drawn here, so that the passed region does not limit the
// drawing.
const RectList kEverywhere = Region({{-100000, -100000, 100000, 100000}});

// The expected rectangle is in the look's own coordinates, as position and size, after scaling.
struct DockCase {
    const char* name;
    DockPlacement placement;
    std::int32_t width;
    std::int32_t height;
    float scale;
    RectLong expected;
};

TEST(LookLayoutTest, DockedPartsArePlacedByTheirEdges)
{
    const PartDescriptor part = Fill(0xFF101010u, 10, 6);
    // In the edge mask 3 stands for left and top, 4 for right and 8 for bottom. An axis with no
    // edge centres the part on the look's far border: 24 - 7 / 2 = 21 for the second case, 50 - 10
    // / 2 = 45 for the fourth. An axis with both edges takes its length from them, as in the
    // fifth: from 5 to 20 - 5, so 10 high. At scale 1.5 the size 4 x 7 becomes 6 x 10 and the
    // offset -3 becomes -4, hence x = 100 - 4 - 6 = 90 and y = 24 - 5 = 19.
    const DockCase cases[] = {
        {"all four edges", Placement(15, 1, 1, -1, -1), 100, 40, 1.0f, {1, 1, 98, 38}},
        {"right only, explicit size, straddling the bottom",
         Placement(4, 0, 0, -3, 0, 4, 7),
         100,
         24,
         1.0f,
         {93, 21, 4, 7}},
        {"left and top", Placement(3, 2, 3, 0, 0), 50, 50, 1.0f, {2, 3, 10, 6}},
        {"bottom only, straddling the right edge", Placement(8, 0, 0, 0, -1), 50, 20, 1.0f, {45, 13, 10, 6}},
        {"top and bottom, left only", Placement(11, -2, 5, 0, -5), 50, 20, 1.0f, {-2, 5, 10, 10}},
        {"scale 1.5 truncates toward zero", Placement(4, 0, 0, -3, 0, 4, 7), 100, 24, 1.5f, {90, 19, 6, 10}},
    };
    for (const DockCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RCPtr<LLook> look = LLook::Create(
            LookOf(Dock(Fill(0xFF202020u, 1, 1), Placement(15, 0, 0, 0, 0)), List({Dock(part, c.placement)})), false);
        // The scale is set while the look has no size yet, so the layout happens in SetSize with
        // both values known.
        look->SetScale(c.scale);
        look->SetSize(c.width, c.height);
        // Stops the test before the lookups at index 0 below, which need an entry.
        ASSERT_EQ(look->GetNonClientRects().GetCount(), 1u);
        EXPECT_EQ(*look->GetNonClientRects().GetAt(0), c.expected);
        // The look must use the descriptor's own visual part, not an equal copy, so the pointers
        // are compared.
        EXPECT_EQ(look->GetNonClientParts().GetAt(0)->Get(), part->GetVisualPart().Get());
    }
}

TEST(LookLayoutTest, TheClientRectangleStaysInsideTheLook)
{
    struct Case {
        DockPlacement placement;
        float scale;
        RectLong expected;
    };
    // The first case is plain arithmetic: 100 - 2 - 2 = 96 wide and 40 - 24 - 2 = 14 high. In the
    // second the left edge at 60 passes the right edge at 40, and the width becomes 0 rather than
    // -20. In the third each edge is first pulled into the look: left 150 to 100, top -5 to 0,
    // bottom 50 to 40. In the last, -4.5 truncates to -4, leaving 96 x 36.
    const Case cases[] = {
        {Placement(15, 2, 24, -2, -2), 1.0f, {2, 24, 96, 14}},
        {Placement(15, 60, 0, -60, 0), 1.0f, {60, 0, 0, 40}},
        {Placement(15, 150, -5, 0, 10), 1.0f, {100, 0, 0, 40}},
        {Placement(15, 0, 0, -3, -3), 1.5f, {0, 0, 96, 36}},
    };
    for (const Case& c : cases) {
        const RCPtr<LLook> look = LLook::Create(LookOf(Dock(Fill(0xFF303030u, 1, 1), c.placement)), false);
        look->SetScale(c.scale);
        look->SetSize(100, 40);
        EXPECT_EQ(look->GetClientRect(), c.expected);
    }
}

TEST(LookLayoutTest, ScaleChangesLayOutAgainOnlyOnceThereIsASize)
{
    const RCPtr<LLook> look = LLook::Create(LookOf(Dock(Fill(0xFF404040u, 1, 1), Placement(15, 2, 2, -2, -2))), false);
    // The new scale is accepted and kept, but without a size the client rectangle stays empty
    // until SetSize lays the look out.
    EXPECT_EQ(look->SetScale(2.0f), S_OK);
    EXPECT_EQ(look->GetClientRect(), RectLong());
    EXPECT_EQ(look->SetScale(2.0f), S_FALSE);
    EXPECT_TRUE(look->SetSize(20, 20));
    EXPECT_EQ(look->GetClientRect(), RectLong(4, 4, 12, 12));
    // With a size present, the scale change alone moves the rectangle: the inset drops from 4 to 2
    // without another SetSize.
    EXPECT_EQ(look->SetScale(1.0f), S_OK);
    EXPECT_EQ(look->GetClientRect(), RectLong(2, 2, 16, 16));
    // Setting the size the look already has still returns true, so the result does not tell
    // whether anything changed.
    EXPECT_TRUE(look->SetSize(20, 20));
}

TEST(LookLayoutTest, TheSharedEmptyValuesMeanNoneAndEmptyOnesTakeTheBases)
{
    const Docked client = Dock(Fill(0xFF505050u, 1, 1), Placement(15, 0, 0, 0, 0));
    const ConstRCPtr<LNonClientList> list = List({Dock(Fill(0xFF515151u, 2, 2), Placement(3, 0, 0, 0, 0))});
    const ConstRCPtr<LLookTextDescriptor> text = Text(Inset(0, 0), Fill(0xFF525252u, 1, 1));
    const ConstRCPtr<LLookDescriptorBase> base = LLookDescriptorBase::FindOrCreate(client, list, text);

    // Nothing is set on this descriptor itself, so client, list and text are all taken from the
    // base.
    const RCPtr<LLookDescriptor> inherits(new LLookDescriptor(base));
    const RCPtr<LLook> full = LLook::Create(inherits, false);
    // The look has not been given a size, so the list of rectangles must already have its entries
    // when the look is created.
    EXPECT_EQ(full->GetNonClientRects().GetCount(), 1u);
    EXPECT_TRUE(full->GetLabelText());

    const RCPtr<LLookDescriptor> without(new LLookDescriptor(base));
    const Docked ownClient = Dock(Fill(0xFF535353u, 1, 1), Placement(15, 5, 5, -5, -5));
    // The shared empty objects are told apart from unset parts: they say "none" and stop the fall
    // back to the base, which has both a border part and a text.
    without->SetParts(ownClient, LNonClientList::GetEmpty(), LLookTextDescriptor::GetEmpty());
    const RCPtr<LLook> bare = LLook::Create(without, false);
    bare->SetSize(30, 30);
    EXPECT_EQ(bare->GetNonClientRects().GetCount(), 0u);
    EXPECT_FALSE(bare->GetLabelText());
    EXPECT_FALSE(bare->GetTextForegroundPart());
    EXPECT_EQ(bare->GetClientRect(), RectLong(5, 5, 20, 20));
    EXPECT_EQ(bare->GetClientPart().Get(), ownClient->GetPart()->GetVisualPart().Get());
}

TEST(LookLayoutTest, TheLabelBoxComesFromRelativeAndScaledAbsoluteOffsets)
{
    LookTextPlacement placement = Inset(0.5f, 1.0f);
    placement.xAbsStart = 3;
    // The last argument of Create ends up as the label's wrap flag.
    const RCPtr<LLook> look = LLook::Create(LookOf(Dock(Fill(0xFF606060u, 1, 1), Placement(15, 0, 0, 0, 0)), nullptr,
                                                   Text(placement, Fill(0xFF616161u, 1, 1))),
                                            true);
    const RCPtr<LFontText>& label = look->GetLabelText();
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->wrap);
    EXPECT_EQ(label->xAlignment, 0.5f);
    EXPECT_EQ(label->yAlignment, 1.0f);

    look->SetScale(1.5f);
    // The origin is cut down from 4.5 to 4 while the box width is rounded up from 89.5 to 90, so
    // the two use different rounding.
    look->SetSize(100, 30);
    // left 4.5, right 94: 89.5 wide, rounded half away from zero.
    EXPECT_EQ(look->GetTextOrigin(), PointLong(4, 0));
    EXPECT_EQ(label->boxWidth, 90);
    EXPECT_EQ(label->boxHeight, 30);
    EXPECT_EQ(look->GetTextRect(200, 10), RectFloat(4.5f, 0, 189.5f, 10));
    EXPECT_EQ(look->GetTextRelativeSize(), PointFloat(1, 1));
}

TEST(LookLayoutTest, ALookTextWithoutTextPartIsALookWithoutLabel)
{
    const RCPtr<LLook> look = LLook::Create(
        LookOf(Dock(Fill(0xFF707070u, 1, 1), Placement(15, 0, 0, 0, 0)), nullptr, Text(Inset(0, 0), nullptr)), false);
    look->SetSize(50, 20);
    EXPECT_FALSE(look->GetLabelText());
    EXPECT_FALSE(look->GetTextForegroundPart());
    // There is no label to hold the text, so SetText answers S_FALSE, while SetFont on the next
    // line still reports true.
    EXPECT_EQ(look->SetText(WString(u"text")), S_FALSE);
    EXPECT_TRUE(look->SetFont(TestFont()));
    EXPECT_EQ(look->GetTextRect(50, 20), RectFloat(0, 0, 0, 0));
    // The draw call needs a running frame even though it is expected to record nothing.
    const RCPtr<FakeRenderer> renderer(new FakeRenderer());
    const FakeFrame frame(renderer);
    EXPECT_EQ(look->DrawLabelText(renderer, kEverywhere, {0, 0}), S_FALSE);
    EXPECT_TRUE(renderer->calls.empty());
}

// Runs the drawing passes against a renderer that records its calls. The constructor moves the
// origin as a parent control would, so recorded origins are in root window coordinates while clips
// and rectangles are relative to the current origin. After each test the destructor checks that
// the passes have restored the renderer's state and left no stencil on the calls still recorded.
class LookDrawTest : public ::testing::Test {
protected:
    LookDrawTest() : mRenderer(new FakeRenderer()), mScope(mRenderer), mFrame(mRenderer)
    {
        // The look is drawn with its top-left corner at (10, 20) of the root window.
        mRenderer->PushState();
        mRenderer->Translate({10, 20});
        // Taken after the PushState above, so that state belongs to the fixture and only pushes
        // made by a test or a drawing pass can change the count.
        mDepth = State().savedStates.size();
    }
    ~LookDrawTest() override
    {
        // Holds for tests that end in an exception from the drawing code too, so an unbalanced
        // push fails there as well.
        EXPECT_EQ(State().savedStates.size(), mDepth);
        for (const RecordedCall& call : mRenderer->calls) {
            EXPECT_FALSE(call.stencilActive) << call.op;
            EXPECT_FALSE(call.hasStencil) << call.op;
        }
    }

    LRenderContextInfo& State() const { return mFrame.Context(); }

    // A 100 x 40 look: client part inset by (2, 3), a border 4 high along
    // the top, and a label inset by 4 at each side.
    RCPtr<LLook> MakeLook(const PartDescriptor& textPart = Fill(0x80FF0000u, 1, 1))
    {
        // Docked left, top and right: the width comes from the look and only the height of 4 from
        // the part.
        const ConstRCPtr<LNonClientList> list = List({Dock(Fill(0xFF0000FFu, 8, 4), Placement(7, 0, 0, 0, 0))});
        const RCPtr<LLook> look = LLook::Create(
            LookOf(Dock(Fill(0xFF00FF00u, 1, 1), Placement(15, 2, 3, -2, -3)), list, Text(Inset(0, 0.5f), textPart)),
            false);
        look->SetSize(100, 40);
        return look;
    }

    // Must stay declared ahead of the scope and the frame: members are built in this order and
    // both are constructed from the renderer.
    RCPtr<FakeRenderer> mRenderer;
    MeasurementRendererScope mScope;
    FakeFrame mFrame;
    std::size_t mDepth = 0;
};

TEST_F(LookDrawTest, TheClientPassClipsToEachRegionRectangleThatMeetsTheClientRectangle)
{
    const RCPtr<LLook> look = MakeLook();
    // Root coordinates: the first rectangle covers the look's left half, the
    // second lies beside the look.
    EXPECT_EQ(look->DrawClient(mRenderer, Region({{0, 0, 60, 100}, {200, 0, 300, 100}})), S_OK);
    const std::vector<RecordedCall> clips = mRenderer->CallsOf("PushClip");
    const std::vector<RecordedCall> fills = mRenderer->CallsOf("FillRect");
    ASSERT_EQ(clips.size(), 1u);
    ASSERT_EQ(fills.size(), 1u);
    // The region's right edge at 60 is 50 in the look, whose left is at 10. The client starts at
    // 2, so 48 pixels of its width remain, at its full height of 40 - 3 - 3 = 34.
    EXPECT_EQ(clips[0].clip, RectDouble(2, 3, 48, 34));
    // The part is laid out over the whole client rectangle and only the clip narrows it; a
    // stretched fill or bitmap would otherwise change with the region.
    EXPECT_EQ(fills[0].rect, RectLong(0, 0, 96, 34));
    // The look's corner (10, 20) plus the client's inset (2, 3).
    EXPECT_EQ(fills[0].origin, PointDouble(12, 23));
    EXPECT_EQ(fills[0].clip, RectDouble(0, 0, 48, 34));
    EXPECT_EQ(fills[0].color.ToARGB(), 0xFF00FF00u);
}

TEST_F(LookDrawTest, RegionRectanglesOutsideTheCurrentClipAreSkipped)
{
    const RCPtr<LLook> look = MakeLook();
    mRenderer->PushState();
    // Given relative to the look, so it begins at 60 in the root window. The first region ends at
    // 50 and misses it.
    mRenderer->SetClipRect({50, 0, 100, 100});
    // Counted after the clip is set, so calls recorded up to here do not disturb the comparison.
    const std::size_t before = mRenderer->calls.size();
    EXPECT_EQ(look->DrawClient(mRenderer, Region({{10, 20, 50, 60}})), S_OK);
    EXPECT_EQ(mRenderer->calls.size(), before);
    EXPECT_EQ(look->DrawClient(mRenderer, Region({{10, 20, 70, 60}})), S_OK);
    ASSERT_EQ(mRenderer->CallsOf("FillRect").size(), 1u);
    // Root x from 60 to 70 is left, 10 wide; measured from the client's left at 10 + 2 = 12, it
    // starts at 48.
    EXPECT_EQ(mRenderer->CallsOf("FillRect")[0].clip, RectDouble(48, 0, 10, 34));
    // Undoes the PushState of this test, which the destructor's depth check would otherwise
    // report.
    mRenderer->PopState();
}

TEST_F(LookDrawTest, TheLookRegionLimitsDrawing)
{
    const RCPtr<LLook> look = MakeLook();
    // In the look's own coordinates. The client begins at (2, 3), so of 30 x 10 only 28 x 7 falls
    // on it.
    look->GetLookRegion().AddRect({0, 0, 30, 10});
    look->DrawClient(mRenderer, kEverywhere);
    ASSERT_EQ(mRenderer->CallsOf("FillRect").size(), 1u);
    EXPECT_EQ(mRenderer->CallsOf("FillRect")[0].clip, RectDouble(0, 0, 28, 7));
}

TEST_F(LookDrawTest, TheNonClientPassDrawsEachDockedPartInItsRectangle)
{
    const RCPtr<LLook> look = MakeLook();
    EXPECT_EQ(look->DrawNonClient(mRenderer, kEverywhere), S_OK);
    const std::vector<RecordedCall> fills = mRenderer->CallsOf("FillRect");
    ASSERT_EQ(fills.size(), 1u);
    // The 8 x 4 part stretched to its docked rectangle; the client part takes no share in this
    // pass.
    EXPECT_EQ(fills[0].rect, RectLong(0, 0, 100, 4));
    EXPECT_EQ(fills[0].origin, PointDouble(10, 20));
    EXPECT_EQ(fills[0].color.ToARGB(), 0xFF0000FFu);
}

TEST_F(LookDrawTest, TheOverridePartIsDrawnOverOrInsteadOfTheClientPart)
{
    const RCPtr<LLook> look = MakeLook();
    const ConstRCPtr<LBitmap> bitmap = LBitmap::CreateFilledBitmap(4, 4, ColorT<float>(0xFFABCDEFu));
    EXPECT_EQ(look->SetOverrideBitmap(bitmap, kResizeTile, false), S_OK);
    look->DrawClient(mRenderer, kEverywhere);
    // The clip comes first, then the client's fill, then the override on top: the order of the
    // last two decides which one is seen.
    ASSERT_EQ(mRenderer->calls.size(), 3u);
    EXPECT_EQ(mRenderer->calls[1].op, "FillRect");
    EXPECT_EQ(mRenderer->calls[2].op, "DrawBitmap");
    EXPECT_EQ(mRenderer->calls[2].bitmap.Get(), bitmap.Get());
    EXPECT_EQ(mRenderer->calls[2].resizeType, kResizeTile);

    mRenderer->calls.clear();
    // Bitmap and resize type are the same as before; changing just the replace flag counts as a
    // change and gives S_OK.
    EXPECT_EQ(look->SetOverrideBitmap(bitmap, kResizeTile, true), S_OK);
    look->DrawClient(mRenderer, kEverywhere);
    ASSERT_EQ(mRenderer->calls.size(), 2u);
    EXPECT_EQ(mRenderer->calls[1].op, "DrawBitmap");

    // A null bitmap removes the override whatever the other arguments are here; doing it again
    // finds nothing and gives S_FALSE.
    EXPECT_EQ(look->SetOverrideBitmap(nullptr, 0, false), S_OK);
    EXPECT_EQ(look->SetOverrideBitmap(nullptr, 0, false), S_FALSE);
    EXPECT_FALSE(look->GetOverridePart());
}

TEST_F(LookDrawTest, LooksShareThePartKeptForAnOverrideBitmap)
{
    const ConstRCPtr<LBitmap> bitmap = LBitmap::CreateFilledBitmap(2, 2, ColorT<float>(0xFF123456u));
    const RCPtr<LLook> first = MakeLook();
    const RCPtr<LLook> second = MakeLook();
    first->SetOverrideBitmap(bitmap, kResizeCenter, false);
    second->SetOverrideBitmap(bitmap, kResizeCenter, true);
    ASSERT_TRUE(first->GetOverridePart());
    // The part is shared by bitmap and resize type, so the replace flag, which differs between the
    // two looks, is kept in the look.
    EXPECT_EQ(first->GetOverridePart().Get(), second->GetOverridePart().Get());
    EXPECT_EQ(first->GetOverridePart()->GetBitmap().Get(), bitmap.Get());
    EXPECT_FALSE(first->GetOverrideReplacesClient());
    EXPECT_TRUE(second->GetOverrideReplacesClient());
}

TEST_F(LookDrawTest, LabelLinesAreDrawnInTheTextPartsColourInsideTheLabelBox)
{
    const RCPtr<LLook> look = MakeLook();
    look->SetFont(TestFont());
    look->SetText(WString(u"ab\ncd"));
    // The offset is rounded to whole pixels and subtracted from the text position: 1.4 becomes 1
    // and -2.6 becomes -3, so a line laid out at (0, 4) is drawn at (-1, 7) and the one at y 20 at
    // 23.
    EXPECT_EQ(look->DrawLabelText(mRenderer, kEverywhere, {1.4, -2.6}), S_OK);

    const std::vector<RecordedCall> clips = mRenderer->CallsOf("PushClip");
    ASSERT_EQ(clips.size(), 2u);
    // The first clip keeps the origin; the second moves it to the box.
    EXPECT_EQ(clips[0].clip, RectDouble(4, 0, 92, 40));
    EXPECT_EQ(clips[1].origin, PointDouble(10, 20));
    const std::vector<RecordedCall> texts = mRenderer->CallsOf("DrawText");
    ASSERT_EQ(texts.size(), 2u);
    // Lines 16 high, centred in the 40 high box: at y 4 and 20.
    EXPECT_EQ(texts[0].text, u"ab");
    EXPECT_EQ(texts[0].position, PointLong(-1, 7));
    EXPECT_EQ(texts[1].text, u"cd");
    EXPECT_EQ(texts[1].position, PointLong(-1, 23));
    // Positions are relative to the label box, whose left is 10 + 4 in the root window.
    EXPECT_EQ(texts[0].origin, PointDouble(14, 20));
    EXPECT_EQ(texts[0].clip, RectDouble(0, 0, 92, 40));
    EXPECT_EQ(texts[0].font.Get(), TestFont().Get());
    EXPECT_EQ(texts[0].color.ToARGB(), 0x80FF0000u);

    // A text part of size 0 gives the fully transparent colour.
    mRenderer->calls.clear();
    const RCPtr<LLook> sizeless = MakeLook(Fill(0xFFFF0000u, 0, 0));
    sizeless->SetFont(TestFont());
    sizeless->SetText(WString(u"x"));
    sizeless->DrawLabelText(mRenderer, kEverywhere, {0, 0});
    ASSERT_EQ(mRenderer->CallsOf("DrawText").size(), 1u);
    EXPECT_EQ(mRenderer->CallsOf("DrawText")[0].color.ToARGB(), LVisualPart::kNoColor);
}

TEST_F(LookDrawTest, ATextPartHoldingABitmapRaisesADomainErrorWhereTheLabelIsDrawn)
{
    const PartDescriptor image = LVisualPartDescriptor::GetForBitmap(
        LBitmap::CreateFilledBitmap(2, 2, ColorT<float>(0xFF000000u)), kResizeStretch, 1.0f, LImageLocation());
    // A gradient has no single colour to give the text either, so it takes the same path as the
    // bitmap.
    const PartDescriptor gradient = LVisualPartDescriptor::GetGeneratedForFill(
        LColorizer::GetGenerated(ColorT<float>(0xFF000000u), LColorizer::kLinearGradient, ColorT<float>(0xFFFFFFFFu), 0,
                                 0, 1, 0),
        4, 4, kResizeStretch, 1.0f, LImageLocation());
    // Creating the look and setting font and text must succeed with such parts; the error is
    // raised only once a region rectangle meets the label box.
    for (const PartDescriptor& part : {image, gradient}) {
        const RCPtr<LLook> look = MakeLook(part);
        look->SetFont(TestFont());
        look->SetText(WString(u"label"));
        // Only the border strip above the label box: nothing to draw.
        EXPECT_EQ(look->DrawLabelText(mRenderer, Region({{0, 0, 1000, 20}}), {0, 0}), S_OK);
        EXPECT_TRUE(ZEK::Test::IsExceptionText(
            ThrownText([&] { look->DrawLabelText(mRenderer, kEverywhere, {0, 0}); }), "Domain Error",
            {"Bitmap fill for text foreground part not yet implemented."}, "ZEK::LLook::DrawLabelText", kLookPath));
    }
    // The error has to come before the first line is drawn, not in the middle of the label.
    EXPECT_TRUE(mRenderer->CallsOf("DrawText").empty());
}

TEST_F(LookDrawTest, TheColourUnderAPointComesFromNonClientPartsThenTheOverrideThenTheClient)
{
    // Both parts sit at the top-left corner. The first is fully transparent and is passed over in
    // favour of the next one.
    const ConstRCPtr<LNonClientList> list = List({Dock(Fill(0x00FFFFFFu, 4, 4), Placement(3, 0, 0, 0, 0)),
                                                  Dock(Fill(0xFF0000FFu, 8, 8), Placement(3, 0, 0, 0, 0))});
    const RCPtr<LLook> look =
        LLook::Create(LookOf(Dock(Fill(0x00112233u, 1, 1), Placement(15, 10, 10, -10, -10)), list), false);
    look->SetSize(40, 40);
    // The first part shows nothing at (2, 2), the second does.
    EXPECT_EQ(look->GetColorAtPoint({2, 2}), 0xFF0000FFu);
    // Beside the docked parts: the client's colour, even fully transparent.
    EXPECT_EQ(look->GetColorAtPoint({20, 20}), 0x00112233u);

    look->SetOverrideBitmap(LBitmap::CreateFilledBitmap(2, 2, ColorT<float>(0xFFFEDCBAu)), kResizeStretch, false);
    // The override hides the client's colour but, as the next line shows, not that of a docked
    // part.
    EXPECT_EQ(look->GetColorAtPoint({20, 20}), 0xFFFEDCBAu);
    EXPECT_EQ(look->GetColorAtPoint({2, 2}), 0xFF0000FFu);
    look->SetOverrideBitmap(LBitmap::CreateFilledBitmap(2, 2, ColorT<float>(0x00FEDCBAu)), kResizeStretch, false);
    // A fully transparent override lets the lookup go on to the client, which is the last stop and
    // whose colour is returned even with alpha 0.
    EXPECT_EQ(look->GetColorAtPoint({20, 20}), 0x00112233u);
}

TEST(LookLabelTest, FontAndTextChangesEmptyTheLabelsCaches)
{
    // Laying out lines measures text, so a measuring renderer has to be in place for the whole
    // test.
    const MeasurementRendererScope scope(new Testing::FakeMeasurementRenderer());
    const RCPtr<LLook> look = LLook::Create(LookOf(Dock(Fill(0xFF808080u, 1, 1), Placement(15, 0, 0, 0, 0)), nullptr,
                                                   Text(Inset(0, 0), Fill(0xFF818181u, 1, 1))),
                                            false);
    look->SetSize(100, 20);
    // Bound by reference to the look's own label, so the checks below see each change the setters
    // make to it.
    const RCPtr<LFontText>& label = look->GetLabelText();
    // Fills the caches and confirms that both hold something. It is asserted ahead of the changes
    // below because an empty cache afterwards proves nothing unless it was full before.
    const auto laidOut = [&] {
        label->LayoutLines();
        return label->lines.GetCount() != 0 && label->lineRects.GetCount() != 0;
    };

    ASSERT_TRUE(laidOut());
    // The label's text is already empty, so nothing changes and the lines stay.
    EXPECT_EQ(look->SetText(WString(u"")), S_OK);
    EXPECT_NE(label->lines.GetCount(), 0u);
    // The return value is S_FALSE when the text is replaced and the caches are dropped, and S_OK
    // above for an unchanged text; do not read it as "nothing done".
    EXPECT_EQ(look->SetText(WString(u"text")), S_FALSE);
    EXPECT_EQ(label->lines.GetCount(), 0u);

    ASSERT_TRUE(laidOut());
    EXPECT_TRUE(look->SetFont(TestFont()));
    EXPECT_EQ(label->lines.GetCount(), 0u);
    ASSERT_TRUE(laidOut());
    // Setting the same font again must not cost a new layout.
    EXPECT_FALSE(look->SetFont(TestFont()));
    EXPECT_NE(label->lines.GetCount(), 0u);
    EXPECT_TRUE(look->SetFont(LFont::GetFont(WString(u"Fake Sans"), 11.0f, 0)));
    // Differs from the previous font in the last argument alone, which is enough to count as
    // another font.
    EXPECT_TRUE(look->SetFont(LFont::GetFont(WString(u"Fake Sans"), 11.0f, 1)));
    EXPECT_TRUE(look->SetFont(nullptr));
    EXPECT_FALSE(label->font);

    // A new box empties the caches; the same size keeps them.
    ASSERT_TRUE(laidOut());
    EXPECT_TRUE(look->SetSize(100, 20));
    // SetSize returned true for the unchanged size as well, so only the caches show that no new
    // layout was forced.
    EXPECT_NE(label->lines.GetCount(), 0u);
    look->SetSize(120, 20);
    EXPECT_EQ(label->lines.GetCount(), 0u);
}

} // namespace
} // namespace ZEK
