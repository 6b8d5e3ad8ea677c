/*
 * Wraps raw Xlib calls as plain values and bounded waits, and decides where X errors go. Reads ask
 * the server and copy the answer out before freeing Xlib's buffer, so callers own what they get. X
 * errors arrive through one handler per process: a trap registers itself for its thread and
 * display, and the handler hands it the error or passes it to the handler found at installation.
 * Tree walks swap in a handler of their own for a while. Errors come asynchronously, so the code
 * syncs before it changes who receives them.
 */
#include "Support/Gui/XConnection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace ZEK::Test {

namespace {

// Innermost trap of this thread; outer ones are reached through m_outer. Being thread-local, it
// needs no lock.
thread_local XErrorTrap* t_trap = nullptr;
XErrorHandler g_previousHandler = nullptr;
std::once_flag g_handlerInstalled;

// Xlib ignores the returned value; returning at all is what keeps the process alive.
int TrapXError(Display* display, XErrorEvent* error)
{
    if (XErrorTrap::Record(display, error->error_code)) {
        return 0;
    }
    return g_previousHandler != nullptr ? g_previousHandler(display, error) : 0;
}

// The handler a walk of the window tree replaced, for what it does not
// expect; one walk at a time replaces it (tests walk from a second thread).
std::mutex g_walkLock;
XErrorHandler g_handlerBeforeWalk = nullptr;

// Other clients' windows come and go while the tree is walked: a window
// gone between two requests is no error of the walk.
int IgnoreGoneWindow(Display* display, XErrorEvent* error)
{
    // Other errors travel on, so a trap beneath this handler still records them. A BadWindow
    // during a walk does not reach it.
    if (error->error_code == BadWindow) {
        return 0;
    }
    return g_handlerBeforeWalk != nullptr ? g_handlerBeforeWalk(display, error) : 0;
}

// Tests a window before its children, so a match hides everything below it. A failed query counts
// as no children, and the walk goes on with the next sibling.
Window WalkBelow(Display* display, Window window, const std::function<bool(XWindowId)>& pred)
{
    if (pred(window)) {
        return window;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && found == 0; ++i) {
            found = WalkBelow(display, children[i], pred);
        }
    }
    if (children) {
        XFree(children);
    }
    return found;
}

} // namespace

void SendWindowManagerProtocol(XDisplay* display, XWindowId window, const char* protocol, long stamp)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, protocol, False));
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(window);
    // With an empty event mask the server delivers to the client that created the window, whatever
    // events it selected. Nothing is flushed here: the request may wait in Xlib's buffer until a
    // later call sends it.
    XSendEvent(display, window, False, NoEventMask, &event);
}

void RequestMaximized(XDisplay* display, XWindowId window, long action, long source)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = action;
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    event.xclient.data.l[2] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    event.xclient.data.l[3] = source;
    // Goes to the root with the substructure masks, since that is where a window manager listens.
    // Naming both atoms in one message changes height and width together.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

bool XErrorTrap::Record(XDisplay* display, int errorCode)
{
    // Asks the innermost trap alone: an error of another display goes to the previous handler,
    // even if an outer trap watches that display.
    if (t_trap == nullptr || t_trap->m_display != display) {
        return false;
    }
    // Keeps the first error, as later ones are often its consequences.
    if (t_trap->m_error == 0) {
        t_trap->m_error = errorCode;
    }
    return true;
}

XWindowId XConnection::Root() const
{
    return DefaultRootWindow(m_display);
}

XConnection::XConnection() : m_display(XOpenDisplay(nullptr))
{
    // Throwing here means the destructor does not run, so XCloseDisplay gets no null display.
    if (m_display == nullptr) {
        const char* name = XDisplayName(nullptr);
        throw std::runtime_error(std::string("cannot open the X display \"") + (name ? name : "") + "\"");
    }
}

XConnection::~XConnection()
{
    XCloseDisplay(m_display);
}

bool NextEvent(Display* display, XEvent& event, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Has to come before the poll: events may already sit in Xlib's queue while the socket is
        // silent. XPending also flushes pending requests. A timeout of 0 still takes an event that
        // is ready.
        if (XPending(display) > 0) {
            XNextEvent(display, &event);
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        // Readable data may be an error or part of an event, so the loop asks XPending again, with
        // what is left of the time. A signal (EINTR) is handled the same way.
        pollfd p{ConnectionNumber(display), POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            return false;
        }
    }
}

std::optional<XProperty> ReadProperty(Display* display, Window window, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units: 1024 of them are 4096 bytes, or 1024 values of format 32.
    const int read = XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False,
                                        AnyPropertyType, &type, &format, &count, &after, &data);
    std::optional<XProperty> property;
    // A missing property also reads as Success, with type 0. One of format 16 yields a result with
    // both bytes and values empty.
    if (read == Success && type != 0) {
        property.emplace();
        property->type = type;
        if (format == 8) {
            property->bytes.assign(reinterpret_cast<const char*>(data), count);
        } else if (format == 32) {
            // Xlib hands out format 32 items as longs, 8 bytes apart on a 64-bit system, so
            // reading them as 32-bit integers would give wrong values.
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            property->values.assign(values, values + count);
        }
    }
    if (data) {
        XFree(data);
    }
    return property;
}

void Sync(Display* display)
{
    XSync(display, False);
}

std::optional<XWindowState> WindowState(Display* display, Window window)
{
    XWindowAttributes attributes{};
    // The failed request also raises an X error first; without a trap or another handler, Xlib's
    // default one ends the process.
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return std::nullopt;
    }
    return XWindowState{.x = attributes.x,
                        .y = attributes.y,
                        .width = attributes.width,
                        .height = attributes.height,
                        .borderWidth = attributes.border_width,
                        .viewable = attributes.map_state == IsViewable};
}

bool IsWindowViewable(Display* display, Window window)
{
    const std::optional<XWindowState> state = WindowState(display, window);
    return state && state->viewable;
}

std::vector<XWindowId> ChildWindows(Display* display, Window window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<XWindowId> list;
    if (XQueryTree(display, window, &root, &parent, &children, &count) && children) {
        list.assign(children, children + count);
    }
    if (children) {
        XFree(children);
    }
    return list;
}

Window FocusedWindow(Display* display)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

void DestroyWindow(Display* display, Window window)
{
    XDestroyWindow(display, window);
    XSync(display, False);
}

Window ParentWindow(Display* display, Window window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // The root window has no parent, so it gives 0 as well. The list of children is not wanted but
    // still has to be freed.
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) {
        return 0;
    }
    if (children) {
        XFree(children);
    }
    return parent;
}

Window FindWindowBelow(Display* display, Window window, const std::function<bool(XWindowId)>& pred)
{
    // The error handler belongs to the whole process, hence the lock. It is not recursive: pred
    // must not start another walk.
    const std::lock_guard walking(g_walkLock);
    // Errors of earlier requests reach the earlier handler this way.
    XSync(display, False);
    // The display library sets handlers of its own for a moment on another
    // thread, and may put this one back after the walk: it is never its
    // own predecessor, so what it passes on cannot come back to it.
    if (const XErrorHandler before = XSetErrorHandler(IgnoreGoneWindow); before != IgnoreGoneWindow) {
        g_handlerBeforeWalk = before;
    }
    const Window found = WalkBelow(display, window, pred);
    // Brings in the walk's last errors while its handler is still in place.
    XSync(display, False);
    // A handler set over this one meanwhile stays.
    if (const XErrorHandler during = XSetErrorHandler(g_handlerBeforeWalk); during != IgnoreGoneWindow) {
        XSetErrorHandler(during);
    }
    return found;
}

Window FindViewableWindowNamed(Display* display, const std::string& name)
{
    return FindWindowBelow(display, DefaultRootWindow(display), [&](XWindowId window) {
        const std::optional<XProperty> title = ReadProperty(display, window, "WM_NAME");
        // Compares the exact bytes, and asks for viewability last to spare a request for windows
        // with another name.
        return title && title->bytes == name && IsWindowViewable(display, window);
    });
}

Time ServerTime(Display* display, Window window)
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    // XSelectInput replaces the connection's mask on the window, so the present one is kept by
    // adding to it.
    XSelectInput(display, window, attributes.your_event_mask | PropertyChangeMask);
    const Atom property = XInternAtom(display, "ZEK_TEST_TIMESTAMP", False);
    // Appending zero items leaves the value alone but still makes the server send a
    // PropertyNotify, which carries its time.
    XChangeProperty(display, window, property, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    XEvent event;
    if (NextEventWhere(display, event, [&](const XEvent& e) {
            return e.type == PropertyNotify && e.xproperty.window == window && e.xproperty.atom == property;
        })) {
        return event.xproperty.time;
    }
    return CurrentTime;
}

void XErrorTrap::InstallHandler()
{
    // A second installation would save TrapXError as its own predecessor, and an untrapped error
    // would then recurse without end.
    std::call_once(g_handlerInstalled, [] { g_previousHandler = XSetErrorHandler(TrapXError); });
}

XErrorTrap::XErrorTrap(Display* display) : m_display(display), m_outer(t_trap)
{
    InstallHandler();
    // Before t_trap changes, so that errors of earlier requests are not charged to this trap.
    XSync(m_display, False);
    t_trap = this;
}

XErrorTrap::~XErrorTrap()
{
    // Late errors still land in this trap. Traps must end in reverse order of creation and on
    // their own thread, or t_trap would point to a dead one.
    XSync(m_display, False);
    t_trap = m_outer;
}

// Does not reset the error: once one is recorded, later calls return it too.
int XErrorTrap::Sync()
{
    XSync(m_display, False);
    return m_error;
}

} // namespace ZEK::Test
