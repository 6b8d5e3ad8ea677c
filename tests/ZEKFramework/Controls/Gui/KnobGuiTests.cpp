// A knob in a window on the program's Xvfb, turned with the real pointer and
// wheel through XTEST: an upward drag of its full range sweeps it to the top
// frame inside one capture bracket, and wheel steps turn it back one unit
// each. The window comes from fixtures/Knob/Application.dsc: five frames of
// distinct reds, a full range of 60 pixels. The program's other source
// registers the Xvfb server.
#include "FixtureWindowTest.h"

#include <gtest/gtest.h>

#include "Support/NotificationCounter.h"
#include "ZEKFramework/Controls/Knob.h"

namespace ZEK {
namespace {

namespace Gui = ZEK::Test;

constexpr std::uint32_t kKnobGuiGrey = 0x404040;
// Frame i shows 0x200000 x (i + 1).
constexpr std::uint32_t KnobFrame(std::uint32_t i)
{
    return 0x200000u * (i + 1);
}

// The knob is at (20, 20, 100, 100) of the 300 x 150 window.
constexpr Gui::PixelRect kKnobGuiBackground{150, 20, 120, 100};
constexpr Gui::PixelRect kKnobFace{25, 25, 90, 90};
constexpr Gui::PixelRect kGrip{70, 110, 1, 1};
constexpr Gui::PixelRect kFullRangeUp{70, 50, 1, 1}; // 60 pixels above the grip

class KnobGuiTest : public Testing::FixtureWindowTest {
protected:
    void SetUp() override
    {
        OpenWindow(u"Knob", {u"Gui.Window"}, 300, 150);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(ShowAndWait([&] { return Solid(kKnobGuiBackground, kKnobGuiGrey); }));
        mKnob = Child<LKnob>("knob");
        ASSERT_TRUE(mKnob);
        ASSERT_EQ(mKnob->GetFullRange(), 60);
    }
    void TearDown() override
    {
        mKnob = nullptr;
        FixtureWindowTest::TearDown();
    }

    RCPtr<LKnob> mKnob;
};

TEST_F(KnobGuiTest, DraggingUpTheFullRangeTurnsTheKnobToItsTop)
{
    ASSERT_TRUE(RunUntil([&] { return Solid(kKnobFace, KnobFrame(0)); }));
    RCPtr<Testing::NotificationCounter> captures(new Testing::NotificationCounter());
    ASSERT_EQ(mKnob->RegisterClient(captures, u"NID_VALUE_CHANGE_CAPTURE", 0), S_OK);

    MoveTo(kGrip);
    mInput->Press();
    ASSERT_TRUE(RunUntil([&] { return Root()->GetCaptureControl().Get() == mKnob.Get(); }));
    MoveTo(kFullRangeUp);
    EXPECT_TRUE(RunUntil([&] { return mKnob->GetNormalizedValue() == 1.0 && Solid(kKnobFace, KnobFrame(4)); }))
        << "value " << mKnob->GetNormalizedValue();
    mInput->Release();
    EXPECT_TRUE(RunUntil([&] { return !Root()->GetCaptureControl(); }));
    EXPECT_EQ(captures->count, 2) << "the drag's start and end";
    EXPECT_EQ(mKnob->GetNormalizedValue(), 1.0);
    mKnob->UnregisterClientFromAll(captures);
}

TEST_F(KnobGuiTest, TheWheelTurnsTheKnobOneUnitAStep)
{
    mKnob->SetNormalizedValue(1.0);
    ASSERT_TRUE(RunUntil([&] { return Solid(kKnobFace, KnobFrame(4)); }));
    MoveTo(kGrip);
    // 32 steps down: 95 of 127, the frame of 3 x 95 / 127 rounded.
    mInput->Scroll(Gui::Wheel::kDown, 32);
    EXPECT_TRUE(RunUntil([&] { return mKnob->GetValue() == 95.0 && Solid(kKnobFace, KnobFrame(3)); }))
        << "value " << mKnob->GetValue();
    mInput->Scroll(Gui::Wheel::kUp, 2);
    EXPECT_TRUE(RunUntil([&] { return mKnob->GetValue() == 97.0; })) << "value " << mKnob->GetValue();
}

} // namespace
} // namespace ZEK
