/*
 * Simulates windows and their event queue entirely in memory. Showing, placing or focusing a
 * window changes its state and turns the change into events through Post, and WaitEvent hands them
 * out in order, dropping those that no longer apply. Pixels travel in two steps: CopyFromFrame
 * clips a rectangle into the window's surface and notes it as pending, and Present moves the
 * pending rectangles to the screen buffer that GetScreenPixel reads. A window keeps a reference to
 * its backend and unregisters itself when destroyed, so the backend must outlive its windows.
 */
#include "Platform/Window/HeadlessBackend.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace ZEK::Platform::Window {

HeadlessWindow::HeadlessWindow(HeadlessBackend& backend, std::uint32_t id, const WindowParams& params)
    : mBackend(backend), mId(id), mParams(params), mClient(params.client), mCursor(backend.GetCursor(Cursor::Arrow)),
      mTitle(params.title)
{
    // At least one pixel each way, so both buffers hold something. They are row-major with exactly
    // width * height entries, and the index arithmetic in Present, CopyFromFrame and
    // GetScreenPixel relies on that.
    mClient.width = std::max(mClient.width, 1);
    mClient.height = std::max(mClient.height, 1);
    mNormal = mClient;
    const std::size_t size = static_cast<std::size_t>(mClient.width) * static_cast<std::size_t>(mClient.height);
    mSurface.assign(size, 0);
    mScreen.assign(size, 0);
}

HeadlessWindow::~HeadlessWindow()
{
    mBackend.Remove(mId);
}

void HeadlessWindow::Show(bool show)
{
    // Showing a visible window or hiding a hidden one queues nothing. A first show queues the
    // focus events before Expose.
    if (show == mVisible) {
        return;
    }
    mVisible = show;
    if (show) {
        // No window manager: a window that appears takes the focus.
        mBackend.SetFocusWindow(mId);
        Event expose;
        expose.type = EventType::Expose;
        expose.window = mId;
        mBackend.Post(expose);
    } else if (mBackend.GetFocusWindow() == mId) {
        mBackend.SetFocusWindow(0);
    }
}

Rect HeadlessWindow::GetFrameRect() const
{
    // With a client area of {10, 20, 100, 50} and borders 4, 24, 4, 4 the frame is {6, -4, 108,
    // 78}.
    return {mClient.x - mBorders[0], mClient.y - mBorders[1], mClient.width + mBorders[0] + mBorders[2],
            mClient.height + mBorders[1] + mBorders[3]};
}

void HeadlessWindow::SetBorders(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    mBorders[0] = left;
    mBorders[1] = top;
    mBorders[2] = right;
    mBorders[3] = bottom;
}

void HeadlessWindow::Maximize()
{
    if (mMaximized) {
        return;
    }
    // A minimized window already has its normal rectangle, saved by Minimize or by an earlier
    // Maximize; saving again could overwrite it.
    if (!mMinimized) {
        mNormal = mClient;
    }
    mMaximized = true;
    if (!mBackend.displays.empty()) {
        Place(mBackend.displays.front());
    }
}

void HeadlessWindow::Unmaximize()
{
    if (mMaximized) {
        mMaximized = false;
        Place(mNormal);
    }
}

void HeadlessWindow::Minimize()
{
    if (!mMinimized) {
        // For a maximized window mClient is the display's rectangle, so the one saved by Maximize
        // is kept.
        if (!mMaximized) {
            mNormal = mClient;
        }
        mMinimized = true;
        Show(false);
    }
}

void HeadlessWindow::Restore()
{
    // Only the minimized state is undone: a window minimized while maximized comes back maximized,
    // with its rectangle unchanged.
    if (mMinimized) {
        mMinimized = false;
        Show(true);
    }
}

void HeadlessWindow::SetClientRect(const Rect& rect)
{
    Place(rect);
    if (!mMaximized && !mMinimized) {
        // Taken from mClient, not from the argument, so that the normal rectangle holds the
        // clamped size. While maximized or minimized the window moves but Unmaximize still returns
        // to the older rectangle.
        mNormal = mClient;
    }
}

void HeadlessWindow::SetClientSize(std::int32_t width, std::int32_t height)
{
    SetClientRect({mClient.x, mClient.y, width, height});
}

// Changes the client rectangle and queues Resize, then Move, each only if that part really
// changed. The mutex must not be held here, since Post locks it.
void HeadlessWindow::Place(const Rect& rect)
{
    // Clamped to the limits, as a display server's window is.
    const auto limit = [](std::int32_t value, std::int32_t minimum, std::int32_t maximum) {
        value = std::max(value, minimum);
        // A maximum of 0 means no upper bound. With limits 100 and 800, a width of 50 becomes 100
        // and 900 becomes 800; with 100 and 0, 900 stays.
        return maximum > 0 ? std::min(value, maximum) : value;
    };
    const Rect wanted{rect.x, rect.y, limit(rect.width, mMinimum.x, mMaximum.x),
                      limit(rect.height, mMinimum.y, mMaximum.y)};
    const bool moved = wanted.x != mClient.x || wanted.y != mClient.y;
    const bool sized = wanted.width != mClient.width || wanted.height != mClient.height;
    mClient = wanted;
    if (sized) {
        // Like a window surface, the content does not survive a new size.
        const std::size_t size = static_cast<std::size_t>(mClient.width) * static_cast<std::size_t>(mClient.height);
        mSurface.assign(size, 0);
        mScreen.assign(size, 0);
        // Pending rectangles were clipped to the old size and could reach past the new buffers in
        // Present.
        mPending.clear();
        Event event;
        event.type = EventType::Resize;
        event.window = mId;
        event.x = mClient.width;
        event.y = mClient.height;
        mBackend.Post(event);
    }
    if (moved) {
        Event event;
        event.type = EventType::Move;
        event.window = mId;
        event.x = mClient.x;
        event.y = mClient.y;
        mBackend.Post(event);
    }
}

void HeadlessWindow::SetClientSizeLimits(const Point& minimum, const Point& maximum)
{
    // Keeps the minimum at 1 or more and a set maximum no smaller than the minimum: minimum 200
    // with maximum 150 gives 200 for both. The present size is left alone; the limits act from the
    // next Place on.
    mMinimum = {std::max(minimum.x, 1), std::max(minimum.y, 1)};
    mMaximum = {maximum.x > 0 ? std::max(maximum.x, mMinimum.x) : 0,
                maximum.y > 0 ? std::max(maximum.y, mMinimum.y) : 0};
}

void HeadlessWindow::SetFocus()
{
    if (mVisible) {
        mBackend.SetFocusWindow(mId);
    }
}

bool HeadlessWindow::HasFocus() const
{
    return mBackend.GetFocusWindow() == mId;
}

void HeadlessWindow::CaptureMouse(bool capture)
{
    mCapture = capture;
    std::lock_guard<std::mutex> lock(mBackend.mLock);
    if (capture) {
        // The latest capture replaces an earlier one, and a release clears the backend's record
        // only if this window still holds it.
        mBackend.mCapture = mId;
    } else if (mBackend.mCapture == mId) {
        mBackend.mCapture = 0;
    }
}

void HeadlessWindow::SetCursor(CursorHandle cursor)
{
    Cursor shape;
    mCursor = mBackend.FindCursor(cursor, shape) ? cursor : mBackend.GetCursor(Cursor::Arrow);
}

void HeadlessWindow::Present()
{
    // No bounds checks are needed: CopyFromFrame stores only rectangles clipped to the client
    // area, and Place discards them on a new size.
    for (const Rect& r : mPending) {
        for (std::int32_t row = r.y; row < r.y + r.height; ++row) {
            const std::size_t start =
                static_cast<std::size_t>(row) * static_cast<std::size_t>(mClient.width) + static_cast<std::size_t>(r.x);
            std::copy_n(mSurface.begin() + static_cast<std::ptrdiff_t>(start), r.width,
                        mScreen.begin() + static_cast<std::ptrdiff_t>(start));
        }
    }
    // Recorded even when nothing was pending, so each call adds one entry, possibly an empty list.
    mPresents.push_back(mPending);
    mPending.clear();
}

std::int32_t HeadlessWindow::GetDpiX() const
{
    return mBackend.GetWindowDpi(mId);
}

void HeadlessWindow::CopyFromFrame(const std::uint8_t* pixels, std::int32_t stride, std::int32_t width,
                                   std::int32_t height, std::int32_t x, std::int32_t y, std::int32_t rectWidth,
                                   std::int32_t rectHeight)
{
    // The part of the rectangle that lies in both the frame and the window.
    const std::int32_t left = std::max(x, 0);
    const std::int32_t top = std::max(y, 0);
    // The rectangle has the same coordinates in the frame and in the window. With x = -5 and
    // rectWidth = 20, left is 0 and right is 15, provided both are at least 15 wide.
    const std::int32_t right = std::min({x + rectWidth, width, mClient.width});
    const std::int32_t bottom = std::min({y + rectHeight, height, mClient.height});
    if (left >= right || top >= bottom) {
        return;
    }
    for (std::int32_t row = top; row < bottom; ++row) {
        // The stride counts bytes and a frame pixel takes 4, while the target advances in whole
        // pixels.
        const std::uint8_t* source = pixels + static_cast<std::ptrdiff_t>(row) * stride + left * 4;
        std::uint32_t* target = mSurface.data() + static_cast<std::ptrdiff_t>(row) * mClient.width + left;
        for (std::int32_t column = left; column < right; ++column, source += 4) {
            std::uint32_t pixel = 0;
            // Copied bytewise, so the source needs no alignment; the top byte is then masked off.
            std::memcpy(&pixel, source, 4);
            *target++ = pixel & 0x00FFFFFFu;
        }
    }
    mPending.push_back({left, top, right - left, bottom - top});
}

std::uint32_t HeadlessWindow::GetScreenPixel(std::int32_t x, std::int32_t y) const
{
    if (x < 0 || y < 0 || x >= mClient.width || y >= mClient.height) {
        return 0;
    }
    return mScreen[static_cast<std::size_t>(y) * static_cast<std::size_t>(mClient.width) + static_cast<std::size_t>(x)];
}

HeadlessBackend::HeadlessBackend() = default;

HeadlessBackend::~HeadlessBackend() = default;

std::unique_ptr<Window> HeadlessBackend::CreateWindow(const WindowParams& params)
{
    std::uint32_t id = 0;
    {
        std::lock_guard<std::mutex> lock(mLock);
        // Ids start at 1, which leaves 0 free to mean no window or the whole application.
        id = mNextId++;
    }
    auto window = std::make_unique<HeadlessWindow>(*this, id, params);
    std::lock_guard<std::mutex> lock(mLock);
    mWindows[id] = window.get();
    return window;
}

void HeadlessBackend::Remove(std::uint32_t id)
{
    std::lock_guard<std::mutex> lock(mLock);
    mWindows.erase(id);
    // Focus and capture are dropped without events. Events still queued for the window stay there
    // until WaitEvent discards them.
    if (mFocus == id) {
        mFocus = 0;
    }
    if (mCapture == id) {
        mCapture = 0;
    }
}

HeadlessWindow* HeadlessBackend::Find(std::uint32_t id) const
{
    std::lock_guard<std::mutex> lock(mLock);
    const auto found = mWindows.find(id);
    return found != mWindows.end() ? found->second : nullptr;
}

void HeadlessBackend::Post(const Event& event)
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mEvents.push_back(event);
    }
    mQueued.notify_all();
}

void HeadlessBackend::Wake()
{
    Event event;
    event.type = EventType::Wake;
    Post(event);
}

void HeadlessBackend::PostQuit()
{
    Event event;
    event.type = EventType::Quit;
    Post(event);
}

bool HeadlessBackend::WaitEvent(Event& event, std::int32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(mLock);
    // One deadline for the whole call, so early wake-ups and discarded events don't prolong the
    // wait. A zero or negative timeout takes only what is already there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        while (!mEvents.empty()) {
            Event next = std::move(mEvents.front());
            mEvents.pop_front();
            if (next.window != 0) {
                const auto found = mWindows.find(next.window);
                if (found == mWindows.end()) {
                    continue;
                }
                // Checked on delivery, not on posting: what counts is whether the window accepts
                // drops at this moment.
                if (next.type == EventType::DropFile && !found->second->AcceptsDrops()) {
                    continue;
                }
            }
            event = std::move(next);
            return true;
        }
        // An event that arrives just as the time runs out is still looked at before giving up. On
        // false the caller's event is untouched.
        if (mQueued.wait_until(lock, deadline) == std::cv_status::timeout && mEvents.empty()) {
            return false;
        }
    }
}

CursorHandle HeadlessBackend::GetCursor(Cursor shape)
{
    const auto index = static_cast<std::size_t>(shape);
    return index < kCursorCount ? reinterpret_cast<CursorHandle>(&mCursors[index]) : 0;
}

bool HeadlessBackend::FindCursor(CursorHandle handle, Cursor& shape) const
{
    const auto first = reinterpret_cast<CursorHandle>(&mCursors[0]);
    // The handle is only compared as a number, not dereferenced. Slots are one byte each, so the
    // distance from the first is the shape: first + 2 gives shape 2.
    if (handle < first || handle >= first + kCursorCount) {
        return false;
    }
    shape = static_cast<Cursor>(handle - first);
    return true;
}

Rect HeadlessBackend::GetWorkArea() const
{
    if (workArea) {
        return *workArea;
    }
    return displays.empty() ? Rect{} : displays.front();
}

std::uint32_t HeadlessBackend::GetWindowAt(const Point& screen) const
{
    std::lock_guard<std::mutex> lock(mLock);
    // Popups and tool tips lie above the windows they belong to.
    std::uint32_t hit = 0;
    for (const auto& [id, window] : mWindows) {
        if (window->IsVisible() && window->GetFrameRect().Contains(screen.x, screen.y)) {
            // The map runs in ascending id order, so among top-level windows the lowest id wins,
            // while a later hit of another kind replaces any earlier one. With top-level windows 1
            // and 2 and popup 3 under the point the result is 3; without the popup it is 1.
            if (hit == 0 || window->GetKind() != WindowKind::TopLevel) {
                hit = id;
            }
        }
    }
    return hit;
}

void HeadlessBackend::SetFocusWindow(std::uint32_t id)
{
    std::uint32_t previous = 0;
    {
        // Held only for the exchange: Post takes the same non-recursive mutex and would deadlock
        // inside this scope. Moving the focus from 1 to 2 queues FocusOut for 1, then FocusIn for
        // 2.
        std::lock_guard<std::mutex> lock(mLock);
        previous = mFocus;
        if (previous == id) {
            return;
        }
        mFocus = id;
    }
    if (previous != 0) {
        Event out;
        out.type = EventType::FocusOut;
        out.window = previous;
        Post(out);
    }
    if (id != 0) {
        Event in;
        in.type = EventType::FocusIn;
        in.window = id;
        Post(in);
    }
}

} // namespace ZEK::Platform::Window
