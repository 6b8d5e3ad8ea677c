// The single-line text editor. The edited text is the control's own text;
// the box keeps a caret, a selection with its anchor, an optional character
// filter and length limit, and the text as last committed (by SetText or an
// accepted validation). Listeners validate the text on Enter and whenever
// the box is asked to give up the focus: "NID_TEXTBOX_VALIDATING" may refuse
// or rewrite it, "NID_TEXTBOX_VALIDATED" follows an accepted one.
//
// Indices are UTF-16 code-unit indices into the text. The box draws only
// its caret line; everything else is drawn by its looks:
//   0 enabled, 1 pointer over (or dragging), 2 base while the cue text shows,
//   3 focused, 4 focused with the pointer over, 6 disabled,
//   9 the cue text (its label), drawn over the text area only,
//   10 the selection overlay, 11 the selection overlay with the pointer over.
// The caret blinks on the application clock (0.5 s shown, 0.3 s hidden)
// while the box holds the focus.
//
// Typed and pasted characters pass the same filter: printable characters
// only (every code unit but the C0 and C1 control characters and the
// non-characters U+FFFE and U+FFFF), and, with a character set, only those
// the set allows. A read-only box refuses every edit, the clipboard's
// included.
#pragma once

#include "ZEKFramework/Controls/ScrollView.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Point.h"
#include "ZEKFramework/Utilities/Rect.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

// The data of "NID_TEXTBOX_VALIDATING" and "NID_TEXTBOX_VALIDATED": the text
// to accept (listeners may replace it), the committed text before this
// validation, and the accept flag (listeners clear it to refuse the text).
// Listeners receive it read-only, so the two answers are const.
class LTextValidationParams : public virtual LRefCountedObject {
public:
    LTextValidationParams(const WString& text, const WString& previousText) : mText(text), mPreviousText(previousText)
    {
    }

    const WString& GetText() const { return mText; }
    const WString& GetPreviousText() const { return mPreviousText; }
    bool GetAccept() const { return mAccept; }
    void SetText(const WString& text) const { mText = text; }
    void SetAccept(bool accept) const { mAccept = accept; }

private:
    mutable WString mText;
    WString mPreviousText;
    mutable bool mAccept = true;
};

using TextValidationParamsRCPtr = RCPtr<LTextValidationParams>;
using ConstTextValidationParamsRCPtr = ConstRCPtr<LTextValidationParams>;

class LTextBox : public LScrollView {
public:
    // The skin class the control factory creates text boxes for.
    static constexpr const WChar* kClassName = u"Framework.TextBox";

    // Look indices.
    static constexpr std::uint32_t kLookNormal = 0;
    static constexpr std::uint32_t kLookHover = 1;
    static constexpr std::uint32_t kLookCueBase = 2;
    static constexpr std::uint32_t kLookFocused = 3;
    static constexpr std::uint32_t kLookFocusedHover = 4;
    static constexpr std::uint32_t kLookDisabled = 6;
    static constexpr std::uint32_t kLookCueText = 9;
    static constexpr std::uint32_t kLookSelection = 10;
    static constexpr std::uint32_t kLookSelectionHover = 11;

    // Caret blink phases, seconds of the application clock.
    static constexpr double kCaretShownTime = 0.5;
    static constexpr double kCaretHiddenTime = 0.3;

    LTextBox(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LTextBox(const WString& name = WString());
    ~LTextBox() override;

    // Text.
    // Commits text and sets it with the caret at 0; true when the text
    // changed.
    bool SetText(const WString& text, bool relayout = false) override;
    // SetText: 0 when the text changed, 1 when it was equal.
    ZEKRESULT SetTextIfChanged(const WString& text) override;
    // Sets the text without committing it; the selection is cleared, the
    // caret goes to 0 with reset. Sends "NID_CLIENT_EXTENT_CHANGE" when the
    // text's extent changed and "NID_TEXTBOX_TEXT_CHANGE"; 0 when the text
    // changed, 1 when it was equal.
    virtual ZEKRESULT ReplaceText(const WString& text, bool resetCaret);
    const WString& GetCommittedText() const { return mCommittedText; }
    std::int32_t GetLength() const { return GetText().GetLength(); }

    // Settings.
    // 0 no limit; a negative limit lets nothing be typed or pasted. A limit
    // below the length cuts the text and puts the caret at the new end.
    void SetMaxLength(std::int32_t maxLength);
    std::int32_t GetMaxLength() const { return mMaxLength; }
    ZEKRESULT SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return mReadOnly; }
    // Up and Down (with Shift and Ctrl) are swallowed instead of passed on.
    ZEKRESULT SetIgnoreUpDownKeys(bool ignore);
    bool GetIgnoreUpDownKeys() const { return mIgnoreUpDownKeys; }
    // The characters typing and pasting accept (allowList) or refuse; an
    // empty set lets every printable character through.
    void SetCharacterFilter(const WString& characters, bool allowList);
    const WString& GetCharacterSet() const { return mCharacterSet; }
    bool IsAllowList() const { return mAllowList; }
    const WString& GetCueText() const { return mCueText; }
    // Whether typing or pasting accepts the code unit c.
    bool AcceptsCharacter(WChar c) const;

    // Caret and selection.
    std::int32_t GetCaret() const { return mCaret; }
    std::int32_t GetSelectionStart() const { return mSelectionStart; }
    std::int32_t GetSelectionLength() const { return mSelectionLength; }
    std::int32_t GetAnchor() const { return mAnchor; }
    bool HasSelection() const { return mSelectionLength > 0; }
    WString GetSelectedText() const;
    // E_INVALIDARG outside 0..length; 1 when the caret stays (forced or
    // not), 0 when it moved. A move shows the caret for its full time.
    ZEKRESULT SetCaret(std::int32_t index, bool force = false);
    // (0, -1) selects everything, first -1 nothing; other ranges outside the
    // text are ignored. The caret does not move.
    void SetSelection(std::int32_t first, std::int32_t last);
    // Selects between the anchor and index and moves the caret there.
    void ExtendSelectionTo(std::int32_t index);
    void ClearSelection();
    // 1 when read-only or nothing was removed; else 0, the caret at start.
    ZEKRESULT DeleteRange(std::int32_t start, std::int32_t count);
    // The word-start rules of Ctrl+Left and Ctrl+Right from the caret.
    std::int32_t PreviousWordStart() const;
    std::int32_t NextWordStart() const;

    // Validation: sends "NID_TEXTBOX_VALIDATING" and, when accepted, commits
    // the (possibly rewritten) text and sends "NID_TEXTBOX_VALIDATED".
    ConstRCPtr<LTextValidationParams> Validate();
    // Validates; whether the text was accepted.
    bool CanReleaseFocus();
    // The focus may move away only while the text is accepted.
    bool QueryDefaultTrue() const override;

    // Edits of the clipboard service (delete, cut, copy, paste).
    bool IsEditTarget() const override { return true; }
    bool CanPerformEdit(std::int32_t operation) const override;
    ZEKRESULT PerformEdit(std::int32_t operation) override;
    // The enabled state of the four edit menu commands ("NID_EDIT_COPY_REQ",
    // "NID_EDIT_CUT_REQ", "NID_EDIT_DELETE_REQ", "NID_EDIT_PASTE_REQ"), as
    // the clipboard service finds them available, all but Copy off while
    // read-only: 0 with the state's enabled flag set, 1 (not answered) for
    // any other id.
    ZEKRESULT UpdateMenuItem(const ConstRCPtr<LMenuDescriptor>& menu, std::uint32_t index,
                             const WString& notificationId, MenuItemState& state) override;
    // The context menu's edit commands, delivered straight to the box
    // without a distributor, perform their edit on the box when it allows
    // it; everything else goes to the scroll view.
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;

    // Control hooks.
    PointDouble SetScrollOffset(const PointDouble& offset) override;
    // A request while the box holds the focus validates first.
    ZEKRESULT RequestFocus(bool forward) override;
    void OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions) override;
    // Keeps the box's text; the "LABEL" text becomes the cue text.
    ZEKRESULT CreateFromDescriptor(const ConstRCPtr<LControlDescriptor>& descriptor) override;
    void OnLeftButtonDown(const ConstRCPtr<LMouseButtonParam>& param) override;
    void OnPointerMoveHook(const ConstRCPtr<LPointWithModifiersParam>& param) override;
    void OnLeftClickHook(const ConstRCPtr<LMouseButtonParam>& param) override;
    // The text field of a combo box that has a context menu of its own
    // leaves the right click to the combo box, which opens that menu (an
    // editor's name box and its "Rename" item); else the control's.
    ZEKRESULT OnRightClick(const ConstRCPtr<LMouseButtonParam>& param) override;
    ZEKRESULT OnKeyDown(const RCPtr<LKeyParam>& key) override;
    // The caret blink.
    void OnIdle() override;
    // Draws the caret line.
    ZEKRESULT OnPaintOverChildren(const RCPtr<LRenderer>& renderer) override;
    ZEKRESULT Initialize() override;
    WString GetToolTipText() const override;
    // Attached to a window: with the application's framework string table,
    // the context menu becomes Cut, Copy, Paste and Delete.
    ZEKRESULT ProcessRootWindowAquired() override;

    // Display.
    // Chooses the looks and their regions from the text, selection, focus,
    // hover and enabled state.
    void UpdateLooks();
    void UpdateCaretMetrics();
    // The rectangle of code unit index (0..length; else all zero).
    RectFloat GetCharRect(std::int32_t index) const;
    // The character index at point (the box's coordinates).
    std::int32_t HitTestText(const PointLong& point) const;
    // The text area of look 0 (control coordinates); empty without it.
    RectDouble GetTextArea() const;
    float GetCaretX() const { return mCaretX; }
    float GetCaretY() const { return mCaretY; }
    float GetCaretHeight() const { return mCaretHeight; }
    bool IsCaretShown() const { return mCaretShown; }
    double GetNextBlinkTime() const { return mNextBlinkTime; }
    // White over a dark look (average of red, green and blue at most 128),
    // else opaque black.
    std::uint32_t GetCaretColor() const;

private:
    // The width of the first count code units in the control's font; 0
    // without a measuring renderer or a font.
    float MeasurePrefix(std::int32_t count) const;
    // The first laid-out line of look 0's label: its rectangle.
    RectFloat FirstLine() const;
    // The text with the characters the filter refuses taken out.
    WString Filtered(const WString& text) const;
    // The clipboard's text, filtered; false when it holds none.
    bool ClipboardText(WString& text) const;
    void PutOnClipboard(const WString& text) const;
    void DeleteSelection();
    // Clears the selection and puts caret and anchor at index.
    void CollapseTo(std::int32_t index);
    void SelectAll();
    void SelectWordAtCaret();
    void ShowCaret();
    void SetCaretRectOnWindow(bool show);
    static double Now();

    WString mCharacterSet;
    bool mAllowList = true;
    WString mCueText;
    std::int32_t mCaret = 0;
    std::int32_t mSelectionStart = 0;
    std::int32_t mSelectionLength = 0;
    std::int32_t mAnchor = 0;
    std::int32_t mMaxLength = 0;
    bool mReadOnly = false;
    bool mIgnoreUpDownKeys = false;
    float mCaretX = 0.0f;
    float mCaretY = 0.0f;
    float mCaretHeight = 0.0f;
    bool mCaretShown = true;
    double mNextBlinkTime = 0.0;
    WString mCommittedText;
    bool mInScrollOffset = false;
    bool mHoldsIdle = false;
};

using TextBoxRCPtr = RCPtr<LTextBox>;
using ConstTextBoxRCPtr = ConstRCPtr<LTextBox>;

} // namespace ZEK
