// The device backend served by the in-process device simulator, for the
// updater program (UPDATER_SIMULATED_DEVICE), tests and benchmarks.
#pragma once

#include "DeviceSimulator/SimulatedDevice.h"
#include "Platform/Devices/DeviceBackend.h"

#include <memory>
#include <string>

namespace ZEK::DeviceSimulator {

// The environment variable that selects the simulator; its value configures
// the simulated device.
inline constexpr const char* kSimulatedDeviceVariable = "UPDATER_SIMULATED_DEVICE";

// A backend in which the device shows up as a USB device, with a HID interface
// while its boot loader runs and with a MIDI input and output in normal
// operation. Without a device (null) nothing shows up.
std::shared_ptr<Platform::DeviceBackend> CreateSimulatedDeviceBackend(std::shared_ptr<SimulatedDevice> device);

// What InstallSimulatedDeviceFromEnvironment did.
struct SimulatedDeviceChoice {
    // The variable is set, and the simulator's backend is the process's.
    bool installed = false;
    // The simulated device; null for a bad value.
    std::shared_ptr<SimulatedDevice> device;
    // What is wrong with a bad value.
    std::string error;
};

// When UPDATER_SIMULATED_DEVICE is set, makes the simulator's backend the
// process's (Platform::SetDeviceBackend). A bad value is reported on standard
// error and gives a simulator without a device. Without the variable nothing
// changes.
SimulatedDeviceChoice InstallSimulatedDeviceFromEnvironment();

} // namespace ZEK::DeviceSimulator
