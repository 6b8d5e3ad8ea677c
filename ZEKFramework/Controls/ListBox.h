// The list control: an ordered list of rows, each a record (ItemInfo) with a
// data object whose text is shown, a selection value and three flags.
//
// The list never makes one control per row. It clones a handful of row
// controls (LListBoxItem) from its child "templateItem", as many as fill its
// visible area ("ItemControl1", "ItemControl2" ...), stacks them from the top
// of its client area, docked, so they keep their places while the content
// scrolls, and pushes into row control k the k-th shown row from
// firstShownRow on. Scrolling moves by whole rows and only changes which
// records the row controls show. A skin without a template gives fixed rows
// instead: its children "item1", "item2" ...
//
// Selection lives in the records (value >= 0.5), not in the row controls, so
// it survives scrolling. A click selects one row; Shift+click selects the
// range from the anchor row to the clicked one, Ctrl+click adds or removes a
// row. Up and Down move the selection, the scroll keys go to the bars, Enter
// and a double click report the row. A popup list (menus, combo boxes)
// selects the row under the pointer and activates on release.
//
// Derived lists (checked list, tree view, multi-column list, popup menu)
// keep larger records: every operation here reaches the records only
// through GetItemCount, GetItemRecord, InsertItemRecord and EraseItemRecord.
#pragma once

#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/Controls/ListBoxItem.h"
#include "ZEKFramework/Controls/ScrollView.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/Array.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cstdint>
#include <vector>

namespace ZEK {

class LControlDescriptor;
class LStringTable;

// The parameter of the row-condition notifications: the row control's
// condition change, with the row it shows, its current look and whether the
// pointer is over it. Made on the heap (the base class's pool holds objects
// of the base's size only).
class LItemConditionsParam : public LConditionsParam {
public:
    LItemConditionsParam(std::uint32_t previousConditions, std::uint32_t conditions, const PointDouble& point,
                         std::int32_t row, std::int32_t look, bool pointerOver)
        : LConditionsParam(previousConditions, conditions, point), mRow(row), mLook(look), mPointerOver(pointerOver)
    {
    }
    static void* operator new(std::size_t size);
    static void operator delete(void* object) noexcept;

    std::int32_t GetRow() const { return mRow; }
    // The first look with a weight above 0; -1 when none.
    std::int32_t GetLook() const { return mLook; }
    bool IsPointerOver() const { return mPointerOver; }

private:
    std::int32_t mRow;
    std::int32_t mLook;
    bool mPointerOver;
};

class LListBox : public LScrollView {
public:
    using ItemInfo = ListBoxItemInfo;
    using ListHandler = LNotificationHandler<LListBox>;
    using DataArray = IArray<ConstRCPtr<LRefCountedObject>>;

    // The list's own looks.
    static constexpr std::uint32_t kLookNormal = 0;
    static constexpr std::uint32_t kLookDisabled = 1;
    static constexpr std::uint32_t kLookFocused = 2;
    // Row numbers a string table may name ("ITEM.n"): a larger n is ignored.
    static constexpr std::int32_t kMaxStringTableRow = 100000;

    LListBox(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LListBox(const WString& name = WString());
    ~LListBox() override;

    // The list's bindings (its row controls' notifications) first, then the
    // scroll view's.
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;
    const RCPtr<ListHandler>& GetNotificationHandler() const { return mListHandler; }

    // --- Operations derived lists override ---------------------------------
    virtual std::int32_t GetItemCount() const;
    // Grows with empty rows or removes rows from the end: count, or minus the
    // count reached when it could not be reached.
    virtual std::int32_t SetItemCount(std::int32_t count);
    // Each string becomes a row object; then SetItems.
    virtual ZEKRESULT SetItemsFromStrings(const WStringArray& strings);
    // The rows become exactly the array's entries: 0 or the first failure;
    // E_INVALIDARG for null.
    virtual ZEKRESULT SetItems(const DataArray* items);
    virtual bool AreRowsEditable() const { return mRowsEditable; }
    // The new count, or E_INVALIDARG for a row out of range.
    virtual std::int32_t RemoveItem(std::int32_t row);
    // 1 when already empty, E_FAIL when a record could not be erased, else 0.
    virtual ZEKRESULT RemoveAllItems();
    virtual bool SortAllItems();
    // Measures the template: extraRowWidth and rowHeight. 0.
    virtual ZEKRESULT AdoptTemplate(const ConstRCPtr<LControl>& templateControl);
    // Hook before "NID_SELECTION_CHANGE"; nothing here.
    virtual void OnSelectionChanged() {}
    // Hook of ActivateItem: whether to go on; true here.
    virtual bool OnItemActivating() { return true; }
    // The row a row control shows, -1 when it is not one of the list's.
    virtual std::int32_t GetRowOfControl(const ConstRCPtr<LControl>& control) const;
    // A list shown again makes the row controls its client area needs.
    bool SetVisible(bool visible) override;
    // 0, 1 when unchanged, E_INVALIDARG out of range.
    virtual ZEKRESULT SetItemHidden(std::int32_t row, bool hidden);
    // Clones one more row control from the template. A subclass runs this
    // first and then works on the new last row control. 0, or E_FAIL when no
    // row control could be made.
    virtual ZEKRESULT CreateRowControl();
    // Pushes the row's record into the row control that shows it (index
    // receives its position, -1 when none): 0, or 1 when no row control
    // shows the row.
    virtual ZEKRESULT RefreshRow(std::int32_t row, std::int32_t& controlIndex);
    ZEKRESULT RefreshRow(std::int32_t row)
    {
        std::int32_t index = -1;
        return RefreshRow(row, index);
    }
    // The position of the row control showing the row, -1 when none.
    virtual std::int32_t GetControlIndexOfRow(std::int32_t row) const;
    virtual std::int32_t MeasureRowWidth(std::int32_t row) const;
    // Rows not hidden times rowHeight.
    virtual std::int32_t GetContentHeight() const;
    virtual bool IsRowSelectable(std::int32_t) const { return true; }
    // Exchanges two records whole; 0, E_INVALIDARG out of range.
    virtual ZEKRESULT SwapItems(std::int32_t a, std::int32_t b);
    // Sorts the rows first .. first + count - 1 by text, case-insensitively
    // and stably (equal texts keep their order): 0, 1 for count 0,
    // E_INVALIDARG for a range outside the rows.
    virtual ZEKRESULT SortItems(std::int32_t first, std::int32_t count);
    // The record of a row; throws "Out of Range" for a row outside the rows.
    virtual ItemInfo& GetItemRecord(std::int32_t row);
    const ItemInfo& GetItemRecord(std::int32_t row) const { return const_cast<LListBox*>(this)->GetItemRecord(row); }
    // An empty record before row (row may equal the count); E_INVALIDARG
    // outside 0..count.
    virtual ZEKRESULT InsertItemRecord(std::int32_t row);
    // E_INVALIDARG out of range.
    virtual ZEKRESULT EraseItemRecord(std::int32_t row);

    // --- Control-base operations ------------------------------------------
    ZEKRESULT Initialize() override;
    ZEKRESULT CreateFromDescriptor(const ConstRCPtr<LControlDescriptor>& descriptor) override;
    ZEKRESULT CreateOrUpdateChild(const ConstRCPtr<LControl>& child,
                                  const ConstRCPtr<LControlDescriptor>& subDescriptor) override;
    void CheckRegionSize() override;
    ZEKRESULT UpdateRegion() override;
    ZEKRESULT IsRegionOutdated(const ConstRCPtr<LControl>& child) const override;
    void OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions) override;
    void OnChildRemoved(const ConstRCPtr<LControl>& child, std::int32_t index) override;
    void OnLeftButtonUp(const ConstRCPtr<LMouseButtonParam>& param) override;
    void OnPointerMoveHook(const ConstRCPtr<LPointWithModifiersParam>& param) override;
    ZEKRESULT OnKeyDown(const RCPtr<LKeyParam>& key) override;
    void OnScrollBarShown(std::int32_t axis) override;
    // The bar scrolls the rows (wheel, drag, click): a row's edit ends first
    // (EndRowEdit).
    void OnBarScrolling(std::int32_t axis) override;

    // Ends the edit of the row control whose editor is showing with the
    // focus on the row or inside the editor, as Enter does: the focus goes
    // back to the row, so the editor commits what it holds and hides. The row
    // controls show other rows once the list scrolls, and an editor left open
    // would stay over a row it does not edit. True when an edit was ended.
    bool EndRowEdit();

    // --- Rows ----------------------------------------------------------------
    // The row's data; empty out of range.
    ConstRCPtr<LRefCountedObject> GetItemData(std::int32_t row) const;
    ZEKRESULT SetItemData(std::int32_t row, const ConstRCPtr<LRefCountedObject>& data);
    // Data, value, alternate and separator of a row (not hidden). 0.
    ZEKRESULT SetItemRecord(std::int32_t row, const ItemInfo& record);
    // A row with data before row (row may equal the count): row, or
    // E_INVALIDARG outside 0..count.
    std::int32_t InsertItem(std::int32_t row, const ConstRCPtr<LRefCountedObject>& data);
    // A row holding text; the row, or E_INVALIDARG.
    std::int32_t InsertItem(std::int32_t row, const WString& text);
    ZEKRESULT SetItemSeparator(std::int32_t row, bool separator);
    ZEKRESULT SetItemAlternate(std::int32_t row, bool alternate);
    bool IsItemAlternate(std::int32_t row) const;
    bool IsItemHidden(std::int32_t row) const;

    // --- Selection, search, activation -------------------------------------
    bool IsItemSelected(std::int32_t row) const;
    // The selected rows, ascending (rebuilt).
    const Array<std::uint32_t>& GetSelectedItems();
    std::int32_t GetSelectedCount() const { return mSelectedCount; }
    // Selects first..last (either order; last -1: first alone): first, or
    // E_INVALIDARG for a first row out of range. Exclusive deselects the
    // rest.
    std::int32_t SelectRange(std::int32_t first, std::int32_t last, bool exclusive);
    // Selects alone the first selectable row from row on, stepping by step
    // (1 down, -1 up): that row, or -1 when none is left.
    std::int32_t SelectSelectableRow(std::int32_t row, std::int32_t step);
    // 0, 1 when out of range or not selected.
    ZEKRESULT DeselectItem(std::int32_t row);
    void DeselectAll();
    // Sets a row's value, keeps the selected count, refreshes the row; 0.
    ZEKRESULT SetItemValue(std::int32_t row, double value);
    // From start + 1 on, wrapping; selects and returns the first match, -1.
    std::int32_t SelectItemByText(const WString& text, std::int32_t start, bool caseSensitive);
    // The highest row whose text matches; -1.
    std::int32_t FindItem(const WString& text, bool caseSensitive) const;
    void ActivateItem(std::int32_t row);
    // Calls OnSelectionChanged, then (not in popup mode) raises
    // "NID_SELECTION_CHANGE".
    void NotifySelectionChanged();

    // --- Row controls and geometry -------------------------------------------
    // Scrolls so the row is shown: 0, 1 when it cannot be shown,
    // E_INVALIDARG out of range.
    ZEKRESULT EnsureVisible(std::int32_t row);
    RCPtr<LListBoxItem> GetItemControl(std::int32_t controlIndex) const;
    std::int32_t GetItemControlCount() const { return static_cast<std::int32_t>(mRowControls.size()); }
    // The row under a point of the list's coordinates; -1.
    std::int32_t GetRowAtPoint(const PointLong& point) const;
    // The rectangle of the row control showing the row (content
    // coordinates); zeros when none.
    RectDouble GetRowRect(std::int32_t row) const;
    ZEKRESULT SetRowHover(std::int32_t row, bool hover);
    ZEKRESULT SetRowLook(std::int32_t row, std::uint32_t look);
    ZEKRESULT SetPopupMode(bool popup);
    bool IsPopupMode() const { return mPopupMode; }
    // The "ITEM.n" entries become rows 0..n; E_INVALIDARG without a table.
    ZEKRESULT LoadItemsFromStringTable(const ConstRCPtr<LStringTable>& table);
    // Rounds the vertical minimum, maximum and size to whole rows.
    void SnapHeightToRows();
    ZEKRESULT RefreshItem(std::int32_t row);
    // Pushes the records into the row controls from row first on.
    ZEKRESULT LayoutRowsFrom(std::int32_t first);
    void UpdateClientExtent();

    std::int32_t GetRowHeight() const { return mRowHeight; }
    std::int32_t GetExtraRowWidth() const { return mExtraRowWidth; }
    std::int32_t GetWidestRowWidth() const { return mWidestRowWidth; }
    std::int32_t GetFirstShownRow() const { return mFirstShownRow; }
    std::int32_t GetAnchorRow() const { return mAnchorRow; }
    std::int32_t GetCurrentRow() const { return mCurrentRow; }
    std::int32_t GetRowDragThreshold() const { return mRowDragThreshold; }
    const ConstRCPtr<LControlDescriptor>& GetTemplateDescriptor() const { return mTemplateDescriptor; }

protected:
    // Row-control handlers.
    ZEKRESULT OnRowMouseDown(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnRowHoverChanged(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnRowLeftDragChanged(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                   const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnRowEdited(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                          const ConstRCPtr<LNotification>& notificationRCPtr);
    virtual void OnRowClicked(const RCPtr<LListBoxItem>& control, const ConstRCPtr<LMouseButtonParam>& param);
    virtual void OnRowRightClicked(const RCPtr<LListBoxItem>& control, const ConstRCPtr<LMouseButtonParam>& param);

    // The records of this class; derived classes with records of their own
    // leave it empty.
    std::vector<ItemInfo>& Records() { return mItems; }
    // Rows were inserted or erased, or a record's hidden flag was set
    // directly: the hidden rows are counted again when next needed.
    void ForgetHiddenRows() { mHiddenRowCount = -1; }

private:
    // Registers the list for a row control's pointer notifications and sets
    // its capture forwarding and drag threshold.
    void AttachRowControl(LListBoxItem& control);
    // Makes row controls down to the bottom of the client area; a hidden list
    // makes only its first.
    void FillRowControls();
    // The row the k-th row control from the top shows (the count of rows
    // when it shows none).
    std::int32_t RowOfSlot(std::int32_t k) const;
    void SetWidestRowWidth(std::int32_t width);
    void RecomputeWidestRowWidth();
    void SetWidthForContent(std::int32_t width);
    void SizeHeightToContent(std::int32_t height);
    bool ExpandsHorizontally() const;
    // Whether the row controls are as wide as the widest row's text (the
    // template sizes its width itself).
    bool RowsSizedToText() const;
    void PlaceRowWidth(LListBoxItem& control);
    // The look's client area without the bars (list coordinates).
    RectDouble ClientRect() const;
    bool IsHidden(std::int32_t row) const;
    std::int32_t ShownRowsBefore(std::int32_t row) const;
    // The rows first .. end - 1 not hidden (rows past the last count as
    // shown), counted up to limit: row k from first on is shown by row
    // control ShownRowsBetween(first, k, controls).
    std::int32_t ShownRowsBetween(std::int32_t first, std::int32_t end, std::int32_t limit) const;
    // Whether any row is hidden; counted once after each change of the rows'
    // hidden flags, so that lists without hidden rows map scroll offsets to
    // rows without walking them.
    bool HasHiddenRows() const;
    // The press point of a row control in the list's coordinates.
    PointLong RowPointToList(const LControl& control, const PointLong& point) const;
    // Moves the pointer with a row that scrolled under another row control.
    void FollowRow(const RCPtr<LListBoxItem>& pressed, std::int32_t row, std::int32_t button, const PointLong& point);
    ConstRCPtr<LItemConditionsParam> MakeItemConditions(const LListBoxItem& control,
                                                        const ConstRCPtr<LNotification>& notification) const;
    RCPtr<LListBoxItem> RowControlOf(const ConstRCPtr<LNotificationDistributor>& distributor) const;

    RCPtr<ListHandler> mListHandler;
    std::int32_t mExtraRowWidth = 0;
    std::int32_t mWidestRowWidth = 0;
    ConstRCPtr<LControlDescriptor> mTemplateDescriptor;
    std::vector<ItemInfo> mItems;
    // For each row control, top to bottom, its index among the children.
    std::vector<std::uint32_t> mRowControls;
    std::int32_t mAnchorRow = -1;
    std::int32_t mCurrentRow = -1;
    bool mPopupMode = false;
    std::int32_t mRowHeight = 14;
    Array<std::uint32_t> mSelectedItems;
    std::int32_t mSelectedCount = 0;
    std::int32_t mRowDragThreshold = 1;
    std::int32_t mFirstShownRow = 0;
    bool mFillingRows = false;
    bool mRecreating = false;
    bool mTemplateAdopted = false;
    bool mBulkUpdate = false;
    bool mRowsEditable = false;
    bool mDeferRowRelayout = false;
    // The vertical offset the rows were last laid out for.
    double mLaidOutOffsetY = 0.0;
    // -1 until counted.
    mutable std::int32_t mHiddenRowCount = -1;
};

using ListBoxRCPtr = RCPtr<LListBox>;
using ConstListBoxRCPtr = ConstRCPtr<LListBox>;

} // namespace ZEK
