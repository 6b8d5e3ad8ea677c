// The application object: one per process, reachable through
// LFrameworkApp::GetApplication from its construction to its destruction. It
// holds the control factory, the command line, the list of root windows (the
// first is the main window), the framework's and the application skin's
// string tables, the application font, the hot-key manager, the clipboard
// service and the names of the framework's own control classes. It runs the
// idle processing (notification centres, then every root window), receives
// the exit request, runs the start-up registrations and the message loop,
// and gives controls the application clock, the key state and the pointer
// position. While it exists it is the installed application services
// (ApplicationServices.h): what controls, the control factory, the root
// windows and the skin model read of the application, and the renderer
// services (measurement renderer and time) for fonts, text layout and the
// renderers.
//
// Whether a root window's system window is active and the pointer in it come
// from the root window's window services. What only the platform can tell
// beyond them (folders, version texts, settings, a root window's renderer,
// the keyboard, the mouse buttons, the system pointer, cursors, the system
// font, message boxes) comes through virtual operations whose answers here
// are sound defaults; the application base overrides them, and so do test
// doubles. The clock reads the system's millisecond tick and is virtual for
// the same reason.
//
// The window layer's display is opened only when a window is first needed
// (GetWindowBackend); a run that makes no window never opens it.
#pragma once

#include "ZEKFramework/Application/IniFileManager.h"
#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Notification/NotificationDistributor.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/System/GlobalHotKeyManager.h"
#include "ZEKFramework/Utilities/Point.h"
#include "ZEKFramework/Utilities/Rect.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ZEK::Platform::Window {
class Backend;
}

namespace ZEK {

class LClipboard;
class LFont;
class LMeasurementRenderer;
class LStatusBar;
class LStringTable;

class LFrameworkApp : public LNotificationClient, public IApplicationServices {
public:
    // The command of the exit key and the key itself.
    static constexpr const WChar* kExitCommand = u"NID_APP_EXIT_REQ";
    static constexpr const WChar* kExitKey = u"Alt+VKEY_F4";

    // The command of the request to open the application editor.
    static constexpr const WChar* kOpenEditorCommand = u"NID_OPEN_APP_EDITOR_REQ";
    // The framework texts of the box shown when the start fails.
    static constexpr const WChar* kStartupErrorId = u"STARTUP_ERROR";
    static constexpr const WChar* kStartupErrorCaptionId = u"STARTUP_ERROR_CAPTION";
    // The framework text of the box shown when an exception reached the
    // event loop, which goes on ("%s": what failed); its caption is the
    // start's.
    static constexpr const WChar* kUnexpectedErrorId = u"UNEXPECTED_ERROR";
    // Message-box style: the error icon.
    static constexpr std::uint32_t kIconError = 0x10;
    // Folder ids of GetFolder.
    enum class Folder : std::int32_t {
        // Shared application data ("AppSettings.ini" lives below it).
        CommonAppData = 0,
        // The user's own application data ("UserSettings.ini").
        LocalAppData = 1,
        // The user's documents.
        Documents = 2,
        // The system's font files.
        Fonts = 3,
    };
    // Becomes the application of the process and makes the hot-key manager,
    // which posts to the default notification centre, and the clipboard
    // service; takes the application string table from the factory (its
    // current skin). Without a framework string table the framework's
    // built-in one is used. Throws a runtime error while another application
    // object exists.
    explicit LFrameworkApp(const ConstRCPtr<LControlFactory>& controlFactory,
                           const ConstRCPtr<LStringTable>& frameworkStrings = nullptr,
                           const std::string& commandLine = std::string());
    LFrameworkApp(const LFrameworkApp&) = delete;
    LFrameworkApp& operator=(const LFrameworkApp&) = delete;
    // Unregisters from every distributor, switches notification pooling off,
    // stops being the installed application services and stops being the
    // application.
    ~LFrameworkApp() override;

    // The exit request ("NID_APP_EXIT_REQ": exiting becomes true and every
    // root window from the last down to the second is closed; the main window
    // is left to the application base) and the editor request (the
    // application editor's hook opens it; nothing without one). Other
    // notifications: nothing.
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    // Set by the exit request; stays set.
    bool IsExiting() const override { return mExiting; }

    // The command line (UTF-8) given at construction.
    const std::string& GetCommandLine() const { return mCommandLine; }
    // The command line before and after the start-up registrations: 0,
    // doing nothing.
    virtual std::int32_t ProcessCommandLine(const std::string& commandLine);
    virtual std::int32_t ProcessStartupCommandLine(const std::string& commandLine);

    // The framework's start-up, once, before the main window: switches
    // notification pooling on, registers every control class with the
    // factory under its skin names and fills the framework class list, binds
    // the application string table's "GHK." hot keys, initialises the
    // clipboard and selects the stored skin (none without skins). A stored
    // index whose skin has another name than the one stored beside it stands
    // for the one skin of that name, when only one has it. A stored index
    // that names no skin, a skin of another name than the stored one, or a
    // skin without the main control (GetMainControlName) to make the main
    // window from, gives way to the first skin, with one line on the debug
    // output. 0; E_FAIL when a step
    // raised a standard exception (the steps before it stay done), and
    // without a control factory.
    virtual ZEKRESULT RunApplicationStartup();
    // The names of the framework's own control classes ("LButton" ...);
    // filled by the start-up.
    const WStringArray& GetFrameworkClassList() const { return mFrameworkClassList; }
    // A control library above the application (the skin editor's): registers
    // its classes with a control factory.
    using ControlLibrary = ZEKRESULT (*)(LControlFactory& factory);
    // Adds a library that the start-up of every application of the process
    // registers after the framework's controls; one added again is kept once.
    // UI thread, before the start-up.
    static void AddControlLibrary(ControlLibrary library);

    // Skin selection. The stored skin index, as an index into the factory's
    // description: the factory's current one here.
    virtual std::int32_t GetCurrentSkinIndex();
    // Applies skin index: the factory's current skin, the application string
    // table and the application font follow it. 0.
    virtual std::int32_t SetSkin(std::int32_t index);
    // The name (with its suffixes) of the skin stored beside the index, the
    // skin that ran last; none when no name is stored (here: never).
    virtual std::optional<WString> GetStoredSkinName();
    // Stores the skin at index of application as the one the next start
    // runs: its place in the list a start reads (GetStartSkinPlace) and its
    // name. Here nothing is stored.
    virtual void StoreSkinChoice(const LApplicationDescriptor& application, std::int32_t index);
    // The place of the skin at index of application in the skin list that a
    // start reads from what application is exported as: the description's
    // own skins keep their order and the skin editor's own skins
    // ("Framework.Skinning"), which the export writes to a file of their own
    // and a start adds after them, come last. -1 for an index outside.
    static std::int32_t GetStartSkinPlace(const LApplicationDescriptor& application, std::int32_t index);
    // The index in application of the skin at place of that list; -1 when
    // the list has no such place.
    static std::int32_t FindSkinAtStartPlace(const LApplicationDescriptor& application, std::int32_t place);
    // The current skin's default font (the system font where the skin sets
    // none); null before SetSkin.
    const ConstRCPtr<LFont>& GetApplicationFont() const { return mApplicationFontRCPtr; }

    // String tables and look-ups: the framework's built-in texts and the
    // current application skin's texts. A look-up of an id without text
    // gives the empty text.
    const ConstRCPtr<LStringTable>& GetFrameworkStringTable() const override { return mFrameworkStringsRCPtr; }
    const ConstRCPtr<LStringTable>& GetApplicationStringTable() const { return mApplicationStringsRCPtr; }
    WString GetFrameworkString(const WChar* id) const;
    WString GetApplicationString(const WChar* id) const;

    // Platform texts and values. The version texts come from the program's
    // version block; the settings section is "1_0_0"; the display name is the
    // product name; the main control is "mainControl".
    virtual void GetCompanyName(WString& out) const;
    virtual void GetProductName(WString& out) const;
    virtual void GetProductVersion(WString& out) const;
    virtual void GetSettingsSection(WString& out) const;
    virtual void GetDisplayName(WString& out) const;
    virtual void GetMainControlName(WString& out) const;
    // The user's locale (a Windows locale id), as the platform tells it.
    virtual std::int32_t GetLanguage() const;
    // The system's user-interface font: "Sans", 9 points, regular; 0.
    virtual ZEKRESULT GetSystemFont(WString& family, float& size, std::int32_t& style) const;
    // The bounds of every display; empty without a display.
    virtual void GetVirtualScreenRect(RectLong& out) const;
    // A folder's path by id: E_FAIL (out untouched) here, no folder known.
    virtual ZEKRESULT GetFolder(WString& out, Folder folder) const;
    // Elapsed seconds and the millisecond clock, as GetTimeInSeconds and
    // GetTimeInMilliseconds.
    double GetElapsedSeconds() { return GetTimeInSeconds(); }
    std::uint32_t GetMilliseconds() const { return GetTimeInMilliseconds(); }
    // The pointer display count and the pointer's position: 0 and E_FAIL
    // here, no pointer to show or move.
    virtual std::int32_t ShowCursor(bool show);
    ZEKRESULT SetCursorPos(std::int32_t x, std::int32_t y) override;
    // The renderer windows are made with: 1, the one the updater draws with.
    virtual std::int32_t GetRendererType() const;
    // Creates the main window: E_NOTIMPL here, no window layer above it.
    virtual ZEKRESULT CreateMainWindow(std::int32_t rendererType);
    // Called once the main window is shown; nothing here.
    virtual void OnMainWindowShown();

    // The status bar the application's status texts go to: none here.
    virtual ConstRCPtr<LStatusBar> GetStatusBar() const;
    // Shows text in the status bar at once (now) or through its queue on its
    // window's next idle pass: the status bar's result; E_FAIL without a root
    // window or a status bar.
    ZEKRESULT SetStatusText(const WString& text, bool now);
    // The same with the status bar's own default text.
    ZEKRESULT ResetStatusText(bool now);
    // The application services' status text: SetStatusText and
    // ResetStatusText.
    ZEKRESULT ShowStatusText(const WString& text, bool now) override { return SetStatusText(text, now); }
    ZEKRESULT RestoreStatusText(bool now) override { return ResetStatusText(now); }

    // The settings files: the manager (none here) and the handle of settings
    // file id (0 the application's, 1 the user's), opened on first use; 0
    // when the file is not open and cannot be, and for any other id.
    virtual RCPtr<LIniFileManager> GetSettingsManager() const;
    RCPtr<LIniFileManager> GetIniFileManager() const { return GetSettingsManager(); }
    virtual IniFileHandle OpenSettingsFiles(std::int32_t id);

    // A root window made for a control description: owned by the active
    // root window (else the first) unless topLevel; its root control is built
    // from the description. Null here, no window layer above it.
    virtual ConstRCPtr<LRootWindow> CreateRootWindow(const ConstRCPtr<LControlDescriptor>& descriptor, bool topLevel,
                                                     bool systemMenu, bool minimizeBox, bool maximizeBox);
    // The same for the description named name in appSkin (the current skin
    // when null); null when there is no such description.
    ConstRCPtr<LRootWindow> CreateRootWindow(const WString& name, const ConstRCPtr<LAppSkin>& appSkin, bool topLevel,
                                             bool systemMenu, bool minimizeBox, bool maximizeBox);
    ConstRCPtr<LRootWindow> CreateRootWindow(const WString& name, bool topLevel, bool systemMenu, bool minimizeBox,
                                             bool maximizeBox);

    // The application editor of a control library above the application
    // (the skin editor's): open answers the editor request; close is asked
    // with the root control of a root window: no value when that is no
    // application editor, else whether the editor agreed to close.
    struct AppEditorHooks {
        void (*open)() = nullptr;
        std::optional<bool> (*close)(LControl& root) = nullptr;
    };
    // UI thread, before the start-up (which then listens for the request).
    static void SetAppEditorHooks(const AppEditorHooks& hooks);
    // Run before the application exits: the application editor in the last
    // root window that holds one (down to the second window) is asked to
    // close; its answer, true when there is none.
    bool CloseAppEditor();
    // A root window's window rectangle changed (old and new); 0, nothing.
    virtual ZEKRESULT OnRootWindowRectChanged(const ConstRCPtr<LRootWindow>& rootWindow, const RectLong& oldRect,
                                              const RectLong& newRect);
    // A power request of the system (event and its data): 1, granted.
    virtual std::int32_t OnPowerBroadcast(std::uint32_t event, std::uintptr_t data);
    // The local time: year, month, day of week (0 Sunday), day, hour,
    // minute, second, milliseconds; 0, or E_FAIL (all 0) when the system
    // cannot tell it.
    virtual ZEKRESULT GetLocalDateTime(std::array<std::int32_t, 8>& out) const;
    // Releases the control factory, the hot-key manager and the clipboard
    // service; 0.
    virtual ZEKRESULT Shutdown();

    // Idle processing: every notification centre's queue (the last made
    // first; with the centres' idle notification on a first pass), then every
    // root window's idle step from the last to the first. True when either
    // reported work left.
    virtual bool OnIdle(bool firstPass);
    // The idle handler the message loop calls with a count that rises while
    // no event comes and starts again at 0 after one: false while exiting;
    // else OnIdle (first pass at count 0), true only when it left work and
    // the count is below 2.
    virtual bool RunIdle(std::int32_t idleCount);
    // Paints the main window, runs OnMainWindowShown, one first idle pass and
    // the message loop. An exception escaping these is reported (standard
    // error, the debug output and the "STARTUP_ERROR" box) and the exit
    // request is posted. Then one more first idle pass. 0, or E_FAIL when an
    // exception escaped.
    virtual ZEKRESULT StartMainWindow();
    // Runs the message loop until the window layer is asked to quit (or the
    // application is exiting with no window left): waits for events or the
    // tick, hands them to their windows, runs RunIdle with a rising count
    // while no event waits, and paints. Without an opened window layer only
    // the idle passes run, until they report no work. 0.
    virtual ZEKRESULT RunMessageLoop();
    // The window layer, opened on the first call (CreateWindowBackend);
    // null when it cannot be opened (no display).
    Platform::Window::Backend* GetWindowBackend();
    // The window layer if it was opened; never opens it.
    Platform::Window::Backend* FindWindowBackend() const { return mWindowBackend.get(); }

    // The application of the process; null when there is none.
    static LFrameworkApp* GetApplication();

    // May be null.
    const ConstRCPtr<LControlFactory>& GetControlFactory() const override { return mControlFactoryRCPtr; }
    // The control factory's description; null without a factory.
    ConstRCPtr<LApplicationDescriptor> GetApplicationDescriptor() const override;
    // The skin model's default font: E_FAIL here, so that descriptors and
    // controls keep their own default family and style.
    ZEKRESULT GetDefaultFont(WString& family, float& size, std::int32_t& style) const override;

    // Hot keys. The manager posts to the default notification centre's queue.
    const ConstRCPtr<LGlobalHotKeyManager>& GetHotKeyManager() const override { return mHotKeyManagerRCPtr; }
    // Binds the "GHK." entries of table (the application's string table at
    // start-up); a key bound already keeps its command. E_INVALIDARG without
    // a table.
    ZEKRESULT AddHotKeyTable(const ConstRCPtr<LStringTable>& table);
    // Binds kExitKey to kExitCommand when no command has that key yet: 0 when
    // bound, 1 when the key was taken (it keeps its command and the exit key
    // then does not close the application).
    ZEKRESULT BindExitKey();

    // The clipboard service, made with the application.
    const ConstRCPtr<LClipboard>& GetClipboard() const override { return mClipboardRCPtr; }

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
    std::int32_t ShowMessageBox(const WString& text, const WString& caption, std::uint32_t flags) override;
    // The message box the framework's own windows ask (text, caption,
    // message-box flags; 4 = Yes and No buttons, 0x100 with No taking the
    // keyboard first): the answer set for the person when there is one, else
    // ShowMessageBox's. The id of the button pressed (1 OK, 6 Yes, 7 No).
    std::int32_t MessageBox(const WString& text, const WString& caption, std::uint32_t flags);
    // Answers MessageBox in place of the person, for tests: called with its
    // arguments, its result is the answer. Empty (the default): the box shows.
    using MessageBoxAnswer =
        std::function<std::int32_t(const WString& text, const WString& caption, std::uint32_t flags)>;
    void SetMessageBoxAnswer(MessageBoxAnswer answer) { mMessageBoxAnswer = std::move(answer); }
    const MessageBoxAnswer& GetMessageBoxAnswer() const { return mMessageBoxAnswer; }
    // Marks a failure of the event loop (its text) as told to the person:
    // false when it was told already.
    bool MarkFailureReported(const std::string& what) { return mReportedFailures.insert(what).second; }

    // The application clock in milliseconds: the system's millisecond tick,
    // a 32-bit count that wraps.
    std::uint32_t GetTimeInMilliseconds() const override;
    // The application clock in seconds: 0 at the first call, then the
    // milliseconds elapsed from call to call added up, so the clock's wrap
    // does not show.
    double GetTimeInSeconds() override;
    // The renderer services' time: GetTimeInMilliseconds.
    std::uint32_t GetTime() const override { return GetTimeInMilliseconds(); }

    // The key state of a virtual key: 0 with whether it is down and, for a
    // lock key, whether it is toggled on; E_FAIL with both false while the
    // keyboard cannot be asked.
    ZEKRESULT GetKeyState(std::uint8_t virtualKey, bool& down, bool& toggled) const override;

    // The mouse buttons down (1 left, 2 middle, 4 right) as the system
    // tells them; asked for a root window that is not active. 0 here.
    std::uint32_t GetMouseButtonState() const override;

    // The pressed mouse buttons (1 left, 2 middle, 4 right): the active root
    // window's own state; without one, from the key state of the button keys.
    std::uint32_t GetMouseButtons() const;

    // A root window's system window moved to another monitor (previous and
    // current monitor rectangles); 0, doing nothing.
    ZEKRESULT OnMonitorChanged(const ConstRCPtr<LRootWindow>& rootWindow, const RectLong& previous,
                               const RectLong& current) override;

    // The cursor registered under id ("UI_CURSOR_ARROW", "UI_CURSOR_DROP_MOVE",
    // "UI_CURSOR_NO_DROP", "UI_CURSOR_WAIT"); 0, the arrow, here: the window
    // layer's application answers with its cursors.
    IWindowOSServices::CursorHandle GetApplicationCursor(const WString& id) const override;

    // A tool tip of rootWindow became visible at rect (root-window
    // coordinates), and went away again. The tip is a control of the
    // window's tree and paints there; a window layer that shows tips in a
    // window of their own does it here, and such a window never takes the
    // keyboard focus or the pointer capture from rootWindow. Nothing here.
    void OnToolTipShown(const ConstRCPtr<LRootWindow>& rootWindow, const ConstRCPtr<LControl>& toolTip,
                        const RectLong& rect) override;
    void OnToolTipHidden(const ConstRCPtr<LRootWindow>& rootWindow, const ConstRCPtr<LControl>& toolTip) override;

    // Root windows in the order added; the first is the main window.
    // AddRootWindow: the window's index, also when it was listed already;
    // E_INVALIDARG for null.
    std::int32_t AddRootWindow(const ConstRCPtr<LRootWindow>& rootWindow);
    // The number of windows left, or E_INVALIDARG (nothing changes) when the
    // window is not listed.
    std::int32_t RemoveRootWindow(const ConstRCPtr<LRootWindow>& rootWindow);
    std::uint32_t GetRootWindowCount() const override { return static_cast<std::uint32_t>(mRootWindows.size()); }
    // The window at index; null outside the list.
    ConstRCPtr<LRootWindow> GetRootWindowAt(std::uint32_t index) const override;
    // The last window of the list, searching from its end, whose system
    // window is the active one; null when none is.
    ConstRCPtr<LRootWindow> GetActiveRootWindow() const override;

    // The pointer in screen coordinates: the active root window's pointer
    // position taken to the screen by its window services (as it is when it
    // has none), else the system pointer position. 0, or E_FAIL with point
    // untouched when the system pointer cannot be asked.
    ZEKRESULT GetPointerScreenPosition(PointLong& point) const override;

    // The renderer of the first root window; null without root windows.
    ConstRCPtr<LMeasurementRenderer> GetMeasurementRenderer() const override;

protected:
    // Makes the window layer: the display server's; the test doubles give
    // an in-memory one.
    virtual std::unique_ptr<Platform::Window::Backend> CreateWindowBackend();
    // The current application skin becomes index: the factory's skin, the
    // application string table and the application font follow it.
    // Replacements of SetSkin call it.
    void SelectAppSkin(std::int32_t index);
    // Reports an exception that ended the start or the loop: the text goes to
    // the debug output, and to standard error too when the debug output is
    // sent elsewhere; then the "STARTUP_ERROR" box.
    void ReportFailure(const std::string& what);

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
    // The skin index the start-up applies (see RunApplicationStartup); the
    // factory has at least one skin.
    std::int32_t ChooseStartSkin();

    ConstRCPtr<LControlFactory> mControlFactoryRCPtr;
    std::string mCommandLine;
    std::vector<ConstRCPtr<LRootWindow>> mRootWindows;
    ConstRCPtr<LStringTable> mFrameworkStringsRCPtr;
    ConstRCPtr<LStringTable> mApplicationStringsRCPtr;
    bool mExiting = false;
    ConstRCPtr<LFont> mApplicationFontRCPtr;
    ConstRCPtr<LGlobalHotKeyManager> mHotKeyManagerRCPtr;
    ConstRCPtr<LClipboard> mClipboardRCPtr;
    WStringArray mFrameworkClassList;
    MessageBoxAnswer mMessageBoxAnswer;
    std::set<std::string> mReportedFailures;
    std::unique_ptr<Platform::Window::Backend> mWindowBackend;
    std::mutex mCommandLinesLock;
    std::deque<std::u16string> mCommandLines;
    // The seconds clock: whether it has started, the millisecond count at its
    // previous reading and the milliseconds counted since its start.
    bool mClockStarted = false;
    std::uint32_t mPreviousMilliseconds = 0;
    std::uint64_t mElapsedMilliseconds = 0;
};

using FrameworkAppRCPtr = RCPtr<LFrameworkApp>;
using ConstFrameworkAppRCPtr = ConstRCPtr<LFrameworkApp>;

} // namespace ZEK
