// The scroll bar inside a headless window, built in code from its parts
// ("dec", "inc", "channel" with "thumb"): thumb size and place, orientation,
// arrow stepping on the clock, channel paging toward the pointer with its
// highlight, the thumb drag's mapping and pending value, the range change
// and the keys.
#include "ZEKFramework/Controls/ScrollBar.h"

#include "ControlsTestWindow.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Utilities/RectList.h"

#include <gtest/gtest.h>

#include <string>

namespace ZEK {
namespace {

using Testing::Built;

// Steps such as 0.02 have no exact binary form, so values reached by adding steps are compared
// within this tolerance. Thumb positions are whole pixels and are compared exactly.
constexpr double kTolerance = 1e-9;

// The defaults describe the bar most tests use: a vertical one with both arrows, a thumb 20 thick
// and a track of 200.
struct BarShape {
    bool vertical = true;
    bool arrows = true;
    double thumbThickness = 20;    // the thumb's size across the axis
    std::int32_t channelInset = 0; // the channel look's client inset at the track's start
};

// Builds the bar and its parts anew for each Build call and speaks of places as "along" and
// "across" the bar's axis, so one set of numbers serves both orientations. PlaceAlong, InChannel,
// InControl, ThumbAt and ThumbLength turn these into x and y through the vertical member, which
// Build sets.
class ScrollBarTest : public Testing::ControlsTestWindow {
protected:
    // A bar at (100, 20): arrows of 20 x 20 at both ends of a 200-pixel
    // channel (plus the inset), 20 pixels thick.
    void Build(const BarShape& shape)
    {
        // Set before anything is placed, because PlaceAlong and the point helpers read it.
        vertical = shape.vertical;
        // The channel grows by the inset, so the track inside its client area stays 200 long for
        // every inset.
        const double length = 200 + shape.channelInset;
        bar = new Built<LScrollbar>(top, "bar");
        // The parts take bar as their parent, so bar is assigned before this hook is set. The hook
        // holds copies of shape and length, not references to Build's locals.
        bar->makeChildren = [this, shape, length] { MakeParts(shape, length); };
        bar->Finish(root);
        AddLooks(*bar, 1);
        // 40 is the room for the two 20-pixel arrows. It is kept even when the shape leaves the
        // arrows out.
        PlaceAlong(*bar, 100, 20, 40 + length, 20);
        Listen(*bar, {u"NID_VALUE_CHANGE"});
    }

    void MakeParts(const BarShape& shape, double length)
    {
        // This is the one place that assigns dec and inc, so a test must not use them after a
        // build without arrows.
        if (shape.arrows) {
            dec = MakeButton(bar, "dec", 0, 20, 20);
            inc = MakeButton(bar, "inc", 20 + length, 20, 20);
        }
        channel = new Built<LControl>(bar, "channel");
        channel->Finish(root);
        const std::int32_t inset = shape.channelInset;
        // The inset lies on the bar's axis, which is the second argument for a vertical bar and
        // the first for a horizontal one. Two equal looks are added: look 0 is the normal one,
        // look 1 the highlight of the part being paged.
        channel->AddLook(vertical ? Testing::SolidLook(0, inset) : Testing::SolidLook(inset, 0));
        channel->AddLook(vertical ? Testing::SolidLook(0, inset) : Testing::SolidLook(inset, 0));
        channel->SetCurrentLook(0);
        PlaceAlong(*channel, shape.arrows ? 20 : 0, 0, length, 20);
        // The thumb is a child of the channel, so its rectangle counts from the start of the
        // track, and 0 means the start with or without an inset.
        thumb = MakeButton(channel, "thumb", 0, 20, shape.thumbThickness);
    }

    // Places control at (along, across) with length along the bar's axis.
    void PlaceAlong(LControl& control, double along, double across, double length, double thickness) const
    {
        if (vertical) {
            Place(control, across, along, thickness, length);
        } else {
            Place(control, along, across, length, thickness);
        }
    }

    RCPtr<Built<LButton>> MakeButton(const RCPtr<LControl>& parent, const char* name, double along, double length,
                                     double thickness)
    {
        const RCPtr<Built<LButton>> button(new Built<LButton>(parent, name));
        button->Finish(root);
        AddLooks(*button, LButton::kLookCount);
        PlaceAlong(*button, along, 0, length, thickness);
        return button;
    }

    // A window point at along, across from the channel's client origin.
    PointLong InChannel(double along, double across = 5) const
    {
        // Adding the client origin steps over the inset: with an inset of 3 on a vertical bar,
        // InChannel(10) lies 13 pixels below the channel's top and 10 below the track's start. The
        // default across of 5 still hits the thinnest thumb used here, 12 pixels.
        const PointDouble origin = channel->GetPositionInRoot();
        const RectDouble client = channel->GetLookClientRectOf(-1);
        const double x = origin.x + client.x + (vertical ? across : along);
        const double y = origin.y + client.y + (vertical ? along : across);
        return PointLong(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    }
    PointLong InControl(const LControl& control, double along, double across = 5) const
    {
        const PointDouble origin = control.GetPositionInRoot();
        return PointLong(static_cast<std::int32_t>(origin.x + (vertical ? across : along)),
                         static_cast<std::int32_t>(origin.y + (vertical ? along : across)));
    }
    // These overloads hide the base class's functions of the same name, so the calls must name
    // ControlsTestWindow to reach the ones that take x and y.
    void Press(const PointLong& p) { ControlsTestWindow::Press(p.x, p.y); }
    void Release(const PointLong& p) { ControlsTestWindow::Release(p.x, p.y); }
    void Move(const PointLong& p) { ControlsTestWindow::Move(p.x, p.y); }

    double ThumbAt() const { return vertical ? thumb->GetRect().y : thumb->GetRect().x; }
    double ThumbLength() const { return vertical ? thumb->GetRect().height : thumb->GetRect().width; }

    bool vertical = true;
    RCPtr<Built<LScrollbar>> bar;
    RCPtr<Built<LButton>> dec;
    RCPtr<Built<LButton>> inc;
    RCPtr<Built<LControl>> channel;
    RCPtr<Built<LButton>> thumb;
};

TEST_F(ScrollBarTest, ThumbSizeAndPlace)
{
    // The length is the fraction of the 200-pixel track, rounded, but at least the thumb's
    // thickness: 0.05 gives 10, raised to 15 or 12. The place is the value times the free travel:
    // 0.333 gives 66.6, so 67; the travel is then 133 and half of it, 66.5, rounds to 67. A
    // fraction of 1.0 leaves no travel, so the thumb stays at 0.
    const struct {
        bool vertical;
        double thumbThickness;
        double pageFraction;
        double value;
        double length;
        double at;
    } cases[] = {
        {true, 20, 0.1, 0.0, 20, 0},    {true, 20, 0.1, 0.5, 20, 90},  {true, 20, 0.1, 1.0, 20, 180},
        {true, 15, 0.05, 0.0, 15, 0},   {false, 20, 0.1, 0.5, 20, 90}, {false, 12, 0.05, 1.0, 12, 188},
        {true, 20, 0.333, 0.5, 67, 67}, {true, 20, 1.0, 0.5, 200, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.vertical ? "vertical" : "horizontal") + " thumb " +
                     std::to_string(c.thumbThickness) + " fraction " + std::to_string(c.pageFraction));
        BarShape shape;
        shape.vertical = c.vertical;
        shape.thumbThickness = c.thumbThickness;
        Build(shape);
        EXPECT_EQ(bar->IsVertical(), c.vertical);
        EXPECT_EQ(bar->GetMinThumbLength(), c.thumbThickness) << "never shorter than thick";
        EXPECT_EQ(bar->GetTrackEnd(), 200);
        bar->SetPageFraction(c.pageFraction);
        bar->SizeThumb();
        // Set last, so that the place is checked against the travel of the thumb's new length.
        bar->SetNormalizedValue(c.value);
        EXPECT_EQ(bar->GetThumbLength(), c.length);
        EXPECT_EQ(ThumbLength(), c.length);
        EXPECT_EQ(ThumbAt(), c.at);
        // The next pass builds another bar at the same place, so this one leaves the window first.
        // The bar member still holds it while its references are released.
        top->GetChildren().Remove(bar.Get());
        bar->ReleaseCircularReferences();
    }
}

TEST_F(ScrollBarTest, TrackFollowsAResize)
{
    Build(BarShape());
    bar->SetNormalizedValue(1.0);
    // The value is not set again after the resize. The thumb must move by itself to the end of the
    // shorter track: 100 less its length of 20 is 80.
    PlaceAlong(*channel, 20, 0, 100, 20);
    PlaceAlong(*bar, 100, 20, 140, 20);
    EXPECT_EQ(bar->GetTrackEnd(), 100);
    EXPECT_EQ(ThumbAt(), 80);
}

TEST_F(ScrollBarTest, OrientationFromTheArrows)
{
    BarShape shape;
    shape.vertical = false;
    Build(shape);
    EXPECT_FALSE(bar->IsVertical());
    top->GetChildren().Remove(bar.Get());
    bar->ReleaseCircularReferences();

    // The shape stays horizontal and the parts are still laid out that way, so the changed answer
    // comes from the missing arrows alone.
    shape.arrows = false;
    Build(shape);
    EXPECT_TRUE(bar->IsVertical()) << "without both arrows a bar is vertical";
}

TEST_F(ScrollBarTest, ArrowsStepOnTheButtonsRepeat)
{
    Build(BarShape());
    bar->SetNormalizedValue(0.5);
    // The clock is set before the press, because the repeat delay counts from the press.
    app->now = 1000;
    Press(InControl(*inc, 10));
    EXPECT_NEAR(bar->GetNormalizedValue(), 0.52, kTolerance) << "a step at the press";
    // The first repeat comes 300 after the press and the next ones 100 apart, each adding 0.02.
    // The times 1299 and 1399 check that no step comes early.
    const struct {
        std::uint32_t at;
        double value;
    } steps[] = {{1299, 0.52}, {1300, 0.54}, {1399, 0.54}, {1400, 0.56}, {1500, 0.58}};
    for (const auto& s : steps) {
        IdleAt(s.at);
        EXPECT_NEAR(bar->GetNormalizedValue(), s.value, kTolerance) << "at " << s.at;
    }
    Release(InControl(*inc, 10));
    // Well past the next repeat, to show that the release ended the stepping.
    IdleAt(2000);
    EXPECT_NEAR(bar->GetNormalizedValue(), 0.58, kTolerance);

    Press(InControl(*dec, 10));
    Release(InControl(*dec, 10));
    EXPECT_NEAR(bar->GetNormalizedValue(), 0.56, kTolerance);
    // Less than one step of 0.02 from the start, so a full step would go below 0.
    bar->SetNormalizedValue(0.01);
    Press(InControl(*dec, 10));
    Release(InControl(*dec, 10));
    EXPECT_EQ(bar->GetNormalizedValue(), 0.0) << "clamped at the start";
}

TEST_F(ScrollBarTest, ChannelPagesTowardThePointer)
{
    Build(BarShape());
    // The thumb is 20 long and has 180 of travel, so 0.1 puts it at 18.
    bar->SetNormalizedValue(0.1); // the thumb at 18..38
    app->now = 1000;
    Press(InChannel(150));
    EXPECT_NEAR(bar->GetNormalizedValue(), 0.3, kTolerance) << "a page at the press";
    EXPECT_EQ(bar->GetPagingDirection(), LScrollbar::kPageTowardEnd);
    EXPECT_EQ(channel->GetLookWeight(1), 1.0f) << "the paged part is highlighted";
    RectList::Rect paged;
    ASSERT_TRUE(channel->GetLook(1)->GetLookRegion().GetBounds(paged));
    // At 0.3 the thumb covers 54..74, so the highlighted part begins at 74. The rectangle is given
    // by its edges, not by its size.
    EXPECT_EQ(paged, (RectList::Rect{0, 74, 20, 200})) << "from the thumb's end to the channel's end";

    // The first repeat comes 400 after the press and the next ones 200 apart, each a page of 0.2.
    // At 0.7 the thumb covers 126..146 and the pointer at 150 is still beyond it; at 0.9 it covers
    // 162..182, so 2000 and 2400 bring no page.
    const struct {
        std::uint32_t at;
        double value;
    } steps[] = {{1399, 0.3}, {1400, 0.5}, {1599, 0.5}, {1600, 0.7}, {1800, 0.9}, {2000, 0.9}, {2400, 0.9}};
    for (const auto& s : steps) {
        IdleAt(s.at);
        EXPECT_NEAR(bar->GetNormalizedValue(), s.value, kTolerance) << "at " << s.at;
    }
    EXPECT_EQ(ThumbAt(), 162) << "paging stopped where the thumb passed the pointer";

    // 195 lies beyond the thumb's end at 182, so one more page is due. It would reach 1.1 and is
    // limited to 1.0.
    Move(InChannel(195));
    IdleAt(2600);
    EXPECT_NEAR(bar->GetNormalizedValue(), 1.0, kTolerance) << "and resumes when the pointer moves on";
    Release(InChannel(195));
    // The release must undo everything the paging set up: the direction, the idle request, the
    // highlight's weight and its region.
    EXPECT_EQ(bar->GetPagingDirection(), LScrollbar::kPageNone);
    EXPECT_EQ(bar->GetIdleRequestCount(), 0);
    EXPECT_EQ(channel->GetLookWeight(1), 0.0f);
    EXPECT_EQ(channel->GetLookWeight(0), 1.0f);
    EXPECT_TRUE(channel->GetLook(1)->GetLookRegion().IsEmpty());

    Press(InChannel(10));
    EXPECT_NEAR(bar->GetNormalizedValue(), 0.8, kTolerance) << "above the thumb pages toward the start";
    Release(InChannel(10));
    // At 0.8 the thumb covers 144..164, so the same point that paged before now hits the thumb.
    Press(InChannel(150));
    EXPECT_NEAR(bar->GetNormalizedValue(), 0.8, kTolerance) << "a press on the thumb does not page";
    EXPECT_EQ(bar->GetPagingDirection(), LScrollbar::kPageNone);
    Release(InChannel(150));
}

TEST_F(ScrollBarTest, PagingPausesWhileThePointerIsAway)
{
    Build(BarShape());
    app->now = 0;
    Press(InChannel(190));
    EXPECT_NEAR(bar->GetNormalizedValue(), 0.2, kTolerance);
    Move(PointLong(5, 5)); // off the channel
    IdleAt(1000);
    EXPECT_NEAR(bar->GetNormalizedValue(), 0.2, kTolerance);
    EXPECT_EQ(channel->GetLookWeight(1), 0.0f) << "no highlight while away";
    // The pointer left at the time of the press, with the whole delay of 400 still to run. It
    // returns at 1500, so the next page is due at 1900. The clock is moved without an idle call,
    // so that the return itself is what happens at 1500.
    app->now = 1500;
    Move(InChannel(190));
    IdleAt(1899);
    EXPECT_NEAR(bar->GetNormalizedValue(), 0.2, kTolerance) << "time away is not counted";
    IdleAt(1900);
    EXPECT_NEAR(bar->GetNormalizedValue(), 0.4, kTolerance);
    Release(InChannel(190));
}

TEST_F(ScrollBarTest, ThumbDragMapsThePointer)
{
    // Both insets expect the same numbers. A mapping that forgot the inset would be off by 3
    // pixels in the second round.
    for (const std::int32_t inset : {0, 3}) {
        for (const bool isVertical : {true, false}) {
            SCOPED_TRACE(std::string(isVertical ? "vertical" : "horizontal") + " inset " + std::to_string(inset));
            BarShape shape;
            shape.vertical = isVertical;
            shape.channelInset = inset;
            Build(shape);
            // Drops what was logged while building, so that the count below covers the press and
            // the moves alone.
            log->events.clear();
            Press(InChannel(10)); // 10 pixels into the thumb at 0
            // The thumb keeps the 10 pixels between its start and the pointer: a pointer at 100
            // puts it at 90, and 90 of 180 is 0.5. Pointers at 400 and -50 lie outside the track;
            // the drag goes on and the thumb stops at 180 and 0.
            const struct {
                double pointer;
                double thumbAt;
                double value;
            } moves[] = {{100, 90, 0.5}, {55, 45, 0.25}, {400, 180, 1.0}, {-50, 0, 0.0}, {190, 180, 1.0}};
            for (const auto& m : moves) {
                Move(InChannel(m.pointer));
                EXPECT_TRUE(bar->IsDragging());
                EXPECT_EQ(ThumbAt(), m.thumbAt) << "pointer at " << m.pointer;
                EXPECT_NEAR(bar->GetNormalizedValue(), m.value, kTolerance) << "pointer at " << m.pointer;
            }
            EXPECT_EQ(log->CountOf("NID_VALUE_CHANGE"), 5u) << "one per move";
            Release(InChannel(190));
            EXPECT_FALSE(bar->IsDragging());
            top->GetChildren().Remove(bar.Get());
            bar->ReleaseCircularReferences();
        }
    }
}

TEST_F(ScrollBarTest, ValueAskedForDuringADragAppliesAtItsEnd)
{
    Build(BarShape());
    Press(InChannel(10));
    Move(InChannel(100));
    ASSERT_TRUE(bar->IsDragging());
    // During a drag the call returns the drag's value, 0.5, and keeps 0.7 for later. The release
    // applies it, and 0.7 of 180 puts the thumb at 126.
    EXPECT_NEAR(bar->SetNormalizedValue(0.7), 0.5, kTolerance);
    EXPECT_NEAR(bar->GetNormalizedValue(), 0.5, kTolerance);
    EXPECT_EQ(ThumbAt(), 90);
    Release(InChannel(100));
    EXPECT_NEAR(bar->GetNormalizedValue(), 0.7, kTolerance);
    EXPECT_EQ(ThumbAt(), 126);

    bar->SetApplyPendingValue(false);
    // 136 is again 10 pixels into the thumb, now at 126, so a move to 10 drags it to 0.
    Press(InChannel(136));
    Move(InChannel(10));
    bar->SetNormalizedValue(0.9);
    Release(InChannel(10));
    EXPECT_NEAR(bar->GetNormalizedValue(), 0.0, kTolerance) << "without applying, the drag's value stays";
    // -1 stands for no pending value: the 0.9 was dropped at the release, not kept for the next
    // drag.
    EXPECT_EQ(bar->GetPendingValue(), -1.0);
}

TEST_F(ScrollBarTest, ThumbWithoutTravelLeavesTheValue)
{
    // A thumb as long as the track, and one longer than a 15-pixel track
    // (its minimum is its thickness, 20).
    for (const bool shortTrack : {false, true}) {
        SCOPED_TRACE(shortTrack ? "short track" : "page fraction 1");
        Build(BarShape());
        if (shortTrack) {
            // A track of 15 with a thumb of at least 20 makes the travel negative, while the page
            // fraction of 1 makes it exactly 0. Neither can be divided by to turn a thumb place
            // into a value.
            PlaceAlong(*channel, 20, 0, 15, 20);
            PlaceAlong(*bar, 100, 20, 55, 20);
            ASSERT_EQ(bar->GetTrackEnd(), 15);
        } else {
            bar->SetPageFraction(1.0);
            bar->SizeThumb();
        }
        bar->SetNormalizedValue(0.4);
        log->events.clear();
        // The press must hit the thumb, because a press on the free channel would page and change
        // the value.
        Press(InChannel(ThumbAt() + 5));
        Move(InChannel(120));
        Move(InChannel(2));
        Release(InChannel(2));
        EXPECT_NEAR(bar->GetNormalizedValue(), 0.4, kTolerance) << "no travel, no value from the drag";
        EXPECT_EQ(log->Text(), "");
        top->GetChildren().Remove(bar.Get());
        bar->ReleaseCircularReferences();
    }
}

TEST_F(ScrollBarTest, RangeChangeKeepsTheScaledValue)
{
    Build(BarShape());
    // The scaled value is kept and the normalized one follows: 40 of 0..100 becomes 0.8 of 0..50
    // and 0.2 of 0..200. 80 lies above the new maximum of 50 and ends at 1.0. A logarithmic scale
    // cannot start at 0, and 7 is refused as a kind, so both leave 0.4.
    const struct {
        double scaled;
        double maximum;
        std::int32_t kind;
        ZEKRESULT result;
        double normalized;
    } cases[] = {
        {40, 50, LControl::kLinearScale, S_OK, 0.8},
        {80, 50, LControl::kLinearScale, S_OK, 1.0},
        {40, 200, LControl::kLinearScale, S_OK, 0.2},
        {40, 50, LControl::kLogarithmicScale, E_INVALIDARG, 0.4}, // minimum 0
        {40, 50, 7, E_INVALIDARG, 0.4},
    };
    for (const auto& c : cases) {
        // Each case starts again from 0..100, since the one before may have changed the range. The
        // range comes first because the value below is a fraction of it.
        ASSERT_EQ(bar->SetValueRange(0, 100, LControl::kLinearScale), S_OK);
        bar->SetNormalizedValue(c.scaled / 100.0);
        EXPECT_EQ(bar->SetValueRange(0, c.maximum, c.kind), c.result) << c.scaled << " to " << c.maximum;
        EXPECT_NEAR(bar->GetNormalizedValue(), c.normalized, kTolerance) << c.scaled << " to " << c.maximum;
        // The thumb must follow the new normalized value at once: 0.8 of the 180 pixels of travel
        // is 144.
        EXPECT_EQ(ThumbAt(), std::round(180 * c.normalized));
    }
    EXPECT_EQ(bar->GetMaximum(), 100) << "a refused range keeps the old one";
}

TEST_F(ScrollBarTest, Keys)
{
    // Starting from 0.5, 0x26 and 0x28 step a vertical bar by 0.02, and 0x25 and 0x27 a horizontal
    // one; each pair is refused on the other orientation. 0x21 and 0x22 page by 0.2 on a vertical
    // bar, and 0x21 is refused on a horizontal one. 0x24 and 0x23 go to the ends on both. With
    // Ctrl held, 0x28 is refused.
    const struct {
        bool vertical;
        std::uint8_t key;
        std::int32_t modifiers;
        double value;
        bool handled;
    } cases[] = {
        {true, 0x26, 0, 0.48, true},  {true, 0x28, 0, 0.52, true},
        {true, 0x21, 0, 0.3, true},   {true, 0x22, 0, 0.7, true},
        {true, 0x24, 0, 0.0, true},   {true, 0x23, 0, 1.0, true},
        {true, 0x25, 0, 0.5, false},  {false, 0x25, 0, 0.48, true},
        {false, 0x27, 0, 0.52, true}, {false, 0x21, 0, 0.5, false},
        {false, 0x24, 0, 0.0, true},  {false, 0x23, 0, 1.0, true},
        {false, 0x26, 0, 0.5, false}, {true, 0x28, Modifier::kCtrl, 0.5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.vertical ? "vertical" : "horizontal") + " key " + std::to_string(c.key));
        BarShape shape;
        shape.vertical = c.vertical;
        Build(shape);
        bar->SetNormalizedValue(0.5);
        // The key is given to the parent, which offers it to the bar, since the bar itself does
        // not take the focus. The result is 1 when the key is not taken. A bar left over from an
        // earlier case could answer instead, hence the removal at the end of each pass.
        const ZEKRESULT handled = top->OnSiblingKey(LKeyParam::Create(KeyCode(c.key, c.modifiers)));
        EXPECT_EQ(handled, c.handled ? S_OK : 1);
        EXPECT_NEAR(bar->GetNormalizedValue(), c.value, kTolerance);
        top->GetChildren().Remove(bar.Get());
        bar->ReleaseCircularReferences();
    }
}

TEST_F(ScrollBarTest, PartsRefuseTheFocus)
{
    Build(BarShape());
    // The parts have different types, and a braced list in a range-based for needs a single one,
    // hence the casts to the common base.
    for (const LControl* part : {static_cast<const LControl*>(bar.Get()), static_cast<const LControl*>(dec.Get()),
                                 static_cast<const LControl*>(inc.Get()), static_cast<const LControl*>(channel.Get()),
                                 static_cast<const LControl*>(thumb.Get())}) {
        EXPECT_TRUE(part->IsNotFocusable()) << Testing::Narrow(part->GetName());
    }
    EXPECT_TRUE(thumb->GetHoldPressedLook());
    // The stepping while an arrow is held down rests on this setting of the two buttons.
    EXPECT_TRUE(dec->GetAutoRepeat());
    EXPECT_TRUE(inc->GetAutoRepeat());
}

} // namespace
} // namespace ZEK
