// The text box driven through its root window: typing, caret and selection
// keys, the clipboard edits and their filter, validation and the focus it
// may refuse, the looks and their regions, the hit test, the caret's colour
// and blink, and the registration of the text-entry classes.
#include "ZEKFramework/Controls/TextBox.h"

#include "TextEntryWindow.h"
#include "ZEKFramework/Controls/PopupMenu.h"
#include "ZEKFramework/System/VirtualKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZEK {
namespace {

using Testing::Control;
using Testing::Entry;
using Testing::Narrow;

using VirtualKey::kBack;
using VirtualKey::kEnd;
using VirtualKey::kHome;
using VirtualKey::kReturn;
// Arrow keys are bytes because the type decides what KeyCode stands for: a std::uint8_t makes a
// virtual key, a WChar a typed character. Sent as a character, 0x25 would be a percent sign.
constexpr std::uint8_t kTextBoxLeft = 0x25;
constexpr std::uint8_t kTextBoxUp = 0x26;
constexpr std::uint8_t kTextBoxRight = 0x27;
using VirtualKey::kDelete;
constexpr std::int32_t kWithCtrl = Modifier::kCtrl;
constexpr std::int32_t kWithShift = Modifier::kShift;

// Refuses every text while refuse is set; rewrites it to rewrite when that
// is not empty.
class Validator : public LNotificationReceiver {
public:
    // Answers through the parameter object carried by the notification. With refuse unset and
    // rewrite empty it leaves that object untouched, so the text stands as proposed.
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>&,
                             const ConstRCPtr<LNotification>& notification) override
    {
        // The cast yields null for notifications that carry other data, so they drop out before
        // the name is looked at.
        const auto params = ConstRCPtr<LTextValidationParams>::DynamicCast(notification->GetData());
        if (!params || Narrow(notification->GetName()) != "NID_TEXTBOX_VALIDATING") {
            return;
        }
        // Kept before the decision, so a test can read the previous text after a refusal as well.
        previous = Narrow(params->GetPreviousText());
        // A refusal wins over a rewrite: with both set, the text is not replaced.
        if (refuse) {
            params->SetAccept(false);
        } else if (!rewrite.empty()) {
            params->SetText(WString(rewrite.c_str()));
        }
    }
    // Nothing to undo here, since the validator keeps no link to the box. The test that registers
    // it also takes it off the box.
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>&, NotificationID) override
    {
        return S_OK;
    }
    bool refuse = false;
    std::string rewrite;
    std::string previous;
};

// Gives the smallest rectangle around the region, in the control's own coordinates. Gaps inside
// the region do not show in it, so equal bounds do not prove an equal shape.
RectList::Rect Bounds(const RectList& region)
{
    RectList::Rect bounds{};
    region.GetBounds(bounds);
    return bounds;
}

// Four boxes stand 40 pixels apart, one below the other. Each test begins with "box" holding the
// focus, which Key() and Type() depend on because they go in through the root window and name no
// control.
class TextBoxTest : public Testing::TextEntryWindow {
protected:
    void SetUp() override
    {
        // "box" at (10, 10, 200, 24): its text area starts at x 13, y 12.
        Build(Control("box", "Framework.TextBox", "Light", 10, 10, 200, 24) + ", " +
              Control("cued", "Framework.TextBox", "Light", 10, 50, 200, 24, Entry("LABEL", "Search")) + ", " +
              Control("dark", "Framework.TextBox", "Dark", 10, 90, 200, 24) + ", " +
              Control("other", "Framework.TextBox", "Light", 10, 130, 200, 24));
        box = Find<LTextBox>("box");
        // A fatal failure in SetUp keeps the test body from running, so the tests use box without
        // checking it again.
        ASSERT_TRUE(box);
        ASSERT_EQ(box->RequestFocus(true), S_OK);
        ASSERT_TRUE(box->HasFocus());
    }

    std::string Text() const { return Narrow(box->GetText()); }
    std::string Selected() const { return Narrow(box->GetSelectedText()); }

    // Holds its reference until the fixture object is destroyed, which comes after TearDown has
    // run.
    RCPtr<LTextBox> box;
};

TEST_F(TextBoxTest, TypedCharactersGoInAtTheCaretAndOnlyEnterCommitsThem)
{
    ASSERT_EQ(box->RegisterClient(mLog, u"NID_TEXTBOX_TEXT_CHANGE", 0), S_OK);
    // Four characters put the caret at 4, three Lefts take it to 1, and the "e" lands there and
    // leaves it at 2.
    Type("hllo");
    Key(kTextBoxLeft);
    Key(kTextBoxLeft);
    Key(kTextBoxLeft);
    Type("e");
    EXPECT_EQ(Text(), "hello");
    EXPECT_EQ(box->GetCaret(), 2);
    // Four characters and then one more make five; the three caret moves in between add nothing.
    EXPECT_EQ(mLog->Count("NID_TEXTBOX_TEXT_CHANGE"), 5u);
    EXPECT_EQ(Narrow(box->GetCommittedText()), "");

    // Keys whose characters follow are consumed; Space, digits and letters.
    const RCPtr<LKeyParam> letter = LKeyParam::Create(KeyCode(std::uint8_t{'A'}, true, 0, 0));
    // S_OK means that the box used the key, 1 that it goes on to the parent. OnKeyDown is called
    // directly because Key() drops the result.
    EXPECT_EQ(box->OnKeyDown(letter), S_OK);
    EXPECT_EQ(box->OnKeyDown(LKeyParam::Create(KeyCode(0x70 /* F1 */, true, 0, 0))), 1);
    // A control character other than backspace is not the box's.
    EXPECT_EQ(box->OnKeyDown(LKeyParam::Create(KeyCode(WChar(9), 0))), 1);
    // The backspace character is consumed but deletes nothing: the text committed below is still
    // "hello". The deleting is done on the kBack virtual key, so one press does not delete twice.
    EXPECT_EQ(box->OnKeyDown(LKeyParam::Create(KeyCode(WChar(8), 0))), S_OK);

    // Enter commits and passes the key on (a dialog's default button).
    EXPECT_EQ(box->OnKeyDown(LKeyParam::Create(KeyCode(kReturn, 0))), 1);
    EXPECT_EQ(Narrow(box->GetCommittedText()), "hello");
    box->UnregisterClientFromAll(mLog);
}

TEST_F(TextBoxTest, NonAsciiAndCharactersBeyondTheBmpAreTyped)
{
    // The process's C locale knows no letter beyond ASCII; the box does.
    Type("\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"); // a umlaut, euro sign, a face beyond the BMP
    EXPECT_EQ(Text(), "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80");
    // Type() sends one key event per UTF-16 unit, so the face arrives as two events and the box
    // has to keep both halves: 1 + 1 + 2 = 4.
    EXPECT_EQ(box->GetCaret(), 4) << "the face is two code units";
}

TEST_F(TextBoxTest, CaretAndSelectionKeys)
{
    // One key press with its modifier flags, passed to Key() in the order of the list.
    struct Stroke {
        std::uint8_t key;
        std::int32_t modifiers;
    };
    struct Row {
        const char* text;
        std::int32_t caret; // placed with Home and Right
        std::vector<Stroke> strokes;
        const char* typed; // typed after the strokes
        const char* result;
        std::int32_t resultCaret;
        const char* selected;
    };
    // In "one two  three" the words start at 0, 4 and 9, and Ctrl+Right jumps over both spaces at
    // 7 and 8. Shift+Delete works as Backspace: from caret 3 it removes index 2 and moves to 2,
    // whereas plain Delete removes index 3 and stays. Ctrl+Delete removes the rest of "hello" from
    // the caret. A plain Left after Shift+Left moves on from the caret, from 3 to 2, instead of
    // stopping at the edge of the selection.
    const Row rows[] = {
        {"hello world", 11, {{kHome, kWithShift}}, "", "hello world", 0, "hello world"},
        {"hello world", 5, {{kHome, kWithShift}}, "", "hello world", 0, "hello"},
        {"hello", 5, {{kTextBoxLeft, kWithShift}, {kTextBoxLeft, kWithShift}}, "", "hello", 3, "lo"},
        {"hello",
         5,
         {{kTextBoxLeft, kWithShift}, {kTextBoxLeft, kWithShift}, {kTextBoxRight, kWithShift}},
         "",
         "hello",
         4,
         "o"},
        {"hello",
         1,
         {{kTextBoxRight, kWithShift}, {kTextBoxRight, kWithShift}, {kTextBoxLeft, kWithShift}},
         "",
         "hello",
         2,
         "e"},
        {"hello", 2, {{kEnd, kWithShift}}, "x", "hex", 3, ""},
        {"hello", 2, {{'A', kWithCtrl}}, "z", "z", 1, ""},
        {"one two  three", 0, {{kTextBoxRight, kWithCtrl}}, "", "one two  three", 4, ""},
        {"one two  three", 0, {{kTextBoxRight, kWithCtrl}, {kTextBoxRight, kWithCtrl}}, "", "one two  three", 9, ""},
        {"one two  three", 9, {{kTextBoxLeft, kWithCtrl}}, "", "one two  three", 4, ""},
        {"one two  three", 14, {{kTextBoxLeft, kWithCtrl | kWithShift}}, "", "one two  three", 9, "three"},
        {"hello", 3, {{kBack, 0}}, "", "helo", 2, ""},
        {"hello", 3, {{kDelete, kWithShift}}, "", "helo", 2, ""},
        {"hello", 3, {{kDelete, 0}}, "", "helo", 3, ""},
        {"hello", 2, {{kDelete, kWithCtrl}}, "", "he", 2, ""},
        {"hello", 5, {{kTextBoxLeft, kWithShift}, {kTextBoxLeft, kWithShift}, {kBack, 0}}, "", "hel", 3, ""},
        {"hello", 0, {{kTextBoxLeft, 0}, {kBack, 0}}, "", "hello", 0, ""},
        {"hello", 5, {{kTextBoxRight, 0}, {kDelete, 0}}, "", "hello", 5, ""},
        {"hello", 4, {{kTextBoxLeft, kWithShift}, {kTextBoxLeft, 0}}, "", "hello", 2, ""},
        // The anchor stays with a caret that cannot move: Shift+Home selects from it.
        {"hello", 5, {{kTextBoxRight, 0}, {kHome, kWithShift}}, "", "hello", 0, "hello"},
    };
    for (const Row& row : rows) {
        box->SetText(WString(row.text));
        // Home without Shift gives a known start, caret 0 and no selection, whatever the row
        // before left behind. The Rights then carry the anchor along with the caret.
        Key(kHome);
        for (int i = 0; i < row.caret; ++i) {
            Key(kTextBoxRight);
        }
        // Fatal, because the strokes mean nothing from a wrong starting caret. It ends the whole
        // test, so later rows are not run.
        ASSERT_EQ(box->GetCaret(), row.caret) << row.text;
        for (const Stroke& stroke : row.strokes) {
            Key(stroke.key, stroke.modifiers);
        }
        // An empty string sends no event, so such rows check the state right after the strokes.
        Type(row.typed);
        const std::string where = std::string(row.text) + " from " + std::to_string(row.caret);
        EXPECT_EQ(Text(), row.result) << where;
        EXPECT_EQ(box->GetCaret(), row.resultCaret) << where;
        EXPECT_EQ(Selected(), row.selected) << where;
    }
}

TEST_F(TextBoxTest, CtrlAIsPassedOnAndUpDownAreSwallowedOnlyWhenAsked)
{
    box->SetText(WString(u"abc"));
    // The key is passed on although the box has acted on it: a result of 1 does not mean that
    // nothing happened.
    EXPECT_EQ(box->OnKeyDown(LKeyParam::Create(KeyCode(std::uint8_t{'A'}, kWithCtrl))), 1)
        << "Ctrl+A goes on to the parent";
    EXPECT_EQ(Selected(), "abc");
    EXPECT_EQ(box->OnKeyDown(LKeyParam::Create(KeyCode(kTextBoxUp, 0))), 1);
    // Ignoring here means swallowing: the box does nothing with the key but reports it as used,
    // with Shift held too, so the parent does not see it.
    box->SetIgnoreUpDownKeys(true);
    EXPECT_EQ(box->OnKeyDown(LKeyParam::Create(KeyCode(kTextBoxUp, kWithShift))), S_OK);
}

TEST_F(TextBoxTest, TheCharacterFilterReadOnlyAndTheMaximumLength)
{
    // With allowList set, characters are the ones let in, and an empty list lets everything in;
    // without it they are the ones kept out. A maximum of 0 is no limit, while -1 leaves no room
    // for typing at all.
    struct Row {
        const char* characters;
        bool allowList;
        bool readOnly;
        std::int32_t maximum;
        const char* typed;
        const char* result;
    };
    const Row rows[] = {
        {"0123456789", true, false, 0, "1a2-3", "123"},
        {"-", false, false, 0, "1a2-3", "1a23"},
        {"", true, true, 0, "abc", ""},
        {"", true, false, 3, "abcde", "abc"},
        {"", true, false, -1, "abc", ""},
    };
    for (const Row& row : rows) {
        // Every setting is given anew in each row, so the read-only flag of the third row or the
        // limit of the fourth does not reach the next one.
        box->SetReadOnly(false);
        box->SetText(WString());
        box->SetCharacterFilter(WString(row.characters), row.allowList);
        box->SetReadOnly(row.readOnly);
        box->SetMaxLength(row.maximum);
        Type(row.typed);
        EXPECT_EQ(Text(), row.result) << row.characters << " " << row.typed;
    }
    // Read-only: Backspace and Delete change nothing either.
    box->SetReadOnly(false);
    // Lifts the -1 left by the last row, and the next line the filter, so that read-only alone can
    // be what stops the keys.
    box->SetMaxLength(0);
    box->SetCharacterFilter(WString(), true);
    box->SetText(WString(u"keep"));
    box->SetReadOnly(true);
    // Backspace is tried at the end and Delete at the start, where each has a character it could
    // remove. At the opposite ends they would change nothing in a writable box either.
    Key(kEnd);
    Key(kBack);
    Key(kHome);
    Key(kDelete);
    EXPECT_EQ(Text(), "keep");
}

TEST_F(TextBoxTest, TypingOverASelectionAtTheMaximumRemovesItWithoutInserting)
{
    // The limit has to come before the text: set afterwards, it would cut "abcdefg" to "abc" and
    // there would be no overlong text to test.
    box->SetMaxLength(3);
    box->SetText(WString(u"abcdefg")); // longer than the limit: SetText does not cut
    box->SetSelection(1, 1);
    Key(kTextBoxRight); // clears the selection; select "b" again with the keys
    box->SetSelection(1, 1);
    // The selection has to survive SetCaret. Without it the "x" would have nothing to replace and
    // no room, and the text would stay "abcdefg".
    box->SetCaret(1);
    Type("x");
    // Removing "b" leaves six characters, still more than three, so the "x" finds no room. The
    // selection is gone all the same.
    EXPECT_EQ(Text(), "acdefg");
    EXPECT_EQ(box->GetCaret(), 1);
}

TEST_F(TextBoxTest, SetMaxLengthCutsTheTextAndPutsTheCaretAtTheNewEnd)
{
    box->SetText(WString(u"abcdef"));
    box->SetMaxLength(4);
    EXPECT_EQ(Text(), "abcd");
    EXPECT_EQ(box->GetCaret(), 4);
}

TEST_F(TextBoxTest, PastedTextPassesTheFilterThatTypedTextPasses)
{
    struct Row {
        const char* characters;
        bool allowList;
        const char* clipboard;
        const char* result;
        std::int32_t caret;
    };
    // The filter picks out single characters and does not refuse the paste as a whole: "12ab3\n4"
    // gives "1234" after the "5". Tabs and line breaks are dropped even by the empty list that
    // lets everything in, so "line\r\none" becomes "lineone". When nothing is left, text and caret
    // stay as they were.
    const Row rows[] = {
        {"0123456789", true, "12ab3\n4", "51234", 5},
        {"ab", false, "abcab\tdab", "5cd", 3},
        {"", true, "line\r\none", "5lineone", 8},
        {"0123456789", true, "no digits", "5", 1},
    };
    for (const Row& row : rows) {
        // The filter is opened before the text is set, so the starting "5" does not depend on the
        // row before.
        box->SetCharacterFilter(WString(), true);
        box->SetText(WString(u"5"));
        Key(kEnd);
        box->SetCharacterFilter(WString(row.characters), row.allowList);
        OtherProgramCopies(row.clipboard);
        Clipboard().DoEditOperation(LClipboard::kEditPaste);
        EXPECT_EQ(Text(), row.result) << row.clipboard;
        EXPECT_EQ(box->GetCaret(), row.caret) << row.clipboard;
    }
}

TEST_F(TextBoxTest, CutCopyDeleteAndPasteThroughTheClipboardService)
{
    box->SetText(WString(u"hello world"));
    Key(kEnd);
    // The caret goes from 11 back to the word start at 6, which selects the five characters
    // between.
    Key(kTextBoxLeft, kWithCtrl | kWithShift);
    ASSERT_EQ(Selected(), "world");
    EXPECT_EQ(Clipboard().DoEditOperation(LClipboard::kEditCopy), S_OK);
    EXPECT_EQ(ClipboardText(), "world");
    EXPECT_EQ(Clipboard().DoEditOperation(LClipboard::kEditCut), S_OK);
    EXPECT_EQ(Text(), "hello ");
    EXPECT_EQ(box->GetCaret(), 6);

    // Paste over a selection: the caret after the inserted text.
    Key(kHome);
    Key(kTextBoxRight, kWithShift);
    Key(kTextBoxRight, kWithShift);
    EXPECT_EQ(Clipboard().DoEditOperation(LClipboard::kEditPaste), S_OK);
    // The selected "he" gives way to the "world" left on the clipboard by the cut, in front of the
    // remaining "llo ".
    EXPECT_EQ(Text(), "worldllo ");
    EXPECT_EQ(box->GetCaret(), 5);
    EXPECT_EQ(Selected(), "");

    Key(kHome);
    Key(kEnd, kWithShift);
    EXPECT_EQ(Clipboard().DoEditOperation(LClipboard::kEditDelete), S_OK);
    EXPECT_EQ(Text(), "");
    // Nothing selected: no cut, copy or delete.
    for (std::int32_t operation : {LClipboard::kEditDelete, LClipboard::kEditCut, LClipboard::kEditCopy}) {
        // The question and the action have to agree: where CanPerformEdit says no, PerformEdit
        // fails and changes nothing.
        EXPECT_FALSE(box->CanPerformEdit(operation)) << operation;
        EXPECT_EQ(box->PerformEdit(operation), E_FAIL) << operation;
    }
    // A paste that would pass the maximum length does nothing.
    box->SetText(WString(u"abc"));
    box->SetMaxLength(5);
    OtherProgramCopies("xyz");
    // 3 + 3 = 6 is over the limit of 5, and the paste is refused as a whole, not shortened to
    // "abcxy". Typing differs: there the characters go in until the limit is reached.
    EXPECT_FALSE(box->CanPerformEdit(LClipboard::kEditPaste));
    EXPECT_EQ(box->PerformEdit(LClipboard::kEditPaste), E_FAIL);
    EXPECT_EQ(Text(), "abc");
}

TEST_F(TextBoxTest, AReadOnlyBoxOnlyCopies)
{
    box->SetText(WString(u"fixed"));
    box->SetReadOnly(true);
    // Selecting still works in a read-only box. Copy needs this selection, and with it cut and
    // delete can be disabled by read-only alone.
    Key('A', kWithCtrl);
    // Something has to be on the clipboard, or paste could be disabled for want of text and not
    // because of read-only.
    OtherProgramCopies("other");
    struct Row {
        const char* id;
        std::int32_t operation;
        bool enabled;
    };
    const Row rows[] = {{"NID_EDIT_COPY_REQ", LClipboard::kEditCopy, true},
                        {"NID_EDIT_CUT_REQ", LClipboard::kEditCut, false},
                        {"NID_EDIT_DELETE_REQ", LClipboard::kEditDelete, false},
                        {"NID_EDIT_PASTE_REQ", LClipboard::kEditPaste, false}};
    for (const Row& row : rows) {
        MenuItemState state;
        // Starts from the opposite of the expected value, so a call that leaves the state alone
        // fails the row.
        state.enabled = !row.enabled;
        EXPECT_EQ(box->UpdateMenuItem(box->GetContextMenu(), 0, WString(row.id), state), S_OK) << row.id;
        EXPECT_EQ(state.enabled, row.enabled) << row.id;
        EXPECT_EQ(box->CanPerformEdit(row.operation), row.enabled) << row.id;
        if (!row.enabled) {
            EXPECT_EQ(box->PerformEdit(row.operation), E_FAIL) << row.id;
        }
    }
    EXPECT_EQ(Text(), "fixed");
    MenuItemState untouched;
    untouched.enabled = true;
    // For an identifier the box does not know, the result is 1 and the state keeps its value.
    EXPECT_EQ(box->UpdateMenuItem(box->GetContextMenu(), 0, WString(u"NID_OTHER"), untouched), 1);
    EXPECT_TRUE(untouched.enabled);
}

TEST_F(TextBoxTest, TheContextMenuShowsWhatTheBoxCanDoAndEditsIt)
{
    // Cut, Copy, Paste and Delete, labelled from the framework strings.
    const RCPtr<LMenuDescriptor> menu = box->GetContextMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->GetItemCount(), 4u);
    const char* const ids[] = {"NID_EDIT_CUT_REQ", "NID_EDIT_COPY_REQ", "NID_EDIT_PASTE_REQ", "NID_EDIT_DELETE_REQ"};
    const char* const labels[] = {"Cut", "Copy", "Paste", "Delete"};
    for (std::uint32_t i = 0; i < 4; ++i) {
        const RCPtr<LMenuItemDescriptor> item = menu->GetItem(i);
        EXPECT_EQ(Narrow(item->GetNotificationId()), ids[i]);
        EXPECT_EQ(Narrow(item->GetLabel()), labels[i]);
        EXPECT_TRUE(item->IsEnabled() && !item->IsChecked()) << ids[i];
    }

    // A right click opens it with the items the box allows now.
    const auto open = [this] {
        Move(60, 20);
        mServices->buttons |= LMouseButtonParam::kRight;
        mWindow->OnMouseButton(LRootWindow::kButtonPress, LMouseButtonParam::kRight, 0, PointLong(60, 20), 0);
        mServices->buttons &= ~static_cast<std::uint32_t>(LMouseButtonParam::kRight);
        mWindow->OnMouseButton(LRootWindow::kButtonRelease, LMouseButtonParam::kRight, 0, PointLong(60, 20), 0);
        mWindow->ProcessIdle(true);
        return RCPtr<LPopupMenu>(dynamic_cast<LPopupMenu*>(box->GetChild(WString(u"contextMenu")).Get()));
    };
    struct Row {
        bool selection;
        bool readOnly;
        bool enabled[4]; // cut, copy, paste, delete
    };
    // Copy needs a selection, paste a writable box, and cut and delete need both. The clipboard
    // holds text throughout.
    const Row rows[] = {{false, false, {false, false, true, false}},
                        {true, false, {true, true, true, true}},
                        {true, true, {false, true, false, false}},
                        {false, true, {false, false, false, false}}};
    box->SetText(WString(u"hello world"));
    OtherProgramCopies("clip");
    for (const Row& row : rows) {
        box->SetReadOnly(row.readOnly);
        // Both ends count, so 0 to 5 selects the six characters of "hello ", while -1 clears. The
        // right click at (60, 20) has to leave the selection as it is, or the rows with one would
        // fail.
        box->SetSelection(row.selection ? 0 : -1, row.selection ? 5 : -1);
        const RCPtr<LPopupMenu> popup = open();
        ASSERT_TRUE(popup) << row.selection << row.readOnly;
        for (std::int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(popup->GetMenuItem(i)->IsEnabled(), row.enabled[i])
                << ids[i] << " selection " << row.selection << " read-only " << row.readOnly;
        }
        popup->Close();
        // The closed popup leaves the box's children in the idle pass. It has to be gone before
        // the next row, or open() could find the old one.
        mWindow->ProcessIdle(true);
        ASSERT_FALSE(box->GetChild(WString(u"contextMenu")));
    }

    // Clicking Cut cuts the selection.
    box->SetReadOnly(false);
    box->SetSelection(0, 5);
    const RCPtr<LPopupMenu> popup = open();
    ASSERT_TRUE(popup);
    const PointDouble origin = popup->GetPositionInRoot();
    // Menu rows are 20 pixels high, so 10 pixels down is the middle of the first one, Cut. The
    // origin is in root coordinates, as Click() expects.
    Click(static_cast<std::int32_t>(origin.x) + 30, static_cast<std::int32_t>(origin.y) + 10);
    mWindow->ProcessIdle(true);
    EXPECT_EQ(Text(), "world");
    EXPECT_EQ(ClipboardText(), "hello ");
    EXPECT_EQ(box->GetCaret(), 0);
    EXPECT_FALSE(box->GetChild(WString(u"contextMenu")));
}

TEST_F(TextBoxTest, ARefusedTextStaysAndKeepsTheFocus)
{
    RCPtr<Validator> validator(new Validator());
    ASSERT_EQ(box->RegisterClient(validator, u"NID_TEXTBOX_VALIDATING", 0), S_OK);
    ASSERT_EQ(box->RegisterClient(mLog, u"NID_TEXTBOX_VALIDATED", 0), S_OK);
    box->SetText(WString(u"old"));
    Key('A', kWithCtrl);
    Type("new");
    validator->refuse = true;
    EXPECT_EQ(box->OnKeyDown(LKeyParam::Create(KeyCode(kReturn, 0))), S_OK) << "refused: Enter stops here";
    EXPECT_EQ(Text(), "new");
    // The previous text is the one given by SetText, not a state in between while typing.
    EXPECT_EQ(validator->previous, "old");
    // SetText("old") came after the registration, so this also shows that setting a text sends no
    // such notification.
    EXPECT_EQ(mLog->Count("NID_TEXTBOX_VALIDATED"), 0u);
    const RCPtr<LTextBox> other = Find<LTextBox>("other");
    // Moving the focus asks the validator again. The refusal comes back as the failure of the
    // other box's request, and the focus does not move.
    EXPECT_EQ(other->RequestFocus(true), E_FAIL);
    EXPECT_TRUE(box->HasFocus());

    // Accepted with a rewrite: the rewritten text is shown and committed, and
    // the focus moves.
    validator->refuse = false;
    validator->rewrite = "NEW";
    // No Enter this time: losing the focus is enough to validate and commit.
    EXPECT_EQ(other->RequestFocus(true), S_OK);
    EXPECT_TRUE(other->HasFocus());
    EXPECT_EQ(Text(), "NEW");
    EXPECT_EQ(Narrow(box->GetCommittedText()), "NEW");
    // Three validations ran, one on Enter and two on focus requests, and the accepted one alone is
    // reported.
    EXPECT_EQ(mLog->Count("NID_TEXTBOX_VALIDATED"), 1u);
    box->UnregisterClientFromAll(validator);
    box->UnregisterClientFromAll(mLog);
}

TEST_F(TextBoxTest, TheCueTextShowsOverTheTextAreaOfAnEmptyUnfocusedBox)
{
    const RCPtr<LTextBox> cued = Find<LTextBox>("cued");
    ASSERT_TRUE(cued);
    EXPECT_EQ(Narrow(cued->GetCueText()), "Search");
    EXPECT_EQ(Narrow(cued->GetText()), "") << "the LABEL text is the cue, not the content";
    EXPECT_EQ(cued->GetLookWeight(LTextBox::kLookCueBase), 1.0f);
    EXPECT_EQ(cued->GetLookWeight(LTextBox::kLookCueText), 1.0f);
    EXPECT_EQ(cued->GetLookWeight(LTextBox::kLookNormal), 0.0f);
    // "Search" is 60 pixels wide, at the text area's left and top, as high as it.
    const RectList& region = cued->GetLook(LTextBox::kLookCueText)->GetLookRegion();
    ASSERT_FALSE(region.IsEmpty());
    EXPECT_EQ(Bounds(region), (RectList::Rect{3, 2, 63, 22}));

    // The box is still empty, so it is the focus that takes the cue away here.
    ASSERT_EQ(cued->RequestFocus(true), S_OK);
    EXPECT_EQ(cued->GetFirstWeightedLookIndex(), static_cast<std::int32_t>(LTextBox::kLookFocused));
    EXPECT_EQ(cued->GetLookWeight(LTextBox::kLookCueText), 0.0f);
    // Pointer over the focused box: look 4.
    Move(20, 60);
    EXPECT_EQ(cued->GetFirstWeightedLookIndex(), static_cast<std::int32_t>(LTextBox::kLookFocusedHover));
}

TEST_F(TextBoxTest, TheSelectionOverlayCoversTheSelectedCharactersOnly)
{
    box->SetText(WString(u"abcdef"));
    box->SetSelection(1, 3);
    // The overlay has a weight of its own beside the base look, so the first weighted look is
    // still the focused one.
    EXPECT_EQ(box->GetFirstWeightedLookIndex(), static_cast<std::int32_t>(LTextBox::kLookFocused));
    EXPECT_EQ(box->GetLookWeight(LTextBox::kLookSelection), 1.0f);
    // "bcd": from x 3 + 10 to 3 + 30 + 9, the line's 16 pixels from y 2.
    EXPECT_EQ(Bounds(box->GetLook(LTextBox::kLookSelection)->GetLookRegion()), (RectList::Rect{13, 2, 42, 18}));
    box->ClearSelection();
    EXPECT_EQ(box->GetLookWeight(LTextBox::kLookSelection), 0.0f);
    box->SetEnabled(false);
    EXPECT_EQ(box->GetFirstWeightedLookIndex(), static_cast<std::int32_t>(LTextBox::kLookDisabled));
}

TEST_F(TextBoxTest, HitTestAndCaretGeometry)
{
    box->SetText(WString(u"abcd"));
    box->SetCaret(0);
    EXPECT_EQ(box->GetCaretX(), 2.0f) << "one pixel left of the text area";
    EXPECT_EQ(box->GetCaretY(), 2.0f);
    EXPECT_EQ(box->GetCaretHeight(), 16.0f);
    struct Row {
        std::int32_t x;
        std::int32_t index;
    };
    // Characters at 3 + 10 i, each 9 wide.
    const Row rows[] = {{0, 0}, {3, 0}, {7, 0}, {8, 1}, {14, 1}, {21, 2}, {42, 4}, {190, 4}};
    for (const Row& row : rows) {
        EXPECT_EQ(box->HitTestText(PointLong(row.x, 10)), row.index) << row.x;
    }
    // Characters 10.5 wide leave half-pixel gaps between their rectangles
    // (widths are one less than the advance): a point in one belongs to the
    // character on its right, never to the start of the text.
    mRenderer->metrics.advance = 10.5f;
    // The first character ends at 3 + 9.5 = 12.5 and the second starts at 13.5, so 13 lies between
    // them. In the same way 34 lies between 33.5 and 34.5.
    EXPECT_EQ(box->HitTestText(PointLong(13, 10)), 1);
    EXPECT_EQ(box->HitTestText(PointLong(34, 10)), 3);
    mRenderer->metrics.advance = 10.0f;
    EXPECT_EQ(box->GetCharRect(5).width, 0.0f) << "past the end: all zero";
    EXPECT_EQ(box->GetCharRect(-1).x, 0.0f);
}

TEST_F(TextBoxTest, ThePointerPlacesTheCaretExtendsAndSelectsWords)
{
    box->SetText(WString(u"one two three"));
    // Window coordinates: the box is at (10, 10), its characters at 13 + 10 i.
    Click(10 + 3 + 10 * 4 + 2, 20);
    EXPECT_EQ(box->GetCaret(), 4);
    EXPECT_EQ(Selected(), "");
    // Shift keeps the anchor at 4 from the click before and moves the caret to 8.
    Click(10 + 3 + 10 * 8 + 2, 20, LRootWindow::kModifierShift);
    EXPECT_EQ(Selected(), "two ");
    EXPECT_EQ(box->GetCaret(), 8);
    // A double click selects the word at the caret, without the spaces after it.
    Click(10 + 3 + 10 * 5 + 2, 20);
    Press(10 + 3 + 10 * 5 + 2, 20, 0, true);
    Release(10 + 3 + 10 * 5 + 2, 20);
    EXPECT_EQ(Selected(), "two");
    // A drag from the start to past the end selects all.
    Press(12, 20);
    Move(40, 20);
    Move(300, 20);
    Release(300, 20);
    EXPECT_EQ(Selected(), "one two three");
}

TEST_F(TextBoxTest, TheCaretIsWhiteOverADarkLookAndBlackOverALightOne)
{
    EXPECT_EQ(box->GetCaretColor(), 0xFF000000u);
    const RCPtr<LTextBox> dark = Find<LTextBox>("dark");
    ASSERT_EQ(dark->RequestFocus(true), S_OK);
    // Both skins name the same black ink for their label, so the white cannot come from the text
    // colour; it follows the look behind the caret.
    EXPECT_EQ(dark->GetCaretColor(), 0xFFFFFFFFu);
}

// Records the lines drawn.
class LineRecorder : public Testing::FakeRenderer {
public:
    struct Line {
        PointFloat from;
        PointFloat to;
        std::uint32_t argb;
        float width;
    };
    // Keeps the line and draws nothing. The colour is stored packed, so a test can compare it
    // exactly.
    void DrawLine(const PointFloat& from, const PointFloat& to, const ColorT<float>& color, float width) override
    {
        lines.push_back({from, to, color.ToARGB(), width});
    }
    std::vector<Line> lines;
};

TEST_F(TextBoxTest, TheCaretIsALineDrawnOnlyWhileFocusedAndShown)
{
    box->SetText(WString(u"ab"));
    box->SetCaret(2);
    RCPtr<LineRecorder> renderer(new LineRecorder());
    ASSERT_EQ(box->OnPaintOverChildren(renderer), S_OK);
    // Fatal, because the next line reads the first entry. That reference is used up before the
    // later paints, which could move the vector's storage.
    ASSERT_EQ(renderer->lines.size(), 1u);
    const LineRecorder::Line& line = renderer->lines[0];
    // After "ab": 3 + 20 - 1, from the line's top for the font's 16 pixels.
    EXPECT_EQ(line.from.x, 22.0f);
    EXPECT_EQ(line.from.y, 2.0f);
    EXPECT_EQ(line.to.x, 22.0f);
    EXPECT_EQ(line.to.y, 18.0f);
    EXPECT_EQ(line.argb, 0xFF000000u);
    EXPECT_EQ(line.width, 1.0f);

    // 500 milliseconds is the end of the shown phase, counted from the caret's last move.
    IdleAt(mApp->now + 500);
    ASSERT_FALSE(box->IsCaretShown());
    box->OnPaintOverChildren(renderer);
    EXPECT_EQ(renderer->lines.size(), 1u) << "hidden phase";
    ASSERT_EQ(Find<LTextBox>("other")->RequestFocus(true), S_OK);
    // 300 milliseconds later a caret that still blinked would be in its shown phase again, so it
    // is the lost focus that keeps the line away.
    IdleAt(mApp->now + 300);
    box->OnPaintOverChildren(renderer);
    EXPECT_EQ(renderer->lines.size(), 1u) << "not focused";
}

TEST_F(TextBoxTest, TheCaretBlinksOnTheApplicationClockWhileFocused)
{
    const RCPtr<LTextBox> other = Find<LTextBox>("other");
    // The clock is set before the focus is taken, since the blink counts from that moment: 200000
    // + 500 ends the first shown phase and 300 more the hidden one.
    IdleAt(200000);
    ASSERT_EQ(other->RequestFocus(true), S_OK);
    EXPECT_TRUE(other->IsCaretShown());
    struct Step {
        std::uint32_t at;
        bool shown;
    };
    // Shown 0.5 s, hidden 0.3 s, in turn.
    const Step steps[] = {{200499, true}, {200500, false}, {200799, false},
                          {200800, true}, {201299, true},  {201300, false}};
    for (const Step& step : steps) {
        IdleAt(step.at);
        EXPECT_EQ(other->IsCaretShown(), step.shown) << step.at;
    }
    // A caret move shows it again for 0.5 s.
    Type("x");
    EXPECT_TRUE(other->IsCaretShown());
    IdleAt(201799);
    EXPECT_TRUE(other->IsCaretShown());
    IdleAt(201800);
    EXPECT_FALSE(other->IsCaretShown());
    // Focus lost: hidden, and no more idle requests.
    ASSERT_EQ(box->RequestFocus(true), S_OK);
    EXPECT_FALSE(other->IsCaretShown());
    EXPECT_EQ(other->GetIdleRequestCount(), 0);
}

TEST_F(TextBoxTest, SetSelectionTakesOnlyRangesInsideTheText)
{
    box->SetText(WString(u"abcd"));
    struct Row {
        std::int32_t first;
        std::int32_t last;
        const char* selected; // starting from "bc"
    };
    // Both ends count, and the last index of "abcd" is 3. A last of -1 means up to the end, a
    // first of -1 clears, and reversed ends are swapped, so 3, 2 selects "cd". With -2 or 4 the
    // call changes nothing and "bc" stays.
    const Row rows[] = {{0, -1, "abcd"}, {-1, 3, ""}, {-2, 1, "bc"}, {4, 4, "bc"}, {0, 4, "bc"}, {3, 2, "cd"}};
    for (const Row& row : rows) {
        box->SetSelection(1, 2);
        box->SetSelection(row.first, row.last);
        EXPECT_EQ(Selected(), row.selected) << row.first << "," << row.last;
    }
    // A caret may stand behind the last character, so 4 would be allowed here and 5 is the first
    // position out of range.
    EXPECT_EQ(box->SetCaret(5), E_INVALIDARG);
    EXPECT_EQ(box->SetCaret(-1), E_INVALIDARG);
}

TEST_F(TextBoxTest, TheTextEntryClassesAreRegisteredAsFrameworkClasses)
{
    RCPtr<LControlFactory> factory(new LControlFactory(WString(u"Registrations")));
    WStringArray classes;
    ASSERT_EQ(RegisterControlsLibrary(*factory, &classes), S_OK);
    EXPECT_GE(classes.Find(WString(u"LTextBox"), true), 0);
    EXPECT_GE(classes.Find(WString(u"LNumericUpDown"), true), 0);
    // The two classes are listed side by side, the text box first. A class put between them breaks
    // this line, although both would still be registered.
    EXPECT_EQ(classes.Find(WString(u"LTextBox"), true) + 1, classes.Find(WString(u"LNumericUpDown"), true));
}

} // namespace
} // namespace ZEK
