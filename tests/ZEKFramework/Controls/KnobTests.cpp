// The knob built from a skin: frames and overlays of its look list, the
// defaults of its create parameters, the linear gesture (full range, Ctrl,
// diagonals, a range of one pixel), the radial gesture on an arc through 12
// o'clock, values set during a drag, the wheel, and the arrow keys with
// their key-series bracket.
#include "ZEKFramework/Controls/Knob.h"

#include "SkinnedWindow.h"
#include "ValueChangeLog.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/Look/Look.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/System/KeyCode.h"
#include "ZEKFramework/System/VirtualKeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace ZEK {
namespace {

using Testing::Control;
using Testing::SkinText::Class;
using Testing::SkinText::Looks;
using Testing::SkinText::Param;

// The knobs' place in the window: 100 x 100 at (50, 50).
constexpr std::int32_t kKnobLeft = 50;
// The margin above the knob gives long upward drags room: 127 pixels up from the knob's bottom row
// run from window y 149 to y 22, still inside the window though above the knob.
constexpr std::int32_t kKnobTop = 50;

// Open must come first in a test, since knob and log are null until then. The gestures work in
// steps of the knob's own coordinates and go through the window, so hit testing and capture take
// part as they would with a real pointer.
class KnobTest : public Testing::SkinnedWindow {
protected:
    // A window holding one knob of skin with the create parameters params.
    void Open(const std::string& skin, const std::string& params = "")
    {
        // Every window gets all the skins, and the skin argument picks one: "Std" is the strip of
        // 64 frames. In a look list, null ends the frames; the entry after it is the focus overlay
        // and the next one the disabled overlay.
        const std::string classes =
            Class("Framework.Knob", Looks(64)) + ", " + Class("Framework.Knob", Looks(100), "", "Hundred") + ", " +
            Class("Framework.Knob", Looks(5), "", "Five") + ", " +
            Class("Framework.Knob", R"("lookList": [null, "T.grey"])", "", "Empty") + ", " +
            Class("Framework.Knob", R"("lookList": ["T.grey", "T.grey", "T.grey", null, "T.grey", "T.grey"])", "",
                  "Overlays");
        Build(classes, Control("knob", "Framework.Knob", skin, kKnobLeft, kKnobTop, 100, 100, "", params));
        knob = Find<LKnob>("knob");
        ASSERT_TRUE(knob);
        log = new Testing::ValueChangeLog();
        // Listening starts only once the knob is built, so the log holds nothing from its
        // creation.
        log->Listen(*knob);
    }

    // Tests that loop over skins call this themselves before each Open, so it also runs with knob
    // and log still null. Both references are dropped before the base class takes the window down.
    void TearDown() override
    {
        knob = nullptr;
        log = nullptr;
        Testing::SkinnedWindow::TearDown();
    }

    // A left drag in the knob's coordinates: press at the first point, then
    // one move per later point (the button stays down).
    void Drag(std::initializer_list<PointLong> points, std::uint32_t modifiers = 0)
    {
        bool first = true;
        for (const PointLong& p : points) {
            // The pointer is moved to the first point before the button goes down there. A list of
            // one point is therefore a press without a drag, which the caller continues with
            // PointerTo.
            const PointLong at(kKnobLeft + p.x, kKnobTop + p.y);
            PointerTo(at, modifiers);
            if (first) {
                LeftButton(true, at, modifiers);
                first = false;
            }
        }
    }
    // A straight upward drag of pixels from the bottom, one pixel a move.
    void DragUp(std::int32_t pixels, std::uint32_t modifiers = 0)
    {
        // Row 99 is the knob's last one. A drag longer than 99 pixels leaves the knob at the top
        // and has to keep steering it.
        const PointLong start(50, 99);
        PointerTo(PointLong(kKnobLeft + start.x, kKnobTop + start.y), modifiers);
        LeftButton(true, PointLong(kKnobLeft + start.x, kKnobTop + start.y), modifiers);
        for (std::int32_t i = 1; i <= pixels; ++i) {
            PointerTo(PointLong(kKnobLeft + start.x, kKnobTop + start.y - i), modifiers);
        }
    }
    void Release()
    {
        // Releasing where the pointer already stands adds no movement, so the value after a
        // release comes from the drag alone.
        const PointLong p = PointLong(mServices->pointer.x, mServices->pointer.y);
        LeftButton(false, p);
    }
    void Key(std::uint8_t virtualKey, bool down, std::int32_t modifiers = 0)
    {
        // The window hands keys to the focused control, so a test has to give the knob the focus
        // before it calls this.
        mWindow->OnKey(LKeyParam::Create(KeyCode(virtualKey, down, down ? 0 : 1, modifiers)));
    }

    RCPtr<LKnob> knob;
    RCPtr<Testing::ValueChangeLog> log;
};

TEST_F(KnobTest, TheLookListGivesFramesAndOverlays)
{
    const struct {
        const char* skin;
        const char* params;
        std::int32_t frames;
        // The default is 128 pixels shared out in whole pixels a frame, at least for strips with
        // frames: 5 frames give 128 / 5 = 25.6, rounded to 26, and 26 x 5 = 130; 3 frames give 43
        // x 3 = 129. A range given as a parameter is taken as it is, so 300 need not be a multiple
        // of 64.
        std::int32_t fullRange;
        // An overlay index counts from the start of the look list, null included, and -1 means
        // there is none. With three frames and null at 3, the overlays are at 4 and 5.
        std::int32_t focusOverlay;
        std::int32_t disabledOverlay;
    } cases[] = {
        {"Std", "", 64, 128, -1, -1},
        // 128 / 100 rounds to one pixel a frame.
        {"Hundred", "", 100, 100, -1, -1},
        {"Five", "", 5, 130, -1, -1},
        {"Overlays", "", 3, 129, 4, 5},
        {"Std", "LINEAR_GESTURE_FULL_RANGE=300", 64, 300, -1, -1},
        // A strip without frames keeps the full range of 128 pixels.
        {"Empty", "", 0, 128, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.skin) + " " + c.params);
        TearDown();
        const std::string text(c.params);
        const auto eq = text.find('=');
        // A case's params is either empty or one NAME=value pair, split here at the equals sign.
        Open(c.skin, eq == std::string::npos ? "" : Param(text.substr(0, eq), text.substr(eq + 1)));
        EXPECT_EQ(knob->GetFrameCount(), c.frames);
        EXPECT_EQ(knob->GetFullRange(), c.fullRange);
        EXPECT_EQ(knob->GetFocusOverlayLook(), c.focusOverlay);
        EXPECT_EQ(knob->GetDisabledOverlayLook(), c.disabledOverlay);
        EXPECT_EQ(knob->GetMaximum(), 127.0);
        EXPECT_FALSE(knob->IsRadial());
        EXPECT_EQ(knob->GetCentre(), LKnob::Point(50, 50));
    }
}

TEST_F(KnobTest, TheAnglesAndTheFineMultiplierAreRead)
{
    // Angles are brought into one turn: -90 becomes 270 and 450 becomes 90. One angle alone is
    // enough to make the knob radial, and the other then stays 0.
    const struct {
        std::string params;
        bool radial;
        double start;
        double end;
        double fine;
    } cases[] = {
        {Param("RADIAL_GESTURE_START_ANGLE", "-90") + ", " + Param("RADIAL_GESTURE_END_ANGLE", "450"), true, 270, 90,
         0.25},
        {Param("RADIAL_GESTURE_END_ANGLE", "135.5"), true, 0, 135.5, 0.25},
        // Given as 0 the multiplier keeps its default; it never makes the knob radial.
        {Param("FINE_ADJUST_MULTIPLIER", "0"), false, 0, 0, 0.25},
        {Param("FINE_ADJUST_MULTIPLIER", "0.5"), false, 0, 0, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        TearDown();
        Open("Std", c.params);
        EXPECT_EQ(knob->IsRadial(), c.radial);
        EXPECT_EQ(knob->GetStartAngle(), c.start);
        EXPECT_EQ(knob->GetEndAngle(), c.end);
        EXPECT_EQ(knob->GetFineMultiplier(), c.fine);
    }
}

TEST_F(KnobTest, TheValueShowsItsFrame)
{
    Open("Five");
    // The frame is the value times the last frame's index, rounded: 0.62 x 4 = 2.48 shows frame 2
    // and 0.63 x 4 = 2.52 shows frame 3.
    const struct {
        double value;
        std::int32_t frame;
    } cases[] = {{0.0, 0}, {0.5, 2}, {0.62, 2}, {0.63, 3}, {1.0, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        knob->SetNormalizedValue(c.value);
        EXPECT_EQ(knob->GetFirstWeightedLookIndex(), c.frame);
    }
}

TEST_F(KnobTest, AStripWithoutFramesStillTurns)
{
    Open("Empty");
    ASSERT_EQ(knob->OnMouseWheel(LMouseWheelParam::Create(PointLong(100, 100), 0, LMouseWheelParam::kUp)), S_OK);
    // The value runs from 0 to 127 whatever the strip holds, so one notch is one unit even with no
    // frame to show it.
    EXPECT_DOUBLE_EQ(knob->GetValue(), 1.0);
    knob->SetNormalizedValue(0.25);
    EXPECT_DOUBLE_EQ(knob->GetNormalizedValue(), 0.25);
    EXPECT_EQ(knob->GetFirstWeightedLookIndex(), -1) << "no frame chosen";
}

TEST_F(KnobTest, AStraightDragOfTheFullRangeSweepsTheRangeOneStepAPixel)
{
    Open("Std");
    DragUp(1);
    // A range of 128 pixels has 128 positions and so 127 steps between them; the first pixel is
    // worth 1/127.
    EXPECT_DOUBLE_EQ(knob->GetNormalizedValue(), 1.0 / 127);
    for (std::int32_t i = 2; i <= 126; ++i) {
        PointerTo(PointLong(kKnobLeft + 50, kKnobTop + 99 - i));
    }
    EXPECT_DOUBLE_EQ(knob->GetNormalizedValue(), 126.0 / 127);
    PointerTo(PointLong(kKnobLeft + 50, kKnobTop + 99 - 127));
    EXPECT_DOUBLE_EQ(knob->GetNormalizedValue(), 1.0);
    EXPECT_EQ(knob->GetFirstWeightedLookIndex(), 63);
    // Right turns up too, left and down turn down.
    Release();
    knob->SetNormalizedValue(0.5);
    Drag({{10, 10}, {20, 10}});
    // The start, 63.5 steps, lies between two whole steps and the drag lands on whole ones: 63.5 +
    // 10 = 73.5 rounds to 74.
    EXPECT_DOUBLE_EQ(knob->GetNormalizedValue(), std::round(0.5 * 127 + 10) / 127);
    // Measured from the press this is 10 to the right and 20 down, a net 10 steps down: 53.5
    // rounds to 54.
    PointerTo(PointLong(kKnobLeft + 20, kKnobTop + 30));
    EXPECT_DOUBLE_EQ(knob->GetNormalizedValue(), std::round(0.5 * 127 - 10) / 127);
}

TEST_F(KnobTest, CtrlMakesTheDragFourTimesFiner)
{
    Open("Std");
    DragUp(127, LRootWindow::kModifierCtrl);
    // 4 x 128 - 1 steps: one step of 1/511 a pixel.
    EXPECT_DOUBLE_EQ(knob->GetNormalizedValue(), 127.0 / 511);
}

TEST_F(KnobTest, EqualDiagonalMovesCancel)
{
    const struct {
        const char* name;
        std::int32_t dx;
        std::int32_t dy;
        double steps;
    } cases[] = {
        {"up-left", -1, -1, 0},
        {"right-down", 1, 1, 0},
        // Up and right both turn up: two steps a move.
        {"up-right", 1, -1, 20},
        {"down-left", -1, 1, -20},
    };
    Open("Std");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting on a whole step, 64, keeps rounding out of the result, so a single stray step
        // would show.
        knob->SetNormalizedValue(64.0 / 127);
        Drag({{50, 50}});
        for (std::int32_t i = 1; i <= 10; ++i) {
            PointerTo(PointLong(kKnobLeft + 50 + c.dx * i, kKnobTop + 50 + c.dy * i));
        }
        EXPECT_DOUBLE_EQ(knob->GetNormalizedValue(), (64.0 + c.steps) / 127);
        Release();
    }
}

TEST_F(KnobTest, AFullRangeOfOnePixelOrLessSweepsTheRangeInOnePixel)
{
    for (const char* range : {"1", "-5"}) {
        SCOPED_TRACE(range);
        TearDown();
        Open("Std", Param("LINEAR_GESTURE_FULL_RANGE", range));
        DragUp(1);
        // Both ranges act as two positions with one step between them, so a pixel goes from one
        // end to the other and the next check goes back.
        EXPECT_EQ(knob->GetNormalizedValue(), 1.0);
        PointerTo(PointLong(kKnobLeft + 50, kKnobTop + 99));
        EXPECT_EQ(knob->GetNormalizedValue(), 0.0);
        // With Ctrl the range is finer, in whole steps.
        PointerTo(PointLong(kKnobLeft + 50, kKnobTop + 98), LRootWindow::kModifierCtrl);
        // Four times two positions make 7 steps. A quarter of the range is 1.75 of them, and the
        // nearest whole step is 2.
        EXPECT_DOUBLE_EQ(knob->GetNormalizedValue(), 2.0 / 7);
        Release();
    }
}

TEST_F(KnobTest, TheRadialGestureFollowsThePointersAngle)
{
    // The arc runs clockwise from 225 through 0 to 135, which is 270 degrees. Twelve o'clock is
    // 135 degrees along it, so its value is 0.5.
    Open("Std", Param("RADIAL_GESTURE_START_ANGLE", "225") + ", " + Param("RADIAL_GESTURE_END_ANGLE", "135"));
    ASSERT_TRUE(knob->IsRadial());
    // Degrees count clockwise from 12 o'clock on a circle of radius 40 about the centre; y grows
    // downward, hence the minus. 90 gives (90, 50). Rounding to whole pixels shifts the angle by
    // about a degree at most, under 0.004 of the arc, which the tolerance of 0.01 covers.
    const auto pointAt = [](double degrees) {
        const double radians = degrees / 180.0 * 3.141592653589793;
        return PointLong(std::lround(50 + 40 * std::sin(radians)), std::lround(50 - 40 * std::cos(radians)));
    };
    const struct {
        double degrees;
        double value;
    } cases[] = {
        {0, 0.5},
        {90, 0.5 + 90.0 / 270},
        {270, 0.5 - 90.0 / 270},
        // The gap between the arc's ends: the nearer end, down the middle to the end.
        {180, 1.0},
        {190, 0.0},
        {170, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        // No case expects 0.25, so a gesture that did nothing would fail.
        knob->SetNormalizedValue(0.25);
        const PointLong p = pointAt(c.degrees);
        Drag({{50, 20}, p});
        EXPECT_NEAR(knob->GetNormalizedValue(), c.value, 0.01);
        Release();
    }
    // The press itself applies the gesture when the drag starts.
    knob->SetNormalizedValue(0.25);
    // The one-pixel move after the press turns the angle by about 1.4 degrees, or 0.005 of the
    // arc, hence the wider tolerance.
    Drag({pointAt(90), PointLong(pointAt(90).x, pointAt(90).y + 1)});
    EXPECT_NEAR(knob->GetNormalizedValue(), 0.5 + 90.0 / 270, 0.02);
    Release();
}

TEST_F(KnobTest, ValuesSetDuringADragWaitForItsEnd)
{
    Open("Std");
    knob->SetNormalizedValue(0.5);
    // Take also empties the log, which drops the notification of the value set just above.
    log->Take();
    Drag({{50, 50}, {50, 49}});
    EXPECT_EQ(log->Take(), "CAPTURE(1) VALUE(0.511811)");
    // During a drag the setter returns the value the drag holds, 63.5 + 1 rounded to 65 steps, and
    // keeps the new one as pending.
    EXPECT_DOUBLE_EQ(knob->SetNormalizedValue(0.9), 65.0 / 127);
    // A later value replaces the pending one: 0.75 is applied at the release, and 0.9 never shows
    // in the log.
    knob->SetNormalizedValue(0.75);
    EXPECT_DOUBLE_EQ(knob->GetNormalizedValue(), 65.0 / 127);
    EXPECT_EQ(knob->GetPendingValue(), 0.75);
    Release();
    // The pending value is applied before the capture ends, so a listener gets it inside the
    // bracket. A pending value of -1 means none.
    EXPECT_EQ(log->Take(), "VALUE(0.75) CAPTURE(0)");
    EXPECT_EQ(knob->GetPendingValue(), -1.0);
}

TEST_F(KnobTest, TheWheelStepsOneUnit)
{
    Open("Std");
    knob->SetNormalizedValue(0.5);
    const struct {
        std::int32_t direction;
        bool horizontal;
        double units;
    } cases[] =
        {
            {LMouseWheelParam::kUp, false, 1},     {LMouseWheelParam::kDown, false, -1},
            {LMouseWheelParam::kRight, true, 1},   {LMouseWheelParam::kLeft, true, -1},
            {LMouseWheelParam::kRight, false, -1}, // the vertical wheel adds for up only
        };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        // Each case is measured from where the last one left the value. Wheel steps are not
        // rounded, so the half from 63.5 stays.
        const double before = knob->GetValue();
        const auto param = LMouseWheelParam::Create(PointLong(100, 100), 0, c.direction);
        EXPECT_EQ(c.horizontal ? knob->OnMouseWheelOther(param) : knob->OnMouseWheel(param), S_OK);
        EXPECT_DOUBLE_EQ(knob->GetValue(), before + c.units);
    }
    // Through the window, the wheel over the knob reaches it.
    const double before = knob->GetValue();
    mWindow->OnMouseWheel(PointLong(100, 100), 0, LMouseWheelParam::kUp);
    EXPECT_DOUBLE_EQ(knob->GetValue(), before + 1);
}

TEST_F(KnobTest, ArrowKeysStepTheValueInOneKeySeries)
{
    Open("Std");
    ASSERT_EQ(knob->RequestFocus(true), S_OK);
    knob->SetNormalizedValue(0.5);
    log->Take();
    Key(VirtualKey::kUp, true);
    Key(VirtualKey::kUp, true);
    Key(VirtualKey::kRight, true);
    EXPECT_DOUBLE_EQ(knob->GetValue(), 63.5 + 3);
    // One key up closes the series, although Right was pressed last and is not released.
    Key(VirtualKey::kUp, false);
    EXPECT_EQ(log->Take(), "KEY_DOWN VALUE(0.507874) VALUE(0.515748) VALUE(0.523622) KEY_UP");
    // These start a second series from 66.5, and with no key up after them the key still counts as
    // held.
    Key(VirtualKey::kLeft, true);
    Key(VirtualKey::kDown, true);
    EXPECT_DOUBLE_EQ(knob->GetValue(), 63.5 + 1);
    EXPECT_TRUE(knob->IsKeyHeld());
    // Arrows with modifiers are not the knob's.
    Key(VirtualKey::kUp, true, Modifier::kCtrl);
    EXPECT_DOUBLE_EQ(knob->GetValue(), 63.5 + 1);
    log->Take();
    // The focus leaving ends the series without a key.
    knob->KillFocus();
    EXPECT_EQ(log->Take(), "KEY_UP()");
    EXPECT_FALSE(knob->IsKeyHeld());
}

TEST_F(KnobTest, TheOverlaysCoverEveryFrameWhileTheirStateHolds)
{
    Open("Overlays");
    const auto covered = [this] {
        std::string text;
        for (std::int32_t i = 0; i < 3; ++i) {
            // An overlay is drawn as an override part on each frame's look, so it shows whichever
            // frame the value picks.
            text += knob->GetLook(i)->GetOverridePart() ? "1" : "0";
        }
        return text;
    };
    EXPECT_EQ(covered(), knob->HasFocus() ? "111" : "000") << "as the focus stands at creation";
    // This gives a known start, without focus, whatever the window did at creation.
    knob->KillFocus();
    EXPECT_EQ(covered(), "000");
    ASSERT_EQ(knob->RequestFocus(true), S_OK);
    EXPECT_EQ(covered(), "111");
    knob->KillFocus();
    EXPECT_EQ(covered(), "000");
    // The focus is already gone here, so the cover can only come from the disabled overlay.
    knob->SetEnabled(false);
    EXPECT_EQ(covered(), "111");
    knob->SetEnabled(true);
    EXPECT_EQ(covered(), "000");
}

} // namespace
} // namespace ZEK
