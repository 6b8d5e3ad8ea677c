// A tree shown as a list: a checked list whose rows also know their parent
// row. The rows stand in depth-first order (every row is followed directly by
// all its descendants), each row control is indented by its row's depth, and
// the row's check box is its expand and collapse switch: a checked row is
// expanded, and a row is shown only while every one of its ancestors is
// checked. Rows without children show a disabled check box.
//
// Rows are added and removed with the list's row operations; a new row takes
// its place as a sibling of the row it is inserted before (a top-level row at
// the end), and ReparentItem moves a row with its whole subtree under another
// row. Removing a row removes its subtree.
#pragma once

#include "ZEKFramework/Controls/CheckedListBox.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <vector>

namespace ZEK {

class LButton;

// A row control of the tree: a checked list row moved right by its depth.
class LTreeViewItem : public LCheckedListBoxItem {
public:
    LTreeViewItem(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LTreeViewItem(const WString& name = WString());
    ~LTreeViewItem() override;

    ZEKRESULT Initialize() override;
    // Places the row level check-box widths right of where its layout puts
    // it: 0, 1 when it already is there, E_FAIL without a check box.
    virtual ZEKRESULT SetIndentLevel(std::uint32_t level);
};

class LTreeView : public LCheckedListBox {
public:
    using TreeHandler = LNotificationHandler<LTreeView>;

    // A row of the tree as the checked list keeps it, with its parent row
    // (-1 for a top-level row).
    struct TreeItemInfo : LCheckedListBox::ItemInfo {
        std::int32_t parent = -1;
    };

    LTreeView(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LTreeView(const WString& name = WString());
    ~LTreeView() override;

    // The tree's bindings (its rows' check boxes) first, then the checked
    // list's.
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;
    const RCPtr<TreeHandler>& GetNotificationHandler() const { return mTreeHandler; }

    ZEKRESULT Initialize() override;

    // --- Records ------------------------------------------------------------
    // The row with its subtree, each row removed on its own (last first), so
    // the selection count, anchor and current row stay right: the new count,
    // or E_INVALIDARG out of range.
    std::int32_t RemoveItem(std::int32_t row) override;
    // A tree is not sorted: false, nothing changes.
    bool SortAllItems() override;
    // E_NOTIMPL, nothing changes (sorting would break the tree's order).
    ZEKRESULT SortItems(std::int32_t first, std::int32_t count) override;
    // Exchanges two records whole, parent indexes included; 0, E_INVALIDARG
    // out of range. The caller keeps the tree's order.
    ZEKRESULT SwapItems(std::int32_t a, std::int32_t b) override;
    // A new record before row: a sibling of the row there (its parent's
    // child), or a top-level row at the end. Later parent indexes are
    // renumbered; the new row is hidden when an ancestor is collapsed.
    // E_INVALIDARG outside 0..count.
    ZEKRESULT InsertItemRecord(std::int32_t row) override;
    // Removes the record and its whole subtree, renumbering the parent
    // indexes of the records after them; 0, E_INVALIDARG out of range.
    ZEKRESULT EraseItemRecord(std::int32_t row) override;

    // --- Row controls ---------------------------------------------------------
    // The checked list's row control, its check box bound to the tree.
    ZEKRESULT CreateRowControl() override;
    // The checked list's refresh; then the check box is enabled only for a
    // row with children and the row is indented by its depth.
    ZEKRESULT RefreshRow(std::int32_t row, std::int32_t& controlIndex) override;
    using LListBox::RefreshRow;
    // Hidden (collapsed) rows cannot be selected by keys or activated.
    bool IsRowSelectable(std::int32_t row) const override;
    // Right expands and Left collapses the current row when it has
    // children; other keys as the list.
    ZEKRESULT OnKeyDown(const RCPtr<LKeyParam>& key) override;
    void SetCheckBoxAutoValue(bool on) override;

    // --- The tree -------------------------------------------------------------
    // Moves the item with its whole subtree to be the last child of
    // newParent (-1: the last top-level row), expands the new parent and
    // returns the item's new index. The item's index unchanged when it is
    // row 0 or already a child of newParent. E_INVALIDARG, nothing changed,
    // for an index out of range, or a new parent that is the item itself or
    // one of its descendants.
    virtual std::int32_t ReparentItem(std::int32_t item, std::int32_t newParent);
    // -1 for a top-level row or out of range.
    virtual std::int32_t GetItemParent(std::int32_t row) const;
    // The number of ancestors; 0 out of range.
    virtual std::int32_t GetItemDepth(std::int32_t row) const;
    // The records right after the row that are deeper than it; 0 out of
    // range.
    virtual std::int32_t GetDescendantCount(std::int32_t row) const;
    // A copy of the row's record with its parent; throws "Out of Range"
    // outside the rows.
    virtual TreeItemInfo GetTreeItemInfo(std::int32_t row) const;
    // Hides every descendant of the row with a collapsed ancestor and shows
    // the others; nothing out of range.
    virtual void UpdateDescendantVisibility(std::int32_t row);

    // Whether ancestor is on the row's parent chain (the row itself not);
    // false out of range.
    bool IsAncestorItem(std::int32_t ancestor, std::int32_t row) const;
    // Expands the row: through its check box when a row control shows it,
    // as a click would (the row is selected and the change reported), else
    // directly, without a report.
    void ExpandItem(std::int32_t row);
    // The row control at a position as a tree row; empty out of range.
    RCPtr<LTreeViewItem> GetTreeRow(std::int32_t position) const;

    ZEKRESULT OnTreeCheckBoxValueChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnTreeCheckBoxClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                  const ConstRCPtr<LNotification>& notificationRCPtr);

private:
    // Binds the check box's notification of the current auto-value mode to
    // the tree instead of the checked list.
    void BindCheckBox(LButton& checkBox);
    // Sets the row's expanded state as a click on its check box would; false
    // when no row control shows the row or its check box is not bound.
    bool ToggleThroughCheckBox(std::int32_t row, bool expanded);
    // Expands or collapses without a report.
    void SetExpandedQuietly(std::int32_t row, bool expanded);
    ZEKRESULT ReportCheckBox(const ConstRCPtr<LNotificationDistributor>& distributor, bool count, const WChar* id);
    // Whether every ancestor of the row is expanded.
    bool AncestorsExpanded(std::int32_t row) const;
    // GetDescendantCount(row) > 0, read from the next row alone.
    bool HasDescendants(std::int32_t row) const;

    RCPtr<TreeHandler> mTreeHandler;
    // The parent index of each record, beside the checked list's records.
    std::vector<std::int32_t> mParents;
    bool mRefreshing = false;
};

using TreeViewRCPtr = RCPtr<LTreeView>;
using ConstTreeViewRCPtr = ConstRCPtr<LTreeView>;

} // namespace ZEK
