// The editor skin's framework controls on the program's own X server with
// real input: a text box of the editor skin takes a click and typed keys.

#include "EditorGuiTest.h"

#include "ZEKFramework/Controls/TextBox.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace ZEK::Testing {
namespace {

class EditorSkinGuiTest : public EditorGuiTest {};

TEST_F(EditorSkinGuiTest, ATextBoxOfTheEditorSkinTakesAClickAndTypedKeys)
{
    const RCPtr<LTextBox> box = RCPtr<LTextBox>::Downcast(CreateEditorPanel(WString(u"Framework.TextBox"), 200, 22));
    ASSERT_TRUE(box);
    ASSERT_TRUE(ShowWithFocus(*box));
    ClickOn(*box);
    ASSERT_TRUE(RunUntil([&] { return box->HasFocus(); }));
    for (const unsigned long key : {XK_a, XK_b, XK_c}) {
        mInput->TapKey(key);
    }
    EXPECT_TRUE(RunUntil([&] { return box->GetText() == WString(u"abc"); })) << AString(box->GetText()).GetString();
}

} // namespace
} // namespace ZEK::Testing
