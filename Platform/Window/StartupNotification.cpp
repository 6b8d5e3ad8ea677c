#include "Platform/Window/StartupNotification.h"

#include "Platform/Window/SystemWindowId.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ZEK::Platform::Window {

namespace {

constexpr const char* kStartupIdVariable = "DESKTOP_STARTUP_ID";

// The id the process was started with, taken out of the environment the
// first time it is asked for; emptied once it has been ended. Never
// destroyed: a window may be shown while the process exits.
std::string& StartupId()
{
    static std::string* const id = [] {
        const char* value = std::getenv(kStartupIdVariable);
        auto* taken = new std::string(value ? value : "");
        ::unsetenv(kStartupIdVariable);
        return taken;
    }();
    return *id;
}

void EndAtExit();

// Before the program's own start, while it has one thread: unsetenv beside
// another thread's getenv could hide that thread's variable for a moment. A
// process that ends without showing a window (a second start that hands its
// command line to the first, a start that fails) ends the id as it exits.
[[gnu::constructor]] void TakeStartupIdAtStart()
{
    if (!StartupId().empty()) {
        std::atexit(&EndAtExit);
    }
}

// "remove: ID=" and the id, each blank, double quote and backslash in it
// escaped with a backslash, as the protocol's values are written.
std::string RemoveMessage(const std::string& id)
{
    std::string message = "remove: ID=";
    for (const char c : id) {
        if (c == ' ' || c == '"' || c == '\\') {
            message += '\\';
        }
        message += c;
    }
    return message;
}

// Sends the "remove" message of the id over display, once.
void SendRemove(Display* display)
{
    std::string& id = StartupId();
    if (id.empty() || !display) {
        return;
    }
    // The message ends with its nul byte, and goes in pieces of 20 bytes,
    // the last one filled up with nul bytes: the first piece of type
    // _NET_STARTUP_INFO_BEGIN, the others _NET_STARTUP_INFO, all naming a
    // window of the sender's own by which receivers put the pieces of one
    // message together. Receivers select PropertyChangeMask on the root.
    const std::string message = RemoveMessage(id) + '\0';
    id.clear();
    const ::Window root = DefaultRootWindow(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const ::Window sender =
        XCreateWindow(display, root, -100, -100, 1, 1, 0, 0, InputOnly, nullptr, CWOverrideRedirect, &attributes);
    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    constexpr std::size_t kPiece = 20;
    for (std::size_t at = 0; at < message.size(); at += kPiece) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = sender;
        event.xclient.message_type = at == 0 ? begin : more;
        event.xclient.format = 8;
        std::memcpy(event.xclient.data.b, message.data() + at, std::min(kPiece, message.size() - at));
        XSendEvent(display, root, False, PropertyChangeMask, &event);
    }
    XDestroyWindow(display, sender);
    XFlush(display);
}

// Over a connection of its own, when the id has not been ended by a window.
void EndAtExit()
{
    if (StartupId().empty()) {
        return;
    }
    if (Display* display = XOpenDisplay(nullptr)) {
        SendRemove(display);
        XCloseDisplay(display);
    }
}

} // namespace

void EndX11StartupNotification(SDL_Window* window)
{
    SendRemove(static_cast<Display*>(GetX11Connection(window)));
}

} // namespace ZEK::Platform::Window
