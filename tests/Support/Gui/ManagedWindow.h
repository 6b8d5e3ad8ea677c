// What a window manager made of a program's window, as the test reads it
// from the server: where the client area and the frame around it lie, the
// desktop's work area, and a wait until the program and the window manager
// have dealt with everything sent to them before, after which the window
// stays where it is until something moves it again; and where a window was
// as it appeared.
#pragma once

#include "Support/Gui/Pixels.h"
#include "Support/Gui/XConnection.h"

#include <memory>
#include <optional>

namespace ZEK::Test {

// The client window's area in screen coordinates.
PixelRect ClientArea(XDisplay* display, XWindowId client);

// The whole window in screen coordinates: the client area grown by the
// frame the window manager says it drew around it (_NET_FRAME_EXTENTS);
// when it says none, the window of the root window that holds the client
// (the frame of a window manager that does not say it), border included;
// the client area when none holds it.
PixelRect FrameArea(XDisplay* display, XWindowId client);

// The desktop's work area: the first rectangle of _NET_WORKAREA, or the
// whole screen when there is none.
PixelRect WorkArea(XDisplay* display);

// Whether inner lies wholly inside outer.
bool LiesInside(const PixelRect& inner, const PixelRect& outer);

// Waits until the program of client has handled every event sent to it
// before (it answers the window manager's ping, _NET_WM_PING, from its event
// loop) and then the window manager every request sent to it before the
// answer (it answers a question of the test's own, the frame it would put
// around a window, _NET_REQUEST_FRAME_EXTENTS; one that takes no such
// question maps a window of the test's own). Both handle what they get in
// turn, so a move the program asked for before is done. Uses a connection
// of its own, so the caller's events and event masks stay as they are.
// False when an answer did not come within kXAnswerDeadline.
bool WaitUntilSettled(XWindowId client);

// Watches, from its making on, the windows of the root window (a window
// manager's frames, or the windows themselves without one) being created,
// moved and mapped, over a connection of its own.
class MappingWatch {
public:
    MappingWatch();
    ~MappingWatch();
    MappingWatch(const MappingWatch&) = delete;
    MappingWatch& operator=(const MappingWatch&) = delete;

    // Where the window of the root window that holds client was on the
    // screen at the moment it was mapped; nothing when the watch did not
    // see it mapped.
    std::optional<PixelRect> PlaceWhenMapped(XWindowId client);

private:
    std::unique_ptr<XConnection> mX;
};

} // namespace ZEK::Test
