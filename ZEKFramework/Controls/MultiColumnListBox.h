// A sortable table built from ordinary controls: one list box per column
// (children "listboxNoScroll1", "listboxNoScroll2" ...) and, optionally, one
// header button per column ("buttonColumnHeader1" ...), all children of this
// panel. Every column holds the same rows; the cell (column c, row r) is row
// r of column c, and its content is the row's data object, whose text is
// shown.
//
// The table keeps the columns in step: a selection, the hover and the
// vertical scroll position of one column are mirrored to the others, a click
// on a header sorts all rows by that column (ascending first, then the other
// way at each click; case-insensitive and stable: rows with equal texts keep
// their order), and the columns' item notifications are raised again by the
// table with a (column, row) pair. The columns have no scroll bars of their
// own: they are docked vertically and the table, a scroll view, scrolls them
// by setting their scroll offsets. The headers are docked vertically too, so
// they stay on top while the rows scroll.
#pragma once

#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/Pair.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/ObjectBase/TaggableObject.h"
#include "ZEKFramework/Utilities/Storage/Array.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <vector>

namespace ZEK {

class LButton;
class LListBox;

class LMultiColumnListBox : public LPanel {
public:
    using TableHandler = LNotificationHandler<LMultiColumnListBox>;
    using DataArray = IArray<ConstRCPtr<LRefCountedObject>>;

    // The text of the forwarded item notifications' pair: the column.
    static WString SIndexToString(const int& index);
    // The data of the forwarded item notifications: (column, row), each -1
    // when not known.
    using CellParam = LPair<int, int, &LMultiColumnListBox::SIndexToString, LTaggableObject>;

    LMultiColumnListBox(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LMultiColumnListBox(const WString& name = WString());
    ~LMultiColumnListBox() override;

    // The table's own bindings first (once created); a binding whose handler
    // returns non-zero ends the delivery, otherwise the panel's receiver runs.
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;
    // The table's handler map (CAutoNotificationDisabler<LMultiColumnListBox>
    // reaches it by this name); empty before Initialize.
    const RCPtr<TableHandler>& GetNotificationHandler() const { return mTableHandler; }

    // --- Control-base operations ------------------------------------------
    // The columns follow the table's vertical scroll offset.
    ZEKRESULT UpdateRegion() override;
    // The bar scrolls the rows (wheel, drag, click): an edit in a column
    // ends first.
    void OnBarScrolling(std::int32_t axis) override;
    // The last column moved or changed size: the client extent follows.
    ZEKRESULT IsRegionOutdated(const ConstRCPtr<LControl>& child) const override;
    // The rows' area: the left and top of column 0, the table's width less
    // the vertical bar's, column 0's client height; zeros without columns.
    RectDouble GetLookClientRect() const override;
    // Collects the columns and headers, docks them vertically and registers
    // for their notifications.
    ZEKRESULT Initialize() override;
    // Focus of the columns, the scroll step, the column size limits and the
    // client extent. 0.
    ZEKRESULT OnCreated() override;

    // --- Rows and cells --------------------------------------------------------
    std::int32_t GetColumnCount() const { return static_cast<std::int32_t>(mColumns.size()); }
    std::int32_t GetHeaderCount() const { return static_cast<std::int32_t>(mHeaders.size()); }
    // The column's list box, the header's button; null out of range.
    RCPtr<LListBox> GetColumn(std::int32_t column) const;
    RCPtr<LButton> GetHeader(std::int32_t column) const;
    // Column 0's row count (0 without columns).
    std::int32_t GetRowCount() const;
    // The cell's data; empty when the column or the row is out of range.
    ConstRCPtr<LRefCountedObject> GetCellData(std::int32_t column, std::int32_t row) const;
    // The cell's text; empty out of range or without data.
    WString GetCellText(std::int32_t column, std::int32_t row) const;
    // The column's highest row whose text matches; -1 (also for a column out
    // of range).
    std::int32_t FindRow(const WString& text, std::int32_t column, bool caseSensitive) const;
    // Column 0's current row while it is a row, else -1.
    std::int32_t GetCurrentRow() const;
    // Column 0's selected rows, ascending; empty without columns.
    const Array<std::uint32_t>& GetSelectedRows();
    // Inserts a row with one data object per column before row (row may
    // equal the row count): the row, E_INVALIDARG for a row outside 0..count
    // or an array whose size is not the column count, or the first column's
    // failure.
    std::int32_t InsertRow(std::int32_t row, const DataArray& cells);
    // The new row count, E_INVALIDARG for a row out of range, or the first
    // column's failure.
    std::int32_t RemoveRow(std::int32_t row);
    // 1 when no column failed, 0 when one did (a flag, not a result code).
    std::int32_t RemoveAllRows();
    // Replaces a row's cells: 0, E_INVALIDARG for a row out of range or an
    // array whose size is not the column count.
    ZEKRESULT SetRowData(std::int32_t row, const DataArray& cells);
    // Every column grows with empty rows or loses rows from the end: the last
    // column's result, or the first column's failure.
    std::int32_t SetRowCount(std::int32_t count);
    // Selects first..last (last -1: first alone) in every column; the first
    // failure, else the last column's result.
    std::int32_t SelectRows(std::int32_t first, std::int32_t last, bool exclusive);
    ZEKRESULT SetRowAlternate(std::int32_t row, bool alternate);
    // The header button's text: 0, E_INVALIDARG when the column has no header.
    ZEKRESULT SetColumnHeaderText(std::int32_t column, const WString& text);
    // Sets the column's next sort direction and sorts by it: 0, E_INVALIDARG
    // for a column out of range.
    ZEKRESULT SetColumnSortAscending(std::int32_t column, bool ascending);
    // Sorts all rows by the texts of the column, ascending or descending as
    // the column's next direction says, which then turns round. Stable and
    // case-insensitive; the selection and each row's alternate flag move with
    // their rows; no notification. 0, E_INVALIDARG (nothing changes) for a
    // column out of range.
    ZEKRESULT PerformSort(std::int32_t column);
    // Whether the next sort by the column is ascending; false out of range.
    bool IsNextSortAscending(std::int32_t column) const;
    std::int32_t GetLastSortColumn() const { return mLastSortColumn; }
    std::int32_t GetHoveredRow() const { return mHoveredRow; }

protected:
    ZEKRESULT OnColumnHoverChanged(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                   const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnColumnSelectionChanged(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                       const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnColumnItemNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                       const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnColumnScrolled(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                               const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnColumnExtentChanged(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                    const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnHeaderClicked(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                              const ConstRCPtr<LNotification>& notificationRCPtr);

private:
    // The column (header) that is the distributor, searched from the last;
    // -1 when none.
    std::int32_t ColumnOf(const ConstRCPtr<LNotificationDistributor>& distributor) const;
    std::int32_t HeaderOf(const ConstRCPtr<LNotificationDistributor>& distributor) const;
    // Content size: the right edge of the last column by column 0's rows'
    // height; raises "NID_CLIENT_EXTENT_CHANGE" when it changed.
    void UpdateClientExtent();
    // Every column's vertical offset becomes y (horizontal offsets kept),
    // with the table's registration for column 0's scrolling muted.
    void ScrollColumnsTo(double y);
    // After a column changed its selection or scrolled on its own: the table
    // and every column take that column's vertical offset.
    void FollowColumn(std::int32_t column);
    void ApplyColumnSizeLimits();

    RCPtr<TableHandler> mTableHandler;
    std::vector<RCPtr<LListBox>> mColumns;
    std::vector<RCPtr<LButton>> mHeaders;
    std::vector<bool> mNextSortAscending;
    std::int32_t mHoveredRow = -1;
    std::int32_t mLastSortColumn = -1;
    // The vertical offset the columns were last brought to.
    double mColumnsOffsetY = 0.0;
    Array<std::uint32_t> mNoRows;
};

using MultiColumnListBoxRCPtr = RCPtr<LMultiColumnListBox>;
using ConstMultiColumnListBoxRCPtr = ConstRCPtr<LMultiColumnListBox>;

} // namespace ZEK
