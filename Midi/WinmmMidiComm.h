// The MIDI object over the system's MIDI layer (Platform/Devices/Midi.h): it
// keeps the open input ports (LWinmmMidiCapturePort) and output ports
// (LWinmmMidiRenderPort), opens them by port name, sends short and
// system-exclusive messages, hands every captured message to the capture
// path and re-checks whether the devices behind open ports are still there.
//
// A port lives as long as some caller holds it: the owner's list holds a
// reference counted as internal on the port, and releasing the last outside
// reference closes the port and takes it out of the list.
#pragma once

#include "Midi/MidiCommInterface.h"
#include "Platform/Devices/Midi.h"
#include "ZEKFramework/Threading/Event.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace ZEK {

class LWinmmMidiComm;

// An input port. Captured messages arrive on the system layer's capture
// thread and go straight to the owner's capture pool.
class LWinmmMidiCapturePort : public LRefCountedObject {
public:
    // A closed port; null for an empty name or no owner.
    static ConstRCPtr<LWinmmMidiCapturePort> Create(const WString& name, const ConstRCPtr<LWinmmMidiComm>& comm);
    ~LWinmmMidiCapturePort() override;

    // The unique port names of the input devices; 0 (the system layer
    // describes every device it lists).
    static ZEKRESULT GetDeviceNames(StringArrayT<WChar, char>& names);

    // Closes, finds the device for the port name and opens it (capture not
    // started): 0; 6 when no device matches; 1 when the device cannot be opened.
    ZEKRESULT Open();
    // Starts capture; false (the port stays open) when the device is gone.
    bool Start();
    // Stops capture and closes; nothing when closed.
    void Close();
    bool IsDevicePresent() const;
    bool IsOpen() const { return mHandle != nullptr; }
    const WString& GetName() const { return mName; }
    const WString& GetDeviceName() const { return mDeviceName; }

    // Asks the owner to drop the port from its list.
    ZEKRESULT ReleaseCircularReferences() override;

private:
    LWinmmMidiCapturePort(const WString& name, const ConstRCPtr<LWinmmMidiComm>& comm);
    // One captured message, on the capture thread.
    void OnMessage(const Platform::MidiMessage& message);

    ConstRCPtr<LWinmmMidiComm> mComm;
    WString mName;
    WString mDeviceName;
    std::atomic<bool> mClosing{false};
    std::unique_ptr<Platform::MidiInputPort> mHandle;
};

// An output port.
class LWinmmMidiRenderPort : public LRefCountedObject {
public:
    static ConstRCPtr<LWinmmMidiRenderPort> Create(const WString& name, const ConstRCPtr<LWinmmMidiComm>& comm);
    ~LWinmmMidiRenderPort() override;

    static ZEKRESULT GetDeviceNames(StringArrayT<WChar, char>& names);

    // Closes an open device, finds the device for the port name and opens
    // it: 0; 6 when no device matches; 1 when it cannot be opened.
    ZEKRESULT Open();
    void Close();
    bool IsDevicePresent() const;
    bool IsOpen() const { return mHandle != nullptr; }
    const WString& GetName() const { return mName; }
    const WString& GetDeviceName() const { return mDeviceName; }

    // The done signal: set while no long message is in flight.
    void SignalDone() const { mDoneEvent.Set(); }
    void ResetDone() const { mDoneEvent.Reset(); }
    bool WaitDone(std::uint32_t milliseconds) const { return mDoneEvent.Wait(milliseconds) == WAIT_OBJECT_0; }

    ZEKRESULT ReleaseCircularReferences() override;

private:
    friend class LWinmmMidiComm;
    LWinmmMidiRenderPort(const WString& name, const ConstRCPtr<LWinmmMidiComm>& comm);

    WString mName;
    WString mDeviceName;
    std::unique_ptr<Platform::MidiOutputPort> mHandle;
    ConstRCPtr<LWinmmMidiComm> mComm;
    TrafficLight mDoneEvent;
};

class LWinmmMidiComm : public LMidiCommBase {
public:
    LWinmmMidiComm() = default;
    ~LWinmmMidiComm() override;

    ZEKRESULT UpdateInputConnectionStatus(const ConstRCPtr<LRefCountedObject>& port) override;
    ZEKRESULT UpdateOutputConnectionStatus(const ConstRCPtr<LRefCountedObject>& port) override;
    ZEKRESULT UpdateConnectionStatus() override;
    ZEKRESULT OpenInputPort(const WString& name, ConstRCPtr<LRefCountedObject>& port, bool acceptAmbiguous) override;
    ZEKRESULT OpenOutputPort(const WString& name, ConstRCPtr<LRefCountedObject>& port, bool acceptAmbiguous) override;
    ZEKRESULT SendBuffer(const ConstRCPtr<LRefCountedObject>& port, const ConstRCPtr<LIBuffer>& buffer) override;
    ZEKRESULT SendBytes(const ConstRCPtr<LRefCountedObject>& port, const IArray<signed char>& bytes) override;

    // "LWinmmMidiComm".
    WString ToString() const override;
    // Gives back the shared holder's reference.
    ZEKRESULT ReleaseCircularReferences() override;

    // Resolves wanted against the port names: the match count, index -1 when 0.
    static std::int32_t ResolvePortName(const StringArrayT<WChar, char>& names, const WString& wanted,
                                        std::int32_t& index);

    // Takes a port out of its list (by identity); E_FAIL when it is not there.
    ZEKRESULT RemoveInputPort(const LWinmmMidiCapturePort* port);
    ZEKRESULT RemoveOutputPort(const LWinmmMidiRenderPort* port);

    // The number of open ports kept.
    std::uint32_t GetInputPortCount();
    std::uint32_t GetOutputPortCount();

    // Sends count bytes to an output port: a short message (the message
    // length) or one long message (count); E_INVALIDARG, E_FAIL.
    ZEKRESULT SendData(const ConstRCPtr<LRefCountedObject>& port, const signed char* bytes, std::uint32_t count);

protected:
    ZEKRESULT ListInputPortNames(StringArrayT<WChar, char>& names) override;
    ZEKRESULT ListOutputPortNames(StringArrayT<WChar, char>& names) override;

private:
    RCPtrArray<LWinmmMidiCapturePort, 1, 0> mInputPorts;
    RCPtrArray<LWinmmMidiRenderPort, 1, 0> mOutputPorts;
    Mutex mPortLock;
};

using WinmmMidiCommRCPtr = RCPtr<LWinmmMidiComm>;
using ConstWinmmMidiCommRCPtr = ConstRCPtr<LWinmmMidiComm>;
using WinmmMidiCapturePortRCPtr = RCPtr<LWinmmMidiCapturePort>;
using ConstWinmmMidiCapturePortRCPtr = ConstRCPtr<LWinmmMidiCapturePort>;
using WinmmMidiRenderPortRCPtr = RCPtr<LWinmmMidiRenderPort>;
using ConstWinmmMidiRenderPortRCPtr = ConstRCPtr<LWinmmMidiRenderPort>;

} // namespace ZEK
