// The row control of the list controls. A list does not make one control per
// row: it clones a handful of these from its template, as many as fill its
// visible area, and pushes whichever row scrolls into a row control's place
// into it as a record (ListBoxItemInfo). The item shows the record's text as
// its label and picks one of fourteen looks from the record (selected,
// alternate, separator) and its pointer conditions.
//
// A row whose skin has a child named "editable" is edited in place: the
// editor opens when the row takes the keyboard focus from input (a press,
// Tab) and stays while the focus is inside it; Escape and Enter hand the
// focus back to the row and end the edit (a press on the row opens it
// again), Tab moves on to the next editable row, and a committed edit is
// raised as
// "NID_ITEM_EDITED" with the new text. A text box edits the row text, a
// numeric up-down a whole number (its range and steps from the list's
// "LIST_ITEM_" create parameters).
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/ObjectBase/TaggableObject.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

// One row of a list: the row's object (its ToString is the row text; empty
// for an empty row), the selection value (selected at 0.5 and above) and
// three flags.
struct ListBoxItemInfo {
    ConstRCPtr<LRefCountedObject> data;
    double value = 0.0;
    bool alternate = false;
    bool separator = false;
    bool hidden = false;

    // No data, value 0 and every flag clear.
    bool IsEmpty() const { return !data && value == 0.0 && !alternate && !separator && !hidden; }
};

// A row whose data is a list of entries (a combo-box editor's choices).
using ListItemEntries = LRCPtrArray<LTaggableObject, 1, 0>;

class LListBoxItem : public LControl {
public:
    using ItemHandler = LNotificationHandler<LListBoxItem>;

    // Look indices; the skin's look list follows this order.
    static constexpr std::uint32_t kLookCount = 14;
    static constexpr std::uint32_t kLookUnselected = 0;
    static constexpr std::uint32_t kLookUnselectedHover = 1;
    static constexpr std::uint32_t kLookUnselectedPressed = 2;
    static constexpr std::uint32_t kLookAlternateOffset = 3;
    static constexpr std::uint32_t kLookUnselectedDisabled = 6;
    static constexpr std::uint32_t kLookSelected = 7;
    static constexpr std::uint32_t kLookSelectedDisabled = 13;

    // What an editor child is, as far as the row must know: where its text
    // comes from and which notification commits it.
    enum class EditorKind { kNone, kTextBox, kComboBox, kNumericUpDown, kOther };

    LListBoxItem(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LListBoxItem(const WString& name = WString());
    ~LListBoxItem() override;

    // The item's own bindings (the editor's commit) first, then the base's.
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;
    // The item's handler map (CAutoNotificationDisabler<LListBoxItem> reaches
    // it by this name); empty before OnCreated.
    const RCPtr<ItemHandler>& GetNotificationHandler() const { return mItemHandler; }

    // Shows a row: stores the record, takes its value as the control value
    // (which refreshes the look), refreshes when the separator or alternate
    // flag changed, puts a new data object's text into the editor and sets
    // the label text (relayout as asked). 0.
    virtual ZEKRESULT SetRecord(const ListBoxItemInfo& record, bool relayout);
    // The look the record and the conditions call for, 0..13:
    //   separator                               -> 13
    //   disabled (or an ancestor)               -> 13 selected, else 6
    //   capture and left drag, pointer over     -> pressed (2, 5 alternate; 9, 12)
    //   capture and left drag, pointer off      -> hover   (1, 4; 8, 11)
    //   pointer over (or forced), no capture    -> hover
    //   otherwise                               -> plain   (0, 3; 7, 10)
    virtual std::uint32_t ChooseLook() const;
    // Ends the edit as Enter does: the focus goes back to the row, so the
    // editor commits what it holds and hides; the row's focus gain opens no
    // edit. Nothing without an editor.
    void EndEdit();
    // Bound to the editor's commit notification: raises "NID_ITEM_EDITED"
    // with the editor's text (a number without decimals for a numeric
    // editor) when it differs from the row text; 1.
    virtual ZEKRESULT OnEditorCommitted(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        const ConstRCPtr<LNotification>& notificationRCPtr);
    // Writes a row text into the editor without raising its commit
    // notification: 0, or E_FAIL without an editor or for an editor that
    // takes no text.
    virtual ZEKRESULT SetEditorText(const WString& text);

    // The text comes from the record: E_FAIL, nothing changes.
    ZEKRESULT SetTextIfChanged(const WString& text) override;
    void OnValueChanged() override;
    // Refresh; then the editor shows on the row's focus gain (not on a focus
    // the framework places: see IsFocusPlacedByFramework) and hides when the
    // focus leaves both.
    void OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions) override;
    WString GetLookName(std::uint32_t index) const override;
    // Escape or Enter (no modifiers) in the editor hands the focus back to
    // the row; other keys go on as the base passes them.
    void HandleHotKey(const RCPtr<LKeyParam>& key) override;
    // Tab in the editor moves to the next (Shift: previous) row of the list;
    // past the last (first) row it leaves the list as Ctrl+Tab.
    void OnTabKey(const RCPtr<LKeyParam>& key) override;
    // The "LIST_ITEM_" parameters of the parent list, without the prefix,
    // for a numeric editor ("DECIMAL_PLACES", "INCREMENT", "RANGE_MIN",
    // "RANGE_MAX", "RANGE_TYPE"): 0 when applied, else 1. The item reads no
    // parameters of its own.
    ZEKRESULT ApplyCreateParams() override;
    // Finds the editor, binds its commit notification and hides it; the row
    // takes the focus only with an editor. 0.
    ZEKRESULT OnCreated() override;
    // The row text when the label is clipped, else the tool-tip text.
    WString GetToolTipText() const override;
    // With forwardsCapture the parent list takes the capture instead (the
    // point moved into its coordinates); a press on the focused editable row
    // whose editor is hidden opens it.
    ZEKRESULT BeginCapture(std::int32_t button, std::int32_t x, std::int32_t y) override;

    // Enabled exactly with data and no separator; the chosen look; redraws. 0.
    ZEKRESULT Refresh();
    // Empty for a separator or a row without data, else the data's text.
    WString GetItemText() const;
    // 1 when the flag is already so; else SetRecord with the flag changed.
    ZEKRESULT SetSeparator(bool separator);
    // The item's height (truncated) while it shows a separator.
    std::int32_t GetSeparatorHeight();
    // The item's width with an empty text and its height with a probe text,
    // each rounded; a height not above 0 gives 14 and E_FAIL, else 0. The
    // label text is put back.
    ZEKRESULT MeasureRowMetrics(std::int32_t& width, std::int32_t& height);
    bool IsComboEditor() const { return mEditorKind == EditorKind::kComboBox; }
    // The record's data when it is a list of entries; empty otherwise.
    ConstRCPtr<ListItemEntries> GetDataAsList() const;

    const ListBoxItemInfo& GetRecord() const { return mRecord; }
    const RCPtr<LControl>& GetEditor() const { return mEditor; }
    EditorKind GetEditorKind() const { return mEditorKind; }
    bool ForwardsCapture() const { return mForwardsCapture; }
    void SetForwardsCapture(bool forwards) { mForwardsCapture = forwards; }
    bool AreListItemsPending() const { return mListItemsPending; }
    // The editor is shown with a size.
    bool IsEditorShowing() const;

    // What an editor child is.
    static EditorKind KindOfEditor(const LControl* editor);
    // The notification that commits an editor of that kind; null for none.
    static const WChar* CommitNotificationOf(EditorKind kind);

private:
    // Shows the editor and lets it take the focus.
    void OpenEditor();

    RCPtr<ItemHandler> mItemHandler;
    bool mForwardsCapture = false;
    RCPtr<LControl> mEditor;
    EditorKind mEditorKind = EditorKind::kNone;
    bool mListItemsPending = false;
    ListBoxItemInfo mRecord;
};

using ListBoxItemRCPtr = RCPtr<LListBoxItem>;
using ConstListBoxItemRCPtr = ConstRCPtr<LListBoxItem>;

} // namespace ZEK
