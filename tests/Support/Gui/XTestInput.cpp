/*
 * Feeds pointer, button and key events to the server through XTEST. Public calls queue one or more
 * fake events and then sync, while Key and Modifiers queue without syncing so that a chord goes
 * out as one batch. Presses and releases are separate requests: whatever is pressed stays down on
 * the server until its release is sent.
 */
#include "Support/Gui/XTestInput.h"

#include "Support/Gui/XConnection.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <array>
#include <stdexcept>
#include <string>
#include <utility>

namespace ZEK::Test {

namespace {

// Pressed in this order and released in reverse: kShift | kAlt presses Shift_L, Alt_L and releases
// Alt_L, Shift_L.
constexpr std::array<std::pair<unsigned, KeySym>, 5> kModifierKeys = {{
    {kShift, XK_Shift_L},
    {kControl, XK_Control_L},
    {kAlt, XK_Alt_L},
    {kRightShift, XK_Shift_R},
    {kRightControl, XK_Control_R},
}};

} // namespace

XTestInput::XTestInput(Display* display) : m_display(display)
{
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(m_display, &eventBase, &errorBase, &major, &minor)) {
        throw std::runtime_error("the X server has no XTEST extension");
    }
}

void XTestInput::MoveTo(int x, int y)
{
    // The last argument of the XTEST calls is a delay in milliseconds; CurrentTime is 0, so there
    // is none.
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), x, y, CurrentTime);
    XSync(m_display, False);
}

bool XTestInput::MoveTo(Window window, int x, int y)
{
    int rootX = 0;
    int rootY = 0;
    Window child = None;
    // A window that is gone raises an X error, which the trap turns into false.
    XErrorTrap trap(m_display);
    const bool translated =
        XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), x, y, &rootX, &rootY, &child);
    if (trap.Sync() != 0 || !translated) {
        return false;
    }
    MoveTo(rootX, rootY);
    return true;
}

void XTestInput::Press(unsigned button)
{
    XTestFakeButtonEvent(m_display, button, True, CurrentTime);
    XSync(m_display, False);
}

void XTestInput::Release(unsigned button)
{
    XTestFakeButtonEvent(m_display, button, False, CurrentTime);
    XSync(m_display, False);
}

void XTestInput::Click(unsigned button)
{
    Press(button);
    Release(button);
}

void XTestInput::Scroll(Wheel direction, int steps)
{
    // The enum value is the button number: kDown with 3 steps clicks button 5 three times. Zero or
    // negative steps do nothing.
    for (int i = 0; i < steps; ++i) {
        Click(static_cast<unsigned>(direction));
    }
}

unsigned char XTestInput::CodeOf(KeySym key) const
{
    // Finds the key but not the shift level the keysym needs.
    const KeyCode code = XKeysymToKeycode(m_display, key);
    if (code == 0) {
        const char* name = XKeysymToString(key);
        throw std::runtime_error(std::string("no key for the keysym ") + (name ? name : std::to_string(key)));
    }
    return code;
}

void XTestInput::Key(KeySym key, bool press)
{
    XTestFakeKeyEvent(m_display, CodeOf(key), press ? True : False, CurrentTime);
}

void XTestInput::Modifiers(unsigned modifiers, bool press)
{
    if (press) {
        for (const auto& [flag, key] : kModifierKeys) {
            if (modifiers & flag) {
                Key(key, true);
            }
        }
    } else {
        for (auto it = kModifierKeys.rbegin(); it != kModifierKeys.rend(); ++it) {
            if (modifiers & it->first) {
                Key(it->second, false);
            }
        }
    }
}

void XTestInput::PressKey(KeySym key, unsigned modifiers)
{
    // An unknown key throws before any modifier goes down.
    CodeOf(key);
    Modifiers(modifiers, true);
    Key(key, true);
    XSync(m_display, False);
}

void XTestInput::ReleaseKey(KeySym key, unsigned modifiers)
{
    // The key goes up first, so its release event still carries the modifiers.
    Key(key, false);
    Modifiers(modifiers, false);
    XSync(m_display, False);
}

void XTestInput::TapKey(KeySym key, unsigned modifiers)
{
    PressKey(key, modifiers);
    ReleaseKey(key, modifiers);
}

void XTestInput::TapWithRightAlt(KeySym key)
{
    constexpr unsigned kRightAltCode = 108;
    // Looked up before the right Alt goes down, so a throw leaves no key held.
    const unsigned code = CodeOf(key);
    XTestFakeKeyEvent(m_display, kRightAltCode, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    XTestFakeKeyEvent(m_display, kRightAltCode, False, CurrentTime);
    XSync(m_display, False);
}

void XTestInput::Focus(Window window)
{
    // The window must be viewable, or the server answers with a BadMatch error.
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    XSync(m_display, False);
}

} // namespace ZEK::Test
