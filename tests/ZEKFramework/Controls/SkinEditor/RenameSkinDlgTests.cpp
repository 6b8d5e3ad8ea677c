// The rename dialog built from the editor skin: its children, which names it
// accepts, the title and the rename modes.
#include "Support/Narrow.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/SkinEditor/EditorSkinTestSupport.h"
#include "ZEKFramework/Controls/SkinEditor/RenameSkinDlg.h"
#include "ZEKFramework/Controls/TextBox.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

namespace ZEK {
namespace {

using Testing::Narrow;

// The names keep the order they are given in, since the dialog answers a lookup with an index into
// this list.
WStringArray RenameNames(std::initializer_list<const char*> names)
{
    WStringArray out;
    for (const char* name : names) {
        out.Add(WString(name));
    }
    return out;
}

// Every test starts with a new dialog from SetUp, and a test may call OpenDialog again for
// another. The three pointers are replaced together there, so they belong to the same dialog.
class RenameSkinDlgTest : public Testing::EditorSkinTest {
protected:
    void SetUp() override
    {
        EditorSkinTest::SetUp();
        OpenDialog();
    }

    // A new dialog (a modal run ends with its window), as the editor makes it.
    void OpenDialog()
    {
        mDialog = CreateEditorWindowAs<LRenameSkinDlg>(WString(u"dialogRenameSkin"));
        ASSERT_TRUE(mDialog);
        mNewName = RCPtr<LTextBox>::Downcast(mDialog->GetChild(WString(u"textBoxNewSkinName")));
        mOK = RCPtr<LButton>::Downcast(mDialog->GetChild(WString(u"buttonOK")));
        ASSERT_TRUE(mNewName && mOK);
    }

    void TearDown() override
    {
        // The modal answer is static state shared by all dialogs, and a test's lambda may capture
        // its locals by reference. Clearing it keeps a later modal run from calling into a test
        // that has ended.
        LDialog::SetModalAnswer(nullptr);
        // The references to the dialog and its children are dropped before the base fixture tears
        // down what they were built from.
        mDialog = nullptr;
        mNewName = nullptr;
        mOK = nullptr;
        EditorSkinTest::TearDown();
    }

    // Looks the button up in the present dialog on each call, so the result stays right after
    // OpenDialog has replaced mDialog.
    RCPtr<LButton> ModeButton(const char16_t* name) const
    {
        return RCPtr<LButton>::Downcast(mDialog->GetChild(WString(name)));
    }

    // The text as typed: the box's change notification follows.
    void Type(const WString& text) { mNewName->ReplaceText(text, true); }

    RCPtr<LRenameSkinDlg> mDialog;
    RCPtr<LTextBox> mNewName;
    RCPtr<LButton> mOK;
};

TEST_F(RenameSkinDlgTest, TheSkinGivesEveryChildWithItsClass)
{
    const struct {
        const char* name;
        // A reference is enough, and needed: type_info objects live until the program ends and
        // cannot be copied.
        const std::type_info& type;
    } children[] = {
        {"textBoxCurrentSkinName", typeid(LTextBox)},
        {"textBoxNewSkinName", typeid(LTextBox)},
        {"buttonRenameAllInstances", typeid(LButton)},
        {"buttonBranchToNewSkin", typeid(LButton)},
        {"buttonBranchAndRevertAllOthers", typeid(LButton)},
        {"buttonOK", typeid(LButton)},
        {"buttonCancel", typeid(LButton)},
    };
    for (const auto& child : children) {
        const RCPtr<LControl> control = mDialog->GetChild(WString(child.name));
        ASSERT_TRUE(control) << child.name;
        // typeid applied to a reference to a polymorphic object gives its dynamic type. The
        // comparison is therefore exact, and a class derived from LButton would not pass for
        // LButton.
        const LControl& made = *control;
        EXPECT_EQ(typeid(made), child.type) << child.name;
    }
    EXPECT_FALSE(mOK->IsEnabled()) << "nothing typed yet";
    EXPECT_TRUE(ModeButton(u"buttonRenameAllInstances")->IsOn());
}

// The refusal line says which rule a name typed breaks (an empty one once
// OK is refused).
TEST_F(RenameSkinDlgTest, OnlyAnUntakenSafeNameEnablesOKAndEndsTheModalRunAndTheLineSaysWhy)
{
    // The shared end of the refusals that concern file names: "a/b" expects the line: The name
    // cannot hold "/": files are named after it.
    const std::string named = ": files are named after it.";
    const struct {
        const char16_t* text;
        std::string says; // the refusal; accepted when empty
    } cases[] = {
        {u"Halo", ""},
        {u"shadow", ""}, // names compare case-sensitively
        {u"Glow.2", ""},
        {u"Shadow", "A look named \"Shadow\" is there already: each needs a name of its own."},
        {u"Glow", "That is the present name: type another."},
        {u"", "Type the new name."},
        {u"*generated", "A name cannot begin with \"*\": the names the editor makes do."},
        {u"a/b", "The name cannot hold \"/\"" + named},
        {u"/", "The name cannot hold \"/\"" + named},
        {u"a\\b", "The name cannot hold \"\\\"" + named},
        {u".", "The name cannot be \".\"" + named},
        {u"..", "The name cannot be \"..\"" + named},
        {u"tab\there", "The name cannot hold control characters" + named},
        {u"line\nbreak", "The name cannot hold control characters" + named},
    };
    for (const auto& c : cases) {
        const WString text(c.text);
        SCOPED_TRACE(Narrow(text));
        OpenDialog();
        // "Glow" is both the present name and in the list of taken ones. Its case expects the
        // present-name refusal, so that rule has to be tested before the list is searched.
        mDialog->SetupForRename(WString(u"Look"), WString(u"Glow"), RenameNames({"Glow", "Shadow"}));
        const RCPtr<LControl> line = mDialog->GetChild(WString(u"labelRefusal"));
        ASSERT_TRUE(line);
        // The person types the name and presses OK (a program may end the
        // dialog with OK while OK is disabled): a refused name keeps the
        // dialog open, so the run counts as cancelled.
        bool okEnabled = c.says.empty();
        std::string typedSays;
        // DoModal calls this while the dialog is up. OK's state and the refusal line are read
        // after typing but before the result is returned, because pressing OK on an empty name
        // changes the line.
        LDialog::SetModalAnswer([&](LDialog&) {
            Type(text);
            okEnabled = mOK->IsEnabled();
            typedSays = Narrow(line->GetText());
            return LDialog::kResultOK;
        });
        const bool accepted = c.says.empty();
        EXPECT_EQ(mDialog->DoModal(), accepted ? LDialog::kResultOK : LDialog::kResultCancel);
        EXPECT_EQ(okEnabled, accepted);
        EXPECT_EQ(typedSays, text.IsEmpty() ? "" : c.says) << "as typed";
        // The fixture still holds the dialog after its run, so the line can be read once more.
        // Only the empty name differs from the earlier reading: blank as typed, "Type the new
        // name." after OK.
        EXPECT_EQ(Narrow(line->GetText()), c.says) << "after OK";
        // The starting value shows whether the name was written. For "Shadow" the call returns
        // E_FAIL and yet replaces "unchanged" with "Shadow".
        WString name(u"unchanged");
        EXPECT_EQ(mDialog->ValidateNewName(name), accepted ? S_OK : E_FAIL);
        EXPECT_EQ(Narrow(name), Narrow(text)) << "the typed name is handed out either way";
    }
    // Cancel is never refused.
    OpenDialog();
    // Nothing is typed here, so the name is one that OK would refuse, and Cancel must still end
    // the run.
    LDialog::SetModalAnswer([](LDialog&) { return LDialog::kResultCancel; });
    EXPECT_EQ(mDialog->DoModal(), LDialog::kResultCancel);
}

TEST_F(RenameSkinDlgTest, NewNamesFollowTheListOfTheLastSetup)
{
    // No setup has been made on this dialog yet, so there is no list that holds "Shadow" and the
    // name is accepted.
    Type(WString(u"Shadow"));
    EXPECT_TRUE(mOK->IsEnabled());
    // The setup has to judge the text already in the box again, as no typing follows that would
    // disable OK.
    mDialog->SetupForRename(WString(u"Look"), WString(u"Glow"), RenameNames({"Shadow"}));
    EXPECT_FALSE(mOK->IsEnabled()) << "the typed name is taken now";
    // The result is a zero-based index into the list of the last setup, or -1 when the name is not
    // in it.
    EXPECT_EQ(mDialog->FindExistingName(WString(u"Shadow")), 0);
    EXPECT_EQ(mDialog->FindExistingName(WString(u"Halo")), -1);
}

TEST_F(RenameSkinDlgTest, TheCurrentNameIsShownAndCannotBeTyped)
{
    mDialog->SetupForRename(WString(u"NonClientList"), WString(u"Frame"), WStringArray());
    const RCPtr<LTextBox> current = RCPtr<LTextBox>::Downcast(mDialog->GetChild(WString(u"textBoxCurrentSkinName")));
    ASSERT_TRUE(current);
    EXPECT_EQ(Narrow(current->GetText()), "Frame");
    EXPECT_TRUE(current->IsReadOnly());
}

TEST_F(RenameSkinDlgTest, ThePlainRenamesHideTheModesAndNameTheKindInTheTitle)
{
    // The buttons are shown first so that the setup has something to hide; otherwise the test
    // could pass on their initial state.
    mDialog->ShowModeButtons(true);
    mDialog->SetupForRename(WString(u"Visual Part"), WString(u"Edge"), WStringArray());
    for (const char16_t* name :
         {u"buttonRenameAllInstances", u"buttonBranchToNewSkin", u"buttonBranchAndRevertAllOthers"}) {
        EXPECT_FALSE(ModeButton(name)->IsVisible());
    }
    EXPECT_EQ(Narrow(mDialog->GetText()), "Rename Visual Part");
    // The title goes to two places, the dialog's own text and the caption of its root window, and
    // both must agree.
    EXPECT_EQ(Narrow(mDialog->GetRootWindow()->GetCaption()), "Rename Visual Part");
    mDialog->SetupForRename(WString(), WString(u"Edge"), WStringArray());
    // An empty kind is simply appended to the fixed part, which leaves the space at the end.
    EXPECT_EQ(Narrow(mDialog->GetText()), "Rename ");
}

TEST_F(RenameSkinDlgTest, ASkinRenameReportsItsModeAlsoForARefusedName)
{
    mDialog->SetupForRename(WString(u"Skin"), WString(u"Std"), RenameNames({"Std", "Wide"}));
    // This has to follow SetupForRename, which hides the mode buttons and writes the plain "Rename
    // Skin" title; showing them changes the title too.
    mDialog->ShowModeButtons(true);
    EXPECT_EQ(Narrow(mDialog->GetText()), "Rename/Branch Skin");
    const RCPtr<LButton> all = ModeButton(u"buttonRenameAllInstances");
    const RCPtr<LButton> branch = ModeButton(u"buttonBranchToNewSkin");
    const RCPtr<LButton> revert = ModeButton(u"buttonBranchAndRevertAllOthers");
    // With one button on, the modes are 0 for rename all, 1 for branch and 2 for revert. No button
    // on also reads as 0, and branch with revert gives 1.
    const struct {
        bool all, branch, revert;
        std::int32_t mode;
    } cases[] = {
        {true, false, false, 0},  {false, true, false, 1},
        {false, false, true, 2},  {false, true, true, 1}, // the branch button is read first
        {false, false, false, 0},
    };
    // Out of their radio group, any combination can be set.
    for (const RCPtr<LButton>& button : {all, branch, revert}) {
        button->SetRadio(false);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        all->SetOn(c.all);
        branch->SetOn(c.branch);
        revert->SetOn(c.revert);
        Type(WString(u"Dark"));
        WString name;
        // -1 is none of the modes, so a call that fails to write the mode is noticed.
        std::int32_t mode = -1;
        EXPECT_EQ(mDialog->GetNewNameAndMode(name, mode), S_OK);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(Narrow(name), "Dark");

        // "Wide" is taken, so the call fails. It still writes the mode but leaves the name alone,
        // unlike ValidateNewName, which hands out a refused name as well.
        Type(WString(u"Wide"));
        name = WString(u"kept");
        mode = -1;
        EXPECT_EQ(mDialog->GetNewNameAndMode(name, mode), E_FAIL);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(Narrow(name), "kept");
    }
}

} // namespace
} // namespace ZEK
