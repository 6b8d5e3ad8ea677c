/*
 * Runs one row control of a list: SetRecord pushes a row's data, value and flags in, and the
 * control turns them into label text, a look and the content of an optional in-place editor.
 * OnCreated finds that editor and binds its commit notification to OnEditorCommitted, so it must
 * have run before edits are reported. Gaining the focus or being pressed opens the editor;
 * EndEdit, reached from Escape, Enter or Tab, gives the focus back to the row. A commit does not
 * change the stored record: it raises a notification, and the row text changes when a new record
 * arrives. Many methods hold a reference to the row itself, because the calls they make can run
 * foreign handlers.
 */
#include "ZEKFramework/Controls/ListBoxItem.h"

#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/CreateParamTable.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/TextBox.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"
#include "ZEKFramework/System/KeyCode.h"
#include "ZEKFramework/System/VirtualKeys.h"
#include "ZEKFramework/Utilities/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ZEK {

namespace {

// The order must match the kLook constants, because ChooseLook computes an index by adding offsets
// and GetLookName reads this table with it. Each of the two groups of seven runs plain, hover,
// pressed, the same three for alternate rows, then disabled.
const char* const kListBoxItemLookNames[LListBoxItem::kLookCount] = {
    "LB_ITEM_UNSELECTED",           "LB_ITEM_UNSELECTED_HOVER",
    "LB_ITEM_UNSELECTED_PRESSED",   "LB_ITEM_UNSELECTED_ALT",
    "LB_ITEM_UNSELECTED_ALT_HOVER", "LB_ITEM_UNSELECTED_ALT_PRESSED",
    "LB_ITEM_UNSELECTED_DISABLED",  "LB_ITEM_SELECTED",
    "LB_ITEM_SELECTED_HOVER",       "LB_ITEM_SELECTED_PRESSED",
    "LB_ITEM_SELECTED_ALT",         "LB_ITEM_SELECTED_ALT_HOVER",
    "LB_ITEM_SELECTED_ALT_PRESSED", "LB_ITEM_SELECTED_DISABLED",
};

constexpr const WChar* kEditorName = u"editable";
constexpr const WChar* kListItemPrefix = u"LIST_ITEM_";
// Must equal the number of characters in kListItemPrefix without the terminator, since
// ApplyCreateParams cuts names at this position: "LIST_ITEM_INCREMENT" becomes "INCREMENT".
constexpr int kListItemPrefixLength = 10;

} // namespace

LListBoxItem::LListBoxItem(const ConstRCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

LListBoxItem::LListBoxItem(const WString& name) : LListBoxItem(nullptr, name) {}

LListBoxItem::~LListBoxItem()
{
    // The handler map that listens to the editor goes before the reference to the editor itself.
    mItemHandler = nullptr;
    mEditor = nullptr;
    mRecord.data = nullptr;
}

// ---------------------------------------------------------------------------
// Editor classes

LListBoxItem::EditorKind LListBoxItem::KindOfEditor(const LControl* editor)
{
    // A null editor is a normal case, a row that cannot be edited, and is kept apart from kOther,
    // an editor of a class the row does not know. An editor of kind kOther can still be shown, but
    // its commit is not bound and SetEditorText refuses it.
    if (!editor) {
        return EditorKind::kNone;
    }
    if (dynamic_cast<const LTextBox*>(editor)) {
        return EditorKind::kTextBox;
    }
    if (dynamic_cast<const LNumericUpDown*>(editor)) {
        return EditorKind::kNumericUpDown;
    }
    if (dynamic_cast<const LComboBox*>(editor)) {
        return EditorKind::kComboBox;
    }
    return EditorKind::kOther;
}

const WChar* LListBoxItem::CommitNotificationOf(EditorKind kind)
{
    switch (kind) {
    case EditorKind::kTextBox:
        return u"NID_TEXTBOX_VALIDATED";
    case EditorKind::kComboBox:
        return u"NID_SELECTION_CHANGE";
    case EditorKind::kNumericUpDown:
        return u"NID_VALUE_CHANGE";
    // Null tells OnCreated to bind nothing and SetEditorText to fail, so a new editor kind needs a
    // case here as well as in KindOfEditor.
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Notifications

void LListBoxItem::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                       const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // A notification the item's own map handles stops here; the base sees only the ones the map
    // declines. Before OnCreated there is no map and everything goes to the base.
    if (mItemHandler && mItemHandler->HandleNotification(distributorRCPtr, notificationRCPtr)) {
        return;
    }
    LControl::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LListBoxItem::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                  NotificationID id)
{
    // A binding may sit in the item's map or in the base, so both are asked to drop it; the result
    // is that of the base.
    if (mItemHandler) {
        mItemHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LControl::UnregisterForNotification(distributorRCPtr, id);
}

// ---------------------------------------------------------------------------
// Creation

ZEKRESULT LListBoxItem::ApplyCreateParams()
{
    const ConstRCPtr<LControl>& parent = GetParent();
    const ConstRCPtr<LControlDescriptor> listDescriptor = parent ? parent->GetDescriptor() : nullptr;
    // Without a parent, its descriptor or its parameter table there is nothing to apply, which is
    // reported as 1 rather than as an error.
    if (!listDescriptor || !listDescriptor->GetCreateParams()) {
        return 1;
    }
    LCreateParamTable::ParamMap params;
    for (const auto& [name, param] : listDescriptor->GetCreateParams()->GetParams()) {
        // Only prefixed names are taken over, with the prefix cut off, so the lookups below use
        // the short names and cannot pick up the list's own parameters.
        if (name.GetLength() >= kListItemPrefixLength && name.StartsWith(WString(kListItemPrefix))) {
            params.emplace(name.Mid(kListItemPrefixLength), param);
        }
    }
    const ConstRCPtr<LCreateParamTable> table = LCreateParamTable::Create(params);
    // The editor is looked up here: the creation order runs this before
    // OnCreated finds it.
    const RCPtr<LControl> editor = GetChild(WString(kEditorName));
    if (KindOfEditor(editor.Get()) != EditorKind::kNumericUpDown) {
        return 1;
    }
    auto* numeric = dynamic_cast<LNumericUpDown*>(editor.Get());
    WString value;
    if (table->GetValue(u"DECIMAL_PLACES", value)) {
        numeric->SetDecimalPlaces(value.ToInt());
    }
    if (table->GetValue(u"INCREMENT", value)) {
        numeric->SetIncrement(value.ToDouble());
    }
    // The minimum and maximum are set one at a time, each call passing the other bound as the
    // editor reports it. With an editor at 0 to 100, RANGE_MIN 10 and RANGE_MAX 50 first ask for
    // 10 to 100, then for 10 to 50.
    if (table->GetValue(u"RANGE_MIN", value)) {
        editor->SetValueRange(value.ToDouble(), editor->GetMaximum(), editor->GetScaleKind());
    }
    if (table->GetValue(u"RANGE_MAX", value)) {
        editor->SetValueRange(editor->GetMinimum(), value.ToDouble(), editor->GetScaleKind());
    }
    if (table->GetValue(u"RANGE_TYPE", value)) {
        const int kind = value.ToInt();
        // Kinds of 2 and above are ignored, and the scale kind the editor has stays.
        if (kind < 2) {
            editor->SetValueRange(editor->GetMinimum(), editor->GetMaximum(), kind);
        }
    }
    return S_OK;
}

ZEKRESULT LListBoxItem::OnCreated()
{
    mItemHandler = new ItemHandler(this);
    mEditor = GetChild(WString(kEditorName));
    mEditorKind = KindOfEditor(mEditor.Get());
    // Every child but the editor is barred from the focus, so that focus inside the row can be
    // read as focus in the editor; OnConditionsChanged and HandleHotKey rely on that.
    for (std::uint32_t i = 0; i < GetChildCount(); ++i) {
        const ConstRCPtr<LControl> child = GetChildAt(i);
        if (child && child.Get() != mEditor.Get()) {
            ConstCastRawPointer(child)->SetNotFocusable(true);
        }
    }
    if (mEditor) {
        if (const WChar* commit = CommitNotificationOf(mEditorKind)) {
            mItemHandler->RegisterForNotification(&LListBoxItem::OnEditorCommitted,
                                                  ConstRCPtr<LNotificationDistributor>(mEditor.Get()), commit);
        }
        mEditor->SetVisible(false);
    }
    SetNotFocusable(!mEditor);
    return S_OK;
}

// ---------------------------------------------------------------------------
// Looks

std::uint32_t LListBoxItem::ChooseLook() const
{
    // The separator test comes first because it overrides selection and the enabled state: such a
    // row gets the selected-disabled look even with value 0.
    if (mRecord.separator) {
        return kLookSelectedDisabled;
    }
    const bool selected = GetNormalizedValue() >= 0.5;
    if (!IsEnabledWithAncestors()) {
        return selected ? kLookSelectedDisabled : kLookUnselectedDisabled;
    }
    // Both groups have the same inner order, so one offset serves for each. A selected alternate
    // row starts at 7 + 3 = 10; pressed with the pointer over it, it gets 10 + 2 = 12, and with
    // the pointer dragged off, 11.
    const std::uint32_t base = (selected ? kLookSelected : kLookUnselected) + (mRecord.alternate ? 3 : 0);
    const std::uint32_t conditions = GetConditions();
    const bool hoverAny = (conditions & kHoverOrForced) != 0;
    const bool capture = (conditions & kCapture) != 0;
    // A capture without a left drag matches neither this test nor the next, so the row shows its
    // plain look even under the pointer.
    if (capture && (conditions & kLeftDrag) != 0) {
        return base + (hoverAny ? 2 : 1);
    }
    if (hoverAny && !capture) {
        return base + 1;
    }
    return base;
}

WString LListBoxItem::GetLookName(std::uint32_t index) const
{
    if (index < kLookCount) {
        return WString(kListBoxItemLookNames[index]);
    }
    return LControl::GetLookName(index);
}

ZEKRESULT LListBoxItem::Refresh()
{
    const RCPtr<LListBoxItem> self(this);
    // Must come before ChooseLook, which reads the enabled state to decide between the disabled
    // looks and the others.
    SetEnabled(!mRecord.separator && mRecord.data);
    const std::uint32_t look = ChooseLook();
    // A skin may define fewer looks than the table has; the current look then stays instead of an
    // index out of range being set.
    if (look < GetLookCount()) {
        SetCurrentLook(look);
    }
    InvalidateRectWithClip(RectDouble(0, 0, GetRect().width, GetRect().height), IsClipped());
    return S_OK;
}

void LListBoxItem::OnValueChanged()
{
    // SetNormalizedValue in SetRecord arrives here, so the record must already be stored by then,
    // or the look would be chosen from the old flags.
    Refresh();
}

WString LListBoxItem::GetToolTipText() const
{
    if (!GetText().IsEmpty() && IsLabelTextClipped()) {
        return GetText();
    }
    return LControl::GetToolTipText();
}

// ---------------------------------------------------------------------------
// Rows

WString LListBoxItem::GetItemText() const
{
    if (mRecord.separator || !mRecord.data) {
        return WString();
    }
    return mRecord.data->ToString();
}

ConstRCPtr<ListItemEntries> LListBoxItem::GetDataAsList() const
{
    return ConstRCPtr<ListItemEntries>::DynamicCast(mRecord.data);
}

ZEKRESULT LListBoxItem::SetTextIfChanged(const WString&)
{
    // SetRecord and MeasureRowMetrics write the label through SetText, which this refusal does not
    // affect.
    return E_FAIL;
}

ZEKRESULT LListBoxItem::SetRecord(const ListBoxItemInfo& record, bool relayout)
{
    const RCPtr<LListBoxItem> self(this);
    const bool lookChanged = record.separator != mRecord.separator || record.alternate != mRecord.alternate;
    // The old text and data are taken before the record is overwritten; the comparisons further
    // down decide from them what needs updating. Holding the old data also keeps that object alive
    // until the method ends, so its address cannot be reused by a new object and pass as
    // unchanged.
    const WString oldText = GetItemText();
    const ConstRCPtr<LRefCountedObject> oldData = mRecord.data;

    if (record.data.Get() != mRecord.data.Get()) {
        mRecord.data = record.data;
    }
    mRecord.value = record.value;
    mRecord.alternate = record.alternate;
    mRecord.separator = record.separator;
    mRecord.hidden = record.hidden;

    SetNormalizedValue(record.value);
    const WString newText = GetItemText();
    if (lookChanged) {
        Refresh();
        // A look change may need a new layout although the text is the same, for example when a
        // row without data becomes a separator: the text is empty both times.
        if (newText == oldText && relayout) {
            RunLayout();
        }
    }
    // The editor is rewritten only when the data object is another one, compared by address. An
    // object changed in place and pushed again updates the label but leaves the editor as it was.
    if (oldData.Get() != mRecord.data.Get() && mEditor) {
        if (mEditorKind == EditorKind::kComboBox) {
            const RCPtr<LComboBox> combo(dynamic_cast<LComboBox*>(mEditor.Get()));
            if (GetDataAsList()) {
                // Filling the combo is put off until OpenEditor, so rows that merely scroll past
                // do not pay for loading their entries.
                mListItemsPending = true;
            } else if (combo && combo->GetListBox()) {
                // A plain text leaves the combo without rows, showing it.
                combo->SetSelectedIndex(-1);
                combo->GetListBox()->RemoveAllItems();
                combo->SetTextIfChanged(newText);
            }
        }
        SetEditorText(newText);
    }
    SetText(newText, relayout);
    // SetNormalizedValue refreshes only on a change; a new record with the
    // same value may still change what the look depends on (data).
    if (!lookChanged) {
        Refresh();
    }
    return S_OK;
}

ZEKRESULT LListBoxItem::SetSeparator(bool separator)
{
    if (mRecord.separator == separator) {
        return 1;
    }
    // Works on a copy because SetRecord compares the incoming record with mRecord to find out what
    // changed; editing mRecord directly would hide the change.
    ListBoxItemInfo copy = mRecord;
    copy.separator = separator;
    return SetRecord(copy, true);
}

std::int32_t LListBoxItem::GetSeparatorHeight()
{
    // The height is measured by really turning the row into a separator and back, so each call on
    // a normal row runs SetRecord twice, with layout. Truncation makes 7.9 into 7, where
    // MeasureRowMetrics would round it to 8.
    const bool previous = mRecord.separator;
    SetSeparator(true);
    const std::int32_t height = static_cast<std::int32_t>(std::trunc(GetRect().height));
    SetSeparator(previous);
    return height;
}

ZEKRESULT LListBoxItem::MeasureRowMetrics(std::int32_t& width, std::int32_t& height)
{
    const RCPtr<LListBoxItem> self(this);
    const WString kept = GetText();
    // The width is read with no text so that the label does not add to it. The height needs a text
    // with tall and descending letters, hence the probe string below; both reads rely on SetText
    // laying the row out at once.
    SetText(WString(), true);
    width = RoundToInt(GetRect().width);
    SetText(WString(u"{WXyg|}"), true);
    height = RoundToInt(GetRect().height);
    ZEKRESULT result = S_OK;
    if (height <= 0) {
        height = 14;
        result = E_FAIL;
    }
    // Runs on the failure path too, so the caller gets its label back whatever the result.
    SetText(kept, true);
    return result;
}

// ---------------------------------------------------------------------------
// Editor

bool LListBoxItem::IsEditorShowing() const
{
    return mEditor && mEditor->IsVisible() && mEditor->GetRect().width > 0 && mEditor->GetRect().height > 0;
}

void LListBoxItem::OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions)
{
    LControl::OnConditionsChanged(conditions);
    const RCPtr<LListBoxItem> self(this);
    Refresh();
    if (!mEditor || !conditions) {
        return;
    }
    const std::uint32_t before = conditions->GetPreviousConditions();
    const std::uint32_t now = conditions->GetConditions();
    // XOR leaves just the bits that differ, so a report that changes only hover or capture ends at
    // the next test and does not touch the editor.
    const std::uint32_t changed = before ^ now;
    if ((changed & (kHasFocus | kContainsFocus)) == 0) {
        return;
    }
    // The reported change says that the focus moved; where it is now is
    // read from the control itself.
    const bool gainedFocus = (changed & kHasFocus) != 0 && (now & kHasFocus) != 0 && HasFocus();
    // If the row gains the focus while the editor still shows, as when an edit ends, this branch
    // is skipped and the check at the end decides whether the editor is hidden.
    if (gainedFocus && !IsEditorShowing()) {
        // A focus the framework put here (the window took the keyboard
        // back, the control that held it went away, an edit ended) opens no
        // edit: the row may show another row by now.
        if (!IsFocusPlacedByFramework()) {
            OpenEditor();
        }
        return;
    }
    // Editing goes on only while the focus is inside the editor.
    if (!ContainsFocus()) {
        mEditor->SetVisible(false);
    }
}

void LListBoxItem::OpenEditor()
{
    const RCPtr<LListBoxItem> self(this);
    // Shown first, then focusable: showing a focusable child of the focused
    // row would move the focus into it while the row's own conditions are
    // still being reported. The editor takes the focus when it is clicked or
    // asked.
    mEditor->SetVisible(true);
    mEditor->SetNotFocusable(false);
    // A combo editor's entries load when the row is first edited.
    const RCPtr<LComboBox> combo(dynamic_cast<LComboBox*>(mEditor.Get()));
    const ConstRCPtr<ListItemEntries> entries = GetDataAsList();
    // All three must hold: the pending flag can outlive its list when a later record carries plain
    // data, and then there are no entries to load. Clearing the flag keeps later edits of the same
    // record from loading them again.
    if (combo && mListItemsPending && entries) {
        combo->SetItems(entries);
        mListItemsPending = false;
    }
}

void LListBoxItem::EndEdit()
{
    if (!mEditor) {
        return;
    }
    const RCPtr<LListBoxItem> self(this);
    // The editor is closed to the focus before the row asks for it.
    mEditor->SetNotFocusable(true);
    // Must stay in scope during RequestFocus: OnConditionsChanged asks whether the framework
    // placed the focus, and without this mark the row's focus gain could open the editor again.
    const FrameworkFocusScope placing;
    RequestFocus(true);
}

void LListBoxItem::HandleHotKey(const RCPtr<LKeyParam>& key)
{
    if (key && mEditor) {
        const std::uint32_t code = key->GetKeyCode().code;
        // The whole key code is compared with one built without modifiers, so Shift+Enter or
        // Ctrl+Enter goes on to the base.
        if (code == KeyCode(VirtualKey::kEscape, 0).code || code == KeyCode(VirtualKey::kReturn, 0).code) {
            const RCPtr<LListBoxItem> self(this);
            // The commit may have refilled the list and put the focus
            // elsewhere (this control may show another row now): the focus
            // comes back to the row only from its own editor.
            if (!ContainsFocus()) {
                return;
            }
            EndEdit();
            return;
        }
    }
    LControl::HandleHotKey(key);
}

void LListBoxItem::OnTabKey(const RCPtr<LKeyParam>& key)
{
    if (!key || !mEditor) {
        LControl::OnTabKey(key);
        return;
    }
    const RCPtr<LListBoxItem> self(this);
    // The edit ends before the key is passed on, so the commit happens while this control still
    // shows the edited row. The key's data is read afterwards, from the key object, which the
    // caller holds.
    EndEdit();

    const KeyCode original = key->GetKeyCode();
    const RCPtr<LKeyParam> copy = LKeyParam::Create(original, key->GetStayInside());
    const bool backwards = (original.code & KeyCode::kShift) != 0;
    if ((original.code & KeyCode::kCtrl) == 0) {
        bool keep = false;
        if (const ConstRCPtr<LControl> parent = GetParent()) {
            LControl* list = ConstCastRawPointer(parent);
            const RCPtr<LControl> next = list->GetNextTabSibling(ConstRCPtr<LControl>(this), backwards);
            // The sibling search may wrap around, and comparing tab positions detects it. From
            // position 2 of rows 0 to 2, a next row at 0 gives 0 > 2, false, so Tab turns into
            // Ctrl+Tab and leaves the list. No sibling, or the row itself as the only one, ends
            // the same way.
            if (next) {
                const std::int32_t from = list->IndexOfChild(this, kTabOrder);
                const std::int32_t to = list->IndexOfChild(next.Get(), kTabOrder);
                keep = backwards ? to < from : to > from;
            }
        }
        if (!keep) {
            copy->SetKeyCode(KeyCode(VirtualKey::kTab, Modifier::kCtrl | (backwards ? Modifier::kShift : 0)));
        }
    }
    // The commit can move the focus elsewhere; the key is then dropped, since sending it on would
    // move the focus from a row that no longer has it.
    if (HasFocus()) {
        static_cast<UITarget*>(this)->OnKey(copy);
    }
}

ZEKRESULT LListBoxItem::BeginCapture(std::int32_t button, std::int32_t x, std::int32_t y)
{
    if (mForwardsCapture && GetParent()) {
        const RectDouble& r = GetRect();
        // The point is relative to this row and the parent expects its own coordinates: (5, 3) in
        // a row placed at (0, 40) is passed on as (5, 43).
        return ConstCastRawPointer(GetParent())->BeginCapture(button, RoundToInt(x + r.x), RoundToInt(y + r.y));
    }
    // A row that already has the focus gets no focus gain from a press, so after Escape or Enter
    // this is the way a press opens the editor again.
    if (mEditor && HasFocus() && !IsEditorShowing()) {
        OpenEditor();
    }
    return LControl::BeginCapture(button, x, y);
}

ZEKRESULT LListBoxItem::OnEditorCommitted(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    if (!mEditor) {
        return 1;
    }
    const RCPtr<LListBoxItem> self(this);
    WString text;
    switch (mEditorKind) {
    case EditorKind::kNumericUpDown: {
        const double value = mEditor->NormalizedToValue(mEditor->GetNormalizedValue());
        // The precision of 0 prints a whole number, so 3.6 is reported as "4". The comparison with
        // the row text below is one of strings, not of numbers.
        text = WString::Format(u"%.*Lf", 0, static_cast<long double>(value));
        break;
    }
    case EditorKind::kComboBox: {
        const RCPtr<LComboBox> combo(dynamic_cast<LComboBox*>(mEditor.Get()));
        const RCPtr<LListBox> list = combo ? combo->GetListBox() : RCPtr<LListBox>();
        const ConstRCPtr<LRefCountedObject> data =
            list ? list->GetItemData(combo->GetSelectedIndex()) : ConstRCPtr<LRefCountedObject>();
        // No selected entry, or a combo without a list, counts as an empty text and is reported if
        // the row text is not empty.
        text = data ? data->ToString() : WString();
        break;
    }
    default:
        text = mEditor->GetText();
        break;
    }
    // A text box validates whenever it gives the focus up: a commit of the
    // text the row holds already is no edit.
    if (text == GetItemText()) {
        return 1;
    }
    Distribute(LNotification::Create(u"NID_ITEM_EDITED", LStringableString::Create(text)));
    return 1;
}

ZEKRESULT LListBoxItem::SetEditorText(const WString& text)
{
    if (!mEditor || !mItemHandler) {
        return E_FAIL;
    }
    const WChar* commit = CommitNotificationOf(mEditorKind);
    if (!commit) {
        return E_FAIL;
    }
    const RCPtr<LListBoxItem> self(this);
    const ConstRCPtr<LNotificationDistributor> distributor(mEditor.Get());
    // Muting makes sense only for a handler that is bound; otherwise the text is written directly.
    const bool bound = mItemHandler->FindNotificationHandler(distributor.Get(), commit) != nullptr;
    const auto write = [&] {
        if (mEditorKind == EditorKind::kTextBox) {
            mEditor->SetTextIfChanged(text);
        } else if (mEditorKind == EditorKind::kComboBox) {
            // A combo editor shows the row that has the text, or none.
            LComboBox* combo = dynamic_cast<LComboBox*>(mEditor.Get());
            const RCPtr<LListBox> list = combo ? combo->GetListBox() : RCPtr<LListBox>();
            if (list) {
                combo->SetSelectedIndex(list->SelectItemByText(text, -1, true));
            }
        } else if (!text.IsEmpty()) {
            // An empty text is not turned into 0: the numeric editor keeps the value it had.
            mEditor->SetNormalizedValue(mEditor->ValueToNormalized(text.ToDouble()));
        }
    };
    if (!bound) {
        write();
        return S_OK;
    }
    // Lives until the method returns and so covers the write. Without it, filling the editor from
    // a record would come back through OnEditorCommitted like a user's commit.
    CAutoNotificationDisabler<LListBoxItem> muted(ConstRCPtr<LListBoxItem>(this), distributor, commit);
    write();
    return S_OK;
}

} // namespace ZEK
