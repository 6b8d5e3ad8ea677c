/*
 * Routes the device functions of the program to one process-wide backend, created on first use
 * unless another was installed. Each forwarding call takes its own shared reference, so replacing
 * the backend during a call does not destroy it under that call. Beside the forwarding there are
 * the lookup of MIDI devices by name, a sliced wait for HID reports, and helpers that lock a
 * device node and turn open errors into results.
 */
#include "Platform/Devices/DeviceBackend.h"

#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>

namespace ZEK::Platform {
namespace {

// Guards the pointer gBackend only; calls into the backend run without it.
std::mutex gBackendMutex;
std::shared_ptr<DeviceBackend> gBackend;

// The iterator points into the caller's vector, so that vector must outlive it.
std::vector<MidiDeviceInfo>::const_iterator FindByName(const std::vector<MidiDeviceInfo>& devices,
                                                       const std::string& name)
{
    for (auto it = devices.begin(); it != devices.end(); ++it) {
        if (it->name == name) {
            return it;
        }
    }
    return devices.end();
}

} // namespace

std::shared_ptr<DeviceBackend> GetDeviceBackend()
{
    std::lock_guard lock(gBackendMutex);
    if (!gBackend) {
        gBackend = CreateSystemDeviceBackend();
    }
    return gBackend;
}

void SetDeviceBackend(std::shared_ptr<DeviceBackend> backend)
{
    std::lock_guard lock(gBackendMutex);
    gBackend = std::move(backend);
}

bool IsHidAvailable()
{
    return GetDeviceBackend()->IsHidAvailable();
}

ZEKRESULT EnumerateUsbDevices(std::vector<UsbInterfaceInfo>& devices)
{
    return GetDeviceBackend()->EnumerateUsbDevices(devices);
}

ZEKRESULT EnumerateHidInterfaces(std::vector<UsbInterfaceInfo>& interfaces)
{
    return GetDeviceBackend()->EnumerateHidInterfaces(interfaces);
}

std::unique_ptr<HidDevice> OpenHidDevice(const std::string& path)
{
    return GetDeviceBackend()->OpenHidDevice(path);
}

std::unique_ptr<HidDevice> OpenHidDevice(const std::string& path, HidOpenFailure& why)
{
    return GetDeviceBackend()->OpenHidDevice(path, why);
}

// Polls with zero time-out and leaves the waiting to turn, so the caller can do other work
// meanwhile. With timeoutMs 250 and turnMs 100, turns that use their full time get 100, 100 and
// 50. A time-out of 0 or less still makes one read.
ZEKRESULT HidDevice::ReadInputReportInTurns(std::span<std::uint8_t, kHidInputReportSize> report, int timeoutMs,
                                            const WaitTurn& turn, int turnMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        const ZEKRESULT read = ReadInputReport(report, 0);
        if (read != kResultTimedOut) {
            return read;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            return kResultTimedOut;
        }
        // A turn is at least 1 ms and never longer than the time left. Returning false from it
        // cancels the read.
        if (!turn(static_cast<int>(std::min<long long>(left, std::max(turnMs, 1))))) {
            return E_ABORT;
        }
    }
}

// Tries for an exclusive lock without waiting. It belongs to the open file, so closing the
// descriptor gives it up. The error pointer may be null and is written only on failure.
ZEKRESULT LockHidNode(int descriptor, int* error)
{
    int locked;
    do {
        locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) {
        return S_OK;
    }
    if (error) {
        *error = errno;
    }
    return errno == EWOULDBLOCK ? kResultDeviceBusy : E_FAIL;
}

ZEKRESULT ResultOfOpenError(int error)
{
    return error == EACCES || error == EPERM ? kResultAccessDenied : E_FAIL;
}

std::vector<MidiDeviceInfo> ListMidiInputDevices()
{
    return GetDeviceBackend()->ListMidiInputDevices();
}

std::vector<MidiDeviceInfo> ListMidiOutputDevices()
{
    return GetDeviceBackend()->ListMidiOutputDevices();
}

std::unique_ptr<MidiInputPort> OpenMidiInput(const MidiDeviceInfo& device, MidiCaptureCallback callback)
{
    return GetDeviceBackend()->OpenMidiInput(device, std::move(callback));
}

std::unique_ptr<MidiOutputPort> OpenMidiOutput(const MidiDeviceInfo& device)
{
    return GetDeviceBackend()->OpenMidiOutput(device);
}

std::unique_ptr<MidiInputPort> OpenMidiInputByName(const std::string& name, MidiCaptureCallback callback)
{
    // Listing and opening use the same backend reference: the client and port found in one
    // backend's list need mean nothing to another installed in between.
    const auto backend = GetDeviceBackend();
    const auto devices = backend->ListMidiInputDevices();
    const auto it = FindByName(devices, name);
    return it == devices.end() ? nullptr : backend->OpenMidiInput(*it, std::move(callback));
}

std::unique_ptr<MidiOutputPort> OpenMidiOutputByName(const std::string& name)
{
    const auto backend = GetDeviceBackend();
    const auto devices = backend->ListMidiOutputDevices();
    const auto it = FindByName(devices, name);
    return it == devices.end() ? nullptr : backend->OpenMidiOutput(*it);
}

} // namespace ZEK::Platform
