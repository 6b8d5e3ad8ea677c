// The X11 side of an SDL window, kept apart from the rest of the layer: the
// X11 headers it needs define macros (FocusIn, Expose, None) that clash with
// the layer's own names.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct SDL_Window;

namespace ZEK::Platform::Window {

// The X11 window behind an SDL window; 0 when it is not an X11 window.
std::uint64_t GetX11WindowId(SDL_Window* window);

// Gives an X11 window the class by which a desktop matches it to its
// program's entry (WM_CLASS: instance name, class name); false when it is
// not an X11 window. Set before the window is shown: window managers read it
// when the window is mapped.
bool SetX11WindowClass(SDL_Window* window, const std::string& instanceName, const std::string& className);

// The decoration a window manager puts around a window, in pixels per side.
struct FrameExtents {
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::int32_t top = 0;
    std::int32_t bottom = 0;
};

// The decoration the window manager will put around an X11 window that is
// not mapped yet, for the hints the window carries now: asked for with
// _NET_REQUEST_FRAME_EXTENTS and read from _NET_FRAME_EXTENTS once it has
// answered, waiting at most timeout. Nothing when no window manager that
// takes the request runs, or it did not answer in time. Its answer is taken
// out of the window's events (the extents' change and a configure event of
// where the window would go, which the display library would take for a
// move of the unmapped window).
std::optional<FrameExtents> RequestX11FrameExtents(SDL_Window* window, std::chrono::milliseconds timeout);

// Asks the window manager to keep the X11 window's client area where the
// window asks to go, at its mapping and at every move (static gravity; the
// protocol's default, north-west, puts the frame's corner there). False when
// it is not an X11 window. Set before the window is shown.
bool SetX11StaticGravity(SDL_Window* window);

// Asks that the X11 window go above the windows it is stacked with (a
// window manager decides: it puts the window's frame on top of the others of
// its layer), without the keyboard focus moving. False when it is not an X11
// window.
bool RaiseX11Window(SDL_Window* window);

// Where the pointer is on the screen, asked of the X server over a
// connection (GetX11Connection): the library's own answer is what its event
// queue last saw, which may be a move or more behind. False without a
// connection or with the pointer on another screen.
bool QueryX11Pointer(void* connection, std::int32_t& x, std::int32_t& y);

// Lets pointer input pass through the X11 window to whatever lies under it
// (an empty input shape), and asks that it never be given the keyboard
// focus. False when it is not an X11 window or the server has no shape
// extension.
bool SetX11InputTransparent(SDL_Window* window);

// A mapped X11 window as the window tree shows it: the decoration around it,
// its place in the window of the root window that holds it (the window
// manager's frame, borders included), and where its client area lies on the
// screen. For a window manager that does not say its frame
// (_NET_FRAME_EXTENTS). Nothing when no frame holds the window.
struct TreeFrame {
    FrameExtents extents;
    std::int32_t clientX = 0;
    std::int32_t clientY = 0;
};
std::optional<TreeFrame> ReadX11FrameFromTree(SDL_Window* window);

// Puts in place, over the handler there now, a handler of X errors under
// which a request about a window that is gone (BadWindow, BadDrawable: a
// window another client or another connection of this process destroyed
// while the request was on its way) is written to the debugger output and
// the program goes on, and so is the release of a graphics context that the
// server refused to make for such a window (BadGC on freeing it). Any other
// error goes to the handler that was there before. Xlib's own handler ends the process at every error.
void KeepGoingOnX11ErrorsAboutGoneWindows();

// Another client may destroy a window of the program (or the window
// manager's frame around it) at any time. The display library goes on using
// such a window, and some of its calls then never return: hiding or showing
// it waits for the server's map or unmap event, which never comes for a
// window that is gone. WatchForDestroyedX11Windows has the events the
// library reads looked at; from WatchX11Window on, the server's report that
// window was destroyed is noted. IsX11WindowGone tells whether it was or,
// with check, asks the server whether the window is there now.
// ReleaseX11Window ends the watch just before the library destroys the
// window; for one that is gone it hands the destruction's hide the unmap
// event it waits for.
void WatchForDestroyedX11Windows();
void WatchX11Window(SDL_Window* window);
// Runs call, a call of the library that may wait for window's map or unmap
// event (showing, hiding or destroying it), while another connection
// watches the window: should another client destroy it meanwhile, the wait
// gets the event it waits for.
void RunWatchingX11Window(SDL_Window* window, const std::function<void()>& call);
bool IsX11WindowGone(SDL_Window* window, bool check);
void ReleaseX11Window(SDL_Window* window);

// Keeps the top-level windows another process shows (a dialog program's,
// known by their _NET_WM_PID) above the X11 window behind owner: each one
// that names no window it belongs to (WM_TRANSIENT_FOR) is made transient
// for owner, so that the window manager keeps it above; with raise each is
// also brought to the front and given the focus (asked of the window manager
// where one takes _NET_ACTIVE_WINDOW). Whether the process shows such a
// window now.
bool KeepX11ProcessWindowsAbove(SDL_Window* owner, int processId, bool raise);

// Puts in place, over the handler there now, a handler of a broken X
// connection that first calls before, then the handler that was there
// before (Xlib's own: a line, then the process ends).
void HandleBrokenX11Connections(void (*before)());

// The X connection behind an SDL window (an Xlib Display); null when it is
// not an X11 window.
void* GetX11Connection(SDL_Window* window);

// Waits for the X server's answers to every request sent so far over the
// connection (GetX11Connection; null: none), so that a refusal among them
// goes to the handler in place now.
void SyncX11Connection(void* connection);

// Waits at most timeoutMs until the X connection behind window (any window
// of the display library; null: none) has events to read, or wakeDescriptor
// becomes readable. Returns at once when events wait in the connection's
// queue already. Requests written so far are sent first.
void WaitForX11Input(SDL_Window* window, int wakeDescriptor, std::int32_t timeoutMs);

} // namespace ZEK::Platform::Window
