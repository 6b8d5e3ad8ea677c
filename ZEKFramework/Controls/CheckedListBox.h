// A list whose rows carry a check box and, optionally, an icon. The check
// state and the icon belong to the row records, like the text; the row
// controls (LCheckedListBoxItem, a list row with a child button "checkBox")
// only show them, so check states survive scrolling and sorting. A click on
// a row's check box changes the row's state, selects the row alone and is
// reported with the row index and the new value ("NID_ITEM_CHECK_CHANGE"),
// or, when the check boxes do not set their own value, only reported
// ("NID_ITEM_CHECKBOX_CLICKED") for the owner to decide.
//
// The icon form: a list that is exactly a checked list box (not a derived
// popup menu or tree) and whose skin has a fourth look takes that look's
// images as list-wide icons; row i then shows icon i mod n in its check box,
// which becomes display only.
#pragma once

#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/ListBoxItem.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <vector>

namespace ZEK {

class LButton;

// A row index with a data reference.
class LIndexedDataParam : public virtual LRefCountedObject {
public:
    LIndexedDataParam(std::int32_t index, const ConstRCPtr<LRefCountedObject>& data) : mIndex(index), mData(data) {}
    std::int32_t GetIndex() const { return mIndex; }
    const ConstRCPtr<LRefCountedObject>& GetData() const { return mData; }
    // "LIndexedDataParam: Index = %d, Data = " and the data's text (empty
    // without data).
    WString ToString() const override;

private:
    std::int32_t mIndex;
    ConstRCPtr<LRefCountedObject> mData;
};

// The same with a value.
class LIndexedDataWithValueParam : public LIndexedDataParam {
public:
    LIndexedDataWithValueParam(std::int32_t index, const ConstRCPtr<LRefCountedObject>& data, double value)
        : LIndexedDataParam(index, data), mValue(value)
    {
    }
    double GetValue() const { return mValue; }
    // The indexed text, " Value = " and the value in "%lf" form.
    WString ToString() const override;

private:
    double mValue;
};

class LCheckedListBoxItem : public LListBoxItem {
public:
    using CheckedItemHandler = LNotificationHandler<LCheckedListBoxItem>;

    LCheckedListBoxItem(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LCheckedListBoxItem(const WString& name = WString());
    ~LCheckedListBoxItem() override;

    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;
    const RCPtr<CheckedItemHandler>& GetNotificationHandler() const { return mCheckedHandler; }

    // The base's; then the check box's hover keeps the row's hover look, and
    // the check box neither takes the focus nor has a tool tip of its own.
    ZEKRESULT Initialize() override;
    // An empty record (a row control past the rows) also hides the check
    // box and removes its icon.
    ZEKRESULT SetRecord(const ListBoxItemInfo& record, bool relayout) override;
    // Makes look the row's only look, and the check box's too when
    // mirroring; whether the last call succeeded.
    virtual bool ShowLookWithCheckBox(std::int32_t look);

    // The child "checkBox"; empty when absent.
    RCPtr<LButton> GetCheckBox() const;
    // The check box's SetCurrentLook once created; else 1.
    ZEKRESULT SetCheckBoxLook(std::uint32_t look);
    // Shows icon (empty: none) on every look of the check box, last first.
    void SetCheckBoxIcon(const ConstRCPtr<LBitmap>& icon);
    bool MirrorsLookToCheckBox() const { return mMirrorLookToCheckBox; }
    void SetMirrorLookToCheckBox(bool mirror) { mMirrorLookToCheckBox = mirror; }

    ZEKRESULT OnCheckBoxHoverChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                    const ConstRCPtr<LNotification>& notificationRCPtr);

private:
    RCPtr<CheckedItemHandler> mCheckedHandler;
    bool mMirrorLookToCheckBox = false;
};

class LCheckedListBox : public LListBox {
public:
    using CheckedListHandler = LNotificationHandler<LCheckedListBox>;

    // The checked list's row: the list's record with the check state and the
    // row's own icon.
    struct ItemInfo : ListBoxItemInfo {
        bool checked = false;
        ConstRCPtr<LBitmap> icon;
    };

    // The look whose images are the list-wide icons.
    static constexpr std::uint32_t kIconLook = 3;

    LCheckedListBox(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LCheckedListBox(const WString& name = WString());
    ~LCheckedListBox() override;

    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;
    const RCPtr<CheckedListHandler>& GetNotificationHandler() const { return mCheckedHandler; }

    // The list's; then, for a control of exactly this class, the icon look.
    ZEKRESULT Initialize() override;

    std::int32_t GetItemCount() const override;
    // The list's; then the checked rows are counted again.
    std::int32_t SetItemCount(std::int32_t count) override;
    ZEKRESULT CreateRowControl() override;
    ZEKRESULT RefreshRow(std::int32_t row, std::int32_t& controlIndex) override;
    using LListBox::RefreshRow;
    ZEKRESULT SwapItems(std::int32_t a, std::int32_t b) override;
    ListBoxItemInfo& GetItemRecord(std::int32_t row) override;
    using LListBox::GetItemRecord;
    ZEKRESULT InsertItemRecord(std::int32_t row) override;
    ZEKRESULT EraseItemRecord(std::int32_t row) override;

    virtual void SetCheckBoxAutoValue(bool on);
    virtual void RecountChecked();
    // The record of a row; throws "Out of Range" outside the rows.
    virtual ItemInfo& GetCheckedRecord(std::int32_t row);

    RCPtr<LCheckedListBoxItem> GetRowControl(std::int32_t index) const;
    bool IsItemChecked(std::int32_t row) const;
    // Stores the state, keeps the count and refreshes the row; nothing out of
    // range or when unchanged. Raises nothing.
    void SetItemChecked(std::int32_t row, bool checked);
    // The list-wide icon (row mod their number) when there are any, else the
    // row's own; empty out of range.
    ConstRCPtr<LBitmap> GetRowIcon(std::int32_t row) const;
    // The row's own icon (only once row controls exist): 0; E_FAIL out of range.
    ZEKRESULT SetItemIcon(std::int32_t row, const ConstRCPtr<LBitmap>& icon);
    void SetCheckBoxesDisplayOnly(bool displayOnly);
    // 16 x 16 first; the first row control's check box size: 0, or E_FAIL
    // without row controls.
    ZEKRESULT GetCheckBoxSize(std::int32_t& width, std::int32_t& height) const;

    std::int32_t GetCheckedCount() const { return mCheckedCount; }
    bool AreCheckBoxesDisplayOnly() const { return mCheckBoxesDisplayOnly; }
    bool GetCheckBoxAutoValue() const { return mCheckBoxAutoValue; }
    const ConstRCPtrArray<LBitmap, 1, 0>& GetIcons() const { return mIcons; }
    void SetMirrorLookToCheckBox(bool mirror) { mMirrorLookToCheckBox = mirror; }

    ZEKRESULT OnCheckBoxValueChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                    const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnCheckBoxClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                              const ConstRCPtr<LNotification>& notificationRCPtr);

private:
    // The row control holding the check box that sent a notification, and
    // its row; -1 when none.
    std::int32_t RowOfCheckBox(const ConstRCPtr<LNotificationDistributor>& distributor) const;
    ZEKRESULT ReportCheckBox(const ConstRCPtr<LNotificationDistributor>& distributor, bool count, const WChar* id);
    // Sets the check box's value without it coming back as a check change.
    void SetCheckBoxValueQuietly(LButton& checkBox, double value);

    RCPtr<CheckedListHandler> mCheckedHandler;
    std::vector<ItemInfo> mRecords;
    bool mMirrorLookToCheckBox = false;
    bool mCheckBoxesDisplayOnly = false;
    bool mCheckBoxAutoValue = true;
    std::int32_t mCheckedCount = 0;
    ConstRCPtrArray<LBitmap, 1, 0> mIcons;
};

using CheckedListBoxRCPtr = RCPtr<LCheckedListBox>;
using ConstCheckedListBoxRCPtr = ConstRCPtr<LCheckedListBox>;

} // namespace ZEK
