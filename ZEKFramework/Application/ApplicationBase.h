// The application base: the platform half of the application object, between
// LFrameworkApp and the program's own application class T. It owns the
// settings-file manager (made at construction, every changed file written at
// destruction), knows the program's folders, decides the exit request (the
// program may refuse it silently through CanExit), makes the main window and
// the other root windows over the window layer, restores the main window's
// placement, applies and stores the skin selection and maps cursor ids to the
// window layer's cursors.
//
// Folders by id (GetFolder): 0 the program's folder, 1 "::" (the skin is
// built into the program), 2 and 3 the settings folder
// $XDG_CONFIG_HOME/<company>/<product> (the shared and the user's settings
// live in the same folder: the system keeps no shared folder that a user
// may write), 4 the user's documents folder. Company and product are made
// valid file names; the settings folder and the folders above it are made
// when missing, for their owner only (0700). A settings folder that cannot
// be made is said once, in one line with its cause; no settings file is then
// opened and the window's placement is not stored.
//
// Everything runs on the UI thread.
#pragma once

#include "Platform/Window/Window.h"
#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/Application/IniFileManager.h"
#include "ZEKFramework/ControlBase/OSWindow.h"
#include "ZEKFramework/ObjectBase/Exception.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

namespace ZEK {

class LControl;

// What LApplicationBase<T> does; its operations do not depend on T.
class LApplicationBaseCore : public LFrameworkApp {
public:
    // Folder ids of GetFolder.
    static constexpr std::int32_t kProgramFolder = 0;
    static constexpr std::int32_t kResourceFolder = 1;
    static constexpr std::int32_t kCommonDataFolder = 2;
    static constexpr std::int32_t kUserDataFolder = 3;
    static constexpr std::int32_t kDocumentsFolder = 4;
    // The settings files of OpenSettingsFiles: id 0 and id 1.
    static constexpr const WChar* kApplicationSettingsFile = u"AppSettings.ini";
    static constexpr const WChar* kUserSettingsFile = u"UserSettings.ini";
    // The stored skin selection, in the user's settings file: the skin's
    // place in the list a start reads, and its name.
    static constexpr const WChar* kSkinIndexKey = u"CurrentSkinIndex";
    static constexpr const WChar* kSkinNameKey = u"CurrentSkinName";
    // The status text shown while a window takes a new skin.
    static constexpr const WChar* kLoadingSkinText = u"Loading Skin...";
    // The file below the user's settings folder that keeps the main window's
    // placement ("WP"), in the section named by the application name.
    static constexpr const char* kPlacementFileName = "settings";
    // The answer of ShowMessageBox: the user confirmed.
    static constexpr std::int32_t kMessageBoxOk = 1;
    // The message-box kind that asks a question (the low four flag bits) and
    // its answers.
    static constexpr std::uint32_t kMessageBoxKindMask = 0x0F;
    static constexpr std::uint32_t kMessageBoxYesNo = 4;
    // With kMessageBoxYesNo: No, the second button, has the keyboard when
    // the box opens (a question whose Yes throws work away).
    static constexpr std::uint32_t kMessageBoxDefaultSecond = 0x100;
    static constexpr std::int32_t kMessageBoxYes = 6;
    static constexpr std::int32_t kMessageBoxNo = 7;

    // className names the class in exception texts ("ZEK::LApplicationBase<
    // LApplication>"). Makes the settings manager and starts the clock.
    LApplicationBaseCore(const ConstRCPtr<LControlFactory>& controlFactory,
                         const ConstRCPtr<LStringTable>& frameworkStrings, const std::string& commandLine,
                         std::string className);
    // Destroys the windows it made that are still open (the main window
    // stores its placement), then saves and closes every settings file; the
    // manager reports a file that could not be written.
    ~LApplicationBaseCore() override;

    // The application name: the window class and the placement's section.
    static const WString& GetApplicationName();

    // A folder by id (see above); ids 2 to 4 are empty when no home folder
    // is known. Raises an out-of-range exception for any other id.
    WString GetFolder(std::int32_t id) const;
    // The framework's folders: shared and user data (folder ids 2 and 3),
    // documents (4); E_FAIL for the fonts, kept by the font configuration.
    ZEKRESULT GetFolder(WString& out, Folder folder) const override;

    RCPtr<LIniFileManager> GetSettingsManager() const override { return mSettingsManager; }
    // Settings file 0 "AppSettings.ini" (folder 2) and 1 "UserSettings.ini"
    // (folder 3), each opened once under the settings section and the
    // product name; 0 for other ids and while a file cannot be opened or its
    // folder cannot be made (a later call tries again).
    IniFileHandle OpenSettingsFiles(std::int32_t id) override;

    // The framework's start-up (E_FAIL when it fails, whatever its code),
    // then the exit request is heard from the default notification centre
    // and Alt+F4 is bound to it unless a binding made before holds the key.
    ZEKRESULT RunApplicationStartup() override;
    // The exit request: ignored when an editor objects or CanExit says no
    // (nothing changes, nobody is told); otherwise the framework closes the
    // other root windows, the main window is destroyed (storing its
    // placement) and the window layer is asked to quit.
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    // Whether the program may end now.
    virtual bool CanExit() = 0;

    // The stored skin index of the user's settings file, as an index into
    // the factory's description (the index counts the skins as a start lists
    // them: GetStartSkinPlace); as stored when it names no skin there; the
    // factory's current one when nothing is stored or no file is open.
    std::int32_t GetCurrentSkinIndex() override;
    // Applies skin index to the application and to every root window (under
    // a wait cursor, the keyboard focus dropped and given back in the active
    // one) and stores it in the user's settings file (StoreSkinChoice); 0.
    // E_INVALIDARG, with nothing changed or stored, for an index outside the
    // skins there are.
    std::int32_t SetSkin(std::int32_t index) override;
    // The stored skin name of the user's settings file; none when no name is
    // stored or no file is open.
    std::optional<WString> GetStoredSkinName() override;
    // Stores the place of application's skin at index in the list a start
    // reads, and its name, in the user's settings file; nothing without one.
    void StoreSkinChoice(const LApplicationDescriptor& application, std::int32_t index) override;

    // The cursor of an id: the window layer's standard cursors (ApplicationCursors.h);
    // 0, the arrow, while no window was made. T adds its own.
    virtual IWindowOSServices::CursorHandle GetCursor(const WString& id) const;
    IWindowOSServices::CursorHandle GetApplicationCursor(const WString& id) const override { return GetCursor(id); }

    // A question (Yes and No buttons) shows in a modal box over the active
    // window (AskYesNoQuestion; No has the keyboard first with
    // kMessageBoxDefaultSecond) and answers kMessageBoxYes or kMessageBoxNo
    // (Escape, closing the box, or no box to show). Otherwise the caption and
    // the text go to the debug output (and to standard error when that goes
    // elsewhere), then, where a person can see it (the window layer's
    // CanShowMessageBoxes), to a modal box with an OK button over the active
    // window, with the icon of the flags (0x10 error, 0x30 warning); the
    // answer is kMessageBoxOk.
    std::int32_t ShowMessageBox(const WString& text, const WString& caption, std::uint32_t flags) override;
    // The work area: where windows are placed on the first display (without
    // the desktop's panels); empty without a display.
    virtual void GetWorkArea(RectLong& out) const;

    // The application's default font, the one a control without a font of
    // its own starts from: the system's user-interface font (GetSystemFont).
    ZEKRESULT GetDefaultFont(WString& family, float& size, std::int32_t& style) const override;

    // The key state from the window layer: Shift, Ctrl and Alt (keys 0x10 to
    // 0x12) and the mouse buttons (keys 1, 2 and 4); other keys are up. E_FAIL
    // while no window was made.
    ZEKRESULT GetKeyState(std::uint8_t virtualKey, bool& down, bool& toggled) const override;

    // The main window: its description (GetMainControlName) in the current
    // skin gives the frame (resizable unless the layout fixes the size) and
    // the first rectangle; the stored placement is restored and kept inside
    // the screen; a root window with a renderer of rendererType is attached.
    // Raises a runtime error with DescribeMainWindowProblem's text when the
    // window cannot be made from the description; E_FAIL when no window layer
    // can be opened or the window cannot be made.
    ZEKRESULT CreateMainWindow(std::int32_t rendererType) override;
    // Why the main window cannot be made from the current skin of the
    // loaded description: the skin has no control of GetMainControlName, or
    // that control's size is none the window system makes; the skin or the
    // control is named with the description's file (as the factory names
    // it). Empty when it can be made.
    std::string DescribeMainWindowProblem() const;
    // Places the main window: the stored placement inside the screen, or,
    // with none, its rectangle kept inside the work area.
    void RestoreWindowPlacement();
    // The main window's system window; null before CreateMainWindow and
    // after it is destroyed.
    OSWindow* GetMainWindow() const;

    // A window rectangle moved inside area, its size kept: onto the area's
    // left (top) edge when it starts before it or is wider (higher) than it,
    // else onto its right (bottom) edge when it ends beyond it. An empty area
    // leaves it as it is.
    static Platform::Window::Rect KeepInside(const Platform::Window::Rect& rect, const RectLong& area);

    // The control named name of the current skin, made without parent.
    ConstRCPtr<LControl> CreateControl(const WString& name) const;
    // A root window around control: top level or owned by the active (else
    // the first) root window, at the control's rectangle on that window,
    // kept inside the screen, drawing with that window's renderer. The new
    // root window's index; E_FAIL without any root window or when the
    // window cannot be made. Raises a runtime error for a top-level window
    // whose control has no description.
    std::int32_t CreateRootWindow(const ConstRCPtr<LControl>& control, bool topLevel, bool systemMenu, bool minimizeBox,
                                  bool maximizeBox);
    // A root window for a description, owned unless topLevel, with its root
    // control built from the description. An owned window is returned; a
    // top-level one is given an end request and null returned. Null without
    // any root window; raises a runtime error for a null description.
    ConstRCPtr<LRootWindow> CreateRootWindow(const ConstRCPtr<LControlDescriptor>& descriptor, bool topLevel,
                                             bool systemMenu, bool minimizeBox, bool maximizeBox) override;
    using LFrameworkApp::CreateRootWindow;
    // Runs control in an owned window as the modal child of the active (else
    // the first) root window until it ends: its result, or E_FAIL when the
    // window cannot be made.
    std::int32_t RunModalRootWindow(const ConstRCPtr<LControl>& control, bool systemMenu);

    // The first root window; null when there is none.
    ConstRCPtr<LRootWindow> GetFirstRootWindow() const { return GetRootWindowAt(0); }

    // Tips in windows of their own (ApplicationToolTips.cpp). The area: the
    // work area where the point lies in it, else the display under it.
    // ShowToolTipWindow: one tool-tip window at a time (a tip shown before
    // loses its window), owned by rootWindow's window, showing a copy of the
    // tip made from its description with its text, filling rect; false when
    // it cannot be made.
    ZEKRESULT GetToolTipArea(const PointLong& screenPoint, RectLong& area) const override;
    bool ShowToolTipWindow(const ConstRCPtr<LRootWindow>& rootWindow, const ConstRCPtr<LControl>& toolTip,
                           const RectLong& rect) override;
    void HideToolTipWindow(const ConstRCPtr<LControl>& toolTip) override;
    // The tip shown in a window of its own, and that window; null when none
    // is.
    const ConstRCPtr<LControl>& GetToolTipInWindow() const { return mToolTipShown; }
    OSWindow* GetToolTipWindow() const { return mToolTipShown ? mToolTipWindow.Get() : nullptr; }
    // The framework's idle pass; then a tip window whose tip left its window
    // (with its owner's tree) is closed.
    bool OnIdle(bool firstPass) override;

protected:
    ConstRCPtr<LMeasurementRenderer> GetRootWindowRenderer(const LRootWindow& rootWindow) const override;
    ZEKRESULT GetSystemPointerPosition(PointLong& point) const override;
    std::uint32_t GetMouseButtonState() const override;

private:
    // The function's name in exception texts.
    std::string FunctionName(const char* function) const;
    // The settings folder (ids 2 and 3), made when missing; made tells
    // whether it is there. Empty without a home folder.
    WString GetSettingsFolder(bool& made) const;
    // The active root window, else the first; null when there is none.
    ConstRCPtr<LRootWindow> GetOwnerRootWindow() const;
    // Makes a system window for a root window of the current window layer.
    RCPtr<OSWindow> MakeWindow(const Platform::Window::WindowParams& params, OSWindow* owner);
    // Moves a window so that its frame lies at frame (client kept inside).
    static void MoveFrame(Platform::Window::Window& window, const Platform::Window::Rect& frame);
    // Moves a window inside the virtual screen, its size kept.
    void KeepOnScreen(Platform::Window::Window& window) const;
    void CloseToolTipWindow();

    std::string mClassName;
    RCPtr<OSWindow> mMainWindow;
    // Every system window made here, destroyed with the application.
    std::vector<RCPtr<OSWindow>> mWindows;
    // The tool-tip window and the tip it shows.
    RCPtr<OSWindow> mToolTipWindow;
    ConstRCPtr<LControl> mToolTipShown;
    RCPtr<LIniFileManager> mSettingsManager;
    IniFileHandle mSettingsHandles[2] = {0, 0};
    // The settings folder that could not be made, once that was said.
    mutable std::mutex mUnmadeFolderLock;
    mutable std::string mUnmadeFolder;
};

// The application base of the program's application class T.
template <class T>
class LApplicationBase : public LApplicationBaseCore {
public:
    explicit LApplicationBase(const ConstRCPtr<LControlFactory>& controlFactory,
                              const ConstRCPtr<LStringTable>& frameworkStrings = nullptr,
                              const std::string& commandLine = std::string())
        : LApplicationBaseCore(controlFactory, frameworkStrings, commandLine,
                               "ZEK::LApplicationBase<" + TypeName(typeid(T)) + ">")
    {
    }
};

} // namespace ZEK
