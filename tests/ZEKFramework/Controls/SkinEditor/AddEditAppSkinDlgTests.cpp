// The add-or-edit skin dialog built from the editor skin: its children, the
// suffix text, the two modes and which names OK accepts.
#include "Support/Narrow.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditAppSkinDlg.h"
#include "ZEKFramework/Controls/SkinEditor/EditorSkinTestSupport.h"
#include "ZEKFramework/Controls/TextBox.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace ZEK {
namespace {

using Testing::Narrow;

// Copies the array into narrow strings, keeping order and empty entries, so that a whole list
// compares and prints as one vector.
std::vector<std::string> Texts(const WStringArray& array)
{
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < array.GetCount(); ++i) {
        out.push_back(Narrow(*array.ItemAt(i)));
    }
    return out;
}

// An empty initializer list gives a skin name without suffixes, which is how the plain "Std" of
// the fixture is made.
AppSkinName SkinName(const char* name, std::initializer_list<const char*> suffixes)
{
    WStringArray list;
    for (const char* suffix : suffixes) {
        list.Add(WString(suffix));
    }
    return AppSkinName(WString(name), list);
}

TEST(SkinSuffixText, SplitKeepsEmptyPiecesBeforeADotAndDropsAnEmptyLastOne)
{
    // The text is cut at each dot and only an empty piece after the last dot is dropped. So "a..b"
    // gives "a", "" and "b", while "." gives one empty suffix: the piece before the dot stays, the
    // one after it goes. Blanks are not trimmed.
    const struct {
        const char16_t* text;
        std::vector<std::string> suffixes;
    } cases[] = {
        {u"dark.large", {"dark", "large"}},
        {u"a..b", {"a", "", "b"}},
        {u".a", {"", "a"}},
        {u"a.", {"a"}},
        {u"", {}},
        {u".", {""}},
        {u" x ", {" x "}},
    };
    for (const auto& c : cases) {
        WStringArray suffixes;
        // The entry left in the array shows that a split replaces the content. Were the pieces
        // appended, each case would start with "stale", the empty text included.
        suffixes.Add(WString(u"stale"));
        EXPECT_EQ(SplitSkinSuffixes(WString(c.text), suffixes), S_OK);
        EXPECT_EQ(Texts(suffixes), c.suffixes) << Narrow(WString(c.text));
    }
    WStringArray two;
    two.Add(WString(u"dark"));
    two.Add(WString(u"large"));
    EXPECT_EQ(Narrow(JoinSkinSuffixes(two)), "dark.large");
    EXPECT_EQ(Narrow(JoinSkinSuffixes(WStringArray())), "");
}

class AddEditAppSkinDlgTest : public Testing::EditorSkinTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since the dialog is made through it. A failed ASSERT
        // below ends SetUp, and gtest then skips the test body, so the tests use the members
        // without checking them again.
        EditorSkinTest::SetUp();
        mDialog = CreateEditorWindowAs<LAddEditAppSkinDlg>(WString(u"dialogAddEditSkin"));
        ASSERT_TRUE(mDialog);
        mName = RCPtr<LTextBox>::Downcast(mDialog->GetChild(WString(u"textBoxSkinName")));
        mSuffixes = RCPtr<LTextBox>::Downcast(mDialog->GetChild(WString(u"textBoxSkinSuffixes")));
        ASSERT_TRUE(mName && mSuffixes);
        // Both skins are named "Std" and differ only in suffixes, so index 1 tells whether the
        // suffixes are shown. Index 2 is the first one past the end.
        mNames.Add(SkinName("Std", {}));
        mNames.Add(SkinName("Std", {"dark", "large"}));
    }

    RCPtr<LAddEditAppSkinDlg> mDialog;
    RCPtr<LTextBox> mName;
    RCPtr<LTextBox> mSuffixes;
    Array<AppSkinName> mNames;
};

TEST_F(AddEditAppSkinDlgTest, TheSkinGivesEveryChildWithItsClass)
{
    for (const char* name : {"textBoxSkinName", "textBoxSkinSuffixes"}) {
        const RCPtr<LControl> control = mDialog->GetChild(WString(name));
        ASSERT_TRUE(control) << name;
        // typeid of a reference to a polymorphic object gives its run-time class, so the match is
        // exact: a class derived from LTextBox would pass the downcast in SetUp but fail here.
        const LControl& made = *control;
        EXPECT_EQ(typeid(made), typeid(LTextBox)) << name;
    }
    for (const char* name : {"buttonOK", "buttonCancel"}) {
        const RCPtr<LControl> control = mDialog->GetChild(WString(name));
        ASSERT_TRUE(control) << name;
        const LControl& made = *control;
        EXPECT_EQ(typeid(made), typeid(LButton)) << name;
    }
}

TEST_F(AddEditAppSkinDlgTest, EditModeShowsTheSkinAndReadsItBack)
{
    const WString addTitle = mDialog->GetText();
    EXPECT_EQ(Narrow(addTitle), "Add Skin");
    // With -1 no name is picked: the call answers E_FAIL, yet the dialog stays usable for adding,
    // with its title and its empty name box as they were.
    EXPECT_EQ(mDialog->SetSkinNames(mNames, -1), E_FAIL);
    EXPECT_EQ(Narrow(mDialog->GetText()), Narrow(addTitle)) << "add mode keeps the skin's title";
    EXPECT_TRUE(mName->GetText().IsEmpty());

    EXPECT_EQ(mDialog->SetSkinNames(mNames, 1), S_OK);
    EXPECT_EQ(Narrow(mDialog->GetText()), "Edit Skin");
    EXPECT_EQ(Narrow(mName->GetText()), "Std");
    EXPECT_EQ(Narrow(mSuffixes->GetText()), "dark.large");
    // This is the way back from the boxes: "dark.large" has to be split into the two suffixes
    // again for the result to equal the entry at index 1.
    AppSkinName read;
    ASSERT_EQ(mDialog->GetAppSkinName(read), S_OK);
    EXPECT_TRUE(read.IsEqual(*mNames.GetAt(1)));

    // "Other" is the name of neither skin, so a failing call that still wrote to the box would be
    // noticed.
    mName->ReplaceText(WString(u"Other"), true);
    EXPECT_EQ(mDialog->SetSkinNames(mNames, 2), E_FAIL);
    EXPECT_EQ(Narrow(mName->GetText()), "Other") << "an index past the names leaves the boxes";
}

// The refusal line says why as the text is typed (an empty name once OK is
// refused) and OK is refused with the same words.
TEST_F(AddEditAppSkinDlgTest, OKNeedsANameAndSuffixesThatCanNameFilesAndTheLineSaysWhich)
{
    // Builds 33 one-letter suffixes joined by dots, "a" to "z" and then "a" to "g", 65 characters
    // in all. Cutting the last two, ".g", leaves 32. That list still holds "a" to "f" twice, so
    // its being accepted also shows that repeated suffixes are allowed.
    std::u16string many;
    for (int i = 0; i < 33; ++i) {
        many += (i ? u"." : u"") + std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
    }
    const std::u16string thirtyTwo = many.substr(0, many.size() - 2);
    const std::string named = ": files are named after it.";
    const struct {
        std::u16string name;
        std::u16string suffixes;
        std::string says; // the refusal; accepted when empty
    } cases[] = {
        {u"Dark", u"", ""},
        {u"   ", u"", ""}, // taken as typed
        {u"Std", u"dark.large", ""},
        {u"Std", u"a..b", ""},
        {u"", u"dark", "Type a name for the skin."},
        {u"../evil", u"", "The skin name cannot hold \"/\"" + named},
        {u"a\\b", u"", "The skin name cannot hold \"\\\"" + named},
        {u"..", u"", "The skin name cannot be \"..\"" + named},
        {u"Framework.Skinning", u"", "\"Framework.Skinning\" is the name of the editor's own skin."},
        {u"Std", u"dark./", "A suffix cannot hold \"/\"" + named},
        {u"Std", u"new\nline", "A suffix cannot hold control characters" + named},
        {u"Std", thirtyTwo, ""},
        {u"Std", many, "A skin takes at most 32 suffixes."},
    };
    const RCPtr<LControl> line = mDialog->GetChild(WString(u"labelRefusal"));
    ASSERT_TRUE(line);
    // One dialog serves all the cases, so each also checks that the words of the case before are
    // replaced or cleared. Both boxes are filled before the line is read, because a new name
    // beside the old suffixes could be refused for a different reason.
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(WString(c.name.c_str())) + " / " + Narrow(WString(c.suffixes.c_str())));
        mName->ReplaceText(WString(c.name.c_str()), true);
        mSuffixes->ReplaceText(WString(c.suffixes.c_str()), true);
        // Only the empty name differs between typing and OK: the line stays blank here, while
        // DescribeRefusal already gives the sentence that OK then puts into the line.
        EXPECT_EQ(Narrow(line->GetText()), c.name.empty() ? "" : c.says) << "as typed";
        EXPECT_EQ(Narrow(mDialog->DescribeRefusal()), c.says);
        // EndDialog answers whether the dialog may close. OK is turned down exactly when there is
        // a refusal, and Cancel passes with the same texts in the boxes.
        EXPECT_EQ(mDialog->EndDialog(LDialog::kResultOK), c.says.empty());
        EXPECT_EQ(Narrow(line->GetText()), c.says) << "after OK";
        EXPECT_TRUE(mDialog->EndDialog(LDialog::kResultCancel));
    }
    mName->ReplaceText(WString(), true);
    // On failure the output argument must stay as the caller had it, so it starts with a name that
    // could not have come from the boxes.
    AppSkinName unchanged = SkinName("kept", {});
    EXPECT_EQ(mDialog->GetAppSkinName(unchanged), E_FAIL);
    EXPECT_EQ(Narrow(unchanged.name), "kept");
}

} // namespace
} // namespace ZEK
