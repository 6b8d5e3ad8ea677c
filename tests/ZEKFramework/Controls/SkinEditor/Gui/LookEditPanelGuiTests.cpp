// The look edit panel edited by clicks: the text switched off and on again,
// a client offset stepped by its up button, the text colour stepped in the
// colour panel.
#include "EditorGuiWindow.h"

#include "Support/NotificationCounter.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/LookTextDescriptor.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/ControlBase/VisualPart/ImageLocation.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/SkinEditor/ColorizerColorSelectorPanel.h"
#include "ZEKFramework/Controls/SkinEditor/LookEditPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZEK {
namespace {

// Drives a look edit panel with real clicks and checks the look it would produce. SetUp opens the
// panel, subscribes a change counter and loads a known look; each test then clicks a control found
// by its path of names, waits for the counter to reach the next total, and compares what Built()
// returns with the descriptors kept in the fixture. The wait has to come before the comparison,
// because a click takes effect only as the loop runs.
class LookEditPanelGuiTest : public Testing::EditorGuiWindow {
protected:
    void SetUp() override
    {
        // The panel's size in the editor skin, every section open.
        OpenWindow("lookPanel", "Framework.LookEditorPanel", 1012, 730);
        // A fatal failure inside OpenWindow only leaves that function, so SetUp has to stop here
        // itself.
        ASSERT_FALSE(HasFatalFailure());
        panel = RCPtr<LLookEditPanel>::Downcast(Top());
        ASSERT_TRUE(panel);
        changes = new Testing::NotificationCounter();
        ASSERT_EQ(panel->RegisterClient(changes, u"NID_VALUE_CHANGE", 0), S_OK);

        const ColorT<float> none;
        part = LVisualPartDescriptor::GetGeneratedForFill(
            LColorizer::GetGenerated(ColorT<float>(0xFF808080u), LColorizer::kSolid, none, 0, 0, 0, 0), 4, 4, 0, 1.0f,
            LImageLocation());
        // The top offset of 2 is the starting value that the first test steps to 3.
        DockPlacement client;
        client.edges = 15;
        client.offsetTop = 2;
        LookTextPlacement placement;
        placement.xRelEnd = 1.0f;
        placement.yRelEnd = 1.0f;
        text = LLookTextDescriptor::Create(placement, part, LFontDescriptor::Create());
        // The same part serves the client area and the text. The base is kept so that a test can
        // tell which half of the look an edit left alone.
        base = LLookDescriptorBase::FindOrCreate(LDockedPart::GetOrCreate(part, client), nullptr, text);
        ASSERT_EQ(panel->SetLook(LLookDescriptor::Create(base), false, nullptr), S_OK);
    }
    void TearDown() override
    {
        // TearDown also runs after a SetUp that stopped early. A panel that is set implies a
        // counter, since the counter is created right after the panel is checked.
        if (panel) {
            panel->UnregisterClientFromAll(changes);
        }
        // The fixture's own reference goes before the base class tears down.
        panel = nullptr;
        EditorGuiWindow::TearDown();
    }

    RCPtr<LControl> Child(const std::vector<std::string>& path) const
    {
        return Testing::FindBelow(RCPtr<LControl>(panel.Get()), path);
    }

    // Asks the panel for a fresh descriptor at each call, so the result reflects the edits made so
    // far; null when the panel gives none, which is why the tests assert it before reading from
    // it.
    ConstRCPtr<LLookDescriptorBase> Built() const
    {
        ConstRCPtr<LLookDescriptor> look;
        panel->BuildLookDescriptor(look);
        return look ? look->GetBase() : nullptr;
    }

    // The count is a running total since SetUp, not per click: the second click waits for 2, the
    // third for 3.
    bool WaitForChanges(int count)
    {
        return RunUntil([&] { return changes->count >= count; });
    }

    RCPtr<LLookEditPanel> panel;
    RCPtr<Testing::NotificationCounter> changes;
    ConstRCPtr<LVisualPartDescriptor> part;
    ConstRCPtr<LLookTextDescriptor> text;
    ConstRCPtr<LLookDescriptorBase> base;
};

TEST_F(LookEditPanelGuiTest, ClicksSwitchTheTextAndStepAClientOffset)
{
    const RCPtr<LButton> enabled =
        RCPtr<LButton>::Downcast(Child({"panelTextDescriptor", "panelHeader", "buttonIsEnabled"}));
    ASSERT_TRUE(enabled && enabled->IsOn());
    ASSERT_TRUE(ClickOn(*enabled));
    ASSERT_TRUE(WaitForChanges(1));
    EXPECT_FALSE(enabled->IsOn());
    ASSERT_TRUE(Built());
    EXPECT_FALSE(Built()->GetText());

    ASSERT_TRUE(ClickOn(*enabled));
    ASSERT_TRUE(WaitForChanges(2));
    ASSERT_TRUE(Built());
    // Switching the text back on must restore the earlier settings, not defaults.
    EXPECT_TRUE(Built()->GetText() && Built()->GetText()->IsEqual(text));

    const RCPtr<LNumericUpDown> top = RCPtr<LNumericUpDown>::Downcast(Child(
        {"panelClientAreaDefinition", "panelClientPosition", "panelEditPosition", "numericUpDownClientOffsetTop"}));
    ASSERT_TRUE(top && top->GetUpButton());
    ASSERT_TRUE(ClickOn(*top->GetUpButton()));
    ASSERT_TRUE(WaitForChanges(3));
    DockPlacement stepped;
    stepped.edges = 15;
    stepped.offsetTop = 3;
    ASSERT_TRUE(Built());
    // Compares pointers, so it relies on GetOrCreate handing out one shared object for equal
    // arguments.
    EXPECT_EQ(Built()->GetClientPart().Get(), LDockedPart::GetOrCreate(part, stepped).Get());
}

TEST_F(LookEditPanelGuiTest, AClickInTheColourPanelChangesTheTextColour)
{
    const RCPtr<LControl> edit = Child({"panelTextDescriptor", "panelEditTextDescriptor"});
    ASSERT_TRUE(edit);
    // The section's timed opening ends with the application clock.
    ASSERT_TRUE(RunUntil([&] {
        // Each check moves the application clock on by 16, as the opening would otherwise not come
        // to its end.
        mApp->now += 16;
        return !edit->IsExpanding(1);
    }));
    const RCPtr<LColorizerColorSelectorPanel> colour = RCPtr<LColorizerColorSelectorPanel>::Downcast(
        Child({"panelTextDescriptor", "panelEditTextDescriptor", "colorSelectorPanelFontPartColorizor"}));
    ASSERT_TRUE(colour && colour->GetChannel(0) && colour->GetChannel(0)->GetUpButton());
    ASSERT_TRUE(ClickOn(*colour->GetChannel(0)->GetUpButton()));
    ASSERT_TRUE(WaitForChanges(1));
    ASSERT_TRUE(Built() && Built()->GetText());
    const ConstRCPtr<LVisualPartDescriptor> textPart = Built()->GetText()->GetPart();
    ASSERT_TRUE(textPart && textPart->GetColorizer());
    // One step on channel 0 takes 0x80 to 0x81 in the red byte; alpha, green and blue keep their
    // values.
    EXPECT_EQ(textPart->GetColorizer()->color, ColorT<float>(0xFF818080u)) << "one step more red";
    EXPECT_EQ(Built()->GetClientPart(), base->GetClientPart()) << "nothing else changed";
}

} // namespace
} // namespace ZEK
