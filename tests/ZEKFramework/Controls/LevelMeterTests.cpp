// The level meter built from a skin: overlay length per level in both
// orientations, the peak marker between its two skin positions, the clip
// light with and without latching, values set from outside, and the skins
// without markers, without clip light or without overlay.
#include "ZEKFramework/Controls/LevelMeter.h"

#include "SkinnedWindow.h"
#include "Support/NotificationRecorder.h"

#include <gtest/gtest.h>

#include <string>

namespace ZEK {
namespace {

using Testing::Control;
using Testing::SkinText::Class;
using Testing::SkinText::Looks;

// Gives one variant of the meter class: each call uses the same class name and a single look, so
// the skin name alone tells the variants apart and a control picks one by naming that skin.
std::string MeterClass(const std::string& skin, const std::string& children)
{
    return Class("Framework.LevelMeter", Looks(1), children, skin);
}

// Both parts are placed at the top left of whichever meter holds them. The overlay's 10 x 10 is
// just a starting size, since the tests expect lengths up to 200 once a level is set.
const std::string kMeterOverlay = Control("activeOverlay", "Framework.Panel", "Std", 0, 0, 10, 10);
const std::string kClipLight = Control("clipButton", "Framework.Button", "Std", 0, 0, 10, 10);

class LevelMeterTest : public Testing::SkinnedWindow {
protected:
    // The second argument of Build holds the meters that Find returns ready made. The third holds
    // a descriptor whose control is not created here, because creating a meter without an overlay
    // fails, and TheOverlayIsRequired provokes that itself.
    void SetUp() override
    {
        // The two markers give the ends of the peak's travel: 180 pixels rightwards from x 10 to
        // 190, and in the vertical skin 80 pixels upwards from y 90 to 10.
        const std::string peaks = Control("peakLo", "Framework.Panel", "Std", 10, 0, 2, 20) + ", " +
                                  Control("peakHi", "Framework.Panel", "Std", 190, 0, 2, 20);
        const std::string verticalPeaks = Control("peakLo", "Framework.Panel", "Std", 0, 90, 20, 2) + ", " +
                                          Control("peakHi", "Framework.Panel", "Std", 0, 10, 20, 2);
        Build(Class("Framework.Panel", Looks(1)) + ", " + Class("Framework.Button", Looks(14)) + ", " +
                  MeterClass("Std", kMeterOverlay + ", " + peaks + ", " + kClipLight) + ", " +
                  MeterClass("Vertical", kMeterOverlay + ", " + verticalPeaks + ", " + kClipLight) + ", " +
                  MeterClass("NoPeakHi",
                             kMeterOverlay + ", " + Control("peakLo", "Framework.Panel", "Std", 0, 0, 2, 20)) +
                  ", " + MeterClass("NoOverlay", kClipLight),
              Control("meter", "Framework.LevelMeter", "Std", 10, 10, 200, 20) + ", " +
                  Control("vertical", "Framework.LevelMeter", "Vertical", 250, 10, 20, 100) + ", " +
                  Control("square", "Framework.LevelMeter", "Std", 300, 10, 50, 50) + ", " +
                  Control("plain", "Framework.LevelMeter", "NoPeakHi", 10, 200, 200, 20),
              Control("meterWithoutOverlay", "Framework.LevelMeter", "NoOverlay", 0, 0, 200, 20));
        meter = Find<LLevelMeter>("meter");
        ASSERT_TRUE(meter);
        log = new Testing::NotificationRecorder();
        // The log is registered for this one notification, so an empty log means no unlatching was
        // reported, not that the meter sent nothing at all.
        ASSERT_EQ(meter->RegisterClient(log, u"NID_CLIPLIGHT_UNLATCHED", 0), S_OK);
    }
    // The fixture drops its own references first, so that it no longer holds the meter when the
    // base class tears down.
    void TearDown() override
    {
        meter = nullptr;
        log = nullptr;
        Testing::SkinnedWindow::TearDown();
    }
    // The overlay's length on the meter's axis, or "hidden".
    static std::string Overlay(const LLevelMeter& m)
    {
        const LControl& overlay = *m.GetActiveOverlay();
        if (!overlay.IsVisible()) {
            return "hidden";
        }
        return std::to_string(static_cast<int>(m.IsVertical() ? overlay.GetRect().height : overlay.GetRect().width));
    }

    RCPtr<LLevelMeter> meter;
    RCPtr<Testing::NotificationRecorder> log;
};

TEST_F(LevelMeterTest, TheOverlayFollowsTheLevel)
{
    // The length is level times extent, rounded. On the 200 pixel meter 0.002 gives 0.4, which
    // rounds to 0 and hides the overlay, while 0.0025 gives 0.5 and rounds up to 1. The vertical
    // meter is 100 high, so level 0.25 leaves 75 above it.
    const struct {
        const char* name;
        double level;
        const char* overlay;
    } cases[] = {
        {"meter", 0.5, "100"},
        {"meter", 0.002, "hidden"},
        {"meter", 1.0, "200"},
        {"meter", 0.0025, "1"},
        // Vertical: the overlay covers the part above the level.
        {"vertical", 0.25, "75"},
        {"vertical", 1.0, "hidden"},
        {"vertical", 0.0, "100"},
        // A square meter is horizontal.
        {"square", 0.5, "25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.level));
        const RCPtr<LLevelMeter> m = Find<LLevelMeter>(c.name);
        ASSERT_TRUE(m);
        // Handing back the stored counter keeps it unchanged, so the clip light plays no part in
        // these cases.
        EXPECT_EQ(m->SetLevels(c.level, 0.0, m->GetClipCounter()), S_OK);
        EXPECT_EQ(Overlay(*m), c.overlay);
        // The level is kept exactly as given; rounding affects the overlay alone, even where it
        // ends up hidden.
        EXPECT_EQ(m->GetNormalizedValue(), c.level);
    }
    EXPECT_TRUE(Find<LLevelMeter>("vertical")->IsVertical());
    EXPECT_FALSE(Find<LLevelMeter>("square")->IsVertical());
}

TEST_F(LevelMeterTest, ThePeakMarkerLiesBetweenItsSkinPositions)
{
    // The marker moves from peakLo by the peak's share of the distance: 10 + 0.5 * 180 = 100
    // across, and 90 - 0.5 * 80 = 50 upwards. A peak of 0.002 gives 0.36 pixels, hence no offset.
    const struct {
        const char* name;
        double peak;
        const char* place; // "x,y" or "hidden"
    } cases[] = {
        {"meter", 0.5, "100,0"},   {"meter", 1.0, "190,0"},
        {"meter", 0.0, "hidden"},  {"meter", 0.002, "hidden"}, // rounds to no offset
        {"vertical", 0.5, "0,50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.peak));
        const RCPtr<LLevelMeter> m = Find<LLevelMeter>(c.name);
        m->SetLevelAndPeak(0.5, c.peak);
        const LControl& marker = *m->GetPeakMarker();
        const std::string place = marker.IsVisible() ? std::to_string(static_cast<int>(marker.GetRect().x)) + "," +
                                                           std::to_string(static_cast<int>(marker.GetRect().y))
                                                     : "hidden";
        EXPECT_EQ(place, c.place);
    }
    // Without "peakHi" there is no marker to show.
    const RCPtr<LLevelMeter> plain = Find<LLevelMeter>("plain");
    // This skin has no clip light either, which is why latching fails below. Setting a level and
    // peak still succeeds, and the lone peakLo stays hidden.
    EXPECT_FALSE(plain->GetPeakMarker());
    EXPECT_EQ(plain->SetLevelAndPeak(0.5, 0.5), S_OK);
    EXPECT_FALSE(plain->GetChild(WString(u"peakLo"))->IsVisible());
    EXPECT_EQ(plain->SetClipLatching(true), E_FAIL);
    EXPECT_FALSE(plain->IsClipLit());
}

TEST_F(LevelMeterTest, AChangedCounterLightsTheClipLight)
{
    // The first call may light the light, depending on the counter held before; the repeat with
    // the same counter puts it out, giving a known dark start.
    meter->SetLevels(0.5, 0.0, 3);
    meter->SetLevels(0.5, 0.0, 3);
    EXPECT_FALSE(meter->IsClipLit());
    meter->SetLevels(0.5, 0.0, 4);
    EXPECT_TRUE(meter->IsClipLit());
    // Without latching the light goes out with the next unchanged counter.
    meter->SetLevels(0.5, 0.0, 4);
    EXPECT_FALSE(meter->IsClipLit());
    // Storing a counter leaves the light alone.
    meter->SetClipCounter(9);
    EXPECT_EQ(meter->GetClipCounter(), 9);
    EXPECT_FALSE(meter->IsClipLit());
}

TEST_F(LevelMeterTest, ALatchedLightWaitsForAClick)
{
    meter->SetLevels(0.5, 0.0, 3);
    // Switching the latching on also puts out a light left by the call above, so the next check
    // sees the light of counter 4.
    ASSERT_EQ(meter->SetClipLatching(true), S_OK);
    meter->SetLevels(0.5, 0.0, 4);
    EXPECT_TRUE(meter->IsClipLit());
    // Neither an unchanged counter nor an update without a counter may put out a latched light.
    meter->SetLevels(0.5, 0.0, 4);
    meter->SetLevelAndPeak(0.1, 0.0);
    EXPECT_TRUE(meter->IsClipLit());
    // The clip light lies at the meter's top left.
    Click(PointLong(15, 15));
    EXPECT_FALSE(meter->IsClipLit());
    EXPECT_EQ(log->Take(), "NID_CLIPLIGHT_UNLATCHED");
    // The light is already out, so a second click has nothing to unlatch and reports nothing.
    Click(PointLong(15, 15));
    EXPECT_EQ(log->Take(), "");
    // Latching switched off: clicks are the button's own again.
    meter->SetLevels(0.5, 0.0, 5);
    ASSERT_EQ(meter->SetClipLatching(false), S_OK);
    EXPECT_FALSE(meter->IsClipLit()) << "switching the latching puts the light out";
    // The new counter lights the light again, so this click lands on a lit but unlatched light and
    // still goes unreported.
    meter->SetLevels(0.5, 0.0, 6);
    Click(PointLong(15, 15));
    EXPECT_EQ(log->Take(), "");
}

TEST_F(LevelMeterTest, AValueSetFromOutsideShowsTheLevelWithoutPeak)
{
    // Peak marker and clip light must both show beforehand, or the checks that they disappear
    // would prove nothing. Counter 1 lights the light because it differs from a new meter's
    // counter.
    meter->SetLevels(0.3, 0.5, 1);
    ASSERT_TRUE(meter->GetPeakMarker()->IsVisible());
    ASSERT_TRUE(meter->IsClipLit());
    meter->SetNormalizedValue(0.75);
    EXPECT_EQ(Overlay(*meter), "150");
    EXPECT_FALSE(meter->GetPeakMarker()->IsVisible());
    EXPECT_FALSE(meter->IsClipLit());
}

TEST_F(LevelMeterTest, TheMeterAndItsPartsTakeNoFocus)
{
    EXPECT_TRUE(meter->IsNotFocusable());
    EXPECT_TRUE(meter->GetActiveOverlay()->IsNotFocusable());
    EXPECT_TRUE(meter->GetClipButton()->IsNotFocusable());
    EXPECT_TRUE(meter->GetActiveOverlay()->UsesParentToolTip());
    EXPECT_TRUE(meter->GetPeakMarker()->UsesParentToolTip());
}

TEST_F(LevelMeterTest, TheOverlayIsRequired)
{
    // The error text has to name the missing child as well as the kind of error, so that a faulty
    // skin can be traced from the message.
    const std::string error = CreationError("meterWithoutOverlay");
    EXPECT_NE(error.find("Null Pointer"), std::string::npos) << error;
    EXPECT_NE(error.find("activeOverlay"), std::string::npos) << error;
}

} // namespace
} // namespace ZEK
