/*
 * Injects pointer and keyboard input on one connection and checks the events that reach a window
 * on another, so both sides meet only in the X server. Pointer events go to the window under the
 * pointer, so those cases move there first; key events go to the focus, so the typing cases call
 * Focus first. Some cases end by reading the server's key state, to show that no key was left
 * down.
 */
#include "Support/Gui/XTestInput.h"

#include "Support/Gui/KeyboardLayout.h"
#include "TestWindow.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <stdexcept>

namespace ZEK::Test {
namespace {

class XTestInputTests : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(window.Exposed()); }

    // Declared before input, which is built on it and so has to be destroyed first.
    XConnection injector;
    XTestInput input{injector};
    TestWindow window{40, 50, 100, 80, 0x808080};
};

TEST_F(XTestInputTests, ClickArrivesAsPressAndReleaseAtThePoint)
{
    input.MoveTo(window.Id(), 15, 25);
    input.Click();
    XEvent event;
    ASSERT_TRUE(window.Next(ButtonPress, event));
    EXPECT_EQ(event.xbutton.window, window.Id());
    EXPECT_EQ(event.xbutton.button, 1u);
    EXPECT_EQ(event.xbutton.x, 15);
    EXPECT_EQ(event.xbutton.y, 25);
    // Root coordinates are the window's place plus the point inside it: 40 + 15 = 55 and 50 + 25 =
    // 75.
    EXPECT_EQ(event.xbutton.x_root, 55);
    EXPECT_EQ(event.xbutton.y_root, 75);
    ASSERT_TRUE(window.Next(ButtonRelease, event));
    EXPECT_EQ(event.xbutton.button, 1u);
}

TEST_F(XTestInputTests, PressDraggedOffReleasesOutside)
{
    input.MoveTo(window.Id(), 5, 5);
    input.Press(3);
    // Outside the window, which covers 40 to 139 across and 50 to 129 down.
    input.MoveTo(300, 300);
    input.Release(3);
    XEvent event;
    ASSERT_TRUE(window.Next(ButtonPress, event));
    EXPECT_EQ(event.xbutton.button, 3u);
    // The implicit grab of the press brings the release to the window.
    ASSERT_TRUE(window.Next(ButtonRelease, event));
    EXPECT_EQ(event.xbutton.x_root, 300);
    EXPECT_EQ(event.xbutton.y_root, 300);
}

TEST_F(XTestInputTests, WheelStepsArriveAsTheirButtons)
{
    input.MoveTo(window.Id(), 50, 40);
    const struct {
        Wheel direction;
        unsigned button;
    } cases[] = {{Wheel::kUp, 4}, {Wheel::kDown, 5}, {Wheel::kLeft, 6}, {Wheel::kRight, 7}};
    for (const auto& c : cases) {
        // X reports a wheel step as a press and release of a button, so two steps must give two
        // presses of the same button.
        input.Scroll(c.direction, 2);
        for (int step = 0; step < 2; ++step) {
            XEvent event;
            ASSERT_TRUE(window.Next(ButtonPress, event)) << c.button;
            EXPECT_EQ(event.xbutton.button, c.button);
        }
    }
}

TEST_F(XTestInputTests, KeysArriveWithTheirModifiers)
{
    input.Focus(window.Id());
    // firstPressed is the key that must go down first: the modifier if there is one, else the key
    // itself. With Control and Alt, Control is expected first. The state of a key event is the one
    // just before it, so c.state appears on the key's press only if the modifiers went down
    // earlier.
    const struct {
        KeySym key;
        unsigned modifiers;
        KeySym firstPressed;
        unsigned state;
        const char* text;
    } cases[] = {
        {XK_a, kNoModifier, XK_a, 0, "a"},
        {XK_a, kShift, XK_Shift_L, ShiftMask, "A"},
        {XK_a, kRightShift, XK_Shift_R, ShiftMask, "A"},
        {XK_Return, kControl | kAlt, XK_Control_L, ControlMask | Mod1Mask, "\r"},
        {XK_F5, kRightControl, XK_Control_R, ControlMask, ""},
    };
    for (const auto& c : cases) {
        input.TapKey(c.key, c.modifiers);
        XEvent event;
        ASSERT_TRUE(window.Next(KeyPress, event));
        EXPECT_EQ(XLookupKeysym(&event.xkey, 0), c.firstPressed) << XKeysymToString(c.key);
        // Skips the presses of the modifiers until the key's own press is in event. For Return
        // with Control and Alt it passes over Control and then Alt; for a plain a it does not run.
        while (XLookupKeysym(&event.xkey, 0) != c.key) {
            ASSERT_TRUE(window.Next(KeyPress, event));
        }
        // The mask leaves out other state bits, such as Caps Lock or pointer buttons, which the
        // case does not set.
        EXPECT_EQ(event.xkey.state & (ShiftMask | ControlMask | Mod1Mask), c.state) << XKeysymToString(c.key);
        // XLookupString does not terminate its text; the zeroed array and the byte held back do
        // that, and give "" for F5.
        char text[8] = {};
        XLookupString(&event.xkey, text, sizeof text - 1, nullptr, nullptr);
        EXPECT_STREQ(text, c.text) << XKeysymToString(c.key);
    }
    // Every key is up again.
    char keys[32];
    // The 32 bytes hold one bit for each of 256 key codes, set while that key is down.
    XQueryKeymap(injector, keys);
    for (const char byte : keys) {
        EXPECT_EQ(byte, 0);
    }
}

// Right Alt is Alt on the server's own "us" layout: the letter arrives with
// Alt's modifier, after the press of the right Alt key itself.
TEST_F(XTestInputTests, TapWithRightAltHoldsTheRightAltKeyAroundTheKey)
{
    input.Focus(window.Id());
    input.TapWithRightAlt(XK_x);
    XEvent event;
    ASSERT_TRUE(window.Next(KeyPress, event));
    EXPECT_EQ(XLookupKeysym(&event.xkey, 0), static_cast<KeySym>(XK_Alt_R));
    ASSERT_TRUE(window.Next(KeyPress, event));
    EXPECT_EQ(XLookupKeysym(&event.xkey, 0), static_cast<KeySym>(XK_x));
    // Mod1Mask in the state of the x press shows that the right Alt was still held when x went
    // down.
    EXPECT_EQ(event.xkey.state & (ShiftMask | ControlMask | Mod1Mask), static_cast<unsigned>(Mod1Mask));
    char keys[32];
    XQueryKeymap(injector, keys);
    for (const char byte : keys) {
        EXPECT_EQ(byte, 0);
    }
    EXPECT_THROW(input.TapWithRightAlt(0x0fffffff), std::runtime_error);
}

// A keysym no key has is typed through a spare key code while the object
// lives, with its capital under Shift; afterwards the code has no keysym.
TEST_F(XTestInputTests, SpareKeyTypesAKeysymTheKeyboardMapLacks)
{
    input.Focus(window.Id());
    // Key code 0 means that no key has the keysym. Without this check an ordinary key could
    // produce the character and the spare code would go untested.
    ASSERT_EQ(XKeysymToKeycode(injector, XK_adiaeresis), 0) << "the keyboard map has the key already";
    // Kept outside the block, so that the mapping of the code can be looked at after umlaut is
    // destroyed.
    KeyCode code = 0;
    {
        SpareKey umlaut(injector, XK_adiaeresis, XK_Adiaeresis);
        ASSERT_TRUE(umlaut.IsBound());
        umlaut.Tap();
        XEvent event;
        ASSERT_TRUE(window.Next(KeyPress, event));
        code = static_cast<KeyCode>(event.xkey.keycode);
        // Index 0 is the keysym without Shift, index 1 the one with it.
        EXPECT_EQ(XLookupKeysym(&event.xkey, 0), static_cast<KeySym>(XK_adiaeresis));
        EXPECT_EQ(XLookupKeysym(&event.xkey, 1), static_cast<KeySym>(XK_Adiaeresis));
        ASSERT_TRUE(window.Next(KeyRelease, event));
        EXPECT_EQ(event.xkey.keycode, code);
    }
    int perCode = 0;
    // Asks the server for the present mapping of this one code; perCode receives the number of
    // keysyms in it, and the caller frees the list with XFree.
    KeySym* map = XGetKeyboardMapping(injector, code, 1, &perCode);
    ASSERT_TRUE(map);
    for (int i = 0; i < perCode; ++i) {
        EXPECT_EQ(map[i], static_cast<KeySym>(NoSymbol)) << i;
    }
    XFree(map);
}

TEST_F(XTestInputTests, UnknownKeyThrowsBeforeAnyModifierGoesDown)
{
    // Modifiers pressed before the throw could stay down and change whatever is typed next, so the
    // key state must be empty afterwards.
    EXPECT_THROW(input.TapKey(0x0fffffff, kShift | kControl), std::runtime_error);
    char keys[32];
    XQueryKeymap(injector, keys);
    for (const char byte : keys) {
        EXPECT_EQ(byte, 0);
    }
}

} // namespace
} // namespace ZEK::Test
