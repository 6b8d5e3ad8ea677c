// MIDI input and output devices: listing, opening, sending short and
// system-exclusive messages, and capture of whole messages. Every call goes to
// the current device backend (DeviceBackend.h): the system's sequencer or the
// simulator.
#pragma once

#include "ZEKFramework/ObjectBase/Result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ZEK::Platform {

// The largest system-exclusive message a capture assembles; a longer one is
// dropped whole.
inline constexpr std::size_t kMaxMidiSysExSize = 65536;

// One MIDI input or output device (one port of a sequencer client).
struct MidiDeviceInfo {
    // The name the device reports (for a USB device its product name), never
    // suffixed with a port number; several devices may share a name.
    std::string name;
    // The backend's address of the port.
    int client = -1;
    int port = -1;
    // USB identifiers of the device behind the port, 0 when not on USB.
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

// One captured message: a short message of 1 to 3 bytes, or a whole
// system-exclusive message from F0 to F7.
struct MidiMessage {
    std::vector<std::uint8_t> bytes;
    // Milliseconds since capture was started.
    std::uint32_t timeStampMs = 0;
};

// Called on the port's capture thread, one message at a time, in arrival order.
using MidiCaptureCallback = std::function<void(const MidiMessage& message)>;

// An open MIDI input. Destroying it stops capture and closes it; no callback
// runs once the destructor has returned. It must not be destroyed from its
// own callback.
class MidiInputPort {
public:
    virtual ~MidiInputPort() = default;
    MidiInputPort(const MidiInputPort&) = delete;
    MidiInputPort& operator=(const MidiInputPort&) = delete;

    // Starts handing captured messages to the callback; what arrives before is
    // dropped. False when the device is gone.
    virtual bool Start() = 0;
    // Stops handing messages on; once it returns no callback is running.
    virtual void Stop() = 0;
    // True while the device behind the port is still there.
    virtual bool IsDevicePresent() = 0;
    virtual const MidiDeviceInfo& Info() const = 0;

protected:
    MidiInputPort() = default;
};

// An open MIDI output. Destroying it closes it.
class MidiOutputPort {
public:
    virtual ~MidiOutputPort() = default;
    MidiOutputPort(const MidiOutputPort&) = delete;
    MidiOutputPort& operator=(const MidiOutputPort&) = delete;

    // Sends one short message (status byte first, 1 to 3 bytes). S_OK,
    // E_INVALIDARG for an empty or longer message, kResultDeviceGone or E_FAIL.
    virtual ZEKRESULT SendShortMessage(std::span<const std::uint8_t> bytes) = 0;
    // Sends one long message, normally a whole system-exclusive message, and
    // returns once it has gone out. S_OK, E_INVALIDARG for an empty one,
    // kResultDeviceGone or E_FAIL.
    virtual ZEKRESULT SendLongMessage(std::span<const std::uint8_t> bytes) = 0;
    virtual bool IsDevicePresent() = 0;
    virtual const MidiDeviceInfo& Info() const = 0;

protected:
    MidiOutputPort() = default;
};

// The present input (output) devices in a stable order; empty when there is no
// MIDI system.
std::vector<MidiDeviceInfo> ListMidiInputDevices();
std::vector<MidiDeviceInfo> ListMidiOutputDevices();

// Opens a device of the lists above; null when it is gone or cannot be opened.
// Capture starts with Start().
std::unique_ptr<MidiInputPort> OpenMidiInput(const MidiDeviceInfo& device, MidiCaptureCallback callback);
std::unique_ptr<MidiOutputPort> OpenMidiOutput(const MidiDeviceInfo& device);

// Opens the first present device whose name equals the given one exactly.
std::unique_ptr<MidiInputPort> OpenMidiInputByName(const std::string& name, MidiCaptureCallback callback);
std::unique_ptr<MidiOutputPort> OpenMidiOutputByName(const std::string& name);

} // namespace ZEK::Platform
