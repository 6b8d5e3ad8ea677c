// The application editor on the program's own X server, opened as the
// application's request opens it; closed at the end without asking.
#pragma once

#include "EditorGuiTest.h"

#include "ZEKFramework/Application/FrameworkApp.h"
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
