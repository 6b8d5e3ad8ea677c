// The rename dialog with a name typed by keys: a name holding "/" leaves OK
// disabled and the dialog open; an acceptable one ends it with OK.
#include "EditorGuiWindow.h"

#include "Support/Narrow.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/SkinEditor/RenameSkinDlg.h"
#include "ZEKFramework/Controls/TextBox.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace ZEK {
namespace {

using Testing::Narrow;

class RenameSkinDlgGuiTest : public Testing::EditorGuiWindow {
protected:
    void SetUp() override
    {
        OpenWindow("dialogRenameSkin", nullptr, 400, 224);
        ASSERT_FALSE(HasFatalFailure());
        dialog = RCPtr<LRenameSkinDlg>::Downcast(Top());
        ASSERT_TRUE(dialog);
        newName = RCPtr<LTextBox>::Downcast(dialog->GetChild(WString(u"textBoxNewSkinName")));
        ok = RCPtr<LButton>::Downcast(dialog->GetChild(WString(u"buttonOK")));
        ASSERT_TRUE(newName && ok);
    }
    void TearDown() override
    {
        dialog = nullptr;
        newName = nullptr;
        ok = nullptr;
        EditorGuiWindow::TearDown();
    }

    bool WaitForText(const char* text)
    {
        return RunUntil([&] { return Narrow(newName->GetText()) == text; });
    }

    RCPtr<LRenameSkinDlg> dialog;
    RCPtr<LTextBox> newName;
    RCPtr<LButton> ok;
};

TEST_F(RenameSkinDlgGuiTest, ANameWithASlashTypedByKeysIsRefused)
{
    WStringArray names;
    names.Add(WString(u"Glow"));
    dialog->SetupForRename(WString(u"Look"), WString(u"Glow"), names);
    ASSERT_TRUE(ClickOn(*newName));
    for (const auto key : {XK_a, XK_slash, XK_b}) {
        mInput->TapKey(key);
    }
    ASSERT_TRUE(WaitForText("a/b"));
    EXPECT_FALSE(ok->IsEnabled());

    // The disabled OK clicked anyway; the keys typed after it show that the
    // click was handled.
    PointAt(*ok);
    mInput->Click();
    ASSERT_TRUE(ClickOn(*newName));
    mInput->TapKey(XK_End);
    mInput->TapKey(XK_BackSpace);
    mInput->TapKey(XK_BackSpace);
    ASSERT_TRUE(WaitForText("a"));
    EXPECT_FALSE(dialog->IsEnded());
    EXPECT_TRUE(ok->IsEnabled());

    ASSERT_TRUE(ClickOn(*ok));
    ASSERT_TRUE(RunUntil([&] { return dialog->IsEnded(); }));
    EXPECT_EQ(dialog->GetDialogResult(), LDialog::kResultOK);
    WString name;
    EXPECT_EQ(dialog->ValidateNewName(name), S_OK);
    EXPECT_EQ(Narrow(name), "a");
}

} // namespace
} // namespace ZEK
