/*
 * Runs the life of the one application object: the constructor claims a global slot,
 * RunApplicationStartup registers controls and picks a skin, StartMainWindow runs the message
 * loop, and Shutdown lets go of the factory, hot keys and clipboard. The list of root windows ties
 * much of this together: entry 0 is treated as the main window, while idle steps, the search for
 * the active window and closing at exit go from the last entry back. Several platform questions
 * get only a neutral default or a failure here.
 */
#include "ZEKFramework/Application/FrameworkApp.h"

#include "Platform/Clock.h"
#include "Platform/Debug.h"
#include "Platform/Locale.h"
#include "Platform/Version.h"
#include "Platform/Window/Window.h"
#include "ZEKFramework/Application/MessageLoop.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/FrameworkStrings.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/ControlsLibrary.h"
#include "ZEKFramework/Controls/StatusBar.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/Renderer/Font.h"
#include "ZEKFramework/Renderer/Renderer.h"
#include "ZEKFramework/System/ClipBoard.h"
#include "ZEKFramework/System/VirtualKeys.h"
#include "ZEKFramework/Utilities/DebugOutput.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

namespace ZEK {

namespace {

// Does not own the object: the constructor sets it and the destructor clears it. It is atomic so
// that two constructors cannot both find it empty, and so that GetApplication needs no lock.
std::atomic<LFrameworkApp*> gApplication{nullptr};

} // namespace

// A null frameworkStrings is replaced by the built-in table, while a null controlFactory is kept,
// and the methods that need the factory test for it.
LFrameworkApp::LFrameworkApp(const ConstRCPtr<LControlFactory>& controlFactory,
                             const ConstRCPtr<LStringTable>& frameworkStrings, const std::string& commandLine)
    : mControlFactoryRCPtr(controlFactory), mCommandLine(commandLine),
      mFrameworkStringsRCPtr(frameworkStrings ? frameworkStrings : FrameworkStrings::GetTable())
{
    LFrameworkApp* none = nullptr;
    // The exchange tests and claims the slot in one step. It stands before the try block, so a
    // second object's failure leaves the first object's claim in place.
    if (!gApplication.compare_exchange_strong(none, this, std::memory_order_acq_rel)) {
        ThrowRuntimeError(ExceptionText("Runtime Error", {"An application object exists already"},
                                        "ZEK::LFrameworkApp::LFrameworkApp"));
    }
    try {
        const ConstRCPtr<LNotificationCenter> centerRCPtr = LNotificationCenterManager::GetDefaultNotificationCenter();
        ConstRCPtr<LNotificationReceiver> receiverRCPtr;
        if (centerRCPtr) {
            receiverRCPtr = centerRCPtr->GetPostingReceiver();
        }
        mHotKeyManagerRCPtr = LGlobalHotKeyManager::Create(receiverRCPtr);
        mClipboardRCPtr = LClipboard::Create();
        if (mControlFactoryRCPtr) {
            mApplicationStringsRCPtr = mControlFactoryRCPtr->GetStringTable();
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the claim is
        // given back here; otherwise no later application object could be made.
        gApplication.store(nullptr, std::memory_order_release);
        throw;
    }
    // Last, so the services never point to an object whose construction failed.
    ApplicationServices::Install(this);
}

LFrameworkApp::~LFrameworkApp()
{
    // First, so that no notification is delivered to this object while the rest of it is taken
    // down.
    UnregisterFromAll();
    LNotification::EnablePooling(false);
    // Services installed by somebody else since then stay as they are.
    if (ApplicationServices::Get() == this) {
        ApplicationServices::Install(nullptr);
    }
    // A local copy, because compare_exchange_strong takes its expected value by reference and
    // overwrites it when the exchange fails.
    LFrameworkApp* self = this;
    gApplication.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

ZEKRESULT LFrameworkApp::OnCommandLine(const WString&)
{
    return S_OK;
}

// Only queues the line, so it may be called from a thread other than the one that handles command
// lines; OnCommandLine runs later, inside DeliverCommandLines.
void LFrameworkApp::PostCommandLine(std::u16string commandLine)
{
    std::lock_guard<std::mutex> lock(mCommandLinesLock);
    mCommandLines.push_back(std::move(commandLine));
}

std::size_t LFrameworkApp::DeliverCommandLines()
{
    std::deque<std::u16string> taken;
    {
        // The lock is held for the swap alone. OnCommandLine may then call PostCommandLine without
        // a deadlock on the mutex, and a line posted that way waits for the next delivery.
        std::lock_guard<std::mutex> lock(mCommandLinesLock);
        taken.swap(mCommandLines);
    }
    for (const std::u16string& commandLine : taken) {
        OnCommandLine(WString(std::u16string_view(commandLine)));
    }
    // The number of lines handed over in this call, in the order they were posted; 0 when none
    // were waiting.
    return taken.size();
}

// Shows nothing on screen: the text goes to the debug output as "caption: text", the flags are
// ignored, and the answer is 0.
std::int32_t LFrameworkApp::ShowMessageBox(const WString& text, const WString& caption, std::uint32_t)
{
    DebugOutput::Narrow() << ToUtf8(caption) << ": " << ToUtf8(text) << std::endl;
    return 0;
}

// An installed mMessageBoxAnswer takes the place of the box and its return value is the answer.
// ReportFailure calls ShowMessageBox directly and so does not pass through here.
std::int32_t LFrameworkApp::MessageBox(const WString& text, const WString& caption, std::uint32_t flags)
{
    if (mMessageBoxAnswer) {
        // A copy: the answer may replace itself.
        const MessageBoxAnswer answer = mMessageBoxAnswer;
        return answer(text, caption, flags);
    }
    return ShowMessageBox(text, caption, flags);
}

// Null before an application object is constructed and after it is destroyed. The pointer does not
// keep the object alive.
LFrameworkApp* LFrameworkApp::GetApplication()
{
    return gApplication.load(std::memory_order_acquire);
}

// Reads key bindings from the table's strings under the hot-key prefix. The hot-key manager is
// used without a test, so this must come before Shutdown, which releases it.
ZEKRESULT LFrameworkApp::AddHotKeyTable(const ConstRCPtr<LStringTable>& table)
{
    return ConstCastRawPointer(mHotKeyManagerRCPtr)
        ->GetKeyBindings()
        .AddTable(table, WString(LGlobalHotKeyManager::kStringTablePrefix));
}

ZEKRESULT LFrameworkApp::BindExitKey()
{
    LKeyBindingMap& bindings = ConstCastRawPointer(mHotKeyManagerRCPtr)->GetKeyBindings();
    const KeyCode exitKey = KeyCode::FromString(WString(kExitKey));
    // A command already bound to the exit key wins, and S_FALSE tells the caller that nothing was
    // added. Tables must therefore be added before this call if they are to claim the key.
    if (!bindings.FindCommand(exitKey.code).IsEmpty()) {
        return S_FALSE;
    }
    return bindings.AddBinding(exitKey, WString(kExitCommand));
}

std::uint32_t LFrameworkApp::GetTimeInMilliseconds() const
{
    return Platform::GetTickCount();
}

// Adds up the time between calls instead of converting the tick count, so the result keeps growing
// when the count starts again at 0. The first call adds nothing and only sets the starting point.
double LFrameworkApp::GetTimeInSeconds()
{
    const std::uint32_t now = GetTimeInMilliseconds();
    // For example, from 0xFFFFFFF0 to 0x00000010 the difference is 0x20, so 32 milliseconds are
    // added. Calls must come less than 2^32 milliseconds apart, about 49 days, as whole turns of
    // the count cannot be seen.
    if (mClockStarted) {
        // Unsigned difference: correct across the wrap of the 32-bit count.
        mElapsedMilliseconds += static_cast<std::uint32_t>(now - mPreviousMilliseconds);
    }
    mClockStarted = true;
    mPreviousMilliseconds = now;
    // Counted in whole milliseconds, so no rounding error builds up.
    return static_cast<double>(mElapsedMilliseconds) / 1000.0;
}

// Knows no keyboard: both states are cleared, so a caller that ignores the failure still reads
// defined values.
ZEKRESULT LFrameworkApp::GetKeyState(std::uint8_t, bool& down, bool& toggled) const
{
    down = false;
    toggled = false;
    return E_FAIL;
}

// Gives the window's index in the list. Adding a window twice gives its first index again, so no
// window stands in the list two times; null gives E_INVALIDARG, which is negative and cannot be
// taken for an index.
std::int32_t LFrameworkApp::AddRootWindow(const ConstRCPtr<LRootWindow>& rootWindow)
{
    if (!rootWindow) {
        return E_INVALIDARG;
    }
    const auto found = std::find(mRootWindows.begin(), mRootWindows.end(), rootWindow);
    if (found != mRootWindows.end()) {
        return static_cast<std::int32_t>(found - mRootWindows.begin());
    }
    mRootWindows.push_back(rootWindow);
    return static_cast<std::int32_t>(mRootWindows.size() - 1);
}

// Gives the number of windows left, so 0 means the last one has gone. A null or unknown window
// gives the negative E_INVALIDARG.
std::int32_t LFrameworkApp::RemoveRootWindow(const ConstRCPtr<LRootWindow>& rootWindow)
{
    const auto found =
        rootWindow ? std::find(mRootWindows.begin(), mRootWindows.end(), rootWindow) : mRootWindows.end();
    if (found == mRootWindows.end()) {
        return E_INVALIDARG;
    }
    // Later windows move down one place, so an index from AddRootWindow does not stay valid.
    // Removing entry 0 makes the next window the one treated as the main window.
    mRootWindows.erase(found);
    return static_cast<std::int32_t>(mRootWindows.size());
}

// Null past the end, which lets StartMainWindow ask for window 0 without testing the list first.
ConstRCPtr<LRootWindow> LFrameworkApp::GetRootWindowAt(std::uint32_t index) const
{
    return index < mRootWindows.size() ? mRootWindows[index] : nullptr;
}

ConstRCPtr<LRootWindow> LFrameworkApp::GetActiveRootWindow() const
{
    // From the last window added back to the main one, so the newer window is chosen if two report
    // themselves active. The entries can be dereferenced because AddRootWindow refuses null.
    for (auto it = mRootWindows.rbegin(); it != mRootWindows.rend(); ++it) {
        if (IsRootWindowActive(**it)) {
            return *it;
        }
    }
    return nullptr;
}

ZEKRESULT LFrameworkApp::GetPointerScreenPosition(PointLong& point) const
{
    const ConstRCPtr<LRootWindow> activeRCPtr = GetActiveRootWindow();
    // With no active window there is no client area to count from, so the system is asked instead,
    // which fails here.
    if (!activeRCPtr) {
        return GetSystemPointerPosition(point);
    }
    const PointLong clientPoint = GetRootWindowPointerPosition(*activeRCPtr);
    const ConstRCPtr<IWindowOSServices>& servicesRCPtr = activeRCPtr->GetWindowServices();
    // The window gives the position in its client area, and its services turn that into screen
    // coordinates. Without services the point is the default one and is passed on unchanged, still
    // with S_OK.
    point = servicesRCPtr ? servicesRCPtr->ClientToScreen(clientPoint) : clientPoint;
    return S_OK;
}

// Measures with the renderer of window 0. The result is null without windows, and
// GetRootWindowRenderer gives null here too, so callers must test it.
ConstRCPtr<LMeasurementRenderer> LFrameworkApp::GetMeasurementRenderer() const
{
    return mRootWindows.empty() ? nullptr : GetRootWindowRenderer(*mRootWindows.front());
}

std::uint32_t LFrameworkApp::GetMouseButtonState() const
{
    return 0;
}

IWindowOSServices::CursorHandle LFrameworkApp::GetApplicationCursor(const WString&) const
{
    return 0;
}

void LFrameworkApp::OnToolTipShown(const ConstRCPtr<LRootWindow>&, const ConstRCPtr<LControl>&, const RectLong&) {}

void LFrameworkApp::OnToolTipHidden(const ConstRCPtr<LRootWindow>&, const ConstRCPtr<LControl>&) {}

ZEKRESULT LFrameworkApp::OnMonitorChanged(const ConstRCPtr<LRootWindow>&, const RectLong&, const RectLong&)
{
    return S_OK;
}

// A window without window services counts as inactive.
bool LFrameworkApp::IsRootWindowActive(const LRootWindow& rootWindow) const
{
    const ConstRCPtr<IWindowOSServices>& services = rootWindow.GetWindowServices();
    return services && services->IsActive();
}

PointLong LFrameworkApp::GetRootWindowPointerPosition(const LRootWindow& rootWindow) const
{
    const ConstRCPtr<IWindowOSServices>& services = rootWindow.GetWindowServices();
    return services ? ConstCastRawPointer(services)->GetPointerPosition() : PointLong();
}

ConstRCPtr<LMeasurementRenderer> LFrameworkApp::GetRootWindowRenderer(const LRootWindow&) const
{
    return nullptr;
}

ZEKRESULT LFrameworkApp::GetSystemPointerPosition(PointLong&) const
{
    return E_FAIL;
}

ConstRCPtr<LApplicationDescriptor> LFrameworkApp::GetApplicationDescriptor() const
{
    return mControlFactoryRCPtr ? mControlFactoryRCPtr->GetApplicationDescriptor()
                                : ConstRCPtr<LApplicationDescriptor>();
}

ZEKRESULT LFrameworkApp::GetDefaultFont(WString&, float&, std::int32_t&) const
{
    return E_FAIL;
}

} // namespace ZEK

namespace ZEK {

// ---------------------------------------------------------------------------
// Requests, command lines and start-up

namespace {

// A static inside the function is made at its first use, so the hooks can be set before there is
// an application object and do not depend on the order in which source files are initialised.
LFrameworkApp::AppEditorHooks& InstalledAppEditorHooks()
{
    static LFrameworkApp::AppEditorHooks hooks;
    return hooks;
}

} // namespace

void LFrameworkApp::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>&,
                                        const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (!notificationRCPtr) {
        return;
    }
    if (notificationRCPtr->GetName() == WString(kOpenEditorCommand)) {
        // The hooks are read when the command arrives, so a later SetAppEditorHooks takes effect.
        // Without an open hook the command is dropped.
        if (const AppEditorHooks& hooks = InstalledAppEditorHooks(); hooks.open) {
            hooks.open();
        }
        return;
    }
    if (notificationRCPtr->GetName() != WString(kExitCommand)) {
        return;
    }
    mExiting = true;
    // Every window but the main one, from the last; each is held while it
    // closes, as closing may take it off the list.
    for (std::size_t index = mRootWindows.size(); index > 1; --index) {
        // Closing one window may take others off the list, so the index is tested again each time.
        // With windows 0, 1 and 2, window 2 closes and then window 1; if closing 2 also removed 1,
        // index 1 is now past the end and is skipped.
        if (index - 1 < mRootWindows.size()) {
            const ConstRCPtr<LRootWindow> window = mRootWindows[index - 1];
            ConstCastRawPointer(window)->Close();
        }
    }
}

std::int32_t LFrameworkApp::ProcessCommandLine(const std::string&)
{
    return 0;
}

std::int32_t LFrameworkApp::ProcessStartupCommandLine(const std::string&)
{
    return 0;
}

namespace {

std::vector<LFrameworkApp::ControlLibrary>& AddedControlLibraries()
{
    static std::vector<LFrameworkApp::ControlLibrary> libraries;
    return libraries;
}

} // namespace

// Replaces all the hooks at once. The open hook must be set before RunApplicationStartup, which
// registers for the editor command only if it finds one.
void LFrameworkApp::SetAppEditorHooks(const AppEditorHooks& hooks)
{
    InstalledAppEditorHooks() = hooks;
}

// Keeps libraries in the order they were added and ignores null and repeated ones, so each
// registers its controls once per start-up. One added after RunApplicationStartup has read the
// list is not registered by that run.
void LFrameworkApp::AddControlLibrary(ControlLibrary library)
{
    std::vector<ControlLibrary>& libraries = AddedControlLibraries();
    if (library && std::find(libraries.begin(), libraries.end(), library) == libraries.end()) {
        libraries.push_back(library);
    }
}

// The controls are registered before a skin is chosen. A std::exception from any step is written
// to the debug output and becomes E_FAIL; the steps already done are not undone.
ZEKRESULT LFrameworkApp::RunApplicationStartup()
{
    if (!mControlFactoryRCPtr) {
        return E_FAIL;
    }
    try {
        LNotification::EnablePooling(true);
        CheckResult(RegisterControlsLibrary(*ConstCastRawPointer(mControlFactoryRCPtr), &mFrameworkClassList),
                    "ZEK::LFrameworkApp::RunApplicationStartup");
        for (const ControlLibrary library : AddedControlLibraries()) {
            CheckResult(library(*ConstCastRawPointer(mControlFactoryRCPtr)),
                        "ZEK::LFrameworkApp::RunApplicationStartup");
        }
        if (mApplicationStringsRCPtr) {
            // These are the strings fetched in the constructor, as the skin is selected further
            // down. The result is not looked at, so a table that fails does not stop the start.
            AddHotKeyTable(mApplicationStringsRCPtr);
        }
        if (InstalledAppEditorHooks().open) {
            if (const RCPtr<LNotificationCenter> center = LNotificationCenterManager::GetDefaultNotificationCenter()) {
                RegisterForNotification(ConstRCPtr<LNotificationDistributor>(center.Get()), kOpenEditorCommand);
            }
        }
        ConstCastRawPointer(mClipboardRCPtr)->Initialize();
        // With no skins, none is applied.
        if (mControlFactoryRCPtr->GetAppSkinCount() > 0) {
            SetSkin(ChooseStartSkin());
        }
    } catch (const std::exception& e) {
        DebugOutput::Narrow() << "ZEK::LFrameworkApp::RunApplicationStartup: " << e.what() << std::endl;
        return E_FAIL;
    }
    return S_OK;
}

// ---------------------------------------------------------------------------
// Skins and strings

namespace {

std::string Quote(const WString& text)
{
    return "\"" + EscapeForDisplay(ToUtf8(text)) + "\"";
}

// The index must be in range and its entry not null, as both are dereferenced without a test.
std::string QuoteSkinName(const LApplicationDescriptor& application, std::int32_t index)
{
    return Quote((*application.GetAppSkins().GetAt(static_cast<std::uint32_t>(index)))->GetName().ToString());
}

// A null entry counts as a skin of the description's own. The index must be in range.
bool IsEditorSkin(const LApplicationDescriptor::AppSkinList& skins, std::uint32_t index)
{
    const RCPtr<LAppSkin>& skin = *skins.GetAt(index);
    return skin && skin->IsFrameworkSkinning();
}

// The index of the one skin of application named name (with its suffixes);
// -1 when none or more than one has that name.
std::int32_t FindOnlySkinNamed(const LApplicationDescriptor& application, const WString& name)
{
    const LApplicationDescriptor::AppSkinList& skins = application.GetAppSkins();
    std::int32_t found = -1;
    for (std::uint32_t i = 0; i < skins.GetCount(); ++i) {
        const RCPtr<LAppSkin>& skin = *skins.GetAt(i);
        if (skin && skin->GetName().ToString() == name) {
            // A second match means the name cannot tell which skin is meant, so the caller gets
            // the same answer as for no match.
            if (found >= 0) {
                return -1;
            }
            found = static_cast<std::int32_t>(i);
        }
    }
    return found;
}

} // namespace

// Turns an index in the description into a place in an order that puts the editor skins last;
// FindSkinAtStartPlace does the reverse. With skins A, E, B, where E is an editor skin, the places
// are A 0, B 1 and E 2. An index out of range gives -1.
std::int32_t LFrameworkApp::GetStartSkinPlace(const LApplicationDescriptor& application, std::int32_t index)
{
    const LApplicationDescriptor::AppSkinList& skins = application.GetAppSkins();
    if (index < 0 || static_cast<std::uint32_t>(index) >= skins.GetCount()) {
        return -1;
    }
    // The description's own skins before it, and when it is an editor skin
    // every one of them and the editor skins before it.
    const bool editor = IsEditorSkin(skins, static_cast<std::uint32_t>(index));
    std::int32_t place = 0;
    for (std::uint32_t i = 0; i < skins.GetCount(); ++i) {
        const bool before = static_cast<std::int32_t>(i) < index;
        // For B in A, E, B only A is counted, which gives 1. For E both A and B are counted
        // although B stands after it, which gives 2.
        if (IsEditorSkin(skins, i) ? editor && before : before || editor) {
            ++place;
        }
    }
    return place;
}

std::int32_t LFrameworkApp::FindSkinAtStartPlace(const LApplicationDescriptor& application, std::int32_t place)
{
    const LApplicationDescriptor::AppSkinList& skins = application.GetAppSkins();
    if (place < 0) {
        return -1;
    }
    std::int32_t left = place;
    // Two passes over the list give the order of the places: first the description's own skins,
    // then the editor skins.
    for (const bool editor : {false, true}) {
        for (std::uint32_t i = 0; i < skins.GetCount(); ++i) {
            // The count goes down only on skins of the kind this pass looks for, because && skips
            // the decrement for the others. Place 1 in A, E, B: A takes it from 1 to 0, E is
            // passed over, and B is the answer.
            if (IsEditorSkin(skins, i) == editor && left-- == 0) {
                return static_cast<std::int32_t>(i);
            }
        }
    }
    return -1;
}

// Starts from the current index, lets the stored name correct it when the two disagree, then tests
// that the skin can make the main window. Index 0 is the fallback for every problem, and a
// fallback from another skin is written to the debug output.
std::int32_t LFrameworkApp::ChooseStartSkin()
{
    std::int32_t chosen = GetCurrentSkinIndex();
    const std::optional<WString> ran = GetStoredSkinName();
    const ConstRCPtr<LApplicationDescriptor> application = mControlFactoryRCPtr->GetApplicationDescriptor();
    const std::int32_t count = mControlFactoryRCPtr->GetAppSkinCount();
    if (!application || count <= 0) {
        return 0;
    }
    const auto inRange = [count](std::int32_t index) { return index >= 0 && index < count; };
    // The line names the index as the settings file holds it.
    const std::int32_t stored = inRange(chosen) ? GetStartSkinPlace(*application, chosen) : chosen;
    // A stored index that cannot start the program would stop every start
    // from now on: the first skin takes its place (SetSkin stores it).
    std::string problem;
    bool otherSkin = false;
    // Without a stored name, as GetStoredSkinName gives here, the index is taken at its word. An
    // index out of range is never used to read the list, because inRange is tested first.
    if (ran &&
        !(inRange(chosen) &&
          (*application->GetAppSkins().GetAt(static_cast<std::uint32_t>(chosen)))->GetName().ToString() == *ran)) {
        // The skins moved since it ran (a description edited, or a skin
        // removed and not exported): the one skin of its name is the one.
        if (const std::int32_t found = FindOnlySkinNamed(*application, *ran); found >= 0) {
            // The name outranks the index: if skin "B" ran at index 2 and now stands at 1, index 2
            // is replaced by 1. The skin found still has to pass the main control test below.
            chosen = found;
        } else if (inRange(chosen)) {
            // The index is usable but belongs to another skin, and the name finds no single one.
            // The flag makes the fallback get reported even when that index is 0.
            otherSkin = true;
            problem = "names the skin " + QuoteSkinName(*application, chosen) + ", not " + Quote(*ran) +
                      ", the skin that ran last";
        }
    }
    if (problem.empty() && !inRange(chosen)) {
        problem = "names no skin of the description (it has " + std::to_string(count) + ")";
    } else if (problem.empty()) {
        WString mainControl;
        GetMainControlName(mainControl);
        if (!mControlFactoryRCPtr->FindControlDescriptor(
                mainControl, *application->GetAppSkins().GetAt(static_cast<std::uint32_t>(chosen)))) {
            problem = "names the skin " + QuoteSkinName(*application, chosen) + ", which has no top-level control \"" +
                      EscapeForDisplay(ToUtf8(mainControl)) + "\" to make the main window from";
        }
    }
    // Skin 0 without a main control is returned with no message, as the fallback would be the same
    // skin. With otherSkin set the message is written, since the program then starts with a skin
    // other than the last one.
    if (problem.empty() || (chosen == 0 && !otherSkin)) {
        return chosen;
    }
    DebugOutput::Narrow() << "The stored skin index " << stored << " " << problem
                          << ": the program starts with the first skin, " << QuoteSkinName(*application, 0) << "."
                          << std::endl;
    return 0;
}

std::int32_t LFrameworkApp::GetCurrentSkinIndex()
{
    return mControlFactoryRCPtr ? mControlFactoryRCPtr->GetCurrentAppSkin() : -1;
}

std::optional<WString> LFrameworkApp::GetStoredSkinName()
{
    return std::nullopt;
}

void LFrameworkApp::StoreSkinChoice(const LApplicationDescriptor&, std::int32_t) {}

std::int32_t LFrameworkApp::SetSkin(std::int32_t index)
{
    SelectAppSkin(index);
    return 0;
}

// Makes the skin current in the factory first, because the string table and the default font are
// then asked for under that skin. Without a factory nothing changes.
void LFrameworkApp::SelectAppSkin(std::int32_t index)
{
    WString family;
    float size = 0.0f;
    std::int32_t style = 0;
    CheckResult(GetSystemFont(family, size, style), "ZEK::LFrameworkApp::SetSkin");
    if (!mControlFactoryRCPtr) {
        return;
    }
    LControlFactory* factory = ConstCastRawPointer(mControlFactoryRCPtr);
    factory->SetCurrentAppSkin(index);
    // The skin's texts replace those of the skin before.
    mApplicationStringsRCPtr = factory->GetStringTable();
    // The three values still hold the system font, so whatever this call leaves untouched keeps
    // the system's value.
    factory->GetDefaultFont(family, size, style);
    mApplicationFontRCPtr = LFont::GetFont(family, size, style);
}

// Without a table the result is empty, not an error.
WString LFrameworkApp::GetFrameworkString(const WChar* id) const
{
    WString text;
    if (mFrameworkStringsRCPtr) {
        mFrameworkStringsRCPtr->GetString(id, text);
    }
    return text;
}

WString LFrameworkApp::GetApplicationString(const WChar* id) const
{
    WString text;
    if (mApplicationStringsRCPtr) {
        mApplicationStringsRCPtr->GetString(id, text);
    }
    return text;
}

// ---------------------------------------------------------------------------
// Platform defaults

void LFrameworkApp::GetCompanyName(WString& out) const
{
    out = WString(Platform::GetVersionInfo().companyName);
}

void LFrameworkApp::GetProductName(WString& out) const
{
    out = WString(Platform::GetVersionInfo().productName);
}

void LFrameworkApp::GetProductVersion(WString& out) const
{
    out = WString(Platform::GetVersionInfo().productVersion);
}

// A fixed text that does not follow GetProductVersion, so a new product version alone does not
// change the section.
void LFrameworkApp::GetSettingsSection(WString& out) const
{
    out = WString(u"1_0_0");
}

void LFrameworkApp::GetDisplayName(WString& out) const
{
    GetProductName(out);
}

void LFrameworkApp::GetMainControlName(WString& out) const
{
    out = WString(u"mainControl");
}

std::int32_t LFrameworkApp::GetLanguage() const
{
    return static_cast<std::int32_t>(Platform::GetUserDefaultLcid());
}

ZEKRESULT LFrameworkApp::GetSystemFont(WString& family, float& size, std::int32_t& style) const
{
    family = WString(u"Sans");
    size = 9.0f;
    style = 0;
    return S_OK;
}

// The smallest rectangle around all displays. It looks at mWindowBackend directly, so asking does
// not create a backend; without a backend or displays the result is the default rectangle.
void LFrameworkApp::GetVirtualScreenRect(RectLong& out) const
{
    out = RectLong();
    if (!mWindowBackend) {
        return;
    }
    const std::vector<Platform::Window::Rect> displays = mWindowBackend->GetDisplays();
    if (displays.empty()) {
        return;
    }
    // Starts from the first display and not from 0, as no display need touch the origin. The edges
    // are 64-bit so that adding a position and a width cannot overflow.
    std::int64_t left = displays[0].x;
    std::int64_t top = displays[0].y;
    std::int64_t right = left + displays[0].width;
    std::int64_t bottom = top + displays[0].height;
    for (const Platform::Window::Rect& d : displays) {
        left = std::min<std::int64_t>(left, d.x);
        top = std::min<std::int64_t>(top, d.y);
        right = std::max<std::int64_t>(right, std::int64_t{d.x} + d.width);
        bottom = std::max<std::int64_t>(bottom, std::int64_t{d.y} + d.height);
    }
    // Displays at x 0 with width 1920 and at x -1280 with width 1280 give left -1280, right 1920
    // and so a width of 3200.
    out = RectLong(static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                   static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top));
}

ZEKRESULT LFrameworkApp::GetFolder(WString&, Folder) const
{
    return E_FAIL;
}

std::int32_t LFrameworkApp::ShowCursor(bool)
{
    return 0;
}

ZEKRESULT LFrameworkApp::SetCursorPos(std::int32_t, std::int32_t)
{
    return E_FAIL;
}

std::int32_t LFrameworkApp::GetRendererType() const
{
    return 1;
}

// There is no main window to make at this level; the failure tells the caller so.
ZEKRESULT LFrameworkApp::CreateMainWindow(std::int32_t)
{
    return E_NOTIMPL;
}

void LFrameworkApp::OnMainWindowShown() {}

ConstRCPtr<LStatusBar> LFrameworkApp::GetStatusBar() const
{
    return nullptr;
}

ZEKRESULT LFrameworkApp::SetStatusText(const WString& text, bool now)
{
    if (mRootWindows.empty()) {
        return E_FAIL;
    }
    const ConstRCPtr<LStatusBar> statusBar = GetStatusBar();
    if (!statusBar) {
        return E_FAIL;
    }
    LStatusBar* bar = ConstCastRawPointer(statusBar);
    // The caller chooses between setting the text at once and posting it to the bar. Both need a
    // bar, and GetStatusBar gives none here, so the call ends in E_FAIL before this line.
    return now ? bar->SetTextNow(text) : bar->PostText(text);
}

ZEKRESULT LFrameworkApp::ResetStatusText(bool now)
{
    if (mRootWindows.empty()) {
        return E_FAIL;
    }
    // The bar is needed here for its default text, which is why the tests of SetStatusText are
    // made here as well.
    const ConstRCPtr<LStatusBar> statusBar = GetStatusBar();
    if (!statusBar) {
        return E_FAIL;
    }
    return SetStatusText(statusBar->GetDefaultText(), now);
}

RCPtr<LIniFileManager> LFrameworkApp::GetSettingsManager() const
{
    return nullptr;
}

IniFileHandle LFrameworkApp::OpenSettingsFiles(std::int32_t)
{
    return 0;
}

ConstRCPtr<LRootWindow> LFrameworkApp::CreateRootWindow(const ConstRCPtr<LControlDescriptor>&, bool, bool, bool, bool)
{
    return nullptr;
}

// Looks the name up in the given skin and passes the descriptor on. Null means no factory, an
// unknown name or a window that could not be made, and the caller cannot tell which.
ConstRCPtr<LRootWindow> LFrameworkApp::CreateRootWindow(const WString& name, const ConstRCPtr<LAppSkin>& appSkin,
                                                        bool topLevel, bool systemMenu, bool minimizeBox,
                                                        bool maximizeBox)
{
    if (!mControlFactoryRCPtr) {
        return nullptr;
    }
    const ConstRCPtr<LControlDescriptor> descriptor = mControlFactoryRCPtr->FindControlDescriptor(name, appSkin);
    if (!descriptor) {
        return nullptr;
    }
    return CreateRootWindow(descriptor, topLevel, systemMenu, minimizeBox, maximizeBox);
}

ConstRCPtr<LRootWindow> LFrameworkApp::CreateRootWindow(const WString& name, bool topLevel, bool systemMenu,
                                                        bool minimizeBox, bool maximizeBox)
{
    return CreateRootWindow(name, nullptr, topLevel, systemMenu, minimizeBox, maximizeBox);
}

// True means nothing stands in the way: there is no close hook, or no window gave an answer.
// Otherwise the result is the hook's own.
bool LFrameworkApp::CloseAppEditor()
{
    const AppEditorHooks& hooks = InstalledAppEditorHooks();
    if (!hooks.close) {
        return true;
    }
    // Asks from the newest window back and leaves out the main one. A hook that returns no value
    // passes the question to the next window; the first true or false ends the search.
    for (std::size_t index = mRootWindows.size(); index > 1; --index) {
        const ConstRCPtr<LRootWindow> window = mRootWindows[index - 1];
        const ConstRCPtr<LControl> root = window ? window->GetRootControl() : nullptr;
        if (!root) {
            continue;
        }
        if (const std::optional<bool> closed = hooks.close(*ConstCastRawPointer(root))) {
            return *closed;
        }
    }
    return true;
}

ZEKRESULT LFrameworkApp::OnRootWindowRectChanged(const ConstRCPtr<LRootWindow>&, const RectLong&, const RectLong&)
{
    return S_OK;
}

std::int32_t LFrameworkApp::OnPowerBroadcast(std::uint32_t, std::uintptr_t)
{
    return 1;
}

ZEKRESULT LFrameworkApp::GetLocalDateTime(std::array<std::int32_t, 8>& out) const
{
    out.fill(0);
    Platform::LocalTime now;
    if (!Platform::GetLocalTime(now)) {
        return E_FAIL;
    }
    // The day of the week stands between month and day, the field order of the Windows SYSTEMTIME
    // structure, so the day of the month is at index 3. On failure all eight values stay 0.
    out = {now.year, now.month, now.dayOfWeek, now.day, now.hour, now.minute, now.second, now.milliseconds};
    return S_OK;
}

// Releases only these three. Afterwards the methods that test the factory give their empty
// answers, such as -1 from GetCurrentSkinIndex, while the window list and the string tables
// remain.
ZEKRESULT LFrameworkApp::Shutdown()
{
    mControlFactoryRCPtr = nullptr;
    mHotKeyManagerRCPtr = nullptr;
    mClipboardRCPtr = nullptr;
    return S_OK;
}

std::uint32_t LFrameworkApp::GetMouseButtons() const
{
    if (const ConstRCPtr<LRootWindow> active = GetActiveRootWindow()) {
        const ConstRCPtr<IWindowOSServices>& services = active->GetWindowServices();
        // An active window decides alone: without services the answer is 0, and the keys below are
        // not asked.
        return services ? ConstCastRawPointer(services)->GetButtonState() : 0;
    }
    // The button keys: left 1, middle 4, right 2.
    constexpr std::pair<std::uint8_t, std::uint32_t> kButtons[] = {
        {VirtualKey::kLeftButton, 1}, {VirtualKey::kMiddleButton, 2}, {VirtualKey::kRightButton, 4}};
    std::uint32_t buttons = 0;
    for (const auto& [key, bit] : kButtons) {
        bool down = false;
        bool toggled = false;
        // A key whose state cannot be read counts as up, so with the GetKeyState of this class the
        // result is 0.
        if (SUCCEEDED(GetKeyState(key, down, toggled)) && down) {
            buttons |= bit;
        }
    }
    return buttons;
}

// ---------------------------------------------------------------------------
// Idle processing and the loop

bool LFrameworkApp::OnIdle(bool firstPass)
{
    // Notifications go out before the windows take their idle step, so the windows already see
    // what the receivers changed.
    const bool centersBusy = LNotificationCenterManager::DispatchAll(firstPass);
    // Held while they run: an idle step may close its window.
    const std::vector<ConstRCPtr<LRootWindow>> windows = mRootWindows;
    bool windowsBusy = false;
    // Every window gets its step even when an earlier one reports work, and the main window comes
    // last. A window added meanwhile is not in the copy and waits for the next pass.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (ConstCastRawPointer(*it)->ProcessIdle(firstPass)) {
            windowsBusy = true;
        }
    }
    return centersBusy || windowsBusy;
}

// Tells the loop whether to call again with the next count. Counts 0, 1 and 2 run a pass, but 2
// returns false even with work left, so one idle period has at most three passes and cannot hold
// up input.
bool LFrameworkApp::RunIdle(std::int32_t idleCount)
{
    if (IsExiting()) {
        return false;
    }
    const bool work = OnIdle(idleCount == 0);
    return work && idleCount < 2;
}

// Returns only when the message loop has ended. An exception from the first drawing, the first
// idle pass or the loop is reported here and becomes E_FAIL.
ZEKRESULT LFrameworkApp::StartMainWindow()
{
    ZEKRESULT result = S_OK;
    try {
        if (const ConstRCPtr<LRootWindow> mainWindow = GetRootWindowAt(0)) {
            ConstCastRawPointer(mainWindow)->RefreshClientArea();
            if (const ConstRCPtr<IWindowOSServices>& services = mainWindow->GetWindowServices()) {
                ConstCastRawPointer(services)->Redraw();
            }
        }
        OnMainWindowShown();
        OnIdle(true);
        RunMessageLoop();
    } catch (const std::exception& e) {
        ReportFailure(e.what());
        result = E_FAIL;
    } catch (...) {
        ReportFailure("unknown exception");
        result = E_FAIL;
    }
    if (FAILED(result)) {
        if (const RCPtr<LNotificationCenter> center = LNotificationCenterManager::GetDefaultNotificationCenter()) {
            // Posted, not handled at once: the OnIdle below dispatches it, so the exit runs after
            // the exception has been dealt with.
            center->PostNotification(kExitCommand);
        }
    }
    // A last pass for notifications that were posted as the loop ended. It stands outside the try
    // block, so an exception from it goes to the caller.
    OnIdle(true);
    return result;
}

// The exception's text goes to the debug output alone; the message box gets the general start-up
// error texts from the framework strings.
void LFrameworkApp::ReportFailure(const std::string& what)
{
    const std::string text = "ZEK::LFrameworkApp::StartMainWindow: " + what + "\n";
    DebugOutput::Narrow() << text << std::flush;
    // The debug output goes to standard error unless it is sent to a log host.
    if (DebugOutput::GetUdpPort() > 0) {
        Platform::WriteConsoleError(text);
    }
    ShowMessageBox(GetFrameworkString(kStartupErrorId), GetFrameworkString(kStartupErrorCaptionId), kIconError);
}

ZEKRESULT LFrameworkApp::RunMessageLoop()
{
    Platform::Window::Backend* backend = FindWindowBackend();
    if (!backend) {
        // No window was ever made: what is queued is handled, and the loop ends.
        for (std::int32_t count = 0; RunIdle(count); ++count) {
        }
        return S_OK;
    }
    MessageLoop(*backend).Run();
    return S_OK;
}

// Makes the backend at the first request and keeps it, so later calls give the same one. The
// application owns it, and callers must not delete the pointer. If none could be made the result
// is null, and the next call tries again.
Platform::Window::Backend* LFrameworkApp::GetWindowBackend()
{
    if (!mWindowBackend) {
        mWindowBackend = CreateWindowBackend();
    }
    return mWindowBackend.get();
}

std::unique_ptr<Platform::Window::Backend> LFrameworkApp::CreateWindowBackend()
{
    return Platform::Window::CreateDisplayBackend();
}

} // namespace ZEK
