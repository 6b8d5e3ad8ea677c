/*
 * Changes the keyboard map of the X server in two ways, and the destructor of each object puts
 * back a default. A layout is set by a setxkbmap child process whose failure is kept as text,
 * while a single key code is bound through Xlib on the caller's connection, which must therefore
 * outlive the object. Tap needs a bound code, so IsBound has to be asked first.
 */
#include "Support/Gui/KeyboardLayout.h"

#include "Support/Gui/ChildProcess.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <sys/wait.h>

namespace ZEK::Test {

namespace {

// Runs setxkbmap for layout to its end; empty on success.
std::string SetLayout(const std::string& layout)
{
    ChildProcess setxkbmap;
    const std::string started = setxkbmap.Start({"setxkbmap", layout}, "x11-xkb-utils");
    if (!started.empty()) {
        return started;
    }
    const std::optional<int> status = setxkbmap.Wait();
    // No status, an end by a signal and a nonzero exit code all count as failure; WEXITSTATUS has
    // a meaning only once WIFEXITED holds.
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        return "setxkbmap " + layout + " " + ChildProcess::ExitText(status.value_or(0)) + ": " + setxkbmap.Output();
    }
    return {};
}

} // namespace

KeyboardLayout::KeyboardLayout(const std::string& layout) : mError(SetLayout(layout)) {}

KeyboardLayout::~KeyboardLayout()
{
    SetLayout("us");
}

SpareKey::SpareKey(XDisplay* display, XKeySymbol lower, XKeySymbol upper) : mDisplay(display)
{
    int first = 0;
    int last = 0;
    XDisplayKeycodes(mDisplay, &first, &last);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(mDisplay, static_cast<KeyCode>(first), last - first + 1, &perCode);
    if (!map) {
        return;
    }
    for (int code = last; code >= first && mCode == 0; --code) {
        bool empty = true;
        for (int i = 0; i < perCode; ++i) {
            // The map holds perCode keysyms for each code in a row: with first 8 and perCode 7,
            // code 10 starts at index 14. One keysym other than NoSymbol makes the code used.
            empty = empty && map[(code - first) * perCode + i] == NoSymbol;
        }
        if (empty) {
            mCode = code;
        }
    }
    XFree(map);
    if (mCode == 0) {
        return;
    }
    KeySym symbols[2] = {lower, upper};
    XChangeKeyboardMapping(mDisplay, mCode, 2, symbols, 1);
    XSync(mDisplay, False);
}

SpareKey::~SpareKey()
{
    if (mCode == 0) {
        return;
    }
    KeySym none[1] = {NoSymbol};
    XChangeKeyboardMapping(mDisplay, mCode, 1, none, 1);
    XSync(mDisplay, False);
}

void SpareKey::Tap()
{
    XTestFakeKeyEvent(mDisplay, static_cast<unsigned>(mCode), True, CurrentTime);
    XTestFakeKeyEvent(mDisplay, static_cast<unsigned>(mCode), False, CurrentTime);
    XSync(mDisplay, False);
}

} // namespace ZEK::Test
