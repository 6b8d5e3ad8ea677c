// The context menus of the editor's windows over an application whose own
// skin has no "contextMenu": each opens as the editor skin's popup, holding
// the items its window gives it.

#include "EditorSkinTestSupport.h"

#include "Support/Narrow.h"
#include "ZEKFramework/Controls/MenuDescriptor.h"
#include "ZEKFramework/Controls/PopupMenu.h"
#include "ZEKFramework/Controls/SkinEditor/NonClientListEditPanel.h"
#include "ZEKFramework/Controls/SkinEditor/PartEditPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ZEK::Testing {
namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

// The (label, notification id) pairs of menu's items.
Items ItemsOf(const LMenuDescriptor& menu)
{
    // The items stay in menu order, so comparing two of these lists also checks the order, not
    // just the content.
    Items items;
    for (std::uint32_t i = 0; i < menu.GetItemCount(); ++i) {
        items.emplace_back(Narrow(menu.GetItem(i)->GetLabel()), Narrow(menu.GetItem(i)->GetNotificationId()));
    }
    return items;
}

class EditorContextMenuTest : public EditorSkinTest {};

TEST_F(EditorContextMenuTest, EachEditorMenuOpensAsTheEditorSkinsPopup)
{
    // isPanel picks how the window is made: a panel class needs a host window around it, while the
    // dialogs are top-level descriptors of the editor skin that make a window by themselves.
    struct Case {
        const char16_t* window;
        bool isPanel;
        const char16_t* owner;
        Items items;
    };
    const Case cases[] = {
        {LPartEditPanel::kClassName, true, u"comboTextBoxPartName", {{"Rename Part...", "NID_RENAME_COMPONENT"}}},
        {LNonClientListEditPanel::kClassName,
         true,
         u"comboTextBoxName",
         {{"Rename NonClientList...", "NID_RENAME_COMPONENT"}}},
        {u"dialogControlEditor", false, u"panelViewChildren", {{"Edit Child Control", "NID_MENU_GOTO_CHILD"}}},
        {u"dialogAppSkinEditor",
         false,
         u"panelAppChildren",
         {{"Edit Control", "NID_MENU_GOTO_CHILD"}, {"Show and Edit Control", "NID_MENU_GOTO_CONTROL"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(WString(c.window)));
        const RCPtr<LControl> window =
            c.isPanel ? CreateEditorPanel(WString(c.window), 320, 700) : CreateEditorWindow(WString(c.window));
        ASSERT_TRUE(window);
        // The owner may lie at any depth, and for a panel the search starts at the host window's
        // root control, above the panel that CreateEditorPanel returned.
        const RCPtr<LControl> owner = FindDescendant(*window->GetRootControl(), WString(c.owner));
        ASSERT_TRUE(owner);
        const RCPtr<LMenuDescriptor> menu = owner->GetContextMenu();
        ASSERT_TRUE(menu);
        // The items are compared twice: here on the menu the owner hands out, and below on the
        // menu the opened popup holds, so a loss between the two shows up.
        EXPECT_EQ(ItemsOf(*menu), c.items);

        ASSERT_EQ(owner->ApplyContextMenu(menu), S_OK);
        // The popup is looked up as a direct child of the owner, under the name "contextMenu".
        const RCPtr<LPopupMenu> popup = RCPtr<LPopupMenu>::Downcast(owner->GetChild(WString(u"contextMenu")));
        ASSERT_TRUE(popup);
        ASSERT_TRUE(popup->GetMenu());
        EXPECT_EQ(ItemsOf(*popup->GetMenu()), c.items);
        EXPECT_TRUE(popup->IsVisible());
        // The popup is closed before the next case builds its window.
        popup->Close();
    }
}

} // namespace
} // namespace ZEK::Testing
