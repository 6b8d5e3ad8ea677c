// The window layer in memory, for tests without a display: windows keep
// their frames in pixel buffers that tests read, events are whatever the
// test posts, and the pointer, buttons, modifiers, displays and DPI are set
// by the test. It behaves as a display server without a window manager: a
// window that is shown takes the keyboard focus, and a size or position
// change is reported by an event; what a window manager does on its own
// (maximize, minimize) a test does through the window.
#pragma once

#include "Platform/Window/Window.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

namespace ZEK::Platform::Window {

class HeadlessBackend;

class HeadlessWindow final : public Window {
public:
    static constexpr std::uint64_t kSystemIdBase = 0x200000;

    HeadlessWindow(HeadlessBackend& backend, std::uint32_t id, const WindowParams& params);
    ~HeadlessWindow() override;

    std::uint32_t GetId() const override { return mId; }
    // An id of its own for every window, unlike the event id.
    std::uint64_t GetSystemId() const override { return kSystemIdBase + mId; }
    WindowKind GetKind() const override { return mParams.kind; }
    std::uint32_t GetOwner() const override { return mParams.owner; }
    void Show(bool show) override;
    bool IsVisible() const override { return mVisible; }
    Rect GetClientRect() const override { return mClient; }
    Rect GetFrameRect() const override;
    void SetClientRect(const Rect& rect) override;
    void SetClientSize(std::int32_t width, std::int32_t height) override;
    Rect GetNormalClientRect() const override { return mMaximized || mMinimized ? mNormal : mClient; }
    bool IsMaximized() const override { return mMaximized; }
    // A maximized window covers the first display.
    void Maximize() override;
    void Restore() override;
    void SetClientSizeLimits(const Point& minimum, const Point& maximum) override;
    void SetTitle(const std::string& utf8) override { mTitle = utf8; }
    void SetStackingOwner(std::uint32_t) override {}
    void Raise() override {}
    void RaiseKeepingFocus() override {}
    void SetTopMost(bool topMost) override { mTopMost = topMost; }
    void SetFocus() override;
    bool HasFocus() const override;
    void CaptureMouse(bool capture) override;
    void SetCursor(CursorHandle cursor) override;
    void SetAcceptDrops(bool accept) override { mAcceptDrops = accept; }
    bool AcceptsDrops() const override { return mAcceptDrops; }
    void Present() override;

    std::int32_t GetDpiX() const override;
    void CopyFromFrame(const std::uint8_t* pixels, std::int32_t stride, std::int32_t width, std::int32_t height,
                       std::int32_t x, std::int32_t y, std::int32_t rectWidth, std::int32_t rectHeight) override;

    // What tests read: the picture on the screen (0x00RRGGBB; 0 outside),
    // the rectangles of each Present, the title, cursor and capture.
    std::uint32_t GetScreenPixel(std::int32_t x, std::int32_t y) const;
    const std::vector<std::vector<Rect>>& GetPresents() const { return mPresents; }
    const std::string& GetTitle() const { return mTitle; }
    // The handle shown (the arrow's for a value that is not the backend's).
    CursorHandle GetCursor() const { return mCursor; }
    bool HasCapture() const { return mCapture; }
    bool IsTopMost() const { return mTopMost; }
    // Whether the window was made with a sizing frame.
    bool IsResizable() const { return mParams.resizable; }
    Point GetMinimumClientSize() const { return mMinimum; }
    Point GetMaximumClientSize() const { return mMaximum; }
    // The decoration around the client area: left, top, right, bottom.
    void SetBorders(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    // What a window manager does when the user minimizes the window, or
    // makes a maximized one normal again: hidden and without the focus, or
    // back on its normal rectangle.
    void Minimize();
    void Unmaximize();
    bool IsMinimized() const { return mMinimized; }

private:
    // Moves and sizes the client area, reported by events.
    void Place(const Rect& rect);

    HeadlessBackend& mBackend;
    const std::uint32_t mId;
    WindowParams mParams;
    Rect mClient;
    // The client rectangle while neither maximized nor minimized.
    Rect mNormal;
    bool mMaximized = false;
    bool mMinimized = false;
    Point mMinimum{1, 1};
    Point mMaximum{0, 0};
    std::int32_t mBorders[4] = {0, 0, 0, 0};
    bool mVisible = false;
    bool mTopMost = false;
    bool mCapture = false;
    bool mAcceptDrops = false;
    CursorHandle mCursor = 0;
    std::string mTitle;
    // What frames were copied to, and what is on the screen.
    std::vector<std::uint32_t> mSurface;
    std::vector<std::uint32_t> mScreen;
    std::vector<Rect> mPending;
    std::vector<std::vector<Rect>> mPresents;
};

class HeadlessBackend final : public Backend {
public:
    HeadlessBackend();
    ~HeadlessBackend() override;

    std::unique_ptr<Window> CreateWindow(const WindowParams& params) override;
    bool WaitEvent(Event& event, std::int32_t timeoutMs) override;
    void Wake() override;
    void PostQuit() override;
    Point GetPointerPosition() const override { return pointer; }
    std::uint32_t GetButtons() const override { return buttons; }
    std::uint32_t GetModifiers() const override { return modifiers; }
    std::uint32_t GetWindowAt(const Point& screen) const override;
    std::uint32_t GetFocusWindow() const override { return mFocus; }
    std::vector<Rect> GetDisplays() const override { return displays; }
    Rect GetWorkArea() const override;
    std::int32_t GetWindowDpi(std::uint32_t) const override { return dpi; }
    CursorHandle GetCursor(Cursor shape) override;

    // Queues an event. Any thread.
    void Post(const Event& event);
    // The live window of an id; null when none.
    HeadlessWindow* Find(std::uint32_t id) const;
    // Gives the keyboard focus to a window (0: none), with the focus events.
    void SetFocusWindow(std::uint32_t id);
    // The shape of a handle this backend made; false for any other value.
    bool FindCursor(CursorHandle handle, Cursor& shape) const;
    // The window holding the mouse capture, 0 for none.
    std::uint32_t GetCaptureWindow() const { return mCapture; }

    // Set by tests.
    Point pointer;
    std::uint32_t buttons = 0;
    std::uint32_t modifiers = 0;
    std::vector<Rect> displays{{0, 0, 1024, 768}};
    // The desktop's work area; without one the first display.
    std::optional<Rect> workArea;
    std::int32_t dpi = 96;

private:
    friend class HeadlessWindow;
    void Remove(std::uint32_t id);

    mutable std::mutex mLock;
    std::condition_variable mQueued;
    std::deque<Event> mEvents;
    std::map<std::uint32_t, HeadlessWindow*> mWindows;
    std::uint32_t mNextId = 1;
    std::uint32_t mFocus = 0;
    std::uint32_t mCapture = 0;
    // One slot per shape; handles are the slots' addresses.
    std::uint8_t mCursors[kCursorCount] = {};
};

} // namespace ZEK::Platform::Window
