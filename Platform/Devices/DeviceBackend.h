// The source of devices behind UsbHid.h and Midi.h. The process uses one
// backend, chosen on first use: the in-process device simulator when the
// environment variable UPDATER_SIMULATED_DEVICE is set (its value configures
// the simulated device), else the system's devices (udev and hidraw, the ALSA
// sequencer).
#pragma once

#include "Platform/Devices/Midi.h"
#include "Platform/Devices/UsbHid.h"

#include <memory>
#include <string>
#include <vector>

namespace ZEK::DeviceSimulator {
class SimulatedDevice;
}

namespace ZEK::Platform {

// The environment variable that selects the simulator.
inline constexpr const char* kSimulatedDeviceVariable = "UPDATER_SIMULATED_DEVICE";

class DeviceBackend
{
public:
    virtual ~DeviceBackend() = default;

    virtual bool IsHidAvailable() = 0;
    virtual ZEKRESULT EnumerateUsbDevices(std::vector<UsbInterfaceInfo>& devices) = 0;
    virtual ZEKRESULT EnumerateHidInterfaces(std::vector<UsbInterfaceInfo>& interfaces) = 0;
    virtual std::unique_ptr<HidDevice> OpenHidDevice(const std::string& path) = 0;

    virtual std::vector<MidiDeviceInfo> ListMidiInputDevices() = 0;
    virtual std::vector<MidiDeviceInfo> ListMidiOutputDevices() = 0;
    virtual std::unique_ptr<MidiInputPort> OpenMidiInput(const MidiDeviceInfo& device,
                                                         MidiCaptureCallback callback) = 0;
    virtual std::unique_ptr<MidiOutputPort> OpenMidiOutput(const MidiDeviceInfo& device) = 0;

    // The simulated device behind this backend, or null for the system's.
    virtual std::shared_ptr<DeviceSimulator::SimulatedDevice> GetSimulatedDevice() { return nullptr; }
};

// The process's backend; chosen from the environment on the first call. A bad
// UPDATER_SIMULATED_DEVICE value is reported on standard error and gives a
// simulator without a device.
std::shared_ptr<DeviceBackend> GetDeviceBackend();

// Replaces the process's backend (null: choose again from the environment on
// the next use). Ports and devices already open keep working on their backend.
void SetDeviceBackend(std::shared_ptr<DeviceBackend> backend);

// The error of the last UPDATER_SIMULATED_DEVICE value read, empty when none.
std::string GetSimulatedDeviceConfigError();

std::shared_ptr<DeviceBackend> CreateSystemDeviceBackend();
std::shared_ptr<DeviceBackend> CreateSimulatedDeviceBackend(
    std::shared_ptr<DeviceSimulator::SimulatedDevice> device);

} // namespace ZEK::Platform
