// The application editor on the program's own X server, opened as the
// application's request opens it; closed at the end without asking.
#pragma once

#include "EditorGuiTest.h"
#include "ListRows.h"

#include "ZEKFramework/Application/ApplicationBase.h"
#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/OSWindow.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/ComboMenu.h"
#include "ZEKFramework/Controls/MainMenu.h"
#include "ZEKFramework/Controls/PopupMenu.h"
#include "ZEKFramework/Controls/SkinEditor/AppEditDlg.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

#include <gtest/gtest.h>

namespace ZEK::Testing {

class AppEditDlgGuiTest : public EditorGuiTest {
protected:
    // Posts the application's request and waits for the editor it opens,
    // shown with the keyboard focus.
    void OpenEditor()
    {
        LNotificationCenterManager::GetDefaultNotificationCenter()->PostNotification(LFrameworkApp::kOpenEditorCommand);
        ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(LAppEditDlg::GetOpenAppEditor()); }));
        editor = LAppEditDlg::GetOpenAppEditor();
        ASSERT_TRUE(ShowWithFocus(*editor));
    }

    // Shows the main window with the application's main control, as the
    // application shows it when it starts, its client area at (x, y) of the
    // screen.
    void ShowMainWindow(std::int32_t x, std::int32_t y)
    {
        WString name;
        app->GetMainControlName(name);
        ASSERT_EQ(ConstCastRawPointer(app->GetFirstRootWindow())->CreateRootControl(name), S_OK);
        OSWindow* main = app->GetMainWindow();
        ASSERT_TRUE(main);
        RectT<std::int32_t> client;
        ASSERT_EQ(main->GetClientRect(client), S_OK);
        main->SetClientRect({x, y, client.width, client.height});
        ASSERT_TRUE(ShowWithFocus(*app->GetFirstRootWindow()->GetRootControl()));
    }

    // Chooses an item of a menu bar as a person does: a click on menu
    // number menu opens it, the pointer resting on each row of rows but the
    // last opens that row's submenu, and the last row is clicked; the menu
    // then closes. A failure says which step did not happen.
    ::testing::AssertionResult ChooseFromMenuBar(const LMainMenu& bar, std::uint32_t menu,
                                                 std::initializer_list<std::int32_t> rows)
    {
        const RCPtr<LComboMenu> entry = bar.GetMenu(menu);
        if (!entry) {
            return ::testing::AssertionFailure() << "no menu " << menu;
        }
        ClickOn(*entry);
        RCPtr<LPopupMenu> popup = LMainMenu::GetPopupMenu(entry);
        if (!popup || !RunUntil([&] { return popup->IsVisible() && popup->GetItemCount() > 0; })) {
            return ::testing::AssertionFailure() << "menu " << menu << " did not open";
        }
        std::size_t left = rows.size();
        for (const std::int32_t row : rows) {
            RCPtr<LControl> shown;
            if (!RunUntil([&] { return static_cast<bool>(shown = ShownRowControl(*popup, row)); })) {
                return ::testing::AssertionFailure() << "row " << row << " is not shown";
            }
            PointAt(*shown);
            if (--left == 0) {
                if (!RunUntil([&] { return popup->IsItemSelected(row); })) {
                    return ::testing::AssertionFailure() << "row " << row << " was not reached";
                }
                mInput->Click();
                if (!RunUntil([&] { return !popup->IsVisible(); })) {
                    return ::testing::AssertionFailure() << "menu " << menu << " stayed open";
                }
                return ::testing::AssertionSuccess();
            }
            if (!RunUntil([&] {
                    const RCPtr<LPopupMenu>& submenu = popup->GetOpenSubmenu();
                    return submenu && submenu->IsVisible() && submenu->GetItemCount() > 0;
                })) {
                return ::testing::AssertionFailure() << "the submenu of row " << row << " did not open";
            }
            popup = popup->GetOpenSubmenu();
        }
        return ::testing::AssertionFailure() << "no row to choose";
    }

    WString ApplicationFolder() const override { return WString(ZEK_SKIN_EDITOR_FIXTURES "/AppEditor"); }

    void TearDown() override
    {
        if (editor) {
            app->SetMessageBoxAnswer([](const WString&, const WString&, std::uint32_t) { return 7; });
            editor->CloseEditor();
        }
        editor = nullptr;
        EditorGuiTest::TearDown();
    }

    RCPtr<LAppEditDlg> editor;
};

} // namespace ZEK::Testing
