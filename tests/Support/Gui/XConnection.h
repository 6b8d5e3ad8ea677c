// Xlib plumbing of the GUI test support: a connection of the test's own to the
// display in DISPLAY, waiting for an event with a bound, a server timestamp and
// trapping X errors instead of Xlib's default (which ends the process).
// The headers of the GUI test support do not include Xlib, whose macros
// (None, Bool, Status, True) break GoogleTest and SDL code included after it;
// the types below are Xlib's own (Display, XEvent, Window and KeySym). The
// names below are none of Xlib's macros (IsViewable, InputFocus), as the
// support's own sources include it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;
union _XEvent;

namespace ZEK::Test {

using XDisplay = ::_XDisplay;
using XEventRecord = ::_XEvent;
using XWindowId = unsigned long;
using XKeySymbol = unsigned long;

// How long the helpers wait for an answer from the server or another client
// before they report a failure. Only bounds a fault: they return as soon as
// the event arrives.
inline constexpr std::chrono::seconds kXAnswerDeadline{10};

class XConnection {
public:
    // Opens the display in DISPLAY; throws std::runtime_error when it cannot.
    XConnection();
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    XDisplay* Get() const { return m_display; }
    operator XDisplay*() const { return m_display; }
    XWindowId Root() const;

private:
    XDisplay* m_display = nullptr;
};

// Takes the next event of the connection into event, waiting at most timeout
// for one to arrive. False when none came.
bool NextEvent(XDisplay* display, XEventRecord& event, std::chrono::milliseconds timeout = kXAnswerDeadline);

// Takes the next event that matches pred, dropping the others, waiting at
// most timeout in all. False when none came.
template <class Pred>
bool NextEventWhere(XDisplay* display, XEventRecord& event, Pred pred,
                    std::chrono::milliseconds timeout = kXAnswerDeadline)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0 || !NextEvent(display, event, left)) {
            return false;
        }
        if (pred(event)) {
            return true;
        }
    }
}

// A property of a window as the server keeps it: its type (an atom) and its
// items, as bytes (format 8) or as 32-bit values (format 32, atoms and
// windows among them).
struct XProperty {
    unsigned long type = 0;
    std::string bytes;
    std::vector<unsigned long> values;
};

// The property name of window (its first 4096 bytes); nothing when the
// window has no such property.
std::optional<XProperty> ReadProperty(XDisplay* display, XWindowId window, const char* name);

// Waits until the server has handled every request sent so far.
void Sync(XDisplay* display);

// What the tests read of a window's attributes: its place in its parent and
// its size (both without its border), the border's width, and whether it is
// viewable (mapped, and every ancestor too).
struct XWindowState {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int borderWidth = 0;
    bool viewable = false;
};

// The attributes of window; nothing when the server does not know it (an X
// error: a trap of the caller's records it).
std::optional<XWindowState> WindowState(XDisplay* display, XWindowId window);

// Whether window is viewable; false when the server does not know it.
bool IsWindowViewable(XDisplay* display, XWindowId window);

// The parent of window; 0 when the server does not know the window.
XWindowId ParentWindow(XDisplay* display, XWindowId window);

// The children of window in their stacking order, the bottom one first;
// empty when the server does not know the window.
std::vector<XWindowId> ChildWindows(XDisplay* display, XWindowId window);

// The window with the keyboard focus; 0 when none has it, 1 when it follows
// the pointer (PointerRoot).
XWindowId FocusedWindow(XDisplay* display);

// Destroys a window of the connection's own and waits until the server has
// done so.
void DestroyWindow(XDisplay* display, XWindowId window);

// window itself, or else the first window below it, depth first, for which
// pred holds; 0 for none.
XWindowId FindWindowBelow(XDisplay* display, XWindowId window, const std::function<bool(XWindowId)>& pred);

// The first viewable window below the root, depth first, whose WM_NAME is
// name; 0 for none.
XWindowId FindViewableWindowNamed(XDisplay* display, const std::string& name);

// The server's current time, read from the PropertyNotify of a property
// change on window (which gets PropertyChangeMask added; other events that
// arrive meanwhile are dropped). CurrentTime when no
// notification came.
unsigned long ServerTime(XDisplay* display, XWindowId window);

// Sends window a message of the window manager's protocols (WM_PROTOCOLS),
// as the window manager does: protocol names the atom ("WM_DELETE_WINDOW",
// "_NET_WM_PING"), stamp is the time stamp (0: CurrentTime); the message
// carries window too, as a ping's answer must name it.
void SendWindowManagerProtocol(XDisplay* display, XWindowId window, const char* protocol, long stamp = 0);

// Asks the window manager to clear (0), set (1) or toggle (2) the maximized
// state of the client window, on behalf of source (1: an application, 2: a
// pager or the person).
void RequestMaximized(XDisplay* display, XWindowId window, long action, long source);

// While it lives, X errors on this thread are recorded instead of ending the
// process. Errors of other threads and outside any trap go to the handler
// that was installed before.
class XErrorTrap {
public:
    explicit XErrorTrap(XDisplay* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits for the answers to every request sent so far; the error code of
    // the first failed one, 0 when none failed.
    int Sync();

    // Called by the error handler for an error of this thread.
    static bool Record(XDisplay* display, int errorCode);
    // Puts the trapping handler in place (once; the first trap does it
    // otherwise). Done before the program's window layer starts, it sits
    // under the layer's own handler, which passes errors on to it, so that
    // the layer's brief handler swaps on another thread cannot drop it.
    static void InstallHandler();

private:
    XDisplay* m_display;
    XErrorTrap* m_outer;
    int m_error = 0;
};

} // namespace ZEK::Test
