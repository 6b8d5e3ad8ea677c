/*
 * Edits a text with a caret, one selection, a character filter, a length limit and validation.
 * Keys, mouse and clipboard commands change the caret and selection state directly, while their
 * text changes go through ReplaceText, which stores the text, drops the selection, refreshes the
 * looks and notifies the listeners; the caller then places the caret. mSelectionStart and
 * mSelectionLength describe the marked range, and mAnchor is the end that stays put while the
 * caret moves. UpdateLooks turns this state into look regions, and OnPaintOverChildren draws the
 * caret that OnIdle blinks. Validate decides when the current text replaces mCommittedText.
 */
#include "ZEKFramework/Controls/TextBox.h"

#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/CursorIds.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/MenuDescriptor.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"
#include "ZEKFramework/Renderer/Renderer.h"
#include "ZEKFramework/System/ClipBoard.h"
#include "ZEKFramework/System/VirtualKeys.h"
#include "ZEKFramework/Utilities/Color.h"
#include "ZEKFramework/Utilities/FlagScope.h"
#include "ZEKFramework/Utilities/RectList.h"
#include "ZEKFramework/Utilities/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ZEK {

namespace {

constexpr std::int32_t kCtrl = Modifier::kCtrl;
constexpr std::int32_t kShift = Modifier::kShift;

// Mouse modifier flags of pointer records.
constexpr std::uint32_t kMouseCtrl = LRootWindow::kModifierCtrl;
constexpr std::uint32_t kMouseShift = LRootWindow::kModifierShift;

// Bound for coordinates before they are narrowed to float or int32. It is 2 to the power of 23,
// which both types hold exactly; casting a double beyond the int32 range would be undefined.
constexpr double kGeometryLimit = 8388608.0;

bool IsKey(const KeyCode& key, std::uint8_t virtualKey, std::int32_t modifiers)
{
    // Compares the whole code, modifiers included, so Left with Shift held does not match a test
    // for plain Left.
    return key.code == KeyCode(virtualKey, modifiers).code;
}

// Printable: every code unit but the C0 and C1 control characters and the
// two non-characters. The process keeps the C locale, whose wide-character
// classes know ASCII only, so the rule is the box's own; surrogate halves
// pass, so characters beyond the BMP arrive whole as two code units.
bool IsPrintable(WChar c)
{
    return c >= 0x20 && !(c >= 0x7F && c <= 0x9F) && c != 0xFFFE && c != 0xFFFF;
}

// The space class of the word rules: the ASCII white space and the Unicode
// spaces (no-break spaces excepted, which join words).
bool IsSpace(WChar c)
{
    // The range stops around 0x2007 because that space does not break either; 0x00A0 and 0x202F
    // are left out for the same reason.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x1680 || (c >= 0x2000 && c <= 0x2006) ||
           (c >= 0x2008 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x205F || c == 0x3000;
}

double Clamp(double value, double limit)
{
    // std::clamp would hand a NaN back unchanged, and the integer casts that follow cannot take
    // one.
    if (std::isnan(value)) {
        return 0.0;
    }
    return std::clamp(value, -limit, limit);
}

} // namespace

LTextBox::LTextBox(const ConstRCPtr<LControl>& parent, const WString& name) : LScrollView(parent, name) {}

LTextBox::LTextBox(const WString& name) : LTextBox(nullptr, name) {}

LTextBox::~LTextBox() = default;

double LTextBox::Now()
{
    return ApplicationServices::GetSeconds();
}

// ---------------------------------------------------------------------------
// Text

bool LTextBox::SetText(const WString& text, bool)
{
    // A text set from outside becomes the baseline that Validate reports as the committed one,
    // even when it equals the current text. Edits by the user go to ReplaceText directly and leave
    // this baseline alone.
    mCommittedText = text;
    return ReplaceText(text, true) == S_OK;
}

ZEKRESULT LTextBox::SetTextIfChanged(const WString& text)
{
    return SetText(text, true) ? S_OK : S_FALSE;
}

ZEKRESULT LTextBox::ReplaceText(const WString& text, bool resetCaret)
{
    // Listeners called below may release the last outside reference to the box.
    const RCPtr<LTextBox> self(this);
    // The qualified call matters: the box's own SetText leads back here and would also overwrite
    // the committed text. An unchanged text ends the method, so selection and caret stay and no
    // notification goes out.
    if (!LControl::SetText(text, true)) {
        return S_FALSE;
    }
    if (GetLookCount() > 0) {
        if (const RCPtr<LLook> look = GetLook(kLookNormal); look && look->GetLabelText()) {
            std::int32_t width = 0;
            std::int32_t height = 0;
            look->GetLabelText()->GetExtent(width, height);
            // Sends "NID_CLIENT_EXTENT_CHANGE" when the extent moved.
            SetClientExtent(width, height);
        }
    }
    // Offsets into the old text mean nothing in the new one. This also sets the anchor to 0; a
    // following SetCaret brings it back to the caret, even when the caret does not move.
    ClearSelection();
    if (resetCaret) {
        // Forced, because the caret metrics depend on the new text even if the index was 0 before.
        SetCaret(0, true);
    } else if (mCaret > GetLength()) {
        // A shorter text (a validation listener's rewrite) would leave the
        // caret past its end, where no key or typed character could act.
        SetCaret(GetLength(), true);
    }
    if (!mCueText.IsEmpty() && kLookCueText < GetLookCount()) {
        if (const RCPtr<LLook> cue = GetLook(kLookCueText)) {
            cue->SetText(mCueText);
        }
    }
    UpdateLooks();
    // Sent last, when selection, caret range and looks fit the new text. Editing callers place the
    // caret after this returns.
    Distribute(LNotification::Create(u"NID_TEXTBOX_TEXT_CHANGE", ConstRCPtr<LRefCountedObject>(this)));
    return S_OK;
}

WString LTextBox::GetSelectedText() const
{
    if (!HasSelection()) {
        return WString();
    }
    return GetText().Mid(mSelectionStart, static_cast<std::uint32_t>(mSelectionLength));
}

// ---------------------------------------------------------------------------
// Settings

void LTextBox::SetMaxLength(std::int32_t maxLength)
{
    mMaxLength = maxLength;
    // Shortens a text that is already too long and puts the caret at its end: ten characters with
    // a limit of 4 keep the first four. Limit 0 stands for no limit and cuts nothing.
    if (maxLength > 0 && maxLength < GetLength()) {
        if (ReplaceText(GetText().Mid(0, static_cast<std::uint32_t>(maxLength)), false) == S_OK) {
            SetCaret(GetLength(), true);
        }
    }
}

ZEKRESULT LTextBox::SetReadOnly(bool readOnly)
{
    // Typing, deleting, cutting and pasting check this flag; SetText does not, so the program can
    // still change a read-only box.
    mReadOnly = readOnly;
    return S_OK;
}

ZEKRESULT LTextBox::SetIgnoreUpDownKeys(bool ignore)
{
    mIgnoreUpDownKeys = ignore;
    return S_OK;
}

void LTextBox::SetCharacterFilter(const WString& characters, bool allowList)
{
    mCharacterSet = characters;
    mAllowList = allowList;
}

bool LTextBox::AcceptsCharacter(WChar c) const
{
    if (!IsPrintable(c)) {
        return false;
    }
    // An empty set accepts each printable character, whichever kind of list was chosen.
    if (mCharacterSet.IsEmpty()) {
        return true;
    }
    const bool inSet = mCharacterSet.Find(WString(c)) >= 0;
    // With the set "0123456789" as an allow list, 7 passes and x does not; as a deny list the
    // answers are swapped.
    return inSet == mAllowList;
}

WString LTextBox::Filtered(const WString& text) const
{
    std::u16string kept;
    const WChar* data = text.GetString();
    for (int i = 0; i < text.GetLength(); ++i) {
        // Control characters fail the test as well, so a pasted line break disappears: "a", CR,
        // LF, "b" becomes "ab".
        if (AcceptsCharacter(data[i])) {
            kept.push_back(data[i]);
        }
    }
    return WString(std::u16string_view(kept));
}

// ---------------------------------------------------------------------------
// Caret and selection

ZEKRESULT LTextBox::SetCaret(std::int32_t index, bool force)
{
    // The caret stands between characters, so the text length itself is a valid index, the place
    // behind the last character.
    if (index < 0 || index > GetLength()) {
        return E_INVALIDARG;
    }
    // Without a move there is nothing to measure or redraw, but the anchor still has to meet the
    // caret. ClearSelection leaves the anchor at 0 and CollapseTo relies on this repair.
    if (index == mCaret && !force) {
        if (!HasSelection()) {
            mAnchor = mCaret;
        }
        return S_FALSE;
    }
    const bool moved = index != mCaret;
    mCaret = index;
    // While a selection exists the anchor must stay, since it marks the end from which the
    // selection is extended.
    if (!HasSelection()) {
        mAnchor = mCaret;
    }
    UpdateCaretMetrics();
    ShowCaret();
    return moved ? S_OK : S_FALSE;
}

void LTextBox::ShowCaret()
{
    // Restarts the visible phase, so the caret stays on while it is being moved instead of
    // vanishing in the middle of a blink.
    mCaretShown = true;
    mNextBlinkTime = Now() + kCaretShownTime;
    Invalidate();
}

void LTextBox::SetSelection(std::int32_t first, std::int32_t last)
{
    const std::int32_t oldStart = mSelectionStart;
    const std::int32_t oldLength = mSelectionLength;
    const std::int32_t length = GetLength();
    // Both bounds are inclusive, with two special forms: (0, -1) selects the whole text, and a
    // first of -1 clears the selection. Otherwise the order is free: (4, 2) gives start 2 and
    // length 3. The caret does not move in any of these cases.
    if (first == 0 && last == -1) {
        mSelectionStart = 0;
        mSelectionLength = length;
        mAnchor = 0;
    } else if (first == -1) {
        mSelectionStart = 0;
        mSelectionLength = 0;
        // Positions outside the text leave the previous selection unchanged.
        mAnchor = 0;
    } else if (first < 0 || first >= length || last < 0 || last >= length) {
        return;
    } else {
        mSelectionStart = std::min(first, last);
        mSelectionLength = std::max(first, last) - mSelectionStart + 1;
        mAnchor = mSelectionStart;
    }
    if (oldStart != mSelectionStart || oldLength != mSelectionLength) {
        UpdateLooks();
    }
}

void LTextBox::ExtendSelectionTo(std::int32_t index)
{
    if (index < 0 || index > GetLength()) {
        return;
    }
    // Works in both directions from the anchor: anchor 5 and index 2 select characters 2 to 4,
    // start 2 and length 3.
    mSelectionStart = std::min(mAnchor, index);
    mSelectionLength = std::abs(index - mAnchor);
    // An empty selection is kept as start 0 and length 0, the same form ClearSelection leaves.
    if (mSelectionLength == 0) {
        mSelectionStart = 0;
    }
    // The selection is in place before SetCaret runs, because SetCaret would move the anchor if it
    // found none.
    UpdateLooks();
    SetCaret(index);
    UpdateCaretMetrics();
}

void LTextBox::ClearSelection()
{
    // Remembered first, so that a call without a selection does not rebuild the looks.
    const bool had = HasSelection();
    mSelectionStart = 0;
    mSelectionLength = 0;
    mAnchor = 0;
    if (had) {
        UpdateLooks();
    }
}

void LTextBox::CollapseTo(std::int32_t index)
{
    ClearSelection();
    // Also when the caret stays: the anchor follows it.
    SetCaret(index);
}

void LTextBox::SelectAll()
{
    const std::int32_t oldStart = mSelectionStart;
    const std::int32_t oldLength = mSelectionLength;
    mSelectionStart = 0;
    mSelectionLength = GetLength();
    // The caret keeps its place; the anchor goes to the start, so a following Shift movement works
    // from there.
    mAnchor = 0;
    if (oldStart != mSelectionStart || oldLength != mSelectionLength) {
        UpdateLooks();
    }
}

ZEKRESULT LTextBox::DeleteRange(std::int32_t start, std::int32_t count)
{
    if (mReadOnly) {
        return S_FALSE;
    }
    WString text = GetText();
    if (!text.Remove(start, count)) {
        return S_FALSE;
    }
    if (ReplaceText(text, false) != S_OK) {
        return S_FALSE;
    }
    // Forced, because deleting in front of the caret can leave its index equal while the measured
    // text has changed. Backspace at 5 deletes from 4 and ends with the caret at 4.
    SetCaret(start, true);
    return S_OK;
}

void LTextBox::DeleteSelection()
{
    // Copied before ReplaceText, which resets the selection. The read-only state is not tested
    // here; PerformEdit does that before it calls.
    const std::int32_t start = mSelectionStart;
    WString text = GetText();
    text.Remove(start, mSelectionLength);
    if (ReplaceText(text, false) == S_OK) {
        SetCaret(start, true);
    }
}

std::int32_t LTextBox::NextWordStart() const
{
    const WString& text = GetText();
    const std::int32_t length = text.GetLength();
    std::int32_t i = mCaret;
    if (i >= length) {
        return length;
    }
    // Skips spaces, then a word, then the spaces behind it. In "ab  cd" caret 0 leads to 4, and
    // caret 2, inside the gap, leads to 6.
    while (i < length && IsSpace(text.GetAt(i))) {
        ++i;
    }
    while (i < length && !IsSpace(text.GetAt(i))) {
        ++i;
    }
    while (i < length && IsSpace(text.GetAt(i))) {
        ++i;
    }
    return i;
}

std::int32_t LTextBox::PreviousWordStart() const
{
    const WString& text = GetText();
    if (mCaret <= 0) {
        return 0;
    }
    // Starts at the character before the caret, skips spaces backwards and then the word. In "ab
    // cd" caret 6 gives 4 and caret 4 gives 0.
    std::int32_t i = std::min(mCaret, text.GetLength()) - 1;
    while (i > 0 && IsSpace(text.GetAt(i))) {
        --i;
    }
    while (i > 0 && !IsSpace(text.GetAt(i))) {
        --i;
    }
    // The loops stop at index 0 without testing it. If that character is a space, the word begins
    // one further on, so " ab" with caret 3 gives 1.
    return IsSpace(text.GetAt(i)) ? i + 1 : i;
}

void LTextBox::SelectWordAtCaret()
{
    ClearSelection();
    SetCaret(PreviousWordStart());
    std::int32_t end = NextWordStart();
    const WString& text = GetText();
    // NextWordStart also passes the spaces behind the word, and these are taken off again. In "foo
    // bar" with caret 1 the end goes from 4 back to 3, and "foo" is selected.
    while (end > mCaret && IsSpace(text.GetAt(end - 1))) {
        --end;
    }
    ExtendSelectionTo(end);
}

// ---------------------------------------------------------------------------
// Validation

ConstRCPtr<LTextValidationParams> LTextBox::Validate()
{
    const RCPtr<LTextBox> self(this);
    // One object carries the question and the answer: listeners read the current and the committed
    // text from it and may change the text or the verdict.
    const ConstRCPtr<LTextValidationParams> params(new LTextValidationParams(GetText(), mCommittedText));
    const ConstRCPtr<LRefCountedObject> data(params.Get());
    Distribute(LNotification::Create(u"NID_TEXTBOX_VALIDATING", data));
    // A listener's corrected text is shown without resetting the caret; ReplaceText merely pulls
    // the caret back if the new text is shorter.
    if (params->GetAccept() && params->GetText() != GetText()) {
        ReplaceText(params->GetText(), false);
    }
    // Only an accepted text becomes the committed one. After a refusal the typed text stays in the
    // box and the old baseline remains for the next validation.
    if (params->GetAccept()) {
        mCommittedText = params->GetText();
        Distribute(LNotification::Create(u"NID_TEXTBOX_VALIDATED", data));
    }
    return params;
}

bool LTextBox::CanReleaseFocus()
{
    // Validation runs as part of the question, so asking can change the text and send
    // notifications. A refusal keeps the focus here.
    return Validate()->GetAccept();
}

bool LTextBox::QueryDefaultTrue() const
{
    // The query is const by its signature, but validation may rewrite the text, hence the cast.
    return const_cast<LTextBox*>(this)->CanReleaseFocus();
}

ZEKRESULT LTextBox::RequestFocus(bool forward)
{
    const RCPtr<LTextBox> self(this);
    // Validates when the focus is requested for a box that already has it; the verdict does not
    // stop the request.
    if (HasFocus()) {
        Validate();
    }
    return LScrollView::RequestFocus(forward);
}

// ---------------------------------------------------------------------------
// Clipboard

bool LTextBox::ClipboardText(WString& text) const
{
    IApplicationServices* application = ApplicationServices::Get();
    if (!application || !application->GetClipboard()) {
        return false;
    }
    const ConstRCPtr<LRefCountedObject> content = ConstCastRawPointer(application->GetClipboard())->GetText();
    // Clipboard content that is not a text gives null here and counts as nothing to paste.
    const auto* wrapped = dynamic_cast<const LStringableString*>(content.Get());
    if (!wrapped) {
        return false;
    }
    // Pasted text passes the filter that typed text passes.
    text = Filtered(static_cast<const WString&>(*wrapped));
    // If the filter removes each character, pasting is reported as unavailable instead of
    // inserting nothing.
    return !text.IsEmpty();
}

void LTextBox::PutOnClipboard(const WString& text) const
{
    IApplicationServices* application = ApplicationServices::Get();
    if (!application || !application->GetClipboard()) {
        return;
    }
    ConstCastRawPointer(application->GetClipboard())
        ->SetText(ConstRCPtr<LRefCountedObject>(LStringableString::Create(text).Get()));
}

bool LTextBox::CanPerformEdit(std::int32_t operation) const
{
    switch (operation) {
    case kEditCopy:
        // Copying leaves the text alone, so a read-only box allows it.
        return HasSelection();
    case kEditDelete:
    case kEditCut:
        return HasSelection() && !mReadOnly;
    // This branch answers for pasting, and for an operation not listed above.
    default: {
        if (mReadOnly) {
            return false;
        }
        WString text;
        if (!ClipboardText(text)) {
            return false;
        }
        // The selection is replaced, so its length is given back: with limit 10, length 8, 3
        // selected and 5 pasted, the result is exactly 10 and fits. The sum is made in 64 bits so
        // it cannot overflow.
        return mMaxLength == 0 || static_cast<std::int64_t>(mMaxLength) >=
                                      static_cast<std::int64_t>(GetLength()) + text.GetLength() - mSelectionLength;
    }
    }
}

ZEKRESULT LTextBox::PerformEdit(std::int32_t operation)
{
    const RCPtr<LTextBox> self(this);
    switch (operation) {
    case kEditDelete:
        // The conditions are tested again here, so the method also holds when it is called without
        // CanPerformEdit.
        if (!HasSelection() || mReadOnly) {
            return E_FAIL;
        }
        DeleteSelection();
        return S_OK;
    case kEditCut:
        if (!HasSelection() || mReadOnly) {
            return E_FAIL;
        }
        // The clipboard must get the text first, because DeleteSelection removes both the text and
        // the selection.
        PutOnClipboard(GetSelectedText());
        DeleteSelection();
        return S_OK;
    case kEditCopy:
        if (!HasSelection()) {
            return E_FAIL;
        }
        PutOnClipboard(GetSelectedText());
        return S_OK;
    case kEditPaste: {
        WString pasted;
        if (mReadOnly || !ClipboardText(pasted)) {
            return E_FAIL;
        }
        const std::int64_t length = GetLength();
        const std::int64_t added = pasted.GetLength();
        WString text = GetText();
        if (!HasSelection()) {
            // A paste that does not fit is refused as a whole, not cut to the free space.
            if (mMaxLength != 0 && mMaxLength < length + added) {
                return E_FAIL;
            }
            // Saved before ReplaceText, whose listeners may move the caret; the new position
            // counts from the place of insertion.
            const std::int32_t caret = mCaret;
            text.Insert(caret, pasted);
            if (ReplaceText(text, false) != S_OK) {
                return E_FAIL;
            }
            SetCaret(caret + pasted.GetLength(), true);
            return S_OK;
        }
        if (mMaxLength != 0 && mMaxLength < length + added - mSelectionLength) {
            return E_FAIL;
        }
        // The start is saved and the text is put together while the selection still exists, since
        // ReplaceText clears it.
        const std::int32_t start = mSelectionStart;
        text.Remove(start, mSelectionLength);
        text.Insert(start, pasted);
        const ZEKRESULT changed = ReplaceText(text, false);
        SetCaret(start + pasted.GetLength(), true);
        // Needed when the pasted text equals the selected one: ReplaceText then returns early and
        // the selection would remain. The method answers S_FALSE in that case.
        ClearSelection();
        return changed == S_OK ? S_OK : S_FALSE;
    }
    default:
        return E_FAIL;
    }
}

namespace {

// The context menu's items: label id, notification id and edit kind.
struct EditCommand {
    // Key of the label in the framework string table.
    const WChar* labelId;
    // The name by which ReceiveNotification and UpdateMenuItem recognise the item.
    const WChar* notificationId;
    std::int32_t kind;
};

// The order here is the order of the items in the context menu.
constexpr EditCommand kEditCommands[] = {{u"EDIT_CUT", u"NID_EDIT_CUT_REQ", LClipboard::kEditCut},
                                         {u"EDIT_COPY", u"NID_EDIT_COPY_REQ", LClipboard::kEditCopy},
                                         {u"EDIT_PASTE", u"NID_EDIT_PASTE_REQ", LClipboard::kEditPaste},
                                         {u"EDIT_DELETE", u"NID_EDIT_DELETE_REQ", LClipboard::kEditDelete}};

// The edit command of notificationId; null for any other id.
const EditCommand* FindEditCommand(const WString& notificationId)
{
    for (const EditCommand& command : kEditCommands) {
        if (notificationId == WString(command.notificationId)) {
            // Points into the constant table, so it stays valid for the life of the program.
            return &command;
        }
    }
    return nullptr;
}

} // namespace

ZEKRESULT LTextBox::UpdateMenuItem(const ConstRCPtr<LMenuDescriptor>&, std::uint32_t, const WString& notificationId,
                                   MenuItemState& state)
{
    const EditCommand* command = FindEditCommand(notificationId);
    if (!command) {
        // The id belongs to none of the four commands, and the item's state is left as it came.
        return S_FALSE;
    }
    IApplicationServices* application = ApplicationServices::Get();
    const LClipboard* clipboard = application ? application->GetClipboard().Get() : nullptr;
    const bool available = clipboard && clipboard->IsOperationAvailable(command->kind);
    // In a read-only box the copy item is the one that can stay enabled, provided the clipboard
    // reports the operation as available.
    state.enabled = available && (command->kind == kEditCopy || !mReadOnly);
    return S_OK;
}

void LTextBox::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                   const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // Edit commands are recognised only when they come without a distributor. The same name sent
    // by a distributor goes on to the scroll view like any other notification.
    const EditCommand* command =
        !distributorRCPtr && notificationRCPtr ? FindEditCommand(notificationRCPtr->GetName()) : nullptr;
    if (!command) {
        LScrollView::ReceiveNotification(distributorRCPtr, notificationRCPtr);
        return;
    }
    // Keeps the box alive while the edit sends its notifications.
    const RCPtr<LTextBox> self(this);
    if (CanPerformEdit(command->kind)) {
        PerformEdit(command->kind);
    }
}

ZEKRESULT LTextBox::ProcessRootWindowAquired()
{
    const ZEKRESULT result = LScrollView::ProcessRootWindowAquired();
    const IApplicationServices* application = ApplicationServices::Get();
    const ConstRCPtr<LStringTable> strings = application ? application->GetFrameworkStringTable() : nullptr;
    // The labels come from the framework's strings; without that table the box gets no edit menu.
    if (!strings) {
        return result;
    }
    const RCPtr<LMenuDescriptor> menu(new LMenuDescriptor());
    std::uint32_t index = 0;
    for (const EditCommand& command : kEditCommands) {
        WString label;
        if (!strings->GetString(command.labelId, label)) {
            // A missing string gives an item without a label, but the item is still inserted, so
            // the four keep their positions.
            label = WString();
        }
        menu->InsertNewItem(index++, label, WString(command.notificationId), true, false);
    }
    SetContextMenu(menu);
    return result;
}

ZEKRESULT LTextBox::OnRightClick(const ConstRCPtr<LMouseButtonParam>& param)
{
    const RCPtr<LControl> parent = ConstCastRCPtr(GetParent());
    // Inside a combo box that has its own context menu, the click is handed to the combo box, so
    // its menu takes the place of the edit menu.
    if (param && dynamic_cast<LComboBox*>(parent.Get()) && parent->GetContextMenu()) {
        return parent->OnRightClick(param);
    }
    return LScrollView::OnRightClick(param);
}

// ---------------------------------------------------------------------------
// Keys

ZEKRESULT LTextBox::OnKeyDown(const RCPtr<LKeyParam>& keyParam)
{
    if (!keyParam) {
        // Throughout this method 1 passes the key on, and S_OK ends it here.
        return 1;
    }
    const RCPtr<LTextBox> self(this);
    const KeyCode key = keyParam->GetKeyCode();
    // Read once; the branches that use it do so before they change the text.
    const std::int32_t length = GetLength();

    if (IsKey(key, 'A', kCtrl)) {
        // Selected, and still passed on below (Ctrl is held).
        SelectAll();
    }
    if (IsKey(key, VirtualKey::kLeft, 0)) {
        // Plain arrows count from the caret, not from the edge of the selection: with 2 to 5
        // selected and the caret at 5, Left drops the selection and goes to 4.
        CollapseTo(std::max(mCaret - 1, 0));
        return S_OK;
    }
    if (IsKey(key, VirtualKey::kRight, 0)) {
        CollapseTo(std::min(mCaret + 1, length));
        return S_OK;
    }
    for (const std::uint8_t vertical : {VirtualKey::kUp, VirtualKey::kDown}) {
        for (const std::int32_t modifiers : {0, kShift, kCtrl, kCtrl | kShift}) {
            if (IsKey(key, vertical, modifiers)) {
                // The caret does not react to Up and Down. They are either swallowed or passed on,
                // depending on mIgnoreUpDownKeys.
                return mIgnoreUpDownKeys ? S_OK : 1;
            }
        }
    }
    if (IsKey(key, VirtualKey::kLeft, kShift)) {
        if (mCaret < 1) {
            return S_OK;
        }
        if (!HasSelection()) {
            mSelectionStart = mCaret - 1;
            mSelectionLength = 1;
            mAnchor = mCaret;
        } else if (mAnchor >= mCaret) {
            if (mSelectionStart == 0) {
                ClearSelection();
            } else {
                --mSelectionStart;
                ++mSelectionLength;
            }
        } else if (mSelectionLength == 1) {
            ClearSelection();
        } else {
            --mSelectionLength;
        }
        UpdateLooks();
        // Comes after the selection change: with characters still selected the anchor stays, and
        // with none left it follows the caret.
        SetCaret(mCaret - 1);
        return S_OK;
    }
    if (IsKey(key, VirtualKey::kRight, kShift)) {
        if (mCaret >= length) {
            return S_OK;
        }
        if (!HasSelection()) {
            mSelectionStart = mCaret;
            mSelectionLength = 1;
            mAnchor = mCaret;
        } else if (mCaret < mAnchor) {
            if (mSelectionLength == 1) {
                ClearSelection();
            } else {
                ++mSelectionStart;
                --mSelectionLength;
            }
        } else if (mSelectionStart + mSelectionLength < length) {
            ++mSelectionLength;
        }
        UpdateLooks();
        SetCaret(mCaret + 1);
        return S_OK;
    }
    if (IsKey(key, VirtualKey::kLeft, kCtrl)) {
        CollapseTo(PreviousWordStart());
        return S_OK;
    }
    if (IsKey(key, VirtualKey::kRight, kCtrl)) {
        CollapseTo(NextWordStart());
        return S_OK;
    }
    if (IsKey(key, VirtualKey::kLeft, kCtrl | kShift)) {
        ExtendSelectionTo(PreviousWordStart());
        return S_OK;
    }
    if (IsKey(key, VirtualKey::kRight, kCtrl | kShift)) {
        ExtendSelectionTo(NextWordStart());
        return S_OK;
    }
    if (IsKey(key, VirtualKey::kHome, 0)) {
        CollapseTo(0);
        return S_OK;
    }
    if (IsKey(key, VirtualKey::kEnd, 0)) {
        CollapseTo(length);
        return S_OK;
    }
    if (IsKey(key, VirtualKey::kHome, kShift)) {
        if (mCaret >= 1) {
            // The range goes from the start of the text to the anchor, whichever side the caret
            // was on: anchor 4 and caret 7 leave characters 0 to 3 selected.
            mSelectionStart = 0;
            mSelectionLength = mAnchor;
            UpdateLooks();
            SetCaret(0);
        }
        return S_OK;
    }
    if (IsKey(key, VirtualKey::kEnd, kShift)) {
        if (mCaret < length) {
            // Selects from the anchor to the end: length 9 and anchor 4 give start 4 and length 5.
            // An anchor at the very end gives the empty form, start 0 and length 0.
            mSelectionStart = mAnchor < length ? mAnchor : 0;
            mSelectionLength = length - mAnchor;
            UpdateLooks();
            SetCaret(length);
        }
        return S_OK;
    }
    if (IsKey(key, VirtualKey::kBack, 0) || IsKey(key, VirtualKey::kDelete, kShift)) {
        if (HasSelection()) {
            // A selection takes precedence over the single character. DeleteRange refuses in a
            // read-only box, and the key still ends here.
            DeleteRange(mSelectionStart, mSelectionLength);
        } else if (mCaret > 0) {
            DeleteRange(mCaret - 1, 1);
        }
        return S_OK;
    }
    if (IsKey(key, VirtualKey::kDelete, 0)) {
        if (HasSelection()) {
            DeleteRange(mSelectionStart, mSelectionLength);
        } else if (mCaret < length) {
            DeleteRange(mCaret, 1);
        }
        return S_OK;
    }
    if (IsKey(key, VirtualKey::kDelete, kCtrl)) {
        if (HasSelection()) {
            DeleteRange(mSelectionStart, mSelectionLength);
        } else {
            // Without a selection, Ctrl+Delete removes everything from the caret to the end of the
            // text.
            DeleteRange(mCaret, length - mCaret);
        }
        return S_OK;
    }
    if (IsKey(key, VirtualKey::kReturn, 0)) {
        // An accepted text lets Return travel on to whatever else reacts to it; a refused one
        // stops the key here.
        return Validate()->GetAccept() ? 1 : S_OK;
    }

    if (!KeyCode::IsCharacterCode(key.code)) {
        // Codes without the kDown flag, or marked kNoKey, end here without effect.
        if ((key.code & KeyCode::kDown) == 0 || (key.code & KeyCode::kNoKey) != 0) {
            return S_OK;
        }
        const std::uint8_t virtualKey = KeyCode::GetVirtualKey(key.code);
        const bool typing = virtualKey == VirtualKey::kSpace || (virtualKey >= '0' && virtualKey <= '9') ||
                            (virtualKey >= 'A' && virtualKey <= 'Z');
        // Shift is not in this mask, so Shift+A still counts as typing. With Ctrl, Alt or Command
        // the key is passed on, which is how Ctrl+A leaves after selecting.
        const bool plain = (key.code & (KeyCode::kCtrl | KeyCode::kAlt | KeyCode::kCommand)) == 0;
        // The characters of typing keys follow as character codes.
        return typing && plain ? S_OK : 1;
    }

    if ((key.code & KeyCode::kNoKey) != 0) {
        return S_OK;
    }
    const auto c = static_cast<WChar>(key.code & KeyCode::kCharacterMask);
    if (!IsPrintable(c)) {
        // Code 8 is the character of Backspace, whose key was served above, so it is swallowed.
        // Other control characters are passed on.
        return c == 8 ? S_OK : 1;
    }
    if (!AcceptsCharacter(c) || mReadOnly) {
        return S_OK;
    }
    WString text = GetText();
    if (HasSelection()) {
        text.Remove(mSelectionStart, mSelectionLength);
        // The argument is copied before ClearSelection sets the member to 0, so the caret does
        // land at the old start.
        CollapseTo(mSelectionStart);
    }
    bool inserted = false;
    // The length is tested after the selected part has been removed. With limit 4, "abcd" and "bc"
    // selected, typing x gives "axd" and the caret goes to 2.
    if (mMaxLength == 0 || text.GetLength() < mMaxLength) {
        inserted = text.Insert(mCaret, WString(c)) == S_OK;
    }
    const std::int32_t caret = mCaret;
    // If nothing was inserted but a selection was removed, the shorter text is still stored and
    // the caret stays at the start of the gap.
    if (ReplaceText(text, false) == S_OK && inserted) {
        SetCaret(caret + 1, true);
    }
    return S_OK;
}

// ---------------------------------------------------------------------------
// Mouse

void LTextBox::OnLeftButtonDown(const ConstRCPtr<LMouseButtonParam>& param)
{
    if (!param) {
        return;
    }
    const std::int32_t index = HitTestText(param->GetPoint());
    if (param->GetModifierFlags() & kMouseShift) {
        // Shift+click keeps the anchor of the earlier click or movement and selects from there.
        ExtendSelectionTo(index);
        return;
    }
    // The selection has to go first, otherwise SetCaret would leave the anchor at its old place.
    ClearSelection();
    SetCaret(index);
    mAnchor = index;
}

void LTextBox::OnPointerMoveHook(const ConstRCPtr<LPointWithModifiersParam>& param)
{
    // Pointer movement matters only while the left button drags; plain hovering changes no
    // selection.
    if (!param || !(GetConditions() & kLeftDrag)) {
        return;
    }
    ExtendSelectionTo(HitTestText(param->GetPoint()));
}

void LTextBox::OnLeftClickHook(const ConstRCPtr<LMouseButtonParam>& param)
{
    if (param && (param->GetDoubleClick() != 0 || (param->GetModifierFlags() & kMouseCtrl))) {
        // Works from the caret that the button press has set; a double click and Ctrl+click do the
        // same.
        SelectWordAtCaret();
    }
}

PointDouble LTextBox::SetScrollOffset(const PointDouble& offset)
{
    // A call that arrives while the offset is being set gets the current offset and changes
    // nothing, which ends the recursion.
    if (mInScrollOffset) {
        return GetScrollOffset();
    }
    const FlagScope inScrollOffset(mInScrollOffset);
    const PointDouble result = LScrollView::SetScrollOffset(offset);
    if (GetConditions() & kLeftDrag) {
        if (const ConstRCPtr<LRootWindow> root = GetRootWindow()) {
            // The text moves under a pointer that stands still, so no pointer event would extend
            // the selection; it is done here from the current position. A pointer at 212 and a box
            // origin of 200 give a local x of 12.
            const PointLong pointer = root->GetPointerPosition();
            const PointDouble origin = GetPositionInRoot();
            const PointLong local(RoundToInt(pointer.x - origin.x), RoundToInt(pointer.y - origin.y));
            ExtendSelectionTo(HitTestText(local));
        }
    } else {
        UpdateLooks();
    }
    if (IsAxisMotionActive(0)) {
        const RectDouble area = GetTextArea();
        // Ends the horizontal motion at either limit. An extent of 300 with a text area of 100
        // stops it at 203.
        if (result.x <= 0 || result.x >= GetClientExtent().x - area.width + 3) {
            StopAxisMotion(0);
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// Conditions, creation, idle

void LTextBox::SetCaretRectOnWindow(bool show)
{
    IApplicationServices* application = ApplicationServices::Get();
    if (!application || application->GetRootWindowCount() == 0) {
        return;
    }
    const ConstRCPtr<LRootWindow> window = application->GetRootWindowAt(0);
    if (!window) {
        return;
    }
    const PointDouble origin = GetPositionInRoot();
    // The caret metrics ignore scrolling, so the offset is subtracted here: origin 100, caret 30
    // and offset 10 give 120. The values are bounded before the casts.
    const RectT<std::int32_t> rect(
        static_cast<std::int32_t>(Clamp(origin.x + mCaretX - GetScrollOffset().x, kGeometryLimit)),
        static_cast<std::int32_t>(Clamp(origin.y + mCaretY - GetScrollOffset().y, kGeometryLimit)), 1,
        static_cast<std::int32_t>(Clamp(mCaretHeight, kGeometryLimit)));
    ConstCastRawPointer(window)->SetCaretRect(show, ConstRCPtr<LControl>(this), rect);
}

void LTextBox::OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions)
{
    LScrollView::OnConditionsChanged(conditions);
    if (!conditions) {
        return;
    }
    const RCPtr<LTextBox> self(this);
    const std::uint32_t before = conditions->GetPreviousConditions();
    const std::uint32_t now = conditions->GetConditions();
    // Set bits are the conditions that differ between before and now.
    const std::uint32_t changed = before ^ now;
    const bool dragEnded = (before & kLeftDrag) && !(now & kLeftDrag);
    if ((changed & kHasFocus) && (now & kHasFocus)) {
        SetCaretRectOnWindow(true);
        UpdateLooks();
        mCaretShown = true;
        mNextBlinkTime = Now() + kCaretShownTime;
        Invalidate();
        // One idle request is held while the box has the focus, to drive the blinking. It is made
        // again if the count shows that none is left.
        if ((!mHoldsIdle || GetIdleRequestCount() == 0) && SUCCEEDED(RequestIdle())) {
            mHoldsIdle = true;
        }
    } else if (changed & kHasFocus) {
        SetCaretRectOnWindow(false);
        if (mHoldsIdle) {
            mHoldsIdle = false;
            // Released only while a request is outstanding, so the count is not taken below zero
            // if it was dropped elsewhere.
            if (GetIdleRequestCount() > 0) {
                ReleaseIdle();
            }
        }
        mCaretShown = false;
        // Without the focus the box shows the beginning of its text again.
        SetScrollOffset(PointDouble(0, 0));
        UpdateLooks();
        Invalidate();
    } else {
        if ((changed & kHover) && (now & kHover)) {
            if (IApplicationServices* application = ApplicationServices::Get()) {
                SetCursorId(application->GetApplicationCursor(CursorId::kIBeam));
            }
        }
        if (dragEnded) {
            // The scrolling that a drag may have started on either axis must not run on after the
            // button is up.
            StopAxisMotion(0);
            StopAxisMotion(1);
        }
    }
    if ((changed & (kHover | kHasFocus | kEnabled)) || dragEnded) {
        UpdateLooks();
    }
}

ZEKRESULT LTextBox::CreateFromDescriptor(const ConstRCPtr<LControlDescriptor>& descriptor)
{
    // Saved because the "LABEL" string of a text box is its cue, not its content; the text held
    // before is put back after the base has applied the descriptor.
    const WString kept = GetText();
    const ZEKRESULT result = LScrollView::CreateFromDescriptor(descriptor);
    WString label;
    const ConstRCPtr<LStringTable> table = GetStringTable();
    if (table && table->GetString(u"LABEL", label)) {
        SetText(kept);
        mCueText = label;
        if (!mCueText.IsEmpty() && kLookCueText < GetLookCount()) {
            if (const RCPtr<LLook> cue = GetLook(kLookCueText)) {
                // Needed besides SetText above, which still ran with the previous cue and returns
                // early when the text has not changed.
                cue->SetText(mCueText);
                UpdateLooks();
            }
        }
    }
    return result;
}

ZEKRESULT LTextBox::Initialize()
{
    if (SUCCEEDED(LScrollView::Initialize())) {
        SetScrollLabelText(true);
        UpdateCaretMetrics();
    }
    return S_OK;
}

void LTextBox::OnIdle()
{
    LScrollView::OnIdle();
    const double now = Now();
    if (now < mNextBlinkTime) {
        return;
    }
    mCaretShown = !mCaretShown;
    // Counted from now and not from the missed moment, so a long pause causes one change of phase
    // instead of a burst of them.
    mNextBlinkTime = now + (mCaretShown ? kCaretShownTime : kCaretHiddenTime);
    Invalidate();
}

WString LTextBox::GetToolTipText() const
{
    // A text too long for the box can be read in full in the tool tip; the other cases use the
    // scroll view's text.
    if (IsLabelTextClipped() && !mIgnoreUpDownKeys) {
        return GetText();
    }
    return LScrollView::GetToolTipText();
}

// ---------------------------------------------------------------------------
// Display

RectDouble LTextBox::GetTextArea() const
{
    if (GetLookCount() == 0) {
        return RectDouble();
    }
    const RCPtr<LLook> look = GetLook(kLookNormal);
    if (!look) {
        return RectDouble();
    }
    // The area comes from the normal look, whichever look is current, so caret and hit tests do
    // not shift when the looks change.
    const RectFloat area = look->GetTextRect(static_cast<float>(Clamp(GetRect().width, kGeometryLimit)),
                                             static_cast<float>(Clamp(GetRect().height, kGeometryLimit)));
    return RectDouble(area.x, area.y, area.width, area.height);
}

RectFloat LTextBox::FirstLine() const
{
    if (GetLookCount() == 0) {
        return RectFloat();
    }
    const RCPtr<LLook> look = GetLook(kLookNormal);
    if (!look || !look->GetLabelText()) {
        return RectFloat();
    }
    LFontText& label = *look->GetLabelText();
    // The rectangles are read only after the layout has run for the current text.
    label.LayoutLines();
    return label.lineRects.GetCount() > 0 ? *label.lineRects.GetAt(0) : RectFloat();
}

float LTextBox::MeasurePrefix(std::int32_t count) const
{
    IApplicationServices* application = ApplicationServices::Get();
    const ConstRCPtr<LMeasurementRenderer> renderer =
        application ? application->GetMeasurementRenderer() : ConstRCPtr<LMeasurementRenderer>();
    // With no renderer, no font or nothing to measure, the width is 0 and the caret stands at the
    // line's start.
    if (!renderer || !GetFont() || count <= 0) {
        return 0.0f;
    }
    return renderer->MeasureText(GetText().Mid(0, static_cast<std::uint32_t>(count)), GetFont()).width;
}

RectFloat LTextBox::GetCharRect(std::int32_t index) const
{
    // The index behind the last character is allowed and gives a position with zero width and
    // height. Scrolling is not included in the result.
    if (index < 0 || index > GetLength()) {
        return RectFloat();
    }
    IApplicationServices* application = ApplicationServices::Get();
    const ConstRCPtr<LMeasurementRenderer> renderer =
        application ? application->GetMeasurementRenderer() : ConstRCPtr<LMeasurementRenderer>();
    const RectDouble area = GetTextArea();
    const RectFloat line = FirstLine();
    RectFloat rect;
    rect.x = static_cast<float>(area.x) + line.x + MeasurePrefix(index);
    rect.y = static_cast<float>(area.y) + line.y;
    if (renderer && GetFont() && index < GetLength()) {
        const RectFloat unit = renderer->MeasureText(GetText().Mid(index, 1), GetFont());
        // One unit narrower than the character, which leaves a gap before the next one: x 20 and
        // width 8 cover 20 to 27, and the next rectangle begins at 28.
        rect.width = unit.width - 1.0f;
        rect.height = unit.height;
    }
    return rect;
}

void LTextBox::UpdateCaretMetrics()
{
    const RectDouble area = GetTextArea();
    const RectFloat line = FirstLine();
    // One unit left of the boundary between the characters, without scrolling; painting and the
    // window's caret rectangle subtract the offset themselves.
    mCaretX = static_cast<float>(area.x) + line.x + MeasurePrefix(mCaret) - 1.0f;
    mCaretY = static_cast<float>(area.y) + line.y;
    // A font not measured yet reports -1.
    mCaretHeight = GetFont() ? static_cast<float>(std::max(GetFont()->GetHeight(), 0)) : 0.0f;
}

std::int32_t LTextBox::HitTestText(const PointLong& point) const
{
    const RectDouble area = GetTextArea();
    // A point outside the text area counts as its nearest edge. The max keeps the upper bound from
    // falling below the lower one, which std::clamp does not allow.
    double x = std::clamp(static_cast<double>(point.x), area.x, area.x + std::max(area.width, 0.0));
    double y = std::clamp(static_cast<double>(point.y), area.y, area.y + std::max(area.height, 0.0));
    // From here on the point is in unscrolled text coordinates, as GetCharRect gives them.
    x += GetScrollOffset().x;
    y += GetScrollOffset().y;

    std::int32_t lineLength = GetLength();
    if (GetLookCount() > 0) {
        const RCPtr<LLook> look = GetLook(kLookNormal);
        if (look && look->GetLabelText()) {
            LFontText& label = *look->GetLabelText();
            const std::uint32_t count = label.LayoutLines();
            const float firstHeight = label.lineRects.GetCount() > 0 ? label.lineRects.GetAt(0)->height : 0.0f;
            const double bottom = area.y + firstHeight;
            const double lineHeight = GetFont() ? GetFont()->GetHeight() : 0;
            std::uint32_t line = 0;
            if (y > bottom && lineHeight > 0) {
                const double below = std::floor((y - bottom) / lineHeight);
                line = 1 + static_cast<std::uint32_t>(std::min(below, static_cast<double>(count)));
            }
            const std::uint32_t lines = label.lines.GetCount();
            if (lines > 0) {
                line = std::min(line, lines - 1);
                // The line found serves to limit the length of the search.
                lineLength = std::min(lineLength, label.lines.GetAt(line)->GetLength());
            }
        }
    }

    std::int32_t low = 0;
    std::int32_t high = lineLength - 1;
    // Binary search, possible because the character rectangles run from left to right. It matters
    // since each probe measures a whole prefix of the text.
    while (low <= high) {
        const std::int32_t middle = low + (high - low) / 2;
        const RectFloat rect = GetCharRect(middle);
        if (x > rect.x + rect.width) {
            low = middle + 1;
        } else if (x < rect.x) {
            high = middle - 1;
        } else {
            // The right half of a character puts the caret behind it: for a rectangle from 20 to
            // 27 the border is 23.5, so x 24 gives the next index.
            return middle + (x >= rect.x + rect.width * 0.5 ? 1 : 0);
        }
    }
    // Off either end, or between two rectangles: where the search ended.
    return std::clamp(low, 0, lineLength);
}

void LTextBox::UpdateLooks()
{
    // Picks the looks in a fixed order of precedence: disabled, cue text, selection, then the
    // plain states. A case whose looks are missing falls through to the next one.
    const std::uint32_t looks = GetLookCount();
    if (looks == 0) {
        return;
    }
    const auto has = [&](std::uint32_t index) { return index < looks && GetLook(static_cast<std::int32_t>(index)); };
    const auto select = [&](std::uint32_t index) {
        if (has(index)) {
            SetCurrentLook(index);
        }
    };
    if (!IsEnabledWithAncestors()) {
        // Regions left over from a cue or a selection would otherwise keep limiting the looks to
        // parts of the box.
        ClearAllLookRegions();
        select(kLookDisabled);
        return;
    }
    const std::uint32_t conditions = GetConditions();
    // A drag counts as hovering, so the look does not change when the pointer leaves the box with
    // the button held.
    const bool hover = (conditions & (kHover | kLeftDrag)) != 0;
    const bool focused = (conditions & kHasFocus) != 0;
    const RectDouble area = GetTextArea();

    if (!focused && GetText().IsEmpty() && !mCueText.IsEmpty() && has(kLookCueText) && has(kLookCueBase)) {
        const RCPtr<LLook> cue = GetLook(kLookCueText);
        if (cue->GetLabelText()) {
            LFontText& label = *cue->GetLabelText();
            label.LayoutLines();
            const float width = label.lineRects.GetCount() > 0 ? label.lineRects.GetAt(0)->width : 0.0f;
            const auto whole = [](double v) { return static_cast<std::int32_t>(Clamp(v, kGeometryLimit) + 0.5); };
            RectList region;
            // Given as edges, not as a size. The cue look covers its own text and the base look
            // covers the rest, so both are shown side by side.
            region.AddRect({whole(area.x), whole(area.y), whole(area.x + width), whole(area.y + area.height)});
            cue->GetLookRegion() = std::move(region);
            SetLookRegionExcluding(kLookCueBase, kLookCueText);
            SetCurrentLook(kLookCueBase);
            SetLookWeight(kLookCueText, 1.0f, false);
            return;
        }
    }
    if (focused && HasSelection()) {
        const std::uint32_t overlay = hover ? kLookSelectionHover : kLookSelection;
        const std::uint32_t base = hover ? kLookFocusedHover : kLookFocused;
        if (has(overlay) && has(base)) {
            const RectFloat first = GetCharRect(mSelectionStart);
            // The last selected character, not the one after it: start 2 and length 3 measure
            // characters 2 and 4.
            const RectFloat last = GetCharRect(mSelectionStart + mSelectionLength - 1);
            const double dx = -Clamp(GetScrollOffset().x, kGeometryLimit);
            const double dy = -Clamp(GetScrollOffset().y, kGeometryLimit);
            double left = first.x + dx;
            double top = std::min(first.y, last.y) + dy;
            double right = last.x + last.width + dx;
            double bottom = std::max(first.y + first.height, last.y + last.height) + dy;
            // Clipped to the text area, because a selection can reach beyond what scrolling leaves
            // visible.
            left = std::max(left, area.x);
            top = std::max(top, area.y);
            right = std::min(right, area.x + area.width);
            bottom = std::min(bottom, area.y + area.height);
            const auto whole = [](double v) {
                return static_cast<std::int32_t>(std::lround(Clamp(v, kGeometryLimit)));
            };
            RectList region;
            // A selection scrolled fully out of view gives an empty region, and the base look then
            // has nothing excluded.
            if (right > left && bottom > top) {
                region.AddRect({whole(left), whole(top), whole(right), whole(bottom)});
            }
            const RCPtr<LLook> overlayLook = GetLook(static_cast<std::int32_t>(overlay));
            overlayLook->GetLookRegion() = std::move(region);
            // The base look gives up exactly the selected part, so the two looks do not draw over
            // each other.
            SetLookRegionExcluding(base, overlay);
            SetCurrentLook(base);
            SetLookWeight(overlay, 1.0f, false);
            return;
        }
    }
    ClearAllLookRegions();
    if (focused) {
        select(hover ? kLookFocusedHover : kLookFocused);
    } else {
        select(hover ? kLookHover : kLookNormal);
    }
}

std::uint32_t LTextBox::GetCaretColor() const
{
    const std::int32_t index = GetFirstWeightedLookIndex();
    // The point lies at half the caret's height, in box coordinates with scrolling taken off, so
    // the colour is read where the caret will be drawn.
    const PointLong point(
        static_cast<std::int32_t>(Clamp(mCaretX - GetScrollOffset().x, kGeometryLimit)),
        static_cast<std::int32_t>(Clamp(mCaretY + mCaretHeight / 2 - GetScrollOffset().y, kGeometryLimit)));
    const std::uint32_t color = GetLookColorAt(point, index);
    const std::uint32_t average = (((color >> 16) & 0xFF) + ((color >> 8) & 0xFF) + (color & 0xFF)) / 3;
    // Dark ground gets a white caret and light ground a black one: 0x204060 averages 64 and gives
    // white, 0xF0F0F0 averages 240 and gives black.
    return average <= 128 ? 0xFFFFFFFFu : 0xFF000000u;
}

ZEKRESULT LTextBox::OnPaintOverChildren(const RCPtr<LRenderer>& renderer)
{
    // Nothing is drawn in the hidden phase of the blink or without the focus.
    if (!renderer || !HasFocus() || !mCaretShown) {
        return S_OK;
    }
    // The stored metrics do not include scrolling, so the offset is taken off at painting time and
    // a scroll needs no new measurement.
    const float x = mCaretX - static_cast<float>(GetScrollOffset().x);
    const float y = mCaretY - static_cast<float>(GetScrollOffset().y);
    renderer->DrawLine(PointFloat(x, y), PointFloat(x, y + mCaretHeight), ColorT<float>(GetCaretColor()), 1.0f);
    return S_OK;
}

} // namespace ZEK
