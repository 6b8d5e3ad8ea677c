// A device backend whose MIDI devices the test lists by hand: it records
// what is sent, lets the test push captured messages into open inputs and
// unplug or replug devices.
#pragma once

#include "Platform/Devices/DeviceBackend.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ZEK::Testing {

// The bytes alone do not show which of the output port's two calls was used, so isLong records it.
struct SentMessage {
    bool isLong = false;
    std::vector<std::uint8_t> bytes;
};

// The state behind a fake backend and the ports opened from it, which hold it by shared_ptr so
// that it outlives them. mMutex guards all the lists. Each method takes it for itself, and as it
// is not recursive, none of them may be called with it held.
class FakeMidiSystem : public std::enable_shared_from_this<FakeMidiSystem> {
public:
    class Input;

    // Devices get sequencer addresses from their position in the first listing.
    void SetDevices(const std::vector<std::string>& names)
    {
        // Two names give clients 128 and 129, both with port 0. A second call numbers from 128
        // again and marks each device as present, while open inputs and the record of sent
        // messages stay as they are.
        std::lock_guard lock(mMutex);
        mDevices.clear();
        for (std::size_t i = 0; i < names.size(); ++i) {
            Platform::MidiDeviceInfo info;
            info.name = names[i];
            info.client = 128 + static_cast<int>(i);
            info.port = 0;
            mDevices.push_back(info);
        }
        // Runs parallel to mDevices, so the two must keep the same length.
        mPresent.assign(names.size(), true);
    }

    // The index is the position in SetDevices, and one out of range throws std::out_of_range. Only
    // the flag changes: the device keeps its address for when it is plugged in again, and ports
    // opened on it stay open.
    void SetPresent(std::size_t index, bool present)
    {
        std::lock_guard lock(mMutex);
        mPresent.at(index) = present;
    }

    // Unplugged devices are left out, so a position in this list need not be the index SetPresent
    // takes. With the first of two devices unplugged, entry 0 is the one with client 129.
    std::vector<Platform::MidiDeviceInfo> List()
    {
        std::lock_guard lock(mMutex);
        std::vector<Platform::MidiDeviceInfo> list;
        for (std::size_t i = 0; i < mDevices.size(); ++i) {
            if (mPresent[i]) {
                list.push_back(mDevices[i]);
            }
        }
        return list;
    }

    // Compares the address and not the name, so two devices with the same name stay apart. An
    // address that is not listed counts as absent.
    bool IsPresent(const Platform::MidiDeviceInfo& device)
    {
        std::lock_guard lock(mMutex);
        for (std::size_t i = 0; i < mDevices.size(); ++i) {
            if (mDevices[i].client == device.client && mDevices[i].port == device.port) {
                return mPresent[i];
            }
        }
        return false;
    }

    // Hands message to every started input of the device with that sequencer
    // client, on the calling thread; the number of inputs reached.
    int Push(int client, const std::vector<std::uint8_t>& bytes, std::uint32_t timeStampMs = 0);

    // Returns a copy, which stays as it is while ports go on sending.
    std::vector<SentMessage> Sent()
    {
        std::lock_guard lock(mMutex);
        return mSent;
    }

    // The span only borrows the sender's bytes, so they are copied into the record.
    void RecordSent(bool isLong, std::span<const std::uint8_t> bytes)
    {
        std::lock_guard lock(mMutex);
        mSent.push_back({isLong, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    }

    // Counts inputs from their opening to their destruction, whether started or not.
    int OpenInputCount()
    {
        std::lock_guard lock(mMutex);
        return static_cast<int>(mInputs.size());
    }

    void AddInput(Input* input)
    {
        std::lock_guard lock(mMutex);
        mInputs.push_back(input);
    }

    void RemoveInput(Input* input)
    {
        std::lock_guard lock(mMutex);
        std::erase(mInputs, input);
    }

private:
    std::mutex mMutex;
    std::vector<Platform::MidiDeviceInfo> mDevices;
    std::vector<bool> mPresent;
    // Not owned: an input enters itself when it is built and takes itself out when it is
    // destroyed.
    std::vector<Input*> mInputs;
    std::vector<SentMessage> mSent;
};

class FakeMidiSystem::Input final : public Platform::MidiInputPort {
public:
    Input(std::shared_ptr<FakeMidiSystem> system, Platform::MidiDeviceInfo info, Platform::MidiCaptureCallback callback)
        : mSystem(std::move(system)), mInfo(std::move(info)), mCallback(std::move(callback))
    {
        mSystem->AddInput(this);
    }
    ~Input() override { mSystem->RemoveInput(this); }

    // The port's lock is held while IsPresent takes the system's, so the order is port first, then
    // system. An absent device leaves the input stopped and gives false.
    bool Start() override
    {
        std::lock_guard lock(mMutex);
        mStarted = mSystem->IsPresent(mInfo);
        return mStarted;
    }
    // Once this returns, no callback is running and none begins until the next Start. It must not
    // be called from inside the callback, which runs with the same lock held by the same thread.
    void Stop() override
    {
        std::lock_guard lock(mMutex);
        mStarted = false;
    }
    bool IsDevicePresent() override { return mSystem->IsPresent(mInfo); }
    const Platform::MidiDeviceInfo& Info() const override { return mInfo; }

    // Under the port's lock, so Stop waits for a running callback.
    bool Deliver(const Platform::MidiMessage& message)
    {
        std::lock_guard lock(mMutex);
        if (!mStarted) {
            return false;
        }
        mCallback(message);
        return true;
    }

private:
    std::shared_ptr<FakeMidiSystem> mSystem;
    const Platform::MidiDeviceInfo mInfo;
    const Platform::MidiCaptureCallback mCallback;
    std::mutex mMutex;
    bool mStarted = false;
};

inline int FakeMidiSystem::Push(int client, const std::vector<std::uint8_t>& bytes, std::uint32_t timeStampMs)
{
    // The matching inputs are collected under the system's lock but called after it is released.
    // Start locks the port and then the system, so calling Deliver with the system locked could
    // deadlock, and a callback may want to use the system itself. The inputs have to stay alive
    // until this returns.
    std::vector<Input*> inputs;
    {
        std::lock_guard lock(mMutex);
        for (Input* input : mInputs) {
            if (input->Info().client == client) {
                inputs.push_back(input);
            }
        }
    }
    Platform::MidiMessage message;
    message.bytes = bytes;
    message.timeStampMs = timeStampMs;
    int reached = 0;
    for (Input* input : inputs) {
        // Only started inputs count: with two open on the device and one of them started, the
        // result is 1.
        reached += input->Deliver(message) ? 1 : 0;
    }
    return reached;
}

// Looks at the device's presence on each send, so a port opened earlier fails while its device is
// unplugged and works again afterwards. A failed send is not recorded.
class FakeMidiOutput final : public Platform::MidiOutputPort {
public:
    FakeMidiOutput(std::shared_ptr<FakeMidiSystem> system, Platform::MidiDeviceInfo info)
        : mSystem(std::move(system)), mInfo(std::move(info))
    {
    }
    ZEKRESULT SendShortMessage(std::span<const std::uint8_t> bytes) override
    {
        if (!mSystem->IsPresent(mInfo)) {
            return E_FAIL;
        }
        mSystem->RecordSent(false, bytes);
        return S_OK;
    }
    ZEKRESULT SendLongMessage(std::span<const std::uint8_t> bytes) override
    {
        if (!mSystem->IsPresent(mInfo)) {
            return E_FAIL;
        }
        mSystem->RecordSent(true, bytes);
        return S_OK;
    }
    bool IsDevicePresent() override { return mSystem->IsPresent(mInfo); }
    const Platform::MidiDeviceInfo& Info() const override { return mInfo; }

private:
    std::shared_ptr<FakeMidiSystem> mSystem;
    const Platform::MidiDeviceInfo mInfo;
};

// Lists the same devices for input and output.
class FakeMidiBackend final : public Platform::DeviceBackend {
public:
    explicit FakeMidiBackend(std::shared_ptr<FakeMidiSystem> system) : mSystem(std::move(system)) {}

    // There is no USB side here: both listings succeed with nothing in them, and opening a HID
    // device fails.
    bool IsHidAvailable() override { return false; }
    ZEKRESULT EnumerateUsbDevices(std::vector<Platform::UsbInterfaceInfo>& devices) override
    {
        devices.clear();
        return S_OK;
    }
    ZEKRESULT EnumerateHidInterfaces(std::vector<Platform::UsbInterfaceInfo>& interfaces) override
    {
        interfaces.clear();
        return S_OK;
    }
    std::unique_ptr<Platform::HidDevice> OpenHidDevice(const std::string&, Platform::HidOpenFailure& why) override
    {
        why.result = E_FAIL;
        return nullptr;
    }

    std::vector<Platform::MidiDeviceInfo> ListMidiInputDevices() override { return mSystem->List(); }
    std::vector<Platform::MidiDeviceInfo> ListMidiOutputDevices() override { return mSystem->List(); }
    std::unique_ptr<Platform::MidiInputPort> OpenMidiInput(const Platform::MidiDeviceInfo& device,
                                                           Platform::MidiCaptureCallback callback) override
    {
        // The device may have been unplugged since it was listed; the caller then gets a null
        // pointer.
        if (!mSystem->IsPresent(device)) {
            return nullptr;
        }
        // The new input is registered at once but gets no messages until its Start has succeeded.
        return std::make_unique<FakeMidiSystem::Input>(mSystem, device, std::move(callback));
    }
    std::unique_ptr<Platform::MidiOutputPort> OpenMidiOutput(const Platform::MidiDeviceInfo& device) override
    {
        if (!mSystem->IsPresent(device)) {
            return nullptr;
        }
        return std::make_unique<FakeMidiOutput>(mSystem, device);
    }

private:
    // Shared with the test, which changes the devices and reads the sent messages through its own
    // pointer.
    std::shared_ptr<FakeMidiSystem> mSystem;
};

} // namespace ZEK::Testing
