// A combo box whose drop-down list is a checked list box: several rows can
// be checked while one row is selected. The closed face has a check box of
// its own (child "checkBox", optional) that shows the selected row's check
// state and icon; a three-state check box (a multi-state button with three
// states) shows instead whether none, some or all rows are checked. Looks
// 7 to 13 repeat looks 0 to 6 for the state with at least one row checked.
#pragma once

#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/CheckedListBox.h"
#include "ZEKFramework/Controls/ComboBox.h"

#include <cstdint>

namespace ZEK {

class LCheckedComboBox : public LComboBox {
public:
    using CheckedComboHandler = LNotificationHandler<LCheckedComboBox>;

    static constexpr const WChar* kClassName = u"Framework.CheckedComboBox";
    static constexpr const WChar* kIconClassName = u"Framework.ComboBoxWithIcons";
    // Added to a look index while some row is checked.
    static constexpr std::uint32_t kCheckedLookOffset = 7;

    LCheckedComboBox(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LCheckedComboBox(const WString& name = WString());
    ~LCheckedComboBox() override;

    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;

    // The combo box's, with a checked list; E_FAIL for another list.
    ZEKRESULT Initialize() override;
    // Shows the selected row's icon on the face, then the combo box's.
    ZEKRESULT OnCreated() override;
    ZEKRESULT SetItemCount(std::int32_t count) override;
    // The face check box shows the row's check state (a three-state one
    // keeps showing all rows) and icon; then the combo box's.
    std::int32_t SetSelectedIndex(std::int32_t index) override;
    ZEKRESULT UpdateLook() override;

    // Checks or unchecks a row quietly; the indicator and look follow.
    virtual void SetItemChecked(std::int32_t index, bool checked);

    RCPtr<LButton> GetCheckBoxButton() const;
    bool HasMultiStateCheckBox() const;
    ZEKRESULT GetCheckBoxSize(std::int32_t& width, std::int32_t& height) const;
    const RCPtr<LCheckedListBox>& GetCheckedList() const { return mCheckedList; }
    bool IsIconMode() const { return mIconMode; }

protected:
    ZEKRESULT OnItemCheckChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                const ConstRCPtr<LNotification>& notificationRCPtr);

private:
    // A multi-state face check box with three states.
    bool HasThreeStateCheckBox() const;
    // The three-state indicator from the number of checked rows.
    void ShowCheckedRows(std::int32_t checked);
    void SetFaceIcon(const ConstRCPtr<LBitmap>& icon);

    RCPtr<CheckedComboHandler> mCheckedComboHandler;
    RCPtr<LCheckedListBox> mCheckedList;
    bool mIconMode = false;
};

} // namespace ZEK
