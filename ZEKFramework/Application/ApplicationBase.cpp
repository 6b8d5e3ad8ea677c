/*
 * Gives a framework application its folders and settings, exit handling, skin switching, message
 * boxes, pointer and key queries, and its windows. CreateMainWindow has to succeed first: later
 * windows take their owner and renderer from a root window that already exists, and the
 * CreateRootWindow calls fail without one. Windows come from MakeWindow, which keeps a reference
 * to them in mWindows until they are destroyed. The two settings files are opened at first use
 * through OpenSettingsFiles and written back in the destructor, after the windows are gone. Most
 * system queries ask the window backend and give a neutral answer or E_FAIL when there is none.
 */
#include "ZEKFramework/Application/ApplicationBase.h"

#include "Platform/Debug.h"
#include "Platform/File.h"
#include "Platform/Folders.h"
#include "Platform/Process.h"
#include "Platform/Window/MessageBox.h"
#include "ZEKFramework/Application/ApplicationCursors.h"
#include "ZEKFramework/Application/ScreenRect.h"
#include "ZEKFramework/Application/WaitCursor.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/DescriptionChecks.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/System/FileDialog.h"
#include "ZEKFramework/Utilities/DebugOutput.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace ZEK {

namespace Win = Platform::Window;

namespace {

// The icon of a message box's flags: error (0x10), warning (0x30), else
// information.
Win::MessageBoxIcon ToMessageBoxIcon(std::uint32_t flags)
{
    // Only the second hex digit of the flags picks the icon, so button and default flags beside it
    // do not matter: 0x34 masks to 0x30 and gives the warning icon.
    switch (flags & 0xF0) {
    case 0x10:
        return Win::MessageBoxIcon::kError;
    case 0x30:
        return Win::MessageBoxIcon::kWarning;
    default:
        return Win::MessageBoxIcon::kInformation;
    }
}

// Window coordinates and sizes stay within what the window layer takes.
constexpr double kLargestCoordinate = 32767.0;

// A layout value cut toward zero, within the window layer's range; NaN is 0.
std::int32_t ToCoordinate(double value)
{
    // NaN has to be caught here: std::clamp passes it through, since each comparison with it is
    // false, and converting it to an integer is undefined.
    if (std::isnan(value)) {
        return 0;
    }
    // The clamp comes before the cast so that the value fits the integer type: 40000.7 becomes
    // 32767, and -3.9 becomes -3.
    return static_cast<std::int32_t>(std::trunc(std::clamp(value, -kLargestCoordinate, kLargestCoordinate)));
}

// A layout size as a window size, at least 1: 0.6 is cut to 0 and then raised to 1, and a negative
// size or NaN ends at 1 too.
std::int32_t ToSize(double value)
{
    return std::max(ToCoordinate(value), 1);
}

// A name as one folder: the characters a file name cannot hold become "_",
// and a name that would not name a folder of its own ("", ".", "..") is "_".
WString MakeFolderName(const WString& name)
{
    const WString valid = File::MakeValidFileName(name);
    // The test looks at the cleaned name, so a name that cleaning leaves empty is caught as well.
    // Without it a ".." joined into the settings path would lead out of the folder above.
    if (valid.IsEmpty() || valid == WString(u".") || valid == WString(u"..")) {
        return WString(u"_");
    }
    return valid;
}

// One axis of KeepInside: the start of a span of length inside [areaStart,
// areaStart + areaLength).
std::int64_t KeepInsideAxis(std::int64_t start, std::int64_t length, std::int64_t areaStart, std::int64_t areaLength)
{
    // A span that is too long takes the area's start, so its beginning stays visible, and the
    // subtraction below cannot land before areaStart. In an area from 0 to 1920, a span of 800 at
    // 1500 would end at 2300 and is moved to 1120, while one of 2000 goes to 0. The sums are made
    // in 64 bits so that two large 32-bit values cannot overflow.
    if (start < areaStart || length > areaLength) {
        return areaStart;
    }
    if (start + length > areaStart + areaLength) {
        return areaStart + areaLength - length;
    }
    return start;
}

} // namespace

LApplicationBaseCore::LApplicationBaseCore(const ConstRCPtr<LControlFactory>& controlFactory,
                                           const ConstRCPtr<LStringTable>& frameworkStrings,
                                           const std::string& commandLine, std::string className)
    : LFrameworkApp(controlFactory, frameworkStrings, commandLine), mClassName(std::move(className)),
      mSettingsManager(new LIniFileManager())
{
    mSettingsManager->Initialize(WString());
    // The seconds clock counts from here.
    GetElapsedSeconds();
}

// Windows are destroyed newest first, so a window made with an owner goes before that owner, which
// had to exist when it was made. The settings are saved last, so a value set while the windows go
// still reaches its file.
LApplicationBaseCore::~LApplicationBaseCore()
{
    mToolTipShown = nullptr;
    mToolTipWindow = nullptr;
    // The windows go first: the main window stores its placement while the
    // application still knows it as its first root window.
    for (auto it = mWindows.rbegin(); it != mWindows.rend(); ++it) {
        (*it)->Destroy();
    }
    mWindows.clear();
    mMainWindow = nullptr;
    // A file that cannot be written is said by the manager, with its cause.
    mSettingsManager->SaveAndCloseAll();
    mSettingsManager = nullptr;
}

const WString& LApplicationBaseCore::GetApplicationName()
{
    // The static is built at the first call and lives until the program ends, so the returned
    // reference stays valid for callers that keep it.
    static const WString name(u"TAVIK_DEVICE_FAMILY_NAME_String_Brannix");
    return name;
}

// Joins the class name given to the constructor with a method's name for exception texts: "App"
// and "GetFolder" give "App::GetFolder".
std::string LApplicationBaseCore::FunctionName(const char* function) const
{
    return mClassName + "::" + function;
}

// ---------------------------------------------------------------------------
// Folders and settings

WString LApplicationBaseCore::GetFolder(std::int32_t id) const
{
    switch (id) {
    case kProgramFolder:
        return FromUtf8(Platform::GetExecutableFolder());
    case kResourceFolder:
        // This is the marker for the resources built into the program and not a path on disk, so
        // nothing can be joined to it as to a folder.
        return WString(u"::");
    case kCommonDataFolder:
    case kUserDataFolder: {
        // Common and user data share one folder. Whether it could be made is dropped here, so the
        // returned path may name a folder that does not exist; code that wants to write there asks
        // GetSettingsFolder itself.
        bool made = false;
        return GetSettingsFolder(made);
    }
    case kDocumentsFolder:
        return FromUtf8(Platform::GetDocumentsFolder());
    default:
        break;
    }
    // An unknown id ends in an exception, which is why no return follows.
    ThrowOutOfRange(ExceptionText("Out of Range", {"Unknown Path ID."}, FunctionName("GetFolder")).c_str());
}

// Builds the path from the config home, the company and the product, and makes the folders on the
// way: "/home/u/.config", "A" and "B" give "/home/u/.config/A/B". The path is empty when there is
// no config home. When the folders cannot be made the path is still returned, so made, and not an
// empty result, tells whether anything can be stored.
WString LApplicationBaseCore::GetSettingsFolder(bool& made) const
{
    made = false;
    const std::string base = Platform::GetConfigHome();
    if (base.empty()) {
        return WString();
    }
    WString company;
    WString product;
    GetCompanyName(company);
    GetProductName(product);
    const WString companyFolder = File::JoinPath(FromUtf8(base), MakeFolderName(company));
    const WString folder = File::JoinPath(companyFolder, MakeFolderName(product));
    // The settings are the user's own: folders made for them are too.
    const std::string path = ToUtf8(folder);
    // An earlier failure is cleared first, so that the one read below belongs to this attempt.
    Platform::ForgetWriteFailure();
    made = Platform::MakePrivateFolders(path);
    if (!made) {
        // Said once with its cause, though the folder is asked for again.
        const Platform::WriteFailure failure = Platform::GetLastWriteFailure();
        // The lock guards the remembered path, which this const method changes. A repeat for the
        // same path stays silent, and a different path is reported again.
        std::lock_guard lock(mUnmadeFolderLock);
        if (mUnmadeFolder != path) {
            mUnmadeFolder = path;
            DebugOutput::Narrow() << "The settings folder \"" << EscapeForDisplay(path) << "\" cannot be made: "
                                  << (failure.path != path ? "at \"" + EscapeForDisplay(failure.path) + "\", "
                                                           : std::string())
                                  << Platform::DescribeFileError(failure.error)
                                  << "; this run's settings are not stored." << std::endl;
        }
    }
    return folder;
}

// The variant for callers that want a result code instead of an exception. A folder kind not
// listed here and an empty path both give E_FAIL, and out is written only on success.
ZEKRESULT LApplicationBaseCore::GetFolder(WString& out, Folder folder) const
{
    std::int32_t id = 0;
    switch (folder) {
    case Folder::CommonAppData:
        id = kCommonDataFolder;
        break;
    case Folder::LocalAppData:
        id = kUserDataFolder;
        break;
    case Folder::Documents:
        id = kDocumentsFolder;
        break;
    default:
        return E_FAIL;
    }
    WString path = GetFolder(id);
    if (path.IsEmpty()) {
        return E_FAIL;
    }
    out = std::move(path);
    return S_OK;
}

// Returns the handle of the application's settings (id 0) or the user's (id 1), opening the file
// at the first call and reusing the handle after that. The handle 0 means that there is no file,
// and each caller has to test for it.
IniFileHandle LApplicationBaseCore::OpenSettingsFiles(std::int32_t id)
{
    if (id != 0 && id != 1) {
        return 0;
    }
    IniFileHandle& handle = mSettingsHandles[id];
    if (handle != 0) {
        return handle;
    }
    // Without a home folder there is nowhere to keep the file (a bare name
    // would land in the working folder), and without the settings folder
    // nothing could be written back: its line said so.
    bool made = false;
    const WString folder = GetSettingsFolder(made);
    if (!made) {
        return 0;
    }
    WString section;
    WString product;
    GetSettingsSection(section);
    GetProductName(product);
    IniFileHandle opened = 0;
    const int result = mSettingsManager->OpenFile(
        File::JoinPath(folder, WString(id == 0 ? kApplicationSettingsFile : kUserSettingsFile)), section, product,
        &opened);
    // Results 0 and 1 both count as opened. After any other result the stored handle stays 0, so
    // the next call tries to open the file again.
    if (result == 0 || result == 1) {
        handle = opened;
    }
    return handle;
}

// ---------------------------------------------------------------------------
// Start-up, the exit request and the skin

ZEKRESULT LApplicationBaseCore::RunApplicationStartup()
{
    // The framework's own start-up has to succeed before anything is added to it; after a failure
    // neither the exit command nor the exit key is set up.
    if (FAILED(LFrameworkApp::RunApplicationStartup())) {
        return E_FAIL;
    }
    // The exit command is posted to the default center, and registering here is what brings it to
    // ReceiveNotification below. Without a center the start goes on unregistered.
    if (const RCPtr<LNotificationCenter> center = LNotificationCenterManager::GetDefaultNotificationCenter()) {
        RegisterForNotification(ConstRCPtr<LNotificationDistributor>(center.Get()), kExitCommand);
    }
    // A binding made before (by the skin's hot keys) keeps the key.
    BindExitKey();
    return S_OK;
}

void LApplicationBaseCore::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                               const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // Anything but the exit command, a null notification included, is left to the framework.
    if (!notificationRCPtr || notificationRCPtr->GetName() != WString(kExitCommand)) {
        LFrameworkApp::ReceiveNotification(distributorRCPtr, notificationRCPtr);
        return;
    }
    // The order matters: CanExit is asked only once the application editor has agreed to close,
    // and a refusal from either keeps the application running. When CanExit refuses, the editor
    // has already been closed.
    if (!CloseAppEditor() || !CanExit()) {
        return;
    }
    LFrameworkApp::ReceiveNotification(distributorRCPtr, notificationRCPtr);
    // The local reference keeps the window object alive through Destroy, even if the member is
    // cleared meanwhile. The quit is posted after that, so the main window is already gone when
    // the message loop ends.
    if (const RCPtr<OSWindow> mainWindow = mMainWindow) {
        mainWindow->Destroy();
    }
    if (Win::Backend* backend = FindWindowBackend()) {
        backend->PostQuit();
    }
}

std::int32_t LApplicationBaseCore::GetCurrentSkinIndex()
{
    const ConstRCPtr<LControlFactory>& factory = GetControlFactory();
    const std::int32_t current = factory ? factory->GetCurrentAppSkin() : -1;
    const IniFileHandle handle = OpenSettingsFiles(1);
    if (handle == 0) {
        return current;
    }
    std::int32_t stored = current;
    // The default is the factory's current index, with 0 in place of a negative one, since a skin
    // index below 0 names no skin.
    mSettingsManager->GetInt(handle, WString(kSkinIndexKey), current < 0 ? 0 : current, &stored);
    // Without the key the number is the default, which already counts in this description's list.
    // Only a stored number is a start place and needs the translation below.
    if (!mSettingsManager->KeyExists(handle, WString(kSkinIndexKey))) {
        return stored;
    }
    // The index counts the skins as a start lists them, the editor's own
    // last: the skin at that place in this description.
    const ConstRCPtr<LApplicationDescriptor> application =
        factory ? factory->GetApplicationDescriptor() : ConstRCPtr<LApplicationDescriptor>();
    const std::int32_t here = application ? FindSkinAtStartPlace(*application, stored) : -1;
    // A place that matches no skin here is returned as it was stored, so the result can lie
    // outside the list and has to be checked before it is used as an index.
    return here >= 0 ? here : stored;
}

// No value means that no name was ever stored or that the file cannot be opened. That differs from
// an empty name, which StoreSkinChoice writes for a skin entry that is null.
std::optional<WString> LApplicationBaseCore::GetStoredSkinName()
{
    const IniFileHandle handle = OpenSettingsFiles(1);
    if (handle == 0 || !mSettingsManager->KeyExists(handle, WString(kSkinNameKey))) {
        return std::nullopt;
    }
    WString name;
    mSettingsManager->GetString(handle, WString(kSkinNameKey), WString(), &name);
    return name;
}

void LApplicationBaseCore::StoreSkinChoice(const LApplicationDescriptor& application, std::int32_t index)
{
    const IniFileHandle handle = OpenSettingsFiles(1);
    const LApplicationDescriptor::AppSkinList& skins = application.GetAppSkins();
    // An index outside the list writes nothing, so the choice stored before stays. The negative
    // test has to precede the cast, which would turn -1 into a huge number.
    if (handle == 0 || index < 0 || static_cast<std::uint32_t>(index) >= skins.GetCount()) {
        return;
    }
    // The place a start gives the skin, which an export and the start's
    // reading of the editor's own skin may set elsewhere than it is now;
    // the name tells a start whether the skin there is still the one.
    mSettingsManager->SetInt(handle, WString(kSkinIndexKey), GetStartSkinPlace(application, index));
    const RCPtr<LAppSkin>& skin = *skins.GetAt(static_cast<std::uint32_t>(index));
    mSettingsManager->SetString(handle, WString(kSkinNameKey), skin ? skin->GetName().ToString() : WString());
}

std::int32_t LApplicationBaseCore::SetSkin(std::int32_t index)
{
    const ConstRCPtr<LControlFactory> factory = GetControlFactory();
    if (!factory || index < 0 || index >= factory->GetAppSkinCount()) {
        return E_INVALIDARG;
    }
    // The skin is selected before the windows are visited, because ApplyRootSkin below is given no
    // index and can only go by the current choice.
    SelectAppSkin(index);
    // Each window of this moment, held while it takes the skin.
    std::vector<ConstRCPtr<LRootWindow>> windows;
    for (std::uint32_t i = 0; i < GetRootWindowCount(); ++i) {
        windows.push_back(GetRootWindowAt(i));
    }
    for (const ConstRCPtr<LRootWindow>& window : windows) {
        // A window made from the editor's own skin keeps it: a loaded skin
        // describes the application's windows, and one that holds a copy of
        // an editor window would rebuild the editor, empty, under its edits.
        const ConstRCPtr<LControl>& rootControl = window ? window->GetRootControl() : nullptr;
        const ConstRCPtr<LControlDescriptor> made = rootControl ? rootControl->GetDescriptor() : nullptr;
        // Both conditions are needed to skip a window: its root control's descriptor belongs to no
        // class and comes from the editor's skin. A window whose root control has no descriptor
        // goes on to take the new skin.
        if (made && made->GetOwnerClassName().IsEmpty() &&
            made->GetOwnerSkinName() == WString(LAppSkin::kFrameworkSkinningName)) {
            continue;
        }
        WaitCursor waitCursor{WString(kLoadingSkinText)};
        LRootWindow* root = ConstCastRawPointer(window);
        const ConstRCPtr<IWindowOSServices>& services = root->GetWindowServices();
        const bool active = services && services->IsActive();
        // Applying the skin can replace the controls inside the window, so the active window gives
        // up its focus first and takes it back once the new skin is in place. Other windows have
        // no focus to keep.
        if (active) {
            root->ResetFocus();
        }
        factory->ApplyRootSkin(root->GetRootControl());
        root->RefreshClientArea();
        root->SetRepaintAll();
        if (services) {
            ConstCastRawPointer(services)->InvalidateAll();
        }
        if (active) {
            root->RestoreFocus();
        }
    }
    // The choice is stored only after the windows have taken the skin, so an exception on the way
    // leaves the earlier choice in the settings.
    if (const ConstRCPtr<LApplicationDescriptor> application = factory->GetApplicationDescriptor()) {
        StoreSkinChoice(*application, index);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// System services

IWindowOSServices::CursorHandle LApplicationBaseCore::GetCursor(const WString& id) const
{
    Win::Backend* backend = FindWindowBackend();
    return backend ? GetStandardCursor(*backend, id) : 0;
}

// Answers in this order: an installed answer function, then a real question for yes/no boxes, then
// a plain message. The last route returns kMessageBoxOk whatever other buttons the flags ask for
// and even if no box could be shown, so only yes/no boxes carry a person's decision.
std::int32_t LApplicationBaseCore::ShowMessageBox(const WString& text, const WString& caption, std::uint32_t flags)
{
    // A box a control asks for is answered as the framework's own windows'
    // are, where an answer stands in for the person.
    if (const MessageBoxAnswer answer = GetMessageBoxAnswer()) {
        return answer(text, caption, flags);
    }
    // A question needs the person: it shows in a box over the active window.
    if ((flags & kMessageBoxKindMask) == kMessageBoxYesNo) {
        return AskYesNoQuestion(text, caption, (flags & kMessageBoxDefaultSecond) != 0) ? kMessageBoxYes
                                                                                        : kMessageBoxNo;
    }
    const std::string message = ToUtf8(caption) + ": " + ToUtf8(text) + "\n";
    DebugOutput::Narrow() << message << std::flush;
    // The debug output is standard error unless it goes to a log host.
    if (DebugOutput::GetUdpPort() > 0) {
        Platform::WriteConsoleError(message);
    }
    // On the screen too, where a person can see it.
    if (Win::CanShowMessageBoxes()) {
        Win::MessageBoxRequest request;
        request.title = ToUtf8(caption);
        request.text = ToUtf8(text);
        request.icon = ToMessageBoxIcon(flags);
        std::string error;
        if (!ShowMessageBoxOverOwner(request, &error)) {
            DebugOutput::Narrow() << "The message box could not be shown: " << error << std::endl;
        }
    }
    return kMessageBoxOk;
}

void LApplicationBaseCore::GetWorkArea(RectLong& out) const
{
    // Without a backend the area stays empty, which RestoreWindowPlacement takes as a sign to
    // leave the window where it is.
    out = RectLong();
    if (const Win::Backend* backend = FindWindowBackend()) {
        out = ToRectLong(backend->GetWorkArea());
    }
}

ZEKRESULT LApplicationBaseCore::GetDefaultFont(WString& family, float& size, std::int32_t& style) const
{
    return GetSystemFont(family, size, style);
}

ZEKRESULT LApplicationBaseCore::GetKeyState(std::uint8_t virtualKey, bool& down, bool& toggled) const
{
    // Both results are cleared first, so they hold a defined value even when E_FAIL is returned.
    // toggled stays false for every key.
    down = false;
    toggled = false;
    const Win::Backend* backend = FindWindowBackend();
    if (!backend) {
        return E_FAIL;
    }
    switch (virtualKey) {
    case 0x01:
        down = (backend->GetButtons() & 1) != 0;
        break;
    case 0x02:
        // The key codes are the Windows ones, where 0x02 is the right button and 0x04 the middle
        // one. The backend's button bits run the other way, 2 for middle and 4 for right, so the
        // two masks cross over here.
        down = (backend->GetButtons() & 4) != 0;
        break;
    case 0x04:
        down = (backend->GetButtons() & 2) != 0;
        break;
    case 0x10:
        down = (backend->GetModifiers() & Win::Modifiers::kShift) != 0;
        break;
    case 0x11:
        down = (backend->GetModifiers() & Win::Modifiers::kCtrl) != 0;
        break;
    case 0x12:
        down = (backend->GetModifiers() & Win::Modifiers::kAlt) != 0;
        break;
    // Any other key is reported as not down, still with S_OK, so success does not mean that the
    // key's state was read.
    default:
        break;
    }
    return S_OK;
}

std::uint32_t LApplicationBaseCore::GetMouseButtonState() const
{
    const Win::Backend* backend = FindWindowBackend();
    return backend ? backend->GetButtons() : 0;
}

ZEKRESULT LApplicationBaseCore::GetSystemPointerPosition(PointLong& point) const
{
    const Win::Backend* backend = FindWindowBackend();
    if (!backend) {
        return E_FAIL;
    }
    const Win::Point pointer = backend->GetPointerPosition();
    point = PointLong(pointer.x, pointer.y);
    return S_OK;
}

ConstRCPtr<LMeasurementRenderer> LApplicationBaseCore::GetRootWindowRenderer(const LRootWindow& rootWindow) const
{
    return rootWindow.GetRenderer();
}

// ---------------------------------------------------------------------------
// The main window

OSWindow* LApplicationBaseCore::GetMainWindow() const
{
    // A window that was destroyed but is still held counts as no main window, so callers can use
    // the result without asking IsCreated themselves.
    return mMainWindow && mMainWindow->IsCreated() ? mMainWindow.Get() : nullptr;
}

// Makes a window and keeps it in mWindows, which holds it alive after the caller's reference goes.
// Null means that there is no backend or that the creation failed. A caller that gives up later
// has to call Destroy; the entry is then dropped at the next call or in the destructor.
RCPtr<OSWindow> LApplicationBaseCore::MakeWindow(const Win::WindowParams& params, OSWindow* owner)
{
    Win::Backend* backend = GetWindowBackend();
    if (!backend) {
        return nullptr;
    }
    const RCPtr<OSWindow> window(new OSWindow(*backend));
    if (FAILED(window->Create(params, owner))) {
        return nullptr;
    }
    // Windows that were destroyed meanwhile are let go.
    std::erase_if(mWindows, [](const RCPtr<OSWindow>& made) { return !made->IsCreated(); });
    mWindows.push_back(window);
    return window;
}

// Returns an empty text when the main window can be made, otherwise a sentence without its full
// stop, which callers add or throw as it is.
std::string LApplicationBaseCore::DescribeMainWindowProblem() const
{
    WString name;
    GetMainControlName(name);
    const ConstRCPtr<LControlFactory>& factory = GetControlFactory();
    const std::int32_t index = factory ? factory->GetCurrentAppSkin() : -1;
    const ConstRCPtr<LApplicationDescriptor> application =
        factory ? factory->GetApplicationDescriptor() : ConstRCPtr<LApplicationDescriptor>();
    if (!application || index < 0 || static_cast<std::uint32_t>(index) >= application->GetAppSkins().GetCount()) {
        // No skin to take the main control from: said of the file, not of a
        // control that only seems to be missing.
        const std::string description = factory ? factory->NameDescription() : std::string();
        return (description.empty() ? std::string("the application description") : description) +
               " has nothing under \"skins\", and the main window is made from a skin";
    }
    // The index was checked against the list above, and the factory cannot be null here because
    // the application descriptor came from it.
    return DescriptionChecks::DescribeMainWindowProblem(**application->GetAppSkins().GetAt(index), name,
                                                        factory->NameDescription());
}

ZEKRESULT LApplicationBaseCore::CreateMainWindow(std::int32_t rendererType)
{
    WString name;
    GetMainControlName(name);
    const ConstRCPtr<LControlFactory>& factory = GetControlFactory();
    // Said for the person who wrote the description: which skin lacks which
    // control, or which size no window can have.
    if (const std::string problem = DescribeMainWindowProblem(); !problem.empty()) {
        // A missing factory also yields a problem text, so past this point factory can be used
        // without a test.
        ThrowRuntimeError(problem);
    }
    const ConstRCPtr<LControlDescriptor> descriptor = factory->FindControlDescriptor(name);
    const ConstRCPtr<LLayoutDescriptor>& layout = descriptor->GetLayout();
    Win::WindowParams params;
    params.kind = Win::WindowKind::TopLevel;
    WString company;
    GetCompanyName(company);
    params.title = ToUtf8(company);
    params.resizable = LControlFactory::IsResizableLayout(layout);
    // Only the absolute parts of the layout count, as there is no parent to be relative to.
    // Without a layout the window keeps the default rectangle of WindowParams.
    if (layout) {
        params.client = {ToCoordinate(layout->xPosition.absOffset), ToCoordinate(layout->yPosition.absOffset),
                         ToSize(layout->xSize.absOffset), ToSize(layout->ySize.absOffset)};
    }
    const RCPtr<OSWindow> window = MakeWindow(params, nullptr);
    if (!window) {
        return E_FAIL;
    }
    // The member has to be set before RestoreWindowPlacement, which finds the window through
    // GetMainWindow.
    mMainWindow = window;
    bool made = false;
    const WString settingsFolder = GetSettingsFolder(made);
    // The store is set before the placement is restored, because that is where it is read from.
    // Without the folder the window opens by the skin's rectangle.
    if (made) {
        window->SetPlacementStore(ToUtf8(File::JoinPath(settingsFolder, FromUtf8(kPlacementFileName))),
                                  ToUtf8(GetApplicationName()));
    }
    RestoreWindowPlacement();
    const ZEKRESULT result = window->InitializeRenderer(rendererType);
    // A window without a renderer is of no use, so it is destroyed and forgotten, and
    // GetMainWindow returns null again.
    if (FAILED(result)) {
        window->Destroy();
        mMainWindow = nullptr;
    }
    return result;
}

// Places a window by its outer frame although the window layer takes client rectangles, by
// carrying over the present border widths. With a client of 800 by 600 in a frame of 808 by 634,
// offset by 4 and 30, a wanted frame at 100, 50 of 408 by 334 becomes a client at 104, 80 of 400
// by 300. Sizes stop at 1 when the frame is smaller than its borders.
void LApplicationBaseCore::MoveFrame(Win::Window& window, const Win::Rect& frame)
{
    const Win::Rect client = window.GetClientRect();
    const Win::Rect outer = window.GetFrameRect();
    window.SetClientRect({frame.x + (client.x - outer.x), frame.y + (client.y - outer.y),
                          std::max(frame.width - (outer.width - client.width), 1),
                          std::max(frame.height - (outer.height - client.height), 1)});
}

// Moves a window that reaches past the virtual screen back onto it without changing its size. An
// unchanged frame is left alone, so no needless move is sent.
void LApplicationBaseCore::KeepOnScreen(Win::Window& window) const
{
    RectLong screen;
    GetVirtualScreenRect(screen);
    const Win::Rect frame = window.GetFrameRect();
    const Win::Rect kept = KeepInside(frame, screen);
    if (kept != frame) {
        MoveFrame(window, kept);
    }
}

void LApplicationBaseCore::RestoreWindowPlacement()
{
    OSWindow* mainWindow = GetMainWindow();
    if (!mainWindow) {
        return;
    }
    RectLong area;
    GetVirtualScreenRect(area);
    // The stored placement is checked by the window (its size, and that it
    // lies on a display); with none the skin's rectangle stays.
    if (!mainWindow->RestorePlacement()) {
        // A restored placement may lie on any display and is held to the whole virtual screen; the
        // skin's rectangle is held to the work area instead.
        GetWorkArea(area);
    }
    if (area.width <= 0 || area.height <= 0) {
        return;
    }
    Win::Window& window = *mainWindow->GetPlatformWindow();
    Win::Rect frame = window.GetFrameRect();
    // Larger than the area: cut to it.
    frame.width = std::min<std::int32_t>(frame.width, area.width);
    frame.height = std::min<std::int32_t>(frame.height, area.height);
    // The cut above has to come first, because KeepInside moves a rectangle but never shrinks it.
    // A frame 2500 wide at 100 on an area of 1920 from 0 is cut to 1920 and then moved to 0.
    frame = KeepInside(frame, area);
    if (frame != window.GetFrameRect()) {
        MoveFrame(window, frame);
    }
}

Win::Rect LApplicationBaseCore::KeepInside(const Win::Rect& rect, const RectLong& area)
{
    // An empty area means that the screen is not known, and the rectangle is returned as it is.
    if (area.width <= 0 || area.height <= 0) {
        return rect;
    }
    Win::Rect kept = rect;
    kept.x = static_cast<std::int32_t>(KeepInsideAxis(rect.x, rect.width, area.x, area.width));
    kept.y = static_cast<std::int32_t>(KeepInsideAxis(rect.y, rect.height, area.y, area.height));
    return kept;
}

// ---------------------------------------------------------------------------
// Root windows

ConstRCPtr<LRootWindow> LApplicationBaseCore::GetOwnerRootWindow() const
{
    // The active root window, else the first one. New windows take their owner, renderer and, for
    // controls, their origin from it.
    ConstRCPtr<LRootWindow> owner = GetActiveRootWindow();
    return owner ? owner : GetRootWindowAt(0);
}

ConstRCPtr<LControl> LApplicationBaseCore::CreateControl(const WString& name) const
{
    const ConstRCPtr<LControlFactory>& factory = GetControlFactory();
    return factory ? factory->CreateControlByName(name, nullptr) : nullptr;
}

// Opens a window around an existing control and returns its index among the root windows, or a
// negative error code. An owner window is required even for a top-level one, because it supplies
// the renderer and the origin of the control's coordinates.
std::int32_t LApplicationBaseCore::CreateRootWindow(const ConstRCPtr<LControl>& control, bool topLevel, bool, bool,
                                                    bool)
{
    if (!control) {
        return E_INVALIDARG;
    }
    bool resizable = false;
    if (topLevel) {
        const ConstRCPtr<LControlDescriptor>& descriptor = control->GetDescriptor();
        if (!descriptor) {
            ThrowRuntimeError(
                ExceptionText("Runtime Error", {"Control descriptor is null"}, FunctionName("CreateRootWindow")));
        }
        resizable = LControlFactory::IsResizableLayout(descriptor->GetLayout());
    }
    const ConstRCPtr<LRootWindow> ownerRoot = GetOwnerRootWindow();
    OSWindow* owner =
        ownerRoot ? dynamic_cast<OSWindow*>(ConstCastRawPointer(ownerRoot->GetWindowServices())) : nullptr;
    if (!owner) {
        return E_FAIL;
    }
    Win::WindowParams params;
    params.kind = Win::WindowKind::TopLevel;
    WString title;
    if (const ConstRCPtr<LStringTable> table = control->GetStringTable()) {
        table->GetString(u"LABEL", title);
    }
    params.title = ToUtf8(title);
    params.resizable = resizable;
    const RectDouble& rect = control->GetRect();
    // The control's rectangle is relative to the owner's client area and is turned into screen
    // coordinates. Rounding comes first because ToCoordinate cuts: 10.6 gives 11 instead of 10.
    const PointT<std::int32_t> origin =
        owner->ClientToScreen(PointT<std::int32_t>(ToCoordinate(std::round(rect.x)), ToCoordinate(std::round(rect.y))));
    params.client = {origin.x, origin.y, ToSize(std::round(rect.width)), ToSize(std::round(rect.height))};
    // Counted before the window exists, so that the check below can tell that exactly one root
    // window was added.
    const std::uint32_t before = GetRootWindowCount();
    const RCPtr<OSWindow> window = MakeWindow(params, topLevel ? nullptr : owner);
    if (!window) {
        return E_FAIL;
    }
    KeepOnScreen(*window->GetPlatformWindow());
    // The returned index relies on the new root window being the last in the list. If the count
    // did not grow by one that index could name another window, so the new one is destroyed.
    if (FAILED(window->AttachRenderer(ownerRoot->GetRenderer())) || GetRootWindowCount() != before + 1) {
        window->Destroy();
        return E_FAIL;
    }
    const ConstRCPtr<LRootWindow>& root = window->GetRootWindow();
    ConstCastRawPointer(root)->SetRootControl(control);
    return static_cast<std::int32_t>(GetRootWindowCount() - 1);
}

// Builds both the window and its control from a descriptor. The root window is returned only when
// topLevel is false; a top-level call returns null even when everything worked, so null alone does
// not mean failure there.
ConstRCPtr<LRootWindow> LApplicationBaseCore::CreateRootWindow(const ConstRCPtr<LControlDescriptor>& descriptor,
                                                               bool topLevel, bool, bool, bool)
{
    if (!descriptor) {
        ThrowRuntimeError(
            ExceptionText("Runtime Error", {"Control descriptor is null"}, FunctionName("CreateRootWindow")));
    }
    const ConstRCPtr<LLayoutDescriptor>& layout = descriptor->GetLayout();
    const ConstRCPtr<LRootWindow> ownerRoot = GetOwnerRootWindow();
    OSWindow* owner =
        ownerRoot ? dynamic_cast<OSWindow*>(ConstCastRawPointer(ownerRoot->GetWindowServices())) : nullptr;
    const ConstRCPtr<LControlFactory> factory = GetControlFactory();
    if (!owner || !factory) {
        return nullptr;
    }
    Win::WindowParams params;
    params.kind = Win::WindowKind::TopLevel;
    WString title;
    if (const ConstRCPtr<LStringTable>& table = descriptor->GetStringTable()) {
        table->GetString(u"LABEL", title);
    }
    params.title = ToUtf8(title);
    params.resizable = topLevel && LControlFactory::IsResizableLayout(layout);
    RectLong rect;
    // Unlike the variant for a control, the computed rectangle is used as it is, with no shift by
    // the owner's position. If it cannot be computed the default rectangle stays.
    if (SUCCEEDED(LControlFactory::ComputeInitialWindowRect(layout, rect))) {
        params.client = {rect.x, rect.y, std::max<std::int32_t>(rect.width, 1), std::max<std::int32_t>(rect.height, 1)};
    }
    const RCPtr<OSWindow> window = MakeWindow(params, topLevel ? nullptr : owner);
    if (!window) {
        return nullptr;
    }
    if (FAILED(window->AttachRenderer(ownerRoot->GetRenderer()))) {
        window->Destroy();
        return nullptr;
    }
    const ConstRCPtr<LRootWindow> root = window->GetRootWindow();
    const ConstRCPtr<LControl> control = factory->CreateRootControl(descriptor, root);
    if (!topLevel) {
        // CreateRootControl is given the root window and may have set the control on it already;
        // it is set here only if that did not happen.
        if (root->GetRootControl() != control) {
            ConstCastRawPointer(root)->SetRootControl(control);
        }
        KeepOnScreen(*window->GetPlatformWindow());
        return root;
    }
    // A top-level window made this way ends at its next idle step.
    ConstCastRawPointer(root)->RequestClose(0);
    return nullptr;
}

std::int32_t LApplicationBaseCore::RunModalRootWindow(const ConstRCPtr<LControl>& control, bool systemMenu)
{
    // The parent is looked up before the new window exists. Afterwards the new window could be the
    // active one and would become its own modal child.
    const ConstRCPtr<LRootWindow> parent = GetOwnerRootWindow();
    const std::int32_t index = CreateRootWindow(control, false, systemMenu, false, false);
    if (index < 0) {
        return E_FAIL;
    }
    const ConstRCPtr<LRootWindow> child = GetRootWindowAt(static_cast<std::uint32_t>(index));
    if (!child || !child->GetWindowServices()) {
        return E_FAIL;
    }
    if (parent) {
        // The parent knows its modal child only while RunModal runs; clearing it afterwards is
        // what frees the parent again. The result of RunModal is passed on unchanged.
        ConstCastRawPointer(parent)->SetModalChild(child);
    }
    const std::int32_t result = ConstCastRawPointer(child->GetWindowServices())->RunModal();
    if (parent) {
        ConstCastRawPointer(parent)->SetModalChild(nullptr);
    }
    return result;
}

} // namespace ZEK
