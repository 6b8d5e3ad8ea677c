/*
 * Finds USB devices by the identifiers in their interface paths, keeps them in a locked list and
 * exchanges HID reports with a device in its boot loader. ScanAllDefinitions replaces the list;
 * RescanSelectedDevice probes a copy of the selected record, stores it back and turns the outcome
 * into the device state. An exchange needs mDevicePath set and a DeviceOpenScope alive, because
 * that scope opens mDevice. ExchangeReport may give the window turns while it waits; a wait ended
 * that way is noted, and a scan that sees the note returns E_ABORT without touching the list.
 */
#include "Panel/Engine/HIDUpdateEngine.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

using ZEK::WString;

namespace {

// One present interface of the walk, with the identifiers read from its path.
struct FoundInterface {
    WString path;
    std::int32_t vendorId = 0;
    std::int32_t productId = 0;
};

enum class InterfaceClass { UsbDevice, Hid };

// The present interfaces of one class, in the layer's order; E_FAIL when they
// cannot be listed.
ZEKRESULT EnumerateInterfaces(InterfaceClass kind, std::vector<FoundInterface>& found)
{
    // Emptied before the listing, so a failure leaves no entries of an earlier walk.
    found.clear();
    std::vector<ZEK::Platform::UsbInterfaceInfo> interfaces;
    const ZEKRESULT listed = kind == InterfaceClass::UsbDevice ? ZEK::Platform::EnumerateUsbDevices(interfaces)
                                                               : ZEK::Platform::EnumerateHidInterfaces(interfaces);
    if (FAILED(listed)) {
        return E_FAIL;
    }
    for (const auto& info : interfaces) {
        FoundInterface item;
        item.path = WString(std::string_view(info.path));
        // A path without identifiers is kept with 0 for both, which the comparisons of the callers
        // then have to rule out.
        LHIDUpdateEngine::ParseVidPid(item.path, item.vendorId, item.productId);
        found.push_back(std::move(item));
    }
    return S_OK;
}

// A character that is no hexadecimal digit counts as 0, so a malformed identifier yields a number
// and not an error.
int HexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    return 0;
}

// Four hexadecimal digits at start; characters past the end count as 0.
std::int32_t ReadHex4(const WString& text, int start)
{
    std::int32_t value = 0;
    const int length = text.GetLength();
    for (int i = 0; i < 4; ++i) {
        const int at = start + i;
        // Each digit moves the earlier ones up by four bits: "0A1B" runs through 0, 10 and 161 to
        // 2587.
        value = value * 16 + (at < length ? HexDigitValue(text.GetAt(at)) : 0);
    }
    return value;
}

} // namespace

LHIDUpdateEngine::LHIDUpdateEngine() = default;

LHIDUpdateEngine::~LHIDUpdateEngine()
{
    // No task may run on a half-destroyed engine.
    StopWorker();
    // The file and the interface are let go only now that no worker can be using them.
    CloseRecordFile();
    mDevice.reset();
}

// The base part runs even when HID is unavailable, and E_FAIL for missing HID then takes the place
// of its result. Any success code of the base becomes S_OK.
ZEKRESULT LHIDUpdateEngine::Initialize(const WString& commandLine)
{
    const ZEKRESULT r = LUpdateEngineInterface::Initialize(commandLine);
    if (!ZEK::Platform::IsHidAvailable()) {
        return E_FAIL;
    }
    return FAILED(r) ? r : S_OK;
}

// The markers are searched in an upper-case copy but the digits are read from the original path,
// so both must have the same character positions.
void LHIDUpdateEngine::ParseVidPid(const WString& path, std::int32_t& vendorId, std::int32_t& productId)
{
    vendorId = 0;
    productId = 0;
    const WString upper = path.ToUpper();
    const int vid = upper.Find(WString(u"VID_"));
    if (vid >= 0) {
        vendorId = ReadHex4(path, vid + 4);
    }
    const int pid = upper.Find(WString(u"PID_"));
    if (pid >= 0) {
        productId = ReadHex4(path, pid + 4);
    }
}

ZEKRESULT LHIDUpdateEngine::ScanDefinition(DeviceDefinitionEx& record)
{
    std::vector<FoundInterface> interfaces;
    if (FAILED(EnumerateInterfaces(InterfaceClass::UsbDevice, interfaces))) {
        return E_FAIL;
    }
    bool matched = false;
    for (const auto& item : interfaces) {
        if (item.vendorId == record.VendorId && item.productId == record.ProductId) {
            // A normal-mode match ends the walk at once. An update-mode match is only remembered,
            // because a later interface may still match in normal mode.
            record.FoundInUpdateMode = false;
            return S_OK;
        }
        if (item.vendorId == record.UpdateModeVendorId && item.productId == record.UpdateModeProductId) {
            record.FoundInUpdateMode = true;
            matched = true;
        }
    }
    // Without a match the record's flag keeps its old value, so it means something only after
    // S_OK.
    return matched ? S_OK : E_FAIL;
}

ZEKRESULT LHIDUpdateEngine::ScanAllDefinitions()
{
    // Collected apart from the shared list, so the lock is held only for the final move and not
    // while devices are probed.
    ZEK::Array<DeviceDefinitionEx> found;
    // The version and flag carry over from one definition's record to the
    // next; every successful probe sets both.
    DeviceDefinitionEx record;
    const auto& definitions = GetDeviceDefinitions();
    for (std::uint32_t i = 0; i < definitions.GetCount(); ++i) {
        // Assigns the definition part alone; the fields that DeviceDefinitionEx adds are not
        // touched, and those that must not carry over are reset one by one below.
        static_cast<DeviceDefinition&>(record) = *definitions.GetAt(i);
        record.CannotUpdateReason = CannotUpdateNoReason;
        record.AccessProblem = DeviceAccessProblem();
        record.DeviceVersion.Text = WString();
        if (SUCCEEDED(ScanDefinition(record))) {
            found.Add(record);
        }
    }
    // A scan cut short keeps the devices found before.
    if (IsWaitEnded()) {
        return E_ABORT;
    }
    std::lock_guard lock(mFoundDevicesLock);
    // The whole list is replaced, so an index taken before the scan may now mean another device or
    // none.
    mFoundDevices = std::move(found);
    return S_OK;
}

ZEKRESULT LHIDUpdateEngine::GetFoundDevices(ZEK::IArray<DeviceDefinition>& devices)
{
    devices.Clear();
    std::lock_guard lock(mFoundDevicesLock);
    for (std::uint32_t i = 0; i < mFoundDevices.GetCount(); ++i) {
        // The cast copies only the definition; version, mode and reasons have their own getters.
        devices.Add(static_cast<const DeviceDefinition&>(*mFoundDevices.GetAt(i)));
    }
    return S_OK;
}

// The count may be out of date as soon as the lock is released, which is why the methods taking an
// index check it again under the lock.
std::int32_t LHIDUpdateEngine::GetFoundDeviceCount()
{
    std::lock_guard lock(mFoundDevicesLock);
    return static_cast<std::int32_t>(mFoundDevices.GetCount());
}

bool LHIDUpdateEngine::CopyFoundDevice(std::int32_t index, DeviceDefinitionEx& record) const
{
    std::lock_guard lock(mFoundDevicesLock);
    if (index < 0 || static_cast<std::uint32_t>(index) >= mFoundDevices.GetCount()) {
        return false;
    }
    record = *mFoundDevices.GetAt(static_cast<std::uint32_t>(index));
    return true;
}

// Overwrites every field of the record. To change one field and keep what another thread stored
// since the copy was made, use the setters below.
void LHIDUpdateEngine::StoreFoundDevice(std::int32_t index, const DeviceDefinitionEx& record)
{
    std::lock_guard lock(mFoundDevicesLock);
    if (index >= 0 && static_cast<std::uint32_t>(index) < mFoundDevices.GetCount()) {
        *mFoundDevices.GetAt(static_cast<std::uint32_t>(index)) = record;
    }
}

void LHIDUpdateEngine::SetFoundDeviceCannotUpdateReason(std::int32_t index, std::int32_t reason)
{
    std::lock_guard lock(mFoundDevicesLock);
    if (index >= 0 && static_cast<std::uint32_t>(index) < mFoundDevices.GetCount()) {
        mFoundDevices.GetAt(static_cast<std::uint32_t>(index))->CannotUpdateReason = reason;
    }
}

void LHIDUpdateEngine::SetFoundDeviceAccessProblem(std::int32_t index, const DeviceAccessProblem& problem)
{
    std::lock_guard lock(mFoundDevicesLock);
    if (index >= 0 && static_cast<std::uint32_t>(index) < mFoundDevices.GetCount()) {
        mFoundDevices.GetAt(static_cast<std::uint32_t>(index))->AccessProblem = problem;
    }
}

LUpdateEngineInterface::DeviceAccessProblem LHIDUpdateEngine::GetDeviceAccessProblem()
{
    // Without a selected device the caller gets a default-constructed problem.
    DeviceDefinitionEx record;
    if (GetDeviceState() <= DeviceStateDevicesAvailableNoneSelected ||
        !CopyFoundDevice(GetSelectedDeviceIndex(), record)) {
        return {};
    }
    return record.AccessProblem;
}

ZEKRESULT LHIDUpdateEngine::GetDeviceVersion(std::int32_t index, FirmwareVersion& version)
{
    DeviceDefinitionEx record;
    if (!CopyFoundDevice(index, record)) {
        return E_FAIL;
    }
    version = record.DeviceVersion;
    return S_OK;
}

// S_OK means that the probe ran to its end, not that the device was found: a vanished device also
// returns S_OK, with the state set to DeviceStateCannotUpdate.
ZEKRESULT LHIDUpdateEngine::RescanSelectedDevice()
{
    if (GetDeviceState() <= DeviceStateDevicesAvailableNoneSelected) {
        return E_FAIL;
    }
    const std::int32_t index = GetSelectedDeviceIndex();
    DeviceDefinitionEx record;
    if (!CopyFoundDevice(index, record)) {
        return E_FAIL;
    }
    // A note left by an earlier wait would make this probe look cut short.
    ClearWaitEnded();
    const ZEKRESULT r = ScanDefinition(record);
    // Cut short, the probe tells nothing of the device.
    if (IsWaitEnded()) {
        return E_ABORT;
    }
    if (FAILED(r)) {
        // The record is stored before the state changes, so that a receiver of the change can
        // already read the reason.
        record.CannotUpdateReason = CannotUpdateDeviceAccessFailure;
        StoreFoundDevice(index, record);
        SetDeviceState(DeviceStateCannotUpdate);
        return S_OK;
    }
    StoreFoundDevice(index, record);
    // There, but not to be talked to: the window says why.
    if (record.AccessProblem.kind != DeviceAccessProblem::Kind::None) {
        SetDeviceState(DeviceStateCannotUpdate);
        return S_OK;
    }
    const std::int32_t kind = GetUpdateModeEntryKind();
    const std::int32_t found = record.FoundInUpdateMode ? DeviceStateInUpdateMode : DeviceStateNotInUpdateMode;
    // For these kinds a device on its way to update mode that still shows up in normal mode stays
    // in transition; setting the found state would drop it back to DeviceStateNotInUpdateMode on
    // the first rescan. Once it is found in update mode, it moves on.
    if (kind >= 0 && kind <= 2 && GetDeviceState() == DeviceStateTransitioningToUpdateMode) {
        SetDeviceState(record.FoundInUpdateMode ? DeviceStateInUpdateMode : DeviceStateTransitioningToUpdateMode);
    } else {
        SetDeviceState(found);
    }
    return S_OK;
}

// For kinds 0 and 1 the state is left in transition, and a later RescanSelectedDevice completes
// it. Other kinds end in DeviceStateCannotUpdate. S_FALSE, for a device already there, still
// passes SUCCEEDED.
ZEKRESULT LHIDUpdateEngine::EnterUpdateMode()
{
    const std::int32_t state = GetDeviceState();
    if (state == DeviceStateInUpdateMode) {
        return S_FALSE;
    }
    if (state != DeviceStateNotInUpdateMode) {
        return E_FAIL;
    }
    SetDeviceState(DeviceStateTransitioningToUpdateMode);
    const std::int32_t kind = GetUpdateModeEntryKind();
    if (kind == 0 || kind == 1) {
        return S_OK;
    }
    SetFoundDeviceCannotUpdateReason(GetSelectedDeviceIndex(), CannotUpdateDeviceAccessFailure);
    SetDeviceState(DeviceStateCannotUpdate);
    return E_NOTIMPL;
}

ZEKRESULT LHIDUpdateEngine::AbortUpdate()
{
    if (GetDeviceState() != DeviceStateUpdating) {
        return E_FAIL;
    }
    // Only raises the flag and returns; the upload is still running then and ends when it notices
    // the request.
    SetAbortRequested(true);
    return S_OK;
}

bool LHIDUpdateEngine::IsDeviceInUpdateMode(std::int32_t index)
{
    DeviceDefinitionEx record;
    // False stands for a missing record as well as for a device in normal mode.
    return CopyFoundDevice(index, record) && record.FoundInUpdateMode;
}

ZEKRESULT LHIDUpdateEngine::GetDeviceCannotUpdateReason(std::int32_t index, std::int32_t& reason)
{
    DeviceDefinitionEx record;
    if (!CopyFoundDevice(index, record)) {
        reason = 0;
        return E_FAIL;
    }
    reason = record.CannotUpdateReason;
    return S_OK;
}

// Yields only the path; the interface itself is opened later by a DeviceOpenScope. mCurrentDevice
// is set even when nothing is found.
ZEKRESULT LHIDUpdateEngine::OpenDeviceWithRetries(const DeviceDefinitionEx& record, WString& path)
{
    mCurrentDevice = record;
    for (int attempt = 0; attempt < kOpenAttempts && !IsAbortRequested(); ++attempt) {
        if (SUCCEEDED(FindHidDevicePath(record, path))) {
            return S_OK;
        }
        // The pause also follows the last failed try, so a device that never appears costs about
        // 10 x 500 ms = 5 seconds. A pause that returns false ends the search early.
        if (!Pause(kOpenRetryDelayMs)) {
            break;
        }
    }
    return E_FAIL;
}

ZEKRESULT LHIDUpdateEngine::FindHidDevicePath(const DeviceDefinitionEx& record, WString& path)
{
    std::vector<FoundInterface> interfaces;
    if (FAILED(EnumerateInterfaces(InterfaceClass::Hid, interfaces))) {
        return E_FAIL;
    }
    for (const auto& item : interfaces) {
        // Only the update-mode identifiers are compared, so a device still in normal mode is not
        // found here.
        if (item.vendorId == record.UpdateModeVendorId && item.productId == record.UpdateModeProductId) {
            path = item.path;
            return S_OK;
        }
    }
    return E_FAIL;
}

// Writing and reading each get the full timeout, so one exchange can take about twice timeoutMs.
// reply is written only on success.
ZEKRESULT LHIDUpdateEngine::ExchangeReport(const std::uint8_t* request, std::uint32_t requestLength,
                                           std::uint8_t* reply, std::uint32_t replyLength, std::uint32_t timeoutMs)
{
    if (requestLength > kMaxReportData || replyLength > kMaxReportData) {
        return E_FAIL;
    }
    if (!mDevice) {
        return E_FAIL;
    }
    // Limited to the largest int, since a greater value would turn negative in the cast and no
    // longer be a time to wait.
    const int timeout = static_cast<int>(std::min<std::uint32_t>(timeoutMs, 0x7fffffff));

    // Starts as all zeros, so a request shorter than the report is padded and no stale bytes are
    // sent.
    std::array<std::uint8_t, ZEK::Platform::kHidOutputReportSize> out{};
    out[0] = 0; // report id
    if (requestLength > 0) {
        std::copy_n(request, requestLength, out.begin() + 1);
    }
    if (const ZEKRESULT written = mDevice->WriteOutputReport(out, timeout); FAILED(written)) {
        return written;
    }

    std::array<std::uint8_t, ZEK::Platform::kHidInputReportSize> in{};
    // On the window's thread the wait for the reply lets the window run.
    const WaitTurn turn = GetWaitTurn();
    const ZEKRESULT read =
        turn ? mDevice->ReadInputReportInTurns(
                   in, timeout,
                   [&turn](int milliseconds) { return turn(static_cast<std::uint32_t>(std::max(milliseconds, 0))); },
                   static_cast<int>(kWaitTurnMs))
             : mDevice->ReadInputReport(in, timeout);
    // Only a wait that had a turn function is noted as ended; without one, E_ABORT is passed on
    // like any other failure.
    if (read == E_ABORT && turn) {
        NoteWaitEnded();
    }
    if (FAILED(read)) {
        return read;
    }
    if (replyLength > 0) {
        // Copied from the first byte: the input buffer has no report id in front, unlike the
        // output report.
        std::copy_n(in.begin(), replyLength, reply);
    }
    return S_OK;
}

void LHIDUpdateEngine::ReportProgress(std::uint32_t total, std::uint32_t done)
{
    // For 50 of 200 this gives 25 * 0.01 = 0.25. A total of 0 takes the other branch, so nothing
    // is divided by zero.
    const double fraction = done < total ? (done * 100.0 / total) * 0.01 : 1.0;
    OnUpdateProgress(0, fraction, true, -1, false, WString());
}

// The first scope opens the interface at mDevicePath, which must be set by then; a nested one only
// raises the count. When opening fails, the count stays 0 and mOpen false, so the caller must ask
// IsOpen before any exchange.
LHIDUpdateEngine::DeviceOpenScope::DeviceOpenScope(LHIDUpdateEngine& engine) : mEngine(engine)
{
    if (mEngine.mOpenCount <= 0) {
        mEngine.mOpenCount = 0;
        mEngine.mDevice =
            ZEK::Platform::OpenHidDevice(std::string(mEngine.mDevicePath.ToNarrow().GetString()), mFailure);
        if (!mEngine.mDevice) {
            return;
        }
        mEngine.mOpenCount = 1;
        mOpen = true;
        return;
    }
    ++mEngine.mOpenCount;
    mOpen = true;
}

LHIDUpdateEngine::DeviceOpenScope::~DeviceOpenScope()
{
    // A scope that never opened was not counted and must not lower the count.
    if (!mOpen) {
        return;
    }
    // Compares the count from before the decrement: going from 2 to 1 keeps the interface open,
    // going from 1 to 0 closes it.
    if (mEngine.mOpenCount-- == 1) {
        mEngine.mDevice.reset();
    }
}

ZEKRESULT LHIDUpdateEngine::EndAbortedUpload(const WString& why)
{
    // Fault and result are in place before the state changes, so whoever reacts to the new state
    // can read why the upload ended.
    SetUploadFault({UploadFault::Kind::Aborted}, why);
    SetUpdateResult(UpdateResultAborted);
    SetDeviceState(DeviceStateInUpdateMode);
    SetAbortRequested(false);
    return E_ABORT;
}
