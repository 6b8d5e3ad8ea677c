// Tab through the editor's small dialogs with real keys: every field is
// reached once, in order, and the walk comes back to the first.
#include "EditorGuiTest.h"

#include "Support/Narrow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <X11/keysym.h>

namespace ZEK::Testing {
namespace {

using EditorDialogTabGuiTest = EditorGuiTest;

// The name of the dialog's child that holds the focus; empty for none.
std::string FocusedField(const LControl& dialog)
{
    const ConstRCPtr<LRootWindow> root = dialog.GetRootWindow();
    for (const LControl* c = root ? root->GetFocusControl().Get() : nullptr; c; c = c->GetParent().Get()) {
        if (c->GetParent().Get() == &dialog) {
            return Narrow(c->GetName());
        }
    }
    return std::string();
}

TEST_F(EditorDialogTabGuiTest, TabReachesEveryFieldOfEveryDialogInTurn)
{
    // The fields in tab order from the one that has the focus first. A
    // disabled OK (nothing entered yet) is passed over; the look list's two
    // columns each take the focus.
    const struct {
        const char16_t* dialog;
        std::vector<std::string> fields;
    } dialogs[] = {
        {u"dialogAddEditStringTableEntry",
         {"comboTextBoxStringTableEntryID", "textBoxStringTableEntryValue", "textBoxStringTableEntryHelp", "buttonOK",
          "buttonCancel"}},
        {u"dialogAddEditCreateParam",
         {"comboTextBoxParamID", "comboBoxCreateParamType", "comboBoxParamValue", "buttonOK", "buttonCancel"}},
        {u"dialogAddEditChildControl",
         {"comboTextBoxControlClassName", "textBoxControlName", "listBoxSkinName", "buttonCancel"}},
        {u"dialogAddEditSkin", {"textBoxSkinName", "textBoxSkinSuffixes", "buttonOK", "buttonCancel"}},
        {u"dialogRenameSkin",
         {"textBoxNewSkinName", "buttonRenameAllInstances", "buttonBranchToNewSkin", "buttonBranchAndRevertAllOthers",
          "buttonCancel"}},
        {u"dialogEditLookList",
         {"multiColumnListBoxLooksLookNames", "multiColumnListBoxLooksLookNames", "buttonAddLook", "buttonRemoveLook",
          "buttonOK", "buttonCancel"}},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(Narrow(WString(d.dialog)));
        const RCPtr<LControl> dialog = CreateEditorWindow(WString(d.dialog));
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(ShowWithFocus(*dialog));
        ASSERT_TRUE(RunUntil([&] { return FocusedField(*dialog) == d.fields.front(); })) << FocusedField(*dialog);
        std::vector<std::string> reached{FocusedField(*dialog)};
        for (std::size_t i = 1; i <= d.fields.size(); ++i) {
            const std::string& next = d.fields[i % d.fields.size()];
            const LControl* before = dialog->GetRootWindow()->GetFocusControl().Get();
            mInput->TapKey(XK_Tab);
            const bool moved = RunUntil([&] {
                return dialog->GetRootWindow()->GetFocusControl().Get() != before && FocusedField(*dialog) == next;
            });
            reached.push_back(FocusedField(*dialog));
            if (!moved) {
                ADD_FAILURE() << "reached " << ::testing::PrintToString(reached);
                break;
            }
        }
        WindowOf(*dialog)->Show(false);
    }
}

} // namespace
} // namespace ZEK::Testing
