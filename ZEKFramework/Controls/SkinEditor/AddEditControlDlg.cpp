/*
 * Lets the person choose a class, a name and a skin for a control, and hands the choices back as
 * strings. The chosen class drives the skin list, which is rebuilt on each class change, either
 * from all skins of the class or, once own skins are set, grouped by the side that wears them. The
 * typed name is compared with the existing names on each change, which drives both the OK button
 * and the refusal line; class and skin are checked only when OK closes the dialog. Initialize has
 * to come before the setters that fill or select, since they work on the child controls it looks
 * up.
 */
#include "ZEKFramework/Controls/SkinEditor/AddEditControlDlg.h"

#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/SkinEditor/EditorText.h"
#include "ZEKFramework/Controls/SkinEditor/EntryDialogRules.h"
#include "ZEKFramework/Controls/TextBox.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"

namespace ZEK {

namespace {

const WString kLowerCaseLetters(u"abcdefghijklmnopqrstuvwxyz");

// A row of the skin list for a skin of another side: shown with a note, read
// as the skin's name.
class LNotedSkinName final : public LTaggableObject {
public:
    LNotedSkinName(const WString& name, const WString& note) : mName(name), mNote(note) {}
    // The list shows this text, so a noted row's text differs from the skin's name: "Round" with
    // the note " (other)" reads "Round (other)". Code that needs the name goes through
    // GetSkinNameOfRow, which uses GetName.
    WString ToString() const override { return mName + mNote; }
    const WString& GetName() const { return mName; }

private:
    WString mName;
    WString mNote;
};

} // namespace

LAddEditControlDlg::LAddEditControlDlg(const ConstRCPtr<LControl>& parent, const WString& name)
    : LHandledControl(parent, name)
{
}

LAddEditControlDlg::~LAddEditControlDlg()
{
    mSkinList = nullptr;
    mNameBox = nullptr;
    mClassBox = nullptr;
}

ZEKRESULT LAddEditControlDlg::Initialize()
{
    LDialog::Initialize();
    CreateNotificationHandler();
    mClassBox = RCPtr<LComboBox>::Downcast(GetChild(u"comboTextBoxControlClassName"));
    mNameBox = RCPtr<LTextBox>::Downcast(GetChild(u"textBoxControlName"));
    mSkinList = RCPtr<LListBox>::Downcast(GetChild(u"listBoxSkinName"));

    if (mClassBox && mClassBox->HasTextBox()) {
        mClassBox->SetAddTypedText(true);
    }
    if (mNameBox) {
        // The filter set is both letter cases and the ten digits, 62 characters in all, with no
        // space or punctuation.
        WString characters(kLowerCaseLetters);
        characters += kLowerCaseLetters.ToUpper();
        characters += WString(u"1234567890");
        mNameBox->SetCharacterFilter(characters, true);
    }
    if (mClassBox) {
        WStringArray classNames;
        LControlDescriptor::GetAllClassNames(classNames);
        const RCPtr<LListBox> rows = mClassBox->GetListBox();
        for (std::uint32_t i = 0; i < classNames.GetCount(); ++i) {
            // Inserting at the present row count appends, so the rows keep the order of
            // GetAllClassNames. This runs before the selection handler is registered below, so
            // filling the box does not reach OnClassSelectionChange.
            mClassBox->InsertItem(rows ? rows->GetItemCount() : 0, LStringableString::Create(*classNames.ItemAt(i)));
        }
    }

    GetNotificationHandler()->RegisterForNotification(
        &LAddEditControlDlg::OnDialogClosing, ConstRCPtr<LNotificationDistributor>(this), u"NID_DIALOG_CLOSING");
    if (mClassBox) {
        GetNotificationHandler()->RegisterForNotification(&LAddEditControlDlg::OnClassSelectionChange,
                                                          ConstRCPtr<LNotificationDistributor>(mClassBox.Get()),
                                                          u"NID_SELECTION_CHANGE");
    }
    if (mNameBox) {
        GetNotificationHandler()->RegisterForNotification(&LAddEditControlDlg::OnNameTextChange,
                                                          ConstRCPtr<LNotificationDistributor>(mNameBox.Get()),
                                                          u"NID_TEXTBOX_TEXT_CHANGE");
    }
    if (mSkinList) {
        GetNotificationHandler()->RegisterForNotification(&LAddEditControlDlg::OnSkinSelectionChange,
                                                          ConstRCPtr<LNotificationDistributor>(mSkinList.Get()),
                                                          u"NID_SELECTION_CHANGE");
    }
    if (mClassBox) {
        mClassBox->SetSelectedIndex(0);
        // Fills the skin list directly instead of relying on the selection notification. Running
        // twice does no harm, because FillSkinList empties the list first.
        FillSkinList(mClassBox->GetText());
    }
    // No name has been checked yet. After this, OnNameTextChange is the one place in this class
    // that switches the button again.
    EnableOK(false);
    return S_OK;
}

// Rebuilds the list in one of two ways. Before SetOwnSkins has run, it lists the class's skins in
// the order given and selects the first. Afterwards it groups them and selects only one of the
// side's own skins. The previous selection is lost either way, so SelectSkin has to come after the
// class is set.
ZEKRESULT LAddEditControlDlg::FillSkinList(const WString& className)
{
    if (!mSkinList) {
        return E_FAIL;
    }
    mSkinList->RemoveAllItems();
    WStringArray skinNames;
    LSkinDescriptor::GetSkinNamesForClass(className, skinNames);
    if (!mOwnSkins) {
        const ZEKRESULT result = mSkinList->SetItemsFromStrings(skinNames);
        if (mSkinList->GetItemCount() > 0) {
            mSkinList->SelectRange(0, -1, true);
        }
        return result;
    }
    // The side's own skins first, "Std" (else the first of them) chosen; then
    // those no side wears; the other side's last, noted. A skin not the
    // side's own is chosen only by the person.
    const std::set<WString> none;
    // Looks up without adding an entry for an unknown class. The explicit return type keeps the
    // result a reference, and the empty set is declared outside the lambda so that the reference
    // stays valid for the rest of the method.
    const auto skinsOf = [&](const OwnSkins& side) -> const std::set<WString>& {
        const auto found = side.find(className);
        return found != side.end() ? found->second : none;
    };
    const std::set<WString>& own = skinsOf(*mOwnSkins);
    const std::set<WString>& others = skinsOf(mOthersSkins);
    std::int32_t chosen = -1;
    // These rows come from the side's own set, so a skin is listed here even if the class's skin
    // names do not include it.
    for (const WString& name : own) {
        const std::int32_t row = mSkinList->InsertItem(mSkinList->GetItemCount(), LStringableString::Create(name));
        // The first row inserted is taken, and only "Std" can replace it: with rows Big, Std, Tiny
        // the choice goes 0, then 1, and stays 1. A negative row from a failed insertion is never
        // chosen.
        if (row >= 0 && (chosen < 0 || name == WString(u"Std"))) {
            chosen = row;
        }
    }
    // The first pass adds the skins neither side wears, the second those only the other side
    // wears. Own skins are skipped in both, so a shared skin appears once and without a note. With
    // names A, B, C, D, own A and others A and C, the rows are A, B, D, then C with its note.
    for (const bool othersOnly : {false, true}) {
        for (std::uint32_t i = 0; i < skinNames.GetCount(); ++i) {
            const WString& name = *skinNames.ItemAt(i);
            if (own.count(name) != 0 || (others.count(name) != 0) != othersOnly) {
                continue;
            }
            // Both branches are converted to the base pointer type because a conditional
            // expression needs one common type.
            mSkinList->InsertItem(mSkinList->GetItemCount(),
                                  othersOnly ? ConstRCPtr<LRefCountedObject>(new LNotedSkinName(name, mOthersNote))
                                             : ConstRCPtr<LRefCountedObject>(LStringableString::Create(name)));
        }
    }
    // Without an own skin no row is selected here, and OnDialogClosing then refuses OK until the
    // person picks one, provided the list has rows.
    if (chosen >= 0) {
        mSkinList->SelectRange(chosen, -1, true);
        mSkinList->EnsureVisible(chosen);
    }
    return S_OK;
}

ZEKRESULT LAddEditControlDlg::SetOwnSkins(const OwnSkins& own, const OwnSkins& others, const WString& othersNote)
{
    // The sets are stored before the class box is touched, since changing its selection can lead
    // back into FillSkinList, which reads them. Without a class box they are simply kept for later
    // fills.
    mOwnSkins = own;
    mOthersSkins = others;
    mOthersNote = othersNote;
    if (!mClassBox) {
        return S_OK;
    }
    WStringArray classes;
    // Classes with an entry in own come first, in the map's order, so the row selected below is
    // one of them if there are any. The loop after this adds the remaining classes and skips those
    // already listed.
    for (const auto& [className, skins] : own) {
        classes.Add(className);
    }
    WStringArray all;
    LControlDescriptor::GetAllClassNames(all);
    for (std::uint32_t i = 0; i < all.GetCount(); ++i) {
        if (own.count(*all.ItemAt(i)) == 0) {
            classes.Add(*all.ItemAt(i));
        }
    }
    mClassBox->SetItemsFromStrings(classes);
    mClassBox->SetSelectedIndex(0);
    FillSkinList(mClassBox->GetText());
    return S_OK;
}

// Gives the plain skin name whether or not the row carries a note; empty for a row out of range or
// without data.
WString LAddEditControlDlg::GetSkinNameOfRow(std::int32_t row) const
{
    if (!mSkinList || row < 0 || row >= mSkinList->GetItemCount()) {
        return WString();
    }
    const ConstRCPtr<LRefCountedObject> data = mSkinList->GetItemData(row);
    if (const auto* noted = dynamic_cast<const LNotedSkinName*>(data.Get())) {
        return noted->GetName();
    }
    return data ? data->ToString() : WString();
}

// Only stores the names: a name already typed is not checked again until the next text or
// selection change, or OK.
ZEKRESULT LAddEditControlDlg::SetExistingNames(const WStringArray& names)
{
    mExistingNames = names;
    return S_OK;
}

ZEKRESULT LAddEditControlDlg::SetClassAndName(const WString& className, const WString& controlName)
{
    // The title changes even when the call then fails for an empty class or name.
    SetText(GetStringTableText(u"LABEL_EDIT_CHILD_DIALOG"));
    if (className.IsEmpty() || controlName.IsEmpty()) {
        return E_FAIL;
    }
    if (mClassBox) {
        const RCPtr<LListBox> rows = mClassBox->GetListBox();
        std::int32_t row = rows ? rows->FindItem(className, true) : -1;
        // A class the box does not know is added and then searched for again, because its row is
        // not known from the call that adds it. Without a list box the row stays -1.
        if (row < 0) {
            mClassBox->AddItemText(className);
            row = rows ? rows->FindItem(className, true) : -1;
        }
        mClassBox->SetSelectedIndex(row);
    }
    if (mNameBox) {
        mNameBox->SetText(controlName);
    }
    return S_OK;
}

// Moves the choice off the given classes, but only if the present one is among them. With rows A,
// B, C and A, B to avoid, a choice of A moves to C, while a choice of C stays. Returns 1, with the
// selection unchanged, when every row is to be avoided or has no data.
ZEKRESULT LAddEditControlDlg::AvoidClasses(const WStringArray& classes)
{
    const RCPtr<LListBox> rows = mClassBox ? mClassBox->GetListBox() : nullptr;
    if (!rows || classes.Find(mClassBox->GetText(), true, 0) < 0) {
        return S_OK;
    }
    for (std::int32_t row = 0; row < rows->GetItemCount(); ++row) {
        const ConstRCPtr<LRefCountedObject> data = rows->GetItemData(row);
        if (data && classes.Find(data->ToString(), true, 0) < 0) {
            mClassBox->SetSelectedIndex(row);
            FillSkinList(mClassBox->GetText());
            return S_OK;
        }
    }
    return 1;
}

ZEKRESULT LAddEditControlDlg::SelectSkin(const WString& skinName)
{
    if (skinName.IsEmpty()) {
        return 1;
    }
    for (std::int32_t row = 0; mSkinList && row < mSkinList->GetItemCount(); ++row) {
        // Compares the plain name, so a row shown with a note is found as well.
        if (GetSkinNameOfRow(row) == skinName) {
            mSkinList->SelectRange(row, -1, true);
            mSkinList->EnsureVisible(row);
            return S_OK;
        }
    }
    // An unknown skin still leaves the first row selected, although the call reports E_FAIL; the
    // caller has to read the result to tell the two apart.
    if (mSkinList && mSkinList->GetItemCount() > 0) {
        mSkinList->SelectRange(0, -1, true);
    }
    return E_FAIL;
}

ZEKRESULT LAddEditControlDlg::GetClassAndName(WString& className, WString& controlName) const
{
    if (!mClassBox) {
        return E_FAIL;
    }
    const WString chosenClass = mClassBox->GetText();
    const WString chosenName = mNameBox ? mNameBox->GetText() : WString();
    // Both values have to be present before either output is written, so a failure never leaves a
    // new class beside an old name.
    if (chosenClass.IsEmpty() || chosenName.IsEmpty()) {
        return E_FAIL;
    }
    className = chosenClass;
    controlName = chosenName;
    return S_OK;
}

ZEKRESULT LAddEditControlDlg::GetSelectedSkinName(WString& skinName) const
{
    WString text;
    const std::int32_t row = mSkinList ? mSkinList->GetCurrentRow() : -1;
    // The current row counts only if it is also selected. skinName is overwritten in every case,
    // with an empty text when 1 is returned.
    if (row >= 0 && row < mSkinList->GetItemCount() && mSkinList->IsItemSelected(row)) {
        text = GetSkinNameOfRow(row);
    }
    skinName = text;
    return text.IsEmpty() ? 1 : S_OK;
}

// Reports one problem at a time, in the order class, empty name, taken name, skin, and passes the
// control concerned along with the reason. A skin is demanded only when the list has rows, so a
// class without skins can still be accepted.
ZEKRESULT LAddEditControlDlg::OnDialogClosing(const ConstRCPtr<LNotificationDistributor>&,
                                              const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (!EntryDialogRules::IsClosingWithOk(*this, notificationRCPtr) || !mNameBox || !mClassBox) {
        return 1;
    }
    WString skinName;
    GetSelectedSkinName(skinName);
    const WString taken = FindTakenName(mNameBox->GetText());
    if (mClassBox->GetText().IsEmpty()) {
        EntryDialogRules::RefuseOk(*this, notificationRCPtr, WString(u"Choose or type the control's class."),
                                   mClassBox.Get());
    } else if (mNameBox->GetText().IsEmpty()) {
        EntryDialogRules::RefuseOk(*this, notificationRCPtr, WString(u"Type the control's name."), mNameBox.Get());
    } else if (!taken.IsEmpty()) {
        EntryDialogRules::RefuseOk(*this, notificationRCPtr, DescribeTakenName(taken), mNameBox.Get());
    } else if (skinName.IsEmpty() && mSkinList && mSkinList->GetItemCount() > 0) {
        EntryDialogRules::RefuseOk(*this, notificationRCPtr, WString(u"Choose the control's skin."), mSkinList.Get());
    }
    return 1;
}

ZEKRESULT LAddEditControlDlg::OnClassSelectionChange(const ConstRCPtr<LNotificationDistributor>&,
                                                     const ConstRCPtr<LNotification>&)
{
    FillSkinList(mClassBox ? mClassBox->GetText() : WString());
    // The name has not changed, but showing its state again replaces a message left by a refused
    // OK, such as the one asking for a class.
    ShowNameRefusal();
    return 1;
}

ZEKRESULT LAddEditControlDlg::OnSkinSelectionChange(const ConstRCPtr<LNotificationDistributor>&,
                                                    const ConstRCPtr<LNotification>&)
{
    ShowNameRefusal();
    return 0;
}

// Returns the existing name in its own spelling, not the typed one: with "okButton" present,
// typing "OKBUTTON" gives "okButton", which the message then quotes. An empty result means the
// name is free or nothing was typed.
WString LAddEditControlDlg::FindTakenName(const WString& text) const
{
    const std::int32_t index = text.IsEmpty() ? -1 : mExistingNames.Find(text, false, 0);
    return index >= 0 ? *mExistingNames.ItemAt(static_cast<std::uint32_t>(index)) : WString();
}

WString LAddEditControlDlg::DescribeTakenName(const WString& taken)
{
    return FormatEditorText(
        WString(u"Another control here is named \"%s\" (letter case aside): each needs a name of its own."), {taken});
}

// Reports only a taken name. An empty one clears the text here; the disabled button and the check
// on closing deal with it.
void LAddEditControlDlg::ShowNameRefusal()
{
    const WString taken = FindTakenName(mNameBox ? mNameBox->GetText() : WString());
    EntryDialogRules::ShowRefusal(*this, taken.IsEmpty() ? WString() : DescribeTakenName(taken));
}

ZEKRESULT LAddEditControlDlg::OnNameTextChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                               const ConstRCPtr<LNotification>&)
{
    // The cast to the distributor base makes both sides addresses of the same base part, so the
    // comparison holds whatever the class layout. Other senders are ignored.
    if (!mNameBox || distributorRCPtr.Get() != static_cast<const LNotificationDistributor*>(mNameBox.Get())) {
        return 1;
    }
    const WString& text = mNameBox->GetText();
    // Class and skin play no part here, so an enabled button does not mean that OK will be
    // accepted; OnDialogClosing still tests them.
    EnableOK(!text.IsEmpty() && FindTakenName(text).IsEmpty());
    ShowNameRefusal();
    return 1;
}

void LAddEditControlDlg::EnableOK(bool enabled)
{
    if (const RCPtr<LControl> ok = GetChild(u"buttonOK")) {
        ok->SetEnabled(enabled);
    }
}

} // namespace ZEK
