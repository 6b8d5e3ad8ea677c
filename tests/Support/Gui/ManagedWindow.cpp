/*
 * Reads where windows lie from the X server, and finds out whether other clients have caught up by
 * making them answer. Frames and mapped places are found by climbing from the client to the child
 * of the root window that holds it. The settling wait asks the program first and the window
 * manager second, because the program's own requests must reach the window manager ahead of the
 * question. A MappingWatch gathers events from its construction on, and PlaceWhenMapped later
 * replays them from the queue.
 */
#include "Support/Gui/ManagedWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>

namespace ZEK::Test {

PixelRect ClientArea(Display* display, Window client)
{
    XWindowAttributes attributes{};
    int x = 0;
    int y = 0;
    Window child = 0;
    // Under a reparenting window manager the attributes give a position relative to the frame, so
    // the client's origin is translated to the root instead. A failure of either call gives an
    // all-zero rectangle.
    if (!XGetWindowAttributes(display, client, &attributes) ||
        !XTranslateCoordinates(display, client, DefaultRootWindow(display), 0, 0, &x, &y, &child)) {
        return {};
    }
    return {x, y, attributes.width, attributes.height};
}

PixelRect FrameArea(Display* display, Window client)
{
    PixelRect area = ClientArea(display, client);
    const auto extents = ReadProperty(display, client, "_NET_FRAME_EXTENTS");
    if (extents && extents->values.size() == 4) {
        // Left, right, top, bottom.
        const auto left = static_cast<int>(extents->values[0]);
        const auto right = static_cast<int>(extents->values[1]);
        const auto top = static_cast<int>(extents->values[2]);
        const auto bottom = static_cast<int>(extents->values[3]);
        // A client at 100,80 of 400x300 with extents 2, 2, 20, 2 gives 98,60 and 404x322.
        return {area.x - left, area.y - top, area.width + left + right, area.height + top + bottom};
    }
    // The window of the root window that holds the client, its border
    // included.
    Window holder = client;
    // Climbs until the next parent is the root, so holder ends as a direct child of the root. A
    // parent of 0 ends the climb too, and holder stays at the last window reached.
    for (Window parent = ParentWindow(display, holder); parent != 0 && parent != DefaultRootWindow(display);
         parent = ParentWindow(display, holder)) {
        holder = parent;
    }
    XWindowAttributes attributes{};
    if (holder == client || !XGetWindowAttributes(display, holder, &attributes)) {
        return area;
    }
    // For a child of the root, x and y already name the outer corner of the border, but width and
    // height leave the border out. It is added once for each side: 400 wide with a border of 2
    // gives 404.
    return {attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
            attributes.height + 2 * attributes.border_width};
}

PixelRect WorkArea(Display* display)
{
    const auto workArea = ReadProperty(display, DefaultRootWindow(display), "_NET_WORKAREA");
    // The property holds four numbers for each desktop, so more than four are normal and the first
    // four are taken.
    if (workArea && workArea->values.size() >= 4) {
        return {static_cast<int>(workArea->values[0]), static_cast<int>(workArea->values[1]),
                static_cast<int>(workArea->values[2]), static_cast<int>(workArea->values[3])};
    }
    const int screen = DefaultScreen(display);
    return {0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
}

bool LiesInside(const PixelRect& inner, const PixelRect& outer)
{
    // The sums are made in 64 bits so that a large position plus a size cannot overflow int.
    // Shared edges count as inside: 0 + 100 fits in 0 + 100.
    return inner.x >= outer.x && inner.y >= outer.y &&
           std::int64_t{inner.x} + inner.width <= std::int64_t{outer.x} + outer.width &&
           std::int64_t{inner.y} + inner.height <= std::int64_t{outer.y} + outer.height;
}

namespace {

// A window manager that takes no frame question (twm) is asked another way:
// a window of the test's own is mapped, at a place of its own, and the
// window manager maps it once it has done everything it got before.
bool WaitForMappingByWindowManager(Display* display)
{
    const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
    XSizeHints* hints = XAllocSizeHints();
    // USPosition marks the place as chosen by the user, so that twm maps the window there and does
    // not wait for someone to place it with the pointer.
    hints->flags = USPosition;
    hints->x = -10;
    hints->y = -10;
    XSetWMNormalHints(display, probe, hints);
    XFree(hints);
    // Selected before the window is mapped, or the MapNotify could pass unreported.
    XSelectInput(display, probe, StructureNotifyMask);
    XMapWindow(display, probe);
    XSync(display, False);
    XEvent event{};
    const bool mapped =
        NextEventWhere(display, event, [&](const XEvent& e) { return e.type == MapNotify && e.xmap.window == probe; });
    XDestroyWindow(display, probe);
    XSync(display, False);
    return mapped;
}

} // namespace

bool WaitUntilSettled(Window client)
{
    XConnection x;
    Display* display = x;
    const Window root = x.Root();
    // The program answers the ping to the root window, where the window
    // manager and whoever watches the root window's children hear it.
    XSelectInput(display, root, SubstructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    constexpr long kStamp = 0x5E771ED;
    // The root's events must be selected by now, or the answer would be missed. The stamp and the
    // client's id come back in it, which tells this answer from one to a ping by the window
    // manager.
    SendWindowManagerProtocol(display, client, "_NET_WM_PING", kStamp);
    XSync(display, False);
    XEvent event{};
    if (!NextEventWhere(display, event, [&](const XEvent& e) {
            return e.type == ClientMessage && e.xclient.message_type == protocols &&
                   static_cast<Atom>(e.xclient.data.l[0]) == ping && e.xclient.data.l[1] == kStamp &&
                   static_cast<Window>(e.xclient.data.l[2]) == client;
        })) {
        return false;
    }
    // Later changes to the root's children would only fill the queue during the second wait.
    XSelectInput(display, root, NoEventMask);
    const auto supported = ReadProperty(display, root, "_NET_SUPPORTED");
    const Atom frameQuestion = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    // A window manager that does not list the question in _NET_SUPPORTED may never answer it, and
    // the wait would run to its deadline.
    if (!supported ||
        std::find(supported->values.begin(), supported->values.end(), frameQuestion) == supported->values.end()) {
        return WaitForMappingByWindowManager(display);
    }
    // A window of the test's own, never mapped, whose frame the window
    // manager is asked for: its answer comes after everything it got before.
    const Window question = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, question, PropertyChangeMask);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = question;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    // The window manager is the client that selected SubstructureRedirect on the root, so an event
    // sent with this mask reaches it. PropertyNotify was selected on the window before, so the
    // answer cannot slip past.
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XSync(display, False);
    const bool answered = NextEventWhere(display, event, [&](const XEvent& e) {
        return e.type == PropertyNotify && e.xproperty.window == question && e.xproperty.atom == extents;
    });
    XDestroyWindow(display, question);
    XSync(display, False);
    return answered;
}

MappingWatch::MappingWatch() : mX(std::make_unique<XConnection>())
{
    // The sync puts the event mask in force before the constructor returns, so a window created
    // right afterwards is seen even when another client creates it.
    XSelectInput(*mX, mX->Root(), SubstructureNotifyMask);
    XSync(*mX, False);
}

MappingWatch::~MappingWatch() = default;

std::optional<PixelRect> MappingWatch::PlaceWhenMapped(Window client)
{
    Display* display = *mX;
    const Window root = mX->Root();
    Window top = client;
    // Events on the root name its direct children, so the client is followed up to the window the
    // root holds now. If it has been reparented into a frame, that is the frame.
    for (Window parent = ParentWindow(display, top); parent != 0 && parent != root;
         parent = ParentWindow(display, top)) {
        top = parent;
    }
    // Everything the server sent about the root window's children so far,
    // in the order it happened.
    XSync(display, False);
    PixelRect place;
    // Each event corrects place until the MapNotify fixes it: created at 0,0 with 200x100, then
    // moved to 50,40, gives 50,40 and 200x100. The events read are used up, so a second call for
    // the same window finds only a later mapping.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify && event.xcreatewindow.window == top) {
            place = {event.xcreatewindow.x, event.xcreatewindow.y, event.xcreatewindow.width,
                     event.xcreatewindow.height};
        } else if (event.type == ConfigureNotify && event.xconfigure.window == top) {
            place = {event.xconfigure.x, event.xconfigure.y, event.xconfigure.width, event.xconfigure.height};
        } else if (event.type == ReparentNotify && event.xreparent.window == top) {
            // A ReparentNotify carries no size, so width and height stay as last seen.
            place.x = event.xreparent.x;
            place.y = event.xreparent.y;
        } else if (event.type == MapNotify && event.xmap.window == top) {
            return place;
        }
    }
    return std::nullopt;
}

} // namespace ZEK::Test
