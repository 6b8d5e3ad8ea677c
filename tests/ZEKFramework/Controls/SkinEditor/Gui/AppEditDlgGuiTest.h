// The application editor on the program's own X server, opened as the
// application's request opens it; closed at the end without asking.
#pragma once

#include "EditorGuiTest.h"

#include "ZEKFramework/Application/ApplicationBase.h"
#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/OSWindow.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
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
