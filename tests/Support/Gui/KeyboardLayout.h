// The keyboard of the test program's own X server changed while an object
// lives: another keyboard layout (setxkbmap), the server's own ("us") again
// afterwards, for a test that types with a layout whose right Alt key is
// AltGr; or a key code no key uses bound to a keysym, for a test that types
// a character the keyboard map has no key for.
#pragma once

#include "Support/Gui/XConnection.h"

#include <string>

namespace ZEK::Test {

class KeyboardLayout {
public:
    // Sets layout (an XKB layout name such as "de"); Error says what went
    // wrong when it could not.
    explicit KeyboardLayout(const std::string& layout);
    ~KeyboardLayout();
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;

    // Empty when the layout is in place.
    const std::string& Error() const { return mError; }

private:
    std::string mError;
};

// The highest key code that no key of the keyboard map uses, bound to lower
// (and upper with Shift) while the object lives.
class SpareKey {
public:
    SpareKey(XDisplay* display, XKeySymbol lower, XKeySymbol upper);
    ~SpareKey();
    SpareKey(const SpareKey&) = delete;
    SpareKey& operator=(const SpareKey&) = delete;

    // Presses and releases the key through XTEST and waits until the server
    // has made the events.
    void Tap();
    // False when the keyboard map had no free key code.
    bool IsBound() const { return mCode != 0; }

private:
    XDisplay* mDisplay;
    int mCode = 0;
};

} // namespace ZEK::Test
