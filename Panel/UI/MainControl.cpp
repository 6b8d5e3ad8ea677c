/*
 * Connects the updater window's controls to the update engine. Initialize registers the
 * notification handlers, binds the skin's children, installs two engine hooks and shows the first
 * state; ProcessRootWindowAquired adds the menu commands once a root window is known. After that,
 * events arrive through ReceiveNotification, which offers them to mMainHandler before the base
 * class. OnIdle moves the transition bar and repeats the background scan that
 * ScanForDeviceInBackground starts. The engine is reached through mProcessor, which comes from the
 * host application, so it can be null and is tested at each use. The destructor withdraws the
 * hooks that Initialize installed.
 */
#include "Panel/UI/MainControl.h"

#include "Panel/Engine/EngineNotifications.h"
#include "Panel/UI/MainControlChildren.h"
#include "Panel/UI/UpdaterHost.h"
#include "Platform/Thread.h"
#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/Application/Version.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/MainMenu.h"
#include "ZEKFramework/Controls/MenuDescriptor.h"
#include "ZEKFramework/Controls/RequiredChild.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/Utilities/Storage/SkinTextFormat.h"

#include <string>

namespace ZEK {

namespace {

constexpr const char* kOwner = "LMainControl";
constexpr const char* kInitializeFunction = "ZEK::LMainControl::Initialize";

// The direct child name as T; throws "Null Pointer" naming it when it is
// missing or of another class.
template <class T>
RCPtr<T> OptionalChild(const LControl& control, const WChar* name)
{
    // A missing child and a child of another class both give null here, without an exception, so
    // callers must test the result. RequiredChild is used where a child has to be there.
    return RCPtr<T>(dynamic_cast<T*>(control.GetChild(WString(name)).Get()));
}

void ThrowIfFailed(ZEKRESULT result)
{
    // Only negative results throw; positive success codes pass. The exception text always names
    // Initialize as the place, so a call from another method would be reported under the wrong
    // name.
    if (FAILED(result)) {
        ThrowFailedResult(ExceptionText("Failed Result", {FormatResultCode(result)}, kInitializeFunction));
    }
}

} // namespace

LMainControl::LMainControl(const ConstRCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

LMainControl::~LMainControl()
{
    // The hook is set on the engine's class, not on one engine, so it would stay in force after
    // this control is gone. The flag makes sure that only a control that installed it clears it.
    if (mRescanHookInstalled) {
        LUpdateEngineInterface::SetRescanNoticeHook(nullptr);
    }
    // The wait turn holds a plain pointer to this control, and the engine may live on with the
    // processor, so it must be withdrawn before the control goes. This has to happen before
    // mProcessor is cleared below, since GetEngine finds the engine through it.
    if (const RCPtr<LUpdateEngineInterface> engine = GetEngine(); engine && mWaitTurnInstalled) {
        engine->SetWaitTurn(nullptr);
    }
    mMainButton = nullptr;
    mFileDialog = nullptr;
    mProcessor = nullptr;
    mProgressBar = nullptr;
    mNotFoundControl = nullptr;
    mTransitionControl = nullptr;
    mCannotUpdateLabel = nullptr;
    mDeviceVersionLabel = nullptr;
    mFileVersionLabel = nullptr;
    mProcessLabel = nullptr;
    mFileLabel = nullptr;
    mDeviceLabel = nullptr;
    mWebLinkButton = nullptr;
    mAbortButton = nullptr;
    mSelectFileButton = nullptr;
    mRescanButton = nullptr;
    mReadyButton = nullptr;
    mReinitializeButton = nullptr;
    mExitButton = nullptr;
    mScanButton = nullptr;
    mUpdateButton = nullptr;
    // The handler object is let go last, after the buttons whose clicks were registered with it.
    mMainHandler = nullptr;
}

IUpdaterHost* LMainControl::GetHost() const
{
    // The cast gives null when there is no application or when it does not implement IUpdaterHost,
    // so callers test the pointer before they use it.
    return dynamic_cast<IUpdaterHost*>(LFrameworkApp::GetApplication());
}

RCPtr<LUpdateEngineInterface> LMainControl::GetEngine() const
{
    // The result is null until Initialize has taken the processor from the host, and it stays null
    // when there is no host.
    return mProcessor ? mProcessor->GetEngine() : nullptr;
}

void LMainControl::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                       const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // Notifications that arrive while the control is not created are dropped, not kept for later.
    if (!IsCreated()) {
        return;
    }
    // A handler that returns true ends the matter; the base class sees only what was not handled
    // here.
    if (mMainHandler && mMainHandler->HandleNotification(distributorRCPtr, notificationRCPtr)) {
        return;
    }
    LControl::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LMainControl::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                  NotificationID id)
{
    // Handlers are kept in mMainHandler as well as in the base's registration, so an entry has to
    // leave both. The value returned is the base's alone.
    if (mMainHandler) {
        mMainHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LControl::UnregisterForNotification(distributorRCPtr, id);
}

ZEKRESULT LMainControl::Initialize()
{
    // A failed base result skips the bindings in the block below, but the steps after the block
    // still run and the result is handed back at the end. Those steps must therefore cope with
    // children that were never bound.
    const ZEKRESULT result = LControl::Initialize();
    if (SUCCEEDED(result)) {
        // ProcessRootWindowAquired also makes the handler when there is none, so either method may
        // run first. Replacing an existing handler would lose the registrations the other method
        // has made in it.
        if (!mMainHandler) {
            mMainHandler = new MainControlHandler(this);
        }
        const ConstRCPtr<LNotificationDistributor> center(GetNotificationCenter().Get());
        ThrowIfFailed(mMainHandler->RegisterForNotification(&LMainControl::OnDeviceStateChangeNotification, center,
                                                            NID_DEVICE_STATE_CHANGE));
        ThrowIfFailed(mMainHandler->RegisterForNotification(&LMainControl::OnFirmwareFileStateChangeNotification,
                                                            center, NID_FIRMWARE_FILE_STATE_CHANGE));
        ThrowIfFailed(mMainHandler->RegisterForNotification(&LMainControl::OnFoundDeviceListChangeNotification, center,
                                                            NID_FOUND_DEVICE_LIST_CHANGE));
        ThrowIfFailed(mMainHandler->RegisterForNotification(&LMainControl::OnFirmwareUpdateProgressNotification, center,
                                                            NID_FIRMWARE_UPDATE_PROGRESS));
        ThrowIfFailed(mMainHandler->RegisterForNotification(&LMainControl::OnFirmwareUpdateCompletedNotification,
                                                            center, NID_FIRMWARE_UPDATE_COMPLETED));
        ThrowIfFailed(
            mMainHandler->RegisterForNotification(&LMainControl::OnRescanNoticeNotification, center, kRescanNoticeId));
        ThrowIfFailed(mMainHandler->RegisterForNotification(&LMainControl::OnStartFileNoticeNotification, center,
                                                            kStartFileNoticeId));

        // Every child the control cannot work without, in the order of the
        // list the description checks read too: the first missing one (or
        // one of another class) throws.
        CheckRequiredChildren(*this, Updater::kMainControlRequiredChildren, kOwner);
        using Updater::MainControlChild;

        // One row holds all that a button needs: its child name, the member that keeps it and its
        // click handler. A new button is added as a row, with no change to the loop below.
        struct ButtonBinding {
            const WChar* name;
            RCPtr<LButton> LMainControl::* member;
            MainControlHandler::Handler handler;
        };
        const ButtonBinding buttons[] = {
            {MainControlChild(u"buttonExit"), &LMainControl::mExitButton, &LMainControl::OnExitClick},
            {MainControlChild(u"buttonUpdateFirmware"), &LMainControl::mUpdateButton,
             &LMainControl::OnUpdateFirmwareClick},
            {MainControlChild(u"buttonReinitialize"), &LMainControl::mReinitializeButton,
             &LMainControl::OnReinitializeClick},
            {u"buttonScanForDevice", &LMainControl::mScanButton, &LMainControl::OnScanForDeviceClick},
            {u"buttonManualDeviceReadyForUpdateButton", &LMainControl::mReadyButton, &LMainControl::OnDeviceReadyClick},
            {u"buttonManualDeviceHasUpdatedRescanButton", &LMainControl::mRescanButton,
             &LMainControl::OnRescanAfterUpdateClick},
            {u"buttonSelectFirmwareFile", &LMainControl::mSelectFileButton, &LMainControl::OnSelectFirmwareFileClick},
            {u"buttonAbort", &LMainControl::mAbortButton, &LMainControl::OnAbortClick},
            {u"buttonWebLink", &LMainControl::mWebLinkButton, &LMainControl::OnWebLinkClick},
        };
        for (const ButtonBinding& binding : buttons) {
            RCPtr<LButton> button = OptionalChild<LButton>(*this, binding.name);
            // The member is set even when the child was not found. It is then null and no click is
            // registered, so a skin may leave out a button that the check above does not demand.
            this->*binding.member = button;
            if (button) {
                ThrowIfFailed(mMainHandler->RegisterForNotification(
                    binding.handler, ConstRCPtr<LNotificationDistributor>(button.Get()), u"NID_LEFT_CLICK"));
            }
        }

        mDeviceLabel = RequiredChild<LLabel>(*this, MainControlChild(u"labelDeviceInformation"), kOwner);
        mFileLabel = RequiredChild<LLabel>(*this, MainControlChild(u"labelFirmwareFileInformation"), kOwner);
        mProcessLabel = RequiredChild<LLabel>(*this, MainControlChild(u"labelUpdateProcessInformation"), kOwner);
        mFileVersionLabel = RequiredChild<LLabel>(*this, MainControlChild(u"labelFileFirmwareVersion"), kOwner);
        mDeviceVersionLabel = RequiredChild<LLabel>(*this, MainControlChild(u"labelDeviceFirmwareVersion"), kOwner);
        mCannotUpdateLabel = RequiredChild<LLabel>(*this, MainControlChild(u"labelDeviceCannotUpdateError"), kOwner);
        mProgressBar = RequiredChild<LProgressBar>(*this, MainControlChild(u"progressBar"), kOwner);
        // These two may be null, as GetChild is used without a check. They are kept as plain
        // controls, and OnIdle finds out for itself whether the transition control is a progress
        // bar.
        mTransitionControl = GetChild(WString(u"controlTransitioningToUpdateMode"));
        mNotFoundControl = GetChild(WString(u"labelDeviceNotFound"));

        const RCPtr<LLabel> versionLabel =
            RequiredChild<LLabel>(*this, MainControlChild(u"updaterVersionLabel"), kOwner);
        WString format;
        // The wording comes from the label's own string table and the code supplies only the
        // product version, so a skin can change the text around the number. Without a table the
        // format stays empty.
        if (const ConstRCPtr<LStringTable> table = versionLabel->GetStringTable()) {
            table->GetString(u"LABEL", format);
        }
        versionLabel->SetText(FormatSkinText(format, {Version().GetString("ProductVersion")}));

        // The text is fetched once and kept. With no string table mTransitioningText is left as it
        // was.
        if (const ConstRCPtr<LStringTable> table = mProcessLabel->GetStringTable()) {
            table->GetString(u"LABEL_UPDATE_TRANSITIONING_TO_UPDATE_MODE", mTransitioningText);
        }

        // The engine's notice before a scan that follows one which found
        // nothing: posted, so the label changes on this thread whichever
        // thread scans.
        LUpdateEngineInterface::SetRescanNoticeHook([] {
            // The centre is looked up each time the hook is called, and the hook captures nothing
            // of this control, so it does not depend on the control being alive.
            if (const RCPtr<LNotificationCenter> center = LNotificationCenterManager::GetDefaultNotificationCenter()) {
                center->PostNotification(kRescanNoticeId);
            }
        });
        mRescanHookInstalled = true;
    }

    // The menu bar asks this control for the states of its items.
    if (const RCPtr<LMainMenu> menuBar = OptionalChild<LMainMenu>(*this, u"mainMenu")) {
        menuBar->SetMenuItemUpdater(CreateMenuItemUpdater());
    }

    // Without a host mProcessor stays null; the engine below is then null too, the initial device
    // state is taken as 0 and no first display is made.
    if (IUpdaterHost* host = GetHost()) {
        mProcessor = host->GetUpdateProcessor();
    }
    const RCPtr<LUpdateEngineInterface> engine = GetEngine();
    if (engine) {
        // The probes of the window's scans and rescans wait for the device
        // with the window going on.
        engine->SetWaitTurn([this](std::uint32_t milliseconds) { return RunSearchTurn(milliseconds); });
        // The destructor reads this flag to know that a hook holding this control's pointer has to
        // be withdrawn.
        mWaitTurnInstalled = true;
    }
    mInitialDeviceState = engine ? engine->GetDeviceState() : 0;
    mNoScanButton = !mScanButton;
    // The label also stands for the bindings as a whole: it is null when the base's Initialize
    // failed, and UpdateControls is then not run on children that were never bound.
    if (engine && mDeviceLabel) {
        UpdateControls(engine->GetUpdateResult(false), mInitialDeviceState, engine->GetFirmwareFileState());
        // A firmware file found invalid at the start is reported by a posted notification, so its
        // handler runs from the queue after this first display instead of in the middle of
        // Initialize.
        if (engine->GetFirmwareFileState() == LUpdateEngineInterface::FileStateInvalid) {
            if (const RCPtr<LNotificationCenter> center = LNotificationCenterManager::GetDefaultNotificationCenter()) {
                center->PostNotification(kStartFileNoticeId);
            }
        }
    }
    // The engine posts its notifications from construction on and nothing
    // switches that off: those of the start-up scan are already queued and
    // follow this first display when the centres are next drained.
    return result;
}

ZEKRESULT LMainControl::UpdateMenuItem(const ConstRCPtr<LMenuDescriptor>&, std::uint32_t, const WString& notificationId,
                                       MenuItemState& state)
{
    // Only the two ids known here change the state; for other items it stays as the caller passed
    // it in. The select item follows CanSelectFirmwareFile, so the menu shows it disabled under
    // the same conditions.
    if (mProcessor && notificationId == WString(u"NID_MENU_OPTIONS_ALLOW_DOWNGRADE")) {
        state.checked = mProcessor->GetAlwaysUpdate();
    } else if (notificationId == WString(u"NID_MENU_FILE_SELECT")) {
        state.enabled = CanSelectFirmwareFile();
    }
    return 0;
}

ZEKRESULT LMainControl::ProcessRootWindowAquired()
{
    const ZEKRESULT result = LControl::ProcessRootWindowAquired();
    const ConstRCPtr<LRootWindow> rootWindow = GetRootWindow();
    if (!rootWindow) {
        ThrowRuntimeError(
            ExceptionText("Runtime Error", {"No Root Window!"}, "ZEK::LMainControl::ProcessRootWindowAquired"));
    }
    if (const ConstRCPtr<IWindowOSServices>& services = rootWindow->GetWindowServices()) {
        IWindowOSServices* window = ConstCastRawPointer(services);
        // Turning the topmost state on and off again raises the window above the others without
        // pinning it there.
        window->SetTopMost(true);
        // The pause lets the window system restack a shown window. One not
        // shown yet (the main window while it is made) comes up on top when
        // it is shown, so nothing is waited for.
        if (window->IsShown()) {
            Platform::Sleep(10);
        }
        window->SetTopMost(false);
    }
    if (!mMainHandler) {
        mMainHandler = new MainControlHandler(this);
    }
    const ConstRCPtr<LNotificationDistributor> distributor(rootWindow.Get());
    // The menu commands come from the root window and not from the notification centre, so they
    // cannot be registered before a root window is known. OnExitClick serves both the exit button
    // and the menu's exit item.
    mMainHandler->RegisterForNotification(&LMainControl::OnMenuFileSelect, distributor, u"NID_MENU_FILE_SELECT");
    mMainHandler->RegisterForNotification(&LMainControl::OnExitClick, distributor, u"NID_MENU_FILE_EXIT_REQ");
    mMainHandler->RegisterForNotification(&LMainControl::OnMenuAllowDowngrade, distributor,
                                          u"NID_MENU_OPTIONS_ALLOW_DOWNGRADE");
    return result;
}

ZEKRESULT LMainControl::RequestFocus(bool forward)
{
    // The default control gets the focus only when it enters from outside. If the control or one
    // of its children already has it, passing it on again would pull it away from where it is, so
    // the base decides.
    if (forward && !HasFocus() && !ContainsFocus()) {
        if (const RCPtr<LControl> target = GetDefaultFocus()) {
            return target->RequestFocus(true);
        }
    }
    return LControl::RequestFocus(forward);
}

void LMainControl::OnIdle()
{
    const RCPtr<LUpdateEngineInterface> engine = GetEngine();
    if (!engine) {
        return;
    }
    const std::int32_t state = engine->GetDeviceState();
    const std::int32_t kind = engine->GetUpdateModeEntryKind();
    // The bar moves only while the device is changing to update mode, and only for entry kinds 3
    // and 4.
    if (state == LUpdateEngineInterface::DeviceStateTransitioningToUpdateMode && (kind == 4 || kind == 3)) {
        if (auto* bar = dynamic_cast<LProgressBar*>(mTransitionControl.Get())) {
            // Each idle pass adds 2 to the bar's value, so its speed follows the rate of the
            // passes. From 98 it goes to 100, which is still shown; the next step gives 102, which
            // is over the limit and starts again at 0. The bar shows activity and measures no
            // progress.
            double value = bar->NormalizedToValue(bar->GetNormalizedValue()) + 2.0;
            if (value > 100.0) {
                value = 0.0;
            }
            bar->SetNormalizedValue(bar->ValueToNormalized(value));
        }
    }
    // A search under way (this may be one of its idle passes) is not
    // joined by another.
    if (mBackgroundScanIdle && !mSearching) {
        // Any state other than no device found ends the background scan. ReleaseIdle gives back
        // the request that ScanForDeviceInBackground made, and clearing the flag lets a later call
        // start the scan anew.
        if (state != LUpdateEngineInterface::DeviceStateNoDeviceFound) {
            mBackgroundScanIdle = false;
            ReleaseIdle();
        } else if (LFrameworkApp* application = LFrameworkApp::GetApplication();
                   application && application->GetTimeInSeconds() >= mBackgroundScanDue) {
            // The next time is set before the search begins, so the interval runs from the start
            // of one scan to the start of the next. A search that lasts longer than the interval
            // is followed by another at the next idle pass.
            mBackgroundScanDue = application->GetTimeInSeconds() + kBackgroundScanSeconds;
            SearchForDevice(true, [](LUpdateEngineInterface& searched) { return searched.ScanForDevices(); });
        }
    }
}

void LMainControl::ScanForDeviceInBackground()
{
    // No scan button to press: scan again every few seconds, from the idle
    // passes, while no device is found. Each scan is one short probe.
    if (mBackgroundScanIdle) {
        // A second call while the scan is running neither asks for idle passes twice nor pushes
        // back the time of the next scan.
        return;
    }
    LFrameworkApp* application = LFrameworkApp::GetApplication();
    // The first background scan comes a full interval after this call, not at once.
    mBackgroundScanDue = (application ? application->GetTimeInSeconds() : 0.0) + kBackgroundScanSeconds;
    // The flag is set only when the idle request succeeded. OnIdle therefore releases only what
    // was granted, and after a failure a later call can try again.
    if (SUCCEEDED(RequestIdle())) {
        mBackgroundScanIdle = true;
    }
}

bool LMainControl::CanExit()
{
    const RCPtr<LUpdateEngineInterface> engine = GetEngine();
    // Only a running update holds the program open; with no engine there is nothing to interrupt.
    // LApplication::CanExit passes this answer on, and its OnIdle repeats the question until a
    // signal's exit request is let through.
    return !engine || engine->GetDeviceState() != LUpdateEngineInterface::DeviceStateUpdating;
}

bool LMainControl::CanSelectFirmwareFile()
{
    if (IsCommandRefused()) {
        return false;
    }
    // The worker reads the file while it sends it; the result turns from
    // running before the device state leaves 9 (the rescan after the upload).
    const RCPtr<LUpdateEngineInterface> engine = GetEngine();
    // Both conditions must hold. During the rescan after an upload the result is no longer running
    // but the device state is still updating, so a test of the result alone would allow a new file
    // too early.
    return !engine || (engine->GetDeviceState() != LUpdateEngineInterface::DeviceStateUpdating &&
                       engine->GetUpdateResult(false) != LUpdateEngineInterface::UpdateResultRunning);
}

bool LMainControl::IsApplicationExiting()
{
    const LFrameworkApp* application = LFrameworkApp::GetApplication();
    // Without an application the answer is false, the same as for one that is not exiting.
    return application && application->IsExiting();
}

void LMainControl::RedrawNow()
{
    const ConstRCPtr<LRootWindow> rootWindow = GetRootWindow();
    // A control without a root window, or one whose window has no services yet, has nothing to
    // redraw and the call does nothing.
    if (rootWindow && rootWindow->GetWindowServices()) {
        ConstCastRawPointer(rootWindow->GetWindowServices())->Redraw();
    }
}

void LMainControl::BeginWaitCursor(const WString& statusText)
{
    // The application keeps one wait cursor for each begin and drops the newest at each end, so
    // every call here needs its own EndWaitCursor, on early returns as well. Without a host both
    // do nothing.
    if (IUpdaterHost* host = GetHost()) {
        host->BeginWaitCursor(statusText);
    }
}

void LMainControl::EndWaitCursor()
{
    if (IUpdaterHost* host = GetHost()) {
        host->EndWaitCursor();
    }
}

} // namespace ZEK
