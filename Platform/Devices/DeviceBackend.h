// The source of devices behind UsbHid.h and Midi.h. The process uses one
// backend: the one installed with SetDeviceBackend (such as the device
// simulator's), else the system's devices (udev and hidraw, the ALSA
// sequencer).
#pragma once

#include "Platform/Devices/Midi.h"
#include "Platform/Devices/UsbHid.h"

#include <memory>
#include <string>
#include <vector>

namespace ZEK::Platform {

class DeviceBackend {
public:
    virtual ~DeviceBackend() = default;

    virtual bool IsHidAvailable() = 0;
    virtual ZEKRESULT EnumerateUsbDevices(std::vector<UsbInterfaceInfo>& devices) = 0;
    virtual ZEKRESULT EnumerateHidInterfaces(std::vector<UsbInterfaceInfo>& interfaces) = 0;
    // Null with why set as UsbHid.h's OpenHidDevice says; S_OK with a device.
    virtual std::unique_ptr<HidDevice> OpenHidDevice(const std::string& path, HidOpenFailure& why) = 0;
    // The same, for a caller that needs no reason.
    std::unique_ptr<HidDevice> OpenHidDevice(const std::string& path)
    {
        HidOpenFailure why;
        return OpenHidDevice(path, why);
    }

    virtual std::vector<MidiDeviceInfo> ListMidiInputDevices() = 0;
    virtual std::vector<MidiDeviceInfo> ListMidiOutputDevices() = 0;
    virtual std::unique_ptr<MidiInputPort> OpenMidiInput(const MidiDeviceInfo& device,
                                                         MidiCaptureCallback callback) = 0;
    virtual std::unique_ptr<MidiOutputPort> OpenMidiOutput(const MidiDeviceInfo& device) = 0;
};

// The process's backend: the installed one, else the system's (made on the
// first call).
std::shared_ptr<DeviceBackend> GetDeviceBackend();

// Replaces the process's backend (null: the system's again from the next use).
// Ports and devices already open keep working on their backend.
void SetDeviceBackend(std::shared_ptr<DeviceBackend> backend);

std::shared_ptr<DeviceBackend> CreateSystemDeviceBackend();

} // namespace ZEK::Platform
