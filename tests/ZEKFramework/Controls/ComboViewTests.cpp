// The combo view and the combo slider built by the control factory from a
// small skin: the value kept equal with the editor both ways, the text of
// the value, and where the drop-down opens near the window's edges.
#include "ZEKFramework/Controls/ComboSlider.h"
#include "ZEKFramework/Controls/ComboView.h"

#include "ComboSkin.h"
#include "SkinnedWindow.h"
#include "Support/NotificationCounter.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/Controls/Slider.h"
#include "ZEKFramework/Notification/Notification.h"

#include <gtest/gtest.h>

#include <string>

namespace ZEK {
namespace {

using Testing::Control;
using Testing::Narrow;
namespace Skin = Testing::ComboSkin;

// A drop-down child at x, 20 (below a combo 20 high), width x height.
std::string DropDown(const char* name, const char* className, int x, int width, int height)
{
    // The y of 20 puts the child's top edge on the combo's bottom edge, as the combos here are 20
    // high. The final false is what the list in ComboSkin.h passes too, so that the child may hang
    // outside its combo unclipped.
    return Skin::Fixed(name, className, x, 20, width, height, 0, "Std", "", false);
}

std::string Thumb(const char* name, int x)
{
    return Skin::Fixed(name, "Framework.Button", x, 0, 10, 10);
}

// Builds the class entries for both kinds of combo. "Std" hangs the drop-down at the combo's left
// edge and "Left" 50 further left, while "Bare" gives a combo view no child at all, for the cases
// without an editor.
std::string ComboViewClasses()
{
    // The slider is 110 wide so that both thumbs fit: each is 10 wide, one at 0 and the other at
    // 100, ending at 110.
    const std::string slider = Skin::Fixed("slider", "Framework.Slider", 0, 0, 110, 10);
    std::string classes;
    for (const auto& [skin, x] : {std::pair<const char*, int>{"Std", 0}, {"Left", -50}}) {
        // Each pass ends with a separator, so the entries appended after the loop follow on
        // directly.
        classes += Skin::Class("Framework.ComboView", Skin::Looks(7),
                               DropDown("view", "Framework.ScrollView", x, 150, 100), skin) +
                   ", " +
                   Skin::Class("Framework.ComboSlider", Skin::Looks(7),
                               DropDown("dropDownPanel", "Framework.ComboSlider.DropDownPanel", x, 150, 30), skin) +
                   ", ";
    }
    return classes + Skin::Class("Framework.ComboView", Skin::Looks(7), "", "Bare") + ", " +
           Skin::Class("Framework.ScrollView", Skin::Looks(1)) + ", " +
           Skin::Class("Framework.ComboSlider.DropDownPanel", Skin::Looks(1), slider) + ", " +
           Skin::Class("Framework.Slider", Skin::Looks(3), Thumb("thumbStart", 0) + ", " + Thumb("thumbEnd", 100)) +
           ", " + Skin::Class("Framework.Button", Skin::Looks(14));
}

// Holds one combo for each window edge under test. The window is 400 by 300, so a drop-down 150
// wide under a combo at x 330 would reach 480 and has to move.
class ComboViewTest : public Testing::SkinnedWindow {
protected:
    void SetUp() override
    {
        Build(ComboViewClasses(), Control("view", "Framework.ComboView", "Std", 10, 20, 80, 20) + ", " +
                                      Control("rightView", "Framework.ComboView", "Std", 330, 60, 60, 20) + ", " +
                                      Control("leftView", "Framework.ComboView", "Left", 10, 100, 60, 20) + ", " +
                                      Control("lowView", "Framework.ComboView", "Std", 10, 260, 60, 20) + ", " +
                                      Control("bare", "Framework.ComboView", "Bare", 100, 20, 60, 20) + ", " +
                                      Control("slider", "Framework.ComboSlider", "Std", 200, 20, 80, 20) + ", " +
                                      Control("rightSlider", "Framework.ComboSlider", "Std", 330, 140, 60, 20) + ", " +
                                      Control("leftSlider", "Framework.ComboSlider", "Left", 100, 180, 60, 20) + ", " +
                                      Control("lowSlider", "Framework.ComboSlider", "Std", 200, 270, 60, 20));
        mView = Find<LComboView>("view");
        mSlider = Find<LComboSlider>("slider");
        // The tests dereference the view, the panel and the slider unchecked, so a skin that
        // failed to create one stops here.
        ASSERT_TRUE(mView && mView->GetView());
        ASSERT_TRUE(mSlider && mSlider->GetDropDownPanel() && mSlider->GetSlider());
        mWindow->ProcessIdle(true);
    }
    void TearDown() override
    {
        // The references are let go before the base class takes the window down.
        mView = nullptr;
        mSlider = nullptr;
        Testing::SkinnedWindow::TearDown();
    }
    // The child's position in window coordinates.
    static PointDouble At(const LControl& child) { return child.GetPositionInRoot(); }

    RCPtr<LComboView> mView;
    RCPtr<LComboSlider> mSlider;
};

TEST_F(ComboViewTest, TheDropDownOpensInsideTheWindow)
{
    // Without correction a drop-down opens at the combo's x plus the skin's offset, and 20 below
    // the combo's top. "leftView" would start at 10 - 50 = -40 and is moved to 0; "lowView" would
    // end at 260 + 20 + 100 = 380 and is moved up to 200. "lowSlider" stays at 290 although its
    // panel, 30 high, then ends at 320.
    const struct {
        const char* name;
        bool slider;
        double x, y; // where the drop-down opens, window coordinates
    } cases[] = {
        {"view", false, 10, 40},           {"rightView", false, 400 - 150, 80},   // its right edge on the window's
        {"leftView", false, 0, 120},                                              // moved right to the window's edge
        {"lowView", false, 10, 300 - 100},                                        // moved up
        {"slider", true, 200, 40},         {"rightSlider", true, 400 - 150, 160}, // only the right edge is kept inside
        {"leftSlider", true, 50, 200},     {"lowSlider", true, 200, 290},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RCPtr<LDropDownControl> combo = Find<LDropDownControl>(c.name);
        ASSERT_TRUE(combo);
        EXPECT_FALSE(combo->IsDropDownShown());
        // The position is read while the drop-down is open, and it is closed again so that the
        // next case starts with none shown.
        ASSERT_EQ(combo->ShowDropDown(true), S_OK);
        EXPECT_TRUE(combo->IsDropDownShown());
        // The two getters return different types, so both sides are cast to the base class they
        // share.
        const LControl& child = c.slider ? static_cast<const LControl&>(*Find<LComboSlider>(c.name)->GetDropDownPanel())
                                         : static_cast<const LControl&>(*Find<LComboView>(c.name)->GetView());
        EXPECT_EQ(At(child).x, c.x);
        EXPECT_EQ(At(child).y, c.y);
        ASSERT_EQ(combo->ShowDropDown(false), S_OK);
        EXPECT_FALSE(combo->IsDropDownShown());
    }
    // The view takes the focus, the slider's panel does not.
    mView->ShowDropDown(true);
    // The focus may rest on the view itself or on a control inside it; either counts.
    EXPECT_TRUE(mView->GetView()->HasFocus() || mView->GetView()->ContainsFocus());
    EXPECT_EQ(Find<LComboView>("bare")->ShowDropDown(true), E_FAIL);
}

TEST_F(ComboViewTest, TheValueStaysEqualWithTheEditorBothWays)
{
    for (LDropDownControl* combo :
         {static_cast<LDropDownControl*>(mView.Get()), static_cast<LDropDownControl*>(mSlider.Get())}) {
        SCOPED_TRACE(Narrow(combo->GetName()));
        // For the slider combo the editor is the slider inside the panel, not the panel.
        const RCPtr<LControl> editor =
            combo == mView.Get() ? RCPtr<LControl>(mView->GetView().Get()) : mSlider->GetSlider();
        // With a range of 0 to 100, a normalized 0.636 is 63.6, which shows as "64" without
        // decimals.
        ASSERT_EQ(combo->SetValueRange(0, 100, 0), S_OK);
        RCPtr<Testing::NotificationCounter> changes(new Testing::NotificationCounter());
        // Registered after the range is set, so the count covers only the value changes below.
        ASSERT_EQ(combo->RegisterClient(changes, u"NID_VALUE_CHANGE", 0), S_OK);
        // From code: the editor follows, one notification.
        combo->SetNormalizedValue(0.636);
        // The editor gets the exact value, not the rounded one in the text. The count of 1 also
        // shows that the editor's own change does not come back as a second notification.
        EXPECT_EQ(editor->GetNormalizedValue(), 0.636);
        EXPECT_EQ(changes->count, 1);
        EXPECT_EQ(Narrow(combo->GetText()), "64");
        // From the editor: the combo follows, one notification per change.
        editor->SetNormalizedValue(0.25);
        EXPECT_EQ(combo->GetNormalizedValue(), 0.25);
        EXPECT_EQ(Narrow(combo->GetText()), "25");
        EXPECT_EQ(changes->count, 2);
        combo->UnregisterClientFromAll(changes);
    }
    // The range from the loop still holds and the value is 0.25 by now, so 0.636 is a real change
    // and shows as 63.6 with two places.
    mView->SetDecimalPlaces(2);
    mView->SetNormalizedValue(0.636);
    EXPECT_EQ(Narrow(mView->GetText()), "63.60");

    // Without a view the combo keeps its own value and text.
    const RCPtr<LComboView> bare = Find<LComboView>("bare");
    ASSERT_EQ(bare->SetValueRange(0, 10, 0), S_OK);
    bare->SetNormalizedValue(0.5);
    EXPECT_EQ(Narrow(bare->GetText()), "5");
}

// The end of a drag is imitated by distributing the slider's notification with 0.5 as both values,
// without moving a thumb. If the combo dropped unchanged values, the count would stay at 1.
TEST_F(ComboViewTest, TheSlidersValueAtTheEndOfADragIsPassedOnEvenUnchanged)
{
    const RCPtr<LSlider> slider(dynamic_cast<LSlider*>(mSlider->GetSlider().Get()));
    ASSERT_TRUE(slider);
    EXPECT_TRUE(slider->GetSendValueOnRelease());
    RCPtr<Testing::NotificationCounter> changes(new Testing::NotificationCounter());
    ASSERT_EQ(mSlider->RegisterClient(changes, u"NID_VALUE_CHANGE", 0), S_OK);
    slider->SetNormalizedValue(0.5);
    EXPECT_EQ(changes->count, 1);
    // The slider reports the value it ended on.
    slider->Distribute(LNotification::Create(u"NID_VALUE_CHANGE", LValueParam::Create(0.5, 0.5)));
    EXPECT_EQ(changes->count, 2);
    EXPECT_EQ(mSlider->GetNormalizedValue(), 0.5);
    mSlider->UnregisterClientFromAll(changes);
}

TEST_F(ComboViewTest, KeysOpenAndCloseTheComboSlider)
{
    ASSERT_GE(mSlider->RequestFocus(true), 0);
    // These two keys, Down and then Escape, go through the window and so reach the combo by way of
    // the focus. The later ones call OnKeyDown directly to see its result.
    mWindow->OnKey(LKeyParam::Create(KeyCode(0x28, true, 0, 0)));
    EXPECT_TRUE(mSlider->IsDropDownShown());
    mWindow->OnKey(LKeyParam::Create(KeyCode(0x1B, true, 0, 0)));
    EXPECT_FALSE(mSlider->IsDropDownShown());
    // The braces keep the code an 8-bit virtual key; a wide character would select another KeyCode
    // constructor.
    EXPECT_EQ(mSlider->OnKeyDown(LKeyParam::Create(KeyCode(std::uint8_t{0x0D}, 0))), S_OK);
    EXPECT_TRUE(mSlider->IsDropDownShown());
    // Down opens a closed combo, but with the drop-down already shown it is left unhandled, which
    // the result 1 reports.
    EXPECT_EQ(mSlider->OnKeyDown(LKeyParam::Create(KeyCode(std::uint8_t{0x28}, 0))), 1);
    EXPECT_EQ(Narrow(mView->GetLookName(0)), "COMBO_VIEW_CLOSED");
}

} // namespace
} // namespace ZEK
