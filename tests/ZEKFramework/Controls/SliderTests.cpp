// The slider built from a skin: the thumb made from "thumbStart", positions
// projected to values on horizontal, vertical, slanted and zero-length
// tracks with linear and logarithmic ranges, thumb drags and their capture
// bracket (values set meanwhile wait for its end), paging by clicks and held
// presses on the body, arrow keys and their key-series bracket, the wheel,
// the looks, and a thumb that leaves during a drag.
#include "ZEKFramework/Controls/Slider.h"

#include "SkinnedWindow.h"
#include "Support/SolidLook.h"
#include "ValueChangeLog.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/System/KeyCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace ZEK {
namespace {

using Testing::Control;
using Testing::Narrow;

constexpr std::uint8_t kLeft = 0x25;
constexpr std::uint8_t kUp = 0x26;
constexpr std::uint8_t kRight = 0x27;
constexpr std::uint8_t kDown = 0x28;

// A slider class of skin name whose markers are 20 x 10 buttons at start and end.
std::string SliderClass(const std::string& skin, const std::string& markers)
{
    return R"({"class": "Framework.Slider", "skin": ")" + skin +
           R"(", "lookList": ["T.grey", "T.grey", "T.grey"], "subControls": [)" + markers + "]}";
}

std::string Markers(int ax, int ay, int bx, int by)
{
    return Control("thumbStart", "Framework.Button", "Std", ax, ay, 20, 10) + ", " +
           Control("thumbEnd", "Framework.Button", "Std", bx, by, 20, 10);
}

// A slider whose look insets its content by 10 pixels on the left, in every
// look it is asked for.
class InsetSlider : public LSlider {
public:
    using LSlider::LSlider;
    ZEKRESULT Initialize() override
    {
        AddLook(Testing::SolidColourLook(0x808080, 10, 0, 0, 0));
        SetCurrentLook(0);
        return LSlider::Initialize();
    }
    ZEKRESULT SetCurrentLook(std::uint32_t) override { return LSlider::SetCurrentLook(GetLookCount() - 1); }
};

class SliderTest : public Testing::SkinnedWindow {
protected:
    void SetUp() override
    {
        const std::string classes =
            R"({"class": "Framework.Button", "skin": "Std", "lookList": ["T.grey"]}, )" +
            SliderClass("Std", Markers(10, 5, 110, 5)) + ", " + SliderClass("Vertical", Markers(5, 10, 5, 110)) + ", " +
            SliderClass("Slanted", Markers(0, 0, 100, 50)) + ", " + SliderClass("Point", Markers(10, 5, 10, 5)) + ", " +
            SliderClass("NoEnd", Control("thumbStart", "Framework.Button", "Std", 10, 5, 20, 10)) + ", " +
            SliderClass("OwnThumb", Control("thumb", "Framework.Button", "Std", 0, 0, 20, 10) + ", " +
                                        Control("thumbEnd", "Framework.Button", "Std", 100, 0, 20, 10));
        Build(classes, Control("slider", "Framework.Slider", "Std", 50, 50, 140, 20) + ", " +
                           Control("vertical", "Framework.Slider", "Vertical", 250, 50, 30, 140) + ", " +
                           Control("slanted", "Framework.Slider", "Slanted", 50, 150, 130, 70) + ", " +
                           Control("point", "Framework.Slider", "Point", 200, 230, 50, 20) + ", " +
                           Control("noEnd", "Framework.Slider", "NoEnd", 300, 230, 50, 20) + ", " +
                           Control("ownThumb", "Framework.Slider", "OwnThumb", 200, 260, 150, 20));
        slider = Find<LSlider>("slider");
        ASSERT_TRUE(slider);
        log = new Testing::ValueChangeLog();
        log->Listen(*slider);
    }

    void TearDown() override
    {
        slider = nullptr;
        log = nullptr;
        Testing::SkinnedWindow::TearDown();
    }

    // Input records as the window reports them (window coordinates).
    void Move(std::int32_t x, std::int32_t y) { PointerTo(PointLong(x, y)); }
    void Press(std::int32_t x, std::int32_t y)
    {
        Move(x, y);
        LeftButton(true, PointLong(x, y));
    }
    void Release(std::int32_t x, std::int32_t y)
    {
        Move(x, y);
        LeftButton(false, PointLong(x, y));
    }
    void Key(std::uint8_t virtualKey, bool down, bool repeat = false, std::int32_t modifiers = 0)
    {
        mWindow->OnKey(LKeyParam::Create(KeyCode(virtualKey, down, down ? (repeat ? 1 : 0) : 1, modifiers)));
    }
    static std::string Where(const LControl& control)
    {
        return std::to_string(std::lround(control.GetRect().x)) + "," +
               std::to_string(std::lround(control.GetRect().y));
    }

    RCPtr<LSlider> slider;
    RCPtr<Testing::ValueChangeLog> log;
};

TEST_F(SliderTest, TheThumbIsACopyOfThumbStartAndTheMarkersHide)
{
    const RCPtr<LControl>& thumb = slider->GetThumb();
    ASSERT_TRUE(thumb);
    EXPECT_EQ(Narrow(thumb->GetName()), "thumb");
    EXPECT_TRUE(dynamic_cast<LButton*>(thumb.Get()));
    EXPECT_TRUE(dynamic_cast<LButton*>(thumb.Get())->GetHoldPressedLook());
    EXPECT_TRUE(thumb->IsShown());
    EXPECT_EQ(thumb->GetRect().width, 20);
    EXPECT_EQ(thumb->GetRect().height, 10);
    EXPECT_FALSE(slider->GetThumbStart()->IsShown());
    EXPECT_FALSE(slider->GetThumbEnd()->IsShown());
    EXPECT_EQ(Where(*thumb), "10,5");
    EXPECT_EQ(slider->GetHotPoint(), LSlider::Point(10, 5));
    EXPECT_EQ(slider->GetMinimum(), 0.0);
    EXPECT_EQ(slider->GetMaximum(), 127.0);
    EXPECT_EQ(slider->GetScaleKind(), LControl::kLinearScale);
    EXPECT_EQ(slider->GetDragThreshold(), 0);

    // A skin's own "thumb" serves when there is no "thumbStart" to copy; it
    // drags like a made one.
    const RCPtr<LSlider> own = Find<LSlider>("ownThumb");
    ASSERT_TRUE(own && own->GetThumb());
    EXPECT_EQ(own->GetThumb().Get(), own->GetChild(u"thumb").Get());
    EXPECT_TRUE(own->GetSliderHandler()->FindNotificationHandler(
        ConstRCPtr<LNotificationDistributor>(own->GetThumb().Get()).Get(), u"NID_LEFT_DRAG_CONDITION_CHANGE"));
}

TEST_F(SliderTest, TheValuePlacesTheThumbOnTheTrack)
{
    const struct {
        const char* name;
        double value;
        const char* place;
    } cases[] = {
        {"slider", 0.5, "60,5"},   {"slider", 1.0, "110,5"},  {"slider", 0.333, "43,5"}, {"vertical", 0.25, "5,35"},
        {"slanted", 0.5, "50,25"}, {"slanted", 0.3, "30,15"}, {"point", 0.7, "10,5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
        const RCPtr<LSlider> s = Find<LSlider>(c.name);
        ASSERT_TRUE(s);
        s->SetNormalizedValue(c.value);
        EXPECT_EQ(Where(*s->GetThumb()), c.place);
    }
}

TEST_F(SliderTest, PositionsProjectToValuesAlongTheTrack)
{
    const struct {
        const char* name;
        int x, y;
        double value;
    } cases[] = {
        {"slider", 60, 5, 0.5},   {"slider", 110, 5, 1.0},
        {"slider", 35, 40, 0.25}, // beside the track: its foot counts
        {"slider", -20, 5, 0.0},  // before the start: the minimum, not a distance from it
        {"slider", 400, 5, 1.0},  {"vertical", 5, 85, 0.75},
        {"slanted", 50, 25, 0.5}, {"slanted", 100, 0, 0.8}, // foot at (80, 40)
        {"point", 10, 5, 0.4},                              // a track of length 0 keeps the value
        {"point", 60, 40, 0.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        const RCPtr<LSlider> s = Find<LSlider>(c.name);
        ASSERT_TRUE(s);
        s->SetNormalizedValue(0.4);
        const double v = s->ValueAtPoint(c.x, c.y);
        EXPECT_FALSE(std::isnan(v));
        EXPECT_NEAR(v, c.value, 1e-12);
    }
    // Without one of the markers there is no track: the value stays.
    const RCPtr<LSlider> noEnd = Find<LSlider>("noEnd");
    noEnd->SetNormalizedValue(0.25);
    EXPECT_EQ(noEnd->ValueAtPoint(500, 5), 0.25);
}

TEST_F(SliderTest, ThePointerProjectsOntoTheTrackInsideItsBox)
{
    const struct {
        const char* name;
        int x, y;
        const char* place;
    } cases[] = {
        {"slider", 70, 40, "70,5"},      {"slider", 300, 5, "110,5"}, {"slider", -30, 5, "10,5"},
        {"vertical", 40, 60, "5,60"},    {"vertical", 5, -9, "5,10"}, {"slanted", 100, 0, "80,40"},
        {"slanted", 200, 200, "100,50"}, {"point", 90, 90, "10,5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        const RCPtr<LSlider> s = Find<LSlider>(c.name);
        ASSERT_TRUE(s);
        const LSlider::Point p = s->ProjectPoint(c.x, c.y);
        EXPECT_EQ(std::to_string(p.x) + "," + std::to_string(p.y), c.place);
    }
}

// The thumb sits at window (60, 55) to (80, 65) at value 0.
TEST_F(SliderTest, DraggingTheThumbMovesTheValueInsideACaptureBracket)
{
    const struct {
        double minimum, maximum;
        std::int32_t kind;
        double halfway; // the scaled value at the middle of the track
    } ranges[] = {{0.0, 127.0, LControl::kLinearScale, 63.5}, {1.0, 10000.0, LControl::kLogarithmicScale, 100.0}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.kind);
        ASSERT_EQ(slider->SetValueRange(r.minimum, r.maximum, r.kind), S_OK);
        slider->SetNormalizedValue(0.0);
        log->events.clear();
        // Grabbed 5 pixels right of the thumb's left edge: the grab point
        // stays under the pointer.
        Press(65, 60);
        Move(115, 61);
        EXPECT_TRUE(slider->IsDragging());
        EXPECT_EQ(slider->GetGrabOffset(), LSlider::Point(5, 5));
        EXPECT_EQ(Where(*slider->GetThumb()), "60,5");
        EXPECT_DOUBLE_EQ(slider->GetNormalizedValue(), 0.5);
        EXPECT_NEAR(slider->GetValue(), r.halfway, 1e-9);
        // Past the end the thumb stays at the end.
        Move(400, 90);
        EXPECT_EQ(Where(*slider->GetThumb()), "110,5");
        Release(400, 90);
        EXPECT_FALSE(slider->IsDragging());
        EXPECT_EQ(log->Text(), "CAPTURE(1) VALUE(0.5) VALUE(1) CAPTURE(0)");
        EXPECT_EQ(slider->GetNormalizedValue(), 1.0);
    }
}

TEST_F(SliderTest, ValuesSetDuringADragWaitForItsEnd)
{
    const struct {
        std::vector<double> set;
        bool applyPending;
        bool sendOnRelease;
        double after;
        const char* events;
    } cases[] = {
        {{0.2, 0.9}, true, false, 0.9, "CAPTURE(1) VALUE(0.3) VALUE(0.9) CAPTURE(0)"},
        {{0.9, 1.5}, true, false, 0.3, "CAPTURE(1) VALUE(0.3) CAPTURE(0)"},
        {{0.9, NAN}, true, false, 0.3, "CAPTURE(1) VALUE(0.3) CAPTURE(0)"},
        {{0.9}, false, false, 0.3, "CAPTURE(1) VALUE(0.3) CAPTURE(0)"},
        {{}, true, true, 0.3, "CAPTURE(1) VALUE(0.3) CAPTURE(0) VALUE(0.3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.events);
        slider->SetNormalizedValue(0.0);
        slider->SetApplyPendingOnRelease(c.applyPending);
        slider->SetSendValueOnRelease(c.sendOnRelease);
        log->events.clear();
        Press(65, 60);
        Move(95, 60);
        for (double v : c.set) {
            EXPECT_DOUBLE_EQ(slider->SetNormalizedValue(v), 0.3);
        }
        EXPECT_DOUBLE_EQ(slider->GetNormalizedValue(), 0.3);
        Release(95, 60);
        EXPECT_DOUBLE_EQ(slider->GetNormalizedValue(), c.after);
        EXPECT_EQ(log->Text(), c.events);
        EXPECT_EQ(slider->GetPendingValue(), -1.0);
    }
}

// The track and the thumb lie in the slider's content; the pointer is taken
// there too, so that an inset neither makes the thumb jump when a drag starts
// nor shifts the point a click pages toward.
TEST_F(SliderTest, AContentInsetMovesNeitherDragsNorPaging)
{
    ConstRCPtr<LControl> made;
    LControl::Create<InsetSlider>(made, mWindow->GetRootControl(),
                                  slider->GetDescriptor()->Duplicate(WString(u"inset")), mWindow);
    const RCPtr<LSlider> inset(dynamic_cast<LSlider*>(ConstCastRawPointer(made)));
    ASSERT_TRUE(inset && inset->GetThumb());
    slider->SetVisible(false);
    // The added look laid out for the slider's size.
    inset->SetRect(RectDouble(inset->GetRect()));
    ASSERT_EQ(inset->GetLookClientRectOf(-1).x, 10);
    // The thumb shows at window (70, 55) at value 0.
    EXPECT_EQ(Where(*inset->GetThumb()), "10,5");
    Press(75, 60);
    Move(76, 60);
    EXPECT_EQ(Where(*inset->GetThumb()), "11,5");
    Move(125, 60);
    EXPECT_EQ(inset->GetNormalizedValue(), 0.5);
    Release(125, 60);
    // The thumb's centre shows at window x 155 for value 0.75.
    inset->SetNormalizedValue(0.9);
    EXPECT_EQ(Where(*inset->GetThumb()), "100,5");
    Press(155, 60);
    Release(155, 60);
    EXPECT_NEAR(inset->GetNormalizedValue(), 0.8, 1e-12);
}

TEST_F(SliderTest, AThumbThatLeavesDuringADragEndsIt)
{
    Press(65, 60);
    Move(95, 60);
    ASSERT_TRUE(slider->IsDragging());
    const RCPtr<LControl> thumb = slider->GetThumb();
    ASSERT_GE(slider->GetChildren().Remove(thumb.Get()), 0);
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_EQ(log->Text(), "CAPTURE(1) VALUE(0.3) CAPTURE(0)");
    // Values are taken again at once, not kept for a release that no longer
    // reaches the slider.
    EXPECT_EQ(slider->SetNormalizedValue(0.75), 0.75);
    Release(95, 60);
    EXPECT_EQ(log->Text(), "CAPTURE(1) VALUE(0.3) CAPTURE(0) VALUE(0.75)");
}

// The body spans window x 50 to 190; the thumb's hot point is its centre.
TEST_F(SliderTest, AClickOnTheBodyPagesTowardItButNeverPastIt)
{
    const struct {
        double from;
        int x;
        double to;
    } cases[] = {
        {0.0, 180, 0.1},  // far right of the thumb: one step
        {1.0, 55, 0.9},   // before the thumb
        {0.05, 52, 0.0},  // before the start: down to the minimum
        {0.95, 189, 1.0}, // at the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " at " + std::to_string(c.x));
        slider->SetNormalizedValue(c.from);
        Press(c.x, 60);
        EXPECT_DOUBLE_EQ(slider->GetNormalizedValue(), c.from);
        Release(c.x, 60);
        EXPECT_NEAR(slider->GetNormalizedValue(), c.to, 1e-12);
    }
    // Near the point the step stops at it: on the vertical track (window y
    // 60 to 160) the thumb's centre is at 0.17 for window y 82.
    const RCPtr<LSlider> vertical = Find<LSlider>("vertical");
    vertical->SetNormalizedValue(0.0);
    for (const double to : {0.1, 0.17, 0.17}) {
        Press(265, 82);
        Release(265, 82);
        EXPECT_NEAR(vertical->GetNormalizedValue(), to, 1e-12);
    }
    // A track of length 0 keeps the value and never divides by its length.
    const RCPtr<LSlider> point = Find<LSlider>("point");
    point->SetNormalizedValue(0.5);
    Press(240, 240);
    Release(240, 240);
    EXPECT_EQ(point->GetNormalizedValue(), 0.5);
    // Without a track the value stays.
    const RCPtr<LSlider> noEnd = Find<LSlider>("noEnd");
    noEnd->SetNormalizedValue(0.5);
    Press(340, 240);
    Release(340, 240);
    EXPECT_EQ(noEnd->GetNormalizedValue(), 0.5);
}

TEST_F(SliderTest, HoldingOnTheBodyPagesAfterTheDelayWhileThePointerIsOver)
{
    Press(180, 60);
    EXPECT_TRUE(slider->IsTrackPressed());
    EXPECT_EQ(slider->GetIdleRequestCount(), 1);
    IdleAt(100299);
    EXPECT_EQ(slider->GetNormalizedValue(), 0.0);
    IdleAt(100300);
    EXPECT_DOUBLE_EQ(slider->GetNormalizedValue(), 0.1);
    IdleAt(100399);
    EXPECT_DOUBLE_EQ(slider->GetNormalizedValue(), 0.1);
    IdleAt(100400);
    EXPECT_DOUBLE_EQ(slider->GetNormalizedValue(), 0.2);
    // Away from the slider nothing pages.
    Move(180, 120);
    IdleAt(100600);
    EXPECT_DOUBLE_EQ(slider->GetNormalizedValue(), 0.2);
    // Released away: no click, and the repeat is disarmed.
    Release(180, 120);
    EXPECT_FALSE(slider->IsTrackPressed());
    EXPECT_EQ(slider->GetIdleRequestCount(), 0);
    EXPECT_DOUBLE_EQ(slider->GetNormalizedValue(), 0.2);
}

TEST_F(SliderTest, ArrowKeysStepInsideAKeySeries)
{
    ASSERT_EQ(slider->GetThumb()->RequestFocus(true), S_OK);
    EXPECT_EQ(slider->GetFirstWeightedLookIndex(), static_cast<std::int32_t>(LSlider::kLookFocused));
    Key(kRight, true);
    Key(kRight, true, true);
    Key(kUp, true, true);
    Key(kRight, false);
    EXPECT_NEAR(slider->GetValue(), 3.0, 1e-9);
    EXPECT_EQ(log->Text(), "KEY_DOWN VALUE(0.00787402) VALUE(0.015748) VALUE(0.023622) KEY_UP");
    log->events.clear();
    Key(kLeft, true);
    Key(kDown, true, true);
    Key(kDown, false);
    EXPECT_NEAR(slider->GetValue(), 1.0, 1e-9);
    EXPECT_EQ(log->Text(), "KEY_DOWN VALUE(0.015748) VALUE(0.00787402) KEY_UP");
    // With a modifier the key goes on to the panel; the value stays.
    log->events.clear();
    Key(kRight, true, false, Modifier::kCtrl);
    EXPECT_NEAR(slider->GetValue(), 1.0, 1e-9);
    EXPECT_EQ(log->Text(), "");
    // Losing the focus with a key down ends the series without a key.
    Key(kRight, true);
    ASSERT_EQ(Find<LSlider>("vertical")->GetThumb()->RequestFocus(true), S_OK);
    EXPECT_EQ(log->Text(), "KEY_DOWN VALUE(0.015748) KEY_UP()");
    EXPECT_FALSE(slider->IsKeyHeld());
    EXPECT_EQ(slider->GetFirstWeightedLookIndex(), static_cast<std::int32_t>(LSlider::kLookNormal));
    slider->SetEnabled(false);
    EXPECT_EQ(slider->GetFirstWeightedLookIndex(), static_cast<std::int32_t>(LSlider::kLookDisabled));
    slider->SetEnabled(true);
    EXPECT_EQ(slider->GetFirstWeightedLookIndex(), static_cast<std::int32_t>(LSlider::kLookNormal));
}

TEST_F(SliderTest, TheWheelStepsOneUnitAndStopsAtTheEnds)
{
    const struct {
        double from;
        std::int32_t direction;
        double to;
    } cases[] = {
        {0.5, LMouseWheelParam::kUp, 0.5 + 1.0 / 127},
        {0.5, LMouseWheelParam::kDown, 0.5 - 1.0 / 127},
        {0.5, LMouseWheelParam::kRight, 0.5 + 1.0 / 127},
        {0.5, LMouseWheelParam::kLeft, 0.5 - 1.0 / 127},
        {1.0, LMouseWheelParam::kUp, 1.0},
        {0.0, LMouseWheelParam::kDown, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + std::to_string(c.direction));
        slider->SetNormalizedValue(c.from);
        log->events.clear();
        // Over the body and over the thumb, which leaves the wheel to the slider.
        for (const PointLong at : {PointLong(150, 60), PointLong(60 + std::lround(c.from * 100), 60)}) {
            slider->SetNormalizedValue(c.from);
            mWindow->OnMouseWheel(at, 0, c.direction);
            EXPECT_NEAR(slider->GetNormalizedValue(), c.to, 1e-12);
        }
        if (c.from == c.to) {
            EXPECT_EQ(log->Text(), "");
        }
    }
    // A range of one value steps nowhere and never to NaN.
    ASSERT_EQ(slider->SetValueRange(5.0, 5.0, LControl::kLinearScale), S_OK);
    mWindow->OnMouseWheel(PointLong(150, 60), 0, LMouseWheelParam::kUp);
    EXPECT_EQ(slider->GetNormalizedValue(), 0.0);
}

TEST_F(SliderTest, OnlyTheThumbIsKeptWithoutADescriptor)
{
    const RCPtr<LControl> stray = new LControl(WString(u"stray"));
    EXPECT_EQ(slider->CreateOrUpdateChild(ConstRCPtr<LControl>(stray.Get()), nullptr), E_FAIL);
    const RCPtr<LControl> unnamed = new LControl(WString());
    EXPECT_EQ(slider->CreateOrUpdateChild(ConstRCPtr<LControl>(unnamed.Get()), nullptr), E_FAIL);
    stray->ReleaseCircularReferences();
    unnamed->ReleaseCircularReferences();

    // The thumb, taken out and kept, comes back with thumbStart's look and
    // size, shown.
    const RCPtr<LControl> thumb = slider->GetThumb();
    slider->GetChildren().Remove(thumb.Get());
    thumb->SetVisible(false);
    EXPECT_EQ(slider->CreateOrUpdateChild(ConstRCPtr<LControl>(thumb.Get()), nullptr), S_OK);
    EXPECT_EQ(thumb->GetParent().Get(), slider.Get());
    EXPECT_TRUE(thumb->IsShown());
    EXPECT_EQ(thumb->GetRect().width, 20);
}

} // namespace
} // namespace ZEK
