// The progress bar built from a skin: overlay length and percentage per
// value, the remaining-time texts, the estimate on the application clock
// (also for transfers that run longer than 2^31 ms or whose estimate passes
// 2^31 seconds), unit texts with per-cent signs, a re-applied skin and the
// children it requires.
#include "ZEKFramework/Controls/ProgressBar.h"

#include "SkinnedWindow.h"
#include "Support/ExceptionTextCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace ZEK {
namespace {

using Testing::Control;
using Testing::Entry;
using Testing::Narrow;

// Returns one class entry for the bar, tied to the given skin name, so a control picks its set of
// children by naming that skin. The children text is spliced into the array unchanged: it has to
// be comma-separated entries without a trailing comma.
std::string BarClass(const std::string& skin, const std::string& children)
{
    return R"({"class": "Framework.ProgressBar", "skin": ")" + skin + R"(", "lookList": ["T.grey"], "subControls": [)" +
           children + "]}";
}

// The overlay is declared 10 wide, so a width such as 150 in a test can only come from the bar's
// own sizing.
const std::string kOverlay = Control("activeOverlay", "Framework.Panel", "Std", 0, 0, 10, 20);
const std::string kPercent = Control("percentCompleteLabel", "Framework.Label", "Std", 120, 0, 40, 20);
const std::string kTime = Control("timeRemainingLabel", "Framework.Label", "Std", 200, 0, 100, 20);

class ProgressBarTest : public Testing::SkinnedWindow {
protected:
    // Registers one well-formed bar class and four that lack a child or give it the wrong type,
    // then builds the window and looks up the bar that most tests use.
    void SetUp() override
    {
        const std::string classes =
            R"({"class": "Framework.Label", "skin": "Std", "lookList": ["T.grey"]},
               {"class": "Framework.Panel", "skin": "Std", "lookList": ["T.grey"]}, )" +
            BarClass("Std", kOverlay + ", " + kPercent + ", " + kTime) + ", " +
            BarClass("NoOverlay", kPercent + ", " + kTime) + ", " +
            BarClass("LabelOverlay", Control("activeOverlay", "Framework.Label", "Std", 0, 0, 10, 20) + ", " +
                                         kPercent + ", " + kTime) +
            ", " +
            BarClass("PanelPercent", kOverlay + ", " +
                                         Control("percentCompleteLabel", "Framework.Panel", "Std", 120, 0, 40, 20) +
                                         ", " + kTime) +
            ", " + BarClass("NoTime", kOverlay + ", " + kPercent);
        // "worded" brings unit texts of its own, full of printf directives.
        const std::string words = Entry("HOURS_PLURAL", "%s%n") + ", " + Entry("MINUTES_PLURAL", "%d%%") + ", " +
                                  Entry("SECONDS_SINGULAR", "%ls") + ", " + Entry("REMAINING", "100% left %");
        // The four faulty bars are kept apart from the two usable ones, because a test creates
        // them by name later and expects that creation to fail.
        Build(classes,
              Control("bar", "Framework.ProgressBar", "Std", 10, 10, 300, 20) + ", " +
                  Control("worded", "Framework.ProgressBar", "Std", 10, 40, 300, 20, words),
              Control("barWithoutOverlay", "Framework.ProgressBar", "NoOverlay", 0, 0, 300, 20) + ", " +
                  Control("barWithLabelOverlay", "Framework.ProgressBar", "LabelOverlay", 0, 0, 300, 20) + ", " +
                  Control("barWithPanelPercent", "Framework.ProgressBar", "PanelPercent", 0, 0, 300, 20) + ", " +
                  Control("barWithoutTime", "Framework.ProgressBar", "NoTime", 0, 0, 300, 20));
        bar = Find<LProgressBar>("bar");
        ASSERT_TRUE(bar);
    }

    void TearDown() override
    {
        // The fixture's reference goes first, so that it doesn't keep the bar alive while the base
        // class takes down the window.
        bar = nullptr;
        Testing::SkinnedWindow::TearDown();
    }

    std::string TimeText() const { return Narrow(bar->GetTimeLabel()->GetText()); }

    // Sets the clock (ms) and the value.
    void At(std::uint32_t milliseconds, double value)
    {
        // The clock has to move before the value: setting the value works out the estimate from
        // the time at that moment. The time is absolute, not added to the previous one.
        mApp->now = milliseconds;
        bar->SetNormalizedValue(value);
    }

    RCPtr<LProgressBar> bar;
};

TEST_F(ProgressBarTest, StartsEmptyWithTheTimeHidden)
{
    EXPECT_EQ(bar->GetNormalizedValue(), 0.0);
    EXPECT_EQ(bar->GetMinimum(), 0.0);
    EXPECT_EQ(bar->GetMaximum(), 100.0);
    EXPECT_FALSE(bar->GetActiveOverlay()->IsVisible());
    EXPECT_EQ(Narrow(bar->GetPercentLabel()->GetText()), "0");
    EXPECT_FALSE(bar->GetTimeLabel()->IsVisible());
    EXPECT_FALSE(bar->IsTiming());
    EXPECT_TRUE(bar->IsNotFocusable());
}

// The pixel width is rounded first, and a width of 0 hides the overlay. Width and percentage round
// halves differently: 0.375 * 300 = 112.5 gives 113, while 12.5 % gives "12".
TEST_F(ProgressBarTest, ValueGivesOverlayLengthAndPercentage)
{
    struct Case {
        double value;
        bool overlayShown;
        double overlayWidth; // checked when shown
        const char* percent;
    };
    // The bar is 300 pixels wide; values are exact binary fractions.
    const Case cases[] = {
        {0.5, true, 150, "50"},    {1.0 / 1024, false, 0, "0"}, // 0.29 pixels: hidden
        {1.0 / 512, true, 1, "0"},                              // 0.59 pixels
        {1.0 / 256, true, 1, "0"},                              // 1.17 pixels
        {1.0 / 128, true, 2, "1"},                              // 2.34 pixels, 0.78 %
        {0.375, true, 113, "38"},                               // 112.5 pixels rounds away from zero
        {0.125, true, 38, "12"},                                // 12.5 % as printf rounds it
        {1.0, true, 300, "100"},   {0.0, false, 0, "0"},
    };
    // One bar runs through all the cases, so the overlay also has to reappear after a hidden case
    // and disappear again when the value drops from 1.0 to 0.0.
    for (const Case& c : cases) {
        bar->SetNormalizedValue(c.value);
        const RCPtr<LPanel>& overlay = bar->GetActiveOverlay();
        EXPECT_EQ(overlay->IsVisible(), c.overlayShown) << c.value;
        if (c.overlayShown) {
            EXPECT_EQ(overlay->GetRect().width, c.overlayWidth) << c.value;
            EXPECT_EQ(overlay->GetRect().x, 0) << c.value;
        }
        EXPECT_EQ(Narrow(bar->GetPercentLabel()->GetText()), c.percent) << c.value;
    }
}

// Leading units that are zero are left out, but once a larger unit is shown the smaller ones stay,
// even at zero. Only 1 takes the singular. The last case, 2^33 - 1 seconds, needs 64 bits: 2386092
// * 3600 leaves 3391 seconds, which is 56 minutes 31.
TEST_F(ProgressBarTest, RemainingTimeTexts)
{
    struct Case {
        std::int64_t seconds;
        const char* text;
    };
    const Case cases[] = {
        {59, "59 Seconds Remaining"},
        {61, "1 Minute 1 Second Remaining"},
        {60, "1 Minute 0 Seconds Remaining"},
        {3600, "1 Hour 0 Minutes 0 Seconds Remaining"},
        {3661, "1 Hour 1 Minute 1 Second Remaining"},
        {7322, "2 Hours 2 Minutes 2 Seconds Remaining"},
        {0, "0 Seconds Remaining"},
        {-1, "0 Seconds Remaining"}, // unknown
        {INT64_C(8589934591), "2386092 Hours 56 Minutes 31 Seconds Remaining"},
    };
    for (const Case& c : cases) {
        // Not compared with S_OK, since an unchanged text returns the success code 1: -1 follows 0
        // and gives the same words.
        EXPECT_FALSE(FAILED(bar->SetTimeRemaining(c.seconds))) << c.seconds;
        EXPECT_TRUE(bar->GetTimeLabel()->IsVisible());
        EXPECT_EQ(TimeText(), c.text) << c.seconds;
    }
    // This relies on the loop having ended on a different text; otherwise the first call would
    // return 1 as well.
    EXPECT_EQ(bar->SetTimeRemaining(59), S_OK) << "a new text";
    EXPECT_EQ(bar->SetTimeRemaining(59), 1) << "the same text again";
}

TEST_F(ProgressBarTest, UnitTextsAreWrittenAsTheyAre)
{
    const RCPtr<LProgressBar> worded = Find<LProgressBar>("worded");
    ASSERT_TRUE(worded);
    // 7201 s is 2 hours, 0 minutes, 1 second, which uses all four replaced texts. Used as a format
    // string, they would make printf look for arguments that don't exist.
    worded->SetTimeRemaining(7201);
    EXPECT_EQ(Narrow(worded->GetTimeLabel()->GetText()), "2 %s%n 0 %d%% 1 %ls 100% left %");
    // Zero seconds takes the plural, which this control doesn't replace, so the default word
    // appears beside its own ending.
    worded->SetTimeRemaining(0);
    EXPECT_EQ(Narrow(worded->GetTimeLabel()->GetText()), "0 Seconds 100% left %");
}

TEST_F(ProgressBarTest, EstimatesFromTheStartPointAndRefreshesAsTheValueGrows)
{
    const std::uint32_t t0 = 100000;
    mApp->now = t0;
    bar->StartTiming(true);
    mApp->now = t0 + 400;
    // Had this call moved the start point, 0.125 in 100 ms would give 0.7 s and the next text
    // would be "1 Second Remaining".
    bar->StartTiming(true); // keeps the first start point
    EXPECT_TRUE(bar->IsTiming());
    EXPECT_FALSE(bar->GetTimeLabel()->IsVisible());

    At(t0 + 500, 0.125); // 0.25 per second: 3.5 s rounds to 4
    EXPECT_EQ(TimeText(), "4 Seconds Remaining");
    EXPECT_TRUE(bar->GetTimeLabel()->IsVisible());
    At(t0 + 800, 0.25); // within the first second: refreshed, 2.4 s
    EXPECT_EQ(TimeText(), "2 Seconds Remaining");
    At(t0 + 1200, 0.5); // 1.2 s; the reference point moves to (1.2 s, 0.5)
    EXPECT_EQ(TimeText(), "1 Second Remaining");

    // Plants a text that no estimate here would produce, so that an untouched label can be told
    // from a refreshed one. An estimate at 0.4375 would read 2 seconds.
    bar->SetTimeRemaining(99);
    At(t0 + 1300, 0.4375); // below the reference value: no new text
    EXPECT_EQ(TimeText(), "1 Minute 39 Seconds Remaining");
    // The rate still counts from the start point: 0.625 in 1.3 s leaves 0.78 s. Measured from the
    // reference point it would be 0.3 s, shown as 0.
    At(t0 + 1300, 0.625); // 0.78 s
    EXPECT_EQ(TimeText(), "1 Second Remaining");

    // Reaching the full value ends the timing by itself.
    At(t0 + 2000, 1.0);
    EXPECT_EQ(TimeText(), "0 Seconds Remaining");
    EXPECT_FALSE(bar->IsTiming());

    // Off: the label keeps its text.
    bar->StartTiming(true);
    bar->StartTiming(false);
    At(t0 + 3000, 0.5);
    EXPECT_EQ(TimeText(), "0 Seconds Remaining");
    EXPECT_TRUE(bar->GetTimeLabel()->IsVisible());
}

// The first case leaves 2^32 ms, one more than 32 bits hold, and its elapsed time is already past
// a signed 32-bit range. In the last, the clock goes from 2^32 - 200 to 300, and unsigned
// subtraction still gives 500 ms.
TEST_F(ProgressBarTest, LongTransfersAreEstimatedWithoutOverflow)
{
    struct Case {
        const char* what;
        std::uint32_t start; // clock, ms
        std::uint32_t step;  // ms until the value is set
        double startValue;
        double value;
        const char* text;
    };
    const Case cases[] = {
        // 2^31 ms (24.8 days) for a quarter: 4294967.296 s remain.
        {"2^31 ms elapsed", 100000, UINT32_C(2147483648), 0.25, 0.5, "1193 Hours 2 Minutes 47 Seconds Remaining"},
        // 2^-33 in one second: 2^33 - 1 seconds remain.
        {"estimate past 2^32 s", 100000, 1000, 0.0, 1.0 / 8589934592.0,
         "2386092 Hours 56 Minutes 31 Seconds Remaining"},
        // The 32-bit millisecond clock wraps between start and value.
        {"clock wraps", UINT32_C(4294967096), 500, 0.0, 0.125, "4 Seconds Remaining"},
    };
    for (const Case& c : cases) {
        // Timing is switched off first because a running one would keep the previous case's start
        // point. The start value and clock are then set before timing begins, as both belong to
        // the new start point.
        bar->StartTiming(false);
        bar->SetNormalizedValue(c.startValue);
        mApp->now = c.start;
        bar->StartTiming(true);
        At(c.start + c.step, c.value);
        EXPECT_EQ(TimeText(), c.text) << c.what;
    }
}

TEST_F(ProgressBarTest, ReappliedSkinKeepsTheValueShownAndTheFocusRefused)
{
    bar->SetNormalizedValue(0.5);
    // Applying the descriptor again brings back the skin's overlay width of 10, so the bar has to
    // lay out its current value anew to show 150.
    bar->CreateFromDescriptor(bar->GetDescriptor());
    EXPECT_TRUE(bar->IsNotFocusable());
    EXPECT_TRUE(bar->GetActiveOverlay()->IsVisible());
    EXPECT_EQ(bar->GetActiveOverlay()->GetRect().width, 150);
    EXPECT_EQ(Narrow(bar->GetPercentLabel()->GetText()), "50");
}

// A child of the wrong type is reported in the same words as a missing one, so the child's name in
// the text tells the cases apart.
TEST_F(ProgressBarTest, MissingOrMistypedChildrenAreErrors)
{
    struct Case {
        const char* control;
        const char* child;
    };
    const Case cases[] = {
        {"barWithoutOverlay", "activeOverlay"},
        {"barWithLabelOverlay", "activeOverlay"},
        {"barWithPanelPercent", "percentCompleteLabel"},
        {"barWithoutTime", "timeRemainingLabel"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(ZEK::Test::IsExceptionText(CreationError(c.control), "Runtime Error",
                                               {"Null Pointer", std::string("LProgressBar couldn't find ") + c.child},
                                               "ZEK::LProgressBar::Initialize",
                                               "ZEKFramework/Controls/ProgressBar.cpp"))
            << c.control;
    }
}

} // namespace
} // namespace ZEK
