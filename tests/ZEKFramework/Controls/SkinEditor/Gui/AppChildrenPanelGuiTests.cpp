// The application children panel with real clicks: a row clicked and its
// control removed by the remove button (the question answered Yes through
// the application's seam); the other control stays.
#include "EditorGuiTest.h"
#include "ListRows.h"

#include "Support/Narrow.h"
#include "Support/NotificationCounter.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/SkinEditor/AppChildrenPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZEK::Testing {
namespace {

class AppChildrenPanelGuiTest : public EditorGuiTest {
protected:
    void TearDown() override
    {
        // Either pointer may still be null when a test stopped early. The counter is unregistered
        // while the panel is still held, and the panel is released before the base class tears
        // down its part.
        if (panel && changes) {
            panel->UnregisterClientFromAll(changes);
        }
        panel = nullptr;
        EditorGuiTest::TearDown();
    }

    RCPtr<LAppChildrenPanel> panel;
    RCPtr<NotificationCounter> changes;
};

TEST_F(AppChildrenPanelGuiTest, TheClickedRowsControlIsRemovedByTheRemoveButton)
{
    LAppSkin::ControlList controls;
    for (const char16_t* name : {u"main", u"about"}) {
        controls.Add(ConstCastRCPtr(
            LControlDescriptor::Create(WString(u"Test.TopLevel"), WString(name), WString(), WString(u"Main"))));
    }
    const ConstRCPtr<LAppSkin> skin =
        LAppSkin::Create(AppSkinName(WString(u"Main"), WStringArray()), nullptr, nullptr, controls);
    std::vector<std::string> asked;
    // Set before the click, since the removal asks its question through this callback. The text is
    // kept so the test can check that the question named the right control.
    app->SetMessageBoxAnswer([&](const WString& text, const WString&, std::uint32_t) {
        asked.push_back(Narrow(text));
        return LApplicationBaseCore::kMessageBoxYes;
    });
    panel = RCPtr<LAppChildrenPanel>::Downcast(CreateEditorPanel(WString(LAppChildrenPanel::kClassName), 600, 260));
    ASSERT_TRUE(panel);
    // Registered before the skin is set, so the final count of 1 also shows that filling the list
    // reports nothing and only the removal does.
    changes = new NotificationCounter();
    ASSERT_EQ(panel->RegisterClient(changes, u"NID_VALUE_CHANGE", 0), S_OK);
    ASSERT_EQ(panel->SetAppSkin(skin), S_OK);
    const RCPtr<LMultiColumnListBox> list = panel->GetList();
    const RCPtr<LButton> remove = RCPtr<LButton>::Downcast(panel->GetChild(WString(u"buttonRemoveChild")));
    ASSERT_TRUE(list && remove);
    // Row 0 is current at first, so reaching row 1 later can only be the effect of the click.
    ASSERT_EQ(list->GetCurrentRow(), 0);
    ASSERT_TRUE(ShowWithFocus(*panel));

    const RCPtr<LControl> about = ShownRowControl(*list->GetColumn(1), 1);
    ASSERT_TRUE(about);
    ClickOn(*about);
    // Input is handled while RunUntil runs. The remove button acts on the current row, so pressing
    // it before the selection has moved could remove "main" instead.
    ASSERT_TRUE(RunUntil([&] { return list->GetCurrentRow() == 1; }));
    ClickOn(*remove);
    // Waits on the skin object that was handed to the panel: the removal changes that object
    // itself, not just the rows shown.
    ASSERT_TRUE(RunUntil([&] { return skin->GetControls().GetCount() == 1; }));
    EXPECT_EQ(asked, std::vector<std::string>{"Are you sure you want to remove Control: about"});
    EXPECT_EQ(Narrow((*skin->GetControls().GetAt(0))->GetName()), "main");
    ASSERT_EQ(list->GetRowCount(), 1);
    EXPECT_EQ(Narrow(list->GetCellText(1, 0)), "main");
    EXPECT_EQ(changes->count, 1);
}

} // namespace
} // namespace ZEK::Testing
