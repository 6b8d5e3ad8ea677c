// Another keyboard layout on the test program's own X server while the object
// lives (setxkbmap), the server's own ("us") again afterwards: how a test types
// with a layout whose right Alt key is AltGr.
#pragma once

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

} // namespace ZEK::Test
