// The part edit panel edited by real input: its editor sections opened by a
// click on the expand switch, a width typed into its field and a resize mode
// chosen from the drop-down; the part read back is the one described.
#include "EditorGuiWindow.h"

#include "Support/Narrow.h"
#include "Support/NotificationCounter.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/ImageLocation.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/SkinEditor/PartEditPanel.h"
#include "ZEKFramework/Controls/TextBox.h"

#include <gtest/gtest.h>

namespace ZEK {
namespace {

class PartEditPanelGuiTest : public Testing::EditorGuiWindow {
protected:
    void SetUp() override
    {
        OpenWindow("partPanel", "Framework.PartPanel", 320, 520);
        ASSERT_FALSE(HasFatalFailure());
        panel = RCPtr<LPartEditPanel>::Downcast(Top());
        ASSERT_TRUE(panel);
        changes = new Testing::NotificationCounter();
        // Registered before the test sets a part, so the counter is in place for every edit the
        // test makes.
        ASSERT_EQ(panel->RegisterClient(changes, u"NID_VALUE_CHANGE", 0), S_OK);
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp stopped early, and then panel may still be null.
        if (panel) {
            panel->UnregisterClientFromAll(changes);
        }
        panel = nullptr;
        EditorGuiWindow::TearDown();
    }

    // Only size and resize mode vary; all else is fixed, so a comparison with the part read back
    // also shows that an edit left the rest alone.
    static ConstRCPtr<LVisualPartDescriptor> RedFill(std::int32_t width, std::int32_t height, std::int32_t resize)
    {
        const ConstRCPtr<LColorizer> red = LColorizer::GetGenerated(ColorT<float>(1, 0, 0, 1), LColorizer::kSolid,
                                                                    ColorT<float>(0, 0, 0, 0), 0, 0, 0, 0);
        return LVisualPartDescriptor::GetGeneratedForFill(red, width, height, resize, 1.0f, LImageLocation());
    }

    // Null when the panel gives no part, which a waiting comparison takes as not there yet.
    ConstRCPtr<LVisualPartDescriptor> Read() const
    {
        ConstRCPtr<LVisualPartDescriptor> part;
        return panel->GetPart(part) == S_OK ? part : nullptr;
    }

    RCPtr<LPartEditPanel> panel;
    RCPtr<Testing::NotificationCounter> changes;
};

TEST_F(PartEditPanelGuiTest, AWidthTypedAndAResizeModeChosenGiveThePartTheyDescribe)
{
    ASSERT_EQ(panel->SetPart(RedFill(30, 20, kResizeStretch)), S_OK);
    const RCPtr<LNumericUpDown> width = panel->GetWidthBox();
    const RCPtr<LComboBox> resize = panel->GetResizeTypeBox();
    ASSERT_TRUE(width && resize);
    // The click below toggles this switch, so it has to start off; from on, the click would turn
    // it off and the wait after it would fail.
    ASSERT_FALSE(panel->GetExpandButton()->IsOn());

    ASSERT_TRUE(ClickOn(*panel->GetExpandButton()));
    // The switch being on is not enough: the width field also needs a height before it can be
    // clicked and typed into.
    ASSERT_TRUE(RunUntil([&] { return panel->GetExpandButton()->IsOn() && width->GetRect().height > 0; }));

    ASSERT_TRUE(TypeOver(*width->GetTextBox(), {XK_4, XK_5, XK_Return}));
    // The width goes from 30 to 45, while height 20 and the stretch mode stay.
    ASSERT_TRUE(RunUntil([&] { return Read() == RedFill(45, 20, kResizeStretch); }))
        << AString(Read()->ToString()).GetString();

    // The mode's value serves as the row number, so the drop-down's rows must stand in the order
    // of the resize constants.
    ASSERT_TRUE(ChooseRow(*resize, kResizeCenter));
    // Read once without waiting: the chosen mode has to be in the part by the time ChooseRow
    // returns.
    EXPECT_EQ(Read(), RedFill(45, 20, kResizeCenter)) << AString(Read()->ToString()).GetString();
    // The name box has to follow the edits and show the name of the part as it is now.
    EXPECT_EQ(Testing::Narrow(panel->GetNameBox()->GetText()), Testing::Narrow(Read()->GetName()));
    // Two edits were made, the width and the mode; as a lower bound, this lets further
    // notifications pass.
    EXPECT_GE(changes->count, 2);
}

} // namespace
} // namespace ZEK
