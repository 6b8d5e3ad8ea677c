#include "Platform/Window/SystemWindowId.h"

#include "Platform/Debug.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ZEK::Platform::Window {

namespace {

// The X11 window behind an SDL window and its connection; false when it is
// not an X11 window.
bool GetX11Window(SDL_Window* window, Display*& display, ::Window& xwindow)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return true;
}

// The first count items of a property of 32-bit items (Xlib hands them as
// longs) of the type given; empty when the window has no such property.
std::vector<unsigned long> ReadLongProperty(Display* display, ::Window window, Atom property, Atom type, long count)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, property, 0, count, False, type, &actualType, &format, &items, &after,
                           &data) == Success &&
        data && actualType == type && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + items);
    }
    if (data) {
        XFree(data);
    }
    return values;
}

// Whether a window manager runs that takes the request: the window it names
// on the root window as its own is there (one that ended may leave the
// name behind), and it lists the request among what it supports.
bool WindowManagerTakes(Display* display, Atom request)
{
    const ::Window root = DefaultRootWindow(display);
    const std::vector<unsigned long> named =
        ReadLongProperty(display, root, XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 1);
    if (named.size() != 1) {
        return false;
    }
    // Looked for among the root window's children rather than asked
    // about: a request on a window that is gone is an error.
    ::Window rootReturn = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    bool present = false;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) && children) {
        present = std::find(children, children + count, named.front()) != children + count;
    }
    if (children) {
        XFree(children);
    }
    if (!present) {
        return false;
    }
    const std::vector<unsigned long> supported =
        ReadLongProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM, 4096);
    return std::find(supported.begin(), supported.end(), request) != supported.end();
}

// The window and property whose change answers a frame request.
struct FrameQuestion {
    ::Window window;
    Atom extents;
};

Bool IsFrameAnswer(Display*, XEvent* event, XPointer question)
{
    const auto* asked = reinterpret_cast<const FrameQuestion*>(question);
    return event->type == PropertyNotify && event->xproperty.window == asked->window &&
                   event->xproperty.atom == asked->extents
               ? True
               : False;
}

// A configure event the window manager sent (not the server's) about the
// window.
Bool IsSentConfigure(Display*, XEvent* event, XPointer question)
{
    const auto* asked = reinterpret_cast<const FrameQuestion*>(question);
    return event->type == ConfigureNotify && event->xany.send_event && event->xconfigure.window == asked->window
               ? True
               : False;
}

// The handler that was in place before KeepGoingOnGoneWindows.
std::atomic<XErrorHandler> gPreviousErrorHandler{nullptr};

// The connections RunWatchingX11Window opens to watch a window. The window
// they ask about may be destroyed by the program itself before they ask:
// what the server refuses them is expected and said nowhere.
std::mutex gWatcherLock;
std::vector<Display*> gWatcherConnections;

bool IsWatcherConnection(Display* display)
{
    std::lock_guard lock(gWatcherLock);
    return std::find(gWatcherConnections.begin(), gWatcherConnections.end(), display) != gWatcherConnections.end();
}

int KeepGoingOnGoneWindows(Display* display, XErrorEvent* error)
{
    if (IsWatcherConnection(display)) {
        return 0;
    }
    // The library frees the graphics context it asked for a window that was
    // gone by then: the server never made it.
    const bool unmadeContext = error->error_code == BadGC && error->request_code == X_FreeGC;
    if (error->error_code == BadWindow || error->error_code == BadDrawable || unmadeContext) {
        char name[160] = "";
        XGetErrorText(display, error->error_code, name, sizeof name);
        char line[320];
        std::snprintf(line, sizeof line,
                      "Window: the X server refused request %u on 0x%lx, which no longer exists (%s); ignored\n",
                      static_cast<unsigned>(error->request_code), static_cast<unsigned long>(error->resourceid), name);
        WriteDebuggerOutput(line);
        return 0;
    }
    const XErrorHandler previous = gPreviousErrorHandler.load();
    return previous ? previous(display, error) : 0;
}

// The handler of broken connections that was in place before
// OnBrokenConnection, and what runs before it.
std::atomic<XIOErrorHandler> gPreviousIOErrorHandler{nullptr};
std::atomic<void (*)()> gBeforeBrokenConnectionEnd{nullptr};

int OnBrokenConnection(Display* display)
{
    if (const auto before = gBeforeBrokenConnectionEnd.load()) {
        before();
    }
    const XIOErrorHandler previous = gPreviousIOErrorHandler.load();
    return previous ? previous(display) : 0;
}

} // namespace

void HandleBrokenX11Connections(void (*before)())
{
    gBeforeBrokenConnectionEnd.store(before);
    const XIOErrorHandler previous = XSetIOErrorHandler(OnBrokenConnection);
    if (previous != OnBrokenConnection) {
        gPreviousIOErrorHandler.store(previous);
    }
}

void KeepGoingOnX11ErrorsAboutGoneWindows()
{
    const XErrorHandler previous = XSetErrorHandler(KeepGoingOnGoneWindows);
    // Put in place again (a new start of the display library put its own
    // over it): the one below stays the one it passes on to.
    if (previous != KeepGoingOnGoneWindows) {
        gPreviousErrorHandler.store(previous);
    }
}

namespace {

// The windows of the program that the library has not destroyed yet, and
// whether the server reported one destroyed. Only these: the server reports
// the library's own destructions too, and its ids come back in later windows.
std::mutex gGoneLock;
std::map<unsigned long, bool> gWatchedWindows;

// Sees every X event the library reads (as a system event, handed over
// while the event is still there); none of them is queued.
int NoteDestroyedWindows(void*, SDL_Event* event)
{
    if (event->type != SDL_SYSWMEVENT) {
        return 1;
    }
    const SDL_SysWMmsg* message = event->syswm.msg;
    if (message && message->subsystem == SDL_SYSWM_X11 && message->msg.x11.event.type == DestroyNotify) {
        std::lock_guard lock(gGoneLock);
        const auto watched = gWatchedWindows.find(message->msg.x11.event.xdestroywindow.window);
        if (watched != gWatchedWindows.end()) {
            watched->second = true;
        }
    }
    return 0;
}

// Set while IsX11WindowGone asks the server.
std::atomic<bool> gCheckRefused{false};
std::atomic<XErrorHandler> gHandlerBeforeCheck{nullptr};

int NoteRefusedCheck(Display* display, XErrorEvent* error)
{
    if (IsWatcherConnection(display)) {
        return 0;
    }
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        gCheckRefused.store(true);
        return 0;
    }
    const XErrorHandler previous = gHandlerBeforeCheck.load();
    return previous ? previous(display, error) : 0;
}

} // namespace

void WatchForDestroyedX11Windows()
{
    SDL_SetEventFilter(&NoteDestroyedWindows, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void WatchX11Window(SDL_Window* window)
{
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (GetX11Window(window, display, xwindow)) {
        std::lock_guard lock(gGoneLock);
        gWatchedWindows[xwindow] = false;
    }
}

bool IsX11WindowGone(SDL_Window* window, bool check)
{
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!GetX11Window(window, display, xwindow)) {
        return false;
    }
    {
        std::lock_guard lock(gGoneLock);
        const auto watched = gWatchedWindows.find(xwindow);
        if (watched == gWatchedWindows.end()) {
            return false;
        }
        if (watched->second) {
            return true;
        }
    }
    if (!check) {
        return false;
    }
    XSync(display, False);
    gCheckRefused.store(false);
    const XErrorHandler before = XSetErrorHandler(NoteRefusedCheck);
    gHandlerBeforeCheck.store(before);
    XWindowAttributes attributes{};
    const bool answered = XGetWindowAttributes(display, xwindow, &attributes) != 0;
    XSync(display, False);
    XSetErrorHandler(before);
    if (answered && !gCheckRefused.load()) {
        return false;
    }
    std::lock_guard lock(gGoneLock);
    gWatchedWindows[xwindow] = true;
    return true;
}

void ReleaseX11Window(SDL_Window* window)
{
    const bool gone = IsX11WindowGone(window, true);
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!GetX11Window(window, display, xwindow)) {
        return;
    }
    {
        std::lock_guard lock(gGoneLock);
        gWatchedWindows.erase(xwindow);
    }
    if (!gone) {
        return;
    }
    // First in the queue: the library's wait takes it at once; left there
    // (the library found nothing to hide), it names a window the library
    // no longer knows, and is dropped.
    XEvent unmap{};
    unmap.xunmap.type = UnmapNotify;
    unmap.xunmap.display = display;
    unmap.xunmap.event = xwindow;
    unmap.xunmap.window = xwindow;
    XPutBackEvent(display, &unmap);
}

void RunWatchingX11Window(SDL_Window* window, const std::function<void()>& call)
{
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!GetX11Window(window, display, xwindow)) {
        call();
        return;
    }
    // A window of the program's connection that the watcher can send to:
    // an event sent with no mask goes to the client that made the window.
    const ::Window beacon = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, CopyFromParent,
                                          InputOnly, CopyFromParent, 0, nullptr);
    XFlush(display);
    const std::string name = DisplayString(display);
    int wake[2] = {-1, -1};
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        call();
        XDestroyWindow(display, beacon);
        return;
    }
    std::thread watcher([&name, xwindow, beacon, done = wake[0]] {
        Display* own = XOpenDisplay(name.c_str());
        if (!own) {
            return;
        }
        {
            std::lock_guard lock(gWatcherLock);
            gWatcherConnections.push_back(own);
        }
        // Told by its destruction, or found gone already.
        XSelectInput(own, xwindow, StructureNotifyMask);
        XWindowAttributes attributes{};
        bool gone = XGetWindowAttributes(own, xwindow, &attributes) == 0;
        while (!gone) {
            pollfd waits[2] = {{done, POLLIN, 0}, {ConnectionNumber(own), POLLIN, 0}};
            if (XPending(own) == 0 && ::poll(waits, 2, -1) < 0 && errno != EINTR) {
                break;
            }
            if ((waits[0].revents & (POLLIN | POLLHUP)) != 0) {
                break;
            }
            while (!gone && XPending(own) > 0) {
                XEvent event;
                XNextEvent(own, &event);
                gone = event.type == DestroyNotify && event.xdestroywindow.window == xwindow;
            }
        }
        if (gone) {
            // What the library waits for: the window mapped, or unmapped.
            for (const int type : {MapNotify, UnmapNotify}) {
                XEvent event{};
                event.type = type;
                event.xmap.event = xwindow;
                event.xmap.window = xwindow;
                XSendEvent(own, beacon, False, NoEventMask, &event);
            }
        }
        // Whatever the server still has to refuse arrives before the
        // connection stops counting as a watcher's.
        XSync(own, False);
        {
            std::lock_guard lock(gWatcherLock);
            std::erase(gWatcherConnections, own);
        }
        XCloseDisplay(own);
    });
    call();
    ::close(wake[1]);
    watcher.join();
    ::close(wake[0]);
    XDestroyWindow(display, beacon);
    XFlush(display);
}

void* GetX11Connection(SDL_Window* window)
{
    Display* display = nullptr;
    ::Window xwindow = 0;
    return GetX11Window(window, display, xwindow) ? display : nullptr;
}

bool QueryX11Pointer(void* connection, std::int32_t& x, std::int32_t& y)
{
    auto* display = static_cast<Display*>(connection);
    if (!display) {
        return false;
    }
    ::Window root = 0;
    ::Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &windowX, &windowY, &mask)) {
        return false;
    }
    x = rootX;
    y = rootY;
    return true;
}

void SyncX11Connection(void* connection)
{
    if (connection) {
        XSync(static_cast<Display*>(connection), False);
    }
}

void WaitForX11Input(SDL_Window* window, int wakeDescriptor, std::int32_t timeoutMs)
{
    Display* display = nullptr;
    ::Window xwindow = 0;
    pollfd waits[2] = {{wakeDescriptor, POLLIN, 0}, {-1, POLLIN, 0}};
    nfds_t count = 1;
    if (GetX11Window(window, display, xwindow)) {
        XFlush(display);
        // Read from the connection already (by a request that waited for
        // its answer): the socket would not tell.
        if (XEventsQueued(display, QueuedAlready) > 0) {
            return;
        }
        waits[1].fd = ConnectionNumber(display);
        count = 2;
    }
    // A signal ends the wait early: the caller waits again for what is left.
    ::poll(waits, count, std::max(timeoutMs, 0));
}

std::uint64_t GetX11WindowId(SDL_Window* window)
{
    Display* display = nullptr;
    ::Window xwindow = 0;
    return GetX11Window(window, display, xwindow) ? static_cast<std::uint64_t>(xwindow) : 0;
}

namespace {

// The handler in place before IgnoreGoneWindow.
std::atomic<XErrorHandler> gHandlerBeforeWalk{nullptr};

// Set while the windows of another process are looked at: they may go at
// any time (or be unmapped as the focus is given), and a request about one
// that has gone is no fault.
int IgnoreGoneWindow(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow || error->error_code == BadDrawable || error->error_code == BadMatch) {
        return 0;
    }
    const XErrorHandler previous = gHandlerBeforeWalk.load();
    return previous ? previous(display, error) : 0;
}

// The children of window, bottom to top; none when it has gone.
std::vector<::Window> ChildWindows(Display* display, ::Window window)
{
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    std::vector<::Window> list;
    if (XQueryTree(display, window, &root, &parent, &children, &count) && children) {
        list.assign(children, children + count);
    }
    if (children) {
        XFree(children);
    }
    return list;
}

// The viewable windows at and below window (down to depth levels) that a
// process names as its own by _NET_WM_PID; a window manager's frame holds
// the program's window below it.
void FindProcessWindows(Display* display, ::Window window, unsigned long processId, int depth, Atom pidAtom,
                        std::vector<::Window>& found)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
        return;
    }
    const std::vector<unsigned long> pid = ReadLongProperty(display, window, pidAtom, XA_CARDINAL, 1);
    if (pid.size() == 1 && pid.front() == processId) {
        found.push_back(window);
        return;
    }
    if (depth == 0) {
        return;
    }
    for (const ::Window child : ChildWindows(display, window)) {
        FindProcessWindows(display, child, processId, depth - 1, pidAtom, found);
    }
}

} // namespace

bool KeepX11ProcessWindowsAbove(SDL_Window* owner, int processId, bool raise)
{
    Display* display = nullptr;
    ::Window xowner = 0;
    if (processId <= 0 || !GetX11Window(owner, display, xowner)) {
        return false;
    }
    XSync(display, False);
    const XErrorHandler before = XSetErrorHandler(IgnoreGoneWindow);
    gHandlerBeforeWalk.store(before);
    const ::Window root = DefaultRootWindow(display);
    std::vector<::Window> found;
    // A top-level window, or the program's window in a window manager's
    // frame (two levels at most below it).
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    for (const ::Window child : ChildWindows(display, root)) {
        FindProcessWindows(display, child, static_cast<unsigned long>(processId), 2, pidAtom, found);
    }
    const Atom activate = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    const bool managerActivates = raise && !found.empty() && WindowManagerTakes(display, activate);
    for (const ::Window window : found) {
        ::Window transientFor = 0;
        if (!XGetTransientForHint(display, window, &transientFor) || transientFor == 0) {
            XSetTransientForHint(display, window, xowner);
        }
        if (!raise) {
            continue;
        }
        if (managerActivates) {
            // Source 2: asked for by the person (a click on its owner).
            XEvent message{};
            message.xclient.type = ClientMessage;
            message.xclient.window = window;
            message.xclient.message_type = activate;
            message.xclient.format = 32;
            message.xclient.data.l[0] = 2;
            message.xclient.data.l[1] = CurrentTime;
            message.xclient.data.l[2] = static_cast<long>(xowner);
            XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
        } else {
            XRaiseWindow(display, window);
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
        }
    }
    XSync(display, False);
    XSetErrorHandler(before);
    return !found.empty();
}

bool SetX11WindowClass(SDL_Window* window, const std::string& instanceName, const std::string& className)
{
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!GetX11Window(window, display, xwindow)) {
        return false;
    }
    // Xlib copies the strings; it only wants them writable by type.
    std::string instance = instanceName;
    std::string name = className;
    XClassHint hint{instance.data(), name.data()};
    XSetClassHint(display, xwindow, &hint);
    XFlush(display);
    return true;
}

std::optional<FrameExtents> RequestX11FrameExtents(SDL_Window* window, std::chrono::milliseconds timeout)
{
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!GetX11Window(window, display, xwindow)) {
        return std::nullopt;
    }
    const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    if (!WindowManagerTakes(display, request)) {
        return std::nullopt;
    }
    FrameQuestion question{xwindow, XInternAtom(display, "_NET_FRAME_EXTENTS", False)};
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = xwindow;
    message.xclient.message_type = request;
    message.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
    XFlush(display);
    // The window manager sets the property on the window, which has asked
    // for its property changes (the display library does for its windows).
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    XEvent event;
    bool answered = false;
    for (;;) {
        if (XCheckIfEvent(display, &event, IsFrameAnswer, reinterpret_cast<XPointer>(&question))) {
            answered = true;
            break;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        ::poll(&connection, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1000)));
    }
    // The window manager tells, by a configure event, where the window would
    // go if it were mapped now: no move of the window.
    while (XCheckIfEvent(display, &event, IsSentConfigure, reinterpret_cast<XPointer>(&question))) {
    }
    if (!answered) {
        return std::nullopt;
    }
    const std::vector<unsigned long> extents = ReadLongProperty(display, xwindow, question.extents, XA_CARDINAL, 4);
    if (extents.size() != 4) {
        return std::nullopt;
    }
    // Each is a count of pixels: a value no screen has is no answer.
    constexpr unsigned long kLargest = 32767;
    if (std::any_of(extents.begin(), extents.end(), [](unsigned long value) { return value > kLargest; })) {
        return std::nullopt;
    }
    return FrameExtents{static_cast<std::int32_t>(extents[0]), static_cast<std::int32_t>(extents[1]),
                        static_cast<std::int32_t>(extents[2]), static_cast<std::int32_t>(extents[3])};
}

bool SetX11StaticGravity(SDL_Window* window)
{
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!GetX11Window(window, display, xwindow)) {
        return false;
    }
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) {
        return false;
    }
    // The library's own hints (sizes, position) stay.
    long supplied = 0;
    if (!XGetWMNormalHints(display, xwindow, hints, &supplied)) {
        hints->flags = 0;
    }
    hints->flags |= PWinGravity;
    hints->win_gravity = StaticGravity;
    XSetWMNormalHints(display, xwindow, hints);
    XFree(hints);
    XFlush(display);
    return true;
}

bool SetX11InputTransparent(SDL_Window* window)
{
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!GetX11Window(window, display, xwindow)) {
        return false;
    }
    XWMHints* hints = XGetWMHints(display, xwindow);
    if (!hints) {
        hints = XAllocWMHints();
    }
    if (hints) {
        hints->flags |= InputHint;
        hints->input = False;
        XSetWMHints(display, xwindow, hints);
        XFree(hints);
    }
    int eventBase = 0;
    int errorBase = 0;
    if (!XShapeQueryExtension(display, &eventBase, &errorBase)) {
        return false;
    }
    XShapeCombineRectangles(display, xwindow, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    XFlush(display);
    return true;
}

bool RaiseX11Window(SDL_Window* window)
{
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!GetX11Window(window, display, xwindow)) {
        return false;
    }
    // A managed window's raise reaches the window manager as a request to
    // restack it, which it grants without activating the window.
    XRaiseWindow(display, xwindow);
    XFlush(display);
    return true;
}

std::optional<TreeFrame> ReadX11FrameFromTree(SDL_Window* window)
{
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!GetX11Window(window, display, xwindow)) {
        return std::nullopt;
    }
    const ::Window root = DefaultRootWindow(display);
    // The window of the root window that holds it.
    ::Window holder = xwindow;
    for (;;) {
        ::Window rootReturn = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, holder, &rootReturn, &parent, &children, &count)) {
            return std::nullopt;
        }
        if (children) {
            XFree(children);
        }
        if (parent == root || parent == 0) {
            break;
        }
        holder = parent;
    }
    if (holder == xwindow) {
        return std::nullopt;
    }
    XWindowAttributes frame{};
    XWindowAttributes client{};
    int x = 0;
    int y = 0;
    ::Window child = 0;
    if (!XGetWindowAttributes(display, holder, &frame) || !XGetWindowAttributes(display, xwindow, &client) ||
        !XTranslateCoordinates(display, xwindow, holder, 0, 0, &x, &y, &child)) {
        return std::nullopt;
    }
    // The frame's own border lies outside the place it gives its children.
    const int outerWidth = frame.width + 2 * frame.border_width;
    const int outerHeight = frame.height + 2 * frame.border_width;
    const FrameExtents extents{x + frame.border_width, outerWidth - x - frame.border_width - client.width,
                               y + frame.border_width, outerHeight - y - frame.border_width - client.height};
    if (extents.left < 0 || extents.right < 0 || extents.top < 0 || extents.bottom < 0) {
        return std::nullopt;
    }
    int screenX = 0;
    int screenY = 0;
    if (!XTranslateCoordinates(display, xwindow, root, 0, 0, &screenX, &screenY, &child)) {
        return std::nullopt;
    }
    return TreeFrame{extents, screenX, screenY};
}

} // namespace ZEK::Platform::Window
