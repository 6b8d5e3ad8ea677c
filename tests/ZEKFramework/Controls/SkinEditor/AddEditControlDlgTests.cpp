// The add-or-edit child control dialog built from the editor skin: the
// classes and skins it offers, the names it accepts, and when OK is refused.
#include "Support/Narrow.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditControlDlg.h"

#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/SkinEditor/EditorSkinTestSupport.h"
#include "ZEKFramework/Controls/TextBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ZEK {
namespace {

using Testing::Narrow;

// A class with two registered skins and one with none.
constexpr char16_t kSkinnedClass[] = u"Test.ChildDialog.Skinned";
constexpr char16_t kBareClass[] = u"Test.ChildDialog.Bare";

// Reads each row through its data object, not through drawn text. A row without data gives an
// empty string instead of being skipped, so positions and the number of rows still match the list.
std::vector<std::string> ChildDialogRows(const LListBox& list)
{
    std::vector<std::string> rows;
    for (std::int32_t row = 0; row < list.GetItemCount(); ++row) {
        const ConstRCPtr<LRefCountedObject> data = list.GetItemData(row);
        rows.push_back(data ? Narrow(data->ToString()) : std::string());
    }
    return rows;
}

class AddEditControlDlgTest : public Testing::EditorSkinTest {
protected:
    void SetUp() override
    {
        EditorSkinTest::SetUp();
        // Registered before the dialog is made, which lists them.
        mSkins.push_back(LSkinDescriptor::Create(WString(u"Beta"), WString(kSkinnedClass)));
        // "Beta" is registered before "Alpha", so a list that reads Alpha, Beta has been sorted
        // and does not merely follow the order of registration.
        mSkins.push_back(LSkinDescriptor::Create(WString(u"Alpha"), WString(kSkinnedClass)));
        for (const char16_t* cls : {kSkinnedClass, kBareClass}) {
            // A class is offered because a control descriptor of it is registered, so one sample
            // for each class is enough. The vector keeps the samples referenced for the whole
            // test.
            mControls.push_back(
                LControlDescriptor::Create(WString(cls), WString(u"sample"), WString(u"Test.Owner"), WString(u"Std")));
        }
        mDialog = CreateEditorWindowAs<LAddEditControlDlg>(WString(u"dialogAddEditChildControl"));
        ASSERT_TRUE(mDialog);
        mClass = RCPtr<LComboBox>::Downcast(mDialog->GetChild(WString(u"comboTextBoxControlClassName")));
        mName = RCPtr<LTextBox>::Downcast(mDialog->GetChild(WString(u"textBoxControlName")));
        mSkinList = RCPtr<LListBox>::Downcast(mDialog->GetChild(WString(u"listBoxSkinName")));
        mOK = RCPtr<LButton>::Downcast(mDialog->GetChild(WString(u"buttonOK")));
        ASSERT_TRUE(mClass && mName && mSkinList && mOK);
    }

    void TearDown() override
    {
        // The dialog goes first, then the base fixture is torn down, and only then are the
        // descriptors taken apart. Objects that refer to each other in a circle never reach a
        // count of zero by themselves, so their references are released by hand before the vectors
        // let go of them.
        mDialog = nullptr;
        EditorSkinTest::TearDown();
        for (const ConstRCPtr<LControlDescriptor>& control : mControls) {
            ConstCastRawPointer(control)->ReleaseCircularReferences();
        }
        for (const ConstRCPtr<LSkinDescriptor>& skin : mSkins) {
            ConstCastRawPointer(skin)->ReleaseCircularReferences();
        }
    }

    void ChooseClass(const char16_t* cls)
    {
        // Goes through the combo box's selection, as a pick from the list would, because that
        // change is what makes the dialog refill the skin list.
        mClass->SetSelectedIndex(mClass->GetListBox()->FindItem(WString(cls), true));
    }
    // The text as typed: the box's change notification follows.
    void Type(const char* text) { mName->ReplaceText(WString(text), true); }
    std::string SelectedSkin() const
    {
        // The starting text tells a call that writes an empty name apart from one that writes
        // nothing: the first gives "", the second "unset".
        WString skin(u"unset");
        mDialog->GetSelectedSkinName(skin);
        return Narrow(skin);
    }

    std::vector<ConstRCPtr<LSkinDescriptor>> mSkins;
    std::vector<ConstRCPtr<LControlDescriptor>> mControls;
    RCPtr<LAddEditControlDlg> mDialog;
    RCPtr<LComboBox> mClass;
    RCPtr<LTextBox> mName;
    RCPtr<LListBox> mSkinList;
    RCPtr<LButton> mOK;
};

TEST_F(AddEditControlDlgTest, OffersEveryRegisteredClassSelectsTheFirstWithItsSkinsAndWaitsForAName)
{
    EXPECT_TRUE(Testing::HasChildren(*mDialog, {
                                                   Testing::Expect<LComboBox>(u"comboTextBoxControlClassName"),
                                                   Testing::Expect<LTextBox>(u"textBoxControlName"),
                                                   Testing::Expect<LListBox>(u"listBoxSkinName"),
                                                   Testing::Expect<LButton>(u"buttonOK"),
                                                   Testing::Expect<LButton>(u"buttonCancel"),
                                               }));
    // The text box lets a class be typed that is not in the list, so the dialog cannot rely on a
    // selected row alone.
    EXPECT_TRUE(mClass->HasTextBox());

    WStringArray classNames;
    LControlDescriptor::GetAllClassNames(classNames);
    std::vector<std::string> expected;
    // The expected rows are read from the registry instead of being spelled out, since descriptors
    // other than the fixture's may be registered in the same process.
    for (std::uint32_t i = 0; i < classNames.GetCount(); ++i) {
        expected.push_back(Narrow(*classNames.ItemAt(i)));
    }
    EXPECT_EQ(ChildDialogRows(*mClass->GetListBox()), expected);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(mClass->GetSelectedIndex(), 0);
    WStringArray firstSkins;
    // Which class comes first depends on what is registered, so its skins are looked up by that
    // name and only their number is compared.
    LSkinDescriptor::GetSkinNamesForClass(*classNames.ItemAt(0), firstSkins);
    EXPECT_EQ(mSkinList->GetItemCount(), static_cast<std::int32_t>(firstSkins.GetCount()));
    // A class is selected at this point, but the name box is still empty, and that alone keeps OK
    // disabled.
    EXPECT_FALSE(mOK->IsEnabled());
}

TEST_F(AddEditControlDlgTest, TheNameTakesOnlyAsciiLettersAndDigits)
{
    // These are the two ends of each accepted range, where a comparison that is off by one would
    // show.
    for (const WChar c : std::u16string(u"azAZ09")) {
        EXPECT_TRUE(mName->AcceptsCharacter(c)) << static_cast<int>(c);
    }
    // The accented letter shows that being a letter is not enough: it has to be an ASCII one. The
    // failure message prints the character's code, which stays readable for blanks and slashes.
    for (const WChar c : std::u16string(u" _-.é/\\")) {
        EXPECT_FALSE(mName->AcceptsCharacter(c)) << static_cast<int>(c);
    }
}

TEST_F(AddEditControlDlgTest, OKIsEnabledOnlyForANameNoExistingControlHasInAnyCase)
{
    // One name has a capital and the other has none, so the typed "button1" and "LIST" each differ
    // from the stored spelling in the opposite direction.
    WStringArray existing;
    existing.Add(WString(u"Button1"));
    existing.Add(WString(u"list"));
    ASSERT_EQ(mDialog->SetExistingNames(existing), S_OK);
    // "Button2" and "list2" pass because whole names are compared: sharing a beginning with an
    // existing name is no clash. The order of the cases also makes OK switch back and forth on the
    // same dialog.
    const struct {
        const char* typed;
        bool enabled;
    } cases[] = {
        {"button1", false}, {"LIST", false}, {"Button2", true}, {"", false}, {"list2", true}, {"Button1", false},
    };
    const RCPtr<LControl> line = mDialog->GetChild(WString(u"labelRefusal"));
    ASSERT_TRUE(line);
    for (const auto& c : cases) {
        Type(c.typed);
        EXPECT_EQ(mOK->IsEnabled(), c.enabled) << c.typed;
        // The line names the name the typed one matches.
        const std::string taken = *c.typed == 'b' || *c.typed == 'B' ? "Button1" : "list";
        // The line is blank in two situations: the name is accepted, or nothing has been typed,
        // where OK is disabled without a reason being shown. For "LIST" the message quotes "list",
        // the spelling of the existing control and not the typed one.
        EXPECT_EQ(Narrow(line->GetText()), c.enabled || !*c.typed
                                               ? ""
                                               : "Another control here is named \"" + taken +
                                                     "\" (letter case aside): each needs a name of its own.")
            << c.typed;
    }
}

TEST_F(AddEditControlDlgTest, ChoosingAClassOffersItsSkinsAndAClassWithoutSkinsIsAcceptedWithoutOne)
{
    ChooseClass(kSkinnedClass);
    EXPECT_EQ(Narrow(mClass->GetText()), Narrow(WString(kSkinnedClass)));
    EXPECT_EQ(ChildDialogRows(*mSkinList), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(SelectedSkin(), "Alpha");

    Type("panel1");
    // The name is filled in and the class is set, so with the selection gone the missing skin is
    // the only thing left for OK to refuse.
    mSkinList->DeselectAll();
    WString skin(u"unset");
    // No selection is reported as 1, which is neither S_OK nor a failure code, and the output is
    // overwritten with an empty text.
    EXPECT_EQ(mDialog->GetSelectedSkinName(skin), 1);
    EXPECT_EQ(Narrow(skin), "");
    EXPECT_FALSE(mDialog->EndDialog(LDialog::kResultOK)) << "skins are offered and none is chosen";
    // The list is sorted, so row 1 is "Beta".
    mSkinList->SelectRange(1, -1, true);
    EXPECT_EQ(SelectedSkin(), "Beta");

    // Changing the class empties the skin list but leaves the typed name, which is why "panel1" is
    // still read back below.
    ChooseClass(kBareClass);
    EXPECT_EQ(mSkinList->GetItemCount(), 0);
    EXPECT_EQ(SelectedSkin(), "");
    WString cls;
    WString name;
    ASSERT_EQ(mDialog->GetClassAndName(cls, name), S_OK);
    EXPECT_EQ(Narrow(cls), Narrow(WString(kBareClass)));
    EXPECT_EQ(Narrow(name), "panel1");
    // Nothing is selected here either, but the class offers no skins, so OK does not ask for one.
    // With the skinned class the same state was refused.
    EXPECT_TRUE(mDialog->EndDialog(LDialog::kResultOK));
}

TEST_F(AddEditControlDlgTest, AModalRunHandsBackClassNameAndSkinAndRefusesOKWithoutAName)
{
    for (const char* name : {"", "knob3"}) {
        SCOPED_TRACE(name);
        const auto dialog = CreateEditorWindowAs<LAddEditControlDlg>(WString(u"dialogAddEditChildControl"));
        ASSERT_TRUE(dialog);
        // The callback plays the person while the dialog is shown, and its return value is the
        // result it tries to close with. The class is chosen before the skin, because choosing it
        // refills the skin list and would undo an earlier selection.
        const std::int32_t result = Testing::RunModally(*dialog, [name](LDialog& shown) {
            const RCPtr<LControl> self(&shown);
            const auto classes = RCPtr<LComboBox>::Downcast(self->GetChild(WString(u"comboTextBoxControlClassName")));
            classes->SetSelectedIndex(classes->GetListBox()->FindItem(WString(kSkinnedClass), true));
            RCPtr<LTextBox>::Downcast(self->GetChild(WString(u"textBoxControlName")))->ReplaceText(WString(name), true);
            RCPtr<LListBox>::Downcast(self->GetChild(WString(u"listBoxSkinName")))->SelectRange(1, -1, true);
            return LDialog::kResultOK;
        });
        // OK was asked for but refused for lack of a name, so the run comes back as Cancel. There
        // is nothing to read from such a run.
        if (*name == 0) {
            EXPECT_EQ(result, LDialog::kResultCancel);
            continue;
        }
        ASSERT_EQ(result, LDialog::kResultOK);
        WString cls;
        WString control;
        WString skin;
        // The choices are read after the modal run has ended, so the dialog object has to keep
        // them; the local reference keeps it alive until then.
        ASSERT_EQ(dialog->GetClassAndName(cls, control), S_OK);
        EXPECT_EQ(Narrow(cls), Narrow(WString(kSkinnedClass)));
        EXPECT_EQ(Narrow(control), "knob3");
        EXPECT_EQ(dialog->GetSelectedSkinName(skin), S_OK);
        EXPECT_EQ(Narrow(skin), "Beta");
    }
}

TEST_F(AddEditControlDlgTest, OKIsRefusedWithoutAClassOrANameSayingWhichAndCancelAlwaysCloses)
{
    const RCPtr<LControl> line = mDialog->GetChild(WString(u"labelRefusal"));
    ASSERT_TRUE(line);
    // A class without skins keeps the skin rule out of the way, leaving the class and the name as
    // the only possible reasons for a refusal.
    ChooseClass(kBareClass);
    // EndDialog is called directly, past the disabled button, so the dialog has to check its
    // entries itself and not rely on the button's state.
    EXPECT_FALSE(mDialog->EndDialog(LDialog::kResultOK)) << "no name";
    EXPECT_EQ(Narrow(line->GetText()), "Type the control's name.");
    Type("named");
    EXPECT_EQ(Narrow(line->GetText()), "") << "a name typed";
    // Clears the combo box's text without picking another row. The class is taken from the text,
    // so this counts as having no class.
    mClass->SetText(WString());
    WString cls(u"kept");
    WString name(u"kept");
    EXPECT_EQ(mDialog->GetClassAndName(cls, name), E_FAIL);
    // Although the name "named" is valid, neither output is written: the call fills both or none.
    EXPECT_EQ(Narrow(cls) + Narrow(name), "keptkept");
    EXPECT_FALSE(mDialog->EndDialog(LDialog::kResultOK)) << "no class";
    EXPECT_EQ(Narrow(line->GetText()), "Choose or type the control's class.");
    EXPECT_TRUE(mDialog->EndDialog(LDialog::kResultCancel));
}

// Told which skins the side the control is made for wears and which the
// other side wears, the dialog offers that side's classes and skins first,
// chooses its "Std" (else its first), lists the skins no side wears and then
// the other side's, noted, and chooses none of another side's for the
// person.
TEST_F(AddEditControlDlgTest, TheOwnSidesClassesAndSkinsComeFirstItsStdIsChosenAndTheOtherSidesAreNoted)
{
    // These are registered after the dialog was made, so the lists below show them only because
    // the dialog asks the registry again. The skinned class now has Alpha, Beta, Gamma and Std.
    for (const char16_t* name : {u"Std", u"Gamma"}) {
        mSkins.push_back(LSkinDescriptor::Create(WString(name), WString(kSkinnedClass)));
    }
    const RCPtr<LControl> line = mDialog->GetChild(WString(u"labelRefusal"));
    ASSERT_TRUE(line);
    // The bare class stands on the other side as well, and in the last case it is also the own
    // side's class. It must still come first there.
    const LAddEditControlDlg::OwnSkins others{{WString(kSkinnedClass), {WString(u"Gamma")}},
                                              {WString(kBareClass), {WString(u"Solo")}}};
    // Each group is sorted by itself. In the first case the own skins give Beta, Std; then comes
    // Alpha, which no side wears; then Gamma with its note. Std is chosen although Beta is above
    // it. In the last case the own side has no skin for this class, so nothing is chosen even
    // though three rows carry no note.
    const struct {
        const char* name;
        LAddEditControlDlg::OwnSkins own;
        std::vector<std::string> rows;
        const char* chosen;
    } cases[] = {
        {"with Std",
         {{WString(kSkinnedClass), {WString(u"Std"), WString(u"Beta")}}},
         {"Beta", "Std", "Alpha", "Gamma (editor skin)"},
         "Std"},
        {"without Std",
         {{WString(kSkinnedClass), {WString(u"Beta")}}},
         {"Beta", "Alpha", "Std", "Gamma (editor skin)"},
         "Beta"},
        {"without own skins", {{WString(kBareClass), {}}}, {"Alpha", "Beta", "Std", "Gamma (editor skin)"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(mDialog->SetOwnSkins(c.own, others, WString(u" (editor skin)")), S_OK);
        const std::vector<std::string> classes = ChildDialogRows(*mClass->GetListBox());
        ASSERT_FALSE(classes.empty());
        // Each case gives the own side exactly one class, so the first key of the map is the row
        // expected on top.
        EXPECT_EQ(classes.front(), Narrow(c.own.begin()->first)) << "the side's class first";
        EXPECT_EQ(Narrow(mClass->GetText()), classes.front());
        // Starting behind the first row checks the rest for order. The assertion above guarantees
        // that there is a first row to skip.
        EXPECT_TRUE(std::is_sorted(classes.begin() + 1, classes.end()));

        ChooseClass(kSkinnedClass);
        EXPECT_EQ(ChildDialogRows(*mSkinList), c.rows);
        EXPECT_EQ(SelectedSkin(), c.chosen);
        // With a name typed and a class chosen, only a missing skin can stop OK, so the result
        // depends on whether the case preselects one.
        Type("child1");
        EXPECT_EQ(mDialog->EndDialog(LDialog::kResultOK), *c.chosen != 0);
        EXPECT_EQ(Narrow(line->GetText()), *c.chosen ? "" : "Choose the control's skin.");
        EXPECT_TRUE(mDialog->EndDialog(LDialog::kResultCancel));

        // The other side's skin is read, and preselected, by its name alone.
        EXPECT_EQ(mDialog->SelectSkin(WString(u"Gamma")), S_OK);
        // The row reads "Gamma (editor skin)", but the note is for display only: the plain name
        // finds the row, and the plain name comes back.
        EXPECT_EQ(SelectedSkin(), "Gamma");
        EXPECT_EQ(Narrow(line->GetText()), "") << "a skin chosen";
    }
}

TEST_F(AddEditControlDlgTest, EditModeSelectsOrAddsTheClassSetsTheNameAndPreselectsTheSkin)
{
    // The empty name makes the call fail, but the title has already changed by then, so a failed
    // call does not leave the dialog wholly as it was.
    EXPECT_EQ(mDialog->SetClassAndName(WString(kSkinnedClass), WString()), E_FAIL);
    EXPECT_EQ(Narrow(mDialog->GetText()), "Edit Child Control") << "the title is set first";

    ASSERT_EQ(mDialog->SetClassAndName(WString(kSkinnedClass), WString(u"slider2")), S_OK);
    EXPECT_EQ(Narrow(mClass->GetText()), Narrow(WString(kSkinnedClass)));
    EXPECT_EQ(Narrow(mName->GetText()), "slider2");
    EXPECT_TRUE(mOK->IsEnabled()) << "no existing names were given yet";
    // An empty skin name means that there is nothing to preselect. It answers 1 and leaves the
    // selection alone, so "Alpha", chosen when the class was set, remains.
    EXPECT_EQ(mDialog->SelectSkin(WString()), 1);
    EXPECT_EQ(SelectedSkin(), "Alpha") << "the class change's selection stays";
    EXPECT_EQ(mDialog->SelectSkin(WString(u"Beta")), S_OK);
    EXPECT_EQ(SelectedSkin(), "Beta");
    EXPECT_EQ(mDialog->SelectSkin(WString(u"beta")), E_FAIL) << "skins are matched exactly";
    // A name that matches no row does not keep the earlier choice: the selection goes from "Beta"
    // back to "Alpha", the first row.
    EXPECT_EQ(SelectedSkin(), "Alpha");

    // The count is taken first because the number of registered classes is not fixed. A class the
    // list does not hold is added as one more row, so that an existing control of such a class can
    // still be edited.
    const std::int32_t rows = mClass->GetListBox()->GetItemCount();
    ASSERT_EQ(mDialog->SetClassAndName(WString(u"Test.NotRegistered"), WString(u"x1")), S_OK);
    EXPECT_EQ(mClass->GetListBox()->GetItemCount(), rows + 1);
    EXPECT_EQ(Narrow(mClass->GetText()), "Test.NotRegistered");
    EXPECT_EQ(mSkinList->GetItemCount(), 0);
    // An unregistered class has no registered skins, so the rule for classes without skins applies
    // and OK passes with none selected.
    EXPECT_TRUE(mDialog->EndDialog(LDialog::kResultOK));
}

} // namespace
} // namespace ZEK
