/*
 * Adapts the free functions in SystemDevices to the DeviceBackend interface, passing arguments and
 * results through unchanged. The adapter has no state of its own, so open devices and ports do not
 * depend on it.
 */
#include "Platform/Devices/DeviceBackend.h"
#include "Platform/Devices/SystemDevices.h"

namespace ZEK::Platform {
namespace {

class SystemBackend final : public DeviceBackend {
public:
    // The SystemDevices:: qualifier is needed here and in the methods below: inside the class the
    // bare name finds the member itself, which would then call itself without end.
    bool IsHidAvailable() override { return SystemDevices::IsHidAvailable(); }

    ZEKRESULT EnumerateUsbDevices(std::vector<UsbInterfaceInfo>& devices) override
    {
        return SystemDevices::EnumerateUsbDevices(devices);
    }

    ZEKRESULT EnumerateHidInterfaces(std::vector<UsbInterfaceInfo>& interfaces) override
    {
        return SystemDevices::EnumerateHidInterfaces(interfaces);
    }

    std::unique_ptr<HidDevice> OpenHidDevice(const std::string& path, HidOpenFailure& why) override
    {
        return SystemDevices::OpenHidDevice(path, why);
    }

    std::vector<MidiDeviceInfo> ListMidiInputDevices() override { return SystemDevices::ListMidiInputDevices(); }
    std::vector<MidiDeviceInfo> ListMidiOutputDevices() override { return SystemDevices::ListMidiOutputDevices(); }

    std::unique_ptr<MidiInputPort> OpenMidiInput(const MidiDeviceInfo& device, MidiCaptureCallback callback) override
    {
        return SystemDevices::OpenMidiInput(device, std::move(callback));
    }

    std::unique_ptr<MidiOutputPort> OpenMidiOutput(const MidiDeviceInfo& device) override
    {
        return SystemDevices::OpenMidiOutput(device);
    }
};

} // namespace

// Makes a new adapter on each call; GetDeviceBackend is what keeps a single one for the process.
std::shared_ptr<DeviceBackend> CreateSystemDeviceBackend()
{
    return std::make_shared<SystemBackend>();
}

} // namespace ZEK::Platform
