// The colour selector and the colorizer panel of the editor's skin in a
// window on the program's own X server, edited with real clicks and keys
// injected through XTEST and read back through their getters.

#include "EditorPanelGuiTest.h"

#include "ZEKFramework/Controls/SkinEditor/ColorizerColorSelectorPanel.h"
#include "ZEKFramework/Controls/SkinEditor/ColorizerEditPanel.h"

#include <gtest/gtest.h>

#include <string>

#include <X11/keysym.h>

namespace ZEK {
namespace {

namespace Gui = ZEK::Test;

// Types into, clicks and reads back two colour editing panels. Each fixture opens its panel in
// SetUp, keeps a typed pointer to it and drops that pointer in TearDown before the base class
// cleans up. A test sends input, then polls the panel's getter until the expected value shows,
// because the window handles the events some time after they are sent. Each step waits for the
// focus, the open list or the unfolded section that the next step needs.
class ColourSelectorGuiTest : public Testing::EditorPanelGuiTest {
protected:
    void SetUp() override
    {
        OpenPanel(AString(LColorizerColorSelectorPanel::kClassName).GetString(), 250, 300);
        ASSERT_FALSE(HasFatalFailure());
        mPanel = PanelAs<LColorizerColorSelectorPanel>();
        ASSERT_TRUE(mPanel);
    }
    void TearDown() override
    {
        mPanel = nullptr;
        EditorPanelGuiTest::TearDown();
    }
    ColorT<float> Color() const
    {
        ColorT<float> color;
        mPanel->GetColor(color);
        return color;
    }

    RCPtr<LColorizerColorSelectorPanel> mPanel;
};

TEST_F(ColourSelectorGuiTest, TypedDigitsARowChosenAndAnUpDownClickedSetTheColour)
{
    // Eight digits typed over the hex text, in either case.
    ClickOn(mPanel->GetHexTextBox());
    // Keys go to the control with the focus, so typing waits until the click has given it to the
    // box.
    ASSERT_TRUE(RunUntil([&] { return mPanel->GetHexTextBox()->HasFocus(); }));
    // End puts the caret behind the last character, so that the eight backspaces take out all
    // eight digits wherever the click landed.
    mInput->TapKey(XK_End);
    for (int i = 0; i < 8; ++i) {
        mInput->TapKey(XK_BackSpace);
    }
    mInput->TapKey(XK_8);
    mInput->TapKey(XK_0);
    mInput->TapKey(XK_f);
    mInput->TapKey(XK_f, Gui::kShift);
    for (const Gui::XKeySymbol key : {XK_1, XK_2, XK_3, XK_4}) {
        mInput->TapKey(key);
    }
    mInput->TapKey(XK_Return);
    // The digits read as alpha 80, red FF, green 12 and blue 34, which is why channel 0, red, must
    // show 255.
    ASSERT_TRUE(RunUntil([&] { return Color() == ColorT<float>(0x80FF1234u); }))
        << AString(mPanel->GetHexTextBox()->GetText()).GetString();
    EXPECT_EQ(mPanel->GetChannel(0)->GetValue(), 255.0);
    // An index of -1 means that no named colour is selected for the typed value.
    EXPECT_EQ(mPanel->GetComboBox()->GetSelectedIndex(), -1);

    // The third named colour ("Aqua") chosen from the open list keeps alpha 0x80.
    const RCPtr<LCheckedComboBox> combo = mPanel->GetComboBox();
    ClickOn(combo);
    ASSERT_TRUE(RunUntil([&] { return combo->IsDropDownShown(); }));
    const RCPtr<LListBox> rows = combo->GetListBox();
    // Rows count from zero, so 2 is the third one.
    ASSERT_TRUE(rows && rows->GetItemControl(2));
    ClickOn(rows->GetItemControl(2));
    // The top byte stays 80 while the row supplies 00FFFF, giving 8000FFFF. The list must also
    // have closed, since the next click goes to a control outside it.
    ASSERT_TRUE(RunUntil([&] { return !combo->IsDropDownShown() && Color() == ColorT<float>(0x8000FFFFu); }));
    EXPECT_EQ(AString(mPanel->GetHexTextBox()->GetText()).GetString(), std::string("8000FFFF"));

    // Green's down button steps it down by one.
    ClickOn(mPanel->GetChannel(1)->GetDownButton());
    // Green goes from FF to FE, 255 to 254, and the other three bytes stay as they were.
    ASSERT_TRUE(RunUntil([&] { return Color() == ColorT<float>(0x8000FEFFu); }));
}

class ColorizerPanelGuiTest : public Testing::EditorPanelGuiTest {
protected:
    void SetUp() override
    {
        OpenPanel(AString(LColorizerEditPanel::kClassName).GetString(), 280, 440);
        ASSERT_FALSE(HasFatalFailure());
        mPanel = PanelAs<LColorizerEditPanel>();
        ASSERT_TRUE(mPanel);
    }
    void TearDown() override
    {
        mPanel = nullptr;
        EditorPanelGuiTest::TearDown();
    }
    ConstRCPtr<LColorizer> Read() const
    {
        ConstRCPtr<LColorizer> colorizer;
        float alpha = 0.0f;
        // The getter also hands out an alpha, which these checks do not use.
        mPanel->GetColorizer(colorizer, alpha);
        return colorizer;
    }
    // Whether the section has opened fully.
    static bool IsOpen(const RCPtr<LControl>& section)
    {
        // A section still unfolding already has some height, so the height alone would not show
        // that it has finished.
        return section->GetRect().height > 0.0 && !section->IsExpanding(1);
    }

    RCPtr<LColorizerEditPanel> mPanel;
};

TEST_F(ColorizerPanelGuiTest, SwitchedOnMadeAGradientAndAPointTypedGiveTheColorizer)
{
    ClickOn(mPanel->GetEnableButton());
    ASSERT_TRUE(RunUntil([&] { return mPanel->GetEnableButton()->IsOn() && IsOpen(mPanel->GetFillTypePanel()); }));
    // Colorizers are compared by address here and below, which relies on GetGenerated returning
    // the same object for the same settings.
    EXPECT_EQ(Read().Get(), LColorizer::GetGenerated(ColorT<float>(0xFF000000u), LColorizer::kSolid,
                                                     ColorT<float>(0.0f, 0.0f, 0.0f, 0.0f), 0, 0, 0, 0)
                                .Get());

    const RCPtr<LComboBox> fill = mPanel->GetFillType();
    ClickOn(fill);
    ASSERT_TRUE(RunUntil([&] { return fill->IsDropDownShown(); }));
    // The enumerator serves as the row number, so the list's rows must keep the order of the fill
    // types; the linear gradient is row 1.
    ClickOn(fill->GetListBox()->GetItemControl(LColorizer::kLinearGradient));
    ASSERT_TRUE(RunUntil([&] { return fill->GetSelectedIndex() == 1 && IsOpen(mPanel->GetGradientPanel()); }));

    const RCPtr<LTextBox> startX = mPanel->GetPoint(0)->GetTextBox();
    ClickOn(startX);
    ASSERT_TRUE(RunUntil([&] { return startX->HasFocus(); }));
    mInput->TapKey(XK_End);
    for (int i = 0; i < 8; ++i) {
        mInput->TapKey(XK_BackSpace);
    }
    for (const Gui::XKeySymbol key : {XK_0, XK_period, XK_2, XK_5}) {
        mInput->TapKey(key);
    }
    mInput->TapKey(XK_Return);
    // Only the 0.25 was typed. The opaque black second colour and the points 0, 0 and 1 are what
    // the panel must supply by itself once the fill is a gradient.
    const ConstRCPtr<LColorizer> expected = LColorizer::GetGenerated(
        ColorT<float>(0xFF000000u), LColorizer::kLinearGradient, ColorT<float>(0xFF000000u), 0.25f, 0.0f, 0.0f, 1.0f);
    // Until the edit arrives Read gives another colorizer or null, and the message allows for null
    // too.
    ASSERT_TRUE(RunUntil([&] { return Read().Get() == expected.Get(); }))
        << AString(Read() ? Read()->ToString() : WString()).GetString();
}

} // namespace
} // namespace ZEK
