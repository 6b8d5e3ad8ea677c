#include "Panel/Engine/UpdateEngineInterface.h"

#include "Platform/File.h"
#include "Platform/PowerInhibitor.h"
#include "Platform/TerminationSignals.h"
#include "Platform/Version.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/Threading/Thread.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <utility>

namespace {

constexpr std::uint32_t kWorkerStopWaitMs = 60000;

// The rescan notice: the first scan of the process never shows it.
std::atomic<bool> gFirstScan{true};
std::mutex gRescanNoticeLock;
std::function<void()> gRescanNoticeHook;

bool IsBusyState(std::int32_t state)
{
    return state == LUpdateEngineInterface::DeviceStateScanning ||
           state == LUpdateEngineInterface::DeviceStateTransitioningToUpdateMode ||
           state == LUpdateEngineInterface::DeviceStateUpdating;
}

// Posts a notification with its data to the default centre; failures are
// ignored. A level (progress) replaces one of its id still queued last.
void Post(const char16_t* id, const ZEK::ConstRCPtr<ZEK::LRefCountedObject>& data, bool level = false)
{
    ZEK::RCPtr<ZEK::LNotificationCenter> center = ZEK::LNotificationCenterManager::GetDefaultNotificationCenter();
    if (!center) {
        return;
    }
    if (level) {
        center->PostLevelNotification(id, data);
    } else {
        center->PostNotification(id, data);
    }
}

// The upload's task for the worker. From StartUpdate until the worker lets
// go of it (the upload and the rescan after it have ended), a signal that
// asks the program to end is held: the device must not be left half written.
class UploadTask : public ZEK::LHolder<LUpdateEngineInterface::ThreadWorkerTask> {
public:
    UploadTask() : LHolder(LUpdateEngineInterface::TaskUpdateFirmware), mDeferral("the firmware upload") {}

private:
    ZEK::Platform::TerminationDeferral mDeferral;
};

} // namespace

void LUpdateEngineInterface::SetRescanNoticeHook(std::function<void()> hook)
{
    std::lock_guard lock(gRescanNoticeLock);
    gRescanNoticeHook = std::move(hook);
}

LUpdateEngineInterface::LUpdateEngineInterface() : mCompletionEvent(new ZEK::LEvent()) {}

LUpdateEngineInterface::~LUpdateEngineInterface()
{
    StopWorker();
}

void LUpdateEngineInterface::StopWorker()
{
    mWorker.Stop(kWorkerStopWaitMs);
}

ZEKRESULT LUpdateEngineInterface::Initialize(const ZEK::WString&)
{
    return S_OK;
}

std::int32_t LUpdateEngineInterface::GetDeviceState()
{
    return mDeviceState.load();
}

ZEKRESULT LUpdateEngineInterface::ReservedOperation(std::intptr_t)
{
    return S_OK;
}

ZEKRESULT LUpdateEngineInterface::SetDeviceDefinitions(const ZEK::IArray<DeviceDefinition>& definitions)
{
    if (IsBusyState(GetDeviceState())) {
        return E_FAIL;
    }
    ZEK::Array<DeviceDefinition> copy;
    for (std::uint32_t i = 0; i < definitions.GetCount(); ++i) {
        copy.Add(*definitions.ItemAt(i));
    }
    mDeviceDefinitions = std::move(copy);
    mSelectedIndex.store(-1);
    SetDeviceState(DeviceStateNoDeviceFound);
    return S_OK;
}

ZEKRESULT LUpdateEngineInterface::ScanForDevices()
{
    // A scan that ends in state 2 again changes nothing the window would be
    // told of, so the window's notice is written before scanning.
    if (!gFirstScan.exchange(false) && GetDeviceState() == DeviceStateNoDeviceFound) {
        std::function<void()> hook;
        {
            std::lock_guard lock(gRescanNoticeLock);
            hook = gRescanNoticeHook;
        }
        if (hook) {
            hook();
        }
    }
    const std::int32_t before = GetDeviceState();
    if (IsBusyState(before)) {
        return E_FAIL;
    }
    const std::int32_t selectedBefore = mSelectedIndex.exchange(-1);
    // While the probes run (their waits may let the window's events run)
    // the engine is busy scanning: no second scan, selection or definition
    // starts meanwhile, and the window shows that the device is looked for.
    // The state is put back before the outcome is set, so the outcome is
    // told as a change from the state before the scan, or not at all.
    ClearWaitEnded();
    mDeviceState.store(DeviceStateScanning);
    const ZEKRESULT rc = ScanAllDefinitions();
    mDeviceState.store(before);
    if (IsWaitEnded()) {
        // Cut short: the devices found before stand, as does the state.
        mSelectedIndex.store(selectedBefore);
        return E_ABORT;
    }
    const std::int32_t count = GetFoundDeviceCount();
    if (count > 0 && SUCCEEDED(rc)) {
        if (count == 1) {
            SetDeviceState(DeviceStateDevicesAvailableNoneSelected, true);
            SelectDevice(0);
        } else {
            SetDeviceState(DeviceStateDevicesAvailableNoneSelected);
        }
    } else {
        SetDeviceState(DeviceStateNoDeviceFound);
    }
    return rc;
}

ZEKRESULT LUpdateEngineInterface::SelectDevice(std::uint32_t index)
{
    const std::int32_t state = GetDeviceState();
    if (state < DeviceStateDevicesAvailableNoneSelected || state == DeviceStateTransitioningToUpdateMode ||
        state == DeviceStateUpdating) {
        return E_FAIL;
    }
    mSelectedIndex.store(-1);
    const std::int32_t count = GetFoundDeviceCount();
    if (count <= 0 || index >= static_cast<std::uint32_t>(count)) {
        SetDeviceState(DeviceStateDevicesAvailableNoneSelected);
        return E_INVALIDARG;
    }
    const auto selected = static_cast<std::int32_t>(index);
    mSelectedIndex.store(selected);
    std::int32_t reason = CannotUpdateNoReason;
    if (FAILED(GetDeviceCannotUpdateReason(selected, reason)) || reason != CannotUpdateNoReason) {
        SetDeviceState(DeviceStateCannotUpdate);
    } else if (IsDeviceInUpdateMode(selected)) {
        SetDeviceState(DeviceStateInUpdateMode);
    } else {
        SetDeviceState(DeviceStateNotInUpdateMode);
    }
    return S_OK;
}

LUpdateEngineInterface::DeviceAccessProblem LUpdateEngineInterface::GetDeviceAccessProblem()
{
    return {};
}

std::string LUpdateEngineInterface::DescribeDeviceSearch()
{
    const auto hex = [](std::int32_t id) {
        char text[8];
        std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(id) & 0xFFFFu);
        return std::string(text);
    };
    std::string text;
    for (std::uint32_t i = 0; i < mDeviceDefinitions.GetCount(); ++i) {
        const DeviceDefinition& d = *mDeviceDefinitions.GetAt(i);
        text += text.empty() ? "no USB device with " : ", nor with ";
        if (d.VendorId == d.UpdateModeVendorId && d.ProductId == d.UpdateModeProductId) {
            text += "vendor id " + hex(d.VendorId) + " and product id " + hex(d.ProductId) +
                    " (normal mode and boot loader)";
        } else if (d.VendorId == d.UpdateModeVendorId) {
            text += "vendor id " + hex(d.VendorId) + " and product id " + hex(d.ProductId) + " (normal mode) or " +
                    hex(d.UpdateModeProductId) + " (boot loader)";
        } else {
            text += "vendor id " + hex(d.VendorId) + " and product id " + hex(d.ProductId) +
                    " (normal mode) or vendor id " + hex(d.UpdateModeVendorId) + " and product id " +
                    hex(d.UpdateModeProductId) + " (boot loader)";
        }
    }
    return text.empty() ? std::string("no device is defined to look for") : text + " is present";
}

std::string LUpdateEngineInterface::DescribeDeviceAccessProblem(const DeviceAccessProblem& problem)
{
    const std::string where = ZEK::EscapeForDisplay(problem.where);
    switch (problem.kind) {
    case DeviceAccessProblem::Kind::NodeNotOpened: {
        std::string text = "the device is there in its boot loader, but its HID node \"" + where +
                           "\" cannot be opened: " + ZEK::Platform::DescribeFileError(problem.error);
        if (problem.error == EACCES || problem.error == EPERM) {
            // A hidraw node is root's alone unless a udev rule opens it.
            text += " (the udev rule 70-firmware-updater.rules, which the README describes, gives the person at the "
                    "desktop access to it: install it and apply it with udevadm, or run the updater as root)";
        }
        return text;
    }
    case DeviceAccessProblem::Kind::NodeInUse:
        return "the device's boot loader (its HID interface) is in use by another program, which may be updating "
               "it (its HID node \"" +
               where + "\" is locked); nothing was sent to the device";
    case DeviceAccessProblem::Kind::NoIdentityReply:
        return "the device's MIDI port \"" + where + "\" was found, but the device did not answer its identity " +
               "request within " + std::to_string(problem.waitMs) + " ms";
    case DeviceAccessProblem::Kind::None:
        break;
    }
    return std::string();
}

std::int32_t LUpdateEngineInterface::GetSelectedDeviceIndex()
{
    return mSelectedIndex.load();
}

ZEKRESULT LUpdateEngineInterface::GetCannotUpdateReason(std::int32_t& reason)
{
    if (GetDeviceState() == DeviceStateCannotUpdate) {
        return GetDeviceCannotUpdateReason(GetSelectedDeviceIndex(), reason);
    }
    reason = CannotUpdateNoReason;
    return E_FAIL;
}

ZEKRESULT LUpdateEngineInterface::GetDeviceVersionText(ZEK::WString& text)
{
    text = u"N/A";
    if (GetDeviceState() <= DeviceStateDevicesAvailableNoneSelected) {
        return E_FAIL;
    }
    FirmwareVersion version;
    if (FAILED(GetDeviceVersion(GetSelectedDeviceIndex(), version))) {
        return E_FAIL;
    }
    text = version.Text;
    return S_OK;
}

std::int32_t LUpdateEngineInterface::GetUpdateModeEntryKind()
{
    return UpdateModeEntryManual;
}

ZEKRESULT LUpdateEngineInterface::StartEnterUpdateMode()
{
    mAbortRequested.store(false);
    if (!UsesWorkerThread()) {
        return EnterUpdateMode();
    }
    SetDeviceState(DeviceStateTransitioningToUpdateMode);
    return mWorker.Trigger(
        ZEK::ConstRCPtr<ZEK::LThreadWorker>(this),
        ZEK::ConstRCPtr<ZEK::LRefCountedObject>(new ZEK::LHolder<ThreadWorkerTask>(TaskEnterUpdateMode)),
        mCompletionEvent, ZEK::THREAD_PRIORITY_NORMAL);
}

std::int32_t LUpdateEngineInterface::ReservedQuery()
{
    return 1;
}

ZEKRESULT LUpdateEngineInterface::StartUpdate()
{
    if (GetFirmwareFileState() < FileStateFound || GetDeviceState() != DeviceStateInUpdateMode) {
        return E_FAIL;
    }
    // Held before the state says "updating": the window refuses to close from
    // then on, and a signal meanwhile waits for the upload as well.
    const ZEK::ConstRCPtr<ZEK::LRefCountedObject> task(new UploadTask());
    mAbortRequested.store(false);
    SetUpdateFailure(ZEK::WString());
    SetUploadProgress(0, 0);
    SetUploadStage(UploadStage::Preparing);
    SetImageBytesRead(0);
    SetDeviceState(DeviceStateUpdating);
    mUpdateResult.store(UpdateResultRunning);
    const ZEKRESULT rc =
        mWorker.Trigger(ZEK::ConstRCPtr<ZEK::LThreadWorker>(this), task, mCompletionEvent, ZEK::THREAD_PRIORITY_NORMAL);
    if (FAILED(rc)) {
        // Nothing runs: leaving "updating" and a running result behind would
        // block the engine and make a wait for the update run to its time-out.
        mUpdateResult.store(UpdateResultNone);
        SetDeviceState(DeviceStateInUpdateMode);
    }
    return rc;
}

ZEKRESULT LUpdateEngineInterface::WaitForUpdate(std::uint32_t milliseconds)
{
    // The result is final before the task ends (the rescan of the restarted
    // device follows it), and a caller that goes on to end the program must
    // not leave the worker running: the task itself is waited for.
    if (mUpdateResult.load() != UpdateResultRunning && !mWorker.IsBusy()) {
        return S_OK;
    }
    return mCompletionEvent->Wait(milliseconds) == ZEK::WAIT_OBJECT_0 ? S_OK : E_FAIL;
}

std::int32_t LUpdateEngineInterface::GetUpdateResult(bool reset)
{
    std::int32_t result = mUpdateResult.load();
    // Only a finished result is cleared, and only if the worker did not change it meanwhile.
    if (reset && result > UpdateResultRunning) {
        mUpdateResult.compare_exchange_strong(result, UpdateResultNone);
    }
    return result;
}

ZEK::WString LUpdateEngineInterface::GetUpdateFailure()
{
    std::lock_guard lock(mUpdateFailureLock);
    return mUpdateFailure;
}

void LUpdateEngineInterface::SetUpdateFailure(const ZEK::WString& failure)
{
    std::lock_guard lock(mUpdateFailureLock);
    mUpdateFailure = failure;
    mUploadFault = UploadFault{failure.IsEmpty() ? UploadFault::Kind::None : UploadFault::Kind::Other};
}

void LUpdateEngineInterface::SetUploadFault(const UploadFault& fault, const ZEK::WString& why)
{
    const ZEK::WString words = why.IsEmpty() ? ZEK::WString(std::string_view(DescribeCommandFault(fault))) : why;
    std::lock_guard lock(mUpdateFailureLock);
    mUpdateFailure = words;
    mUploadFault = fault;
}

std::string LUpdateEngineInterface::DescribeCommandFault(const UploadFault& fault)
{
    using Kind = UploadFault::Kind;
    using Step = UploadFault::Step;
    if (fault.kind == Kind::StartRefused) {
        return "the device refused to start the upload, so it took nothing and its firmware is untouched";
    }
    std::string step;
    switch (fault.step) {
    case Step::BootLoaderQuery:
        step = "boot loader query";
        break;
    case Step::Start:
        step = "start command";
        break;
    case Step::Block:
        step = "block " + std::to_string(fault.block) + " of " + std::to_string(fault.blocks);
        break;
    case Step::BootLoaderQueryAfterLastBlock:
        step = "boot loader query after the last block";
        break;
    case Step::Finish:
        step = "finish command";
        break;
    case Step::None:
        return std::string();
    }
    switch (fault.kind) {
    case Kind::NoReply:
        return step + ": no reply from the device within " + std::to_string(fault.timeoutMs) + " ms";
    case Kind::DeviceGone:
        return step + ": the device is gone";
    case Kind::GarbledReply:
        return step + ": the reply is garbled";
    case Kind::Unreachable:
        return step + ": the device cannot be reached";
    default:
        return std::string();
    }
}

LUpdateEngineInterface::FirmwareCondition LUpdateEngineInterface::GetFirmwareCondition(UploadStage stage,
                                                                                       const UploadProgress& progress)
{
    if (stage == UploadStage::Preparing) {
        return FirmwareCondition::Untouched;
    }
    // Once the device has accepted the start, what is known of what it holds
    // is the blocks it confirmed (a reply too late to be waited for confirms
    // nothing, though the device may have taken that block), and whether it
    // was told to finish.
    if (progress.total == 0) {
        return FirmwareCondition::StartNotConfirmed;
    }
    if (progress.acknowledged < progress.total) {
        return FirmwareCondition::Incomplete;
    }
    return stage == UploadStage::Finishing ? FirmwareCondition::FinishNotConfirmed : FirmwareCondition::NotFinished;
}

LUpdateEngineInterface::UploadOutcome LUpdateEngineInterface::GetUploadOutcome()
{
    UploadOutcome outcome;
    outcome.result = GetUpdateResult(false);
    {
        std::lock_guard lock(mUpdateFailureLock);
        outcome.fault = mUploadFault;
        outcome.failure = mUpdateFailure;
    }
    outcome.stage = GetUploadStage();
    outcome.progress = GetUploadProgress();
    outcome.firmware = outcome.result == UpdateResultSucceeded ? FirmwareCondition::Updated
                                                               : GetFirmwareCondition(outcome.stage, outcome.progress);
    return outcome;
}

void LUpdateEngineInterface::SetWaitTurn(WaitTurn turn)
{
    std::lock_guard lock(mWaitTurnLock);
    mWaitTurn = std::move(turn);
    mWaitTurnThread = std::this_thread::get_id();
}

LUpdateEngineInterface::WaitTurn LUpdateEngineInterface::GetWaitTurn() const
{
    std::lock_guard lock(mWaitTurnLock);
    return mWaitTurnThread == std::this_thread::get_id() ? mWaitTurn : WaitTurn();
}

bool LUpdateEngineInterface::Pause(std::uint32_t milliseconds) const
{
    const WaitTurn turn = GetWaitTurn();
    if (!turn) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            return true;
        }
        if (!turn(static_cast<std::uint32_t>(std::min<long long>(left, kWaitTurnMs)))) {
            NoteWaitEnded();
            return false;
        }
    }
}

LUpdateEngineInterface::WaitEnd LUpdateEngineInterface::WaitForLight(const ZEK::TrafficLight& light,
                                                                     std::uint32_t milliseconds) const
{
    const WaitTurn turn = GetWaitTurn();
    if (!turn) {
        return light.Wait(milliseconds) == ZEK::WAIT_OBJECT_0 ? WaitEnd::Set : WaitEnd::TimedOut;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (light.IsSignalled()) {
            return WaitEnd::Set;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            return WaitEnd::TimedOut;
        }
        if (!turn(static_cast<std::uint32_t>(std::min<long long>(left, kWaitTurnMs)))) {
            NoteWaitEnded();
            return WaitEnd::Ended;
        }
    }
}

LUpdateEngineInterface::UploadProgress LUpdateEngineInterface::GetUploadProgress() const
{
    const std::uint64_t both = mUploadProgress.load();
    return {static_cast<std::uint32_t>(both), static_cast<std::uint32_t>(both >> 32)};
}

void LUpdateEngineInterface::SetUploadProgress(std::uint32_t acknowledged, std::uint32_t total)
{
    mUploadProgress.store((std::uint64_t{total} << 32) | acknowledged);
}

void LUpdateEngineInterface::SetDeviceState(std::int32_t state, bool silent)
{
    const std::int32_t old = mDeviceState.exchange(state);
    if (old != state && !silent) {
        OnDeviceStateChange(state, old);
    }
}

bool LUpdateEngineInterface::UsesWorkerThread()
{
    return mUsesWorkerThread;
}

void LUpdateEngineInterface::OnUpdateProgress(std::int32_t kind, double fraction, bool estimateTimeRemaining,
                                              std::int32_t secondsRemaining, bool extraFlag,
                                              const ZEK::WString& statusText)
{
    if (!AreNotificationsEnabled()) {
        return;
    }
    // Progress is a level: while nobody dispatches (an unattended update
    // waits for the upload), a backlog of it would grow with the image.
    Post(NID_FIRMWARE_UPDATE_PROGRESS,
         ZEK::ConstRCPtr<ZEK::LRefCountedObject>(new ZEK::LFirmwareUpdateProgressNotificationData(
             kind, fraction, secondsRemaining, estimateTimeRemaining, extraFlag, statusText)),
         true);
}

void LUpdateEngineInterface::OnDeviceStateChange(std::int32_t newState, std::int32_t oldState)
{
    if (!AreNotificationsEnabled()) {
        return;
    }
    Post(NID_DEVICE_STATE_CHANGE,
         ZEK::ConstRCPtr<ZEK::LRefCountedObject>(new ZEK::LDeviceStateChangeNotificationData(newState, oldState)));
}

void LUpdateEngineInterface::OnFirmwareFileStateChange(std::int32_t newState, std::int32_t oldState)
{
    if (!AreNotificationsEnabled()) {
        return;
    }
    Post(NID_FIRMWARE_FILE_STATE_CHANGE, ZEK::ConstRCPtr<ZEK::LRefCountedObject>(
                                             new ZEK::LFirmwareFileStateChangeNotificationData(newState, oldState)));
}

void LUpdateEngineInterface::OnFoundDeviceListChange()
{
    if (!AreNotificationsEnabled()) {
        return;
    }
    Post(NID_FOUND_DEVICE_LIST_CHANGE, nullptr);
}

void LUpdateEngineInterface::OnUpdateCompleted(bool success)
{
    if (!AreNotificationsEnabled()) {
        return;
    }
    Post(NID_FIRMWARE_UPDATE_COMPLETED,
         ZEK::ConstRCPtr<ZEK::LRefCountedObject>(new ZEK::LFirmwareUpdateCompletedNotificationData(success)));
}

ZEKRESULT LUpdateEngineInterface::Execute(const ZEK::ConstRCPtr<ZEK::LRefCountedObject>& parameters)
{
    const auto task = ZEK::ConstRCPtr<ZEK::LHolder<ThreadWorkerTask>>::DynamicCast(parameters);
    if (!task) {
        return E_FAIL;
    }
    switch (task->GetValue()) {
    case TaskEnterUpdateMode:
        return EnterUpdateMode();
    case TaskUpdateFirmware: {
        ZEKRESULT r = E_FAIL;
        {
            // A suspend or shutdown in the middle would leave the device with
            // half an image: both wait until the upload has ended, however it
            // ends (the rescan of the restarted device included).
            const ZEK::Platform::PowerInhibitor inhibitor(ZEK::Platform::GetVersionInfo().productName,
                                                          "Firmware update in progress");
            r = UpdateFirmware();
        }
        const std::int32_t ended = mUpdateResult.load();
        mLastUploadResult.store(ended);
        if (ended == UpdateResultSucceeded) {
            mUploadSucceeded.store(true);
        }
        mUploadsEnded.fetch_add(1);
        OnUpdateCompleted(SUCCEEDED(r));
        return r;
    }
    default:
        return E_FAIL;
    }
}

std::uint32_t LUpdateEngineInterface::ReadMillisecondsVariable(const char* variable, std::uint32_t longest,
                                                               std::uint32_t builtIn)
{
    const char* text = std::getenv(variable);
    if (text == nullptr) {
        return builtIn;
    }
    // from_chars takes neither blanks nor a sign: digits and nothing else.
    const char* end = text + std::strlen(text);
    std::uint32_t value = 0;
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop != end || text == end || value < 1 || value > longest) {
        std::fprintf(stderr, "%s=%s: not a number of milliseconds from 1 to %u; %u is used\n", variable, text,
                     static_cast<unsigned>(longest), static_cast<unsigned>(builtIn));
        std::fflush(stderr);
        return builtIn;
    }
    return value;
}
