// The combo box: a closed face showing the selected row's text, a list that
// drops down (child "listBox") and, in the editable form, a text box (child
// "textBox") to type in. The selected row, the control's text and the text
// box's text are kept in step. The list opens inside the root window below
// the combo, or above it when there is more room there, and takes over the
// press that opened it, so that a drag into the list and a release on a row
// selects that row.
#pragma once

#include "ZEKFramework/Controls/DropDownControl.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/TextBox.h"
#include "ZEKFramework/Utilities/Point.h"
#include "ZEKFramework/Utilities/Storage/Array.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cstdint>

namespace ZEK {

class LComboBox : public LDropDownControl {
public:
    using ComboHandler = LNotificationHandler<LComboBox>;
    using ItemArray = LRCPtrArray<LTaggableObject, 1, 0>;

    // The skin classes the control factory builds combo boxes for.
    static constexpr const WChar* kClassName = u"Framework.ComboBox";
    static constexpr const WChar* kTextClassName = u"Framework.ComboTextBox";

    // Looks.
    static constexpr std::uint32_t kLookClosed = 0;
    static constexpr std::uint32_t kLookOpenFocused = 4;
    static constexpr std::uint32_t kLookDisabled = 6;
    static constexpr std::uint32_t kLookCount = 7;

    // The space left between an open list and the window's edge.
    static constexpr double kScreenMargin = 5.0;

    // Where the list opens, and how high it may and will be.
    struct ListPlacement {
        bool below = true;
        double available = 0.0; // room on the chosen side
        double maxHeight = 0.0; // the list's maximum height; 0 for no limit
        double height = 0.0;    // the list's height before it is snapped to rows
    };
    // The placement for a combo whose top is at top (window coordinates) and
    // which is height high, in a window rootHeight high, for a list of
    // rowsHeight pixels of rows whose skin limits it to skinMax (0: none)
    // and whose present limit is currentMax.
    static ListPlacement PlaceList(double top, double height, double rootHeight, double rowsHeight, double skinMax,
                                   double currentMax);

    LComboBox(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LComboBox(const WString& name = WString());
    ~LComboBox() override;

    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;

    // With a text box: it gets the text and the row matching it is selected
    // (or, with addTypedText, added). Then the control's own text; 1 when it
    // was equal, else the row showing it is selected and 0.
    ZEKRESULT SetTextIfChanged(const WString& text) override;
    void OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions) override;
    WString GetLookName(std::uint32_t index) const override;
    // Down or Return opens a closed combo, Escape closes an open one: 0;
    // other keys 1.
    ZEKRESULT OnKeyDown(const RCPtr<LKeyParam>& key) override;
    // Escape closes an open list; with the list closed, Escape and Return
    // from the text box go on to the parent. No other key from the children
    // goes further.
    void HandleHotKey(const RCPtr<LKeyParam>& key) override;
    ZEKRESULT Initialize() override;
    // Reads "INITIAL_SELECTED_INDEX" (default 0).
    ZEKRESULT ApplyCreateParams() override;
    // Closes the list and gives it the combo's width and one row as its
    // minimum size where its skin sets none.
    ZEKRESULT OnCreated() override;
    // The text when it is clipped.
    WString GetToolTipText() const override;
    bool IsDropDownShown() const override;
    ZEKRESULT ShowDropDown(bool show) override;

    virtual ZEKRESULT SetItemCount(std::int32_t count);
    virtual ZEKRESULT SetItemsFromStrings(const WStringArray& texts);
    // The array's entries become the rows; the row whose text is the array's
    // tag is selected (none when no row has it). 0; E_INVALIDARG for null.
    virtual ZEKRESULT SetItems(const ConstRCPtr<ItemArray>& items);
    // Selects the row exclusively and shows its text; -1 clears the list's
    // selection and leaves the texts. Raises "NID_SELECTION_CHANGE" when the
    // selected row changed. The new selected index.
    virtual std::int32_t SetSelectedIndex(std::int32_t index);
    // Selects the look of the state. 0.
    virtual ZEKRESULT UpdateLook();

    RCPtr<LListBox> GetListBox() const;
    RCPtr<LTextBox> GetTextBox() const;
    bool HasTextBox() const { return static_cast<bool>(GetTextBox()); }
    ConstRCPtr<LRefCountedObject> GetItemData(std::int32_t index) const;
    // A new last row holding the text: its index, or an error.
    std::int32_t AddItemText(const WString& text);
    // The list's InsertItem; the selection stays on its row. The new row's
    // index; E_INVALIDARG for no data, E_FAIL without a list.
    std::int32_t InsertItem(std::int32_t index, const ConstRCPtr<LRefCountedObject>& data);
    // E_FAIL without a text box.
    ZEKRESULT SetReadOnly(bool readOnly);

    std::int32_t GetSelectedIndex() const { return mSelectedIndex; }
    std::int32_t GetInitialSelectedIndex() const { return mInitialSelectedIndex; }
    const PointDouble& GetPressPoint() const { return mPressPoint; }
    bool GetAddTypedText() const { return mAddTypedText; }
    void SetAddTypedText(bool add) { mAddTypedText = add; }
    bool GetMatchCase() const { return mMatchCase; }
    void SetMatchCase(bool matchCase) { mMatchCase = matchCase; }

protected:
    ZEKRESULT OnListVisibilityChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                     const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnItemActivated(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                              const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnTextBoxValidating(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                  const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnTextBoxValidated(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                 const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnTextBoxTextChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                  const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnTextBoxFocusChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                   const ConstRCPtr<LNotification>& notificationRCPtr);

private:
    // Selects the row whose text matches (addTypedText: adds it when none does).
    void SelectTypedText(const WString& text);

    RCPtr<ComboHandler> mComboHandler;
    RCPtr<LListBox> mListBox;
    std::int32_t mSelectedIndex = -1;
    std::int32_t mInitialSelectedIndex = 0;
    PointDouble mPressPoint;
    bool mAddTypedText = false;
    bool mMatchCase = false;
};

using ComboBoxRCPtr = RCPtr<LComboBox>;
using ConstComboBoxRCPtr = ConstRCPtr<LComboBox>;

} // namespace ZEK
