// What controls, the control factory, the root windows and the skin model
// read of the running application, as one interface that the application
// object implements: its control factory, root windows, hot keys, clipboard,
// string table, clock, key and pointer state, cursors, status text, message
// box, its loaded description and default font, and the renderer services it
// extends. One instance is installed at a time (the application object
// installs itself while it lives; tests and tools may install their own or
// none); it is installed where the renderer services are read, so both are
// answered by the same object.
//
// Without installed services the answers below give what an absent
// application means: no description but the one a control factory loaded
// last, no default font, a clock standing at 0.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Renderer/RendererServices.h"
#include "ZEKFramework/Utilities/Point.h"
#include "ZEKFramework/Utilities/Rect.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LApplicationDescriptor;
class LClipboard;
class LControl;
class LControlFactory;
class LGlobalHotKeyManager;
class LRootWindow;
class LStringTable;

class IApplicationServices : public IRendererServices {
public:
    // The control factory; may be null.
    virtual const ConstRCPtr<LControlFactory>& GetControlFactory() const = 0;
    // The loaded application description: the control factory's; null
    // without one.
    virtual ConstRCPtr<LApplicationDescriptor> GetApplicationDescriptor() const = 0;
    // The application's default font: family, size in points, style bits
    // (1 bold, 2 italic, 4 underline, 8 strike-out); E_FAIL, outputs
    // untouched, when it has none.
    virtual ZEKRESULT GetDefaultFont(WString& family, float& size, std::int32_t& style) const = 0;
    // The framework's built-in texts.
    virtual const ConstRCPtr<LStringTable>& GetFrameworkStringTable() const = 0;
    // The application's hot keys; may be null.
    virtual const ConstRCPtr<LGlobalHotKeyManager>& GetHotKeyManager() const = 0;
    // The clipboard service; may be null.
    virtual const ConstRCPtr<LClipboard>& GetClipboard() const = 0;

    // Root windows in the order added; the first is the main window. The
    // window at index is null outside the list.
    virtual std::uint32_t GetRootWindowCount() const = 0;
    virtual ConstRCPtr<LRootWindow> GetRootWindowAt(std::uint32_t index) const = 0;
    // The last window of the list whose system window is the active one;
    // null when none is.
    virtual ConstRCPtr<LRootWindow> GetActiveRootWindow() const = 0;
    // A root window's system window moved to another monitor (previous and
    // current monitor rectangles).
    virtual ZEKRESULT OnMonitorChanged(const ConstRCPtr<LRootWindow>& rootWindow, const RectLong& previous,
                                       const RectLong& current) = 0;
    // A tool tip of rootWindow became visible at rect (root-window
    // coordinates), and went away again.
    virtual void OnToolTipShown(const ConstRCPtr<LRootWindow>& rootWindow, const ConstRCPtr<LControl>& toolTip,
                                const RectLong& rect) = 0;
    virtual void OnToolTipHidden(const ConstRCPtr<LRootWindow>& rootWindow, const ConstRCPtr<LControl>& toolTip) = 0;
    // Tips in windows of their own. GetToolTipArea: where a tip by the
    // screen point may lie (screen coordinates); E_FAIL where tips have no
    // windows of their own (the default), and a tip then shows inside its
    // window. ShowToolTipWindow: shows what toolTip shows in a window of its
    // own at rect (screen coordinates), in front of every window, taking
    // neither the keyboard focus nor the pointer and raising no window;
    // whether it shows (false by default). HideToolTipWindow closes the
    // window of toolTip; nothing for a tip without one.
    virtual ZEKRESULT GetToolTipArea(const PointLong& /*screenPoint*/, RectLong& /*area*/) const { return E_FAIL; }
    virtual bool ShowToolTipWindow(const ConstRCPtr<LRootWindow>& /*rootWindow*/,
                                   const ConstRCPtr<LControl>& /*toolTip*/, const RectLong& /*rect*/)
    {
        return false;
    }
    virtual void HideToolTipWindow(const ConstRCPtr<LControl>& /*toolTip*/) {}

    // The application clock: milliseconds (a 32-bit count that wraps) and
    // seconds (0 at the first call, then the milliseconds elapsed from call
    // to call added up).
    virtual std::uint32_t GetTimeInMilliseconds() const = 0;
    virtual double GetTimeInSeconds() = 0;

    // The key state of a virtual key: 0 with whether it is down and, for a
    // lock key, toggled on; E_FAIL with both false while the keyboard cannot
    // be asked.
    virtual ZEKRESULT GetKeyState(std::uint8_t virtualKey, bool& down, bool& toggled) const = 0;
    // The mouse buttons down (1 left, 2 middle, 4 right) as the system tells
    // them.
    virtual std::uint32_t GetMouseButtonState() const = 0;
    // The pointer in screen coordinates: 0, or E_FAIL with point untouched
    // when it cannot be told.
    virtual ZEKRESULT GetPointerScreenPosition(PointLong& point) const = 0;
    // Moves the system pointer: 0, or E_FAIL when it cannot be moved.
    virtual ZEKRESULT SetCursorPos(std::int32_t x, std::int32_t y) = 0;
    // The cursor handle (a window services' cursor handle) registered under
    // a cursor id.
    virtual std::uintptr_t GetApplicationCursor(const WString& id) const = 0;

    // Shows text in the status bar at once (now) or on its window's next idle
    // pass, and puts its own default text back: E_FAIL without a status bar.
    virtual ZEKRESULT ShowStatusText(const WString& text, bool now) = 0;
    virtual ZEKRESULT RestoreStatusText(bool now) = 0;
    // Shows a message to the user (text, caption, message-box flags): the
    // user's answer.
    virtual std::int32_t ShowMessageBox(const WString& text, const WString& caption, std::uint32_t flags) = 0;
    // Whether the application has accepted a request to exit; stays so.
    virtual bool IsExiting() const = 0;
    // A warning box of the framework's texts "GL_ERROR_CAPTION", the message
    // (filled as a skin text, so a "%" of a translation is never a format)
    // and, parted from it by a space, "GL_ERROR_UPDATE_DRIVER".
    bool ShowRendererWarning(const WChar* messageId, std::initializer_list<SkinTextArgument> arguments) override;

protected:
    ~IApplicationServices() = default;
};

namespace ApplicationServices {

// Installs services (null removes them); they answer the renderer services
// too. Get gives the installed services; null while none are installed (or
// while the renderer services installed are not an application's).
void Install(IApplicationServices* services);
IApplicationServices* Get();

// The loaded application description: the installed services' answer;
// without services, the one a control factory loaded last (set here by the
// factory that loads it, null when none is).
ConstRCPtr<LApplicationDescriptor> GetApplicationDescriptor();
void SetLoadedApplicationDescriptor(const ConstRCPtr<LApplicationDescriptor>& descriptor);
ConstRCPtr<LApplicationDescriptor> GetLoadedApplicationDescriptor();

// The application's default font; E_FAIL, outputs untouched, without
// services.
ZEKRESULT GetDefaultFont(WString& family, float& size, std::int32_t& style);

// The application clock in milliseconds and in seconds; 0 without services.
std::uint32_t GetMilliseconds();
double GetSeconds();

} // namespace ApplicationServices

} // namespace ZEK
