// The window layer: top-level, popup and tool-tip windows, their frames,
// the pointer, the keyboard focus, displays and one event queue for the
// whole process. Two backends offer it: the real one over the display
// server (CreateDisplayBackend) and an in-memory one for tests
// (HeadlessBackend.h). Nothing outside this folder sees the library below.
//
// Everything runs on the UI thread except Backend::Wake.
#pragma once

#include "Platform/Graphics/WindowTarget.h"
#include "Platform/Window/Events.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ZEK::Platform::Window {

struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool Contains(std::int32_t px, std::int32_t py) const
    {
        return px >= x && py >= y && static_cast<std::int64_t>(px) < static_cast<std::int64_t>(x) + width &&
               static_cast<std::int64_t>(py) < static_cast<std::int64_t>(y) + height;
    }
    bool Intersects(const Rect& other) const
    {
        return static_cast<std::int64_t>(x) < static_cast<std::int64_t>(other.x) + other.width &&
               static_cast<std::int64_t>(other.x) < static_cast<std::int64_t>(x) + width &&
               static_cast<std::int64_t>(y) < static_cast<std::int64_t>(other.y) + other.height &&
               static_cast<std::int64_t>(other.y) < static_cast<std::int64_t>(y) + height;
    }
    bool operator==(const Rect&) const = default;
};

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Point&) const = default;
};

enum class WindowKind : std::uint8_t {
    TopLevel,
    // Borderless windows above their owner that never keep the keyboard focus.
    Popup,
    ToolTip,
};

// The pointer shapes of the layer: the display server's standard ones, then
// the program's own drop cursors, drawn by the layer (CursorImages.h).
enum class Cursor : std::uint8_t {
    Arrow,
    IBeam,
    Wait,
    Crosshair,
    Hand,
    SizeAll,
    SizeWE,
    SizeNS,
    SizeNWSE,
    SizeNESW,
    No,
    // The arrow with the busy sign.
    WaitArrow,
    // The arrow over a dashed box: a drop that moves.
    DropMove,
    // The same with a plus sign: a drop that copies.
    DropCopy,
};
constexpr std::size_t kCursorCount = static_cast<std::size_t>(Cursor::DropCopy) + 1;

// A cursor made by a backend, valid while the backend exists; 0 is none. A
// backend tells its own handles from any other value.
using CursorHandle = std::uintptr_t;

// The widest and highest window the window system makes: the display
// library refuses a larger one.
constexpr std::int32_t kLargestWindowSide = 16384;

struct WindowParams {
    WindowKind kind = WindowKind::TopLevel;
    // UTF-8.
    std::string title;
    // The client area in screen coordinates.
    Rect client{0, 0, 640, 480};
    bool resizable = true;
    // The window a popup or tool tip belongs to (its id), 0 for none.
    std::uint32_t owner = 0;
};

// A window. Its frame image arrives through CopyFromFrame (the renderer's
// finished rectangles) and reaches the screen at Present.
class Window : public Gdi::WindowTarget {
public:
    ~Window() override = default;

    // The id that the events of this window carry; never 0.
    virtual std::uint32_t GetId() const = 0;
    // The display server's own id of the window, by which another program
    // can tie a window of its own to it; 0 when there is none.
    virtual std::uint64_t GetSystemId() const = 0;
    virtual WindowKind GetKind() const = 0;
    virtual std::uint32_t GetOwner() const = 0;

    virtual void Show(bool show) = 0;
    virtual bool IsVisible() const = 0;
    // The client area in screen coordinates.
    virtual Rect GetClientRect() const = 0;
    // The whole window with its decorations, in screen coordinates. Before a
    // top-level window is shown: around its client area, the decoration the
    // window manager says it will put there.
    virtual Rect GetFrameRect() const = 0;
    // Puts the client area on rect (screen coordinates). Before the window
    // manager has framed the window, the client area lands there once it has.
    virtual void SetClientRect(const Rect& rect) = 0;
    // Gives the client area a new size where it is, or where it is going.
    virtual void SetClientSize(std::int32_t width, std::int32_t height) = 0;
    // The client area the window has when it is neither maximized nor
    // minimized: its client rectangle while it is so, the one it comes back
    // to otherwise.
    virtual Rect GetNormalClientRect() const = 0;
    // Whether the window manager keeps the window maximized (a minimized
    // window is not).
    virtual bool IsMaximized() const = 0;
    // Asks the window manager to maximize the window; a hidden window shows
    // maximized.
    virtual void Maximize() = 0;
    // A minimized window comes back as it was before (maximized or normal)
    // and is shown; nothing for a window that is not minimized.
    virtual void Restore() = 0;
    // The client sizes the user may size the window to: hints to the window
    // manager, also applied to SetClientRect. A maximum of 0 is none.
    virtual void SetClientSizeLimits(const Point& minimum, const Point& maximum) = 0;
    virtual void SetTitle(const std::string& utf8) = 0;
    // Makes a top-level window belong, for its stacking, to another window
    // of the backend (its id) instead of the owner it was made with: the
    // window manager keeps it above that window, and windows that belong to
    // the same one are siblings, which a click brings in front of each
    // other. Nothing for an id that is not a live top-level window or is
    // this one.
    virtual void SetStackingOwner(std::uint32_t owner) = 0;
    // Raises the window and makes it the active one.
    virtual void Raise() = 0;
    // Raises the window above the windows it is stacked with (a window
    // manager keeps the windows owned by it above it still), without the
    // keyboard focus moving.
    virtual void RaiseKeepingFocus() = 0;
    virtual void SetTopMost(bool topMost) = 0;
    // Keeps the top-level windows another process shows for this window (a
    // dialog program's) above it: tied to it as the window manager's rules
    // for a window's dialogs ask, and with raise also brought to the front
    // with the focus. Whether the process shows such a window now; false
    // where windows of other programs are not known.
    virtual bool KeepProcessWindowsAbove(int /*processId*/, bool /*raise*/) { return false; }

    virtual void SetFocus() = 0;
    virtual bool HasFocus() const = 0;
    // Keeps pointer events coming to this window while the pointer is
    // outside it: a grab of the pointer, which no other program can take
    // meanwhile and which takes their clicks (take it only while a button
    // is held).
    virtual void CaptureMouse(bool capture) = 0;
    // Shows a cursor of this window's backend while the pointer is over the
    // window; any other value (0 included) shows the arrow.
    virtual void SetCursor(CursorHandle cursor) = 0;

    // Whether file drops on this window are delivered; drops on a window
    // that does not accept them are dropped by the event pump.
    virtual void SetAcceptDrops(bool accept) = 0;
    virtual bool AcceptsDrops() const = 0;

    // Puts the rectangles copied since the last Present on the screen.
    virtual void Present() = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    // A hidden window; null when it cannot be made.
    virtual std::unique_ptr<Window> CreateWindow(const WindowParams& params) = 0;
    // The next event, waiting up to timeoutMs (0: only what is queued); false
    // when none came. Events of windows that no longer exist and drops on
    // windows that do not accept them are never returned.
    virtual bool WaitEvent(Event& event, std::int32_t timeoutMs) = 0;
    // Ends a wait with a Wake event. Any thread.
    virtual void Wake() = 0;
    // Queues a Quit event.
    virtual void PostQuit() = 0;

    // The pointer in screen coordinates and the mouse buttons down (1 left,
    // 2 middle, 4 right).
    virtual Point GetPointerPosition() const = 0;
    virtual std::uint32_t GetButtons() const = 0;
    // The modifier flags held now (the values of Events.h).
    virtual std::uint32_t GetModifiers() const = 0;
    // The visible window of this backend under a screen point, 0 for none.
    virtual std::uint32_t GetWindowAt(const Point& screen) const = 0;
    virtual std::uint32_t GetFocusWindow() const = 0;
    // The displays' rectangles in screen coordinates.
    virtual std::vector<Rect> GetDisplays() const = 0;
    // Where windows are placed on the first display: the display less what
    // the desktop keeps for its panels, or the whole display when it keeps
    // nothing; empty without a display.
    virtual Rect GetWorkArea() const = 0;
    // The dots per inch of the display that holds most of a window; 96 when
    // unknown.
    virtual std::int32_t GetWindowDpi(std::uint32_t window) const = 0;
    // The cursor of a shape, made on first use and the same handle on every
    // call; 0 when it cannot be made.
    virtual CursorHandle GetCursor(Cursor shape) = 0;
};

// How the desktop tells a program's top-level windows: the class they carry
// (X11 WM_CLASS: the executable's name as the instance name, and the class
// name), by which a desktop matches them to the program's desktop entry, and
// the icon they show in task bars and window switchers. An empty class name
// keeps the display library's own (the executable's name); an icon that is
// empty or no PNG image leaves none.
struct DesktopIdentity {
    std::string className;
    // A PNG image; read while the backend is made.
    std::span<const unsigned char> iconPng;
};

// Whether a display server can be reached: DISPLAY names one. An offscreen
// or dummy substitute never counts.
bool HasDisplay();

// Why no display backend can be had, as a phrase for a message ("no display
// is set (DISPLAY is not set)", or that the display DISPLAY names does not
// answer). Meant for after CreateDisplayBackend gave none.
std::string DescribeMissingDisplay();

// What the program does when its connection to the display breaks (the X
// server ended, the connection was cut): handler runs on the thread that
// found it broken, before the process ends as the display library ends it
// (its own line on standard error, exit code 1). It may wait for work that
// must not be cut short and end the process itself; other threads that find
// the connection broken meanwhile wait for it. Null: nothing but the
// library's end. Put in place for every connection of the process once a
// display backend has been made.
void SetDisplayLostHandler(std::function<void()> handler);

// Starts, on a thread of its own, the part of the display's opening that
// mostly waits: the connection to the desktop's message bus, which may first
// have to launch the bus (no session bus announced). The program loads
// meanwhile; CreateDisplayBackend waits for it to end. Nothing without a
// display, once a backend exists, or on a second call.
void StartConnectingToDesktop();

// Waits until the connection StartConnectingToDesktop began is made or has
// failed (at once when none was begun).
void FinishConnectingToDesktop();

// The backend over the display server, opened now; null when there is no
// display. Only one may exist at a time. Its top-level windows carry the
// identity.
std::unique_ptr<Backend> CreateDisplayBackend(const DesktopIdentity& identity = {});

} // namespace ZEK::Platform::Window
