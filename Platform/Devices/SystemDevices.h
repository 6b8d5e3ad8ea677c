// The system's devices: USB and HID over libudev and hidraw, MIDI over the
// ALSA sequencer. Used by the system backend only.
#pragma once

#include "Platform/Devices/Midi.h"
#include "Platform/Devices/UsbHid.h"

#include <memory>
#include <string>
#include <vector>

namespace ZEK::Platform::SystemDevices {

bool IsHidAvailable();
ZEKRESULT EnumerateUsbDevices(std::vector<UsbInterfaceInfo>& devices);
ZEKRESULT EnumerateHidInterfaces(std::vector<UsbInterfaceInfo>& interfaces);
std::unique_ptr<HidDevice> OpenHidDevice(const std::string& path, HidOpenFailure& why);
// The USB identifiers of the device that carries sound card number card.
bool UsbIdsOfSoundCard(int card, std::uint16_t& vendorId, std::uint16_t& productId);

std::vector<MidiDeviceInfo> ListMidiInputDevices();
std::vector<MidiDeviceInfo> ListMidiOutputDevices();
std::unique_ptr<MidiInputPort> OpenMidiInput(const MidiDeviceInfo& device, MidiCaptureCallback callback);
std::unique_ptr<MidiOutputPort> OpenMidiOutput(const MidiDeviceInfo& device);

} // namespace ZEK::Platform::SystemDevices
