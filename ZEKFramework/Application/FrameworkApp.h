// The application object: one per process, reachable through
// LFrameworkApp::GetApplication from its construction to its destruction. It
// holds the control factory, the list of root windows (the first is the main
// window) and the application's hot-key manager, and gives controls the
// application clock, the key state and the pointer position. While it exists
// it answers the renderer services (measurement renderer and time) for fonts,
// text layout and the renderers.
//
// Whether a root window's system window is active and the pointer in it come
// from the root window's window services. What only the window layer can
// tell beyond them (a root window's renderer, the keyboard, the mouse buttons
// and the system pointer) comes through virtual operations whose answers here
// say that nothing is known; the window layer's application overrides them,
// and so do test doubles. The clock reads the system's millisecond tick and
// is virtual for the same reason.
#pragma once

#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Notification/NotificationDistributor.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Renderer/RendererServices.h"
#include "ZEKFramework/System/GlobalHotKeyManager.h"
#include "ZEKFramework/Utilities/Point.h"
#include "ZEKFramework/Utilities/Rect.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace ZEK {

class LClipboard;
class LMeasurementRenderer;
class LStringTable;

class LFrameworkApp : public LNotificationClient {
public:
    // The command of the exit key and the key itself.
    static constexpr const WChar* kExitCommand = u"NID_APP_EXIT_REQ";
    static constexpr const WChar* kExitKey = u"Alt+VKEY_F4";

    // Becomes the application of the process and makes the hot-key manager,
    // which posts to the default notification centre. Throws a runtime error
    // while another application object exists.
    explicit LFrameworkApp(const ConstRCPtr<LControlFactory>& controlFactory);
    LFrameworkApp(const LFrameworkApp&) = delete;
    LFrameworkApp& operator=(const LFrameworkApp&) = delete;
    // Stops answering the renderer services and stops being the application.
    ~LFrameworkApp() override;

    // The application of the process; null when there is none.
    static LFrameworkApp* GetApplication();

    // May be null.
    const ConstRCPtr<LControlFactory>& GetControlFactory() const { return mControlFactoryRCPtr; }

    // Hot keys. The manager posts to the default notification centre's queue.
    const ConstRCPtr<LGlobalHotKeyManager>& GetHotKeyManager() const { return mHotKeyManagerRCPtr; }
    // Binds the "GHK." entries of table (the application's string table at
    // start-up); a key bound already keeps its command. E_INVALIDARG without
    // a table.
    ZEKRESULT AddHotKeyTable(const ConstRCPtr<LStringTable>& table);
    // Binds kExitKey to kExitCommand when no command has that key yet: 0 when
    // bound, 1 when the key was taken (it keeps its command and the exit key
    // then does not close the application).
    ZEKRESULT BindExitKey();

    // The clipboard service, made with the application.
    const ConstRCPtr<LClipboard>& GetClipboard() const { return mClipboardRCPtr; }

    // The command line a second start of the program handed over: 0, the
    // text is ignored here.
    virtual ZEKRESULT OnCommandLine(const WString& commandLine);
    // Queues a handed-over command line; any thread (the hand-over channel's
    // listener) may call it.
    void PostCommandLine(std::u16string commandLine);
    // Hands every queued command line to OnCommandLine, in the order queued;
    // the event loop calls it on the user-interface thread. The number handed.
    std::size_t DeliverCommandLines();

    // Shows a message to the user (text, caption, flags of the message-box
    // kind); the window layer's application overrides it. Here the text goes
    // to the debug output and the answer is 0.
    virtual std::int32_t ShowMessageBox(const WString& text, const WString& caption, std::uint32_t flags);

    // The application clock in milliseconds: the system's millisecond tick,
    // a 32-bit count that wraps.
    virtual std::uint32_t GetTimeInMilliseconds() const;
    // The application clock in seconds: 0 at the first call, then the
    // milliseconds elapsed from call to call added up, so the clock's wrap
    // does not show.
    double GetTimeInSeconds();

    // The key state of a virtual key: 0 with whether it is down and, for a
    // lock key, whether it is toggled on; E_FAIL with both false while the
    // keyboard cannot be asked.
    virtual ZEKRESULT GetKeyState(std::uint8_t virtualKey, bool& down, bool& toggled) const;

    // The mouse buttons down (1 left, 2 middle, 4 right) as the system
    // tells them; asked for a root window that is not active. 0 here.
    virtual std::uint32_t GetMouseButtonState() const;

    // A root window's system window moved to another monitor (previous and
    // current monitor rectangles); 0, doing nothing.
    virtual ZEKRESULT OnMonitorChanged(const ConstRCPtr<LRootWindow>& rootWindow, const RectLong& previous,
                                       const RectLong& current);

    // The cursor registered under id ("UI_CURSOR_ARROW", "UI_CURSOR_DROP_MOVE",
    // "UI_CURSOR_NO_DROP", "UI_CURSOR_WAIT"); 0, the arrow, here: the window
    // layer's application answers with its cursors.
    virtual IWindowOSServices::CursorHandle GetApplicationCursor(const WString& id) const;

    // A tool tip of rootWindow became visible at rect (root-window
    // coordinates), and went away again. The tip is a control of the
    // window's tree and paints there; a window layer that shows tips in a
    // window of their own does it here, and such a window never takes the
    // keyboard focus or the pointer capture from rootWindow. Nothing here.
    virtual void OnToolTipShown(const ConstRCPtr<LRootWindow>& rootWindow, const ConstRCPtr<LControl>& toolTip,
                                const RectLong& rect);
    virtual void OnToolTipHidden(const ConstRCPtr<LRootWindow>& rootWindow, const ConstRCPtr<LControl>& toolTip);

    // Root windows in the order added; the first is the main window.
    // AddRootWindow: the window's index, also when it was listed already;
    // E_INVALIDARG for null.
    std::int32_t AddRootWindow(const ConstRCPtr<LRootWindow>& rootWindow);
    // The number of windows left, or E_INVALIDARG (nothing changes) when the
    // window is not listed.
    std::int32_t RemoveRootWindow(const ConstRCPtr<LRootWindow>& rootWindow);
    std::uint32_t GetRootWindowCount() const { return static_cast<std::uint32_t>(mRootWindows.size()); }
    // The window at index; null outside the list.
    ConstRCPtr<LRootWindow> GetRootWindowAt(std::uint32_t index) const;
    // The last window of the list, searching from its end, whose system
    // window is the active one; null when none is.
    ConstRCPtr<LRootWindow> GetActiveRootWindow() const;

    // The pointer in screen coordinates: the active root window's pointer
    // position taken to the screen by its window services (as it is when it
    // has none), else the system pointer position. 0, or E_FAIL with point
    // untouched when the system pointer cannot be asked.
    ZEKRESULT GetPointerScreenPosition(PointLong& point) const;

    // The renderer of the first root window; null without root windows.
    ConstRCPtr<LMeasurementRenderer> GetMeasurementRenderer() const;

protected:
    // Whether the system window of rootWindow is the active window: its
    // window services' answer; false without services.
    virtual bool IsRootWindowActive(const LRootWindow& rootWindow) const;
    // The pointer's last position in rootWindow's client area, from its
    // window services; (0, 0) without services.
    virtual PointLong GetRootWindowPointerPosition(const LRootWindow& rootWindow) const;
    // The renderer that paints rootWindow; null.
    virtual ConstRCPtr<LMeasurementRenderer> GetRootWindowRenderer(const LRootWindow& rootWindow) const;
    // The system pointer in screen coordinates: 0, or E_FAIL when it cannot
    // be asked, as here.
    virtual ZEKRESULT GetSystemPointerPosition(PointLong& point) const;

private:
    // Answers the renderer services from this application.
    class RendererServicesProvider final : public RendererServices::IProvider {
    public:
        explicit RendererServicesProvider(const LFrameworkApp& application) : mApplication(application) {}
        ConstRCPtr<LMeasurementRenderer> GetMeasurementRenderer() const override;
        std::uint32_t GetTime() const override;

    private:
        const LFrameworkApp& mApplication;
    };

    ConstRCPtr<LControlFactory> mControlFactoryRCPtr;
    std::vector<ConstRCPtr<LRootWindow>> mRootWindows;
    ConstRCPtr<LGlobalHotKeyManager> mHotKeyManagerRCPtr;
    ConstRCPtr<LClipboard> mClipboardRCPtr;
    std::mutex mCommandLinesLock;
    std::deque<std::u16string> mCommandLines;
    // The seconds clock: whether it has started, the millisecond count at its
    // previous reading and the milliseconds counted since its start.
    bool mClockStarted = false;
    std::uint32_t mPreviousMilliseconds = 0;
    std::uint64_t mElapsedMilliseconds = 0;
    RendererServicesProvider mRendererServicesProvider;
};

using FrameworkAppRCPtr = RCPtr<LFrameworkApp>;
using ConstFrameworkAppRCPtr = ConstRCPtr<LFrameworkApp>;

} // namespace ZEK
