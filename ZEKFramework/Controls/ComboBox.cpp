/*
 * Joins a list, an optional text box and the combo's own text into one drop-down selector.
 * Initialize finds the list and registers for what the children report; activating a row or
 * validating typed text then leads to SetSelectedIndex, which moves the list's selection,
 * mSelectedIndex and both texts together. ShowDropDown measures the room in the window, lets
 * PlaceList pick a side and a height, and only then shows the list. Until Initialize has set
 * mListBox, item and selection calls fail or report -1.
 */
#include "ZEKFramework/Controls/ComboBox.h"

#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/ControlCommon.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"
#include "ZEKFramework/Utilities/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ZEK {

namespace {

// The position in this table is the look index, so the order must not change. GetLookName passes
// indices past its end to the base. The open looks exist only in focused forms.
const WChar* const kComboBoxLookNames[LComboBox::kLookCount] = {
    u"COMBO_CLOSED",       u"COMBO_CLOSED_FOCUSED",     u"COMBO_CLOSED_HOVER", u"COMBO_CLOSED_HOVER_FOCUSED",
    u"COMBO_OPEN_FOCUSED", u"COMBO_OPEN_HOVER_FOCUSED", u"COMBO_DISABLED"};

} // namespace

// Picks the side of the combo for the list and the limits of its height. Example without a skin
// maximum: top 100, height 20, window 600 and a margin m below 100 give above = 100 - m and below
// = 480 - m. Rows of 1000 fit on neither side, below is the larger, so both maxHeight and height
// become 480 - m.
LComboBox::ListPlacement LComboBox::PlaceList(double top, double height, double rootHeight, double rowsHeight,
                                              double skinMax, double currentMax)
{
    const double above = top - kScreenMargin;
    const double below = rootHeight - (top + height) - kScreenMargin;
    ListPlacement placement;
    // With a skin maximum and a current limit, the full skin height decides: below if it fits
    // there, otherwise above, even when a few rows would fit below.
    if (currentMax != 0 && skinMax > 0 && (skinMax <= below || skinMax <= above)) {
        placement.below = skinMax <= below;
    } else {
        // Otherwise below wins when the rows fit there or when it has at least as much room as
        // above.
        placement.below = rowsHeight <= below || above <= below;
    }
    // A combo partly outside the window has no room on a side rather than
    // less than none: a negative limit would be read as a size.
    placement.available = std::max(0.0, placement.below ? below : above);
    // A skin maximum is cut to the room. Without one, a limit is set only when the rows overflow
    // the room; rows that fit give 0.
    if (skinMax > 0) {
        placement.maxHeight = std::min(placement.available, skinMax);
    } else {
        placement.maxHeight = rowsHeight > placement.available ? placement.available : 0.0;
    }
    // The skin maximum does not enter this height; it reaches the list separately through
    // maxHeight.
    placement.height = std::min(rowsHeight, placement.available);
    return placement;
}

LComboBox::LComboBox(const ConstRCPtr<LControl>& parent, const WString& name) : LDropDownControl(parent, name) {}

LComboBox::LComboBox(const WString& name) : LComboBox(nullptr, name) {}

LComboBox::~LComboBox()
{
    // Explicit resets fix the order of release: the list reference goes first, then the handler
    // that was registered with it.
    mListBox = nullptr;
    mComboHandler = nullptr;
}

void LComboBox::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                    const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // The combo's own handler gets the first try, but only once the control is created. What it
    // handles does not reach the base; everything else does.
    if (mComboHandler && IsCreated() && mComboHandler->HandleNotification(distributorRCPtr, notificationRCPtr)) {
        return;
    }
    LDropDownControl::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LComboBox::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                               NotificationID id)
{
    if (mComboHandler) {
        mComboHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LDropDownControl::UnregisterForNotification(distributorRCPtr, id);
}

// ---------------------------------------------------------------------------
// Children and rows

RCPtr<LListBox> LComboBox::GetListBox() const
{
    // A missing child and a child of another type both give an empty pointer, because dynamic_cast
    // turns either into null.
    return RCPtr<LListBox>(dynamic_cast<LListBox*>(GetChild(WString(u"listBox")).Get()));
}

RCPtr<LTextBox> LComboBox::GetTextBox() const
{
    return RCPtr<LTextBox>(dynamic_cast<LTextBox*>(GetChild(WString(u"textBox")).Get()));
}

ConstRCPtr<LRefCountedObject> LComboBox::GetItemData(std::int32_t index) const
{
    if (!mListBox || index < 0 || index >= mListBox->GetItemCount()) {
        return ConstRCPtr<LRefCountedObject>();
    }
    return mListBox->GetItemData(index);
}

std::int32_t LComboBox::AddItemText(const WString& text)
{
    // Without a list the count is 0 and InsertItem then returns E_FAIL, so callers need only test
    // for a negative row.
    const std::int32_t count = mListBox ? mListBox->GetItemCount() : 0;
    return InsertItem(count, LStringableString::Create(text));
}

std::int32_t LComboBox::InsertItem(std::int32_t index, const ConstRCPtr<LRefCountedObject>& data)
{
    if (!data) {
        return E_INVALIDARG;
    }
    if (!mListBox) {
        return E_FAIL;
    }
    // Selecting a row distributes a notification, and a listener may drop the last outside
    // reference to the combo. This reference keeps the object alive until the method returns; the
    // other methods holding self do it for the same reason.
    const RCPtr<LComboBox> self(this);
    const std::int32_t row = mListBox->InsertItem(index, data);
    if (row < 0) {
        return row;
    }
    // The selection stays with its item: with row 2 selected, an insert at row 1 makes it 3, while
    // an insert at row 3 leaves it at 2. With nothing selected, a new row whose text equals the
    // shown text becomes the selection.
    if (mSelectedIndex >= 0 && row <= mSelectedIndex) {
        ++mSelectedIndex;
    } else if (mSelectedIndex < 0 && data->ToString() == GetText()) {
        SetSelectedIndex(row);
    }
    return row;
}

ZEKRESULT LComboBox::SetItemCount(std::int32_t count)
{
    if (!mListBox) {
        return E_FAIL;
    }
    const RCPtr<LComboBox> self(this);
    const ZEKRESULT result = mListBox->SetItemCount(count);
    // A selection past the new end is dropped: with row 4 selected, a count of 3 gives -1. The
    // combo's text stays as it was.
    if (mSelectedIndex >= count) {
        SetSelectedIndex(-1);
    }
    // Showing an open list again computes its side and height from the new number of rows.
    if (IsDropDownShown()) {
        ShowDropDown(true);
    }
    return result;
}

ZEKRESULT LComboBox::SetItemsFromStrings(const WStringArray& texts)
{
    const RCPtr<ItemArray> items(new ItemArray());
    for (std::uint32_t i = 0; i < texts.GetCount(); ++i) {
        items->Add(RCPtr<LTaggableObject>(ConstCastRawPointer(LStringableString::Create(*texts.GetAt(i)))));
    }
    return SetItems(ConstRCPtr<ItemArray>(items.Get()));
}

ZEKRESULT LComboBox::SetItems(const ConstRCPtr<ItemArray>& items)
{
    if (!items) {
        return E_INVALIDARG;
    }
    if (!mListBox) {
        return E_FAIL;
    }
    const RCPtr<LComboBox> self(this);
    Array<ConstRCPtr<LRefCountedObject>> rows;
    for (std::uint32_t i = 0; i < items->GetCount(); ++i) {
        rows.Add(ConstRCPtr<LRefCountedObject>(items->GetAt(i)->Get()));
    }
    mListBox->SetItems(&rows);
    // The array's tag names the row to select by its text. Case always matters here, whereas
    // SelectTypedText follows mMatchCase. No match clears the selection.
    const ConstRCPtr<LRefCountedObject>& tag = items->GetTag();
    SetSelectedIndex(mListBox->SelectItemByText(tag ? tag->ToString() : WString(), -1, true));
    return S_OK;
}

std::int32_t LComboBox::SetSelectedIndex(std::int32_t index)
{
    if (!mListBox) {
        mSelectedIndex = -1;
        return -1;
    }
    const RCPtr<LComboBox> self(this);
    // Clearing touches neither the combo's text nor the text box and raises no notification.
    if (index < 0) {
        mSelectedIndex = -1;
        mListBox->DeselectAll();
        return -1;
    }
    const std::int32_t result = mListBox->SelectRange(index, index, true);
    // Only row numbers are compared, so selecting the same row again raises nothing, although its
    // text is written again below.
    const bool changed = result != mSelectedIndex;
    mSelectedIndex = result < 0 ? -1 : result;
    if (result < 0) {
        return -1;
    }
    const ConstRCPtr<LRefCountedObject> data = mListBox->GetItemData(mSelectedIndex);
    const WString text = data ? data->ToString() : WString();
    SetText(text);
    if (const RCPtr<LTextBox> textBox = GetTextBox()) {
        textBox->SetText(text);
    }
    // Index and texts are already updated when listeners hear of the change. The index is read
    // again for the return, so a selection made by a listener is the one reported.
    if (changed) {
        Distribute(LNotification::Create(u"NID_SELECTION_CHANGE"));
    }
    return mSelectedIndex;
}

void LComboBox::SelectTypedText(const WString& text)
{
    if (!mListBox) {
        SetSelectedIndex(-1);
        return;
    }
    SetSelectedIndex(mListBox->SelectItemByText(text, -1, mMatchCase));
    // Unknown text is appended when mAddTypedText is set, but never empty text. InsertItem may
    // already have selected the new row if its text was the shown one; the second selection then
    // raises nothing.
    if (mSelectedIndex < 0 && mAddTypedText && !text.IsEmpty()) {
        const std::int32_t row = AddItemText(text);
        if (row >= 0) {
            SetSelectedIndex(row);
        }
    }
}

ZEKRESULT LComboBox::SetTextIfChanged(const WString& text)
{
    const RCPtr<LComboBox> self(this);
    if (const RCPtr<LTextBox> textBox = GetTextBox()) {
        textBox->SetText(text);
        SelectTypedText(text);
    }
    // The texts can also be equal because SelectTypedText has just selected a matching row and
    // written its text; that counts as unchanged too.
    if (GetText() == text) {
        return 1;
    }
    SetText(text, true);
    // Selecting comes after SetText because a matching row writes its own spelling over the text.
    // Without a match the given text stays and the selection is cleared.
    SetSelectedIndex(mListBox ? mListBox->FindItem(text, mMatchCase) : -1);
    return S_OK;
}

ZEKRESULT LComboBox::SetReadOnly(bool readOnly)
{
    const RCPtr<LTextBox> textBox = GetTextBox();
    return textBox ? textBox->SetReadOnly(readOnly) : E_FAIL;
}

// ---------------------------------------------------------------------------
// Looks and tool tip

ZEKRESULT LComboBox::UpdateLook()
{
    SetLookIfPresent(DropDownLookIndex());
    return S_OK;
}

WString LComboBox::GetLookName(std::uint32_t index) const
{
    if (index < kLookCount) {
        return WString(kComboBoxLookNames[index]);
    }
    return LDropDownControl::GetLookName(index);
}

WString LComboBox::GetToolTipText() const
{
    // The full text serves as tool tip only while the label cuts it off.
    if (!GetText().IsEmpty() && IsLabelTextClipped()) {
        return GetText();
    }
    return LDropDownControl::GetToolTipText();
}

// ---------------------------------------------------------------------------
// Pointer and keys

void LComboBox::OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions)
{
    const RCPtr<LComboBox> self(this);
    // Only the change from up to down records the point, so moving with the button held does not
    // shift it. It is stored before the base runs, because ShowDropDown needs it if that opens the
    // list.
    if (conditions && (conditions->GetConditions() & kLeftDown) != 0 &&
        (conditions->GetPreviousConditions() & kLeftDown) == 0) {
        mPressPoint = conditions->GetPoint();
    }
    LDropDownControl::OnConditionsChanged(conditions);
    UpdateLook();
}

ZEKRESULT LComboBox::OnKeyDown(const RCPtr<LKeyParam>& key)
{
    return OpenOrCloseByKey(key);
}

void LComboBox::HandleHotKey(const RCPtr<LKeyParam>& key)
{
    HandleChildKey(key);
}

// ---------------------------------------------------------------------------
// Creation

ZEKRESULT LComboBox::ApplyCreateParams()
{
    const ZEKRESULT result = LDropDownControl::ApplyCreateParams();
    // Without the parameter the first row is selected. A negative value starts with no selection,
    // since Initialize skips indices outside the rows.
    mInitialSelectedIndex = 0;
    WString value;
    if (GetCreateParam(GetDescriptor(), u"INITIAL_SELECTED_INDEX", value)) {
        mInitialSelectedIndex = static_cast<std::int32_t>(value.ToInt());
    }
    return result;
}

ZEKRESULT LComboBox::Initialize()
{
    if (FAILED(LDropDownControl::Initialize())) {
        return E_FAIL;
    }
    mListBox = GetListBox();
    if (!mListBox) {
        return E_FAIL;
    }
    mComboHandler = new ComboHandler(this);
    const ConstRCPtr<LNotificationDistributor> list(mListBox.Get());
    mComboHandler->RegisterForNotification(&LComboBox::OnListVisibilityChange, list, u"NID_VISIBLITY_CONDITION_CHANGE");
    mComboHandler->RegisterForNotification(&LComboBox::OnItemActivated, list, u"NID_ITEM_ACTIVATED");
    // The text box is optional; without it the combo works from the list alone.
    if (const RCPtr<LTextBox> textBox = GetTextBox()) {
        const ConstRCPtr<LNotificationDistributor> text(textBox.Get());
        mComboHandler->RegisterForNotification(&LComboBox::OnTextBoxValidating, text, u"NID_TEXTBOX_VALIDATING");
        mComboHandler->RegisterForNotification(&LComboBox::OnTextBoxValidated, text, u"NID_TEXTBOX_VALIDATED");
        mComboHandler->RegisterForNotification(&LComboBox::OnTextBoxTextChange, text, u"NID_TEXTBOX_TEXT_CHANGE");
        mComboHandler->RegisterForNotification(&LComboBox::OnTextBoxFocusChange, text,
                                               u"NID_HAS_FOCUS_CONDITION_CHANGE");
    }
    mListBox->SetPopupMode(true);
    ShowDropDown(false);
    if (const ConstRCPtr<LStringTable> table = GetStringTable()) {
        mListBox->LoadItemsFromStringTable(table);
    }
    // This check must follow the loading of the string table, as the rows have to exist.
    // LControl's version of SetTextIfChanged bypasses the combo's own, so the initial choice
    // raises no NID_SELECTION_CHANGE.
    if (mInitialSelectedIndex >= 0 && mInitialSelectedIndex < mListBox->GetItemCount() &&
        mListBox->SelectRange(mInitialSelectedIndex, mInitialSelectedIndex, true) == mInitialSelectedIndex) {
        const ConstRCPtr<LRefCountedObject> data = mListBox->GetItemData(mInitialSelectedIndex);
        LControl::SetTextIfChanged(data ? data->ToString() : WString());
        mSelectedIndex = mInitialSelectedIndex;
    }
    return S_OK;
}

ZEKRESULT LComboBox::OnCreated()
{
    if (!mListBox) {
        return E_FAIL;
    }
    ShowDropDown(false);
    const RCPtr<LListBox> list = mListBox;
    const ConstRCPtr<LControlDescriptor>& descriptor = list->GetDescriptor();
    const ConstRCPtr<LLayoutDescriptor> skin = descriptor ? descriptor->GetLayout() : ConstRCPtr<LLayoutDescriptor>();
    // A limit of 0 in the skin counts as not given. A missing minimum width becomes the combo's
    // width without its fraction, so 150.6 gives 150; a minimum that the skin does give is kept.
    if (skin && (skin->xMinSize.absOffset == 0 || skin->xMaxSize.absOffset == 0)) {
        LayoutAxisLimit minimum;
        LayoutAxisLimit maximum;
        list->GetMinMaxSize(0, minimum, maximum);
        if (skin->xMinSize.absOffset == 0) {
            minimum.absOffset = std::trunc(GetRect().width);
        }
        list->SetMinMaxSize(0, minimum, maximum);
    }
    if (skin && (skin->yMinSize.absOffset == 0 || skin->yMaxSize.absOffset == 0)) {
        LayoutAxisLimit minimum;
        LayoutAxisLimit maximum;
        list->GetMinMaxSize(1, minimum, maximum);
        // Without a minimum height from the skin, the list stays at least one row high.
        if (skin->yMinSize.absOffset == 0) {
            minimum.relOffset = 0.0f;
            minimum.absOffset = list->GetRowHeight();
        }
        list->SetMinMaxSize(1, minimum, maximum);
    }
    LayoutAxisLimit minimum;
    LayoutAxisLimit maximum;
    list->GetMinMaxSize(1, minimum, maximum);
    if (maximum.absOffset > 0) {
        list->SnapHeightToRows();
    }
    return S_OK;
}

// ---------------------------------------------------------------------------
// The drop-down

bool LComboBox::IsDropDownShown() const
{
    // Being visible is not enough: a list with no width or height counts as closed.
    return mListBox && mListBox->IsVisible() && mListBox->GetRect().width > 0 && mListBox->GetRect().height > 0;
}

ZEKRESULT LComboBox::ShowDropDown(bool show)
{
    if (!mListBox) {
        return E_FAIL;
    }
    const RCPtr<LComboBox> self(this);
    const RCPtr<LListBox> list = mListBox;
    // Hiding ends here and leaves the focus alone. Without a parent there is no placement to
    // compute, so the list is shown where it is.
    if (!show || !GetParent()) {
        list->SetVisible(show);
        if (!show) {
            return S_OK;
        }
    } else {
        // Sent before the rows are counted, so a listener can still fill the list and have its
        // size taken into account.
        Distribute(LNotification::Create(u"NID_DROPDOWN_OPENING"));
        // Adds up the combo's top through its ancestors. A combo at 10 in a panel at 100, with a
        // client offset of 5 and scrolled by 30, comes to 10 + 5 - 30 + 100 = 85.
        double top = GetRect().y;
        for (ConstRCPtr<LControl> ancestor = GetParent(); ancestor; ancestor = ancestor->GetParent()) {
            top += ancestor->GetLookClientRect().y - ancestor->GetScrollOffset().y + ancestor->GetRect().y;
        }
        const ConstRCPtr<LRootWindow> rootWindow = GetRootWindow();
        const double rootHeight =
            rootWindow ? static_cast<double>(ConstCastRawPointer(rootWindow)->GetScreenClientRect().height) : 0.0;
        const double rows =
            static_cast<double>(static_cast<std::int64_t>(std::max(0, list->GetItemCount())) * list->GetRowHeight());
        const ConstRCPtr<LControlDescriptor>& descriptor = list->GetDescriptor();
        const double skinMax =
            descriptor && descriptor->GetLayout() ? descriptor->GetLayout()->yMaxSize.absOffset : 0.0;
        LayoutAxisLimit minimum;
        LayoutAxisLimit maximum;
        list->GetMinMaxSize(1, minimum, maximum);
        // A list without a layout passes 0 as its current limit, which switches off the rule that
        // goes by the skin maximum.
        const ListPlacement placement =
            PlaceList(top, GetRect().height, rootHeight, rows, skinMax, list->GetLayout() ? maximum.absOffset : 0.0);
        maximum.absOffset = placement.maxHeight;
        list->SetMinMaxSize(1, minimum, maximum);

        LayoutAxisPosition position;
        LayoutAxisValue size;
        list->GetPlacement(1, position, size);
        // Below, the list's top edge (anchor 0) sits on the combo's bottom (relative 1); above,
        // its bottom edge (anchor 1) sits on the combo's top (relative 0).
        position.anchor = placement.below ? 0.0f : 1.0f;
        position.referenceKind = kLayoutReferenceParent;
        position.referenceName = WString();
        position.relOffset = placement.below ? 1.0f : 0.0f;
        position.absOffset = 0.0;
        size.absOffset = placement.height;
        list->SetPlacement(1, position, size, false);
        list->SnapHeightToRows();

        const WString text = GetText();
        std::int32_t shown = -1;
        // The row is sought by the shown text, not by mSelectedIndex, so text set without a
        // selection is found too. The first exact match wins; otherwise row 0 is used.
        for (std::int32_t row = 0; row < list->GetItemCount() && shown < 0; ++row) {
            const ConstRCPtr<LRefCountedObject> data = list->GetItemData(row);
            if (data && data->ToString() == text) {
                shown = row;
            }
        }
        if (shown < 0 && list->GetItemCount() > 0) {
            shown = 0;
        }
        if (shown >= 0) {
            // The list is addressed directly, not through SetSelectedIndex, so opening changes
            // neither mSelectedIndex nor the text.
            list->SelectRange(shown, -1, true);
            list->EnsureVisible(shown);
        }
        // Shown only after placement, so the list does not appear at its old position or size.
        list->SetVisible(true);
        Detail::BringWindowToFront(*this);
    }
    // If the button is still down, the list takes over the mouse, so one drag can go from the
    // combo to a row. The press point is converted to list coordinates: (30, 12) with the list at
    // (0, 20) becomes (30, -8), outside the list.
    if (list->IsPopupMode() && (GetConditions() & kLeftDown) != 0) {
        const RectDouble& rect = list->GetRect();
        list->BeginCapture(LMouseButtonParam::kLeft, RoundToInt(mPressPoint.x - rect.x),
                           RoundToInt(mPressPoint.y - rect.y));
    }
    list->RequestFocus(true);
    return S_OK;
}

// ---------------------------------------------------------------------------
// Notifications

ZEKRESULT LComboBox::OnListVisibilityChange(const ConstRCPtr<LNotificationDistributor>&,
                                            const ConstRCPtr<LNotification>&)
{
    UpdateLook();
    return S_OK;
}

ZEKRESULT LComboBox::OnItemActivated(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    const RCPtr<LComboBox> self(this);
    const std::int32_t row = mListBox ? mListBox->GetCurrentRow() : -1;
    // A current row past the end is turned into -1, and SetSelectedIndex treats a negative row as
    // no selection.
    SetSelectedIndex(mListBox && row < mListBox->GetItemCount() ? row : -1);
    return 1;
}

ZEKRESULT LComboBox::OnTextBoxValidating(const ConstRCPtr<LNotificationDistributor>&,
                                         const ConstRCPtr<LNotification>& notificationRCPtr)
{
    Distribute(
        LNotification::Create(u"NID_TEXTBOX_VALIDATING", notificationRCPtr ? notificationRCPtr->GetData() : nullptr));
    return S_OK;
}

ZEKRESULT LComboBox::OnTextBoxValidated(const ConstRCPtr<LNotificationDistributor>&,
                                        const ConstRCPtr<LNotification>& notificationRCPtr)
{
    const RCPtr<LComboBox> self(this);
    const auto data = notificationRCPtr ? notificationRCPtr->GetData() : nullptr;
    // The typed text is selected, or added, before the notification is passed on, so listeners
    // already see the new selection. Data of another type is passed on without selecting.
    if (const auto params = ConstRCPtr<LTextValidationParams>::DynamicCast(data)) {
        SelectTypedText(params->GetText());
    }
    Distribute(LNotification::Create(u"NID_TEXTBOX_VALIDATED", data));
    return S_OK;
}

ZEKRESULT LComboBox::OnTextBoxTextChange(const ConstRCPtr<LNotificationDistributor>&,
                                         const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // Typing is only passed on; the selection does not follow until the text is validated.
    Distribute(
        LNotification::Create(u"NID_TEXTBOX_TEXT_CHANGE", notificationRCPtr ? notificationRCPtr->GetData() : nullptr));
    return S_OK;
}

ZEKRESULT LComboBox::OnTextBoxFocusChange(const ConstRCPtr<LNotificationDistributor>&,
                                          const ConstRCPtr<LNotification>& notificationRCPtr)
{
    const auto params =
        notificationRCPtr ? ConstRCPtr<LConditionsParam>::DynamicCast(notificationRCPtr->GetData()) : nullptr;
    // Only gaining the focus closes the list; repeated reports while the text box keeps the focus
    // do nothing.
    if (params && (params->GetConditions() & kHasFocus) != 0 && (params->GetPreviousConditions() & kHasFocus) == 0) {
        const RCPtr<LComboBox> self(this);
        ShowDropDown(false);
    }
    return S_OK;
}

} // namespace ZEK
