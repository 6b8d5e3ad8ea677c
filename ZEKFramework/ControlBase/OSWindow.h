// The system window that hosts one root window: it answers the root
// window's window services over the window layer (Platform/Window), turns
// the layer's events into the root window's input records, paints through
// the window's renderer and presents the repainted rectangles, tracks the
// pointer capture, hands accepted file drops to the root window, runs a
// modal loop (for a dialog window of its own, or while another program's
// dialog is open over it) and stores the main window's placement ("WP": its
// normal client rectangle and whether it is maximized) in the application's
// settings file.
//
// Windows are reached by their events through a registry of live windows:
// a window is listed from Create until it is destroyed, and the list keeps
// it alive until then. Everything runs on the UI thread except
// InvalidateRect, InvalidateAll and GetClientRect, which any thread may call.
#pragma once

#include "Platform/Window/Window.h"
#include "ZEKFramework/Application/MessageLoop.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Renderer/Renderer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ZEK {

class OSWindow : public IWindowOSServices {
public:
    // The tick that ends an idle wait, so queued work is looked at.
    static constexpr std::int32_t kTickMilliseconds = MessageLoop::kTickMilliseconds;
    // The placement record and its value name.
    static constexpr std::size_t kPlacementSize = 44;
    static constexpr const char* kPlacementName = "WP";
    // Show commands. Restore: a minimized window comes back as it was.
    static constexpr std::int32_t kShowHide = 0;
    static constexpr std::int32_t kShowNormal = 1;
    static constexpr std::int32_t kShowMaximized = 3;
    static constexpr std::int32_t kShowRestore = 9;

    // What the placement record keeps: the client rectangle of the window
    // when it is neither maximized nor minimized, and whether it is
    // maximized.
    struct Placement {
        Platform::Window::Rect normal;
        bool maximized = false;
        bool operator==(const Placement&) const = default;
    };

    explicit OSWindow(Platform::Window::Backend& backend);
    ~OSWindow() override;

    // Makes the (hidden) system window and lists it; a popup or tool tip
    // names its owner. E_FAIL when it exists already or cannot be made.
    ZEKRESULT Create(const Platform::Window::WindowParams& params, OSWindow* owner = nullptr);
    // Makes the window's renderer of a type (with the client rectangle and
    // the window) and attaches it.
    ZEKRESULT InitializeRenderer(std::int32_t rendererType);
    // Stores the renderer, makes the render context and the root window,
    // lists the root window with the application, reports the window and
    // monitor rectangles and starts accepting file drops. E_FAIL without a
    // system window.
    ZEKRESULT AttachRenderer(const ConstRCPtr<LRenderer>& renderer);
    void Show(bool show);
    // Destroys the windows it owns, stores the placement (the main window;
    // a store that fails says why on the debug output), stops accepting drops, takes the root window off the
    // application's list, destroys the system window and unlists this object. Nothing for a destroyed window.
    void Destroy();
    bool IsCreated() const { return mWindow != nullptr; }

    // Where the main window's placement is stored: a settings file and its
    // section (the application name). Empty: not stored.
    void SetPlacementStore(const std::string& settingsPath, const std::string& section);
    // The placement record of a placement.
    static std::array<std::uint8_t, kPlacementSize> MakePlacement(const Placement& placement);
    // The placement of a record; nothing for a record of another size, a
    // malformed one, or one whose rectangle lies off every display.
    static std::optional<Placement> ReadPlacement(std::span<const std::uint8_t> record,
                                                  const std::vector<Platform::Window::Rect>& displays);
    // Puts the window's client area on the stored placement's rectangle and
    // maximizes it when it was; false (nothing changed) when none is stored
    // or it is not usable.
    bool RestorePlacement();

    // One event of this window.
    void HandleEvent(const Platform::Window::Event& event);
    // Paints when something was invalidated.
    void PaintIfNeeded();

    // One turn of a loop just started (MessageLoop::RunSingleTurn): waits up
    // to timeoutMs for an event, hands it and every other queued one to its
    // window, runs the first idle pass (the notification centres and every
    // root window of the application) and paints what was invalidated. False
    // when the application was asked to quit.
    static bool RunEventLoopOnce(Platform::Window::Backend& backend, std::int32_t timeoutMs = kTickMilliseconds);
    // Waits up to timeoutMs for an event and hands it and every other queued
    // one (at most 1000) to its window; quit is set when a Quit event came.
    // Whether any event came.
    static bool DispatchEvents(Platform::Window::Backend& backend, std::int32_t timeoutMs, bool& quit);
    // Paints every window of the backend that has something invalidated.
    static void PaintWindows(Platform::Window::Backend& backend);
    // The listed window of an id of a backend; null when none.
    static OSWindow* Find(const Platform::Window::Backend& backend, std::uint32_t id);

    // A wheel delta added to an axis remainder: the direction of the record
    // to send (0 down, 1 up, 2 left, 3 right), or -1 when less than a notch
    // has gathered. The remainder keeps what is left below a notch.
    static std::int32_t AccumulateWheel(std::int32_t& remainder, std::int32_t delta, bool horizontal);

    Platform::Window::Window* GetPlatformWindow() const { return mWindow.get(); }
    const ConstRCPtr<LRootWindow>& GetRootWindow() const { return mRootWindow; }
    const RCPtr<LRenderContextInfo>& GetRenderContext() const { return mRenderContext; }
    // The capture that decides where releases go: taken by a press, given
    // up when the pointer is off the window with no button down, or the
    // focus goes. The system's pointer grab behind it is held only while a
    // button is down.
    bool HoldsCapture() const { return mCaptureHeld; }

    // Window services.
    ZEKRESULT SetTitle(const WString& title) override;
    ZEKRESULT InvalidateAll() override;
    ZEKRESULT InvalidateRect(const RectT<std::int32_t>& rect) override;
    ZEKRESULT GetClientRect(RectT<std::int32_t>& out) const override;
    PointT<std::int32_t> ScreenToClient(const PointT<std::int32_t>& point) const override;
    PointT<std::int32_t> ClientToScreen(const PointT<std::int32_t>& point) const override;
    ZEKRESULT SetClientRect(const RectT<std::int32_t>& rect) override;
    // A new size for the client area, which stays where it is placed.
    ZEKRESULT SetClientSize(std::int32_t width, std::int32_t height);
    bool ShowWindow(std::int32_t command) override;
    ZEKRESULT Redraw() override;
    ZEKRESULT BringToTop() override;
    ZEKRESULT BringToTopKeepingFocus() override;
    ZEKRESULT SetTopMost(bool topMost) override;
    bool IsShown() const override;
    ZEKRESULT EndModal(std::int32_t result) override;
    std::int32_t RunModal() override;
    ZEKRESULT RunModalUntil(const std::function<bool()>& done, int otherProcess = 0) override;
    bool IsModal() const override { return mModal; }
    bool IsActive() const override;
    bool HasFocus() const override;
    ZEKRESULT SetFocus() override;
    CursorHandle SetCursor(CursorHandle cursor) override;
    PointT<std::int32_t> GetPointerPosition() override;
    std::uint32_t GetButtonState() override;
    WindowHandle GetWindowHandle() const override;
    WindowHandle GetParentWindowHandle() const override;
    std::uint64_t GetSystemWindowId() const override;
    ZEKRESULT GetDpi(std::uint32_t& dpiX, std::uint32_t& dpiY) const override;

private:
    void OnButton(const Platform::Window::Event& event, bool down);
    void OnPointerMove(const Platform::Window::Event& event);
    void OnWheel(const Platform::Window::Event& event);
    void OnKey(const Platform::Window::Event& event);
    void OnText(const Platform::Window::Event& event);
    void OnFocus(bool in);
    void OnResize(std::int32_t width, std::int32_t height);
    void OnMove();
    void OnClose();
    void OnDrop(const Platform::Window::Event& event);
    void OnDisplayChanged();
    // Runs loop turns while keepGoing answers true (asked before each);
    // false when the loop was asked to quit, which is posted again for the
    // loop outside.
    bool RunNestedLoop(const std::function<bool()>& keepGoing);
    void Paint();
    // Takes the system's pointer grab (a press), and lets it go; the
    // capture stays.
    void TakeGrab();
    void ReleaseGrab();
    // Gives the capture and the grab up; the root window then hears that it
    // lost it.
    void ReleaseCapture();
    // Whether this window hosts the application's first root window.
    bool IsFirstRootWindow() const;
    // Whether a screen point lies on the window's decoration.
    bool IsOverNonClient(const PointT<std::int32_t>& screen) const;
    void ReportMonitor();
    // The listed owner window; null when none or gone.
    OSWindow* GetOwner() const;
    // Raises the window that runs modally over this one (the root window's
    // modal child, or the one modal over that) and gives it the keyboard
    // focus; false when there is none.
    bool ActivateModalChild();
    void StorePlacement();
    // Passes the root control's size limits to the window as the client
    // sizes the user may size it to.
    void UpdateSizeLimits();
    // Asks the loop to paint; may run on any thread.
    void RequestPaint(const RectT<std::int32_t>& rect);

    Platform::Window::Backend& mBackend;
    std::unique_ptr<Platform::Window::Window> mWindow;
    std::uint32_t mId = 0;
    // The id of the window a popup or tool tip belongs to; 0 for none.
    std::uint32_t mOwnerId = 0;
    ConstRCPtr<LRootWindow> mRootWindow;
    ConstRCPtr<LRenderer> mRenderer;
    RCPtr<LRenderContextInfo> mRenderContext;
    PointT<std::int32_t> mPointer;
    std::uint32_t mButtons = 0;
    std::int32_t mPressCount = 0;
    std::int32_t mWheelRemainder[2] = {0, 0};
    bool mCaptureHeld = false;
    bool mGrabbed = false;
    bool mModal = false;
    bool mModalContinue = false;
    std::int32_t mModalResult = 0;
    // The process whose windows RunModalUntil keeps above this one; 0: none.
    int mModalProcess = 0;
    bool mEnabled = true;
    bool mOffScreen = false;
    bool mFocused = false;
    CursorHandle mCursor = 0;
    std::uint32_t mDpi = 0;
    std::string mPlacementPath;
    std::string mPlacementSection;

    // Shared with other threads: the client size and the pending update.
    mutable std::mutex mLock;
    std::int32_t mClientWidth = 0;
    std::int32_t mClientHeight = 0;
    bool mPaintPending = false;
    bool mUpdateValid = false;
    RectT<std::int32_t> mUpdate;
};

using OSWindowRCPtr = RCPtr<OSWindow>;

} // namespace ZEK
