// The centred slider built from a skin: its bounds panels follow the thumb's
// centre on the travel's axis (horizontal and vertical), set by program and
// by a drag, let the pointer through to the slider; a slider without a thumb
// fails to be created, one without markers leaves the bounds in place.
#include "ZEKFramework/Controls/CenteredSlider.h"

#include "SkinnedWindow.h"
#include "Support/ExceptionTextCheck.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"

#include <gtest/gtest.h>

#include <string>

namespace ZEK {
namespace {

using Testing::Control;
using Testing::SkinText::Class;
using Testing::SkinText::Looks;

// The bounds panels (their class brings the fills).
std::string BoundsPanels()
{
    return Testing::SkinText::Fixed("lowRangeBounds", "Framework.CenteredSliderBounds", 0, 0, 20, 10, -1) + ", " +
           Testing::SkinText::Fixed("highRangeBounds", "Framework.CenteredSliderBounds", 0, 0, 20, 10, -1);
}

// A centred slider class of skin with markers of 10 x 10 at a and b.
std::string CenteredSliderClass(const std::string& skin, int ax, int ay, int bx, int by)
{
    return Class("Framework.CenteredSlider", Looks(3),
                 Control("thumbStart", "Framework.Button", "Std", ax, ay, 10, 10) + ", " +
                     Control("thumbEnd", "Framework.Button", "Std", bx, by, 10, 10) + ", " + BoundsPanels(),
                 skin);
}

// A centred slider class of skin without markers, with a "thumb" of its own
// or none.
std::string UnmarkedSliderClass(const std::string& skin, bool ownThumb)
{
    const std::string thumb = ownThumb ? Control("thumb", "Framework.Button", "Std", 30, 0, 10, 10) + ", " : "";
    return Class("Framework.CenteredSlider", Looks(3), thumb + BoundsPanels(), skin);
}

const char* const kThumbError = "Thumb Child was not created.";
const char* const kThumbFunction = "ZEK::LCenteredSlider::SetBoundsPosFromThumbPos";
const char* const kSource = "ZEKFramework/Controls/CenteredSlider.cpp";

class CenteredSliderTest : public Testing::SkinnedWindow {
protected:
    void SetUp() override
    {
        Build(Class("Framework.Button", Looks(14)) + ", " + Class("Framework.Panel", Looks(1)) + ", " +
                  Class("Framework.CenteredSliderBounds", Looks(1),
                        Control("fill", "Framework.Panel", "Std", 0, 0, 5, 5)) +
                  ", " + CenteredSliderClass("Std", 10, 0, 110, 0) + ", " +
                  CenteredSliderClass("Vertical", 0, 10, 0, 110) + ", " + UnmarkedSliderClass("Thumbless", false) +
                  ", " + UnmarkedSliderClass("OwnThumb", true) + ", " +
                  Class("Framework.Panel", Looks(1),
                        Control("thumbless", "Framework.CenteredSlider", "Thumbless", 0, 0, 130, 10), "HoldsThumbless"),
              Control("slider", "Framework.CenteredSlider", "Std", 50, 50, 130, 10) + ", " +
                  Control("vertical", "Framework.CenteredSlider", "Vertical", 300, 50, 10, 130) + ", " +
                  Control("ownThumb", "Framework.CenteredSlider", "OwnThumb", 50, 200, 130, 10),
              Control("thumbless", "Framework.CenteredSlider", "Thumbless", 0, 0, 130, 10) + ", " +
                  Control("panelWithThumbless", "Framework.Panel", "HoldsThumbless", 0, 0, 200, 50));
        slider = Find<LCenteredSlider>("slider");
        ASSERT_TRUE(slider);
    }
    void TearDown() override
    {
        slider = nullptr;
        Testing::SkinnedWindow::TearDown();
    }

    static double Offset(const RCPtr<LControl>& control, std::int32_t axis)
    {
        LayoutAxisPosition position;
        LayoutAxisValue size;
        EXPECT_EQ(control->GetPlacement(axis, position, size), S_OK);
        return position.absOffset;
    }

    RCPtr<LCenteredSlider> slider;
};

TEST_F(CenteredSliderTest, TheBoundsFollowTheThumbsCentre)
{
    const struct {
        const char* name;
        double value;
        std::int32_t axis;
        double centre;
    } cases[] = {
        // The thumb at 40, 10 wide: the centre at 45.
        {"slider", 0.3, 0, 45},
        {"slider", 0.0, 0, 15},
        {"slider", 1.0, 0, 115},
        {"vertical", 0.5, 1, 65},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
        const RCPtr<LCenteredSlider> s = Find<LCenteredSlider>(c.name);
        ASSERT_TRUE(s && s->GetLowBounds() && s->GetHighBounds());
        s->SetNormalizedValue(c.value);
        EXPECT_EQ(Offset(s->GetLowBounds(), c.axis), c.centre);
        EXPECT_EQ(Offset(s->GetHighBounds(), c.axis), c.centre);
        EXPECT_EQ(c.axis == 0 ? s->GetLowBounds()->GetRect().x : s->GetLowBounds()->GetRect().y, c.centre);
        // The other axis stays where the skin put it.
        EXPECT_EQ(Offset(s->GetHighBounds(), 1 - c.axis), 0);
    }
}

TEST_F(CenteredSliderTest, ADragMovesTheBoundsWithTheThumb)
{
    slider->SetNormalizedValue(0.0);
    // The thumb at 10..20 of the slider, the slider at 50, 50.
    PointerTo(PointLong(65, 55));
    LeftButton(true, PointLong(65, 55));
    PointerTo(PointLong(95, 55));
    EXPECT_EQ(slider->GetThumb()->GetRect().x, 40);
    EXPECT_EQ(Offset(slider->GetLowBounds(), 0), 45);
    LeftButton(false, PointLong(95, 55));
    EXPECT_DOUBLE_EQ(slider->GetNormalizedValue(), 0.3);
}

TEST_F(CenteredSliderTest, TheBoundsLetThePointerThroughToTheSlider)
{
    slider->SetNormalizedValue(0.8);
    const RCPtr<LControl>& low = slider->GetLowBounds();
    EXPECT_TRUE(low->IsHitTestSuspended());
    EXPECT_TRUE(low->GetChild(WString(u"fill"))->IsHitTestSuspended());
    EXPECT_TRUE(slider->GetHighBounds()->IsHitTestSuspended());
    // A point on the bounds panel, away from the thumb, hits the slider.
    const PointLong onBounds(50 + static_cast<std::int32_t>(low->GetRect().x) + 15, 55);
    PointLong local;
    EXPECT_EQ(mWindow->HitTest(onBounds, local, false).Get(), slider.Get());
}

TEST_F(CenteredSliderTest, ASliderWithoutAThumbIsNotCreated)
{
    // Alone and as a panel's child: the creation ends with the error.
    for (const char* name : {"thumbless", "panelWithThumbless"}) {
        EXPECT_TRUE(ZEK::Test::IsExceptionText(CreationError(name), "Runtime Error", {"Null Pointer", kThumbError},
                                               kThumbFunction, kSource))
            << name;
    }
    // Added to a running window, the slider that failed leaves it again.
    const RCPtr<LControl> main = ConstCastRCPtr(mWindow->GetRootControl());
    const std::uint32_t children = main->GetChildCount();
    const ConstRCPtr<LControlDescriptor> descriptor = mFactory->FindControlDescriptor(WString(u"thumbless"));
    ASSERT_TRUE(descriptor);
    EXPECT_TRUE(ZEK::Test::IsExceptionText(ZEK::Test::ThrownText([&] { mFactory->CreateControl(descriptor, main); }),
                                           "Runtime Error", {"Null Pointer", kThumbError}, kThumbFunction, kSource));
    EXPECT_EQ(main->GetChildCount(), children);
    EXPECT_FALSE(main->GetChild(WString(u"thumbless")));
}

TEST_F(CenteredSliderTest, WithoutMarkersTheBoundsStayWhereTheSkinPutThem)
{
    const RCPtr<LCenteredSlider> unmarked = Find<LCenteredSlider>("ownThumb");
    ASSERT_TRUE(unmarked && unmarked->GetThumb() && unmarked->GetLowBounds());
    EXPECT_EQ(unmarked->SetNormalizedValue(0.5), 0.5);
    unmarked->SetBoundsPosFromThumbPos();
    EXPECT_EQ(Offset(unmarked->GetLowBounds(), 0), 0);
    EXPECT_EQ(Offset(unmarked->GetHighBounds(), 1), 0);
}

TEST_F(CenteredSliderTest, AfterTheThumbLeftValuesMoveNothing)
{
    slider->SetNormalizedValue(0.3);
    slider->GetThumb()->Detach();
    ASSERT_FALSE(slider->GetThumb());
    EXPECT_EQ(ZEK::Test::ThrownText([&] { slider->SetNormalizedValue(0.8); }), "(nothing thrown)");
    EXPECT_DOUBLE_EQ(slider->GetNormalizedValue(), 0.8);
    EXPECT_EQ(Offset(slider->GetLowBounds(), 0), 45);
    // Asked for directly, the bounds' placement names what is missing.
    EXPECT_TRUE(ZEK::Test::IsExceptionText(ZEK::Test::ThrownText([&] { slider->SetBoundsPosFromThumbPos(); }),
                                           "Runtime Error", {"Null Pointer", kThumbError}, kThumbFunction, kSource));
}

} // namespace
} // namespace ZEK
