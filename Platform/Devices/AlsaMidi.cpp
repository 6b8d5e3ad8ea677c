// MIDI over the ALSA sequencer. Each open port has a sequencer client of its
// own with one port subscribed to (or from) the device's port. Without a
// sequencer (no sound devices) nothing is listed and nothing opens.
#include "Platform/Devices/SystemDevices.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace ZEK::Platform::SystemDevices {
namespace {

constexpr const char* kClientName = "Firmware Updater";

// Has the parameters libasound expects of an error handler and drops them all.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// libasound prints its errors on standard error unless told otherwise; a
// machine without a sequencer would print one line per attempt.
void SilenceAlsaErrors()
{
    static std::once_flag once;
    // The handler is process-wide state in libasound, so it is set once, however many threads open
    // sequencers at the same time.
    std::call_once(once, [] { snd_lib_error_set_handler(&IgnoreAlsaError); });
}

struct SequencerDeleter {
    void operator()(snd_seq_t* seq) const { snd_seq_close(seq); }
};
using SequencerPtr = std::unique_ptr<snd_seq_t, SequencerDeleter>;

// Opens a new sequencer client, owned by the returned pointer. Null means the sequencer could not
// be opened; callers turn that into an empty list or a failed open.
SequencerPtr OpenSequencer(int streams)
{
    SilenceAlsaErrors();
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", streams, 0) < 0) {
        return nullptr;
    }
    snd_seq_set_client_name(seq, kClientName);
    return SequencerPtr(seq);
}

// Asks the sequencer about the address client:port; a negative answer means no such port. The
// caller must hold whichever mutex guards seq, since this takes none itself.
bool PortExists(snd_seq_t* seq, int client, int port)
{
    snd_seq_port_info_t* info = nullptr;
    if (snd_seq_port_info_malloc(&info) < 0) {
        return false;
    }
    const bool exists = snd_seq_get_any_port_info(seq, client, port, info) >= 0;
    snd_seq_port_info_free(info);
    return exists;
}

// Walks all clients and their ports through a temporary sequencer client, which closes on return.
// Failing to open it or to allocate an info block yields an empty list, not an error.
std::vector<MidiDeviceInfo> ListDevices(bool inputs)
{
    std::vector<MidiDeviceInfo> devices;
    SequencerPtr seq = OpenSequencer(SND_SEQ_OPEN_DUPLEX);
    if (!seq) {
        return devices;
    }
    snd_seq_client_info_t* client = nullptr;
    snd_seq_port_info_t* port = nullptr;
    if (snd_seq_client_info_malloc(&client) < 0) {
        return devices;
    }
    if (snd_seq_port_info_malloc(&port) < 0) {
        snd_seq_client_info_free(client);
        return devices;
    }
    // An input device is a port the program can read from, an output device
    // one it can write to.
    const unsigned wanted = inputs ? (SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ)
                                   : (SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
    // The listing is itself a sequencer client and would otherwise meet itself in the walk.
    const int self = snd_seq_client_id(seq.get());
    // The query calls look for the next number above the one stored, so -1 makes the walk start at
    // client 0; the port walk below starts the same way.
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq.get(), client) >= 0) {
        const int clientId = snd_seq_client_info_get_client(client);
        if (clientId == SND_SEQ_CLIENT_SYSTEM || clientId == self) {
            continue;
        }
        // Reset for each client, because UsbIdsOfSoundCard leaves them alone on failure. A client
        // without a sound card (card -1) thus reports 0 and 0 rather than the previous client's
        // identifiers.
        std::uint16_t vendorId = 0;
        std::uint16_t productId = 0;
        UsbIdsOfSoundCard(snd_seq_client_info_get_card(client), vendorId, productId);
        snd_seq_port_info_set_client(port, clientId);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq.get(), port) >= 0) {
            const unsigned caps = snd_seq_port_info_get_capability(port);
            // Both wanted bits must be set: a port with CAP_READ but not CAP_SUBS_READ could not
            // be subscribed to and is skipped. NO_EXPORT leaves out ports such as those the two
            // classes below create.
            if ((caps & wanted) != wanted || (caps & SND_SEQ_PORT_CAP_NO_EXPORT) != 0) {
                continue;
            }
            MidiDeviceInfo info;
            // The client's name is the device's own (for USB its product
            // name); port names add a port number.
            info.name = snd_seq_client_info_get_name(client);
            info.client = clientId;
            info.port = snd_seq_port_info_get_port(port);
            info.vendorId = vendorId;
            info.productId = productId;
            devices.push_back(std::move(info));
        }
    }
    snd_seq_port_info_free(port);
    snd_seq_client_info_free(client);
    return devices;
}

// Whole milliseconds on the steady clock, so setting the system time has no effect. The 32-bit
// result wraps to 0 after about 49.7 days.
std::uint32_t ElapsedMs(std::chrono::steady_clock::time_point since)
{
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count());
}

// A capture thread takes events from the sequencer and passes them through Handle to the callback.
// The thread runs from Open to the destructor; Start and Stop only switch delivery on and off.
// mSeqMutex and mDeliverMutex are never held together by the capture thread, so Start may take the
// first while holding the second.
class AlsaMidiInput final : public MidiInputPort {
public:
    AlsaMidiInput(const MidiDeviceInfo& device, MidiCaptureCallback callback)
        : mInfo(device), mCallback(std::move(callback))
    {
    }

    // Order matters: delivery stops, the thread is woken and joined, and only then are the eventfd
    // and decoder it uses released. Each step checks its member, so an object whose Open failed
    // halfway is cleaned up as well. The sequencer closes last, with the members.
    ~AlsaMidiInput() override
    {
        Stop();
        if (mThread.joinable()) {
            const std::uint64_t one = 1;
            // Makes the eventfd readable, which ends the endless poll in Capture.
            [[maybe_unused]] const ssize_t n = ::write(mWake, &one, sizeof one);
            mThread.join();
        }
        if (mWake >= 0) {
            ::close(mWake);
        }
        if (mDecoder != nullptr) {
            snd_midi_event_free(mDecoder);
        }
    }

    // Must succeed before any other method is used, since those rely on mSeq. The thread starts as
    // the last step, when everything it reads has been set up. Port capabilities are seen from the
    // other side: the device writes to this port, hence CAP_WRITE on an input.
    bool Open()
    {
        mSeq = OpenSequencer(SND_SEQ_OPEN_DUPLEX);
        if (!mSeq) {
            return false;
        }
        // Capture reads until nothing is left while holding mSeqMutex. A blocking read would sit
        // there with the lock and hold up IsDevicePresent.
        snd_seq_nonblock(mSeq.get(), 1);
        // Not exported: the program's own ports are no devices for others (or
        // for its own listings).
        mPort = snd_seq_create_simple_port(
            mSeq.get(), "Input", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (mPort < 0 || snd_seq_connect_from(mSeq.get(), mPort, mInfo.client, mInfo.port) < 0 ||
            snd_midi_event_new(16, &mDecoder) < 0) {
            return false;
        }
        // Makes the decoder write the status byte every time. With running status, a second 90 40
        // 7F after 90 3C 7F would come out as just 40 7F, which is no whole message for the
        // callback.
        snd_midi_event_no_status(mDecoder, 1);
        mWake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (mWake < 0) {
            return false;
        }
        mThread = std::thread([this] { Capture(); });
        return true;
    }

    // Resets the time base and any half-assembled system-exclusive message under the delivery
    // lock, so Handle sees either the old state or the new one. The callback runs with that lock
    // held and must not call this.
    bool Start() override
    {
        std::lock_guard lock(mDeliverMutex);
        mStartTime = std::chrono::steady_clock::now();
        mSysEx.clear();
        mStarted = true;
        return IsDevicePresent();
    }

    void Stop() override
    {
        // Cleared before the lock is taken: a Handle already past its check is waited for below,
        // and a later one sees false and drops its message.
        mStarted = false;
        // Once the lock is had, no callback is running; a callback stopping
        // its own port already holds it.
        if (std::this_thread::get_id() != mThread.get_id()) {
            // Taken and released at once; it serves only to wait for a running callback.
            std::lock_guard lock(mDeliverMutex);
        }
    }

    bool IsDevicePresent() override
    {
        std::lock_guard lock(mSeqMutex);
        return PortExists(mSeq.get(), mInfo.client, mInfo.port);
    }

    const MidiDeviceInfo& Info() const override { return mInfo; }

private:
    // Body of the capture thread: sleeps in poll until the sequencer has input or mWake is
    // signalled, then reads all pending events. It returns on a wake-up or on a poll error other
    // than EINTR.
    void Capture()
    {
        std::vector<pollfd> fds;
        {
            std::lock_guard lock(mSeqMutex);
            const int count = snd_seq_poll_descriptors_count(mSeq.get(), POLLIN);
            // One extra slot in front is for mWake; the sequencer's descriptors follow from index
            // 1.
            fds.resize(static_cast<std::size_t>(std::max(count, 0)) + 1);
            snd_seq_poll_descriptors(mSeq.get(), fds.data() + 1, static_cast<unsigned>(count), POLLIN);
        }
        fds[0] = pollfd{mWake, POLLIN, 0};
        for (;;) {
            // An interrupted poll need not update revents, so old flags are cleared lest one be
            // taken for a wake-up or for input.
            for (auto& fd : fds) {
                fd.revents = 0;
            }
            if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
                return;
            }
            if (fds[0].revents != 0) {
                return;
            }
            // Reads until an error or no event, because libasound may fetch several events at once
            // into its own buffer, and poll would not report those left there.
            for (;;) {
                std::vector<std::uint8_t> bytes;
                bool isSysEx = false;
                {
                    // The event lies in libasound's buffer, so its bytes are copied out under the
                    // lock. The lock is released before Handle, which lets the callback call
                    // IsDevicePresent.
                    std::lock_guard lock(mSeqMutex);
                    snd_seq_event_t* event = nullptr;
                    if (snd_seq_event_input(mSeq.get(), &event) < 0 || event == nullptr) {
                        break;
                    }
                    // System-exclusive data is taken straight from the event, at any length; only
                    // other events go through the decoder and the 16-byte buffer.
                    if (event->type == SND_SEQ_EVENT_SYSEX) {
                        const auto* data = static_cast<const std::uint8_t*>(event->data.ext.ptr);
                        bytes.assign(data, data + event->data.ext.len);
                        isSysEx = true;
                    } else {
                        unsigned char buffer[16];
                        const long n = snd_midi_event_decode(mDecoder, buffer, sizeof buffer, event);
                        // Events with no MIDI byte form, such as subscription notices, decode to
                        // an error and leave bytes empty, so nothing is delivered.
                        if (n > 0) {
                            bytes.assign(buffer, buffer + n);
                        }
                    }
                }
                if (!bytes.empty()) {
                    Handle(bytes, isSysEx);
                }
            }
        }
    }

    // A system-exclusive message may come in several events; it is handed on
    // whole once its F7 has arrived, and dropped when it grows too long.
    void Handle(const std::vector<std::uint8_t>& bytes, bool isSysEx)
    {
        // Held during the callback as well, which is what Stop relies on.
        std::lock_guard lock(mDeliverMutex);
        if (!mStarted) {
            mSysEx.clear();
            return;
        }
        MidiMessage message;
        if (!isSysEx) {
            message.bytes = bytes;
        } else {
            // For example, F0 01 02 followed by 03 F7 is delivered as F0 01 02 03 F7. A new F0
            // discards an unfinished message. Short messages arriving in between do not touch
            // mSysEx and are delivered at once.
            if (bytes.front() == 0xF0) {
                mSysEx.clear();
            } else if (mSysEx.empty()) {
                return; // a continuation without its start, or of a dropped message
            }
            // Exactly 65536 bytes still pass. Clearing mSysEx also makes the remaining pieces of
            // the dropped message fall under the continuation case above, until the next F0.
            if (mSysEx.size() + bytes.size() > kMaxMidiSysExSize) {
                mSysEx.clear();
                return;
            }
            mSysEx.insert(mSysEx.end(), bytes.begin(), bytes.end());
            if (bytes.back() != 0xF7) {
                return;
            }
            message.bytes = std::move(mSysEx);
            // A moved-from vector has no specified content; the continuation test needs it to be
            // empty.
            mSysEx.clear();
        }
        // Marks when the message was complete, not when its first piece came in.
        message.timeStampMs = ElapsedMs(mStartTime);
        if (mCallback) {
            mCallback(message);
        }
    }

    const MidiDeviceInfo mInfo;
    const MidiCaptureCallback mCallback;
    // Guards mSeq and mDecoder once the capture thread runs.
    std::mutex mSeqMutex;
    SequencerPtr mSeq;
    int mPort = -1;
    snd_midi_event_t* mDecoder = nullptr;
    // Eventfd used only to end the capture thread; -1 until Open creates it.
    int mWake = -1;
    std::thread mThread;

    // Guards mSysEx and mStartTime, and is held while the callback runs.
    std::mutex mDeliverMutex;
    // Atomic because Stop writes it without holding mDeliverMutex.
    std::atomic<bool> mStarted{false};
    std::chrono::steady_clock::time_point mStartTime;
    std::vector<std::uint8_t> mSysEx;
};

// Encodes bytes into sequencer events and sends them on the calling thread. mMutex serialises
// senders, so the encoder's state and the order of a message run are not mixed between threads.
class AlsaMidiOutput final : public MidiOutputPort {
public:
    explicit AlsaMidiOutput(const MidiDeviceInfo& device) : mInfo(device) {}

    ~AlsaMidiOutput() override
    {
        if (mEncoder != nullptr) {
            snd_midi_event_free(mEncoder);
        }
    }

    bool Open()
    {
        mSeq = OpenSequencer(SND_SEQ_OPEN_DUPLEX);
        if (!mSeq) {
            return false;
        }
        // The device reads from this port, hence CAP_READ on an output.
        mPort = snd_seq_create_simple_port(
            mSeq.get(), "Output", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_NO_EXPORT,
            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (mPort < 0 || snd_seq_connect_to(mSeq.get(), mPort, mInfo.client, mInfo.port) < 0 ||
            snd_midi_event_new(16, &mEncoder) < 0) {
            return false;
        }
        snd_midi_event_no_status(mEncoder, 1);
        return true;
    }

    ZEKRESULT SendShortMessage(std::span<const std::uint8_t> bytes) override
    {
        if (bytes.empty() || bytes.size() > 3) {
            return E_INVALIDARG;
        }
        std::lock_guard lock(mMutex);
        // Drops bytes an earlier incomplete message may have left in the encoder, which would
        // otherwise be joined to this one.
        snd_midi_event_reset_encode(mEncoder);
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        const long used = snd_midi_event_encode(mEncoder, bytes.data(), static_cast<long>(bytes.size()), &event);
        // Two bytes such as 90 3C are accepted by the encoder but complete no event, so the type
        // stays NONE.
        if (used <= 0 || event.type == SND_SEQ_EVENT_NONE) {
            return E_FAIL; // not a whole message
        }
        return Output(event);
    }

    ZEKRESULT SendLongMessage(std::span<const std::uint8_t> bytes) override
    {
        if (bytes.empty()) {
            return E_INVALIDARG;
        }
        std::lock_guard lock(mMutex);
        if (bytes.front() == 0xF0) {
            snd_seq_event_t event;
            snd_seq_ev_clear(&event);
            // The event only points at the caller's bytes. That is enough because Output sends it
            // directly instead of queueing it.
            snd_seq_ev_set_sysex(&event, static_cast<unsigned>(bytes.size()), const_cast<std::uint8_t*>(bytes.data()));
            return Output(event);
        }
        // Anything else is a run of messages: each whole one goes out.
        snd_midi_event_reset_encode(mEncoder);
        // For example, 90 3C 40 80 3C 00 gives an event at the third byte and another at the
        // sixth. The first failed send ends the run; messages before it have already gone out.
        for (std::uint8_t byte : bytes) {
            snd_seq_event_t event;
            snd_seq_ev_clear(&event);
            if (snd_midi_event_encode_byte(mEncoder, byte, &event) == 1) {
                const ZEKRESULT result = Output(event);
                if (result != S_OK) {
                    return result;
                }
            }
        }
        return S_OK;
    }

    bool IsDevicePresent() override
    {
        std::lock_guard lock(mMutex);
        return PortExists(mSeq.get(), mInfo.client, mInfo.port);
    }

    const MidiDeviceInfo& Info() const override { return mInfo; }

private:
    // Sends one event to the port's subscribers, at once and without a queue. The caller holds
    // mMutex, so the presence check after a failure calls PortExists itself: IsDevicePresent would
    // lock the same mutex again.
    ZEKRESULT Output(snd_seq_event_t& event)
    {
        snd_seq_ev_set_source(&event, mPort);
        snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        const int result = snd_seq_event_output_direct(mSeq.get(), &event);
        if (result >= 0) {
            return S_OK;
        }
        return PortExists(mSeq.get(), mInfo.client, mInfo.port) ? E_FAIL : kResultDeviceGone;
    }

    const MidiDeviceInfo mInfo;
    std::mutex mMutex;
    SequencerPtr mSeq;
    int mPort = -1;
    snd_midi_event_t* mEncoder = nullptr;
};

} // namespace

std::vector<MidiDeviceInfo> ListMidiInputDevices()
{
    return ListDevices(true);
}

std::vector<MidiDeviceInfo> ListMidiOutputDevices()
{
    return ListDevices(false);
}

std::unique_ptr<MidiInputPort> OpenMidiInput(const MidiDeviceInfo& device, MidiCaptureCallback callback)
{
    auto port = std::make_unique<AlsaMidiInput>(device, std::move(callback));
    // On failure the half-opened object is destroyed here, which releases whatever Open had
    // acquired.
    if (!port->Open()) {
        return nullptr;
    }
    return port;
}

std::unique_ptr<MidiOutputPort> OpenMidiOutput(const MidiDeviceInfo& device)
{
    auto port = std::make_unique<AlsaMidiOutput>(device);
    if (!port->Open()) {
        return nullptr;
    }
    return port;
}

} // namespace ZEK::Platform::SystemDevices
