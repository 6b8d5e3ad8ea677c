#include "ZEKFramework/Controls/TreeView.h"

#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/System/KeyCode.h"
#include "ZEKFramework/System/VirtualKeys.h"
#include "ZEKFramework/Utilities/FlagScope.h"

#include <string>
#include <utility>

namespace ZEK {

namespace {

constexpr const WChar* kTreeCheckBoxName = u"checkBox";

} // namespace

// ---------------------------------------------------------------------------
// The row control

LTreeViewItem::LTreeViewItem(const ConstRCPtr<LControl>& parent, const WString& name)
    : LCheckedListBoxItem(parent, name)
{
}

LTreeViewItem::LTreeViewItem(const WString& name) : LTreeViewItem(nullptr, name) {}

LTreeViewItem::~LTreeViewItem() = default;

ZEKRESULT LTreeViewItem::Initialize()
{
    return LCheckedListBoxItem::Initialize();
}

ZEKRESULT LTreeViewItem::SetIndentLevel(std::uint32_t level)
{
    const RCPtr<LControl> checkBox = GetChild(WString(kTreeCheckBoxName));
    LayoutAxisPosition position;
    LayoutAxisValue size;
    if (!checkBox || FAILED(GetPlacement(0, position, size))) {
        return E_FAIL;
    }
    const double offset = static_cast<double>(level) * checkBox->GetRect().width;
    if (position.absOffset == offset) {
        return 1;
    }
    position.absOffset = offset;
    return SetPlacement(0, position, size);
}

// ---------------------------------------------------------------------------
// The tree

LTreeView::LTreeView(const ConstRCPtr<LControl>& parent, const WString& name) : LCheckedListBox(parent, name) {}

LTreeView::LTreeView(const WString& name) : LTreeView(nullptr, name) {}

LTreeView::~LTreeView()
{
    mParents.clear();
    mTreeHandler = nullptr;
}

void LTreeView::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                    const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (mTreeHandler && IsCreated() && mTreeHandler->HandleNotification(distributorRCPtr, notificationRCPtr)) {
        return;
    }
    LCheckedListBox::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LTreeView::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                               NotificationID id)
{
    if (mTreeHandler) {
        mTreeHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LCheckedListBox::UnregisterForNotification(distributorRCPtr, id);
}

ZEKRESULT LTreeView::Initialize()
{
    // The handler first: the list's Initialize may already make row
    // controls, whose check boxes bind to it.
    mTreeHandler = new TreeHandler(this);
    return LCheckedListBox::Initialize();
}

// ---------------------------------------------------------------------------
// Records

std::int32_t LTreeView::GetItemParent(std::int32_t row) const
{
    if (row < 0 || row >= static_cast<std::int32_t>(mParents.size())) {
        return -1;
    }
    return mParents[static_cast<std::size_t>(row)];
}

std::int32_t LTreeView::GetItemDepth(std::int32_t row) const
{
    std::int32_t depth = 0;
    // Parents stand before their children, so the chain ends.
    for (std::int32_t parent = GetItemParent(row); parent >= 0 && parent < row; parent = GetItemParent(parent)) {
        ++depth;
        row = parent;
    }
    return depth;
}

std::int32_t LTreeView::GetDescendantCount(std::int32_t row) const
{
    const std::int32_t count = static_cast<std::int32_t>(mParents.size());
    if (row < 0 || row >= count) {
        return 0;
    }
    const std::int32_t depth = GetItemDepth(row);
    std::int32_t last = row + 1;
    while (last < count && GetItemDepth(last) > depth) {
        ++last;
    }
    return last - row - 1;
}

bool LTreeView::HasDescendants(std::int32_t row) const
{
    const std::int32_t count = static_cast<std::int32_t>(mParents.size());
    return row >= 0 && row + 1 < count && GetItemDepth(row + 1) > GetItemDepth(row);
}

bool LTreeView::IsAncestorItem(std::int32_t ancestor, std::int32_t row) const
{
    const std::int32_t count = static_cast<std::int32_t>(mParents.size());
    if (ancestor < 0 || ancestor >= count || row < 0 || row >= count) {
        return false;
    }
    for (std::int32_t parent = GetItemParent(row); parent >= 0 && parent < row; parent = GetItemParent(parent)) {
        if (parent == ancestor) {
            return true;
        }
        row = parent;
    }
    return false;
}

bool LTreeView::AncestorsExpanded(std::int32_t row) const
{
    for (std::int32_t parent = GetItemParent(row); parent >= 0 && parent < row; parent = GetItemParent(parent)) {
        if (!IsItemChecked(parent)) {
            return false;
        }
        row = parent;
    }
    return true;
}

LTreeView::TreeItemInfo LTreeView::GetTreeItemInfo(std::int32_t row) const
{
    if (row < 0 || row >= GetItemCount()) {
        ThrowOutOfRange(ExceptionText("Out of Range",
                                      {"row " + std::to_string(row) + " of " + std::to_string(GetItemCount())},
                                      "ZEK::LTreeView::GetTreeItemInfo")
                            .c_str());
    }
    TreeItemInfo info;
    static_cast<LCheckedListBox::ItemInfo&>(info) = const_cast<LTreeView*>(this)->GetCheckedRecord(row);
    info.parent = mParents[static_cast<std::size_t>(row)];
    return info;
}

ZEKRESULT LTreeView::InsertItemRecord(std::int32_t row)
{
    const std::int32_t count = GetItemCount();
    if (row < 0 || row > count) {
        return E_INVALIDARG;
    }
    const ZEKRESULT result = LCheckedListBox::InsertItemRecord(row);
    if (FAILED(result)) {
        return result;
    }
    // The new row joins the parent of the row it goes before, so that row's
    // earlier siblings and their subtrees stay before it; at the end it is
    // a top-level row.
    const std::int32_t parent = row < count ? mParents[static_cast<std::size_t>(row)] : -1;
    for (std::int32_t& p : mParents) {
        if (p >= row) {
            ++p;
        }
    }
    mParents.insert(mParents.begin() + row, parent);
    GetCheckedRecord(row).hidden = !AncestorsExpanded(row);
    ForgetHiddenRows();
    return S_OK;
}

ZEKRESULT LTreeView::EraseItemRecord(std::int32_t row)
{
    const std::int32_t count = GetItemCount();
    if (row < 0 || row >= count) {
        return E_INVALIDARG;
    }
    // The row and every record whose parent goes (parents stand first).
    std::vector<bool> removed(static_cast<std::size_t>(count), false);
    removed[static_cast<std::size_t>(row)] = true;
    for (std::int32_t i = row + 1; i < count; ++i) {
        const std::int32_t parent = mParents[static_cast<std::size_t>(i)];
        removed[static_cast<std::size_t>(i)] = parent >= row && parent < i && removed[static_cast<std::size_t>(parent)];
    }
    std::vector<std::int32_t> newIndex(static_cast<std::size_t>(count), -1);
    std::int32_t next = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        if (!removed[static_cast<std::size_t>(i)]) {
            newIndex[static_cast<std::size_t>(i)] = next++;
        }
    }
    for (std::int32_t i = count; i-- > row;) {
        if (removed[static_cast<std::size_t>(i)]) {
            LCheckedListBox::EraseItemRecord(i);
            mParents.erase(mParents.begin() + i);
        }
    }
    for (std::int32_t& parent : mParents) {
        if (parent >= 0) {
            parent = newIndex[static_cast<std::size_t>(parent)];
        }
    }
    return S_OK;
}

ZEKRESULT LTreeView::SwapItems(std::int32_t a, std::int32_t b)
{
    const ZEKRESULT result = LCheckedListBox::SwapItems(a, b);
    if (result == S_OK && a != b) {
        std::swap(mParents[static_cast<std::size_t>(a)], mParents[static_cast<std::size_t>(b)]);
    }
    return result;
}

std::int32_t LTreeView::RemoveItem(std::int32_t row)
{
    if (row < 0 || row >= GetItemCount()) {
        return E_INVALIDARG;
    }
    const RCPtr<LTreeView> self(this);
    // The last row of a subtree has no children: removing the subtree from
    // its end removes one row at a time, which the list's selection
    // bookkeeping follows.
    for (std::int32_t last = row + GetDescendantCount(row); last > row; --last) {
        LCheckedListBox::RemoveItem(last);
    }
    return LCheckedListBox::RemoveItem(row);
}

bool LTreeView::SortAllItems()
{
    return false;
}

ZEKRESULT LTreeView::SortItems(std::int32_t, std::int32_t)
{
    return E_NOTIMPL;
}

// ---------------------------------------------------------------------------
// Visibility and expansion

void LTreeView::UpdateDescendantVisibility(std::int32_t row)
{
    const std::int32_t count = GetItemCount();
    if (row < 0 || row >= count) {
        return;
    }
    const RCPtr<LTreeView> self(this);
    for (std::int32_t i = row + 1; i < GetItemCount() && IsAncestorItem(row, i); ++i) {
        SetItemHidden(i, !AncestorsExpanded(i));
    }
}

bool LTreeView::ToggleThroughCheckBox(std::int32_t row, bool expanded)
{
    if (!GetCheckBoxAutoValue()) {
        return false;
    }
    const RCPtr<LCheckedListBoxItem> control = GetRowControl(GetControlIndexOfRow(row));
    const RCPtr<LButton> checkBox = control ? control->GetCheckBox() : nullptr;
    if (!checkBox || !mTreeHandler->FindNotificationHandler(static_cast<LNotificationDistributor*>(checkBox.Get()),
                                                            u"NID_VALUE_CHANGE")) {
        return false;
    }
    if (IsItemChecked(row) == expanded) {
        return true;
    }
    if (checkBox->IsOn() == expanded) {
        // The check box does not show the record yet: no change would come.
        return false;
    }
    checkBox->SetNormalizedValue(expanded ? 1.0 : 0.0);
    return true;
}

void LTreeView::SetExpandedQuietly(std::int32_t row, bool expanded)
{
    const RCPtr<LTreeView> self(this);
    SetItemChecked(row, expanded);
    UpdateDescendantVisibility(row);
    // Rows below may be shown while the row itself is above the view.
    LayoutRowsFrom(row);
    UpdateClientExtent();
}

void LTreeView::ExpandItem(std::int32_t row)
{
    if (row < 0 || row >= GetItemCount()) {
        return;
    }
    if (!ToggleThroughCheckBox(row, true)) {
        SetExpandedQuietly(row, true);
    }
}

ZEKRESULT LTreeView::ReportCheckBox(const ConstRCPtr<LNotificationDistributor>& distributor, bool count,
                                    const WChar* id)
{
    const auto* checkBox = dynamic_cast<const LButton*>(distributor.Get());
    if (mRefreshing || !checkBox) {
        return 1;
    }
    const std::int32_t row = GetRowOfControl(checkBox->GetParent());
    if (row < 0 || row >= GetItemCount()) {
        return 1;
    }
    const RCPtr<LTreeView> self(this);
    const double value = checkBox->GetNormalizedValue();
    const ConstRCPtr<LIndexedDataWithValueParam> param(new LIndexedDataWithValueParam(row, nullptr, value));
    if (count) {
        SetItemChecked(row, value >= 0.5);
    } else {
        GetCheckedRecord(row).checked = value >= 0.5;
    }
    UpdateDescendantVisibility(row);
    LayoutRowsFrom(row);
    UpdateClientExtent();
    SelectRange(row, row, true);
    Distribute(LNotification::Create(id, param));
    return 1;
}

ZEKRESULT LTreeView::OnTreeCheckBoxValueChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                               const ConstRCPtr<LNotification>&)
{
    return ReportCheckBox(distributorRCPtr, true, u"NID_ITEM_CHECK_CHANGE");
}

ZEKRESULT LTreeView::OnTreeCheckBoxClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                         const ConstRCPtr<LNotification>&)
{
    return ReportCheckBox(distributorRCPtr, false, u"NID_ITEM_CHECKBOX_CLICKED");
}

// ---------------------------------------------------------------------------
// Moving subtrees

std::int32_t LTreeView::ReparentItem(std::int32_t item, std::int32_t newParent)
{
    const std::int32_t count = GetItemCount();
    if (item < 0 || item >= count || newParent < -1 || newParent >= count || newParent == item ||
        IsAncestorItem(item, newParent)) {
        return E_INVALIDARG;
    }
    if (item == 0 || mParents[static_cast<std::size_t>(item)] == newParent) {
        return item;
    }
    const RCPtr<LTreeView> self(this);
    const std::int32_t size = 1 + GetDescendantCount(item);
    // The subtree goes before dest (an index of the present order outside
    // the subtree): after the new parent's subtree, or at the end.
    const std::int32_t dest = newParent < 0 ? count : newParent + 1 + GetDescendantCount(newParent);
    std::vector<std::int32_t> order; // new position -> old index
    order.reserve(static_cast<std::size_t>(count));
    const auto append = [&order](std::int32_t from, std::int32_t to) {
        for (std::int32_t i = from; i < to; ++i) {
            order.push_back(i);
        }
    };
    if (dest <= item) {
        append(0, dest);
        append(item, item + size);
        append(dest, item);
        append(item + size, count);
    } else {
        append(0, item);
        append(item + size, dest);
        append(item, item + size);
        append(dest, count);
    }
    std::vector<std::int32_t> newIndex(static_cast<std::size_t>(count));
    for (std::int32_t j = 0; j < count; ++j) {
        newIndex[static_cast<std::size_t>(order[static_cast<std::size_t>(j)])] = j;
    }
    std::vector<LCheckedListBox::ItemInfo> records;
    records.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        records.push_back(GetCheckedRecord(i));
    }
    const std::vector<std::int32_t> parents = mParents;
    for (std::int32_t j = 0; j < count; ++j) {
        const std::int32_t old = order[static_cast<std::size_t>(j)];
        GetCheckedRecord(j) = records[static_cast<std::size_t>(old)];
        const std::int32_t parent = old == item ? newParent : parents[static_cast<std::size_t>(old)];
        mParents[static_cast<std::size_t>(j)] = parent < 0 ? -1 : newIndex[static_cast<std::size_t>(parent)];
    }
    const std::int32_t moved = newIndex[static_cast<std::size_t>(item)];
    // The row controls show the new order before the new parent's check box
    // is used; every shown row may have changed.
    LayoutRowsFrom(0);
    if (newParent >= 0) {
        const std::int32_t parent = newIndex[static_cast<std::size_t>(newParent)];
        ExpandItem(parent);
        UpdateDescendantVisibility(parent);
    } else {
        SetItemHidden(moved, false);
        UpdateDescendantVisibility(moved);
    }
    LayoutRowsFrom(0);
    UpdateClientExtent();
    return moved;
}

// ---------------------------------------------------------------------------
// Row controls

RCPtr<LTreeViewItem> LTreeView::GetTreeRow(std::int32_t position) const
{
    return RCPtr<LTreeViewItem>(dynamic_cast<LTreeViewItem*>(GetItemControl(position).Get()));
}

void LTreeView::BindCheckBox(LButton& checkBox)
{
    const ConstRCPtr<LNotificationDistributor> distributor(&checkBox);
    const bool autoValue = GetCheckBoxAutoValue();
    const WChar* id = autoValue ? u"NID_VALUE_CHANGE" : u"NID_LEFT_CLICK";
    // The checked list bound it to itself: the tree takes it over.
    UnregisterForNotification(distributor, LNotification::RegisterNotificationID(id));
    if (autoValue) {
        mTreeHandler->RegisterForNotification(&LTreeView::OnTreeCheckBoxValueChange, distributor, id);
    } else {
        mTreeHandler->RegisterForNotification(&LTreeView::OnTreeCheckBoxClick, distributor, id);
    }
}

ZEKRESULT LTreeView::CreateRowControl()
{
    const ZEKRESULT result = LCheckedListBox::CreateRowControl();
    if (FAILED(result)) {
        return result;
    }
    const RCPtr<LCheckedListBoxItem> row = GetRowControl(GetItemControlCount() - 1);
    if (const RCPtr<LButton> checkBox = row ? row->GetCheckBox() : nullptr) {
        BindCheckBox(*checkBox);
        RefreshRow(GetRowOfControl(ConstRCPtr<LControl>(row.Get())));
    }
    return result;
}

void LTreeView::SetCheckBoxAutoValue(bool on)
{
    if (on == GetCheckBoxAutoValue()) {
        return;
    }
    LCheckedListBox::SetCheckBoxAutoValue(on);
    for (std::int32_t k = GetItemControlCount(); k-- > 0;) {
        const RCPtr<LCheckedListBoxItem> control = GetRowControl(k);
        if (const RCPtr<LButton> checkBox = control ? control->GetCheckBox() : nullptr) {
            BindCheckBox(*checkBox);
        }
    }
}

ZEKRESULT LTreeView::RefreshRow(std::int32_t row, std::int32_t& controlIndex)
{
    const RCPtr<LTreeView> self(this);
    const FlagScope refreshing(mRefreshing);
    const ZEKRESULT result = LCheckedListBox::RefreshRow(row, controlIndex);
    if (!FAILED(result) && controlIndex >= 0) {
        const RCPtr<LTreeViewItem> control = GetTreeRow(controlIndex);
        const RCPtr<LButton> checkBox = control ? control->GetCheckBox() : nullptr;
        if (checkBox && row < GetItemCount()) {
            checkBox->SetEnabled(HasDescendants(row));
        }
        if (control) {
            control->SetIndentLevel(static_cast<std::uint32_t>(GetItemDepth(row)));
        }
    }
    return result;
}

bool LTreeView::IsRowSelectable(std::int32_t row) const
{
    return row >= 0 && row < GetItemCount() && !IsItemHidden(row);
}

ZEKRESULT LTreeView::OnKeyDown(const RCPtr<LKeyParam>& key)
{
    if (key) {
        const std::uint32_t code = key->GetKeyCode().code;
        const bool right = code == KeyCode(VirtualKey::kRight, 0).code;
        const bool left = code == KeyCode(VirtualKey::kLeft, 0).code;
        const std::int32_t row = GetCurrentRow();
        if ((left || right) && row >= 0 && row < GetItemCount() && HasDescendants(row)) {
            if (IsItemChecked(row) != right && !ToggleThroughCheckBox(row, right)) {
                SetExpandedQuietly(row, right);
            }
            return S_OK;
        }
    }
    return LCheckedListBox::OnKeyDown(key);
}

} // namespace ZEK
