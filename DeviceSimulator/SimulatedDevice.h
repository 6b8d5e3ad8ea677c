// A model of the device. In normal mode it is a USB device with a MIDI input
// and output that answers the identity request; in its boot loader it is a
// USB device with a HID interface that answers the update protocol and keeps
// the image it receives. Its changes (the person switching it into its boot
// loader, the restart after an update) happen on the clock, measured from the
// device's creation, or each time a file a test creates exists (the device
// removes it); both are looked at whenever the device is used. Safe to use
// from several threads.
//
// Every appearance of the device (each change of mode) has a new generation
// number; an open HID interface or MIDI port belongs to one generation and
// fails once the device has left it.
#pragma once

#include "DeviceSimulator/FlashStore.h"
#include "DeviceSimulator/SimulatorConfig.h"
#include "DeviceSimulator/UpdateProtocol.h"
#include "ZEKFramework/ObjectBase/Result.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace ZEK::DeviceSimulator {

// Takes what the device sends on its MIDI output, each message with the time
// it reaches the other side.
class MidiListener {
public:
    virtual ~MidiListener() = default;
    virtual void Deliver(std::vector<std::uint8_t> message, std::chrono::steady_clock::time_point due) = 0;
};

class SimulatedDevice {
public:
    using Clock = std::chrono::steady_clock;

    struct Presence {
        DeviceMode mode = DeviceMode::Absent;
        std::uint64_t generation = 0;
        std::uint16_t vendorId = 0;
        // The product identifier shown in this mode (the boot loader's in update mode).
        std::uint16_t productId = 0;
    };

    struct Counters {
        std::uint32_t queries = 0;
        std::uint32_t starts = 0;
        std::uint32_t blocks = 0; // data blocks accepted
        std::uint32_t finishes = 0;
        std::uint32_t refusals = 0; // commands answered with a refusal
        std::uint32_t identityRequests = 0;
    };

    explicit SimulatedDevice(SimulatorConfig config);
    SimulatedDevice(const SimulatedDevice&) = delete;
    SimulatedDevice& operator=(const SimulatedDevice&) = delete;

    const SimulatorConfig& Config() const { return mConfig; }

    // How the device shows itself now.
    Presence CurrentPresence();

    // The person puts the device into its boot loader now (as
    // switch-to-update-after and -on do); nothing when it is there already.
    void SwitchToUpdateMode();

    // HID side. One output report without its report id (the command packet
    // in its first 32 bytes). S_OK; Platform::kResultDeviceGone when the
    // boot loader of that generation is not running.
    ZEKRESULT WriteReport(std::uint64_t generation, std::span<const std::uint8_t, kReportSize> report);

    // Waits at most timeoutMs for the next reply (while the replies are held,
    // until they are released, and timeoutMs from then): S_OK with a 64-byte
    // input report, Platform::kResultTimedOut, or Platform::kResultDeviceGone
    // once that generation has ended and its replies are read.
    // With turn, the waiting is spent in its turns of at most turnMs, the
    // device's lock not held meanwhile; E_ABORT when turn says not to wait on.
    ZEKRESULT ReadReport(std::uint64_t generation, std::span<std::uint8_t, kReportSize> report, int timeoutMs,
                         const std::function<bool(int)>& turn = nullptr, int turnMs = 0);

    // MIDI side: one message from the host to the device in normal mode. S_OK;
    // Platform::kResultDeviceGone when the device of that generation is not in
    // normal mode.
    ZEKRESULT ReceiveMidi(std::uint64_t generation, std::span<const std::uint8_t> message);

    // Registers a receiver of the device's MIDI output for one generation.
    void AddMidiListener(std::uint64_t generation, std::weak_ptr<MidiListener> listener);

    // The blocks received since the last start, in offset order.
    std::vector<std::uint8_t> ReceivedImage() const;
    Counters GetCounters() const;
    // The version reported in normal mode.
    std::pair<std::uint8_t, std::uint8_t> CurrentVersion();

private:
    struct PendingReply {
        std::uint64_t generation;
        Clock::time_point due;
        std::array<std::uint8_t, kReportSize> report;
    };

    void Refresh(Clock::time_point now);
    void SetMode(DeviceMode mode);
    // Drops the leave and restart an earlier finish command set off.
    void ForgetRestart();
    std::optional<Clock::time_point> NextChange() const;
    // The reply to one command packet, if the device answers at all.
    std::optional<Packet> HandleCommand(const std::uint8_t* packet);
    std::optional<Packet> HandleDataBlock(const std::uint8_t* packet);
    void Finish(Clock::time_point replyDue);
    void WriteImageFile() const;
    // The number of blocks received so far, to the progress file if set.
    void WriteProgressFile() const;

    const SimulatorConfig mConfig;
    const Clock::time_point mCreated;

    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    DeviceMode mMode;
    std::uint64_t mGeneration = 1;
    std::uint8_t mVersionMajor;
    std::uint8_t mVersionMinor;
    bool mSwitched = false;
    bool mVanished = false;
    std::optional<Clock::time_point> mLeaveAt;
    std::optional<Clock::time_point> mRestartAt;
    // The restart waits for restart-after-finish-on's file.
    bool mRestartOnFile = false;

    bool mStarted = false;
    bool mFaultDone = false;
    // A stall fault has begun: every reply is slow from then on.
    bool mStalled = false;
    FlashStore mImage;
    std::deque<PendingReply> mReplies;
    Counters mCounters;

    std::vector<std::pair<std::uint64_t, std::weak_ptr<MidiListener>>> mMidiListeners;
};

} // namespace ZEK::DeviceSimulator
