/*
 * Plays a device that moves between absent, boot loader and normal operation, and answers upload
 * packets and MIDI identity requests. It has no thread of its own: Refresh, called under mMutex by
 * the calls that depend on the mode, carries out steps whose time has come or whose file exists. A
 * mode change raises mGeneration, and callers pass the generation they opened, so handles from an
 * earlier run are turned away. WriteReport runs a command and queues its reply with a due time,
 * and ReadReport waits for that time. Data blocks and finish need an accepted start first.
 */
#include "DeviceSimulator/SimulatedDevice.h"

#include "Platform/Devices/UsbHid.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace ZEK::DeviceSimulator {
namespace {

std::chrono::milliseconds Ms(std::uint32_t ms)
{
    return std::chrono::milliseconds(ms);
}

// Whether the file a step of the device waits for exists; never for no name.
bool Exists(const std::string& path)
{
    // With an error code the call does not throw for a path that cannot be examined; it counts as
    // missing.
    std::error_code ignored;
    return !path.empty() && std::filesystem::exists(path, ignored);
}

// Whether the file of a step that can be taken again exists; it is removed,
// so that the next time the step is taken once the file is made again.
bool TakeStep(const std::string& path)
{
    // remove returns true only when it deleted something, so one file triggers one step.
    std::error_code ignored;
    return !path.empty() && std::filesystem::remove(path, ignored);
}

Packet Reply(std::uint8_t command, std::uint8_t offset)
{
    Packet reply{};
    reply[0] = kMagic;
    reply[1] = kReplyMark;
    // The cast keeps the sum in one byte: hex F0 plus 20 gives 10.
    reply[2] = static_cast<std::uint8_t>(command + offset);
    return reply;
}

Packet Refusal(std::uint8_t command)
{
    return Reply(command, kRefusalOffset);
}

// The size is compared first because the bytes are indexed after it. F0 7E 00 06 01 F7 and F0 7E
// 7F 06 01 F7 both match.
bool IsIdentityRequest(std::span<const std::uint8_t> message)
{
    // Any device id is answered, 7F (all devices) among them.
    return message.size() == kIdentityRequest.size() && message[0] == 0xF0 && message[1] == 0x7E &&
           message[3] == 0x06 && message[4] == 0x01 && message[5] == 0xF7;
}

} // namespace

// mCreated is the zero point for switchToUpdateAfterMs. The other members read mConfig, as config
// has been moved from, so mConfig must be initialised before them.
SimulatedDevice::SimulatedDevice(SimulatorConfig config)
    : mConfig(std::move(config)), mCreated(Clock::now()), mMode(mConfig.mode), mVersionMajor(mConfig.versionMajor),
      mVersionMinor(mConfig.versionMinor)
{
}

// Not a plain getter: the call can itself carry out a due switch, leave or restart and so raise
// the generation it returns.
SimulatedDevice::Presence SimulatedDevice::CurrentPresence()
{
    std::lock_guard lock(mMutex);
    Refresh(Clock::now());
    Presence presence;
    presence.mode = mMode;
    presence.generation = mGeneration;
    if (mMode != DeviceMode::Absent) {
        presence.vendorId = mConfig.vendorId;
        presence.productId = mMode == DeviceMode::Update ? mConfig.bootProductId : mConfig.productId;
    }
    return presence;
}

void SimulatedDevice::SwitchToUpdateMode()
{
    std::lock_guard lock(mMutex);
    Refresh(Clock::now());
    // Set even if the boot loader already runs, which cancels a timed switch still to come.
    mSwitched = true;
    if (mMode != DeviceMode::Update && !mVanished) {
        ForgetRestart();
        SetMode(DeviceMode::Update);
    }
}

// The caller holds mMutex. One call can take several steps: with the leave at 1000 ms and the
// restart at 1500, a first call at 2000 goes to Absent and then Normal, raising the generation by
// two.
void SimulatedDevice::Refresh(Clock::time_point now)
{
    // The timed switch happens once; the person switches the device again
    // each time its file is made.
    const bool timedSwitch =
        !mSwitched && mConfig.switchToUpdateAfterMs && now >= mCreated + Ms(*mConfig.switchToUpdateAfterMs);
    // The file is used up even when the device is already in update mode or has vanished.
    if (timedSwitch || TakeStep(mConfig.switchToUpdateOn)) {
        mSwitched = true;
        if (mMode != DeviceMode::Update && !mVanished) {
            // A switch between finish and restart replaces the restart, so the old version numbers
            // stay.
            ForgetRestart();
            SetMode(DeviceMode::Update);
        }
    }
    if (mLeaveAt && now >= *mLeaveAt) {
        mLeaveAt.reset();
        SetMode(DeviceMode::Absent);
    }
    // The restart follows the leave, also when its file came first.
    const bool restart =
        mRestartAt ? now >= *mRestartAt : mRestartOnFile && !mLeaveAt && TakeStep(mConfig.restartAfterFinishOn);
    if (restart) {
        ForgetRestart();
        mVersionMajor = mConfig.newVersionMajor;
        mVersionMinor = mConfig.newVersionMinor;
        SetMode(DeviceMode::Normal);
    }
}

void SimulatedDevice::ForgetRestart()
{
    mLeaveAt.reset();
    mRestartAt.reset();
    mRestartOnFile = false;
}

// Replies queued for the earlier generation are kept for its reader, and so is the stored image.
// Clearing mStarted makes the new run need its own start.
void SimulatedDevice::SetMode(DeviceMode mode)
{
    mMode = mode;
    ++mGeneration;
    mStarted = false;
    mChanged.notify_all();
}

// Lets ReadReport wake for the earliest timed step. Steps that wait for a file have no time and
// are found by the next Refresh.
std::optional<SimulatedDevice::Clock::time_point> SimulatedDevice::NextChange() const
{
    std::optional<Clock::time_point> next;
    const auto consider = [&next](Clock::time_point t) {
        if (!next || t < *next) {
            next = t;
        }
    };
    if (!mSwitched && mConfig.switchToUpdateAfterMs) {
        consider(mCreated + Ms(*mConfig.switchToUpdateAfterMs));
    }
    if (mLeaveAt) {
        consider(*mLeaveAt);
    }
    if (mRestartAt) {
        consider(*mRestartAt);
    }
    return next;
}

ZEKRESULT SimulatedDevice::WriteReport(std::uint64_t generation, std::span<const std::uint8_t, kReportSize> report)
{
    std::lock_guard lock(mMutex);
    const auto now = Clock::now();
    Refresh(now);
    // Compared after Refresh, so a command that comes past the leave time is turned away even if
    // nobody looked at the device since.
    if (generation != mGeneration || mMode != DeviceMode::Update) {
        return Platform::kResultDeviceGone;
    }
    // Without a reply the write still succeeds; the host learns of it only through its read.
    const std::optional<Packet> reply = HandleCommand(report.data());
    if (reply) {
        const bool held = mStalled || (!mConfig.slowUntil.empty() && !Exists(mConfig.slowUntil));
        // Taking the larger value keeps a configured latency above kSlowReplyMs.
        const std::uint32_t latency = held ? std::max(mConfig.latencyMs, kSlowReplyMs) : mConfig.latencyMs;
        PendingReply pending{generation, now + Ms(latency), {}};
        std::copy(reply->begin(), reply->end(), pending.report.begin());
        // Replies leave in order, each at least its latency after its command.
        if (!mReplies.empty() && mReplies.back().due > pending.due) {
            // An earlier reply due at 3000 ms moves one worked out as 1210 to 3000. ReadReport
            // relies on this order, as it looks only at the front.
            pending.due = mReplies.back().due;
        }
        // A refused finish carries the other offset and plans no restart. pending.due is final by
        // now, so the device does not leave before its reply is due.
        if (reply->at(2) == kCommandFinish + kReplyOffset) {
            Finish(pending.due);
        }
        mReplies.push_back(pending);
    }
    mChanged.notify_all();
    return S_OK;
}

ZEKRESULT SimulatedDevice::ReadReport(std::uint64_t generation, std::span<std::uint8_t, kReportSize> report,
                                      int timeoutMs, const std::function<bool(int)>& turn, int turnMs)
{
    std::unique_lock lock(mMutex);
    // A negative time-out counts as zero: a due reply is returned, otherwise the read ends without
    // waiting, unless delivery is held.
    auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    // Waits until wake: on the condition, or in the caller's turn without
    // the lock. False when the turn ends the wait.
    const auto waitUntil = [&](Clock::time_point wake) {
        if (!turn) {
            mChanged.wait_until(lock, wake);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count();
        // With turnMs 20, 500 ms left give a turn of 20 and 7 left give 7.
        const int slice = static_cast<int>(std::clamp<long long>(left, 0, std::max(turnMs, 1)));
        // Anything can change while the lock is released, so the loop reads the time, mode and
        // queue again after each wait.
        lock.unlock();
        const bool goOn = turn(slice);
        lock.lock();
        return goOn;
    };
    for (;;) {
        const auto now = Clock::now();
        Refresh(now);
        if (!mConfig.holdUntil.empty() && !Exists(mConfig.holdUntil)) {
            // Held: nothing is delivered, and the time-out runs only from
            // the release on.
            deadline = now + std::chrono::milliseconds(std::max(timeoutMs, 0));
            // A file cannot signal the condition, so it is looked for at intervals.
            if (!waitUntil(now + Ms(kHoldLookMs))) {
                return E_ABORT;
            }
            continue;
        }
        // Replies nobody fetched from earlier runs would otherwise stay at the front and block
        // this reader.
        while (!mReplies.empty() && mReplies.front().generation < generation) {
            mReplies.pop_front();
        }
        const bool pending = !mReplies.empty() && mReplies.front().generation == generation;
        if (pending && mReplies.front().due <= now) {
            std::copy(mReplies.front().report.begin(), mReplies.front().report.end(), report.begin());
            mReplies.pop_front();
            return S_OK;
        }
        // Tested after the queue: the device leaves at the very time its finish reply is due, and
        // that reply must still be delivered.
        if (!pending && (generation != mGeneration || mMode != DeviceMode::Update)) {
            return Platform::kResultDeviceGone;
        }
        if (now >= deadline) {
            return Platform::kResultTimedOut;
        }
        auto wake = deadline;
        if (pending) {
            wake = std::min(wake, mReplies.front().due);
        }
        // Waking for a planned mode change lets kResultDeviceGone be returned when the device
        // leaves, not only at the deadline.
        if (const auto change = NextChange()) {
            wake = std::min(wake, *change);
        }
        if (!waitUntil(wake)) {
            return E_ABORT;
        }
    }
}

// The caller holds mMutex. No value means silence, whereas a refusal is a reply of its own.
std::optional<Packet> SimulatedDevice::HandleCommand(const std::uint8_t* packet)
{
    // A packet without the command mark is not meant for the boot loader.
    if (packet[0] != kMagic || packet[1] != kCommandMark) {
        return std::nullopt;
    }
    const std::uint8_t command = packet[2];
    switch (command) {
    case kCommandQuery: {
        ++mCounters.queries;
        Packet reply = Reply(command, kReplyOffset);
        reply[4] = kBootLoaderVersionHigh;
        reply[6] = kBootLoaderVersionLow;
        return reply;
    }
    case kCommandStart:
        // Only one start is refused. It leaves mStarted and the stored blocks as they were, and
        // the next start is accepted.
        if (mConfig.fault == FaultKind::NakStart && !mFaultDone) {
            mFaultDone = true;
            ++mCounters.refusals;
            return Refusal(command);
        }
        ++mCounters.starts;
        mStarted = true;
        mImage.Clear();
        return Reply(command, kReplyOffset);
    case kCommandDataBlock:
        return HandleDataBlock(packet);
    case kCommandFinish:
        if (!mStarted) {
            ++mCounters.refusals;
            return Refusal(command);
        }
        // The restart is not planned here, because the due time of the reply is only known in
        // WriteReport.
        ++mCounters.finishes;
        return Reply(command, kReplyOffset);
    default:
        ++mCounters.refusals;
        return Refusal(command);
    }
}

std::optional<Packet> SimulatedDevice::HandleDataBlock(const std::uint8_t* packet)
{
    // Big-endian: the bytes 00 01 02 00 give 66048. Widening first keeps the top byte from being
    // shifted into the sign of an int.
    const std::uint32_t offset = (std::uint32_t{packet[kBlockOffsetAt]} << 24) |
                                 (std::uint32_t{packet[kBlockOffsetAt + 1]} << 16) |
                                 (std::uint32_t{packet[kBlockOffsetAt + 2]} << 8) | packet[kBlockOffsetAt + 3];
    const std::uint32_t index = offset / kBlockSize;

    // The fault goes off once, by position alone and before the block is checked. NakStart belongs
    // to the start command.
    const bool faultHere = mConfig.fault != FaultKind::None && mConfig.fault != FaultKind::NakStart && !mFaultDone &&
                           index == mConfig.faultBlock;
    if (faultHere) {
        mFaultDone = true;
        switch (mConfig.fault) {
        case FaultKind::Timeout:
            // The block is neither stored nor counted, so it has to be sent again.
            return std::nullopt;
        case FaultKind::Garble: {
            Packet reply = Reply(kCommandDataBlock, kReplyOffset);
            // Flips every bit of the reply code, for example hex 43 to BC. The block is not
            // stored.
            reply[2] = static_cast<std::uint8_t>(~reply[2]);
            return reply;
        }
        case FaultKind::Vanish:
            mVanished = true;
            // A planned restart would bring the device back; mVanished blocks later switches as
            // well.
            ForgetRestart();
            SetMode(DeviceMode::Absent);
            return std::nullopt;
        case FaultKind::Stall:
            // The block is taken; its reply and every later one are slow.
            mStalled = true;
            break;
        default:
            break;
        }
    }

    const std::uint32_t number = (std::uint32_t{packet[kBlockNumberAt]} << 8) | packet[kBlockNumberAt + 1];
    std::array<std::uint8_t, kBlockSize> data;
    std::copy_n(packet + kBlockDataAt, kBlockSize, data.begin());
    const std::uint16_t sum = static_cast<std::uint16_t>((packet[kBlockSumAt] << 8) | packet[kBlockSumAt + 1]);
    // The block number wraps at 64, so block 70 must carry 6. A refused block changes nothing but
    // the counter and can be sent again.
    if (!mStarted || offset % kBlockSize != 0 || number != index % 64 || sum != BlockSum(data)) {
        ++mCounters.refusals;
        return Refusal(kCommandDataBlock);
    }
    // A repeated block counts again here, but only once in mImage.GetCount.
    ++mCounters.blocks;
    mImage.Put(offset, data);
    // Written before the reply is queued, so whoever sees the reply finds the new count.
    WriteProgressFile();
    return Reply(kCommandDataBlock, kReplyOffset);
}

void SimulatedDevice::Finish(Clock::time_point replyDue)
{
    WriteImageFile();
    // The finish reply goes out, then the boot loader leaves and the device
    // restarts into its new firmware.
    mLeaveAt = replyDue;
    // With a reply due at 1000 ms and 300 configured, the device is absent from 1000 to 1300.
    if (mConfig.restartAfterFinishOn.empty()) {
        mRestartAt = replyDue + Ms(mConfig.restartAfterFinishMs);
    } else {
        mRestartOnFile = true;
    }
}

void SimulatedDevice::WriteImageFile() const
{
    if (mConfig.imageOut.empty()) {
        return;
    }
    std::ofstream file(mConfig.imageOut, std::ios::binary | std::ios::trunc);
    const std::vector<std::uint8_t> image = mImage.ReadAll();
    file.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    // Closing flushes, so a late write error shows in the state tested next, as a failed open
    // does.
    file.close();
    if (!file) {
        std::fprintf(stderr, "device simulator: cannot write the received image to \"%s\"\n", mConfig.imageOut.c_str());
    }
}

void SimulatedDevice::WriteProgressFile() const
{
    if (mConfig.progressOut.empty()) {
        return;
    }
    std::ofstream file(mConfig.progressOut, std::ios::trunc);
    file << mImage.GetCount() << '\n';
}

ZEKRESULT SimulatedDevice::ReceiveMidi(std::uint64_t generation, std::span<const std::uint8_t> message)
{
    std::vector<std::shared_ptr<MidiListener>> listeners;
    std::vector<std::uint8_t> reply;
    Clock::time_point due;
    {
        std::lock_guard lock(mMutex);
        const auto now = Clock::now();
        Refresh(now);
        if (generation != mGeneration || mMode != DeviceMode::Normal) {
            return Platform::kResultDeviceGone;
        }
        // S_OK for other messages says only that the device was there to take them.
        if (!IsIdentityRequest(message)) {
            return S_OK;
        }
        ++mCounters.identityRequests;
        const auto identity = MakeIdentityReply(mVersionMajor, mVersionMinor);
        reply.assign(identity.begin(), identity.end());
        due = now + Ms(mConfig.latencyMs);
        // Prunes and collects in one pass: entries of closed ports or earlier runs go, and lock()
        // yields an owner that keeps each listener alive until its delivery below.
        std::erase_if(mMidiListeners, [&](const auto& entry) {
            auto listener = entry.second.lock();
            if (!listener || entry.first != mGeneration) {
                return true;
            }
            listeners.push_back(std::move(listener));
            return false;
        });
    }
    // Listeners take their own locks; the device's is not held meanwhile.
    for (const auto& listener : listeners) {
        // Nothing sleeps here; the listener gets the due time and holds the reply back itself.
        listener->Deliver(reply, due);
    }
    return S_OK;
}

// The generation is not compared here. An outdated entry gets nothing and is removed at the next
// identity request.
void SimulatedDevice::AddMidiListener(std::uint64_t generation, std::weak_ptr<MidiListener> listener)
{
    std::lock_guard lock(mMutex);
    mMidiListeners.emplace_back(generation, std::move(listener));
}

// Needs no Refresh, as the image does not depend on the mode; it stays readable after the restart
// until a start is accepted.
std::vector<std::uint8_t> SimulatedDevice::ReceivedImage() const
{
    std::lock_guard lock(mMutex);
    return mImage.ReadAll();
}

SimulatedDevice::Counters SimulatedDevice::GetCounters() const
{
    std::lock_guard lock(mMutex);
    return mCounters;
}

std::pair<std::uint8_t, std::uint8_t> SimulatedDevice::CurrentVersion()
{
    std::lock_guard lock(mMutex);
    // Carries out a due restart first, so that its new version is returned.
    Refresh(Clock::now());
    return {mVersionMajor, mVersionMinor};
}

} // namespace ZEK::DeviceSimulator
