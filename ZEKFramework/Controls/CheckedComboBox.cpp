/*
 * Ties the closed face of a combo box to the check states held by its drop-down list. Check
 * changes arrive from code through SetItemChecked, or from the list as a notification that
 * OnItemCheckChange handles and passes on to this control's own listeners. Both paths refresh the
 * three-state indicator and then the look, using the list's checked count. Initialize must find
 * the list before any of this works, so the other methods test the pointer first.
 */
#include "ZEKFramework/Controls/CheckedComboBox.h"

#include "ZEKFramework/ControlBase/Look/Look.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/MultiStateButton.h"
#include "ZEKFramework/Notification/Notification.h"

namespace ZEK {

LCheckedComboBox::LCheckedComboBox(const ConstRCPtr<LControl>& parent, const WString& name) : LComboBox(parent, name) {}

LCheckedComboBox::LCheckedComboBox(const WString& name) : LCheckedComboBox(nullptr, name) {}

LCheckedComboBox::~LCheckedComboBox()
{
    mCheckedList = nullptr;
    mCheckedComboHandler = nullptr;
}

void LCheckedComboBox::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                           const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // The own handler gets the first chance, and what it handles does not reach the base class.
    // Until the control is created, everything goes straight to the base.
    if (mCheckedComboHandler && IsCreated() &&
        mCheckedComboHandler->HandleNotification(distributorRCPtr, notificationRCPtr)) {
        return;
    }
    LComboBox::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LCheckedComboBox::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                      NotificationID id)
{
    // A registration may sit in this class's handler or in the base class's, so the removal goes
    // to both.
    if (mCheckedComboHandler) {
        mCheckedComboHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LComboBox::UnregisterForNotification(distributorRCPtr, id);
}

RCPtr<LButton> LCheckedComboBox::GetCheckBoxButton() const
{
    return RCPtr<LButton>(dynamic_cast<LButton*>(GetChild(WString(u"checkBox")).Get()));
}

bool LCheckedComboBox::HasMultiStateCheckBox() const
{
    return dynamic_cast<LMultiStateButton*>(GetChild(WString(u"checkBox")).Get()) != nullptr;
}

bool LCheckedComboBox::HasThreeStateCheckBox() const
{
    const auto* button = dynamic_cast<LMultiStateButton*>(GetChild(WString(u"checkBox")).Get());
    return button && button->GetStateCount() == 3;
}

ZEKRESULT LCheckedComboBox::GetCheckBoxSize(std::int32_t& width, std::int32_t& height) const
{
    // The size is filled in even on failure, so a caller that ignores the result still has usable
    // numbers.
    if (!mCheckedList) {
        width = 16;
        height = 16;
        return E_FAIL;
    }
    return mCheckedList->GetCheckBoxSize(width, height);
}

void LCheckedComboBox::SetFaceIcon(const ConstRCPtr<LBitmap>& icon)
{
    const RCPtr<LButton> checkBox = GetCheckBoxButton();
    if (!checkBox) {
        return;
    }
    // Each look gets the icon, so it stays when the button changes looks. The countdown suits an
    // unsigned index: three looks give 2, 1, 0, and no looks skip the loop.
    for (std::uint32_t i = checkBox->GetLookCount(); i-- > 0;) {
        if (const RCPtr<LLook> look = checkBox->GetLook(static_cast<std::int32_t>(i))) {
            look->SetOverrideBitmap(icon, 0, true);
        }
    }
    checkBox->Invalidate();
}

void LCheckedComboBox::ShowCheckedRows(std::int32_t checked)
{
    const RCPtr<LButton> checkBox = GetCheckBoxButton();
    if (!checkBox || !mCheckedList) {
        return;
    }
    const std::int32_t count = mCheckedList->GetItemCount();
    // With 5 rows, 0 checked gives 0.0, 2 give 0.5 and 5 give 1.0. The test for zero comes first,
    // so an empty list shows as none checked and not as all checked.
    checkBox->SetNormalizedValue(checked <= 0 ? 0.0 : (checked >= count ? 1.0 : 0.5));
}

// ---------------------------------------------------------------------------
// Creation

ZEKRESULT LCheckedComboBox::Initialize()
{
    // Fetched before the base class initializes, so an override called from there would already
    // find the list.
    mCheckedList = RCPtr<LCheckedListBox>(dynamic_cast<LCheckedListBox*>(GetChild(WString(u"listBox")).Get()));
    if (FAILED(LComboBox::Initialize()) || !mCheckedList) {
        return E_FAIL;
    }
    const RCPtr<LButton> checkBox = GetCheckBoxButton();
    if (checkBox) {
        checkBox->SetUseParentToolTip(true);
    }
    mCheckedList->SetPopupMode(true);
    if (mCheckedList->GetIcons().GetCount() > 0) {
        mIconMode = true;
        if (checkBox) {
            checkBox->SetDisplayOnly(true);
        }
    }
    // Made after the failure return above, so a failed Initialize leaves it null; the methods that
    // use it test for that.
    mCheckedComboHandler = new CheckedComboHandler(this);
    mCheckedComboHandler->RegisterForNotification(&LCheckedComboBox::OnItemCheckChange,
                                                  ConstRCPtr<LNotificationDistributor>(mCheckedList.Get()),
                                                  u"NID_ITEM_CHECK_CHANGE");
    return S_OK;
}

ZEKRESULT LCheckedComboBox::OnCreated()
{
    if (mCheckedList) {
        SetFaceIcon(mCheckedList->GetRowIcon(GetSelectedIndex()));
    }
    return LComboBox::OnCreated();
}

// ---------------------------------------------------------------------------
// Rows, selection and checks

ZEKRESULT LCheckedComboBox::SetItemCount(std::int32_t count)
{
    const RCPtr<LCheckedComboBox> self(this);
    const ZEKRESULT result = LComboBox::SetItemCount(count);
    // A new row count can bring or drop checked rows, so the look is chosen again.
    UpdateLook();
    return result;
}

std::int32_t LCheckedComboBox::SetSelectedIndex(std::int32_t index)
{
    const RCPtr<LCheckedComboBox> self(this);
    const RCPtr<LButton> checkBox = GetCheckBoxButton();
    if (checkBox && mCheckedList) {
        if (index >= 0 && index < mCheckedList->GetItemCount()) {
            // A three-state box shows all rows, whichever row is selected.
            if (HasThreeStateCheckBox()) {
                ShowCheckedRows(mCheckedList->GetCheckedCount());
            } else {
                checkBox->SetNormalizedValue(mCheckedList->IsItemChecked(index) ? 1.0 : 0.0);
            }
            SetFaceIcon(mCheckedList->GetRowIcon(index));
        } else {
            // An index outside the list, such as -1 for no selection, clears the icon and leaves
            // the check box value as it was.
            SetFaceIcon(nullptr);
        }
    }
    return LComboBox::SetSelectedIndex(index);
}

void LCheckedComboBox::SetItemChecked(std::int32_t index, bool checked)
{
    if (!mCheckedList) {
        return;
    }
    const RCPtr<LCheckedComboBox> self(this);
    const std::int32_t before = mCheckedList->GetCheckedCount();
    mCheckedList->SetItemChecked(index, checked);
    const std::int32_t after = mCheckedList->GetCheckedCount();
    // The list ignores a bad row or a state the row already has, and an equal count is how that
    // shows here.
    if (before == after) {
        return;
    }
    if (HasThreeStateCheckBox()) {
        ShowCheckedRows(after);
    }
    const std::int32_t count = mCheckedList->GetItemCount();
    // The plain look depends only on none against some, so going from 0 to 1 or from 1 to 0
    // updates it and from 2 to 3 does not. A multi-state box also reacts when all rows become
    // checked or stop being so, as from 4 to 5 of 5.
    if (after == 0 || before == 0 || (HasMultiStateCheckBox() && (before == count || after == count))) {
        UpdateLook();
    }
}

ZEKRESULT LCheckedComboBox::UpdateLook()
{
    const bool any = mCheckedList && mCheckedList->GetCheckedCount() > 0;
    // For a drop-down look index of 2, the result is 2 with nothing checked and 2 + 7 = 9 with a
    // checked row.
    SetLookIfPresent(DropDownLookIndex() + (any ? kCheckedLookOffset : 0));
    return S_OK;
}

ZEKRESULT LCheckedComboBox::OnItemCheckChange(const ConstRCPtr<LNotificationDistributor>&,
                                              const ConstRCPtr<LNotification>& notificationRCPtr)
{
    const RCPtr<LCheckedComboBox> self(this);
    if (!mCheckedList) {
        return 1;
    }
    const std::int32_t checked = mCheckedList->GetCheckedCount();
    if (HasThreeStateCheckBox()) {
        ShowCheckedRows(checked);
    }
    // The earlier count is not known here. A count of 1 may be the first check or what is left of
    // two, so the look is updated in both cases.
    if (checked == 0 || checked == 1 || HasMultiStateCheckBox()) {
        UpdateLook();
    }
    // Listeners of the combo box get the list's data unchanged, so they need not register with the
    // list itself.
    Distribute(
        LNotification::Create(u"NID_ITEM_CHECK_CHANGE", notificationRCPtr ? notificationRCPtr->GetData() : nullptr));
    return 1;
}

} // namespace ZEK
