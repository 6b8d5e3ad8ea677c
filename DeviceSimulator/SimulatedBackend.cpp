/*
 * Gives the platform layer a device backend whose USB, HID and MIDI answers come from one shared
 * SimulatedDevice. Listing and opening start from a snapshot of the device's presence, and an
 * opened handle keeps the generation number of that snapshot, so it does not carry over to a later
 * run of the device. HID reports pass straight through to the device. MIDI replies come back
 * another way: the device puts them into an Inbox with a due time, and a thread of the input port
 * hands them to the callback.
 */
#include "DeviceSimulator/SimulatedBackend.h"

#include "Platform/Devices/DeviceIds.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace ZEK::DeviceSimulator {
namespace {

using Platform::HidDevice;
using Platform::kHidInputReportSize;
using Platform::kHidOutputReportSize;
using Platform::kResultDeviceGone;
using Platform::MakeInterfacePath;
using Platform::MidiCaptureCallback;
using Platform::MidiDeviceInfo;
using Platform::MidiInputPort;
using Platform::MidiMessage;
using Platform::MidiOutputPort;
using Platform::UsbInterfaceInfo;

constexpr const char* kUsbLocation = "simulated/usb";
// Listing and opening build the path from this same text, so a listed path compares equal in
// OpenHidDevice while the ids are unchanged.
constexpr const char* kHidLocation = "simulated/hid";
// The sequencer address the simulated MIDI ports are listed with.
constexpr int kMidiClient = 1000;
constexpr int kMidiPort = 0;

// A handle on one run of the boot loader. It buffers nothing: mGeneration tells the device whose
// replies to hand out, and after a mode change reads end with kResultDeviceGone once the replies
// left for that run are taken.
class SimulatedHidDevice final : public HidDevice {
public:
    // node: the descriptor of the locked stand-in node, closed with the
    // device; -1 without one.
    SimulatedHidDevice(std::shared_ptr<SimulatedDevice> device, std::uint64_t generation, int node)
        : mDevice(std::move(device)), mGeneration(generation), mNode(node)
    {
    }
    ~SimulatedHidDevice() override
    {
        if (mNode >= 0) {
            ::close(mNode);
        }
    }

    ZEKRESULT WriteOutputReport(std::span<const std::uint8_t, kHidOutputReportSize> report, int) override
    {
        // The device has a single report without a number.
        if (report[0] != 0) {
            return E_FAIL;
        }
        // Drops the report number, so the device sees the packet from its first byte. The time-out
        // goes unused because the device takes the report at once.
        return mDevice->WriteReport(mGeneration, report.subspan<1>());
    }

    ZEKRESULT ReadInputReport(std::span<std::uint8_t, kHidInputReportSize> report, int timeoutMs) override
    {
        return mDevice->ReadReport(mGeneration, report, timeoutMs);
    }

    // The device calls turn without holding its lock, for slices of at most turnMs (but at least 1
    // ms is allowed); a false result ends the read with E_ABORT.
    ZEKRESULT ReadInputReportInTurns(std::span<std::uint8_t, kHidInputReportSize> report, int timeoutMs,
                                     const WaitTurn& turn, int turnMs) override
    {
        return mDevice->ReadReport(mGeneration, report, timeoutMs, turn, turnMs);
    }

private:
    const std::shared_ptr<SimulatedDevice> mDevice;
    const std::uint64_t mGeneration;
    const int mNode;
};

// Opens the stand-in node at path and takes its lock as the system's hidraw
// layer does: the descriptor, or -1 with why set. openError, when not 0, is
// the error the open fails with.
int OpenStandInNode(const std::string& path, int openError, Platform::HidOpenFailure& why)
{
    why.node = path;
    // When nothing is at the path, O_CREAT makes an ordinary file there. O_NOCTTY keeps a terminal
    // from becoming the process's controlling terminal. A configured openError skips the open, so
    // no file is created then.
    const int node = openError != 0 ? -1 : ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    if (node < 0) {
        why.error = openError != 0 ? openError : errno;
        why.result = Platform::ResultOfOpenError(why.error);
        return -1;
    }
    why.result = Platform::LockHidNode(node, &why.error);
    // The caller gets only -1 and has nothing to close, so a node that cannot be locked is closed
    // here.
    if (FAILED(why.result)) {
        ::close(node);
        return -1;
    }
    return node;
}

// The mode alone is not enough: a device that went through an update is in Normal again, but a
// port opened before it must still be told that its device is gone.
bool IsPresentIn(SimulatedDevice& device, std::uint64_t generation, DeviceMode mode)
{
    const auto presence = device.CurrentPresence();
    return presence.generation == generation && presence.mode == mode;
}

// Messages from the device wait here until they are due; a thread of the port
// hands them to the callback.
class Inbox final : public MidiListener {
public:
    // Runs on the thread that sent the MIDI request, so it only queues. Next looks just at the
    // front entry, so messages leave in the order they were delivered.
    void Deliver(std::vector<std::uint8_t> message, std::chrono::steady_clock::time_point due) override
    {
        std::lock_guard lock(mMutex);
        mQueue.emplace_back(due, std::move(message));
        mChanged.notify_all();
    }

    using Timed = std::pair<std::chrono::steady_clock::time_point, std::vector<std::uint8_t>>;

    // The next message, with the time it arrived, once it is due; nothing
    // once Close was called.
    std::optional<Timed> Next()
    {
        std::unique_lock lock(mMutex);
        for (;;) {
            // Looked at before the queue, so messages still waiting at Close are dropped and the
            // port's destructor does not wait for their due times.
            if (mClosed) {
                return std::nullopt;
            }
            if (!mQueue.empty() && mQueue.front().first <= std::chrono::steady_clock::now()) {
                auto message = std::move(mQueue.front());
                mQueue.pop_front();
                return message;
            }
            if (mQueue.empty()) {
                mChanged.wait(lock);
            } else {
                // Deliver and Close can end the wait early; the loop then judges the queue afresh,
                // which also covers spurious wake-ups.
                mChanged.wait_until(lock, mQueue.front().first);
            }
        }
    }

    void Close()
    {
        // Setting the flag under the mutex keeps it from slipping in between Next's check and its
        // wait, which would leave the thread asleep.
        std::lock_guard lock(mMutex);
        mClosed = true;
        mChanged.notify_all();
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<Timed> mQueue;
    bool mClosed = false;
};

// The input port of one run in normal operation. Its thread lives from construction to
// destruction; Start and Stop only open and close the way to the callback.
class SimulatedMidiInput final : public MidiInputPort {
public:
    SimulatedMidiInput(std::shared_ptr<SimulatedDevice> device, std::uint64_t generation, MidiDeviceInfo info,
                       MidiCaptureCallback callback)
        : mDevice(std::move(device)), mGeneration(generation), mInfo(std::move(info)), mCallback(std::move(callback)),
          mInbox(std::make_shared<Inbox>())
    {
        mDevice->AddMidiListener(mGeneration, mInbox);
        // Started last, when the members Capture uses are ready. Until Start is called, the thread
        // drops what it takes from the inbox.
        mThread = std::thread([this] { Capture(); });
    }

    ~SimulatedMidiInput() override
    {
        // The order matters: Stop waits for a running callback, Close makes Next return nothing,
        // and only then can join come to an end.
        Stop();
        mInbox->Close();
        mThread.join();
    }

    bool Start() override
    {
        // Capture reads mStartTime under this mutex. If the device is gone, the port is still
        // marked as started, but the result is false.
        std::lock_guard lock(mDeliverMutex);
        mStartTime = std::chrono::steady_clock::now();
        mStarted = true;
        return IsDevicePresent();
    }

    void Stop() override
    {
        // Cleared before the lock is taken, hence atomic: a message that has not yet passed the
        // check in Capture is dropped.
        mStarted = false;
        // Once the lock is had, no callback is running.
        if (std::this_thread::get_id() != mThread.get_id()) {
            // A callback may call Stop itself. Its thread already holds this mutex in Capture and
            // must not lock it a second time.
            std::lock_guard lock(mDeliverMutex);
        }
    }

    bool IsDevicePresent() override { return IsPresentIn(*mDevice, mGeneration, DeviceMode::Normal); }

    const MidiDeviceInfo& Info() const override { return mInfo; }

private:
    // Runs until the inbox is closed. The mutex is held during the callback, which is how Stop can
    // wait for it; a callback must therefore not call Start, which locks the same mutex.
    void Capture()
    {
        while (auto next = mInbox->Next()) {
            std::lock_guard lock(mDeliverMutex);
            // What arrived before capture was started is dropped.
            if (!mStarted || next->first < mStartTime || !mCallback) {
                continue;
            }
            MidiMessage message;
            message.bytes = std::move(next->second);
            // Counts from Start to the due time, not to the moment the thread woke: a start at
            // 1000 ms and a message due at 1250 give 250.
            message.timeStampMs = static_cast<std::uint32_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(next->first - mStartTime).count());
            mCallback(message);
        }
    }

    const std::shared_ptr<SimulatedDevice> mDevice;
    const std::uint64_t mGeneration;
    const MidiDeviceInfo mInfo;
    const MidiCaptureCallback mCallback;
    // Shared because the device keeps a weak pointer and locks it for a delivery: a Deliver under
    // way keeps the inbox alive even if the port is destroyed meanwhile.
    const std::shared_ptr<Inbox> mInbox;
    std::mutex mDeliverMutex;
    std::atomic<bool> mStarted{false};
    std::chrono::steady_clock::time_point mStartTime;
    std::thread mThread;
};

class SimulatedMidiOutput final : public MidiOutputPort {
public:
    SimulatedMidiOutput(std::shared_ptr<SimulatedDevice> device, std::uint64_t generation, MidiDeviceInfo info)
        : mDevice(std::move(device)), mGeneration(generation), mInfo(std::move(info))
    {
    }

    ZEKRESULT SendShortMessage(std::span<const std::uint8_t> bytes) override
    {
        // Three bytes is the longest MIDI message outside system exclusive.
        if (bytes.empty() || bytes.size() > 3) {
            return E_INVALIDARG;
        }
        return mDevice->ReceiveMidi(mGeneration, bytes);
    }

    // The answer to an identity request arrives at the input ports, not here. Other bytes are
    // accepted by the device without effect.
    ZEKRESULT SendLongMessage(std::span<const std::uint8_t> bytes) override
    {
        if (bytes.empty()) {
            return E_INVALIDARG;
        }
        return mDevice->ReceiveMidi(mGeneration, bytes);
    }

    bool IsDevicePresent() override { return IsPresentIn(*mDevice, mGeneration, DeviceMode::Normal); }

    const MidiDeviceInfo& Info() const override { return mInfo; }

private:
    const std::shared_ptr<SimulatedDevice> mDevice;
    const std::uint64_t mGeneration;
    const MidiDeviceInfo mInfo;
};

class SimulatedBackend final : public Platform::DeviceBackend {
public:
    explicit SimulatedBackend(std::shared_ptr<SimulatedDevice> device) : mDevice(std::move(device)) {}

    bool IsHidAvailable() override { return true; }

    ZEKRESULT EnumerateUsbDevices(std::vector<UsbInterfaceInfo>& devices) override
    {
        devices.clear();
        const auto presence = Presence();
        if (presence.mode != DeviceMode::Absent) {
            // The ids follow the current mode, so the boot loader can show up as a different
            // product than normal operation does.
            devices.push_back({MakeInterfacePath("usb", presence.vendorId, presence.productId, kUsbLocation),
                               presence.vendorId, presence.productId});
        }
        return S_OK;
    }

    ZEKRESULT EnumerateHidInterfaces(std::vector<UsbInterfaceInfo>& interfaces) override
    {
        interfaces.clear();
        const auto presence = Presence();
        if (presence.mode == DeviceMode::Update) {
            interfaces.push_back({MakeInterfacePath("hid", presence.vendorId, presence.productId, kHidLocation),
                                  presence.vendorId, presence.productId});
        }
        return S_OK;
    }

    std::unique_ptr<HidDevice> OpenHidDevice(const std::string& path, Platform::HidOpenFailure& why) override
    {
        why = Platform::HidOpenFailure();
        const auto presence = Presence();
        // A path that does not fit the present mode and ids gives null with why in its default
        // state, unlike a node that fails to open, whose path is then in why.
        if (presence.mode != DeviceMode::Update ||
            path != MakeInterfacePath("hid", presence.vendorId, presence.productId, kHidLocation)) {
            return nullptr;
        }
        int node = -1;
        if (!mDevice->Config().node.empty()) {
            node = OpenStandInNode(mDevice->Config().node, mDevice->Config().nodeOpenError, why);
            if (node < 0) {
                return nullptr;
            }
        }
        // OpenStandInNode has put the node's path into why; success is reported without it.
        why = Platform::HidOpenFailure{S_OK, {}, 0};
        return std::make_unique<SimulatedHidDevice>(mDevice, presence.generation, node);
    }

    std::vector<MidiDeviceInfo> ListMidiInputDevices() override { return MidiDevices(); }
    std::vector<MidiDeviceInfo> ListMidiOutputDevices() override { return MidiDevices(); }

    std::unique_ptr<MidiInputPort> OpenMidiInput(const MidiDeviceInfo& device, MidiCaptureCallback callback) override
    {
        const auto presence = Presence();
        // The same snapshot serves the check and the new port. If the mode changes in between, a
        // port is still returned, but its IsDevicePresent is false.
        if (!IsOurs(device, presence)) {
            return nullptr;
        }
        return std::make_unique<SimulatedMidiInput>(mDevice, presence.generation, MidiInfo(presence),
                                                    std::move(callback));
    }

    std::unique_ptr<MidiOutputPort> OpenMidiOutput(const MidiDeviceInfo& device) override
    {
        const auto presence = Presence();
        if (!IsOurs(device, presence)) {
            return nullptr;
        }
        return std::make_unique<SimulatedMidiOutput>(mDevice, presence.generation, MidiInfo(presence));
    }

private:
    // Stands in for direct calls because mDevice may be null; a default Presence is used then.
    SimulatedDevice::Presence Presence() const
    {
        return mDevice ? mDevice->CurrentPresence() : SimulatedDevice::Presence{};
    }

    static MidiDeviceInfo MidiInfo(const SimulatedDevice::Presence& presence)
    {
        MidiDeviceInfo info;
        info.name = Platform::kDeviceMidiName;
        info.client = kMidiClient;
        info.port = kMidiPort;
        info.vendorId = presence.vendorId;
        info.productId = presence.productId;
        return info;
    }

    std::vector<MidiDeviceInfo> MidiDevices() const
    {
        const auto presence = Presence();
        if (presence.mode != DeviceMode::Normal) {
            return {};
        }
        return {MidiInfo(presence)};
    }

    // Only the address is compared, not the name or ids, so an entry listed before a restart still
    // opens a port on the present run.
    static bool IsOurs(const MidiDeviceInfo& device, const SimulatedDevice::Presence& presence)
    {
        return presence.mode == DeviceMode::Normal && device.client == kMidiClient && device.port == kMidiPort;
    }

    const std::shared_ptr<SimulatedDevice> mDevice;
};

} // namespace

std::shared_ptr<Platform::DeviceBackend> CreateSimulatedDeviceBackend(std::shared_ptr<SimulatedDevice> device)
{
    return std::make_shared<SimulatedBackend>(std::move(device));
}

SimulatedDeviceChoice InstallSimulatedDeviceFromEnvironment()
{
    SimulatedDeviceChoice choice;
    const char* value = std::getenv(kSimulatedDeviceVariable);
    if (value == nullptr) {
        return choice;
    }
    // Set before the value is parsed, because a bad value replaces the backend too.
    choice.installed = true;
    SimulatorConfig config;
    if (ParseSimulatorConfig(value, config, choice.error)) {
        choice.device = std::make_shared<SimulatedDevice>(std::move(config));
    } else {
        std::fprintf(stderr, "%s: %s; no device is simulated, and the system's devices are not looked at either\n",
                     kSimulatedDeviceVariable, choice.error.c_str());
    }
    // The backend and choice.device share one object, so the caller can watch the same device the
    // program talks to. After a bad value both are without one.
    Platform::SetDeviceBackend(CreateSimulatedDeviceBackend(choice.device));
    return choice;
}

} // namespace ZEK::DeviceSimulator
