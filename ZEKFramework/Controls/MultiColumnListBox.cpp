/*
 * Presents several list boxes side by side as one table: each list is a column, and a table row is
 * the items at one index across the lists. Initialize finds the lists and header buttons by
 * numbered names and registers for their notifications. The handlers then copy selection, hover
 * look and vertical offset from the list that changed to the others, and pass item events on with
 * column and row. Column 0 is the reference for row count, row height and content height. Sorting
 * reorders the lists together by the texts of one.
 */
#include "ZEKFramework/Controls/MultiColumnListBox.h"

#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/ObjectBase/Holder.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace ZEK {

namespace {

// Item events that need no mirroring between the columns. OnColumnItemNotification sends them on
// from the table under the same ID, with the cell added.
constexpr const WChar* kItemNotifications[] = {u"NID_ITEM_ACTIVATED", u"NID_ITEM_DOUBLE_CLICKED",
                                               u"NID_ITEM_RIGHT_CLICK", u"NID_ITEM_EDITED"};

// Docks the control's vertical placement: it keeps its place while the
// table scrolls vertically.
void DockVertically(LControl& control)
{
    LayoutAxisPosition position;
    LayoutAxisValue size;
    // SetPlacement takes position and size together with the docking flag, so the current values
    // are read first and written back unchanged. If they can't be read, the control stays
    // undocked.
    if (SUCCEEDED(control.GetPlacement(1, position, size))) {
        control.SetPlacement(1, position, size, true);
    }
}

// The default argument is evaluated at the call, so the exception carries the place in PerformSort
// that failed, not this helper.
[[noreturn]] void ThrowSortFailure(ZEKRESULT result, std::source_location where = std::source_location::current())
{
    ThrowFailedResult(
        ExceptionText("Failed Result", {FormatResultCode(result)}, "ZEK::LMultiColumnListBox::PerformSort", where));
}

} // namespace

WString LMultiColumnListBox::SIndexToString(const int& index)
{
    return WString::Format(u"%d", index);
}

LMultiColumnListBox::LMultiColumnListBox(const ConstRCPtr<LControl>& parent, const WString& name) : LPanel(parent, name)
{
}

LMultiColumnListBox::LMultiColumnListBox(const WString& name) : LMultiColumnListBox(nullptr, name) {}

LMultiColumnListBox::~LMultiColumnListBox()
{
    mNextSortAscending.clear();
    mHeaders.clear();
    mColumns.clear();
    mTableHandler = nullptr;
}

// ---------------------------------------------------------------------------
// Notifications

void LMultiColumnListBox::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                              const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // The table's own handlers come first. Only a handled notification with a result other than
    // S_OK stops here; the handlers in this class return S_OK, so the panel still sees what they
    // handled.
    if (mTableHandler && IsCreated()) {
        ZEKRESULT result = S_OK;
        if (mTableHandler->HandleNotification(distributorRCPtr, notificationRCPtr, &result) && result != S_OK) {
            return;
        }
    }
    LPanel::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

// Drops the table's handler for this distributor and ID as well as the panel's registration.
// PerformSort relies on this to stop OnColumnSelectionChanged during a sort.
ZEKRESULT LMultiColumnListBox::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                         NotificationID id)
{
    if (mTableHandler) {
        mTableHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LPanel::UnregisterForNotification(distributorRCPtr, id);
}

// Maps a sender to its column index by object identity, or -1 when it is none of the columns. The
// cast to the distributor base makes both sides pointers of the same type.
std::int32_t LMultiColumnListBox::ColumnOf(const ConstRCPtr<LNotificationDistributor>& distributor) const
{
    for (std::size_t c = mColumns.size(); c-- > 0;) {
        if (static_cast<const LNotificationDistributor*>(mColumns[c].Get()) == distributor.Get()) {
            return static_cast<std::int32_t>(c);
        }
    }
    return -1;
}

std::int32_t LMultiColumnListBox::HeaderOf(const ConstRCPtr<LNotificationDistributor>& distributor) const
{
    for (std::size_t c = mHeaders.size(); c-- > 0;) {
        if (static_cast<const LNotificationDistributor*>(mHeaders[c].Get()) == distributor.Get()) {
            return static_cast<std::int32_t>(c);
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Creation

ZEKRESULT LMultiColumnListBox::Initialize()
{
    // A failure here does not end the setup: the columns and headers are still collected, and the
    // failure is returned at the end.
    const ZEKRESULT result = LPanel::Initialize();
    mTableHandler = new TableHandler(this);
    const RCPtr<LMultiColumnListBox> self(this);
    for (std::int32_t n = 1;; ++n) {
        // Names count from 1 and the first gap ends the search: with listboxNoScroll1, 2 and 4 the
        // table has two columns. A child of another class counts as a gap too. The column index is
        // n - 1.
        const RCPtr<LListBox> column(dynamic_cast<LListBox*>(GetChild(WString::Format(u"listboxNoScroll%d", n)).Get()));
        if (!column) {
            break;
        }
        mColumns.push_back(column);
        const ConstRCPtr<LNotificationDistributor> distributor(column.Get());
        mTableHandler->RegisterForNotification(&LMultiColumnListBox::OnColumnHoverChanged, distributor,
                                               u"NID_ITEM_HOVER_CONDITION_CHANGE");
        mTableHandler->RegisterForNotification(&LMultiColumnListBox::OnColumnSelectionChanged, distributor,
                                               u"NID_SELECTION_CHANGE");
        for (const WChar* id : kItemNotifications) {
            mTableHandler->RegisterForNotification(&LMultiColumnListBox::OnColumnItemNotification, distributor, id);
        }
        // Only the first column reports scrolling and extent. The others are scrolled from code to
        // match it, so listening to them as well would handle one movement several times.
        if (n == 1) {
            mTableHandler->RegisterForNotification(&LMultiColumnListBox::OnColumnScrolled, distributor,
                                                   u"NID_SCROLL_OFFSET_CHANGE");
            mTableHandler->RegisterForNotification(&LMultiColumnListBox::OnColumnExtentChanged, distributor,
                                                   u"NID_CLIENT_EXTENT_CHANGE");
        }
        DockVertically(*column);
    }
    // Headers are counted separately, so there may be more or fewer of them than columns. They are
    // matched by index alone: buttonColumnHeader1 belongs to column 0.
    for (std::int32_t n = 1;; ++n) {
        const RCPtr<LButton> header(
            dynamic_cast<LButton*>(GetChild(WString::Format(u"buttonColumnHeader%d", n)).Get()));
        if (!header) {
            break;
        }
        mHeaders.push_back(header);
        mTableHandler->RegisterForNotification(&LMultiColumnListBox::OnHeaderClicked,
                                               ConstRCPtr<LNotificationDistributor>(header.Get()), u"NID_LEFT_CLICK");
        DockVertically(*header);
    }
    // One flag per column, indexed like mColumns. All start as true, so the first sort of any
    // column is ascending.
    mNextSortAscending.assign(mColumns.size(), true);
    SetAutoClientExtent(kAutoExtentOff, 0, 0);
    // A vertical step is one row of column 0. The height is set again in OnCreated and whenever
    // that column's extent changes.
    SetStepMode(kVertical, true, mColumns.empty() ? 0 : mColumns.front()->GetRowHeight());
    return FAILED(result) ? result : S_OK;
}

ZEKRESULT LMultiColumnListBox::OnCreated()
{
    LPanel::OnCreated();
    if (mColumns.empty()) {
        return S_OK;
    }
    const RCPtr<LMultiColumnListBox> self(this);
    // Only an editable column takes the focus; column 0 takes it for them
    // all when any column edits.
    bool anyEditable = false;
    // Visits the columns after the first: with three columns c is 2, then 1. Column 0 is not
    // asked, and its focus setting changes only when one of the others is editable.
    for (std::size_t c = mColumns.size(); c-- > 1;) {
        const bool editable = mColumns[c]->AreRowsEditable();
        anyEditable = anyEditable || editable;
        mColumns[c]->SetNotFocusable(!editable);
    }
    if (anyEditable) {
        mColumns.front()->SetNotFocusable(false);
    }
    SetStepMode(kVertical, true, mColumns.front()->GetRowHeight());
    UpdateBarRanges();
    ApplyColumnSizeLimits();
    UpdateClientExtent();
    return S_OK;
}

// Adjusts the limits in force wherever the skin's layout gives a zero absolute size; limits the
// layout does set are kept. Columns without a descriptor or layout are skipped.
void LMultiColumnListBox::ApplyColumnSizeLimits()
{
    // Against the skin's layout of each column, not the one in force now.
    for (const RCPtr<LListBox>& column : mColumns) {
        const ConstRCPtr<LControlDescriptor>& descriptor = column->GetDescriptor();
        const ConstRCPtr<LLayoutDescriptor> layout = descriptor ? descriptor->GetLayout() : nullptr;
        if (!layout) {
            continue;
        }
        LayoutAxisLimit minimum;
        LayoutAxisLimit maximum;
        if (SUCCEEDED(column->GetMinMaxSize(0, minimum, maximum)) && layout->xMaxSize.absOffset == 0) {
            maximum.relOffset = 0.0f;
            maximum.absOffset = 0.0;
            column->SetMinMaxSize(0, minimum, maximum);
        }
        if (SUCCEEDED(column->GetMinMaxSize(1, minimum, maximum))) {
            // A column with no minimum height of its own keeps room for one row: with a row height
            // of 20 the minimum offset becomes 20.
            if (layout->yMinSize.absOffset == 0) {
                minimum.absOffset = column->GetRowHeight();
            }
            if (layout->yMaxSize.absOffset == 0) {
                maximum.relOffset = 0.0f;
                maximum.absOffset = 0.0;
            }
            column->SetMinMaxSize(1, minimum, maximum);
        }
    }
}

// ---------------------------------------------------------------------------
// Regions and scrolling

RectDouble LMultiColumnListBox::GetLookClientRect() const
{
    // The rectangle is derived from column 0, so without columns it is empty.
    if (mColumns.empty()) {
        return RectDouble();
    }
    const LListBox& first = *mColumns.front();
    const RectDouble own = LControl::GetLookClientRect();
    // Origin and height come from column 0, which leaves the header area out. The width is the
    // table's own less the vertical bar, never below zero: 300 with a bar of 16 gives 284, while
    // 10 gives 0.
    return RectDouble(first.GetRect().x, first.GetRect().y, std::max(0.0, own.width - GetScrollBarSizes().x),
                      first.GetLookClientRect().height);
}

void LMultiColumnListBox::UpdateClientExtent()
{
    if (mColumns.empty()) {
        return;
    }
    // The content is as wide as the right edge of the last column and as high as the rows of
    // column 0. A last column at x 200 with width 100 gives 300.
    const RectDouble& last = mColumns.back()->GetRect();
    SetClientExtent(last.x + last.width, mColumns.front()->GetClientExtent().y);
}

ZEKRESULT LMultiColumnListBox::IsRegionOutdated(const ConstRCPtr<LControl>& child) const
{
    // The content width hangs on the last column's rectangle, so a query about that child is the
    // moment to recompute it. Child names count from 1, hence the column count is the number of
    // the last one.
    if (child && !mColumns.empty() &&
        child->GetName() == WString::Format(u"listboxNoScroll%d", static_cast<int>(mColumns.size()))) {
        // The query is const but the extent it refreshes is not, so the constness is cast away for
        // this one update.
        LMultiColumnListBox& self = const_cast<LMultiColumnListBox&>(*this);
        const RCPtr<LMultiColumnListBox> held(&self);
        self.UpdateClientExtent();
    }
    return 1;
}

void LMultiColumnListBox::ScrollColumnsTo(double y)
{
    // Recorded even when there are no columns to move.
    mColumnsOffsetY = y;
    if (mColumns.empty()) {
        return;
    }
    const RCPtr<LMultiColumnListBox> self(this);
    const ConstRCPtr<LNotificationDistributor> first(mColumns.front().Get());
    std::optional<CAutoNotificationDisabler<LMultiColumnListBox>> muted;
    // Scrolling column 0 below would otherwise run OnColumnScrolled, which sets the table's offset
    // again while the columns are still being moved. The optional keeps the notification off until
    // the function returns, and stays empty when no handler is registered.
    if (mTableHandler && mTableHandler->FindNotificationHandler(first.Get(), u"NID_SCROLL_OFFSET_CHANGE")) {
        muted.emplace(ConstRCPtr<LMultiColumnListBox>(this), first, u"NID_SCROLL_OFFSET_CHANGE");
    }
    for (const RCPtr<LListBox>& column : mColumns) {
        // Only the vertical offset is shared; each column keeps its horizontal one.
        column->SetScrollOffset(PointDouble(column->GetScrollOffset().x, y));
    }
}

ZEKRESULT LMultiColumnListBox::UpdateRegion()
{
    // The columns take the table's offset before the panel updates its own region, so both work
    // from the same position.
    ScrollColumnsTo(GetScrollOffset().y);
    const ZEKRESULT result = LPanel::UpdateRegion();
    // Every row control, the columns and the bar changed: the table is
    // redrawn as one area, not as the pieces each of them invalidated.
    Invalidate();
    return result;
}

// Vertical scrolling moves the rows from under an open cell editor, so the edit is ended first.
// Horizontal scrolling leaves it open.
void LMultiColumnListBox::OnBarScrolling(std::int32_t axis)
{
    if (axis != kVertical) {
        return;
    }
    // A copy: the commit may refill the table.
    const std::vector<RCPtr<LListBox>> columns = mColumns;
    for (const RCPtr<LListBox>& column : columns) {
        // Stops at the first column that reports an ended edit; the remaining columns are not
        // asked.
        if (column->EndRowEdit()) {
            break;
        }
    }
}

// Makes the whole table show the vertical position of one column. An index out of range, such as
// the -1 from ColumnOf, does nothing.
void LMultiColumnListBox::FollowColumn(std::int32_t column)
{
    if (column < 0 || column >= GetColumnCount()) {
        return;
    }
    const double y = mColumns[static_cast<std::size_t>(column)]->GetScrollOffset().y;
    // Two cases. With the table at 40 and the column at 60, the table is set to 60. With both at
    // 40, setting the table would change nothing, yet another column may stand at 20, so the
    // columns are scrolled directly.
    if (GetScrollOffset().y != y) {
        // UpdateRegion brings the columns along.
        SetScrollOffset(PointDouble(GetScrollOffset().x, y));
    } else {
        ScrollColumnsTo(y);
    }
}

ZEKRESULT LMultiColumnListBox::OnColumnScrolled(const ConstRCPtr<LNotificationDistributor>&,
                                                const ConstRCPtr<LNotification>&)
{
    if (mColumns.empty()) {
        return S_OK;
    }
    // The rows scrolled (keys, wheel, a row brought into view). The table's
    // horizontal offset is its own: the columns move sideways with it.
    const RCPtr<LMultiColumnListBox> self(this);
    // Column 0 moved by itself, so its vertical offset becomes the table's, and UpdateRegion then
    // hands it to the other columns.
    SetScrollOffset(PointDouble(GetScrollOffset().x, mColumns.front()->GetScrollOffset().y));
    return S_OK;
}

ZEKRESULT LMultiColumnListBox::OnColumnExtentChanged(const ConstRCPtr<LNotificationDistributor>&,
                                                     const ConstRCPtr<LNotification>&)
{
    if (mColumns.empty()) {
        return S_OK;
    }
    const RCPtr<LMultiColumnListBox> self(this);
    // Row height, bar ranges and content height all derive from column 0, so a change of its
    // extent refreshes the three together.
    SetStepMode(kVertical, true, mColumns.front()->GetRowHeight());
    UpdateBarRanges();
    UpdateClientExtent();
    return S_OK;
}

// ---------------------------------------------------------------------------
// Keeping the columns in step

ZEKRESULT LMultiColumnListBox::OnColumnSelectionChanged(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                        const ConstRCPtr<LNotification>&)
{
    // Keeps the table alive until the end, because the calls below may run listeners that release
    // the last outside reference. The other methods that hold self do so for the same reason.
    const RCPtr<LMultiColumnListBox> self(this);
    const std::int32_t source = ColumnOf(distributorRCPtr);
    if (source >= 0) {
        const LListBox& from = *mColumns[static_cast<std::size_t>(source)];
        // Compares row by row with the sender and touches only cells that differ, so columns
        // already in agreement are left alone. The number of rows is that of column 0.
        for (std::int32_t row = GetRowCount(); row-- > 0;) {
            const bool selected = from.IsItemSelected(row);
            for (std::size_t j = mColumns.size(); j-- > 0;) {
                LListBox& to = *mColumns[j];
                if (static_cast<std::int32_t>(j) == source || to.IsItemSelected(row) == selected) {
                    continue;
                }
                // Without this the target's own change would come back here with the target as
                // sender, while the mirroring is only half done.
                CAutoNotificationDisabler<LMultiColumnListBox> muted(ConstRCPtr<LMultiColumnListBox>(this),
                                                                     ConstRCPtr<LNotificationDistributor>(&to),
                                                                     u"NID_SELECTION_CHANGE");
                if (selected) {
                    // Added to the column's selection: the other selected rows
                    // stay, so a selection of several rows is mirrored whole.
                    to.SelectRange(row, -1, false);
                } else {
                    to.DeselectItem(row);
                }
            }
        }
        // Bringing a row into view in one column scrolled only that column:
        // all of them show what the sender shows.
        FollowColumn(source);
    }
    // Sent once, after the columns agree, so listeners of the table see a consistent selection. It
    // is also sent when the sender is not one of the columns.
    Distribute(LNotification::Create(u"NID_SELECTION_CHANGE"));
    return S_OK;
}

// Carries the hover look of one cell across its row. The notification holds the conditions before
// and after the change, and comparing the two decides what the other columns are told.
ZEKRESULT LMultiColumnListBox::OnColumnHoverChanged(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                    const ConstRCPtr<LNotification>& notificationRCPtr)
{
    const std::int32_t source = ColumnOf(distributorRCPtr);
    const auto param = notificationRCPtr ? ConstRCPtr<LItemConditionsParam>::DynamicCast(notificationRCPtr->GetData())
                                         : ConstRCPtr<LItemConditionsParam>();
    if (source < 0 || !param) {
        return S_OK;
    }
    const RCPtr<LMultiColumnListBox> self(this);
    const bool had = (param->GetPreviousConditions() & kHoverOrForced) != 0;
    const bool has = (param->GetConditions() & kHoverOrForced) != 0;
    const std::int32_t row = param->GetRow();
    const auto others = [this, source](auto&& apply) {
        for (std::size_t j = mColumns.size(); j-- > 0;) {
            if (static_cast<std::int32_t>(j) != source) {
                apply(*mColumns[j]);
            }
        }
    };
    // Hover gained under the pointer is passed on as hover, and hover lost clears it again.
    // Everything else, including hover gained without the pointer over the item, only copies the
    // look, and a negative look means there is none to copy.
    if (has && !had && param->IsPointerOver()) {
        others([row](LListBox& column) { column.SetRowHover(row, true); });
        mHoveredRow = row;
    } else if (had && !has) {
        others([row](LListBox& column) { column.SetRowHover(row, false); });
        // No row is hovered from here on, until another cell reports the pointer.
        mHoveredRow = -1;
    } else {
        const std::int32_t look = param->GetLook();
        if (look >= 0) {
            others([row, look](LListBox& column) { column.SetRowLook(row, static_cast<std::uint32_t>(look)); });
        }
    }
    return S_OK;
}

// Turns a list's item event into a table event. The ID stays the same and the data becomes a
// CellParam, with -1 for a column or row that can't be determined.
ZEKRESULT LMultiColumnListBox::OnColumnItemNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                        const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (!notificationRCPtr) {
        return S_OK;
    }
    const std::int32_t column = ColumnOf(distributorRCPtr);
    std::int32_t row = -1;
    const ConstRCPtr<LRefCountedObject>& data = notificationRCPtr->GetData();
    // The row comes from the integer the list sent or, when it sent no data at all, from its
    // current row. Data of any other type leaves the row at -1.
    if (const auto holder = ConstRCPtr<LHolder<int>>::DynamicCast(data)) {
        row = holder->GetValue();
    } else if (!data && column >= 0) {
        // The list reports activation and double clicks without the row:
        // it is the row the list just made current.
        const LListBox& list = *mColumns[static_cast<std::size_t>(column)];
        const std::int32_t current = list.GetCurrentRow();
        // The current row may lie outside the items, for example in an empty list, and is then
        // reported as -1.
        row = current >= 0 && current < list.GetItemCount() ? current : -1;
    }
    const RCPtr<LMultiColumnListBox> self(this);
    Distribute(
        LNotification::Create(notificationRCPtr->GetID(), ConstRCPtr<LRefCountedObject>(new CellParam(column, row))));
    return S_OK;
}

ZEKRESULT LMultiColumnListBox::OnHeaderClicked(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                               const ConstRCPtr<LNotification>&)
{
    const std::int32_t header = HeaderOf(distributorRCPtr);
    if (header >= 0) {
        // A header without a column of its own sorts nothing.
        PerformSort(header);
    }
    return S_OK;
}

// ---------------------------------------------------------------------------
// Rows and cells

RCPtr<LListBox> LMultiColumnListBox::GetColumn(std::int32_t column) const
{
    return column >= 0 && column < GetColumnCount() ? mColumns[static_cast<std::size_t>(column)] : RCPtr<LListBox>();
}

RCPtr<LButton> LMultiColumnListBox::GetHeader(std::int32_t column) const
{
    return column >= 0 && column < GetHeaderCount() ? mHeaders[static_cast<std::size_t>(column)] : RCPtr<LButton>();
}

// Column 0 speaks for the whole table, so the row operations must keep all columns at the same
// length.
std::int32_t LMultiColumnListBox::GetRowCount() const
{
    return mColumns.empty() ? 0 : mColumns.front()->GetItemCount();
}

ConstRCPtr<LRefCountedObject> LMultiColumnListBox::GetCellData(std::int32_t column, std::int32_t row) const
{
    const RCPtr<LListBox> list = GetColumn(column);
    return list ? list->GetItemData(row) : ConstRCPtr<LRefCountedObject>();
}

WString LMultiColumnListBox::GetCellText(std::int32_t column, std::int32_t row) const
{
    // Missing data, whether from a bad index or an empty cell, reads as empty text. PerformSort
    // sorts by this text.
    const ConstRCPtr<LRefCountedObject> data = GetCellData(column, row);
    return data ? data->ToString() : WString();
}

std::int32_t LMultiColumnListBox::FindRow(const WString& text, std::int32_t column, bool caseSensitive) const
{
    const RCPtr<LListBox> list = GetColumn(column);
    return list ? list->FindItem(text, caseSensitive) : -1;
}

std::int32_t LMultiColumnListBox::GetCurrentRow() const
{
    if (mColumns.empty()) {
        return -1;
    }
    const std::int32_t row = mColumns.front()->GetCurrentRow();
    return row >= 0 && row < GetRowCount() ? row : -1;
}

const Array<std::uint32_t>& LMultiColumnListBox::GetSelectedRows()
{
    // A reference is returned, so the case without columns needs an array that outlives the call.
    // Otherwise the reference is to column 0's own list and follows its later changes.
    return mColumns.empty() ? mNoRows : mColumns.front()->GetSelectedItems();
}

// Returns the row index, or a negative result code on failure, so callers test for a value below
// zero.
std::int32_t LMultiColumnListBox::InsertRow(std::int32_t row, const DataArray& cells)
{
    if (mColumns.empty()) {
        return E_FAIL;
    }
    // A row equal to the row count is allowed and appends. There must be exactly one cell per
    // column, in column order.
    if (row < 0 || row > GetRowCount() || cells.GetCount() != mColumns.size()) {
        return E_INVALIDARG;
    }
    const RCPtr<LMultiColumnListBox> self(this);
    std::int32_t result = row;
    // Runs from the last column to the first, so column 0 changes last: by the time it reports a
    // new extent, the other columns already have the row.
    for (std::size_t c = mColumns.size(); c-- > 0;) {
        result = mColumns[c]->InsertItem(row, *cells.GetAt(static_cast<std::uint32_t>(c)));
        if (result < 0) {
            return result;
        }
    }
    UpdateClientExtent();
    return result;
}

std::int32_t LMultiColumnListBox::RemoveRow(std::int32_t row)
{
    if (row < 0 || row >= GetRowCount()) {
        return E_INVALIDARG;
    }
    const RCPtr<LMultiColumnListBox> self(this);
    std::int32_t result = 0;
    for (std::size_t c = mColumns.size(); c-- > 0;) {
        result = mColumns[c]->RemoveItem(row);
        if (result < 0) {
            return result;
        }
    }
    // The content height is updated before the offset: removing rows may have moved column 0's
    // offset, and the table and the other columns then take it over.
    UpdateClientExtent();
    FollowColumn(0);
    return result;
}

// Returns 1 on success and 0 on failure, unlike the other row operations, which return result
// codes.
std::int32_t LMultiColumnListBox::RemoveAllRows()
{
    const RCPtr<LMultiColumnListBox> self(this);
    for (std::size_t c = mColumns.size(); c-- > 0;) {
        if (FAILED(mColumns[c]->RemoveAllItems())) {
            return 0;
        }
    }
    UpdateClientExtent();
    FollowColumn(0);
    return 1;
}

// Replaces the cells of an existing row. The number of rows stays as it is, so neither the extent
// nor the offset is touched.
ZEKRESULT LMultiColumnListBox::SetRowData(std::int32_t row, const DataArray& cells)
{
    if (row < 0 || row >= GetRowCount() || cells.GetCount() != mColumns.size()) {
        return E_INVALIDARG;
    }
    const RCPtr<LMultiColumnListBox> self(this);
    for (std::size_t c = mColumns.size(); c-- > 0;) {
        const ZEKRESULT result = mColumns[c]->SetItemData(row, *cells.GetAt(static_cast<std::uint32_t>(c)));
        if (FAILED(result)) {
            return result;
        }
    }
    return S_OK;
}

std::int32_t LMultiColumnListBox::SetRowCount(std::int32_t count)
{
    const RCPtr<LMultiColumnListBox> self(this);
    std::int32_t result = count;
    for (std::size_t c = mColumns.size(); c-- > 0;) {
        result = mColumns[c]->SetItemCount(count);
        // Any answer other than the requested count ends the loop and goes to the caller, who can
        // compare it with the count asked for.
        if (result != count) {
            return result;
        }
    }
    UpdateClientExtent();
    FollowColumn(0);
    return result;
}

std::int32_t LMultiColumnListBox::SelectRows(std::int32_t first, std::int32_t last, bool exclusive)
{
    const RCPtr<LMultiColumnListBox> self(this);
    // This is the result when the table has no columns. Otherwise it is the answer of column 0,
    // the last one asked, or the first negative one.
    std::int32_t result = E_FAIL;
    for (std::size_t c = mColumns.size(); c-- > 0;) {
        result = mColumns[c]->SelectRange(first, last, exclusive);
        if (result < 0) {
            return result;
        }
    }
    return result;
}

ZEKRESULT LMultiColumnListBox::SetRowAlternate(std::int32_t row, bool alternate)
{
    if (row < 0 || row >= GetRowCount()) {
        return E_INVALIDARG;
    }
    for (std::size_t c = mColumns.size(); c-- > 0;) {
        mColumns[c]->SetItemAlternate(row, alternate);
    }
    return S_OK;
}

ZEKRESULT LMultiColumnListBox::SetColumnHeaderText(std::int32_t column, const WString& text)
{
    const RCPtr<LButton> header = GetHeader(column);
    if (!header) {
        return E_INVALIDARG;
    }
    header->SetTextIfChanged(text);
    return S_OK;
}

bool LMultiColumnListBox::IsNextSortAscending(std::int32_t column) const
{
    return column >= 0 && column < GetColumnCount() && mNextSortAscending[static_cast<std::size_t>(column)];
}

ZEKRESULT LMultiColumnListBox::SetColumnSortAscending(std::int32_t column, bool ascending)
{
    if (column < 0 || column >= GetColumnCount()) {
        return E_INVALIDARG;
    }
    // PerformSort reads this flag as its direction and then flips it. After a successful call with
    // true, IsNextSortAscending gives false for the column.
    mNextSortAscending[static_cast<std::size_t>(column)] = ascending;
    return PerformSort(column);
}

// ---------------------------------------------------------------------------
// Sorting

ZEKRESULT LMultiColumnListBox::PerformSort(std::int32_t column)
{
    if (column < 0 || column >= GetColumnCount()) {
        return E_INVALIDARG;
    }
    const RCPtr<LMultiColumnListBox> self(this);
    const std::size_t key = static_cast<std::size_t>(column);
    const std::int32_t count = GetRowCount();
    const std::size_t n = static_cast<std::size_t>(count);

    // One row as it stood before the sort: source is its old index. After sorting,
    // records[k].source tells which old row belongs at position k.
    struct Record {
        std::int32_t source;
        WString text;
    };
    std::vector<Record> records;
    records.reserve(n);
    std::vector<bool> alternate(n);
    std::vector<bool> selected(n);
    for (std::int32_t row = 0; row < count; ++row) {
        records.push_back(Record{row, GetCellText(column, row)});
        // Alternate marks are read from column 0 and stored by old row index, so they can follow
        // their rows to the new positions.
        alternate[static_cast<std::size_t>(row)] = mColumns.front()->IsItemAlternate(row);
    }
    const Array<std::uint32_t>& selection = mColumns[key]->GetSelectedItems();
    for (std::uint32_t i = 0; i < selection.GetCount(); ++i) {
        // The arrays are sized by column 0. If the key column is longer, its extra rows may be
        // selected too, and their indices would lie past the end.
        if (*selection.GetAt(i) < n) {
            selected[*selection.GetAt(i)] = true;
        }
    }

    // The selection is rebuilt below: the columns' changes meanwhile are not
    // mirrored.
    const NotificationID selectionChange = LNotification::RegisterNotificationID(u"NID_SELECTION_CHANGE");
    // The handlers are removed rather than muted one call at a time, since the whole rebuild
    // consists of many selection changes. Until resume runs, OnColumnSelectionChanged neither
    // mirrors nor reports them.
    for (std::size_t c = mColumns.size(); c-- > 0;) {
        const ZEKRESULT result =
            UnregisterForNotification(ConstRCPtr<LNotificationDistributor>(mColumns[c].Get()), selectionChange);
        if (FAILED(result)) {
            ThrowSortFailure(result);
        }
    }
    // Registers the selection handler again. It goes on through the columns after a failure, so
    // the rest are reconnected, and returns the first failure met.
    const auto resume = [this]() {
        ZEKRESULT failure = S_OK;
        for (std::size_t c = mColumns.size(); c-- > 0;) {
            const ZEKRESULT result = mTableHandler->RegisterForNotification(
                &LMultiColumnListBox::OnColumnSelectionChanged, ConstRCPtr<LNotificationDistributor>(mColumns[c].Get()),
                u"NID_SELECTION_CHANGE");
            if (FAILED(result) && !FAILED(failure)) {
                failure = result;
            }
        }
        return failure;
    };

    // Anything thrown between here and the end must still pass through resume, or the columns
    // would no longer mirror their selection.
    try {
        for (std::size_t c = mColumns.size(); c-- > 0;) {
            // Cleared before the rows move, so no selection remains at an old position. It is put
            // back below from the recorded marks.
            mColumns[c]->DeselectAll();
        }

        // Stable: rows with equal texts keep their order, either way.
        const bool ascending = mNextSortAscending[key];
        std::stable_sort(records.begin(), records.end(), [ascending](const Record& a, const Record& b) {
            // Strings sharing one buffer are equal, so the comparison can be skipped. Equal has to
            // give false, as std::stable_sort needs a strict order.
            if (a.text.GetBuffer().Get() == b.text.GetBuffer().Get()) {
                return false;
            }
            const int order = a.text.Compare(b.text, false);
            // Descending tests for greater instead of negating the ascending test. The negation
            // would be true for equal texts, which is no valid order.
            return ascending ? order < 0 : order > 0;
        });
        mNextSortAscending[key] = !ascending;

        for (const RCPtr<LListBox>& list : mColumns) {
            // SwapItems can serve only a list that has all the rows the records refer to, so the
            // length is checked for each list.
            if (list->GetItemCount() == count) {
                // The records change places whole, in one pass of swaps:
                // where[r] is the position of the row that stood at r.
                std::vector<std::int32_t> where(n);
                // The inverse of where: at[p] is the old row now standing at position p. Both are
                // needed, because a swap also moves a row that is not yet in its place, and where
                // must be corrected for it.
                std::vector<std::int32_t> at(n);
                for (std::size_t r = 0; r < n; ++r) {
                    where[r] = at[r] = static_cast<std::int32_t>(r);
                }
                // Positions before k are final. With sources 2, 0, 1 and rows A, B, C: k = 0 swaps
                // 0 and 2, giving C, B, A; at k = 1 old row 0 is now at 2, so 1 and 2 are swapped,
                // giving C, A, B; at k = 2 the row is already in place.
                for (std::size_t k = 0; k < n; ++k) {
                    const std::int32_t from = where[static_cast<std::size_t>(records[k].source)];
                    if (from == static_cast<std::int32_t>(k)) {
                        continue;
                    }
                    list->SwapItems(static_cast<std::int32_t>(k), from);
                    std::swap(at[k], at[static_cast<std::size_t>(from)]);
                    where[static_cast<std::size_t>(at[k])] = static_cast<std::int32_t>(k);
                    where[static_cast<std::size_t>(at[static_cast<std::size_t>(from)])] = from;
                }
                // Laid out once, after the last swap, starting with the first row on view.
                list->LayoutRowsFrom(list->GetFirstShownRow());
            } else {
                // A column of another length (a skin fault): its rows that
                // exist take the data of theirs.
                std::vector<ConstRCPtr<LRefCountedObject>> data(n);
                // All the data is read before any is written. Writing in place would overwrite
                // rows that a later position still has to take from.
                for (std::size_t r = 0; r < n; ++r) {
                    data[r] = list->GetItemData(static_cast<std::int32_t>(r));
                }
                for (std::size_t r = n; r-- > 0;) {
                    list->SetItemData(static_cast<std::int32_t>(r), data[static_cast<std::size_t>(records[r].source)]);
                }
            }
        }

        // Marks belong to the row's content, not its position. With sources 2, 0, 1, a selection
        // on old row 2 ends up on row 0.
        for (std::size_t i = n; i-- > 0;) {
            const std::size_t source = static_cast<std::size_t>(records[i].source);
            const std::int32_t row = static_cast<std::int32_t>(i);
            for (const RCPtr<LListBox>& list : mColumns) {
                // Set only where it differs, so rows whose mark is already right are not touched.
                if (list->IsItemAlternate(row) != alternate[source]) {
                    list->SetItemAlternate(row, alternate[source]);
                }
            }
            if (selected[source]) {
                for (const RCPtr<LListBox>& list : mColumns) {
                    // Adds to the selection without clearing it, so several selected rows survive
                    // the sort. Every column is selected directly, because mirroring is still off.
                    list->SelectRange(row, -1, false);
                }
            }
        }
    } catch (...) {
        // The result is dropped here on purpose: the exception already on its way is the one the
        // caller gets.
        resume();
        throw;
    }
    // Outside the try block, so a failure to register again is thrown without running resume a
    // second time.
    const ZEKRESULT resumed = resume();
    if (FAILED(resumed)) {
        ThrowSortFailure(resumed);
    }
    // Reached only when the sort went through, so it names the last column sorted successfully.
    mLastSortColumn = column;
    // Selecting rows may have scrolled single columns; the table and the other columns return to
    // the offset of column 0.
    FollowColumn(0);
    return S_OK;
}

} // namespace ZEK
