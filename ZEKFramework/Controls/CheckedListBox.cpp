/*
 * Gives each row of a list box a check state and an icon. The records in mRecords hold the state;
 * row controls are a view that RefreshRow fills from them. User input runs the other way: a check
 * box notifies the list, RowOfCheckBox turns the sender into a row, and ReportCheckBox writes the
 * record, selects the row and distributes the list's own notification. Filling a check box from a
 * record must be muted, or it would look like user input. A running total of checked rows stands
 * beside the flags, so code that changes a flag has to mind the total too.
 */
#include "ZEKFramework/Controls/CheckedListBox.h"

#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/Look/Look.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPart.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/Utilities/Rounding.h"

#include <string>
#include <typeinfo>

namespace ZEK {

namespace {

constexpr const WChar* kListCheckBoxName = u"checkBox";
// The icon replaces the check box's own picture, stretched over it.
constexpr std::int32_t kIconResize = 3;

} // namespace

// ---------------------------------------------------------------------------
// Parameters

WString LIndexedDataParam::ToString() const
{
    // The data's text is appended outside the format call, and null data adds nothing: index 3
    // without data ends right after "Data = ".
    return WString::Format(u"LIndexedDataParam: Index = %d, Data = ", mIndex) + (mData ? mData->ToString() : WString());
}

WString LIndexedDataWithValueParam::ToString() const
{
    return LIndexedDataParam::ToString() + WString::Format(u" Value = %lf", mValue);
}

// ---------------------------------------------------------------------------
// The row control

LCheckedListBoxItem::LCheckedListBoxItem(const ConstRCPtr<LControl>& parent, const WString& name)
    : LListBoxItem(parent, name)
{
}

LCheckedListBoxItem::LCheckedListBoxItem(const WString& name) : LCheckedListBoxItem(nullptr, name) {}

LCheckedListBoxItem::~LCheckedListBoxItem()
{
    mCheckedHandler = nullptr;
}

void LCheckedListBoxItem::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                              const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // Unlike the list's version, this one does not wait for creation, so hover changes are handled
    // as soon as the handler exists.
    if (mCheckedHandler && mCheckedHandler->HandleNotification(distributorRCPtr, notificationRCPtr)) {
        return;
    }
    LListBoxItem::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LCheckedListBoxItem::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                         NotificationID id)
{
    if (mCheckedHandler) {
        mCheckedHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LListBoxItem::UnregisterForNotification(distributorRCPtr, id);
}

RCPtr<LButton> LCheckedListBoxItem::GetCheckBox() const
{
    // Looked up on each call. The result is null when the child is absent or is not a button, so
    // callers have to test it.
    return RCPtr<LButton>(dynamic_cast<LButton*>(GetChild(WString(kListCheckBoxName)).Get()));
}

ZEKRESULT LCheckedListBoxItem::Initialize()
{
    const ZEKRESULT result = LListBoxItem::Initialize();
    mCheckedHandler = new CheckedItemHandler(this);
    // A row skin without its check box still shows its text.
    if (const RCPtr<LButton> checkBox = GetCheckBox()) {
        mCheckedHandler->RegisterForNotification(&LCheckedListBoxItem::OnCheckBoxHoverChange,
                                                 ConstRCPtr<LNotificationDistributor>(checkBox.Get()),
                                                 u"NID_HOVER_CONDITION_CHANGE");
        checkBox->SetNotFocusable(true);
        checkBox->SetUseParentToolTip(true);
    }
    return result;
}

ZEKRESULT LCheckedListBoxItem::OnCheckBoxHoverChange(const ConstRCPtr<LNotificationDistributor>&,
                                                     const ConstRCPtr<LNotification>& notificationRCPtr)
{
    const auto conditions = notificationRCPtr ? ConstRCPtr<LConditionsParam>::DynamicCast(notificationRCPtr->GetData())
                                              : ConstRCPtr<LConditionsParam>();
    // True only when the hover bit is newly set: absent before and present now. Leaving the check
    // box, or a notification without conditions data, gives false and takes the forced hover off
    // the row.
    const bool turnedOn = conditions && (conditions->GetPreviousConditions() & kHover) == 0 &&
                          (conditions->GetConditions() & kHover) != 0;
    SetHoverForced(turnedOn);
    return S_OK;
}

bool LCheckedListBoxItem::ShowLookWithCheckBox(std::int32_t look)
{
    // Refused before the cast below, which would turn -1 into a huge unsigned index.
    if (look < 0) {
        return false;
    }
    ZEKRESULT result = SetLookWeight(static_cast<std::uint32_t>(look), 1.0f, true);
    // The check box follows only after creation and while mirroring is on. Its result then
    // replaces the row's, so a failure of either one returns false.
    if (!FAILED(result) && IsCreated() && mMirrorLookToCheckBox) {
        if (const RCPtr<LButton> checkBox = GetCheckBox()) {
            result = checkBox->SetCurrentLook(static_cast<std::uint32_t>(look));
        }
    }
    return !FAILED(result);
}

ZEKRESULT LCheckedListBoxItem::SetCheckBoxLook(std::uint32_t look)
{
    const RCPtr<LButton> checkBox = GetCheckBox();
    if (!IsCreated() || !checkBox) {
        // Having nothing to set is no failure: FAILED is false for 1, though it differs from S_OK.
        return 1;
    }
    return checkBox->SetCurrentLook(look);
}

void LCheckedListBoxItem::SetCheckBoxIcon(const ConstRCPtr<LBitmap>& icon)
{
    const RCPtr<LButton> checkBox = GetCheckBox();
    if (!checkBox) {
        return;
    }
    // The icon goes to each look, so it stays when the check box changes looks. A null icon takes
    // the override away in the same manner.
    for (std::uint32_t i = checkBox->GetLookCount(); i-- > 0;) {
        if (const RCPtr<LLook> look = checkBox->GetLook(static_cast<std::int32_t>(i))) {
            look->SetOverrideBitmap(icon, kIconResize, true);
        }
    }
    checkBox->Invalidate();
}

ZEKRESULT LCheckedListBoxItem::SetRecord(const ListBoxItemInfo& record, bool relayout)
{
    // Row controls are reused for different rows, so an empty record must clear the icon and hide
    // the check box, or those of the previous row would remain. The list's RefreshRow makes the
    // check box visible again when the control gets a real row.
    if (record.IsEmpty()) {
        if (const RCPtr<LButton> checkBox = GetCheckBox()) {
            SetCheckBoxIcon(nullptr);
            checkBox->SetVisible(false);
        }
    }
    return LListBoxItem::SetRecord(record, relayout);
}

// ---------------------------------------------------------------------------
// The list

LCheckedListBox::LCheckedListBox(const ConstRCPtr<LControl>& parent, const WString& name) : LListBox(parent, name) {}

LCheckedListBox::LCheckedListBox(const WString& name) : LCheckedListBox(nullptr, name) {}

LCheckedListBox::~LCheckedListBox()
{
    mIcons.SetCount(0);
    mRecords.clear();
    mCheckedHandler = nullptr;
}

void LCheckedListBox::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                          const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // Check box notifications that arrive before the list is created skip the own handler and go
    // to the base class.
    if (mCheckedHandler && IsCreated() && mCheckedHandler->HandleNotification(distributorRCPtr, notificationRCPtr)) {
        return;
    }
    LListBox::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LCheckedListBox::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                     NotificationID id)
{
    // Removed from both handlers, as either may hold the registration. SetCheckBoxAutoValue relies
    // on this to drop its old registration.
    if (mCheckedHandler) {
        mCheckedHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LListBox::UnregisterForNotification(distributorRCPtr, id);
}

ZEKRESULT LCheckedListBox::Initialize()
{
    // The handler first: the list's Initialize makes row controls, which
    // register with it.
    mCheckedHandler = new CheckedListHandler(this);
    const ZEKRESULT result = LListBox::Initialize();
    // Only a list of exactly this class takes icons from its skin; the
    // popup menu and the tree view, built on it, use their fourth look
    // otherwise.
    if (typeid(*this) != typeid(LCheckedListBox) || GetLookCount() <= kIconLook) {
        return result;
    }
    const RCPtr<LLook> look = GetLook(static_cast<std::int32_t>(kIconLook));
    if (!look) {
        return result;
    }
    const auto addIcon = [this](const ConstRCPtr<LVisualPart>& part) {
        if (part && part->GetBitmap()) {
            mIcons.Add(part->GetBitmap());
        }
    };
    // The order here numbers the icons: the client part first, then the other parts in sequence,
    // leaving out those without a bitmap. GetRowIcon picks by that number, so another order would
    // give the rows different icons.
    addIcon(look->GetClientPart());
    const auto& parts = look->GetNonClientParts();
    for (std::uint32_t i = 0; i < parts.GetCount(); ++i) {
        addIcon(*parts.GetAt(i));
    }
    // The base Initialize may already have made row controls. This call reaches those and also
    // stores the setting for later ones.
    SetCheckBoxesDisplayOnly(true);
    return result;
}

// ---------------------------------------------------------------------------
// Records

std::int32_t LCheckedListBox::GetItemCount() const
{
    return static_cast<std::int32_t>(mRecords.size());
}

LCheckedListBox::ItemInfo& LCheckedListBox::GetCheckedRecord(std::int32_t row)
{
    // A bad row throws, since there is no record to refer to. The returned reference points into
    // the vector, so it must not be kept across an insertion or removal of rows.
    if (row < 0 || row >= static_cast<std::int32_t>(mRecords.size())) {
        ThrowOutOfRange(ExceptionText("Out of Range",
                                      {"row " + std::to_string(row) + " of " + std::to_string(mRecords.size())},
                                      "ZEK::LCheckedListBox::GetCheckedRecord")
                            .c_str());
    }
    return mRecords[static_cast<std::size_t>(row)];
}

ListBoxItemInfo& LCheckedListBox::GetItemRecord(std::int32_t row)
{
    return GetCheckedRecord(row);
}

ZEKRESULT LCheckedListBox::InsertItemRecord(std::int32_t row)
{
    // A row equal to the size is allowed and appends: with 3 records, 3 is accepted and 4 is
    // refused.
    if (row < 0 || row > static_cast<std::int32_t>(mRecords.size())) {
        return E_INVALIDARG;
    }
    mRecords.insert(mRecords.begin() + row, ItemInfo());
    ForgetHiddenRows();
    return S_OK;
}

ZEKRESULT LCheckedListBox::EraseItemRecord(std::int32_t row)
{
    if (row < 0 || row >= static_cast<std::int32_t>(mRecords.size())) {
        return E_INVALIDARG;
    }
    // The total is lowered before the erase, because the flag goes away with the record.
    mCheckedCount -= mRecords[static_cast<std::size_t>(row)].checked ? 1 : 0;
    mRecords.erase(mRecords.begin() + row);
    ForgetHiddenRows();
    return S_OK;
}

ZEKRESULT LCheckedListBox::SwapItems(std::int32_t a, std::int32_t b)
{
    const std::int32_t count = GetItemCount();
    if (a < 0 || b < 0 || a >= count || b >= count) {
        return E_INVALIDARG;
    }
    if (a != b) {
        // Flags and icons move with their records, so the total stays right. No row control is
        // refreshed here; what is on screen changes only when the rows are next refreshed.
        std::swap(mRecords[static_cast<std::size_t>(a)], mRecords[static_cast<std::size_t>(b)]);
    }
    return S_OK;
}

std::int32_t LCheckedListBox::SetItemCount(std::int32_t count)
{
    const std::int32_t result = LListBox::SetItemCount(count);
    // A changed length can drop checked records, so the total is counted afresh and not adjusted.
    RecountChecked();
    return result;
}

void LCheckedListBox::RecountChecked()
{
    mCheckedCount = 0;
    for (const ItemInfo& record : mRecords) {
        mCheckedCount += record.checked ? 1 : 0;
    }
}

// ---------------------------------------------------------------------------
// Rows

RCPtr<LCheckedListBoxItem> LCheckedListBox::GetRowControl(std::int32_t index) const
{
    // The index is that of a control, not of a row; GetRowOfControl translates between the two.
    // The result is null for a control of another class.
    return RCPtr<LCheckedListBoxItem>(dynamic_cast<LCheckedListBoxItem*>(GetItemControl(index).Get()));
}

bool LCheckedListBox::IsItemChecked(std::int32_t row) const
{
    // The range test comes before the access, so a row outside the list reads as unchecked.
    return row >= 0 && row < GetItemCount() && mRecords[static_cast<std::size_t>(row)].checked;
}

void LCheckedListBox::SetItemChecked(std::int32_t row, bool checked)
{
    // Leaving early for an unchanged state keeps the total right: checking a checked row again
    // would otherwise add 1 a second time.
    if (row < 0 || row >= GetItemCount() || mRecords[static_cast<std::size_t>(row)].checked == checked) {
        return;
    }
    mRecords[static_cast<std::size_t>(row)].checked = checked;
    mCheckedCount += checked ? 1 : -1;
    // The refresh brings the new flag to the check box with its value notification muted, so a
    // change made by code is not reported as a user's.
    RefreshRow(row);
}

ConstRCPtr<LBitmap> LCheckedListBox::GetRowIcon(std::int32_t row) const
{
    if (row < 0 || row >= GetItemCount()) {
        return nullptr;
    }
    if (mIcons.GetCount() > 0) {
        // A list with its own icons uses them in turn and ignores the icon in the record. With 3
        // icons, row 7 gets 7 % 3 = 1, the second icon.
        return *mIcons.GetAt(static_cast<std::uint32_t>(row) % mIcons.GetCount());
    }
    return mRecords[static_cast<std::size_t>(row)].icon;
}

ZEKRESULT LCheckedListBox::SetItemIcon(std::int32_t row, const ConstRCPtr<LBitmap>& icon)
{
    if (row < 0 || row >= GetItemCount()) {
        return E_FAIL;
    }
    if (GetItemControlCount() > 0) {
        mRecords[static_cast<std::size_t>(row)].icon = icon;
        RefreshRow(row);
    }
    return S_OK;
}

void LCheckedListBox::SetCheckBoxesDisplayOnly(bool displayOnly)
{
    // Stored first for the row controls made later, which CreateRowControl sets up from this
    // field; the loop handles those that exist.
    mCheckBoxesDisplayOnly = displayOnly;
    for (std::int32_t k = GetItemControlCount(); k-- > 0;) {
        if (const RCPtr<LCheckedListBoxItem> row = GetRowControl(k)) {
            if (const RCPtr<LButton> checkBox = row->GetCheckBox()) {
                checkBox->SetDisplayOnly(displayOnly);
            }
        }
    }
}

ZEKRESULT LCheckedListBox::GetCheckBoxSize(std::int32_t& width, std::int32_t& height) const
{
    // These values stand when there is no row control, which returns E_FAIL, and also when the
    // first one has no check box, which still returns S_OK.
    width = 16;
    height = 16;
    const RCPtr<LCheckedListBoxItem> first = GetRowControl(0);
    if (!first) {
        return E_FAIL;
    }
    if (const RCPtr<LButton> checkBox = first->GetCheckBox()) {
        width = RoundToInt(checkBox->GetRect().width);
        height = RoundToInt(checkBox->GetRect().height);
    }
    return S_OK;
}

// ---------------------------------------------------------------------------
// Row controls and their check boxes

ZEKRESULT LCheckedListBox::CreateRowControl()
{
    const ZEKRESULT result = LListBox::CreateRowControl();
    if (FAILED(result)) {
        return result;
    }
    // The base class has just added the control at the end, so its index is the count less one.
    const RCPtr<LCheckedListBoxItem> row = GetRowControl(GetItemControlCount() - 1);
    const RCPtr<LButton> checkBox = row ? row->GetCheckBox() : nullptr;
    if (row) {
        row->SetMirrorLookToCheckBox(mMirrorLookToCheckBox);
    }
    if (!checkBox) {
        return result;
    }
    checkBox->SetDisplayOnly(mCheckBoxesDisplayOnly);
    checkBox->SetAutoValueSet(mCheckBoxAutoValue);
    const ConstRCPtr<LNotificationDistributor> distributor(checkBox.Get());
    // One of the two notifications is registered, never both, and it must match the mode given to
    // the check box just above. The handler has to exist by now, which is why Initialize makes it
    // before calling the base class.
    if (mCheckBoxAutoValue) {
        mCheckedHandler->RegisterForNotification(&LCheckedListBox::OnCheckBoxValueChange, distributor,
                                                 u"NID_VALUE_CHANGE");
    } else {
        mCheckedHandler->RegisterForNotification(&LCheckedListBox::OnCheckBoxClick, distributor, u"NID_LEFT_CLICK");
    }
    // The row was shown before its check box was wired: show it again.
    RefreshRow(GetRowOfControl(ConstRCPtr<LControl>(row.Get())));
    return result;
}

void LCheckedListBox::SetCheckBoxValueQuietly(LButton& checkBox, double value)
{
    const ConstRCPtr<LNotificationDistributor> distributor(&checkBox);
    // Muting applies only where the list really listens for value changes. Without it, filling a
    // row from its record would come back through OnCheckBoxValueChange, select the row and tell
    // listeners of a change the user never made. The mute lasts until the end of this block.
    if (mCheckBoxAutoValue && mCheckedHandler &&
        mCheckedHandler->FindNotificationHandler(distributor.Get(), u"NID_VALUE_CHANGE")) {
        CAutoNotificationDisabler<LCheckedListBox> muted(ConstRCPtr<LCheckedListBox>(this), distributor,
                                                         u"NID_VALUE_CHANGE");
        checkBox.SetNormalizedValue(value);
        return;
    }
    checkBox.SetNormalizedValue(value);
}

ZEKRESULT LCheckedListBox::RefreshRow(std::int32_t row, std::int32_t& controlIndex)
{
    const ZEKRESULT result = LListBox::RefreshRow(row, controlIndex);
    // The base class reports which control shows the row. A negative index means none does, so
    // there is no check box to fill.
    if (FAILED(result) || controlIndex < 0) {
        return result;
    }
    const RCPtr<LCheckedListBoxItem> control = GetRowControl(controlIndex);
    const RCPtr<LButton> checkBox = control ? control->GetCheckBox() : nullptr;
    if (!checkBox) {
        return result;
    }
    const RCPtr<LCheckedListBox> self(this);
    // A control can stand for a row past the last record, as when a tall list has few rows. It
    // then gets an unchecked, hidden check box without an icon.
    if (row < GetItemCount()) {
        SetCheckBoxValueQuietly(*checkBox, mRecords[static_cast<std::size_t>(row)].checked ? 1.0 : 0.0);
        control->SetCheckBoxIcon(GetRowIcon(row));
        checkBox->SetVisible(true);
    } else {
        SetCheckBoxValueQuietly(*checkBox, 0.0);
        control->SetCheckBoxIcon(nullptr);
        checkBox->SetVisible(false);
    }
    return result;
}

std::int32_t LCheckedListBox::RowOfCheckBox(const ConstRCPtr<LNotificationDistributor>& distributor) const
{
    for (std::int32_t k = 0; k < GetItemControlCount(); ++k) {
        const RCPtr<LCheckedListBoxItem> control = GetRowControl(k);
        const RCPtr<LButton> checkBox = control ? control->GetCheckBox() : nullptr;
        // The button is cast to the distributor type so that both sides compare the same base part
        // of the object.
        if (checkBox && static_cast<const LNotificationDistributor*>(checkBox.Get()) == distributor.Get()) {
            // The position among the controls is not the row number once the list has scrolled, so
            // it is translated.
            return GetRowOfControl(ConstRCPtr<LControl>(control.Get()));
        }
    }
    return -1;
}

ZEKRESULT LCheckedListBox::ReportCheckBox(const ConstRCPtr<LNotificationDistributor>& distributor, bool count,
                                          const WChar* id)
{
    const std::int32_t row = RowOfCheckBox(distributor);
    const auto* checkBox = dynamic_cast<const LButton*>(distributor.Get());
    // Covers a sender that belongs to no row control, which gives -1, and a blank control past the
    // last record.
    if (row < 0 || row >= GetItemCount() || !checkBox) {
        return 1;
    }
    // Listeners told below may release the list; this reference keeps it until the method returns.
    const RCPtr<LCheckedListBox> self(this);
    const double value = checkBox->GetNormalizedValue();
    const ConstRCPtr<LIndexedDataWithValueParam> param(new LIndexedDataWithValueParam(row, nullptr, value));
    ItemInfo& record = mRecords[static_cast<std::size_t>(row)];
    // The middle value of a three-state button, 0.5, counts as checked.
    const bool checked = value >= 0.5;
    // Compared with the old flag before that is overwritten, so the same state reported twice
    // counts once: a total of 3 becomes 4 and then stays 4.
    if (count && record.checked != checked) {
        mCheckedCount += checked ? 1 : -1;
    }
    // Written before the selection and the notification, so that listeners asking for the row's
    // state get the new one. The reference is not used after this, because a listener may insert
    // or erase rows and so move the records in memory.
    record.checked = checked;
    SelectRange(row, row, true);
    Distribute(LNotification::Create(id, param));
    return 1;
}

ZEKRESULT LCheckedListBox::OnCheckBoxValueChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                 const ConstRCPtr<LNotification>&)
{
    return ReportCheckBox(distributorRCPtr, true, u"NID_ITEM_CHECK_CHANGE");
}

ZEKRESULT LCheckedListBox::OnCheckBoxClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                           const ConstRCPtr<LNotification>&)
{
    return ReportCheckBox(distributorRCPtr, false, u"NID_ITEM_CHECKBOX_CLICKED");
}

void LCheckedListBox::SetCheckBoxAutoValue(bool on)
{
    // Without this return, setting the same mode again would register each check box a second
    // time.
    if (on == mCheckBoxAutoValue) {
        return;
    }
    // Set before the loop and kept for later row controls, which CreateRowControl wires by the
    // same rule.
    mCheckBoxAutoValue = on;
    for (std::int32_t k = GetItemControlCount(); k-- > 0;) {
        const RCPtr<LCheckedListBoxItem> control = GetRowControl(k);
        const RCPtr<LButton> checkBox = control ? control->GetCheckBox() : nullptr;
        if (!checkBox) {
            continue;
        }
        checkBox->SetAutoValueSet(on);
        const ConstRCPtr<LNotificationDistributor> distributor(checkBox.Get());
        if (on) {
            // The registration of the other mode is dropped before the new one is made; with both
            // in place, one click could be reported under two notifications.
            UnregisterForNotification(distributor, LNotification::RegisterNotificationID(u"NID_LEFT_CLICK"));
            mCheckedHandler->RegisterForNotification(&LCheckedListBox::OnCheckBoxValueChange, distributor,
                                                     u"NID_VALUE_CHANGE");
        } else {
            UnregisterForNotification(distributor, LNotification::RegisterNotificationID(u"NID_VALUE_CHANGE"));
            mCheckedHandler->RegisterForNotification(&LCheckedListBox::OnCheckBoxClick, distributor, u"NID_LEFT_CLICK");
        }
    }
}

} // namespace ZEK
