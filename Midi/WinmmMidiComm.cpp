/*
 * Opens MIDI ports by name, sends bytes through them and passes captured messages on.
 * LWinmmMidiComm resolves a name against the current device names, then reuses a listed port with
 * that device name or creates, opens and lists a new one. Captured data goes from the system's
 * callback through OnMessage to the owner's QueueCapture; outgoing data goes through SendData,
 * which waits on the port's done event for an earlier long message. mPortLock guards both port
 * lists, and a port's internal reference count has to change together with its place in a list.
 */
#include "Midi/WinmmMidiComm.h"

#include "Midi/MidiPortNames.h"

#include <array>
#include <vector>

namespace ZEK {
namespace {

// The system's code for "no device matches" and its generic failure.
constexpr ZEKRESULT kNoDriver = 6;
constexpr ZEKRESULT kOpenFailed = 1;
// How long a send waits for a long message still in flight.
constexpr std::uint32_t kSendWaitMs = 10000;

// The length of a short message from its status byte.
std::uint32_t ShortMessageLength(std::uint8_t status)
{
    // Note, key pressure, controller and pitch bend messages and the song position (0xF2) carry
    // two data bytes. SendData passes no status below 0x80, so the open lower end of the first
    // range does no harm.
    if (status <= 0xBF || (status >= 0xE0 && status <= 0xEF) || status == 0xF2) {
        return 3;
    }
    // Of the values up to 0xDF only 0xC0 to 0xDF are left here, program change and channel
    // pressure, so 0xC5 gives 2.
    if (status <= 0xDF || status == 0xF1 || status == 0xF3 || status == 0xF4 || status == 0xF5) {
        return 2;
    }
    return 1;
}

// The unique names of the system's devices of one direction.
StringArrayT<WChar, char> UniqueDeviceNames(const std::vector<Platform::MidiDeviceInfo>& devices)
{
    return MakeUniquePortNames(GetMidiDeviceNames(devices));
}

// The device that the port name matches, with its name in deviceName; null
// when none matches.
const Platform::MidiDeviceInfo* FindPortDevice(const std::vector<Platform::MidiDeviceInfo>& devices,
                                               const WString& portName, WString& deviceName)
{
    const std::optional<std::uint32_t> id = MatchMidiDevice(devices, portName);
    // deviceName is left untouched when nothing matches, so a port whose device has gone keeps its
    // last device name for status notifications.
    if (!id) {
        return nullptr;
    }
    deviceName = WString(devices[*id].name.c_str());
    // The pointer leads into devices, so the caller's list has to stay alive until the device has
    // been opened.
    return &devices[*id];
}

bool EqualIgnoringCase(const WString& a, const WString& b)
{
    return a.Compare(b, false) == 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Input port

LWinmmMidiCapturePort::LWinmmMidiCapturePort(const WString& name, const ConstRCPtr<LWinmmMidiComm>& comm)
    : mComm(comm), mName(name)
{
}

ConstRCPtr<LWinmmMidiCapturePort> LWinmmMidiCapturePort::Create(const WString& name,
                                                                const ConstRCPtr<LWinmmMidiComm>& comm)
{
    if (name.IsEmpty() || !comm) {
        return nullptr;
    }
    return ConstRCPtr<LWinmmMidiCapturePort>(new LWinmmMidiCapturePort(name, comm));
}

LWinmmMidiCapturePort::~LWinmmMidiCapturePort()
{
    // The capture callback holds a plain pointer to this port, so capture has to be stopped before
    // the members are destroyed.
    Close();
}

ZEKRESULT LWinmmMidiCapturePort::GetDeviceNames(StringArrayT<WChar, char>& names)
{
    names = UniqueDeviceNames(Platform::ListMidiInputDevices());
    return S_OK;
}

ZEKRESULT LWinmmMidiCapturePort::Open()
{
    // The old handle is given up first, so each failure below leaves the port closed and IsOpen
    // false.
    Close();
    const std::vector<Platform::MidiDeviceInfo> devices = Platform::ListMidiInputDevices();
    const Platform::MidiDeviceInfo* device = FindPortDevice(devices, mName, mDeviceName);
    if (!device) {
        return kNoDriver;
    }
    mHandle = Platform::OpenMidiInput(*device, [this](const Platform::MidiMessage& message) { OnMessage(message); });
    if (!mHandle) {
        return kOpenFailed;
    }
    // An earlier Close leaves mClosing set, and OnMessage drops messages while it is. It has to be
    // cleared here, before the caller goes on to Start.
    mClosing.store(false, std::memory_order_release);
    return S_OK;
}

bool LWinmmMidiCapturePort::Start()
{
    return mHandle && mHandle->Start();
}

void LWinmmMidiCapturePort::Close()
{
    if (!mHandle) {
        return;
    }
    // The flag goes up before Stop so that a callback arriving in the meantime returns early
    // instead of queuing more data.
    mClosing.store(true, std::memory_order_release);
    // Once Stop has returned no capture callback is running.
    mHandle->Stop();
    mHandle.reset();
}

bool LWinmmMidiCapturePort::IsDevicePresent() const
{
    return mHandle && mHandle->IsDevicePresent();
}

void LWinmmMidiCapturePort::OnMessage(const Platform::MidiMessage& message)
{
    // An empty message has to be turned away here because front() is read below.
    if (message.bytes.empty() || mClosing.load(std::memory_order_acquire)) {
        return;
    }
    const ConstRCPtr<LMidiCaptureNotificationData> captureRCPtr =
        LMidiCaptureNotificationData::Create(this, mDeviceName);
    // The time stamp and bytes are written before QueueCapture hands the object on; nothing here
    // changes it afterwards.
    auto* capture = ConstCastRawPointer(captureRCPtr);
    // System-exclusive data carries no time stamp.
    if (message.bytes.front() != 0xF0) {
        capture->mTimeStamp = message.timeStampMs;
    }
    capture->AppendData(reinterpret_cast<const signed char*>(message.bytes.data()),
                        static_cast<std::uint32_t>(message.bytes.size()));
    RCPtr<LWinmmMidiComm>(ConstCastRCPtr(mComm))->QueueCapture(captureRCPtr);
}

ZEKRESULT LWinmmMidiCapturePort::ReleaseCircularReferences()
{
    // The internal count was raised when the port was listed, so it is lowered only if this call
    // really took the port out. A port that was never listed, or has already been removed, gets
    // E_FAIL and keeps its count.
    if (mComm && SUCCEEDED(RCPtr<LWinmmMidiComm>(ConstCastRCPtr(mComm))->RemoveInputPort(this))) {
        AdjustInternalReferences(-1);
    }
    return CircularReferencesReleased();
}

// ---------------------------------------------------------------------------
// Output port

LWinmmMidiRenderPort::LWinmmMidiRenderPort(const WString& name, const ConstRCPtr<LWinmmMidiComm>& comm)
    : mName(name), mComm(comm)
{
    // The event starts out set, as nothing is in flight yet; otherwise the first send would wait
    // the full kSendWaitMs.
    mDoneEvent.Set();
}

ConstRCPtr<LWinmmMidiRenderPort> LWinmmMidiRenderPort::Create(const WString& name,
                                                              const ConstRCPtr<LWinmmMidiComm>& comm)
{
    if (name.IsEmpty() || !comm) {
        return nullptr;
    }
    return ConstRCPtr<LWinmmMidiRenderPort>(new LWinmmMidiRenderPort(name, comm));
}

LWinmmMidiRenderPort::~LWinmmMidiRenderPort()
{
    Close();
}

ZEKRESULT LWinmmMidiRenderPort::GetDeviceNames(StringArrayT<WChar, char>& names)
{
    names = UniqueDeviceNames(Platform::ListMidiOutputDevices());
    return S_OK;
}

ZEKRESULT LWinmmMidiRenderPort::Open()
{
    Close();
    const std::vector<Platform::MidiDeviceInfo> devices = Platform::ListMidiOutputDevices();
    const Platform::MidiDeviceInfo* device = FindPortDevice(devices, mName, mDeviceName);
    if (!device) {
        return kNoDriver;
    }
    mHandle = Platform::OpenMidiOutput(*device);
    return mHandle ? S_OK : kOpenFailed;
}

void LWinmmMidiRenderPort::Close()
{
    mHandle.reset();
}

bool LWinmmMidiRenderPort::IsDevicePresent() const
{
    return mHandle && mHandle->IsDevicePresent();
}

ZEKRESULT LWinmmMidiRenderPort::ReleaseCircularReferences()
{
    if (mComm && SUCCEEDED(RCPtr<LWinmmMidiComm>(ConstCastRCPtr(mComm))->RemoveOutputPort(this))) {
        AdjustInternalReferences(-1);
    }
    return CircularReferencesReleased();
}

// ---------------------------------------------------------------------------
// The MIDI object

LWinmmMidiComm::~LWinmmMidiComm() = default;

WString LWinmmMidiComm::ToString() const
{
    return WString(u"LWinmmMidiComm");
}

ZEKRESULT LWinmmMidiComm::ReleaseCircularReferences()
{
    ReleaseSharedInstance(this);
    return CircularReferencesReleased();
}

std::int32_t LWinmmMidiComm::ResolvePortName(const StringArrayT<WChar, char>& names, const WString& wanted,
                                             std::int32_t& index)
{
    return ResolveMidiPortName(names, wanted, index);
}

ZEKRESULT LWinmmMidiComm::ListInputPortNames(StringArrayT<WChar, char>& names)
{
    return LWinmmMidiCapturePort::GetDeviceNames(names);
}

ZEKRESULT LWinmmMidiComm::ListOutputPortNames(StringArrayT<WChar, char>& names)
{
    return LWinmmMidiRenderPort::GetDeviceNames(names);
}

ZEKRESULT LWinmmMidiComm::OpenInputPort(const WString& name, ConstRCPtr<LRefCountedObject>& port, bool acceptAmbiguous)
{
    // The lock covers the lookup as well as the opening, so two threads asking for the same name
    // cannot both miss it in the list and create two ports.
    Mutex::Locker locker(mPortLock);
    port = nullptr;
    WString wanted = name;
    StringArrayT<WChar, char> names;
    LWinmmMidiCapturePort::GetDeviceNames(names);
    std::int32_t index = -1;
    const std::int32_t matches = ResolvePortName(names, wanted, index);
    if (matches == 0) {
        return E_FAIL;
    }
    if (matches > 1 && !acceptAmbiguous) {
        return E_INVALIDARG;
    }
    // At least one match means index is valid. From here on the full listed name replaces what was
    // asked for, so "syn" may become "Synth".
    wanted = names.GetData()[index];

    ConstRCPtr<LRefCountedObject> result;
    RCPtr<LWinmmMidiCapturePort> existing;
    for (std::uint32_t i = 0; i < mInputPorts.GetCount(); ++i) {
        if (EqualIgnoringCase(mInputPorts.GetData()[i]->GetDeviceName(), wanted)) {
            existing = mInputPorts.GetData()[i];
            break;
        }
    }
    if (existing) {
        // A listed port whose device is still there is shared as it is. Otherwise it is opened and
        // started again, and closed if Start fails so that IsOpen does not report a port without
        // capture. It stays in the list either way.
        if (existing->IsDevicePresent()) {
            result = existing;
        } else if (existing->Open() == S_OK) {
            if (existing->Start()) {
                result = existing;
            } else {
                existing->Close();
            }
        }
    } else {
        RCPtr<LWinmmMidiCapturePort> created(
            ConstCastRCPtr(LWinmmMidiCapturePort::Create(wanted, ConstRCPtr<LWinmmMidiComm>(this))));
        if (created && created->Open() == S_OK) {
            mInputPorts.Add(created);
            // This marks the list's reference as internal. Each way out of the list has to undo it
            // with -1: ReleaseCircularReferences does so for a port in use, the branch below for
            // one that fails to start.
            created->AdjustInternalReferences(1);
            if (created->Start()) {
                result = created;
            } else {
                created->Close();
                // RemoveInputPort locks mPortLock again while this function holds it, so Mutex has
                // to allow the same thread to lock twice. The local reference keeps the port alive
                // for the call after it.
                RemoveInputPort(created.Get());
                created->AdjustInternalReferences(-1);
            }
        }
    }
    if (!result) {
        return E_FAIL;
    }
    port = result;
    // 1 counts as success: the port is open, but the name fitted several entries and the shortest
    // was taken.
    return matches > 1 ? 1 : S_OK;
}

ZEKRESULT LWinmmMidiComm::OpenOutputPort(const WString& name, ConstRCPtr<LRefCountedObject>& port, bool acceptAmbiguous)
{
    Mutex::Locker locker(mPortLock);
    port = nullptr;
    WString wanted = name;
    StringArrayT<WChar, char> names;
    LWinmmMidiRenderPort::GetDeviceNames(names);
    std::int32_t index = -1;
    const std::int32_t matches = ResolvePortName(names, wanted, index);
    if (matches == 0) {
        return E_FAIL;
    }
    if (matches > 1 && !acceptAmbiguous) {
        return E_INVALIDARG;
    }
    wanted = names.GetData()[index];

    ConstRCPtr<LRefCountedObject> result;
    RCPtr<LWinmmMidiRenderPort> existing;
    for (std::uint32_t i = 0; i < mOutputPorts.GetCount(); ++i) {
        if (EqualIgnoringCase(mOutputPorts.GetData()[i]->GetDeviceName(), wanted)) {
            existing = mOutputPorts.GetData()[i];
            break;
        }
    }
    if (existing) {
        // Output ports have no separate start, so a successful Open is enough and there is no
        // half-started state to undo.
        if (existing->IsDevicePresent() || existing->Open() == S_OK) {
            result = existing;
        }
    } else {
        RCPtr<LWinmmMidiRenderPort> created(
            ConstCastRCPtr(LWinmmMidiRenderPort::Create(wanted, ConstRCPtr<LWinmmMidiComm>(this))));
        if (created && created->Open() == S_OK) {
            mOutputPorts.Add(created);
            // This pairs with the -1 in the output port's ReleaseCircularReferences.
            created->AdjustInternalReferences(1);
            result = created;
        }
    }
    if (!result) {
        return E_FAIL;
    }
    port = result;
    return matches > 1 ? 1 : S_OK;
}

ZEKRESULT LWinmmMidiComm::RemoveInputPort(const LWinmmMidiCapturePort* port)
{
    // Declared before the locker, so it is destroyed after it: if this was the last reference, the
    // port's destructor runs once this function's lock has been released.
    RCPtr<LWinmmMidiCapturePort> removed;
    Mutex::Locker locker(mPortLock);
    for (std::uint32_t i = 0; i < mInputPorts.GetCount(); ++i) {
        if (mInputPorts.GetData()[i].Get() == port) {
            mInputPorts.RemoveItem(i, removed);
            return S_OK;
        }
    }
    return E_FAIL;
}

ZEKRESULT LWinmmMidiComm::RemoveOutputPort(const LWinmmMidiRenderPort* port)
{
    RCPtr<LWinmmMidiRenderPort> removed;
    Mutex::Locker locker(mPortLock);
    for (std::uint32_t i = 0; i < mOutputPorts.GetCount(); ++i) {
        if (mOutputPorts.GetData()[i].Get() == port) {
            mOutputPorts.RemoveItem(i, removed);
            return S_OK;
        }
    }
    return E_FAIL;
}

std::uint32_t LWinmmMidiComm::GetInputPortCount()
{
    Mutex::Locker locker(mPortLock);
    return mInputPorts.GetCount();
}

std::uint32_t LWinmmMidiComm::GetOutputPortCount()
{
    Mutex::Locker locker(mPortLock);
    return mOutputPorts.GetCount();
}

ZEKRESULT LWinmmMidiComm::UpdateInputConnectionStatus(const ConstRCPtr<LRefCountedObject>& portRCPtr)
{
    const RCPtr<LWinmmMidiCapturePort> port = RCPtr<LWinmmMidiCapturePort>::Downcast(ConstCastRCPtr(portRCPtr));
    if (!port) {
        return E_INVALIDARG;
    }
    const bool wasOpen = port->IsOpen();
    bool isOpen = wasOpen;
    if (wasOpen) {
        ConstRCPtr<LRefCountedObject> reopened;
        // This keeps a port whose device is present and reopens a listed one whose device has come
        // back. Ambiguity is refused: two devices named "Synth" are listed as "Synth (1)" and
        // "Synth (2)", so "Synth" matches both and the call fails. The port is then reopened below
        // through its own port name, which carries the number.
        const ZEKRESULT result = OpenInputPort(port->GetDeviceName(), reopened, false);
        if (FAILED(result) || !reopened) {
            isOpen = false;
            // If the device is gone, Open has already closed the handle when it fails, so the port
            // now counts as closed and the change is announced.
            if (port->Open() == S_OK) {
                if (port->Start()) {
                    isOpen = true;
                } else {
                    port->Close();
                }
            }
        }
    } else {
        // A closed port whose device is still missing is no change, so nothing is announced.
        if (port->Open() != S_OK) {
            return 0;
        }
        if (!port->Start()) {
            port->Close();
            return 0;
        }
        isOpen = true;
    }
    // Only a change between open and closed is announced. A port that was reopened within this
    // call returns 0, like one that was never lost.
    if (isOpen == wasOpen) {
        return 0;
    }
    AnnounceStatus(kMidiInputConnectionStatusChangedID, LMidiConnectionStatusChangedNotificationData::Create(
                                                            port.Get(), port->GetDeviceName(), isOpen ? 1 : 0));
    return 1;
}

ZEKRESULT LWinmmMidiComm::UpdateOutputConnectionStatus(const ConstRCPtr<LRefCountedObject>& portRCPtr)
{
    const RCPtr<LWinmmMidiRenderPort> port = RCPtr<LWinmmMidiRenderPort>::Downcast(ConstCastRCPtr(portRCPtr));
    if (!port) {
        return E_INVALIDARG;
    }
    const bool wasOpen = port->IsOpen();
    bool isOpen = wasOpen;
    if (wasOpen) {
        ConstRCPtr<LRefCountedObject> reopened;
        const ZEKRESULT result = OpenOutputPort(port->GetDeviceName(), reopened, false);
        if (FAILED(result) || !reopened) {
            // Open alone decides here; as for input ports, it closes the old handle first, so a
            // failure leaves the port closed.
            isOpen = port->Open() == S_OK;
        }
    } else {
        if (port->Open() != S_OK) {
            return 0;
        }
        isOpen = true;
    }
    if (isOpen == wasOpen) {
        return 0;
    }
    AnnounceStatus(kMidiOutputConnectionStatusChangedID, LMidiConnectionStatusChangedNotificationData::Create(
                                                             port.Get(), port->GetDeviceName(), isOpen ? 1 : 0));
    return 1;
}

ZEKRESULT LWinmmMidiComm::UpdateConnectionStatus()
{
    std::vector<ConstRCPtr<LRefCountedObject>> inputs;
    std::vector<ConstRCPtr<LRefCountedObject>> outputs;
    {
        // The lists are copied under the lock and checked after it is released, so notifications
        // from this loop go out without it. The copied references keep the ports alive if they are
        // removed meanwhile.
        Mutex::Locker locker(mPortLock);
        for (std::uint32_t i = 0; i < mInputPorts.GetCount(); ++i) {
            inputs.emplace_back(mInputPorts.GetData()[i]);
        }
        for (std::uint32_t i = 0; i < mOutputPorts.GetCount(); ++i) {
            outputs.emplace_back(mOutputPorts.GetData()[i]);
        }
    }
    bool failed = false;
    for (const auto& port : outputs) {
        // The |= form evaluates its right side even when failed is already true, so one failing
        // port does not keep the rest from being checked.
        failed |= FAILED(UpdateOutputConnectionStatus(port));
    }
    for (const auto& port : inputs) {
        failed |= FAILED(UpdateInputConnectionStatus(port));
    }
    return failed ? E_FAIL : S_OK;
}

ZEKRESULT LWinmmMidiComm::SendBuffer(const ConstRCPtr<LRefCountedObject>& port, const ConstRCPtr<LIBuffer>& buffer)
{
    if (!buffer) {
        return E_INVALIDARG;
    }
    return SendData(port, static_cast<const signed char*>(buffer->GetData()), buffer->GetSize());
}

ZEKRESULT LWinmmMidiComm::SendBytes(const ConstRCPtr<LRefCountedObject>& port, const IArray<signed char>& bytes)
{
    return SendData(port, bytes.GetData(), bytes.GetCount());
}

ZEKRESULT LWinmmMidiComm::SendData(const ConstRCPtr<LRefCountedObject>& portRCPtr, const signed char* bytes,
                                   std::uint32_t count)
{
    const ConstRCPtr<LWinmmMidiRenderPort> port = ConstRCPtr<LWinmmMidiRenderPort>::DynamicCast(portRCPtr);
    if (!port || count == 0 || !bytes) {
        return E_INVALIDARG;
    }
    // The result is not looked at, so after a timeout the send goes ahead.
    port->WaitDone(kSendWaitMs);
    Platform::MidiOutputPort* handle = port->mHandle.get();
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes);
    const std::uint8_t status = data[0];
    // System-exclusive data goes out as a long message, and so does data starting with a byte
    // below 0x80 or with 0xF7, which lets later pieces of a split message through.
    if (status >= 0x80 && status != 0xF0 && status != 0xF7) {
        // The status byte and up to two data bytes; missing ones are sent as 0.
        const std::uint32_t length = ShortMessageLength(status);
        std::array<std::uint8_t, 3> message{};
        // 0x90 0x3C alone is sent as 0x90 0x3C 0x00 and returns 3; 0xC0 0x05 0x07 is cut to its
        // first two bytes and returns 2. The result can therefore differ from count.
        for (std::uint32_t i = 0; i < length && i < count; ++i) {
            message[i] = data[i];
        }
        if (!handle || FAILED(handle->SendShortMessage(std::span<const std::uint8_t>(message.data(), length)))) {
            return E_FAIL;
        }
        return static_cast<ZEKRESULT>(length);
    }
    if (!handle) {
        return E_FAIL;
    }
    port->ResetDone();
    // The system layer returns once the message has gone out, so the bytes
    // are never used after this call.
    const ZEKRESULT result = handle->SendLongMessage(std::span<const std::uint8_t>(data, count));
    // Signalled before the result is examined, so a failed send does not make the next one wait.
    port->SignalDone();
    return SUCCEEDED(result) ? static_cast<ZEKRESULT>(count) : E_FAIL;
}

} // namespace ZEK
