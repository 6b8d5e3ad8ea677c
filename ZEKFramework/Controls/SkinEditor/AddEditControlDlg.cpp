#include "ZEKFramework/Controls/SkinEditor/AddEditControlDlg.h"

#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/TextBox.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"

namespace ZEK {

namespace {

const WString kLowerCaseLetters(u"abcdefghijklmnopqrstuvwxyz");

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
    if (mClassBox) {
        mClassBox->SetSelectedIndex(0);
        FillSkinList(mClassBox->GetText());
    }
    EnableOK(false);
    return S_OK;
}

ZEKRESULT LAddEditControlDlg::FillSkinList(const WString& className)
{
    if (!mSkinList) {
        return E_FAIL;
    }
    mSkinList->RemoveAllItems();
    WStringArray skinNames;
    LSkinDescriptor::GetSkinNamesForClass(className, skinNames);
    const ZEKRESULT result = mSkinList->SetItemsFromStrings(skinNames);
    if (mSkinList->GetItemCount() > 0) {
        mSkinList->SelectRange(0, -1, true);
    }
    return result;
}

ZEKRESULT LAddEditControlDlg::SetExistingNames(const WStringArray& names)
{
    mExistingNames = names;
    return S_OK;
}

ZEKRESULT LAddEditControlDlg::SetClassAndName(const WString& className, const WString& controlName)
{
    SetText(GetStringTableText(u"LABEL_EDIT_CHILD_DIALOG"));
    if (className.IsEmpty() || controlName.IsEmpty()) {
        return E_FAIL;
    }
    if (mClassBox) {
        const RCPtr<LListBox> rows = mClassBox->GetListBox();
        std::int32_t row = rows ? rows->FindItem(className, true) : -1;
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
    if (mSkinList && mSkinList->SelectItemByText(skinName, -1, true) >= 0) {
        return S_OK;
    }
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
    if (row >= 0 && row < mSkinList->GetItemCount() && mSkinList->IsItemSelected(row)) {
        if (const ConstRCPtr<LRefCountedObject> data = mSkinList->GetItemData(row)) {
            text = data->ToString();
        }
    }
    skinName = text;
    return text.IsEmpty() ? 1 : S_OK;
}

ZEKRESULT LAddEditControlDlg::OnDialogClosing(const ConstRCPtr<LNotificationDistributor>&,
                                              const ConstRCPtr<LNotification>& notificationRCPtr)
{
    const auto args = ConstRCPtr<LCancelArgs>::DynamicCast(notificationRCPtr ? notificationRCPtr->GetData() : nullptr);
    if (!args || GetDialogResult() != kResultOK || !mNameBox || !mClassBox) {
        return 1;
    }
    WString skinName;
    GetSelectedSkinName(skinName);
    const bool skinMissing = skinName.IsEmpty() && mSkinList && mSkinList->GetItemCount() > 0;
    if (skinMissing || mClassBox->GetText().IsEmpty() || mNameBox->GetText().IsEmpty()) {
        args->SetCancel(true);
    }
    return 1;
}

ZEKRESULT LAddEditControlDlg::OnClassSelectionChange(const ConstRCPtr<LNotificationDistributor>&,
                                                     const ConstRCPtr<LNotification>&)
{
    FillSkinList(mClassBox ? mClassBox->GetText() : WString());
    return 1;
}

ZEKRESULT LAddEditControlDlg::OnNameTextChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                               const ConstRCPtr<LNotification>&)
{
    if (!mNameBox || distributorRCPtr.Get() != static_cast<const LNotificationDistributor*>(mNameBox.Get())) {
        return 1;
    }
    const WString& text = mNameBox->GetText();
    EnableOK(!text.IsEmpty() && mExistingNames.Find(text, false, 0) < 0);
    return 1;
}

void LAddEditControlDlg::EnableOK(bool enabled)
{
    if (const RCPtr<LControl> ok = GetChild(u"buttonOK")) {
        ok->SetEnabled(enabled);
    }
}

} // namespace ZEK
