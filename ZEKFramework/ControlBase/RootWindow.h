// The root of one window's control tree. It sits between the system window,
// which hands it input records and paint requests through plain calls, and
// the controls, which it drives through their input interface. It owns the
// root control and tracks which control is under the pointer (hover), which
// holds the pointer capture, which has the keyboard focus and which shows
// its tool tip. It collects the invalid region under a lock, paints the tree
// with the unclipped controls above it, and runs the window's idle work:
// queued notifications (hot-key commands posted to the window), deferred
// layouts and a requested close.
//
// Everything runs on the UI thread except InvalidateRect, which any thread
// may call.
#pragma once

#include "ZEKFramework/Notification/NotificationDistributor.h"
#include "ZEKFramework/Notification/NotificationQueue.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Threading/Mutex.h"
#include "ZEKFramework/Utilities/Point.h"
#include "ZEKFramework/Utilities/Rect.h"
#include "ZEKFramework/Utilities/RectList.h"
#include "ZEKFramework/Utilities/Storage/RCPtrQueue.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ZEK {

class LControl;
class LGlobalHotKeyManager;
class LKeyParam;
class LRenderer;

// What a root window asks of its system window. Every operation has a body
// that answers as a window that does not exist (E_FAIL, 0, false), so a test
// double overrides only what it plays.
class IWindowOSServices : public virtual LRefCountedObject {
public:
    // Opaque handles of the window layer; 0 is none.
    using WindowHandle = std::uintptr_t;
    // 0 stands for the application cursor "UI_CURSOR_ARROW".
    using CursorHandle = std::uintptr_t;

    ~IWindowOSServices() override = default;

    virtual ZEKRESULT SetTitle(const WString&) { return E_FAIL; }
    virtual ZEKRESULT InvalidateAll() { return E_FAIL; }
    // Marks x, y, width, height of the client area for repainting (no erase).
    virtual ZEKRESULT InvalidateRect(const RectT<std::int32_t>&) { return E_FAIL; }
    // The client area (x, y, width, height); out is left untouched when the
    // window's rectangle is inverted.
    virtual ZEKRESULT GetClientRect(RectT<std::int32_t>&) const { return E_FAIL; }
    virtual PointT<std::int32_t> ScreenToClient(const PointT<std::int32_t>& point) const { return point; }
    virtual PointT<std::int32_t> ClientToScreen(const PointT<std::int32_t>& point) const { return point; }
    // Moves and sizes the client area to a rectangle in screen coordinates.
    virtual ZEKRESULT SetClientRect(const RectT<std::int32_t>&) { return E_FAIL; }
    // Whether the window was visible before.
    virtual bool ShowWindow(std::int32_t) { return false; }
    virtual ZEKRESULT Redraw() { return E_FAIL; }
    virtual ZEKRESULT BringToTop() { return E_FAIL; }
    // Puts the window above the program's other windows, the keyboard focus
    // staying where it is.
    virtual ZEKRESULT BringToTopKeepingFocus() { return E_FAIL; }
    virtual ZEKRESULT SetTopMost(bool) { return E_FAIL; }
    // Whether the window is shown on the screen.
    virtual bool IsShown() const { return false; }
    // Ends the window's modal loop with result, or closes the window when
    // none runs.
    virtual ZEKRESULT EndModal(std::int32_t) { return E_FAIL; }
    // Shows the window and runs the message loop with its owner refusing
    // input until EndModal: its result, the window destroyed and the owner
    // raised (with the focus the window had). -1 when the run ended
    // otherwise: the window went (with its owner), the application is
    // exiting or the loop was asked to quit (the request stays for the loop
    // outside); the window, if still there, stays.
    virtual std::int32_t RunModal() { return -1; }
    // Runs the message loop until done answers true (it is asked before
    // each turn), with this window refusing input meanwhile: pointer,
    // wheel, keys, characters and drops are dropped, not kept for later,
    // and a capture held ends; painting, the tick, posted notifications and
    // the window manager's requests go on. 0 when done ended it; E_ABORT
    // when the loop was asked to quit (the request stays for the loop
    // outside), the application is exiting (then done is not asked again)
    // or the window went away; E_NOTIMPL where no loop runs. The windows of
    // otherProcess (a dialog program started for this window; 0: none) are
    // kept above this one, and a press on this window brings them to the
    // front.
    virtual ZEKRESULT RunModalUntil(const std::function<bool()>&, int /*otherProcess*/ = 0) { return E_NOTIMPL; }
    virtual bool IsModal() const { return false; }
    virtual bool IsActive() const { return false; }
    // Whether the window holds the keyboard focus, and takes it.
    virtual bool HasFocus() const { return false; }
    virtual ZEKRESULT SetFocus() { return E_FAIL; }
    // Shows cursor; returns the one shown before.
    virtual CursorHandle SetCursor(CursorHandle) { return 0; }
    // The pointer in client coordinates.
    virtual PointT<std::int32_t> GetPointerPosition() { return PointT<std::int32_t>(); }
    // Mouse buttons down: 1 left, 2 middle, 4 right.
    virtual std::uint32_t GetButtonState() { return 0; }
    virtual WindowHandle GetWindowHandle() const { return 0; }
    virtual WindowHandle GetParentWindowHandle() const { return 0; }
    // The display server's own id of the window, by which another program
    // ties a window of its own to it; 0 for none.
    virtual std::uint64_t GetSystemWindowId() const { return 0; }
    // The text caret (show, show, rectangle in client coordinates).
    virtual void SetCaretRect(bool, bool, const RectT<std::int32_t>&) {}
    // The effective DPI of the monitor that holds the window.
    virtual ZEKRESULT GetDpi(std::uint32_t&, std::uint32_t&) const { return E_FAIL; }
};

using WindowOSServicesRCPtr = RCPtr<IWindowOSServices>;
using ConstWindowOSServicesRCPtr = ConstRCPtr<IWindowOSServices>;

class LRootWindow : public LNotificationDistributor {
public:
    static constexpr std::uint32_t kDefaultDpi = 96;

    // Modifier flags of input records (pointer records carry only Ctrl,
    // Shift and Alt).
    static constexpr std::uint32_t kModifierCtrl = 0x001;
    static constexpr std::uint32_t kModifierShift = 0x008;
    static constexpr std::uint32_t kModifierAlt = 0x040;

    // Kinds of button records.
    static constexpr std::int32_t kButtonPress = 0;
    static constexpr std::int32_t kButtonRelease = 1;
    static constexpr std::int32_t kButtonDoubleClick = 2;

    // Pointers whose pressed buttons are recorded (index 0 is the mouse).
    static constexpr std::int32_t kRecordedPointers = 10;

    // Window rectangle 0, 0, 1024, 768 until the window reports its own; a
    // hot-key manager posting to the window's own notification queue.
    explicit LRootWindow(const ConstRCPtr<LRenderer>& renderer = nullptr,
                         const ConstRCPtr<IWindowOSServices>& services = nullptr);
    explicit LRootWindow(const ConstRCPtr<IWindowOSServices>& services);
    LRootWindow(const LRootWindow&) = delete;
    LRootWindow& operator=(const LRootWindow&) = delete;
    ~LRootWindow() override;

    // A root window whose notification queue delivers to the window itself
    // (the queue's link back counts as an internal reference, so the last
    // outside reference tears the window down).
    static ConstRCPtr<LRootWindow> Create(const ConstRCPtr<IWindowOSServices>& services = nullptr);
    static ConstRCPtr<LRootWindow> Create(const ConstRCPtr<LRenderer>& renderer,
                                          const ConstRCPtr<IWindowOSServices>& services);

    // Null without a system window, and once released. UI thread.
    const ConstRCPtr<IWindowOSServices>& GetWindowServices() const { return mServices; }
    // Attaches the notification queue to the window (Create does it); E_FAIL
    // when attached already or released.
    ZEKRESULT AttachNotificationQueue();
    const ConstRCPtr<LRenderer>& GetRenderer() const { return mRenderer; }

    // The stored window rectangle: x, y the screen position of the client
    // origin, width and height the client size.
    const RectT<std::int32_t>& GetClientRect() const { return mClientRect; }
    void SetClientRect(const RectT<std::int32_t>& rect);

    // The display DPI of the window: read once from the services (a value
    // they cannot tell counts as 96), 96 x 96 without services.
    void GetDpi(std::uint32_t& dpiX, std::uint32_t& dpiY) const;
    std::uint32_t GetCachedDpiX() const { return mDpiX; }
    std::uint32_t GetCachedDpiY() const { return mDpiY; }
    // (DPI x + DPI y) / 192.
    float GetScaleFactor() const;

    // The window's caption; the root control's label text, which also
    // becomes the system window's title.
    const WString& GetCaption() const { return mCaption; }
    void SetCaption(const WString& caption);

    // The deepest control under point (window coordinates), null when none;
    // local receives the point in its coordinates. trackHover makes it the
    // hover control (also when none is hit).
    virtual RCPtr<LControl> HitTest(const PointLong& point, PointLong& local, bool trackHover);

    // Input records of the system window, dropped while the window is not
    // active; a pointer move there still sets the hover control (and so the
    // tool tip) when no control holds the capture.
    void OnPointerMove(const PointLong& point, std::uint32_t modifiers, std::int32_t pointerIndex);
    void OnMouseButton(std::int32_t kind, std::int32_t button, std::uint32_t modifiers, const PointLong& point,
                       std::int32_t pointerIndex);
    // Direction 0 down, 1 up, 2 left, 3 right.
    void OnMouseWheel(const PointLong& point, std::uint32_t modifiers, std::int32_t direction);
    // Hides the tool tip and hands the key to the focus control; dropped
    // without one.
    void OnKey(const RCPtr<LKeyParam>& key);

    // Ctrl 0x001, Shift 0x008 and Alt 0x040, from the application's key state.
    std::uint32_t GetModifierState() const;
    // Mouse buttons down (1 left, 2 middle, 4 right); 0 without services.
    std::uint32_t QueryInputState() const;
    // Buttons recorded down for a pointer index; 0 past the recorded ones.
    std::uint32_t GetPressedButtons(std::int32_t pointerIndex) const;
    // The pointer in client coordinates; (0, 0) without services.
    PointLong GetPointerPosition() const;
    // The client size (1024 x 768 until the window reported one).
    PointLong GetClientSize();
    // The client rectangle refreshed from the services.
    RectT<std::int32_t> GetScreenClientRect();

    // Hover, capture and focus.
    ZEKRESULT SetHoverControl(const ConstRCPtr<LControl>& control);
    const ConstRCPtr<LControl>& GetHoverControl() const { return mHoverControl; }
    // E_INVALIDARG for null; the previous capture control gets EndCapture.
    ZEKRESULT SetCaptureControl(const ConstRCPtr<LControl>& control);
    ZEKRESULT ReleaseCaptureControl();
    const ConstRCPtr<LControl>& GetCaptureControl() const { return mCaptureControl; }
    // The system window lost the pointer capture.
    void OnCaptureLost();
    void SetFocusControl(const ConstRCPtr<LControl>& control);
    const ConstRCPtr<LControl>& GetFocusControl() const { return mFocusControl; }
    const ConstRCPtr<LControl>& GetSavedFocusControl() const { return mSavedFocusControl; }
    // The focus control is remembered and cleared.
    void SuspendFocus(const ConstRCPtr<LControl>& control);
    // The window has the keyboard focus again: the saved focus control takes
    // it back; when there is none or it can no longer take it (hidden or
    // disabled meanwhile), the root control's RequestFocus places it.
    void RestoreFocus();
    void ResetFocus();
    // Tab past the last control of the window: the focus moves to the next
    // (Shift: previous) root window of the application.
    void FocusNextRootWindow(const ConstRCPtr<LKeyParam>& key);
    const ConstRCPtr<LControl>& GetToolTipControl() const { return mToolTipControl; }

    // Adds a rectangle (x, y, width, height, window coordinates), cut to the
    // client area, to the invalid region and asks the window to repaint it.
    // Any thread: the stored window rectangle is only read here.
    void InvalidateRect(const RectT<std::int32_t>& rect);
    // Hands the invalid region out and empties it.
    RectList TakeInvalidRegion();
    void TakeInvalidRegion(RectList& out);
    // The next paint first invalidates the whole window.
    void SetRepaintAll() { mRepaintAll = true; }
    // How many times the invalid region was taken: a request counted before
    // a take may already be painted.
    std::uint64_t GetRegionTakeCount() const { return mRegionTakes.load(std::memory_order_acquire); }
    // Paints the tree where region says (between the renderer's frame start
    // and finish).
    void Paint(const RectList& region);

    // Deferred layouts: appended unless the control is the last entry
    // already; returns the list length, E_INVALIDARG for null.
    ZEKRESULT AddPendingLayout(const ConstRCPtr<LControl>& control);
    std::int32_t ProcessPendingLayouts(std::int32_t maximum);
    std::uint32_t GetPendingLayoutCount() const { return static_cast<std::uint32_t>(mPendingLayouts.size()); }

    // The window's idle pass: queued keys, queued notifications (with
    // "NID_IDLE" on a first pass), pending layouts, a requested close. True
    // when more work remains.
    bool ProcessIdle(bool firstPass);
    // The next idle pass closes the window with result; E_FAIL without services.
    ZEKRESULT RequestClose(std::int32_t result);
    bool IsClosePending() const { return mClosePending; }
    // Ends a dialog with 2, else requests a close with 0.
    void Close();

    // The root control.
    ZEKRESULT SetRootControl(const ConstRCPtr<LControl>& control);
    // Creates the root control named name through the application's control
    // factory; an empty name (or one the factory does not know) leaves the
    // window without root control.
    ZEKRESULT CreateRootControl(const WString& name);
    const ConstRCPtr<LControl>& GetRootControl() const { return mRootControl; }

    // The size the root control's layout allows for a proposed client size;
    // 1 when it changed.
    ZEKRESULT ConstrainClientSize(PointT<std::int32_t>& size);
    void ResizeRootControl(const PointT<std::int32_t>& size);
    void RefreshClientArea();
    void SetModalChild(const ConstRCPtr<LRootWindow>& child);
    const ConstRCPtr<LRootWindow>& GetModalChild() const { return mModalChild; }
    void SetWindowRect(const RectT<std::int32_t>& rect);
    // The previous cursor; 0 without services.
    IWindowOSServices::CursorHandle SetCursor(IWindowOSServices::CursorHandle cursor);
    void SetCaretRect(bool show, const ConstRCPtr<LControl>& control, const RectT<std::int32_t>& rect);
    void OnDpiChanged(std::uint32_t dpiX, std::uint32_t dpiY);
    ZEKRESULT UpdateMonitorRect(const RectT<std::int32_t>& windowRect, const RectT<std::int32_t>& monitorRect);
    const RectT<std::int32_t>& GetMonitorRect() const { return mMonitorRect; }
    ConstRCPtr<LRootWindow> GetOwnerRootWindow() const;

    // Files dragged over the window. DragOverAt: whether the control under
    // point takes them (false over no control).
    void SetDroppedFiles(const WStringArray& files);
    bool DragOverAt(const PointLong& point);
    std::int32_t DropFiles();
    void EndDrag();

    // The hot keys of the window ("GHK" entries of the root control's string
    // table); bound commands are posted to the window's notification queue.
    const ConstRCPtr<LGlobalHotKeyManager>& GetHotKeyManager() const { return mHotKeys; }
    // The queue that delivers posted notifications with the window as
    // distributor at the next idle pass.
    const RCPtr<LNotificationQueue>& GetNotificationQueue() const { return mQueue; }

    ZEKRESULT ReleaseCircularReferences() override;

private:
    void PaintTree(const RCPtr<LControl>& control, const RectList& region, bool deferred);
    void HideToolTip();
    bool IsInputActive() const;
    // point (window coordinates) in control's coordinates.
    static PointLong RelativeTo(const ConstRCPtr<LControl>& control, const PointLong& point);
    // Copies the stored client size to mPublishedSize.
    void PublishSize();
    void HandKeyToFocus(const RCPtr<LKeyParam>& key);

    ConstRCPtr<LRenderer> mRenderer;
    // Written on the UI thread under mInvalidLock; InvalidateRect reads it
    // under the lock from any thread.
    ConstRCPtr<IWindowOSServices> mServices;
    RectT<std::int32_t> mClientRect;
    // The stored client size (width in the high half, height in the low) for
    // InvalidateRect on other threads, when the services cannot tell it.
    std::atomic<std::uint64_t> mPublishedSize{0};
    ConstRCPtr<LControl> mRootControl;
    Mutex mInvalidLock;
    RectList mInvalidRegion;
    std::atomic<std::uint64_t> mRegionTakes{0};
    bool mRepaintAll = false;
    std::uint32_t mDoubleClickBits = 0;
    RCPtr<LNotificationQueue> mQueue;
    ConstRCPtr<LGlobalHotKeyManager> mHotKeys;
    ConstRCPtr<LControl> mFocusControl;
    ConstRCPtr<LControl> mSavedFocusControl;
    ConstRCPtr<LControl> mHoverControl;
    ConstRCPtr<LControl> mDropTargetControl;
    ConstRCPtr<LControl> mToolTipControl;
    ConstRCPtr<LControl> mCaptureControl;
    bool mClosePending = false;
    std::int32_t mCloseResult = 0;
    // The queued keys (a ring of 256 with its own lock), kept out of this
    // header so that it does not need the key parameter's definition.
    struct KeyQueue;
    std::unique_ptr<KeyQueue> mKeyQueue;
    std::uint32_t mPressedButtons[kRecordedPointers] = {};
    WStringArray mDroppedFiles;
    bool mDropAccepted = false;
    ConstRCPtr<LRootWindow> mModalChild;
    RectT<std::int32_t> mMonitorRect;
    mutable std::uint32_t mDpiX = 0;
    mutable std::uint32_t mDpiY = 0;
    std::vector<RCPtr<LControl>> mPendingLayouts;
    std::vector<RCPtr<LControl>> mDeferred;
    WString mCaption;
    // The internal references counted now: the queue's link back, and the
    // root control's link to this window.
    bool mQueueAttached = false;
    bool mRootControlCounted = false;
};

using RootWindowRCPtr = RCPtr<LRootWindow>;
using ConstRootWindowRCPtr = ConstRCPtr<LRootWindow>;

} // namespace ZEK
