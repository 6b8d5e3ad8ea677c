// The application skins panel with rows selected by real clicks, on a
// description of three skins (the second in use) beside the editor's own:
// the selection passed on and the buttons the clicked row allows.
#include "EditorGuiTest.h"
#include "ListRows.h"

#include "Support/Narrow.h"
#include "Support/NotificationCounter.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/SkinEditor/AppSkinsPanel.h"

#include <gtest/gtest.h>

namespace ZEK::Testing {
namespace {

// Clicks rows of the skins list with a real pointer and checks what the panel reports after each
// one. The fixture keeps the panel and a counter registered for its selection notification. The
// test fills the panel from the running application's descriptor, shows it with focus, then for
// each row clicks, waits for the selected index to follow and reads the name, the buttons and the
// count. The counter is registered before the descriptor is set, so a notification sent while
// filling would upset the count as well.
class AppSkinsPanelGuiTest : public EditorGuiTest {
protected:
    WString ApplicationFolder() const override { return WString(ZEK_SKIN_EDITOR_FIXTURES "/AppSkins"); }

    void TearDown() override
    {
        // A test stopped by an early assertion can leave either pointer null, so both are checked
        // first.
        if (panel && selections) {
            panel->UnregisterClientFromAll(selections);
        }
        panel = nullptr;
        EditorGuiTest::TearDown();
    }

    bool IsEnabled(const char16_t* button) const
    {
        // A name that finds no button also reads as disabled; the rows that expect true prove the
        // three names are found.
        const RCPtr<LButton> found = RCPtr<LButton>::Downcast(panel->GetChild(WString(button)));
        return found && found->IsEnabled();
    }

    RCPtr<LAppSkinsPanel> panel;
    RCPtr<NotificationCounter> selections;
};

TEST_F(AppSkinsPanelGuiTest, AClickedRowIsTheSelectedSkinAndDecidesTheButtons)
{
    ASSERT_EQ(app->SetSkin(1), 0);
    panel = RCPtr<LAppSkinsPanel>::Downcast(CreateEditorPanel(WString(LAppSkinsPanel::kClassName), 560, 240));
    ASSERT_TRUE(panel);
    selections = new NotificationCounter();
    ASSERT_EQ(panel->RegisterClient(selections, u"NID_SELECTION_CHANGE", 0), S_OK);
    ASSERT_EQ(panel->SetApplicationDescriptor(app->GetControlFactory()->GetApplicationDescriptor()), S_OK);
    const RCPtr<LMultiColumnListBox> list =
        RCPtr<LMultiColumnListBox>::Downcast(panel->GetChild(WString(u"multiColumnListBox")));
    ASSERT_TRUE(list);
    ASSERT_EQ(panel->GetSelectedIndex(), 1);
    ASSERT_TRUE(ShowWithFocus(*panel));

    // Rows: Day, Night (in use), Plain, the editor's own skin.
    const struct {
        // The selection starts at 1 and goes to 2, 3 and 0, so each click changes it.
        std::int32_t row;
        const char* name;
        bool editAndRemove;
        bool load;
    } cases[] = {{2, "Plain", true, true}, {3, "Framework.Skinning", false, false}, {0, "Day", true, true}};
    int clicks = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RCPtr<LControl> row = ShownRowControl(*list->GetColumn(1), c.row);
        ASSERT_TRUE(row);
        ClickOn(*row);
        ++clicks;
        ASSERT_TRUE(RunUntil([&] { return panel->GetSelectedIndex() == c.row; })) << panel->GetSelectedIndex();
        EXPECT_EQ(Narrow(panel->GetSelectedAppSkinName().ToString()), c.name);
        EXPECT_EQ(IsEnabled(u"buttonEditSkin"), c.editAndRemove);
        EXPECT_EQ(IsEnabled(u"buttonRemoveSkin"), c.editAndRemove);
        EXPECT_EQ(IsEnabled(u"buttonLoadSelectedSkin"), c.load);
        // The count runs on through the loop: 1, 2, then 3.
        EXPECT_EQ(selections->count, clicks) << "each click passed on once";
    }
}

} // namespace
} // namespace ZEK::Testing
