// The radio-button panel built from a skin: its group in tab order (other
// children left out), the first button on at start, one selection
// notification per button turned on by a click, none for a click on the
// button that is on or for a button turned off by program, and a panel
// without buttons.
#include "ZEKFramework/Controls/RadioButtonPanel.h"

#include "SkinnedWindow.h"
#include "Support/NotificationRecorder.h"
#include "ZEKFramework/ObjectBase/Holder.h"

#include <gtest/gtest.h>

#include <string>

namespace ZEK {
namespace {

using Testing::Narrow;
using Testing::SkinText::Class;
using Testing::SkinText::Looks;

// "SEL(n)" per selection, n the index or -1 for none.
class SelectionLog : public Testing::NotificationRecorder {
protected:
    std::string Describe(const ConstRCPtr<LNotificationDistributor>&, const LNotification& notification) override
    {
        const auto holder = ConstRCPtr<LHolder<unsigned int>>::DynamicCast(notification.GetData());
        return "SEL(" + (holder ? std::to_string(static_cast<int>(holder->GetValue())) : std::string("?")) + ")";
    }
};

class RadioButtonPanelTest : public Testing::SkinnedWindow {
protected:
    void SetUp() override
    {
        // A, B and C inserted in that order with the tab stops 2, 0 and 1,
        // a label between them.
        const std::string group = Testing::SkinText::Fixed("A", "Framework.Button", 0, 0, 80, 30, 2) + ", " +
                                  Testing::SkinText::Fixed("note", "Framework.Label", 85, 0, 10, 30, 3) + ", " +
                                  Testing::SkinText::Fixed("B", "Framework.Button", 100, 0, 80, 30, 0) + ", " +
                                  Testing::SkinText::Fixed("C", "Framework.Button", 200, 0, 80, 30, 1);
        Build(Class("Framework.Button", Looks(14)) + ", " + Class("Framework.Label", Looks(1)) + ", " +
                  Class("Framework.RadioButtonPanel", Looks(1), group) + ", " +
                  Class("Framework.RadioButtonPanel", Looks(1),
                        Testing::SkinText::Fixed("only", "Framework.Label", 0, 0, 50, 20), "Bare"),
              Testing::SkinText::Fixed("panel", "Framework.RadioButtonPanel", 10, 10, 300, 40) + ", " +
                  Testing::SkinText::Fixed("bare", "Framework.RadioButtonPanel", 10, 100, 300, 40, 0, "Bare"));
        panel = Find<LRadioButtonPanel>("panel");
        ASSERT_TRUE(panel);
        log = new SelectionLog();
        ASSERT_EQ(panel->RegisterClient(log, u"NID_SELECTION_CHANGE", 0), S_OK);
    }

    void TearDown() override
    {
        panel = nullptr;
        log = nullptr;
        Testing::SkinnedWindow::TearDown();
    }

    std::string Group() const
    {
        std::string text;
        for (const RCPtr<LButton>& b : panel->GetButtons()) {
            text += Narrow(b->GetName()) + (b->IsOn() ? "+" : "-");
        }
        return text;
    }

    RCPtr<LRadioButtonPanel> panel;
    RCPtr<SelectionLog> log;
};

TEST_F(RadioButtonPanelTest, TheGroupIsTheButtonsInTabOrderWithTheFirstOn)
{
    EXPECT_EQ(Group(), "B+C-A-");
    for (const RCPtr<LButton>& b : panel->GetButtons()) {
        EXPECT_TRUE(b->IsRadio());
        EXPECT_TRUE(b->GetAutoValueSet());
    }
    EXPECT_EQ(panel->GetSelection(), 0u);
}

TEST_F(RadioButtonPanelTest, AClickSelectsOneButtonOnce)
{
    // A, the third of the group, at x 10..90 of the window.
    Click(PointLong(50, 25));
    EXPECT_EQ(Group(), "B-C-A+");
    EXPECT_EQ(log->Take(), "SEL(2)");
    // The button that is on stays on: nothing changes, nothing is sent.
    Click(PointLong(50, 25));
    EXPECT_EQ(Group(), "B-C-A+");
    EXPECT_EQ(log->Take(), "");
    Click(PointLong(250, 25));
    EXPECT_EQ(Group(), "B-C+A-");
    EXPECT_EQ(log->Take(), "SEL(1)");
    // The label takes no index and changes nothing.
    Click(PointLong(100, 25));
    EXPECT_EQ(Group(), "B-C+A-");
    EXPECT_EQ(log->Take(), "");
}

TEST_F(RadioButtonPanelTest, ButtonsSetByProgramFollowTheSameRules)
{
    panel->GetButtons()[1]->SetOn(true);
    EXPECT_EQ(Group(), "B-C+A-");
    EXPECT_EQ(log->Take(), "SEL(1)");
    // Turning the one button off leaves none on, and nothing is sent.
    panel->GetButtons()[1]->SetOn(false);
    EXPECT_EQ(Group(), "B-C-A-");
    EXPECT_EQ(log->Take(), "");
    EXPECT_EQ(panel->GetSelection(), LRadioButtonPanel::kNoSelection);
}

TEST_F(RadioButtonPanelTest, APanelWithoutButtonsSelectsNothing)
{
    const RCPtr<LRadioButtonPanel> bare = Find<LRadioButtonPanel>("bare");
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->GetButtons().empty());
    EXPECT_EQ(bare->GetSelection(), LRadioButtonPanel::kNoSelection);
}

} // namespace
} // namespace ZEK
