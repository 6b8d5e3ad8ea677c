// The main control's display: label texts and shown children from the
// engine's update result, device state and file state, and the handlers of
// the engine's notifications.
#include "Panel/Engine/EngineNotifications.h"
#include "Panel/UI/MainControl.h"
#include "Panel/UI/UpdaterHost.h"
#include "Platform/File.h"
#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/CursorIds.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/MainMenu.h"
#include "ZEKFramework/Controls/PopupMenu.h"
#include "ZEKFramework/Utilities/Storage/SkinTextFormat.h"

#include <cerrno>

namespace ZEK {

namespace {

using Engine = LUpdateEngineInterface;
using Fault = Engine::UploadFault;

// The application string of id; the English text where the description
// lacks it.
WString ApplicationText(const WChar* id, const char16_t* english)
{
    const WString text = LMainControl::GetApplicationString(id);
    return text.IsEmpty() ? WString(english) : text;
}

// What failed, in the window's language: the step, then what the device or
// the file did; the engine's own words for what has no text of its own.
WString DescribeFault(const Engine::UploadOutcome& outcome)
{
    const Fault& fault = outcome.fault;
    WString what;
    switch (fault.kind) {
    case Fault::Kind::NoReply:
        what = FormatSkinText(ApplicationText(u"UPLOAD_FAULT_NO_REPLY", u"the device did not reply within %d ms"),
                              {fault.timeoutMs});
        break;
    case Fault::Kind::GarbledReply:
        what = ApplicationText(u"UPLOAD_FAULT_GARBLED_REPLY", u"the device's reply was garbled");
        break;
    case Fault::Kind::DeviceGone:
        what = ApplicationText(u"UPLOAD_FAULT_DEVICE_GONE", u"the device disappeared");
        break;
    case Fault::Kind::Unreachable:
        what = ApplicationText(u"UPLOAD_FAULT_UNREACHABLE", u"the device could not be reached");
        break;
    case Fault::Kind::StartRefused:
        return ApplicationText(u"UPLOAD_FAULT_START_REFUSED", u"the device refused to start the update");
    case Fault::Kind::BootLoaderNotFound:
        return ApplicationText(u"UPLOAD_FAULT_BOOT_LOADER_NOT_FOUND",
                               u"the device's update mode (its HID interface) was not found");
    case Fault::Kind::BootLoaderNotOpened:
        return ApplicationText(u"UPLOAD_FAULT_BOOT_LOADER_NOT_OPENED",
                               u"the device's update mode (its HID interface) could not be opened");
    case Fault::Kind::BootLoaderInUse:
        return ApplicationText(u"UPLOAD_FAULT_BOOT_LOADER_IN_USE", u"another program is using the device");
    case Fault::Kind::ImageUnreadable:
        return ApplicationText(u"UPLOAD_FAULT_IMAGE_UNREADABLE", u"the firmware file could not be read");
    case Fault::Kind::ImageTooLarge:
        return ApplicationText(u"UPLOAD_FAULT_IMAGE_TOO_LARGE", u"the firmware file is larger than the device takes");
    case Fault::Kind::ImageChanged:
        return ApplicationText(u"UPLOAD_FAULT_IMAGE_CHANGED", u"the firmware file changed while it was sent");
    case Fault::Kind::Other:
        return outcome.failure;
    case Fault::Kind::None:
    case Fault::Kind::Aborted:
        return WString();
    }
    WString step;
    switch (fault.step) {
    case Fault::Step::BootLoaderQuery:
        step = ApplicationText(u"UPLOAD_STEP_QUERY", u"the question to the device before the start");
        break;
    case Fault::Step::Start:
        step = ApplicationText(u"UPLOAD_STEP_START", u"the start of the update");
        break;
    case Fault::Step::Block:
        step = FormatSkinText(ApplicationText(u"UPLOAD_STEP_BLOCK", u"block %d of %d"), {fault.block, fault.blocks});
        break;
    case Fault::Step::BootLoaderQueryAfterLastBlock:
        step =
            ApplicationText(u"UPLOAD_STEP_QUERY_AFTER_LAST_BLOCK", u"the question to the device after the last block");
        break;
    case Fault::Step::Finish:
        step = ApplicationText(u"UPLOAD_STEP_FINISH", u"the end of the update");
        break;
    case Fault::Step::None:
        return what;
    }
    return step + WString(u": ") + what;
}

// What the device's firmware is after the upload, in the window's language.
WString DescribeFirmware(const Engine::UploadOutcome& outcome)
{
    switch (outcome.firmware) {
    case Engine::FirmwareCondition::Untouched:
        return ApplicationText(u"UPLOAD_FIRMWARE_UNTOUCHED",
                               u"Nothing was written to the device: its firmware is untouched.");
    case Engine::FirmwareCondition::StartNotConfirmed:
        return ApplicationText(
            u"UPLOAD_FIRMWARE_START_NOT_CONFIRMED",
            u"The device was told to start the update and did not confirm it: its firmware may be incomplete.");
    case Engine::FirmwareCondition::Incomplete:
        return FormatSkinText(ApplicationText(u"UPLOAD_FIRMWARE_INCOMPLETE",
                                              u"The device confirmed %d of %d blocks: its firmware is incomplete."),
                              {outcome.progress.acknowledged, outcome.progress.total});
    case Engine::FirmwareCondition::NotFinished:
        return FormatSkinText(ApplicationText(u"UPLOAD_FIRMWARE_NOT_FINISHED",
                                              u"The device confirmed all %d blocks but was not told to finish the "
                                              u"update: its new firmware is not complete."),
                              {outcome.progress.total});
    case Engine::FirmwareCondition::FinishNotConfirmed:
        return FormatSkinText(ApplicationText(u"UPLOAD_FIRMWARE_FINISH_NOT_CONFIRMED",
                                              u"The device confirmed all %d blocks and was told to finish the update, "
                                              u"but did not confirm the finish: whether its new firmware is complete "
                                              u"is not known. It may still be finishing: leave it connected for a "
                                              u"minute before you unplug it."),
                              {outcome.progress.total});
    case Engine::FirmwareCondition::Updated:
        break;
    }
    return WString();
}

} // namespace

WString LMainControl::DescribeUploadOutcome(bool withWhatFailed)
{
    const RCPtr<Engine> engine = GetEngine();
    if (!engine) {
        return WString();
    }
    const Engine::UploadOutcome outcome = engine->GetUploadOutcome();
    if (outcome.result != Engine::UpdateResultFailed && outcome.result != Engine::UpdateResultAborted) {
        return WString();
    }
    WString facts;
    if (withWhatFailed) {
        if (const WString what = DescribeFault(outcome); !what.IsEmpty()) {
            facts = FormatSkinText(ApplicationText(u"UPLOAD_WHAT_FAILED", u"What failed: %s."), {what});
        }
    }
    const WString firmware = DescribeFirmware(outcome);
    facts = facts.IsEmpty() ? firmware : facts + WString(u" ") + firmware;
    // An aborted upload that left the firmware incomplete: what to do. (A
    // failed one's text says it already.)
    if (outcome.result == Engine::UpdateResultAborted && outcome.firmware != Engine::FirmwareCondition::Untouched) {
        facts += WString(u" ") + ApplicationText(u"UPLOAD_ABORTED_UPDATE_AGAIN",
                                                 u"Update the device again before you use it: click \"TRY AGAIN\".");
    }
    return facts;
}

WString LMainControl::WithUploadOutcome(const WString& text, bool withWhatFailed)
{
    const WString facts = DescribeUploadOutcome(withWhatFailed);
    if (facts.IsEmpty()) {
        return text;
    }
    return text.IsEmpty() ? facts : text + WString(u"\n\n") + facts;
}

void LMainControl::SetLabelFromTable(const RCPtr<LLabel>& label, const WChar* id)
{
    if (!label) {
        return;
    }
    WString text;
    if (const ConstRCPtr<LStringTable> table = label->GetStringTable()) {
        table->GetString(id, text);
    }
    label->SetText(text);
}

bool LMainControl::TableHasText(const RCPtr<LControl>& control, const WChar* id)
{
    WString text;
    const ConstRCPtr<LStringTable> table = control ? control->GetStringTable() : nullptr;
    return table && table->GetString(id, text);
}

void LMainControl::SetVisibleIf(const RCPtr<LControl>& control, bool visible)
{
    if (control) {
        control->SetVisible(visible);
    }
}

void LMainControl::UpdateDeviceStateLabel(std::int32_t deviceState)
{
    static constexpr const WChar* kIds[] = {
        u"LABEL_NO_DEVICE_DEFINED",
        u"LABEL_NO_DRIVER_INSTALLED",
        u"LABEL_NO_DEVICE_FOUND",
        u"LABEL_SCANNING_FOR_DEVICE",
        u"LABEL_DEVICES_AVAILABLE_NONE_SELECTED",
        nullptr,
        u"LABEL_DEVICE_NOT_IN_UPDATE_MODE",
        nullptr,
        u"LABEL_DEVICE_IN_UPDATE_MODE",
    };
    // After a scan that found nothing again the engine's notice stands while
    // no device is found (and while the next scan looks).
    if (deviceState != Engine::DeviceStateNoDeviceFound && deviceState != Engine::DeviceStateScanning) {
        mNoDeviceFoundOnRescan = false;
    }
    if (deviceState == Engine::DeviceStateNoDeviceFound && mNoDeviceFoundOnRescan) {
        SetLabelFromTable(mDeviceLabel, u"LABEL_NO_DEVICE_FOUND_ON_RESCAN");
    } else if (deviceState >= 0 && deviceState < static_cast<std::int32_t>(std::size(kIds)) && kIds[deviceState]) {
        SetLabelFromTable(mDeviceLabel, kIds[deviceState]);
    }
}

void LMainControl::UpdateFirmwareFileLabel(std::int32_t fileState)
{
    static constexpr const WChar* kIds[] = {
        u"LABEL_NO_FILE_DEFINED",
        u"LABEL_FIRMARE_FILE_INVALID",
        u"LABEL_FIRMARE_FILE_INVALID",
        u"LABEL_FIRMARE_FILE_FOUND_VERSION_KNOWN",
    };
    if (fileState >= 0 && fileState < static_cast<std::int32_t>(std::size(kIds))) {
        SetLabelFromTable(mFileLabel, kIds[fileState]);
    }
}

bool LMainControl::ShowAccessProblem()
{
    const RCPtr<Engine> engine = GetEngine();
    if (!engine || !mCannotUpdateLabel) {
        return false;
    }
    const Engine::DeviceAccessProblem problem = engine->GetDeviceAccessProblem();
    const WString where = FromUtf8(EscapeForDisplay(problem.where));
    const WChar* id = nullptr;
    // The system's reason for a node that cannot be opened.
    WString reason;
    switch (problem.kind) {
    case Engine::DeviceAccessProblem::Kind::NodeNotOpened:
        // A node this user may not open is mended by the udev rule; another
        // failure says why the system refused it.
        if (problem.error == EACCES || problem.error == EPERM) {
            id = u"LABEL_DEVICE_NODE_ACCESS_DENIED";
        } else {
            id = u"LABEL_DEVICE_NODE_NOT_OPENED";
            reason = FromUtf8(Platform::DescribeFileError(problem.error));
        }
        break;
    case Engine::DeviceAccessProblem::Kind::NodeInUse:
        id = u"LABEL_DEVICE_IN_USE_BY_ANOTHER_PROGRAM";
        break;
    case Engine::DeviceAccessProblem::Kind::NoIdentityReply:
        id = u"LABEL_DEVICE_NO_IDENTITY_REPLY";
        break;
    case Engine::DeviceAccessProblem::Kind::None:
        return false;
    }
    WString format;
    if (const ConstRCPtr<LStringTable> table = mCannotUpdateLabel->GetStringTable()) {
        table->GetString(id, format);
    }
    if (reason.IsEmpty()) {
        mCannotUpdateLabel->SetText(FormatSkinText(format, {where, static_cast<std::int64_t>(problem.waitMs)}));
    } else {
        mCannotUpdateLabel->SetText(FormatSkinText(format, {where, reason}));
    }
    mCannotUpdateLabel->SetCurrentLook(kFailureLook);
    return true;
}

void LMainControl::UpdateCannotUpdateLabel(bool updateAllowed)
{
    const RCPtr<Engine> engine = GetEngine();
    std::int32_t reason = 0;
    if (engine) {
        engine->GetCannotUpdateReason(reason);
    }
    // A device that is there but cannot be talked to: what keeps it, and
    // what to do (never to unplug a device another program may be writing).
    if (ShowAccessProblem()) {
        return;
    }
    if (!updateAllowed) {
        // "Up to date" reports no failure: it is drawn in the notice look.
        const bool driverTooOld = reason == Engine::CannotUpdateDriverTooOld;
        SetLabelFromTable(mCannotUpdateLabel, driverTooOld ? u"LABEL_DRIVER_IS_TOO_OLD" : u"LABEL_UPDATE_NOT_NEEDED");
        if (mCannotUpdateLabel) {
            mCannotUpdateLabel->SetCurrentLook(driverTooOld ? kFailureLook : kNoticeLook);
        }
        return;
    }
    static constexpr const WChar* kIds[] = {
        u"LABEL_DEVICE_CANNOT_BE_UPDATED_NO_REASON", u"LABEL_DRIVER_IS_TOO_OLD",
        u"LABEL_CANNOT_UPDATE_SYSTEM_FAILURE",       u"LABEL_CANNOT_UPDATE_FILE_ACCESS_FAILURE",
        u"LABEL_DEVICE_DEVICE_ACCESS_FAILURE",
    };
    if (reason >= 0 && reason < static_cast<std::int32_t>(std::size(kIds))) {
        SetLabelFromTable(mCannotUpdateLabel, kIds[reason]);
        if (mCannotUpdateLabel) {
            mCannotUpdateLabel->SetCurrentLook(kFailureLook);
        }
    }
}

void LMainControl::UpdateUpdateProcessLabel(std::int32_t updateResult, std::int32_t deviceState)
{
    if (!mProcessLabel) {
        return;
    }
    const RCPtr<Engine> engine = GetEngine();
    const bool updateNeeded = engine && engine->IsUpdateNeeded();
    switch (updateResult) {
    case Engine::UpdateResultNone:
        // A device found in update mode is ready too: the label must not keep
        // what an earlier state (scanning, an aborted upload) had written.
        if (deviceState == Engine::DeviceStateTransitioningToUpdateMode) {
            mProcessLabel->SetText(mTransitioningText);
        } else {
            SetLabelFromTable(mProcessLabel,
                              updateNeeded ? u"LABEL_READY_FOR_UPDATE" : u"LABEL_READY_FOR_DOWNGRADE_UPDATE");
        }
        break;
    case Engine::UpdateResultRunning:
        SetLabelFromTable(mProcessLabel, u"LABEL_UPDATE_IN_PROGRESS");
        break;
    case Engine::UpdateResultAborted:
        // "Update aborted.", and what the device got: its firmware may be
        // incomplete.
        SetLabelFromTable(mProcessLabel, u"LABEL_UPDATE_ABORTED");
        mProcessLabel->SetText(WithUploadOutcome(mProcessLabel->GetText(), false));
        break;
    case Engine::UpdateResultSucceeded:
        if (deviceState == Engine::DeviceStateNotInUpdateMode) {
            SetLabelFromTable(mProcessLabel,
                              updateNeeded ? u"LABEL_UPDATE_SENT_BUT_NOT_SUCCESSFUL" : u"LABEL_UPDATE_SUCCEEDED");
        } else if (mUpdateStarted) {
            SetLabelFromTable(mProcessLabel, TableHasText(mProcessLabel, u"LABEL_UPDATE_TRANSITIONING_AFTER_UPDATE")
                                                 ? u"LABEL_UPDATE_TRANSITIONING_AFTER_UPDATE"
                                                 : u"LABEL_UPDATE_IN_PROGRESS");
        } else {
            SetLabelFromTable(mProcessLabel, u"LABEL_UPDATE_SUCESS_UNKNOWN");
        }
        break;
    default:
        break;
    }
}

void LMainControl::UpdateDeviceVersionLabel()
{
    const RCPtr<Engine> engine = GetEngine();
    WString version;
    if (!engine || !mDeviceVersionLabel || engine->GetDeviceVersionText(version) != S_OK) {
        return;
    }
    WString format;
    if (const ConstRCPtr<LStringTable> table = mDeviceVersionLabel->GetStringTable()) {
        table->GetString(u"LABEL", format);
    }
    mDeviceVersionLabel->SetText(FormatSkinText(format, {version}));
}

void LMainControl::UpdateFileVersionLabel()
{
    const RCPtr<Engine> engine = GetEngine();
    WString version;
    if (!engine || !mFileVersionLabel || engine->GetFirmwareFileVersionText(version) != S_OK) {
        return;
    }
    WString format;
    if (const ConstRCPtr<LStringTable> table = mFileVersionLabel->GetStringTable()) {
        table->GetString(u"LABEL", format);
    }
    mFileVersionLabel->SetText(FormatSkinText(format, {version}));
}

bool LMainControl::IsUpdateAllowed()
{
    if (mProcessor && mProcessor->GetAlwaysUpdate()) {
        return true;
    }
    const RCPtr<Engine> engine = GetEngine();
    return engine && engine->IsUpdateNeeded();
}

bool LMainControl::CanStartUpdate(std::int32_t deviceState, std::int32_t fileState)
{
    return fileState == Engine::FileStateFoundVersionKnown && IsUpdateAllowed() &&
           (deviceState == Engine::DeviceStateNotInUpdateMode || deviceState == Engine::DeviceStateInUpdateMode);
}

bool LMainControl::ShouldShowDeviceVersion()
{
    const RCPtr<Engine> engine = GetEngine();
    if (!engine) {
        return false;
    }
    const std::int32_t state = engine->GetDeviceState();
    WString text;
    if (FAILED(engine->GetDeviceVersionText(text))) {
        return false;
    }
    const bool fileKnown = engine->GetFirmwareFileState() == Engine::FileStateFoundVersionKnown;
    if (engine->GetUpdateModeEntryKind() == 0) {
        return ((!text.IsEmpty() && state == Engine::DeviceStateNotInUpdateMode) ||
                state == Engine::DeviceStateTransitioningToUpdateMode) &&
               fileKnown;
    }
    return !text.IsEmpty() && state == Engine::DeviceStateNotInUpdateMode && fileKnown;
}

bool LMainControl::ShouldShowCannotUpdateError(std::int32_t deviceState, std::int32_t fileState)
{
    if (deviceState == Engine::DeviceStateCannotUpdate) {
        return true;
    }
    if (deviceState <= Engine::DeviceStateDevicesAvailableNoneSelected || fileState <= Engine::FileStateFound) {
        return false;
    }
    return !IsUpdateAllowed();
}

bool LMainControl::ShouldShowReinitialize(std::int32_t deviceState, std::int32_t updateResult, std::int32_t fileState)
{
    if (updateResult == Engine::UpdateResultSucceeded) {
        if (mUpdateStarted) {
            return false;
        }
        if (deviceState == Engine::DeviceStateNotInUpdateMode) {
            const RCPtr<Engine> engine = GetEngine();
            return engine && engine->IsUpdateNeeded();
        }
        return true;
    }
    if (updateResult == Engine::UpdateResultNone && deviceState == Engine::DeviceStateCannotUpdate) {
        return fileState > Engine::FileStateInvalid;
    }
    return false;
}

void LMainControl::UpdateControls(std::int32_t r, std::int32_t d, std::int32_t f)
{
    if (!mDeviceLabel) {
        return; // the children were never bound
    }
    const ConstRCPtr<LRootWindow> rootWindow = GetRootWindow();
    const ConstRCPtr<LControl> focusBefore = rootWindow ? rootWindow->GetFocusControl() : ConstRCPtr<LControl>();
    ShowState(r, d, f);
    PlaceFocus(focusBefore);
}

RCPtr<LButton> LMainControl::GetMainButton() const
{
    for (const RCPtr<LButton>* button : {&mReadyButton, &mUpdateButton, &mRescanButton, &mScanButton,
                                         &mReinitializeButton, &mSelectFileButton, &mWebLinkButton, &mExitButton}) {
        if (*button && (*button)->IsFocusTarget()) {
            return *button;
        }
    }
    return RCPtr<LButton>();
}

RCPtr<LControl> LMainControl::GetDefaultFocus()
{
    if (RCPtr<LButton> button = GetMainButton()) {
        return RCPtr<LControl>(button.Get());
    }
    const RCPtr<LControl> first = FirstFocusableChild();
    for (RCPtr<LControl> child = first; child;) {
        if (child.Get() != mAbortButton.Get() && (child->IsFocusTarget() || child->CanFocus())) {
            return child;
        }
        child = GetNextTabSibling(ConstRCPtr<LControl>(child.Get()), false);
        if (child.Get() == first.Get()) {
            break;
        }
    }
    return RCPtr<LControl>();
}

void LMainControl::PlaceFocus(const ConstRCPtr<LControl>& focusBefore)
{
    const RCPtr<LButton> mainButton = GetMainButton();
    const bool mainChanged = mainButton.Get() != mMainButton.Get();
    const bool hadMainButton = mMainButton.Get() != nullptr;
    mMainButton = mainButton;
    const ConstRCPtr<LRootWindow> rootWindow = GetRootWindow();
    const ConstRCPtr<LControl> focus = rootWindow ? rootWindow->GetFocusControl() : ConstRCPtr<LControl>();
    if (!focus || (focus.Get() == focusBefore.Get() && !mainChanged)) {
        return;
    }
    for (const LControl* control = focus.Get(); control; control = control->GetParent().Get()) {
        if (dynamic_cast<const LPopupMenu*>(control)) {
            return;
        }
        // A menu title the person went to, or came back to as its menu
        // closed (a command there may change the main button), keeps the
        // focus. Only while there was no main button, during an upload, did
        // the title hold it for want of a button.
        if (dynamic_cast<const LMainMenu*>(control) && focus.Get() == focusBefore.Get() && hadMainButton) {
            return;
        }
    }
    if (const RCPtr<LControl> target = GetDefaultFocus(); target && target.Get() != focus.Get()) {
        target->RequestFocus(true);
    }
}

void LMainControl::ShowState(std::int32_t r, std::int32_t d, std::int32_t f)
{
    UpdateDeviceStateLabel(d);
    UpdateFirmwareFileLabel(f);
    UpdateUpdateProcessLabel(r, d);
    UpdateDeviceVersionLabel();
    UpdateFileVersionLabel();
    // A failed upload's screen tells the failure's reason, also once its
    // file is known to be gone (no update is "needed" of a file that is not
    // there).
    UpdateCannotUpdateLabel(r == Engine::UpdateResultFailed || IsUpdateAllowed());
    if (r == Engine::UpdateResultFailed && mCannotUpdateLabel) {
        // The failed upload's screen adds what failed and what the device's
        // firmware is, the facts of the line on standard error. A text of a
        // device that cannot be talked to says what failed itself; the one of
        // a device another program holds also that nothing was sent.
        const RCPtr<Engine> engine = GetEngine();
        const auto problem = engine ? engine->GetDeviceAccessProblem().kind : Engine::DeviceAccessProblem::Kind::None;
        if (problem != Engine::DeviceAccessProblem::Kind::NodeInUse) {
            mCannotUpdateLabel->SetText(
                WithUploadOutcome(mCannotUpdateLabel->GetText(), problem == Engine::DeviceAccessProblem::Kind::None));
        }
    }

    const bool fileKnown = f == Engine::FileStateFoundVersionKnown;
    SetVisibleIf(mSelectFileButton, !fileKnown);
    if (mSelectFileButton) {
        // The file being sent cannot be changed (SelectFirmwareFile refuses too).
        mSelectFileButton->SetEnabled(r != Engine::UpdateResultRunning && d != Engine::DeviceStateUpdating);
    }
    if (r < Engine::UpdateResultNone || r > Engine::UpdateResultSucceeded) {
        return;
    }

    const bool deviceVersion = ShouldShowDeviceVersion();
    // Only a usable file has a version to show: an unusable one chosen after
    // an upload does not keep the version of the file sent.
    SetVisibleIf(mFileVersionLabel, fileKnown && (r != Engine::UpdateResultNone || d != 1));
    SetVisibleIf(mDeviceVersionLabel, deviceVersion);
    if (r == Engine::UpdateResultNone) {
        const bool canStart = CanStartUpdate(d, f);
        // A device found in its boot loader with no usable file to send
        // shows the file's state too, as in normal mode.
        SetVisibleIf(mFileLabel, (d <= 4 || d == 6 || d >= Engine::DeviceStateInUpdateMode) && !fileKnown);
        bool deviceLabel = false;
        if (d <= 4) {
            // While the device is looked for, the window says so.
            deviceLabel = fileKnown || d == Engine::DeviceStateScanning;
        } else if (d == 6) {
            deviceLabel = fileKnown && IsUpdateAllowed();
        } else if (d >= 7) {
            deviceLabel = !fileKnown || IsUpdateAllowed();
        }
        SetVisibleIf(mDeviceLabel, deviceLabel);
        SetVisibleIf(mProgressBar, d == 9);
        SetVisibleIf(mUpdateButton, canStart);
        SetVisibleIf(mProcessLabel, canStart || d == 7 || d == 9);
        SetVisibleIf(mCannotUpdateLabel, ShouldShowCannotUpdateError(d, f));
        SetVisibleIf(mReinitializeButton, ShouldShowReinitialize(d, r, f));
        SetVisibleIf(mScanButton, fileKnown && (d == 2 || d == 4));
        SetVisibleIf(mReadyButton, d == 7);
        SetVisibleIf(mRescanButton, false);
        if (mTransitionControl) {
            if (d == 7) {
                SetVisibleIf(mDeviceLabel, false);
                SetVisibleIf(mCannotUpdateLabel, false);
            }
            mTransitionControl->SetVisible(d == 7);
        }
        SetVisibleIf(mNotFoundControl, d == 2 && (f == 2 || f == 3));
        SetVisibleIf(mExitButton, d != 7);
        // Nothing is under way to abort while the device is looked for.
        SetVisibleIf(mAbortButton, d != Engine::DeviceStateScanning);
        SetVisibleIf(mWebLinkButton, d == 1);
    } else {
        const bool running = r == Engine::UpdateResultRunning;
        const bool failed = r == Engine::UpdateResultFailed;
        // A file found unusable after the upload ended is shown as such.
        SetVisibleIf(mFileLabel, failed || (!running && !fileKnown));
        SetVisibleIf(mDeviceLabel, false);
        SetVisibleIf(mProgressBar, running);
        SetVisibleIf(mUpdateButton, false);
        SetVisibleIf(mProcessLabel, !failed);
        SetVisibleIf(mCannotUpdateLabel, failed);
        SetVisibleIf(mReinitializeButton,
                     r == Engine::UpdateResultSucceeded ? ShouldShowReinitialize(d, r, f) : !running);
        SetVisibleIf(mScanButton, false);
        SetVisibleIf(mReadyButton, false);
        SetVisibleIf(mRescanButton, r == Engine::UpdateResultSucceeded && d != 6);
        SetVisibleIf(mTransitionControl, false);
        SetVisibleIf(mNotFoundControl, false);
        SetVisibleIf(mExitButton, !running);
        SetVisibleIf(mAbortButton, running);
    }

    // The transition control, when it is a progress bar, is animated from
    // the idle passes while the device is on its way into update mode.
    if (dynamic_cast<LProgressBar*>(mTransitionControl.Get())) {
        if (r == Engine::UpdateResultNone && d == 7) {
            if (SUCCEEDED(RequestIdle())) {
                ++mTransitionIdleRequests;
            }
        } else if (r != Engine::UpdateResultNone && mTransitionIdleRequests > 0) {
            --mTransitionIdleRequests;
            ReleaseIdle();
        }
    }
}

void LMainControl::RefreshFromEngine()
{
    if (const RCPtr<Engine> engine = GetEngine()) {
        UpdateControls(engine->GetUpdateResult(false), engine->GetDeviceState(), engine->GetFirmwareFileState());
    }
}

void LMainControl::BeginUpload()
{
    const RCPtr<Engine> engine = GetEngine();
    if (!engine || IsApplicationExiting()) {
        return;
    }
    mUpdateStarted = true;
    mProgressBar->SetNormalizedValue(0.0);
    mProgressBar->StartTiming(false);
    engine->StartUpdate();
}

ZEKRESULT LMainControl::OnDeviceStateChangeNotification(const ConstRCPtr<LNotificationDistributor>&,
                                                        const ConstRCPtr<LNotification>& notificationRCPtr)
{
    const auto* data = dynamic_cast<const LDeviceStateChangeNotificationData*>(notificationRCPtr->GetData().Get());
    const RCPtr<Engine> engine = GetEngine();
    if (!data || !engine) {
        return 1;
    }
    const std::int32_t d = data->GetNewState();
    // A change told while a later search shows itself is past: the display
    // goes on showing the search.
    const std::int32_t shown = IsShowingSearch() ? engine->GetDeviceState() : d;
    UpdateDeviceStateLabel(shown);
    const std::int32_t r = engine->GetUpdateResult(false);
    const std::int32_t f = engine->GetFirmwareFileState();
    // Not under the wait cursor of a search that shows itself: its end puts
    // back the cursor from before.
    if (const ConstRCPtr<LRootWindow> rootWindow = GetRootWindow(); rootWindow && !IsShowingSearch()) {
        if (LFrameworkApp* application = LFrameworkApp::GetApplication()) {
            ConstCastRawPointer(rootWindow)->SetCursor(application->GetApplicationCursor(CursorId::kArrow));
        }
    }
    switch (d) {
    case Engine::DeviceStateNoDeviceFound:
        if (mNoScanButton) {
            ScanForDeviceInBackground();
        }
        break;
    case Engine::DeviceStateDevicesAvailableNoneSelected:
        // Several devices: only the first is updated.
        engine->SelectDevice(0);
        break;
    case Engine::DeviceStateInUpdateMode:
        if (engine->UsesWorkerThread() && !mUpdateStarted && mUpdateModeRequested) {
            BeginUpload();
        }
        break;
    default:
        break;
    }
    UpdateControls(r, shown, f);
    return 1;
}

ZEKRESULT LMainControl::OnFirmwareFileStateChangeNotification(const ConstRCPtr<LNotificationDistributor>&,
                                                              const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (const auto* data =
            dynamic_cast<const LFirmwareFileStateChangeNotificationData*>(notificationRCPtr->GetData().Get())) {
        UpdateFirmwareFileLabel(data->GetNewState());
        if (data->GetNewState() == Engine::FileStateFoundVersionKnown) {
            UpdateFileVersionLabel();
        }
    }
    RefreshFromEngine();
    return 1;
}

ZEKRESULT LMainControl::OnFoundDeviceListChangeNotification(const ConstRCPtr<LNotificationDistributor>&,
                                                            const ConstRCPtr<LNotification>&)
{
    return 1;
}

ZEKRESULT LMainControl::OnFirmwareUpdateProgressNotification(const ConstRCPtr<LNotificationDistributor>&,
                                                             const ConstRCPtr<LNotification>& notificationRCPtr)
{
    const auto* data = dynamic_cast<const LFirmwareUpdateProgressNotificationData*>(notificationRCPtr->GetData().Get());
    if (!data || !mProgressBar) {
        return 1;
    }
    mProgressBar->SetNormalizedValue(data->GetFraction());
    if (!data->GetEstimateTimeRemaining()) {
        mProgressBar->SetTimeRemaining(data->GetSecondsRemaining());
    }
    mProgressBar->StartTiming(data->GetEstimateTimeRemaining());
    if (IUpdaterHost* host = GetHost()) {
        host->SetStatusText(data->GetStatusText(), false);
    }
    return 1;
}

ZEKRESULT LMainControl::OnFirmwareUpdateCompletedNotification(const ConstRCPtr<LNotificationDistributor>&,
                                                              const ConstRCPtr<LNotification>& notificationRCPtr)
{
    const auto* data =
        dynamic_cast<const LFirmwareUpdateCompletedNotificationData*>(notificationRCPtr->GetData().Get());
    const RCPtr<Engine> engine = GetEngine();
    if (!data || !engine) {
        return 1;
    }
    mUpdateModeRequested = false;
    // The line on standard error of an upload that did not succeed, as an
    // unattended run writes it: why, and what the device got (an aborted
    // one may have left its firmware incomplete).
    const std::int32_t ended = engine->GetUpdateResult(false);
    if (!data->GetSuccess() && (ended == Engine::UpdateResultFailed || ended == Engine::UpdateResultAborted) &&
        mProcessor) {
        mProcessor->ReportFailedUpdate();
    }
    // The labels follow the file from the upload's end on: one gone or
    // emptied meanwhile shows as missing or invalid, without the version of
    // a file that is not there.
    RecheckFirmwareFile();
    const std::int32_t kind = engine->GetUpdateModeEntryKind();
    const bool byHand = kind == 4 || kind == 1;
    if (!byHand) {
        RefreshFromEngine();
        mUpdateStarted = false;
        return 1;
    }
    if (!data->GetSuccess()) {
        mUpdateStarted = false;
        RefreshFromEngine();
        return 1;
    }
    BeginWaitCursor(WString(kWaitingForResetText));
    RefreshFromEngine();
    RedrawNow();
    // The device is put into and out of its update mode by hand here, so
    // the result stands as shown; no rescan.
    mUpdateStarted = false;
    RefreshFromEngine();
    EndWaitCursor();
    return 1;
}

ZEKRESULT LMainControl::OnRescanNoticeNotification(const ConstRCPtr<LNotificationDistributor>&,
                                                   const ConstRCPtr<LNotification>&)
{
    SetLabelFromTable(mDeviceLabel, u"LABEL_NO_DEVICE_FOUND_ON_RESCAN");
    mNoDeviceFoundOnRescan = true;
    return 1;
}

} // namespace ZEK
