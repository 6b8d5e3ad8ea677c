// A slider in a window on the program's Xvfb, dragged with the real pointer
// through XTEST: the thumb follows the pointer, shows its pressed look while
// held, and the value follows the thumb inside one capture bracket.
// The window comes from fixtures/Slider/Application.dsc, whose looks are
// solid colours. The program's other source registers the Xvfb server.
#include "FixtureWindowTest.h"

#include <gtest/gtest.h>

#include "Support/NotificationCounter.h"
#include "ZEKFramework/Controls/Slider.h"

#include <memory>

namespace ZEK {
namespace {

namespace Gui = ZEK::Test;

// The colours of the fixture's looks.
constexpr std::uint32_t kSliderGuiGrey = 0x404040;    // the window
constexpr std::uint32_t kSliderGuiIdle = 0xC00000;    // the thumb, not pressed
constexpr std::uint32_t kSliderGuiPressed = 0x00C000; // the thumb, pressed
constexpr std::uint32_t kTrack = 0x0000C0;            // the slider's body

// The slider is at (20, 40, 260, 20) of the 300 x 100 window; its thumb, 20 x
// 20, travels from x 0 to x 240 of the slider.
constexpr Gui::PixelRect kSliderGuiBackground{10, 75, 280, 20};
constexpr Gui::PixelRect kThumbAtStart{22, 42, 16, 16};
constexpr Gui::PixelRect kThumbHalfway{142, 42, 16, 16}; // the thumb at value 0.5
constexpr Gui::PixelRect kGrab{30, 50, 1, 1};            // the thumb's centre at value 0
constexpr Gui::PixelRect kHalfway{150, 50, 1, 1};

class SliderGuiTest : public Testing::FixtureWindowTest {
protected:
    void SetUp() override
    {
        OpenWindow(u"Slider", {u"Gui.Window"}, 300, 100);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(ShowAndWait([&] { return Solid(kSliderGuiBackground, kSliderGuiGrey); }));
        mSlider = Child<LSlider>("slider");
        ASSERT_TRUE(mSlider && mSlider->GetThumb());
    }
    void TearDown() override
    {
        mSlider = nullptr;
        FixtureWindowTest::TearDown();
    }

    RCPtr<LSlider> mSlider;
};

TEST_F(SliderGuiTest, DraggingTheThumbWithThePointerMovesTheValue)
{
    ASSERT_TRUE(RunUntil([&] { return Solid(kThumbAtStart, kSliderGuiIdle) && Solid(kThumbHalfway, kTrack); }));
    RCPtr<Testing::NotificationCounter> captures(new Testing::NotificationCounter());
    ASSERT_EQ(mSlider->RegisterClient(captures, u"NID_VALUE_CHANGE_CAPTURE", 0), S_OK);

    MoveTo(kGrab);
    mInput->Press();
    ASSERT_TRUE(RunUntil([&] { return Root()->GetCaptureControl().Get() == mSlider->GetThumb().Get(); }));
    // Grabbed at its centre, the thumb's centre follows the pointer.
    MoveTo(kHalfway);
    EXPECT_TRUE(RunUntil([&] {
        return mSlider->GetNormalizedValue() == 0.5 && Solid(kThumbHalfway, kSliderGuiPressed);
    })) << "value "
        << mSlider->GetNormalizedValue();
    EXPECT_TRUE(mSlider->IsDragging());
    EXPECT_TRUE(Solid(kThumbAtStart, kTrack));
    EXPECT_EQ(mSlider->GetValue(), 63.5);

    mInput->Release();
    EXPECT_TRUE(RunUntil([&] { return !Root()->GetCaptureControl() && Solid(kThumbHalfway, kSliderGuiIdle); }));
    EXPECT_FALSE(mSlider->IsDragging());
    EXPECT_EQ(mSlider->GetNormalizedValue(), 0.5);
    EXPECT_EQ(captures->count, 2) << "the drag's start and end";
    mSlider->UnregisterClientFromAll(captures);
}

} // namespace
} // namespace ZEK
