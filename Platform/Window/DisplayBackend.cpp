// The window layer over SDL2 on the X server named by DISPLAY.
#include "Platform/Debug.h"
#include "Platform/Graphics/GdiImage.h"
#include "Platform/Process.h"
#include "Platform/Window/Clipboard.h"
#include "Platform/Window/CursorImages.h"
#include "Platform/Window/Keys.h"
#include "Platform/Window/StartupNotification.h"
#include "Platform/Window/SystemWindowId.h"
#include "Platform/Window/Window.h"
#include "Platform/WorkAhead.h"

#include <SDL2/SDL.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace ZEK::Platform::Window {

namespace {

std::uint32_t ModifiersFromLibrary(std::uint32_t mod)
{
    std::uint32_t flags = 0;
    if (mod & KMOD_LSHIFT) {
        flags |= Modifiers::kShift | Modifiers::kLeftShift;
    }
    if (mod & KMOD_RSHIFT) {
        flags |= Modifiers::kShift | Modifiers::kRightShift;
    }
    if (mod & KMOD_LCTRL) {
        flags |= Modifiers::kCtrl | Modifiers::kLeftCtrl;
    }
    if (mod & KMOD_RCTRL) {
        flags |= Modifiers::kCtrl | Modifiers::kRightCtrl;
    }
    if (mod & KMOD_LALT) {
        flags |= Modifiers::kAlt | Modifiers::kLeftAlt;
    }
    if (mod & KMOD_RALT) {
        flags |= Modifiers::kAlt | Modifiers::kRightAlt;
    }
    if (mod & KMOD_LGUI) {
        flags |= Modifiers::kWindows | Modifiers::kLeftWindows;
    }
    if (mod & KMOD_RGUI) {
        flags |= Modifiers::kWindows | Modifiers::kRightWindows;
    }
    return flags;
}

std::uint32_t ButtonsFromLibrary(std::uint32_t state)
{
    std::uint32_t buttons = 0;
    if (state & SDL_BUTTON_LMASK) {
        buttons |= kButtonLeft;
    }
    if (state & SDL_BUTTON_MMASK) {
        buttons |= kButtonMiddle;
    }
    if (state & SDL_BUTTON_RMASK) {
        buttons |= kButtonRight;
    }
    return buttons;
}

std::int32_t ButtonFromLibrary(std::uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return kButtonLeft;
    case SDL_BUTTON_MIDDLE:
        return kButtonMiddle;
    case SDL_BUTTON_RIGHT:
        return kButtonRight;
    default:
        return 0;
    }
}

// Copies width x height ARGB pixels into an RGB888 surface, whose unused top
// byte is left 0, as SDL's conversion leaves it. SDL's conversion gives the
// same bytes, but its first call in a process costs milliseconds of set-up.
// Both hold whole 32-bit pixels in 4-byte aligned rows (Cairo's image data
// and an SDL surface of 4 bytes per pixel), read and written as such: an
// optimised build vectorises the loop, and an unoptimised (sanitizer) build
// checks each access in line rather than calling a checked copy twice per
// pixel.
void CopyDroppingAlpha(const std::uint8_t* from, std::int32_t fromPitch, std::uint8_t* to, std::int32_t toPitch,
                       std::int32_t width, std::int32_t height)
{
    for (std::int32_t row = 0; row < height; ++row) {
        const auto* source =
            reinterpret_cast<const std::uint32_t*>(from + static_cast<std::ptrdiff_t>(row) * fromPitch);
        auto* target = reinterpret_cast<std::uint32_t*>(to + static_cast<std::ptrdiff_t>(row) * toPitch);
        for (std::int32_t column = 0; column < width; ++column) {
            target[column] = source[column] & 0x00FFFFFFu;
        }
    }
}

// One backend at a time: SDL's state is the process's.
bool gBackendExists = false;

// How long a window manager may take to say what frame it will put around a
// window. It answers at once; the bound only keeps one that never does from
// holding the program up for longer.
constexpr std::chrono::milliseconds kFrameAnswerDeadline{2000};

// The connection to the desktop's message bus that StartConnectingToDesktop
// began. Never destroyed: a run may end without a window.
WorkAhead& GetDesktopConnection()
{
    static auto* const connection = new WorkAhead;
    return *connection;
}

class DisplayBackend;

class DisplayWindow final : public Window {
public:
    DisplayWindow(DisplayBackend& backend, SDL_Window* window, const WindowParams& params)
        : mBackend(backend), mWindow(window), mId(SDL_GetWindowID(window)), mKind(params.kind), mOwner(params.owner),
          mNormal(GetClientRect()), mPendingOrigin(Point{params.client.x, params.client.y})
    {
        WatchX11Window(mWindow);
    }
    ~DisplayWindow() override;

    std::uint32_t GetId() const override { return mId; }
    std::uint64_t GetSystemId() const override { return GetX11WindowId(mWindow); }
    WindowKind GetKind() const override { return mKind; }
    std::uint32_t GetOwner() const override { return mOwner; }
    void Show(bool show) override
    {
        // A window another client destroyed is neither shown nor hidden: the
        // library would wait for ever for the server's event. The server is
        // asked: the window may be gone before its events are read.
        if (IsX11WindowGone(mWindow, true)) {
            return;
        }
        if (show) {
            PlaceFrameBeforeMapping();
        }
        WaitingForTheServer([this, show] { show ? SDL_ShowWindow(mWindow) : SDL_HideWindow(mWindow); });
        // The program has started once its first top-level window is on
        // the screen (the library returns once it is mapped): the desktop's
        // start-up feedback ends.
        if (show && mKind == WindowKind::TopLevel && IsVisible()) {
            EndX11StartupNotification(mWindow);
        }
    }
    // A call of the library that waits for the window's map or unmap event.
    // A top-level window may also go while it waits (a window manager maps
    // it after a while): another connection then watches it.
    void WaitingForTheServer(const std::function<void()>& call)
    {
        if (mKind == WindowKind::TopLevel) {
            RunWatchingX11Window(mWindow, call);
        } else {
            call();
        }
    }
    bool IsVisible() const override { return (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_SHOWN) != 0; }
    Rect GetClientRect() const override
    {
        Rect rect;
        SDL_GetWindowPosition(mWindow, &rect.x, &rect.y);
        SDL_GetWindowSize(mWindow, &rect.width, &rect.height);
        return rect;
    }
    Rect GetFrameRect() const override
    {
        Rect rect = GetClientRect();
        if (const std::optional<FrameExtents> frame = GetFrameExtents()) {
            rect.x -= frame->left;
            rect.y -= frame->top;
            rect.width += frame->left + frame->right;
            rect.height += frame->top + frame->bottom;
        }
        return rect;
    }
    void SetClientRect(const Rect& rect) override
    {
        SDL_SetWindowPosition(mWindow, rect.x, rect.y);
        SDL_SetWindowSize(mWindow, std::max(rect.width, 1), std::max(rect.height, 1));
        // Until the window manager has framed the window, the position given
        // is where it puts the frame: the client area is moved there once the
        // frame is known (OnGeometryChanged).
        if (HasFrame()) {
            mPendingOrigin.reset();
        } else {
            mPendingOrigin = Point{rect.x, rect.y};
        }
        RememberNormal();
    }
    void SetClientSize(std::int32_t width, std::int32_t height) override
    {
        SDL_SetWindowSize(mWindow, std::max(width, 1), std::max(height, 1));
        RememberNormal();
    }
    Rect GetNormalClientRect() const override
    {
        return (SDL_GetWindowFlags(mWindow) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0 ? mNormal
                                                                                                  : GetClientRect();
    }
    bool IsMaximized() const override { return (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_MAXIMIZED) != 0; }
    void Maximize() override
    {
        if (!IsX11WindowGone(mWindow, false)) {
            SDL_MaximizeWindow(mWindow);
        }
    }
    void Restore() override
    {
        // Restoring shows the window, and waits as showing does.
        if ((SDL_GetWindowFlags(mWindow) & SDL_WINDOW_MINIMIZED) != 0 && !IsX11WindowGone(mWindow, true)) {
            WaitingForTheServer([this] { SDL_RestoreWindow(mWindow); });
        }
    }

    // The window was shown, moved, sized or made normal again: a client
    // origin asked for before the window was framed is put right, and the
    // normal rectangle follows a window that is normal.
    void OnGeometryChanged()
    {
        const std::uint32_t flags = SDL_GetWindowFlags(mWindow);
        ReadTreeFrame();
        const bool placing = mPendingOrigin && (flags & SDL_WINDOW_SHOWN) != 0 &&
                             (flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) == 0;
        if (placing && mTreeFrame) {
            PlaceClientInTreeFrame();
        } else if (placing && HasAnnouncedFrame()) {
            int top = 0;
            int left = 0;
            int bottom = 0;
            int right = 0;
            SDL_GetWindowBordersSize(mWindow, &top, &left, &bottom, &right);
            const Rect client = GetClientRect();
            // The frame went where the client area was to go. The window
            // manager's state, geometry and decoration may arrive apart (a
            // window made normal again shows its maximized rectangle or
            // decoration a moment longer): until they agree, it waits.
            if (client.x == mPendingOrigin->x + left && client.y == mPendingOrigin->y + top) {
                SDL_SetWindowPosition(mWindow, mPendingOrigin->x, mPendingOrigin->y);
                mPendingOrigin.reset();
            } else if (client.x == mPendingOrigin->x && client.y == mPendingOrigin->y) {
                mPendingOrigin.reset();
            }
        }
        RememberNormal();
    }
    void SetClientSizeLimits(const Point& minimum, const Point& maximum) override
    {
        const std::int32_t minWidth = std::max(minimum.x, 1);
        const std::int32_t minHeight = std::max(minimum.y, 1);
        // SDL takes no "none" for a maximum; the largest X11 window stands for it.
        // SDL refuses a maximum below the present minimum, and the reverse.
        constexpr std::int32_t kNoMaximum = 32767;
        SDL_SetWindowMinimumSize(mWindow, 1, 1);
        SDL_SetWindowMaximumSize(mWindow, maximum.x > 0 ? std::max(maximum.x, minWidth) : kNoMaximum,
                                 maximum.y > 0 ? std::max(maximum.y, minHeight) : kNoMaximum);
        SDL_SetWindowMinimumSize(mWindow, minWidth, minHeight);
    }
    void SetTitle(const std::string& utf8) override { SDL_SetWindowTitle(mWindow, utf8.c_str()); }
    void SetStackingOwner(std::uint32_t owner) override;
    void Raise() override
    {
        if (!IsX11WindowGone(mWindow, false)) {
            SDL_RaiseWindow(mWindow);
        }
    }
    bool KeepProcessWindowsAbove(int processId, bool raise) override
    {
        return KeepX11ProcessWindowsAbove(mWindow, processId, raise);
    }
    void RaiseKeepingFocus() override { RaiseX11Window(mWindow); }
    void SetTopMost(bool topMost) override { SDL_SetWindowAlwaysOnTop(mWindow, topMost ? SDL_TRUE : SDL_FALSE); }
    void SetFocus() override
    {
        if (IsVisible() && !IsX11WindowGone(mWindow, false)) {
            SDL_SetWindowInputFocus(mWindow);
        }
    }
    bool HasFocus() const override { return SDL_GetKeyboardFocus() == mWindow; }
    void CaptureMouse(bool capture) override;
    void SetCursor(CursorHandle cursor) override;
    void SetAcceptDrops(bool accept) override { mAcceptDrops = accept; }
    bool AcceptsDrops() const override { return mAcceptDrops; }
    void Present() override
    {
        if (IsX11WindowGone(mWindow, false)) {
            mPending.clear();
        }
        if (!mPending.empty()) {
            SDL_UpdateWindowSurfaceRects(mWindow, mPending.data(), static_cast<int>(mPending.size()));
            mPending.clear();
        }
    }

    std::int32_t GetDpiX() const override;
    void CopyFromFrame(const std::uint8_t* pixels, std::int32_t stride, std::int32_t width, std::int32_t height,
                       std::int32_t x, std::int32_t y, std::int32_t rectWidth, std::int32_t rectHeight) override
    {
        // The library makes its surface (again after a change of size) from
        // what the server answers about the window: for a window that is gone,
        // from answers it never got. The server is asked first then.
        Point size;
        SDL_GetWindowSize(mWindow, &size.x, &size.y);
        const bool making = mSurfaceSize != size;
        if (IsX11WindowGone(mWindow, making)) {
            return;
        }
        SDL_Surface* surface = SDL_GetWindowSurface(mWindow);
        if (!surface) {
            return;
        }
        mSurfaceSize = size;
        const std::int32_t left = std::max(x, 0);
        const std::int32_t top = std::max(y, 0);
        const std::int32_t right = std::min({x + rectWidth, width, surface->w});
        const std::int32_t bottom = std::min({y + rectHeight, height, surface->h});
        if (left >= right || top >= bottom) {
            return;
        }
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
            return;
        }
        // The frame is premultiplied ARGB over an opaque window: its colour
        // bytes are the window's; the surface's own layout (normally the
        // same, RGB888) is honoured by the conversion.
        const std::uint8_t* from = pixels + static_cast<std::ptrdiff_t>(top) * stride + left * 4;
        std::uint8_t* to = static_cast<std::uint8_t*>(surface->pixels) +
                           static_cast<std::ptrdiff_t>(top) * surface->pitch +
                           static_cast<std::ptrdiff_t>(left) * surface->format->BytesPerPixel;
        // A new surface's memory (shared with the X server) is faulted in all
        // at once, which costs about half of faulting it page by page as the
        // copy reaches it.
        if (surface->pixels != mPopulated) {
            mPopulated = surface->pixels;
            const auto start = reinterpret_cast<std::uintptr_t>(surface->pixels);
            if (start % static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)) == 0) {
                madvise(surface->pixels, static_cast<std::size_t>(surface->pitch) * surface->h, MADV_POPULATE_WRITE);
            }
        }
        if (surface->format->format == SDL_PIXELFORMAT_RGB888) {
            CopyDroppingAlpha(from, stride, to, surface->pitch, right - left, bottom - top);
        } else {
            SDL_ConvertPixels(right - left, bottom - top, SDL_PIXELFORMAT_ARGB8888, from, stride,
                              surface->format->format, to, surface->pitch);
        }
        if (SDL_MUSTLOCK(surface)) {
            SDL_UnlockSurface(surface);
        }
        mPending.push_back(SDL_Rect{left, top, right - left, bottom - top});
    }

    SDL_Window* Get() const { return mWindow; }

private:
    // The decoration around the window: the window manager's once it has
    // framed the window. Before, for a top-level window, the one it says it
    // will put around it, asked for the first time the frame is wanted, so
    // that a window can be placed frame and all before it is shown.
    std::optional<FrameExtents> GetFrameExtents() const
    {
        int top = 0;
        int left = 0;
        int bottom = 0;
        int right = 0;
        if (SDL_GetWindowBordersSize(mWindow, &top, &left, &bottom, &right) == 0 &&
            (top != 0 || left != 0 || bottom != 0 || right != 0)) {
            return FrameExtents{left, right, top, bottom};
        }
        if (mTreeFrame) {
            return mTreeFrame->extents;
        }
        if (mKind != WindowKind::TopLevel || IsVisible()) {
            return std::nullopt;
        }
        if (!mExpectedFrameAsked) {
            mExpectedFrameAsked = true;
            mExpectedFrame = RequestX11FrameExtents(mWindow, kFrameAnswerDeadline);
        }
        return mExpectedFrame;
    }

    // Before a window whose client area has a place to reach is mapped, and
    // the window manager has said the frame it will draw: the window goes
    // where that frame is to be, as the window manager puts the frame where
    // the window is. The client area then appears in its place, with no
    // move after the mapping, which would show as a jump and would be
    // decided on the library's position of the window, which for a moment
    // may be the one from before the mapping.
    void PlaceFrameBeforeMapping()
    {
        if (!mPendingOrigin || IsVisible() || HasFrame()) {
            return;
        }
        if (const std::optional<FrameExtents> frame = GetFrameExtents()) {
            // The library does not know the frame yet: its position is
            // where the window goes.
            SDL_SetWindowPosition(mWindow, mPendingOrigin->x - frame->left, mPendingOrigin->y - frame->top);
        } else if (mKind == WindowKind::TopLevel) {
            // A window manager that does not tell its frame (twm) would put
            // the frame's corner where the client area is to go at the
            // mapping, and the client area's corner at later moves: the
            // client area goes there each time.
            SetX11StaticGravity(mWindow);
        }
    }

    // Whether the window manager has told the decoration around the window.
    bool HasAnnouncedFrame() const
    {
        int top = 0;
        int left = 0;
        int bottom = 0;
        int right = 0;
        return SDL_GetWindowBordersSize(mWindow, &top, &left, &bottom, &right) == 0 &&
               (top != 0 || left != 0 || bottom != 0 || right != 0);
    }
    // Whether the decoration around the window is known: told, or seen in
    // the window tree.
    bool HasFrame() const { return HasAnnouncedFrame() || mTreeFrame.has_value(); }

    // A window manager that does not tell its frame (twm) may still put one
    // around the shown window: the window tree shows it, once the window is
    // mapped, for every move after.
    void ReadTreeFrame()
    {
        mTreeFrame.reset();
        if (mKind != WindowKind::TopLevel || !IsVisible() || HasAnnouncedFrame()) {
            return;
        }
        std::optional<TreeFrame> read = ReadX11FrameFromTree(mWindow);
        const FrameExtents* extents = read ? &read->extents : nullptr;
        if (extents && (extents->left != 0 || extents->right != 0 || extents->top != 0 || extents->bottom != 0)) {
            mTreeFrame = read;
        }
    }

    // The window has just been framed by a window manager that does not tell
    // its frame, which kept the client area where it was to go (static
    // gravity): there it stays, unless its frame then reaches above or left
    // of the work area, where the title bar could not be reached (a first
    // start asks for the work area's corner), when the frame's corner goes to
    // the work area's edge instead.
    void PlaceClientInTreeFrame()
    {
        const Point origin = *mPendingOrigin;
        if (mTreeFrame->clientX != origin.x || mTreeFrame->clientY != origin.y) {
            return;
        }
        mPendingOrigin.reset();
        const FrameExtents& frame = mTreeFrame->extents;
        const Rect work = GetWorkArea();
        const Point kept{std::max(origin.x, work.x + frame.left), std::max(origin.y, work.y + frame.top)};
        if (kept.x != origin.x || kept.y != origin.y) {
            SDL_SetWindowPosition(mWindow, kept.x, kept.y);
        }
    }
    Rect GetWorkArea() const;
    void RememberNormal()
    {
        if ((SDL_GetWindowFlags(mWindow) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) == 0) {
            mNormal = GetClientRect();
        }
    }

    DisplayBackend& mBackend;
    SDL_Window* mWindow;
    const std::uint32_t mId;
    const WindowKind mKind;
    const std::uint32_t mOwner;
    bool mAcceptDrops = false;
    std::vector<SDL_Rect> mPending;
    // The pixels of the surface last faulted in.
    const void* mPopulated = nullptr;
    // The window's size when the library last gave its surface.
    std::optional<Point> mSurfaceSize;
    // The client rectangle of the window while it was last normal.
    Rect mNormal;
    // Where the client area is to go once the window manager has framed
    // the window.
    std::optional<Point> mPendingOrigin;
    // The decoration the window manager said it will put around the window,
    // and whether it was asked.
    mutable std::optional<FrameExtents> mExpectedFrame;
    mutable bool mExpectedFrameAsked = false;
    // The frame the window tree shows around the shown window, when the
    // window manager does not tell it (ReadTreeFrame).
    std::optional<TreeFrame> mTreeFrame;
};

class DisplayBackend final : public Backend {
public:
    // SDL's video subsystem is up and its driver is the X11 one.
    DisplayBackend(std::uint32_t wakeType, const DesktopIdentity& identity)
        : mWakeType(wakeType), mWakeDescriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), mClassName(identity.className)
    {
        LoadIcon(identity.iconPng);
    }
    ~DisplayBackend() override
    {
        if (mWakeDescriptor >= 0) {
            ::close(mWakeDescriptor);
        }
        // The answers to what was sent are read while the layer's handler
        // of refusals is in place: the library puts Xlib's own back as it
        // quits, which would end the program at a refusal about a window
        // that went at the end.
        SyncX11Connection(mX11Connection);
        if (mIcon) {
            SDL_FreeSurface(mIcon);
        }
        for (SDL_Cursor* cursor : mCursors) {
            if (cursor) {
                SDL_FreeCursor(cursor);
            }
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        SDL_Quit();
        gBackendExists = false;
    }

    std::unique_ptr<Window> CreateWindow(const WindowParams& params) override
    {
        std::uint32_t flags = SDL_WINDOW_HIDDEN;
        switch (params.kind) {
        case WindowKind::TopLevel:
            flags |= params.resizable ? SDL_WINDOW_RESIZABLE : 0;
            break;
        case WindowKind::Popup:
            flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
            break;
        case WindowKind::ToolTip:
            flags |= SDL_WINDOW_TOOLTIP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
            break;
        }
        SDL_Window* window =
            SDL_CreateWindow(params.title.c_str(), params.client.x, params.client.y, std::max(params.client.width, 1),
                             std::max(params.client.height, 1), flags);
        if (!window) {
            WriteDebuggerOutput(std::string("Window: cannot create a window: ") + SDL_GetError() + "\n");
            return nullptr;
        }
        if (params.kind == WindowKind::TopLevel) {
            SetIdentity(window);
        } else if (params.kind == WindowKind::ToolTip) {
            // A tip is looked at, never used: the pointer and its clicks go
            // to the window under it.
            SetX11InputTransparent(window);
        }
        if (!mX11Connection) {
            mX11Connection = GetX11Connection(window);
        }
        auto made = std::make_unique<DisplayWindow>(*this, window, params);
        // An owned top-level window (a dialog) stays above its owner: the
        // window manager is told whose it is.
        if (const auto owner = mWindows.find(params.owner);
            params.kind == WindowKind::TopLevel && params.owner != 0 && owner != mWindows.end()) {
            SDL_SetWindowModalFor(window, owner->second->Get());
        }
        mWindows[made->GetId()] = made.get();
        return made;
    }

    void Remove(std::uint32_t id) { mWindows.erase(id); }
    // The live window of an id; null for none.
    DisplayWindow* Find(std::uint32_t id) const
    {
        const auto found = mWindows.find(id);
        return found != mWindows.end() ? found->second : nullptr;
    }

private:
    // The identity's icon as a surface over pixels of the backend's own; none
    // when the image cannot be read.
    void LoadIcon(std::span<const unsigned char> png)
    {
        if (png.empty()) {
            return;
        }
        std::unique_ptr<Gdi::Bitmap> bitmap;
        if (Gdi::Bitmap::FromPngMemory(png.data(), png.size(), bitmap) != Gdi::Status::Ok) {
            WriteDebuggerOutput("Window: the window icon is no PNG image\n");
            return;
        }
        const std::size_t rowBytes = static_cast<std::size_t>(bitmap->GetWidth()) * 4;
        mIconPixels.resize(rowBytes * bitmap->GetHeight());
        for (std::uint32_t y = 0; y < bitmap->GetHeight(); ++y) {
            std::memcpy(mIconPixels.data() + y * rowBytes, bitmap->GetScan0() + y * bitmap->GetStride(), rowBytes);
        }
        // The bitmap's straight-alpha B, G, R, A bytes are SDL's ARGB8888.
        mIcon = SDL_CreateRGBSurfaceWithFormatFrom(mIconPixels.data(), static_cast<int>(bitmap->GetWidth()),
                                                   static_cast<int>(bitmap->GetHeight()), 32,
                                                   static_cast<int>(rowBytes), SDL_PIXELFORMAT_ARGB8888);
    }

    // Gives a new top-level window the program's class and icon.
    void SetIdentity(SDL_Window* window)
    {
        if (!mClassName.empty()) {
            const std::string path = GetExecutablePath();
            SetX11WindowClass(window, path.substr(path.find_last_of('/') + 1), mClassName);
        }
        if (mIcon) {
            SDL_SetWindowIcon(window, mIcon);
        }
    }

public:
    bool WaitEvent(Event& event, std::int32_t timeoutMs) override
    {
        if (!mPending.empty()) {
            event = std::move(mPending.front());
            mPending.pop_front();
            return true;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        SDL_Event raw;
        for (;;) {
            while (SDL_PollEvent(&raw)) {
                if (Translate(raw, event)) {
                    return true;
                }
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            // Queued since the poll began (the library queues some events
            // of its own at once): no wait.
            if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
                continue;
            }
            // The wait is the layer's own, never the library's: the library
            // would wake its wait from another thread by an event sent, over
            // a connection of its own, to its newest window, which this
            // thread may destroy before the server has delivered it.
            WaitForX11Input(mWindows.empty() ? nullptr : mWindows.begin()->second->Get(), mWakeDescriptor,
                            static_cast<std::int32_t>(left.count()));
            std::uint64_t wakes = 0;
            [[maybe_unused]] const ssize_t drained = ::read(mWakeDescriptor, &wakes, sizeof wakes);
        }
    }

    void Wake() override
    {
        SDL_Event event{};
        event.type = mWakeType;
        SDL_PushEvent(&event);
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(mWakeDescriptor, &one, sizeof one);
    }

    void PostQuit() override
    {
        SDL_Event event{};
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(mWakeDescriptor, &one, sizeof one);
    }

    Point GetPointerPosition() const override
    {
        Point point;
        if (!QueryX11Pointer(mX11Connection, point.x, point.y)) {
            SDL_GetGlobalMouseState(&point.x, &point.y);
        }
        return point;
    }
    std::uint32_t GetButtons() const override { return ButtonsFromLibrary(SDL_GetMouseState(nullptr, nullptr)); }
    std::uint32_t GetModifiers() const override { return ModifiersFromLibrary(SDL_GetModState()); }
    std::uint32_t GetWindowAt(const Point& screen) const override
    {
        std::uint32_t hit = 0;
        for (const auto& [id, window] : mWindows) {
            if (window->IsVisible() && window->GetFrameRect().Contains(screen.x, screen.y)) {
                if (hit == 0 || window->GetKind() != WindowKind::TopLevel) {
                    hit = id;
                }
            }
        }
        return hit;
    }
    std::uint32_t GetFocusWindow() const override
    {
        SDL_Window* focus = SDL_GetKeyboardFocus();
        return focus ? SDL_GetWindowID(focus) : 0;
    }
    std::vector<Rect> GetDisplays() const override
    {
        std::vector<Rect> displays;
        const int count = SDL_GetNumVideoDisplays();
        for (int i = 0; i < count; ++i) {
            SDL_Rect bounds;
            if (SDL_GetDisplayBounds(i, &bounds) == 0) {
                displays.push_back({bounds.x, bounds.y, bounds.w, bounds.h});
            }
        }
        return displays;
    }
    Rect GetWorkArea() const override
    {
        // The desktop's work area (_NET_WORKAREA) within the display.
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            return {usable.x, usable.y, usable.w, usable.h};
        }
        const std::vector<Rect> displays = GetDisplays();
        return displays.empty() ? Rect{} : displays.front();
    }
    std::int32_t GetWindowDpi(std::uint32_t id) const override
    {
        const auto found = mWindows.find(id);
        const int display = found != mWindows.end() ? SDL_GetWindowDisplayIndex(found->second->Get()) : 0;
        float horizontal = 0.0f;
        if (display < 0 || SDL_GetDisplayDPI(display, nullptr, &horizontal, nullptr) != 0 || !(horizontal > 0.0f)) {
            return 96;
        }
        return static_cast<std::int32_t>(std::lround(horizontal));
    }

    CursorHandle GetCursor(Cursor shape) override
    {
        const auto index = static_cast<std::size_t>(shape);
        if (index >= kCursorCount) {
            return 0;
        }
        if (!mCursors[index]) {
            mCursors[index] = MakeCursor(shape);
        }
        return mCursors[index] ? reinterpret_cast<CursorHandle>(&mCursors[index]) : 0;
    }

    // Shows a cursor of this backend; the arrow for any other handle.
    void ShowCursor(CursorHandle handle)
    {
        SDL_Cursor* cursor = Lookup(handle);
        if (!cursor) {
            cursor = Lookup(GetCursor(Cursor::Arrow));
        }
        if (cursor) {
            SDL_SetCursor(cursor);
        }
    }

private:
    bool Live(std::uint32_t id) const { return mWindows.contains(id); }

    // Handles are the addresses of the cursor slots: a value outside them is
    // not ours.
    SDL_Cursor* Lookup(CursorHandle handle) const
    {
        const auto first = reinterpret_cast<CursorHandle>(&mCursors[0]);
        if (handle < first || handle >= first + sizeof mCursors || (handle - first) % sizeof(SDL_Cursor*) != 0) {
            return nullptr;
        }
        return mCursors[(handle - first) / sizeof(SDL_Cursor*)];
    }

    static SDL_Cursor* MakeCursor(Cursor shape)
    {
        static constexpr SDL_SystemCursor kSystem[] = {
            SDL_SYSTEM_CURSOR_ARROW,     SDL_SYSTEM_CURSOR_IBEAM,  SDL_SYSTEM_CURSOR_WAIT,
            SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_HAND,   SDL_SYSTEM_CURSOR_SIZEALL,
            SDL_SYSTEM_CURSOR_SIZEWE,    SDL_SYSTEM_CURSOR_SIZENS, SDL_SYSTEM_CURSOR_SIZENWSE,
            SDL_SYSTEM_CURSOR_SIZENESW,  SDL_SYSTEM_CURSOR_NO,     SDL_SYSTEM_CURSOR_WAITARROW};
        const auto index = static_cast<std::size_t>(shape);
        if (index < std::size(kSystem)) {
            return SDL_CreateSystemCursor(kSystem[index]);
        }
        CursorImage image = GetCursorImage(shape);
        if (image.IsEmpty()) {
            return nullptr;
        }
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.pixels.data(), image.width, image.height, 32,
                                                                  image.width * 4, SDL_PIXELFORMAT_ARGB8888);
        SDL_Cursor* cursor = surface ? SDL_CreateColorCursor(surface, image.hotX, image.hotY) : nullptr;
        if (!cursor) {
            WriteDebuggerOutput(std::string("Window: cannot make a cursor: ") + SDL_GetError() + "\n");
        }
        if (surface) {
            SDL_FreeSurface(surface);
        }
        return cursor;
    }

    // An SDL event as an event of ours; false for one of no interest.
    bool Translate(SDL_Event& raw, Event& event)
    {
        event = Event();
        const std::optional<KeyPress> lastKeyPress = std::exchange(mLastKeyPress, std::nullopt);
        if (raw.type == mWakeType) {
            event.type = EventType::Wake;
            return true;
        }
        switch (raw.type) {
        case SDL_QUIT:
            event.type = EventType::Quit;
            return true;
        case SDL_WINDOWEVENT:
            return TranslateWindowEvent(raw.window, event);
        case SDL_MOUSEMOTION:
            if (raw.motion.which == SDL_TOUCH_MOUSEID || !Live(raw.motion.windowID)) {
                return false;
            }
            event.type = EventType::PointerMove;
            event.window = raw.motion.windowID;
            event.x = raw.motion.x;
            event.y = raw.motion.y;
            event.buttons = ButtonsFromLibrary(raw.motion.state);
            event.modifiers = ModifiersFromLibrary(SDL_GetModState());
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (raw.button.which == SDL_TOUCH_MOUSEID || !Live(raw.button.windowID)) {
                return false;
            }
            event.button = ButtonFromLibrary(raw.button.button);
            if (event.button == 0) {
                return false;
            }
            event.type = raw.type == SDL_MOUSEBUTTONDOWN ? EventType::ButtonDown : EventType::ButtonUp;
            event.window = raw.button.windowID;
            event.x = raw.button.x;
            event.y = raw.button.y;
            // Every second press of a series is a double click.
            event.clicks = raw.button.clicks >= 2 && raw.button.clicks % 2 == 0 ? 2 : 1;
            event.buttons = ButtonsFromLibrary(SDL_GetMouseState(nullptr, nullptr));
            event.modifiers = ModifiersFromLibrary(SDL_GetModState());
            return true;
        case SDL_MOUSEWHEEL: {
            if (raw.wheel.which == SDL_TOUCH_MOUSEID || !Live(raw.wheel.windowID)) {
                return false;
            }
            const float flip = raw.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            event.type = EventType::Wheel;
            event.window = raw.wheel.windowID;
            event.wheelX = static_cast<std::int32_t>(std::lround(raw.wheel.preciseX * flip * kWheelDelta));
            event.wheelY = static_cast<std::int32_t>(std::lround(raw.wheel.preciseY * flip * kWheelDelta));
            event.x = raw.wheel.mouseX;
            event.y = raw.wheel.mouseY;
            event.modifiers = ModifiersFromLibrary(SDL_GetModState());
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (!Live(raw.key.windowID)) {
                return false;
            }
            event.type = EventType::Key;
            event.window = raw.key.windowID;
            event.virtualKey = MessageVirtualKey(VirtualKeyFromLibraryKey(raw.key.keysym.sym));
            event.down = raw.type == SDL_KEYDOWN;
            event.repeat = raw.key.repeat != 0;
            event.modifiers = ModifiersFromLibrary(raw.key.keysym.mod);
            if (event.down) {
                mLastKeyPress = KeyPress{raw.key.keysym.sym, event.modifiers};
                if (const char16_t c = TranslatedCharacter(event.virtualKey, event.modifiers)) {
                    Event text;
                    text.type = EventType::Text;
                    text.window = event.window;
                    text.text = std::u16string(1, c);
                    text.modifiers = event.modifiers;
                    mPending.push_back(std::move(text));
                }
            }
            return true;
        case SDL_TEXTINPUT: {
            // The text of a key press comes right after it, with the
            // modifiers of that press; text of an input method has none.
            const std::optional<KeyPress>& press = lastKeyPress;
            if (!Live(raw.text.windowID)) {
                return false;
            }
            event.type = EventType::Text;
            event.window = raw.text.windowID;
            event.text = Utf16FromUtf8(raw.text.text);
            event.modifiers = press ? press->modifiers : ModifiersFromLibrary(SDL_GetModState());
            // The library types the letter of Alt+letter too: that is a key
            // combination (its key event went out), not text.
            if (press && IsKeyCombinationText(event.text, press->modifiers, press->key)) {
                return false;
            }
            return !event.text.empty();
        }
        case SDL_DROPBEGIN:
            mDropPaths.clear();
            return false;
        case SDL_DROPFILE:
            // The names of one drop come one by one; they are handed on
            // together when the drop completes.
            if (raw.drop.file) {
                mDropPaths.emplace_back(raw.drop.file);
            }
            SDL_free(raw.drop.file);
            return false;
        case SDL_DROPCOMPLETE: {
            std::vector<std::string> paths = std::move(mDropPaths);
            mDropPaths.clear();
            const auto found = mWindows.find(raw.drop.windowID);
            if (found == mWindows.end() || !found->second->AcceptsDrops() || paths.empty()) {
                return false;
            }
            event.type = EventType::DropFile;
            event.window = raw.drop.windowID;
            event.paths = std::move(paths);
            const Point pointer = GetPointerPosition();
            const Rect client = found->second->GetClientRect();
            event.x = pointer.x - client.x;
            event.y = pointer.y - client.y;
            return true;
        }
        case SDL_DROPTEXT:
            SDL_free(raw.drop.file);
            return false;
        case SDL_CLIPBOARDUPDATE:
            NotifyClipboardUpdate();
            event.type = EventType::ClipboardUpdate;
            return true;
        case SDL_DISPLAYEVENT:
            event.type = EventType::DisplayChanged;
            return true;
        default:
            return false;
        }
    }

    bool TranslateWindowEvent(const SDL_WindowEvent& raw, Event& event)
    {
        if (!Live(raw.windowID)) {
            return false;
        }
        event.window = raw.windowID;
        switch (raw.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            mWindows[raw.windowID]->OnGeometryChanged();
            event.type = EventType::Expose;
            return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            mWindows[raw.windowID]->OnGeometryChanged();
            event.type = EventType::Resize;
            event.x = raw.data1;
            event.y = raw.data2;
            return true;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_RESTORED: {
            // Reported as a move to wherever the window is now.
            DisplayWindow& window = *mWindows[raw.windowID];
            window.OnGeometryChanged();
            const Rect client = window.GetClientRect();
            event.type = EventType::Move;
            event.x = client.x;
            event.y = client.y;
            return true;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            event.type = EventType::FocusIn;
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            event.type = EventType::FocusOut;
            return true;
        case SDL_WINDOWEVENT_ENTER:
        case SDL_WINDOWEVENT_LEAVE: {
            // The pointer came or left, maybe by a jump that brings no move
            // of its own: a move to where it is now tells the window.
            const auto found = mWindows.find(raw.windowID);
            const Point pointer = GetPointerPosition();
            const Rect client = found->second->GetClientRect();
            event.type = EventType::PointerMove;
            event.x = pointer.x - client.x;
            event.y = pointer.y - client.y;
            event.buttons = GetButtons();
            event.modifiers = GetModifiers();
            return true;
        }
        case SDL_WINDOWEVENT_CLOSE:
            event.type = EventType::Close;
            return true;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            event.type = EventType::DisplayChanged;
            return true;
        default:
            return false;
        }
    }

    // A key press, for the text it types.
    struct KeyPress {
        std::int32_t key;
        std::uint32_t modifiers;
    };

    const std::uint32_t mWakeType;
    // Readable once Wake was called, until the wait that it ended reads it.
    const int mWakeDescriptor;
    // The library's connection to the X server, once a window was made.
    void* mX11Connection = nullptr;
    // The class and icon of the top-level windows (no icon: none).
    const std::string mClassName;
    std::vector<std::uint8_t> mIconPixels;
    SDL_Surface* mIcon = nullptr;
    std::map<std::uint32_t, DisplayWindow*> mWindows;
    // The key press of the last event, when it was one.
    std::optional<KeyPress> mLastKeyPress;
    std::deque<Event> mPending;
    std::vector<std::string> mDropPaths;
    SDL_Cursor* mCursors[kCursorCount] = {};
};

DisplayWindow::~DisplayWindow()
{
    mBackend.Remove(mId);
    // The destruction hides the window first, which waits for the server's
    // unmap event: one that is gone gets it at once.
    ReleaseX11Window(mWindow);
    WaitingForTheServer([this] { SDL_DestroyWindow(mWindow); });
}

void DisplayWindow::SetStackingOwner(std::uint32_t owner)
{
    const DisplayWindow* leader = mBackend.Find(owner);
    if (mKind == WindowKind::TopLevel && leader && leader != this && leader->GetKind() == WindowKind::TopLevel) {
        // The library's "modal for" is the transient-for hint alone.
        SDL_SetWindowModalFor(mWindow, leader->Get());
    }
}

Rect DisplayWindow::GetWorkArea() const
{
    return mBackend.GetWorkArea();
}

void DisplayWindow::CaptureMouse(bool capture)
{
    SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

void DisplayWindow::SetCursor(CursorHandle cursor)
{
    mBackend.ShowCursor(cursor);
}

std::int32_t DisplayWindow::GetDpiX() const
{
    return mBackend.GetWindowDpi(mId);
}

// The program's handler of a lost display, and the lock held while it runs:
// one thread at a time runs it, and it is not replaced meanwhile. Never
// destroyed: the connection may break while the process exits.
std::mutex& DisplayLostLock()
{
    static std::mutex* const lock = new std::mutex();
    return *lock;
}
std::function<void()>& DisplayLostHandler()
{
    static auto* const handler = new std::function<void()>();
    return *handler;
}

void RunDisplayLostHandler()
{
    std::lock_guard lock(DisplayLostLock());
    if (const std::function<void()>& handler = DisplayLostHandler()) {
        handler();
    }
}

} // namespace

void SetDisplayLostHandler(std::function<void()> handler)
{
    std::lock_guard lock(DisplayLostLock());
    DisplayLostHandler() = std::move(handler);
}

bool HasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != '\0';
}

std::string DescribeMissingDisplay()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr) {
        return "no display is set (DISPLAY is not set)";
    }
    if (display[0] == '\0') {
        return "no display is set (DISPLAY is empty)";
    }
    return std::string("the display \"") + display + "\" that DISPLAY names does not answer";
}

void StartConnectingToDesktop()
{
    if (!HasDisplay() || gBackendExists) {
        return;
    }
    GetDesktopConnection().Begin([] {
        // With no subsystem named, SDL only connects to the session and
        // system buses (D-Bus), which the video subsystem then finds open.
        SDL_InitSubSystem(0);
        // The thread's own SDL data (its error text).
        SDL_TLSCleanup();
    });
}

void FinishConnectingToDesktop()
{
    GetDesktopConnection().Wait();
}

std::unique_ptr<Backend> CreateDisplayBackend(const DesktopIdentity& identity)
{
    if (!HasDisplay() || gBackendExists) {
        return nullptr;
    }
    // SDL's start-up is not safe beside a connection still being made.
    FinishConnectingToDesktop();
    // Only the X server counts as a display: never SDL's offscreen or dummy
    // drivers, which it would fall back to on its own.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    // The window surface in memory: building it on an OpenGL renderer costs
    // half a second at start.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A click that arrives right after the window took the focus counts.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Signals stay the program's own.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Closing the last window is only a request to the program, which may
    // refuse it: SDL must not turn it into a quit of its own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        WriteDebuggerOutput(std::string("Window: cannot open the display: ") + SDL_GetError() + "\n");
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string(driver) != "x11") {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        SDL_Quit();
        return nullptr;
    }
    const std::uint32_t wakeType = SDL_RegisterEvents(1);
    if (wakeType == static_cast<std::uint32_t>(-1)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        SDL_Quit();
        return nullptr;
    }
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    // Typed characters arrive as text input (UTF-8, any keyboard layout or
    // input method). SDL 2 starts it with the video subsystem; it is asked
    // for here so that typing does not hang on that default.
    SDL_StartTextInput();
    // A request about a window already gone does not end the program.
    KeepGoingOnX11ErrorsAboutGoneWindows();
    // Nor does a window another client destroyed hold it up.
    WatchForDestroyedX11Windows();
    // A display that goes away runs the program's handler first.
    HandleBrokenX11Connections(&RunDisplayLostHandler);
    gBackendExists = true;
    return std::make_unique<DisplayBackend>(wakeType, identity);
}

} // namespace ZEK::Platform::Window
