// A text box in a skinned window on the program's own X server, typed into
// with real keys injected through XTEST: a character beyond ASCII arrives as
// its UTF-16 code unit, Alt with a letter is a hot key and types nothing while
// AltGr types, Shift+Home selects what is before the caret and typing
// replaces the selection, and text another client (xclip) put on the
// clipboard is pasted through the clipboard service with the box's filter.
// The window is built by the control factory from fixtures/TextBox.

#include "FixtureWindowTest.h"

#include <gtest/gtest.h>

#include "Support/Gui/Clipboard.h"
#include "Support/Gui/KeyboardLayout.h"
#include "Support/Narrow.h"
#include "Support/NotificationCounter.h"
#include "ZEKFramework/Controls/TextBox.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"
#include "ZEKFramework/System/ClipBoard.h"
#include "ZEKFramework/System/GlobalHotKeyManager.h"
#include "ZEKFramework/System/KeyCode.h"

#include <X11/keysym.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

namespace ZEK {
namespace {

namespace Gui = ZEK::Test;

using Testing::Narrow;

class TextBoxGuiTest : public Testing::FixtureWindowTest {
protected:
    void SetUp() override
    {
        OpenWindow(u"TextBox", {u"Gui.Window"}, 300, 200);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(ShowAndWait([] { return true; }));
        box = Child<LTextBox>("box");
        ASSERT_TRUE(box);
        ASSERT_EQ(box->RequestFocus(true), S_OK);
    }
    void TearDown() override
    {
        box = nullptr;
        FixtureWindowTest::TearDown();
    }

    std::string Text() const { return Narrow(box->GetText()); }

    // Taps the keys of a lower-case ASCII word.
    void TypeWord(const std::string& word)
    {
        for (const char c : word) {
            mInput->TapKey(static_cast<Gui::XKeySymbol>(c));
        }
    }

    RCPtr<LTextBox> box;
};

TEST_F(TextBoxGuiTest, ACharacterBeyondAsciiIsTypedAsItsUtf16CodeUnit)
{
    Gui::SpareKey umlaut(*mX, XK_adiaeresis, XK_Adiaeresis);
    ASSERT_TRUE(umlaut.IsBound()) << "no free key code in the keyboard map";
    mInput->TapKey(XK_b, Gui::kShift);
    umlaut.Tap();
    mInput->TapKey(XK_r);
    EXPECT_TRUE(RunUntil([&] { return box->GetLength() == 3; })) << Text();
    EXPECT_EQ(box->GetText(), WString(u"B\u00E4r"));
    EXPECT_EQ(box->GetCaret(), 3);
    mInput->PressKey(XK_Shift_L);
    umlaut.Tap();
    mInput->ReleaseKey(XK_Shift_L);
    EXPECT_TRUE(RunUntil([&] { return box->GetLength() == 4; })) << Text();
    EXPECT_EQ(box->GetText(), WString(u"B\u00E4r\u00C4"));
}

TEST_F(TextBoxGuiTest, AltWithALetterIsAHotKeyAndTypesNothingWhileAltGrTypes)
{
    const RCPtr<Testing::NotificationCounter> altX(new Testing::NotificationCounter());
    ASSERT_EQ(Root()->RegisterClient(altX, u"NID_TEST_ALT_X", 0), S_OK);
    LKeyBindingMap& keys = ConstCastRawPointer(Root()->GetHotKeyManager())->GetKeyBindings();
    ASSERT_EQ(keys.AddBinding(KeyCode::FromString(WString(u"Alt+VKEY_X")), WString(u"NID_TEST_ALT_X")), S_OK);
    // Either Alt key with x, between two letters.
    TypeWord("a");
    mInput->TapKey(XK_x, Gui::kAlt);
    mInput->TapWithRightAlt(XK_x);
    TypeWord("b");
    EXPECT_TRUE(RunUntil([&] { return !Text().empty() && Text().back() == 'b' && altX->count == 2; })) << Text();
    EXPECT_EQ(Text(), "ab");
    EXPECT_EQ(altX->count, 2);
    {
        // The right Alt key of this layout is AltGr: with q it types "@".
        const Gui::KeyboardLayout german("de");
        ASSERT_EQ(german.Error(), "");
        mInput->TapWithRightAlt(XK_q);
        EXPECT_TRUE(RunUntil([&] { return Text() == "ab@"; })) << Text();
    }
    EXPECT_EQ(altX->count, 2);
    Root()->UnregisterClientFromAll(altX);
}

TEST_F(TextBoxGuiTest, ShiftHomeSelectsAndTypingReplacesTheSelection)
{
    TypeWord("abc");
    ASSERT_TRUE(RunUntil([&] { return Text() == "abc"; })) << Text();
    mInput->TapKey(XK_Left);
    mInput->TapKey(XK_Home, Gui::kShift);
    ASSERT_TRUE(RunUntil([&] { return Narrow(box->GetSelectedText()) == "ab"; })) << Narrow(box->GetSelectedText());
    EXPECT_EQ(box->GetCaret(), 0);
    TypeWord("x");
    EXPECT_TRUE(RunUntil([&] { return Text() == "xc"; })) << Text();
    EXPECT_EQ(box->GetCaret(), 1);
    EXPECT_FALSE(box->HasSelection());
}

TEST_F(TextBoxGuiTest, TextFromAnotherClientIsPastedThroughTheFilter)
{
    box->SetCharacterFilter(WString(u"0123456789"), true);
    TypeWord("1z");
    ASSERT_TRUE(RunUntil([&] { return Text() == "1"; })) << Text();
    std::future<Gui::ClipboardResult> set =
        std::async(std::launch::async, [] { return Gui::SetClipboardText("2\u00E4b3 4\n5"); });
    ASSERT_TRUE(PumpUntilReady(set)) << "xclip did not take the clipboard";
    const Gui::ClipboardResult taken = set.get();
    ASSERT_TRUE(taken.ok) << taken.error;
    LClipboard* clipboard = ConstCastRawPointer(mApp->GetClipboard());
    ASSERT_TRUE(clipboard);
    // The service reads the other client's text once the window has seen it
    // take the clipboard.
    ASSERT_TRUE(RunUntil([&] {
        const auto* text = dynamic_cast<const LStringableString*>(clipboard->GetText().Get());
        return text && Narrow(static_cast<const WString&>(*text)) == "2\u00E4b3 4\n5";
    }));
    EXPECT_EQ(clipboard->DoEditOperation(LClipboard::kEditPaste), S_OK);
    EXPECT_EQ(Text(), "12345");
    EXPECT_EQ(box->GetCaret(), 5);
}

} // namespace
} // namespace ZEK
