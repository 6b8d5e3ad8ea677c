// The application editor on the program's own X server, opened as the
// application's request opens it and edited with real input: the application
// renamed by typed keys, and a skin chosen with a click in its skins page.
#include "AppEditDlgGuiTest.h"
#include "ListRows.h"

#include "Support/Narrow.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/SkinEditor/AppSkinsPanel.h"
#include "ZEKFramework/Controls/TextBox.h"

#include <gtest/gtest.h>

// Xlib last: its macros (None, Bool, Status, True) break the headers above.
#include <X11/keysym.h>

namespace ZEK::Testing {
namespace {

TEST_F(AppEditDlgGuiTest, TheApplicationIsRenamedByKeysAndASkinChosenByAClick)
{
    OpenEditor();
    ASSERT_FALSE(HasFatalFailure());
    const RCPtr<LTextBox> name =
        RCPtr<LTextBox>::Downcast(editor->GetChild(WString(u"panelAppName"))->GetChild(WString(u"textBox")));
    ASSERT_TRUE(name);

    ClickOn(*name);
    ASSERT_TRUE(RunUntil([&] { return name->HasFocus(); }));
    mInput->TapKey(XK_End);
    for (const unsigned long key : {XK_2, XK_Return}) {
        mInput->TapKey(key);
    }
    ASSERT_TRUE(RunUntil([&] { return Narrow(editor->GetEditedDescriptor()->GetName()) == "Demo2"; }))
        << Narrow(editor->GetEditedDescriptor()->GetName());
    EXPECT_EQ(Narrow(editor->GetTitleText()), "Edit Application: Demo2(*)");
    EXPECT_TRUE(editor->HasUnexportedChanges());

    const RCPtr<LAppSkinsPanel> skins = RCPtr<LAppSkinsPanel>::Downcast(
        editor->GetChild(WString(u"panelSkinAndFont"))->GetChild(WString(u"panelSkins")));
    ASSERT_TRUE(skins);
    const RCPtr<LMultiColumnListBox> list =
        RCPtr<LMultiColumnListBox>::Downcast(skins->GetChild(WString(u"multiColumnListBox")));
    ASSERT_TRUE(list);
    const std::int32_t other = skins->GetSelectedIndex() == 0 ? 1 : 0;
    const RCPtr<LControl> row = ShownRowControl(*list->GetColumn(0), other);
    ASSERT_TRUE(row);
    ClickOn(*row);
    EXPECT_TRUE(RunUntil([&] { return skins->GetSelectedIndex() == other; }));
}

} // namespace
} // namespace ZEK::Testing
