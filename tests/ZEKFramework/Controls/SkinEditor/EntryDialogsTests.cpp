// The string-table entry dialog and the create-parameter dialog built from
// the editor skin: their children, the ids and names they offer, what they
// hand back, and OK refused by the cancel flag of their closing notification.
#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/CreateParamTable.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditCreateParamEntryDlg.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditStringTableEntryDlg.h"
#include "ZEKFramework/Controls/SkinEditor/EditorSkinTestSupport.h"
#include "ZEKFramework/Controls/TextBox.h"

#include <gtest/gtest.h>

#include <string>

namespace ZEK {
namespace {

using Testing::Narrow;

// The caller names the class, because T cannot be deduced from the arguments. The fixtures assert
// the pointers they get back, so a child that cannot be had under its name and class stops a test
// in SetUp instead of at its first use.
template <class T>
RCPtr<T> EntryChild(const RCPtr<LControl>& parent, const char16_t* name)
{
    return RCPtr<T>::Downcast(parent->GetChild(WString(name)));
}

// Types into an editable combo box's text box and confirms it, as Enter or
// leaving the box does.
void TypeAndConfirm(LComboBox& combo, const char* text)
{
    // ASSERT_TRUE leaves only this helper, not the calling test, and it needs a function returning
    // void. This is why the helper hands nothing back.
    const RCPtr<LTextBox> box = combo.GetTextBox();
    ASSERT_TRUE(box);
    box->ReplaceText(WString(text), true);
    // Confirming is a step of its own: the tests expect the upper-case form and the new list row
    // only after this call, while ReplaceText alone already clears a refusal message.
    box->Validate();
}

// A combo box without a list box counts as not having the row. Index 0 is a valid find, hence the
// comparison with >= 0.
bool ListHasRow(const LComboBox& combo, const char* text)
{
    const RCPtr<LListBox> rows = combo.GetListBox();
    return rows && rows->FindItem(WString(text), true) >= 0;
}

// ---------------------------------------------------------------------------
// String-table entry

class StringTableEntryDlgTest : public Testing::EditorSkinTest {
protected:
    void SetUp() override
    {
        EditorSkinTest::SetUp();
        // An id some table of the skin model holds, before the dialog is made.
        LStringTable::EntryMap entries;
        entries[WString(u"ENTRY_DIALOG_KNOWN_ID")] = LStringTable::StringEntry();
        // The table is held in the fixture, so it keeps an owner for the whole test, and it is
        // made first because the dialog is expected to offer its id.
        mKnownTable = LStringTable::Create(entries);

        mDialog = CreateEditorWindowAs<LAddEditStringTableEntryDlg>(WString(u"dialogAddEditStringTableEntry"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // dialog and the children below without checking them again.
        ASSERT_TRUE(mDialog);
        mId = EntryChild<LComboBox>(mDialog, u"comboTextBoxStringTableEntryID");
        mText = EntryChild<LTextBox>(mDialog, u"textBoxStringTableEntryValue");
        mHelp = EntryChild<LTextBox>(mDialog, u"textBoxStringTableEntryHelp");
        ASSERT_TRUE(mId && mText && mHelp);
    }

    ConstRCPtr<LStringTable> mKnownTable;
    RCPtr<LAddEditStringTableEntryDlg> mDialog;
    RCPtr<LComboBox> mId;
    RCPtr<LTextBox> mText;
    RCPtr<LTextBox> mHelp;
};

TEST_F(StringTableEntryDlgTest, TheSkinGivesEveryChildWithItsClass)
{
    EXPECT_TRUE(Testing::HasChildren(*mDialog, {
                                                   Testing::Expect<LComboBox>(u"comboTextBoxStringTableEntryID"),
                                                   Testing::Expect<LTextBox>(u"textBoxStringTableEntryValue"),
                                                   Testing::Expect<LTextBox>(u"textBoxStringTableEntryHelp"),
                                                   Testing::Expect<LButton>(u"buttonOK"),
                                                   Testing::Expect<LButton>(u"buttonCancel"),
                                               }));
    // Typing a new id depends on this text box: TypeAndConfirm asks the combo box for it.
    EXPECT_TRUE(mId->HasTextBox());
    EXPECT_TRUE(mHelp->GetIgnoreUpDownKeys());
}

// The id is upper-cased when it is confirmed, but the escapes are made only when GetEntry reads
// the text. One open dialog can therefore be read for every row of the table, with the id staying
// the same.
TEST_F(StringTableEntryDlgTest, ATypedEntryIsHandedBackWithItsIdInUpperCaseAndItsEscapesMade)
{
    EXPECT_TRUE(ListHasRow(*mId, "ENTRY_DIALOG_KNOWN_ID")) << "the known ids are offered";
    TypeAndConfirm(*mId, "new_entry_1");
    EXPECT_EQ(Narrow(mId->GetText()), "NEW_ENTRY_1");
    EXPECT_TRUE(ListHasRow(*mId, "NEW_ENTRY_1")) << "a typed id becomes a row";
    // The help text holds a backslash followed by n and must come back exactly so: escapes are
    // made in the value text only.
    mHelp->SetText(WString(u"Shown as \\n: keep"));

    // Only a backslash before a lower-case n or t is turned into a character. Before x or N, or at
    // the end of the text, it stays as typed. A doubled backslash is no escape either: in the last
    // row the first backslash stays and the second joins the n, giving a backslash and a line
    // break.
    const struct {
        const char16_t* typed;
        const char16_t* handedBack;
    } texts[] = {
        {u"one\\ntwo", u"one\ntwo"}, {u"a\\tb", u"a\tb"},      {u"\\n\\t\\n", u"\n\t\n"},
        {u"C:\\x\\N", u"C:\\x\\N"},  {u"ends \\", u"ends \\"}, {u"\\\\n", u"\\\n"},
    };
    for (const auto& c : texts) {
        mText->SetText(WString(c.typed));
        WString id;
        WString text;
        WString help;
        ASSERT_EQ(mDialog->GetEntry(id, text, help), S_OK);
        EXPECT_EQ(Narrow(id), "NEW_ENTRY_1");
        EXPECT_EQ(Narrow(text), Narrow(WString(c.handedBack))) << Narrow(WString(c.typed));
        EXPECT_EQ(Narrow(help), "Shown as \\n: keep");
    }
    EXPECT_TRUE(mDialog->EndDialog(LDialog::kResultOK));
}

// The modal result must tell a refused OK from an accepted one: pressing OK with an empty id ends
// the run with kResultCancel, the same result as pressing Cancel on a filled entry.
TEST_F(StringTableEntryDlgTest, AModalRunAcceptsAFilledEntryAndRefusesOKWithoutAnId)
{
    const struct {
        const char* id;
        std::int32_t pressed;
        std::int32_t result;
    } runs[] = {
        {"", LDialog::kResultOK, LDialog::kResultCancel},
        {"ran_modally", LDialog::kResultCancel, LDialog::kResultCancel},
        {"ran_modally", LDialog::kResultOK, LDialog::kResultOK},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.id);
        // Each run gets a new dialog, so neither the typed id nor the ended state of one run
        // reaches the next.
        const auto dialog =
            CreateEditorWindowAs<LAddEditStringTableEntryDlg>(WString(u"dialogAddEditStringTableEntry"));
        ASSERT_TRUE(dialog);
        // The callback fills in the shown dialog and returns the result code of the button to
        // press. It captures the run by reference, which holds because RunModally returns before
        // the loop moves on.
        const std::int32_t result = Testing::RunModally(*dialog, [&run](LDialog& shown) {
            // A second counted pointer is made from the plain reference while the outer one still
            // owns the dialog. This relies on the count being kept in the object itself.
            TypeAndConfirm(*EntryChild<LComboBox>(RCPtr<LControl>(&shown), u"comboTextBoxStringTableEntryID"), run.id);
            EntryChild<LTextBox>(RCPtr<LControl>(&shown), u"textBoxStringTableEntryValue")
                ->SetText(WString(u"Line\\nbreak"));
            return run.pressed;
        });
        EXPECT_EQ(result, run.result);
        // The entry is read after the run has ended, so the children must still hold what was
        // typed. Runs that ended in Cancel are not read.
        if (result == LDialog::kResultOK) {
            WString id;
            WString text;
            WString help;
            ASSERT_EQ(dialog->GetEntry(id, text, help), S_OK);
            EXPECT_EQ(Narrow(id), "RAN_MODALLY");
            EXPECT_EQ(Narrow(text), "Line\nbreak");
        }
    }
}

TEST_F(StringTableEntryDlgTest, OKWithoutAnIdIsRefusedSayingSoAndCancelAlwaysCloses)
{
    // The starting value shows that a failing GetEntry leaves the caller's id alone.
    WString id(u"unchanged");
    WString text;
    WString help;
    EXPECT_EQ(mDialog->GetEntry(id, text, help), E_FAIL);
    EXPECT_EQ(Narrow(id), "unchanged");
    // The refusal line starts empty, is filled by the refused OK and is emptied again by editing
    // the id, without the edit being confirmed.
    const RCPtr<LControl> line = mDialog->GetChild(WString(u"labelRefusal"));
    ASSERT_TRUE(line);
    EXPECT_EQ(Narrow(line->GetText()), "");
    EXPECT_FALSE(mDialog->EndDialog(LDialog::kResultOK));
    // A refusal leaves the dialog open, which is what lets the user correct the id or still
    // cancel, as the end of this test does.
    EXPECT_FALSE(mDialog->IsEnded());
    EXPECT_EQ(Narrow(line->GetText()), "Type or choose a string ID.");
    // An id typed: the refusal no longer holds.
    EntryChild<LComboBox>(RCPtr<LControl>(mDialog.Get()), u"comboTextBoxStringTableEntryID")
        ->GetTextBox()
        ->ReplaceText(WString(u"TITLE"), true);
    EXPECT_EQ(Narrow(line->GetText()), "");
    EXPECT_TRUE(mDialog->EndDialog(LDialog::kResultCancel));
}

TEST_F(StringTableEntryDlgTest, EditingSetsTheTitleAndSelectsTheIdOrAddsIt)
{
    // An empty id makes SetEntry fail, yet the title has already changed by then.
    EXPECT_EQ(mDialog->SetEntry(WString(), WString(u"x"), WString()), E_FAIL);
    EXPECT_EQ(Narrow(mDialog->GetText()), "Edit String Table Entry") << "the title is set first";

    ASSERT_EQ(mDialog->SetEntry(WString(u"ENTRY_DIALOG_KNOWN_ID"), WString(u"Hello"), WString(u"greeting")), S_OK);
    EXPECT_EQ(Narrow(mId->GetText()), "ENTRY_DIALOG_KNOWN_ID");
    // Counted after the known id was selected, so the one row more expected below can come only
    // from the unknown id.
    const std::int32_t rows = mId->GetListBox()->GetItemCount();

    ASSERT_EQ(mDialog->SetEntry(WString(u"NOT_YET_KNOWN"), WString(u"Hi"), WString(u"short")), S_OK);
    EXPECT_EQ(mId->GetListBox()->GetItemCount(), rows + 1);
    EXPECT_EQ(Narrow(mId->GetText()), "NOT_YET_KNOWN");
    // The selection is compared with the place where the id is found, so the test does not depend
    // on where in the list the new row goes.
    EXPECT_EQ(mId->GetSelectedIndex(), mId->GetListBox()->FindItem(WString(u"NOT_YET_KNOWN"), true));
    WString id;
    WString text;
    WString help;
    ASSERT_EQ(mDialog->GetEntry(id, text, help), S_OK);
    EXPECT_EQ(Narrow(text), "Hi");
    EXPECT_EQ(Narrow(help), "short");
    EXPECT_TRUE(mDialog->EndDialog(LDialog::kResultOK));
}

// ---------------------------------------------------------------------------
// Create parameter

class CreateParamEntryDlgTest : public Testing::EditorSkinTest {
protected:
    void SetUp() override
    {
        EditorSkinTest::SetUp();
        LCreateParamTable::ParamMap params;
        params[WString(u"PARAM_DIALOG_KNOWN")] = LCreateParamTable::Param(WString(u"1"), WString(u"Integer"));
        // The result is dropped here, unlike the string table's, and a test still expects the name
        // in the list. The offered names must therefore not depend on the caller holding the
        // table.
        LCreateParamTable::Create(params);

        mDialog = CreateEditorWindowAs<LAddEditCreateParamEntryDlg>(WString(u"dialogAddEditCreateParam"));
        ASSERT_TRUE(mDialog);
        mName = EntryChild<LComboBox>(mDialog, u"comboTextBoxParamID");
        mType = EntryChild<LComboBox>(mDialog, u"comboBoxCreateParamType");
        mBoolean = EntryChild<LComboBox>(mDialog, u"comboBoxParamValue");
        mInteger = EntryChild<LNumericUpDown>(mDialog, u"numericUpDownParamValueInt");
        mReal = EntryChild<LNumericUpDown>(mDialog, u"numericUpDownParamValueReal");
        mText = EntryChild<LTextBox>(mDialog, u"textBoxParamValue");
        ASSERT_TRUE(mName && mType && mBoolean && mInteger && mReal && mText);
    }

    // Which of the four value controls show: Boolean, Integer, Real, String.
    std::string Shown() const
    {
        // The digits stand in the order of the type indexes 0 to 3, so a correct dialog shows a
        // single 1 at the position of the chosen type: type 2, Real, gives "0010".
        std::string shown;
        const LControl* controls[] = {mBoolean.Get(), mInteger.Get(), mReal.Get(), mText.Get()};
        for (const LControl* control : controls) {
            shown += control->IsVisible() ? "1" : "0";
        }
        return shown;
    }

    struct Result {
        ZEKRESULT code;
        std::string name;
        std::string value;
        std::int32_t type;
    };
    Result Read() const
    {
        WString name;
        WString value;
        // No type has the index -1, so a GetParam that succeeds without setting the type fails the
        // comparison in the tests.
        std::int32_t type = -1;
        const ZEKRESULT code = mDialog->GetParam(name, value, type);
        return {code, Narrow(name), Narrow(value), type};
    }

    RCPtr<LAddEditCreateParamEntryDlg> mDialog;
    RCPtr<LComboBox> mName;
    RCPtr<LComboBox> mType;
    RCPtr<LComboBox> mBoolean;
    RCPtr<LNumericUpDown> mInteger;
    RCPtr<LNumericUpDown> mReal;
    RCPtr<LTextBox> mText;
};

TEST_F(CreateParamEntryDlgTest, TheSkinGivesEveryChildAndANewParameterStartsAsAFalseBoolean)
{
    EXPECT_TRUE(Testing::HasChildren(*mDialog, {
                                                   Testing::Expect<LComboBox>(u"comboTextBoxParamID"),
                                                   Testing::Expect<LTextBox>(u"textBoxParamValue"),
                                                   Testing::Expect<LComboBox>(u"comboBoxParamValue"),
                                                   Testing::Expect<LNumericUpDown>(u"numericUpDownParamValueInt"),
                                                   Testing::Expect<LNumericUpDown>(u"numericUpDownParamValueReal"),
                                                   Testing::Expect<LComboBox>(u"comboBoxCreateParamType"),
                                                   Testing::Expect<LButton>(u"buttonOK"),
                                                   Testing::Expect<LButton>(u"buttonCancel"),
                                               }));
    EXPECT_TRUE(ListHasRow(*mName, "PARAM_DIALOG_KNOWN"));
    // The count together with the four lookups below proves that the list holds these types and no
    // other row.
    ASSERT_EQ(mType->GetListBox()->GetItemCount(), 4);
    for (const char* type : {"Boolean", "Integer", "Real", "String"}) {
        EXPECT_TRUE(ListHasRow(*mType, type)) << type;
    }
    EXPECT_EQ(mType->GetSelectedIndex(), 0);
    EXPECT_EQ(Shown(), "1000");
    // This is the precision of the control, not of the text handed back: a Real value is returned
    // with six decimals, such as "0.500000".
    EXPECT_EQ(mReal->GetDecimalPlaces(), 4);
    // The Integer control's lower end is the smallest 32-bit signed number, and the Real control's
    // upper end is the largest.
    EXPECT_EQ(mInteger->GetMinimum(), -2147483648.0);
    EXPECT_EQ(mReal->GetMaximum(), 2147483647.0);

    EXPECT_EQ(Read().code, E_FAIL) << "no name yet";
    // The refused OK must leave the dialog usable, since the same one is named and accepted below.
    EXPECT_FALSE(mDialog->EndDialog(LDialog::kResultOK));
    TypeAndConfirm(*mName, "auto_value_set");
    const Result result = Read();
    EXPECT_EQ(result.code, S_OK);
    EXPECT_EQ(result.name, "AUTO_VALUE_SET");
    // Nobody touched the value control, so this is the starting value of a new Boolean parameter.
    EXPECT_EQ(result.value, "False");
    EXPECT_EQ(result.type, 0);
    EXPECT_TRUE(mDialog->EndDialog(LDialog::kResultOK));
}

TEST_F(CreateParamEntryDlgTest, AModalRunAcceptsANamedParameterAndRefusesOKWithoutAName)
{
    for (const char* name : {"", "step_size"}) {
        SCOPED_TRACE(name);
        const auto dialog = CreateEditorWindowAs<LAddEditCreateParamEntryDlg>(WString(u"dialogAddEditCreateParam"));
        ASSERT_TRUE(dialog);
        const std::int32_t result = Testing::RunModally(*dialog, [name](LDialog& shown) {
            const RCPtr<LControl> self(&shown);
            TypeAndConfirm(*EntryChild<LComboBox>(self, u"comboTextBoxParamID"), name);
            // Index 1 is Integer. The type decides which control GetParam reads, so without this
            // line the 12 set below would not be the value handed back.
            EntryChild<LComboBox>(self, u"comboBoxCreateParamType")->SetSelectedIndex(1);
            const auto whole = EntryChild<LNumericUpDown>(self, u"numericUpDownParamValueInt");
            // The setter takes the normalized form, so the plain number is converted first. The 12
            // must survive the way there and back, as the text "12" is expected after the run.
            whole->SetNormalizedValue(whole->ValueToNormalized(12.0));
            return LDialog::kResultOK;
        });
        if (*name == 0) {
            EXPECT_EQ(result, LDialog::kResultCancel);
            EXPECT_EQ(Narrow(dialog->GetChild(WString(u"labelRefusal"))->GetText()),
                      "Type or choose a name for the parameter.");
            // An unnamed parameter has nothing to read back: GetParam would fail and the
            // assertions below do not apply.
            continue;
        }
        ASSERT_EQ(result, LDialog::kResultOK);
        WString read;
        WString value;
        std::int32_t type = -1;
        ASSERT_EQ(dialog->GetParam(read, value, type), S_OK);
        EXPECT_EQ(Narrow(read), "STEP_SIZE");
        EXPECT_EQ(Narrow(value), "12");
        EXPECT_EQ(type, 1);
    }
}

// The four value controls are independent. All are filled before any type is chosen, and switching
// the type must only change which one shows and is read, without losing the values of the hidden
// ones or the name.
TEST_F(CreateParamEntryDlgTest, EachTypeShowsItsOwnValueControlAndHandsBackItsValueText)
{
    TypeAndConfirm(*mName, "VALUE");
    mBoolean->SetSelectedIndex(1);
    mInteger->SetNormalizedValue(mInteger->ValueToNormalized(-42.0));
    mReal->SetNormalizedValue(mReal->ValueToNormalized(0.5));
    // A String parameter is handed back exactly as typed. Unlike the value of a string-table
    // entry, its backslash and n are not made into a line break, and the percent sign has no
    // meaning.
    mText->SetText(WString(u"as typed \\n %d"));
    const struct {
        std::int32_t type;
        const char* shown;
        const char* value;
    } cases[] = {
        {0, "1000", "True"},
        {1, "0100", "-42"},
        {2, "0010", "0.500000"},
        {3, "0001", "as typed \\n %d"},
    };
    for (const auto& c : cases) {
        mType->SetSelectedIndex(c.type);
        EXPECT_EQ(Shown(), c.shown) << c.type;
        const Result result = Read();
        EXPECT_EQ(result.code, S_OK);
        EXPECT_EQ(result.type, c.type);
        EXPECT_EQ(result.value, c.value) << c.type;
    }
}

TEST_F(CreateParamEntryDlgTest, EditingPutsTheValueIntoItsTypesControlAndFixesTheType)
{
    // Text that does not fit its type falls back instead of failing: for a Boolean only "true", in
    // whatever case, gives True, so "yes" becomes False, and "seventeen" becomes the Integer 0. A
    // Real is rewritten with six decimals, so 2.25 comes back as 2.250000.
    const struct {
        const char16_t* value;
        std::int32_t type;
        const char* shown;
        const char* handedBack;
    } cases[] = {
        {u"tRuE", 0, "1000", "True"},   {u"yes", 0, "1000", "False"},     {u"17", 1, "0100", "17"},
        {u"seventeen", 1, "0100", "0"}, {u"2.25", 2, "0010", "2.250000"}, {u"text with %s", 3, "0001", "text with %s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(WString(c.value)));
        // One dialog takes all the cases in turn, so SetParam must be able to change the type even
        // though the type box was disabled by the call before.
        ASSERT_EQ(mDialog->SetParam(WString(u"EDITED_PARAM"), WString(c.value), c.type), S_OK);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_FALSE(mType->IsEnabled()) << "an edited parameter keeps its type";
        const Result result = Read();
        EXPECT_EQ(result.code, S_OK);
        EXPECT_EQ(result.name, "EDITED_PARAM");
        EXPECT_EQ(result.type, c.type);
        EXPECT_EQ(result.value, c.handedBack);
    }
    EXPECT_EQ(Narrow(mDialog->GetText()), "Edit Create Parameter");
    EXPECT_TRUE(ListHasRow(*mName, "EDITED_PARAM")) << "an unknown name becomes a row";
}

TEST_F(CreateParamEntryDlgTest, EditingWithoutANameOrWithAnUnknownTypeFailsAfterTheTitle)
{
    // The valid types are 0 to 3, so -1 and 4 are the nearest values outside, and the empty name
    // fails even with a valid type. std::pair deduces a plain pointer from each literal, which
    // gives the three entries the one type the list needs.
    for (const auto& [name, type] : {std::pair{u"", 0}, std::pair{u"NAME", -1}, std::pair{u"NAME", 4}}) {
        EXPECT_EQ(mDialog->SetParam(WString(name), WString(u"1"), type), E_FAIL) << type;
    }
    EXPECT_EQ(Narrow(mDialog->GetText()), "Edit Create Parameter");
    // A failed SetParam must not fix the type: the box stays enabled and on Boolean, as in a
    // dialog for a new parameter.
    EXPECT_TRUE(mType->IsEnabled());
    EXPECT_EQ(mType->GetSelectedIndex(), 0);
}

} // namespace
} // namespace ZEK
