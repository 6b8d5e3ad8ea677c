// Real input through the XTEST extension: pointer motion, buttons, the wheel
// and keys by keysym with modifiers. Every call waits (XSync) until the server
// has turned it into events, so a test can pump the window's events next.
#pragma once

#include "Support/Gui/XConnection.h"

namespace ZEK::Test {

// Modifier keys held around a key; the plain names are the left-hand keys.
enum KeyModifier : unsigned {
    kNoModifier = 0,
    kShift = 1u << 0,
    kControl = 1u << 1,
    kAlt = 1u << 2,
    kRightShift = 1u << 3,
    kRightControl = 1u << 4,
};

// The wheel buttons of X: 4 and 5 scroll up and down, 6 and 7 left and right.
enum class Wheel : unsigned { kUp = 4, kDown = 5, kLeft = 6, kRight = 7 };

class XTestInput {
public:
    // Throws std::runtime_error when the server has no XTEST extension.
    explicit XTestInput(XDisplay* display);

    // Moves the pointer to a point of the screen (root coordinates).
    void MoveTo(int x, int y);
    // Moves the pointer to a point of window (window coordinates); false,
    // without moving, when the window no longer exists (a click that closes
    // it may race a repeat) or is on another screen.
    bool MoveTo(XWindowId window, int x, int y);

    void Press(unsigned button = 1);
    void Release(unsigned button = 1);
    void Click(unsigned button = 1);
    // Clicks a wheel button steps times.
    void Scroll(Wheel direction, int steps = 1);

    // PressKey presses the modifiers, then the key; ReleaseKey releases the
    // key, then the modifiers; TapKey does both. Throws std::runtime_error for
    // a keysym the keyboard map has no key for. An upper-case letter is the
    // key of its lower-case one: add kShift to get it.
    void PressKey(XKeySymbol key, unsigned modifiers = kNoModifier);
    void ReleaseKey(XKeySymbol key, unsigned modifiers = kNoModifier);
    void TapKey(XKeySymbol key, unsigned modifiers = kNoModifier);
    // Taps key with the right Alt key held (the key of evdev code 108 on the
    // server's keyboard: Alt on the "us" layout, AltGr on one that has it);
    // throws for a keysym without a key, as TapKey does.
    void TapWithRightAlt(XKeySymbol key);

    // Gives window the keyboard focus (no window manager does it).
    void Focus(XWindowId window);

private:
    unsigned char CodeOf(XKeySymbol key) const;
    void Key(XKeySymbol key, bool press);
    void Modifiers(unsigned modifiers, bool press);

    XDisplay* m_display;
};

} // namespace ZEK::Test
