/*
 * Drives the MIDI communication object end to end against a simulated set of devices: port names
 * are resolved and opened, bytes are sent and captured, filters choose receivers, and connection
 * changes are announced. The fixture installs the fake backend before it asks for the shared
 * instance, and clears the backend only after that instance is released. Captures are pushed into
 * the fake system by client number and arrive at recording clients on another thread, so tests
 * wait for a count before they read. Results are checked at the interface and also in the fake
 * system's own state, such as its open inputs and sent messages.
 */
#include "Midi/FakeMidiSystem.h"
#include "Midi/WinmmMidiComm.h"

#include "Midi/MidiTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace ZEK {
namespace {

using Testing::FakeMidiBackend;
using Testing::FakeMidiSystem;

// Client number of the device at index 0; the device index is added to it. With the fixture's
// list, kFirstClient reaches "Studio Keys" and kFirstClient + 1 reaches "Keys".
constexpr int kFirstClient = 128;

// Records the notifications it receives, with the receiving thread.
class RecordingClient : public LNotificationClient {
public:
    // One notification, copied out of its payload. Fields the payload does not carry keep their
    // defaults.
    struct Received {
        NotificationID id;
        std::vector<std::uint8_t> bytes;
        std::uint32_t timeStamp = 0;
        // Stays -1 for notifications without a connection status, so that it cannot be mistaken
        // for disconnected (0) or connected (1).
        std::int32_t connected = -1;
        std::thread::id thread;
        // Kept only to compare identity between clients. It holds no reference, so it must not be
        // dereferenced later.
        const LNotification* notification = nullptr;
    };

    // Runs on whichever thread delivers the notification. The record is built first, so the mutex
    // is held only to store it and wake the waiters.
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>&,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override
    {
        Received received;
        received.id = notificationRCPtr->GetID();
        received.thread = std::this_thread::get_id();
        received.notification = notificationRCPtr.Get();
        // The payload type tells captures from status changes: a cast that does not fit gives
        // null, and that group of fields is left alone.
        const auto capture = ConstRCPtr<LMidiCaptureNotificationData>::DynamicCast(notificationRCPtr->GetData());
        if (capture) {
            // The payload stores signed chars. Reading them as unsigned lets a status byte compare
            // as 0x90 instead of -112.
            const auto* data = reinterpret_cast<const std::uint8_t*>(capture->mData.GetData());
            received.bytes.assign(data, data + capture->mData.GetCount());
            received.timeStamp = capture->mTimeStamp;
        }
        const auto status =
            ConstRCPtr<LMidiConnectionStatusChangedNotificationData>::DynamicCast(notificationRCPtr->GetData());
        if (status) {
            received.connected = status->mConnected;
        }
        // The same mutex guards the wait condition, so a notification stored just before a waiter
        // goes to sleep is not missed.
        std::lock_guard lock(mMutex);
        mReceived.push_back(std::move(received));
        mArrived.notify_all();
    }

    // Returns true as soon as at least count notifications are stored, including ones that came
    // before the call, and false once the deadline passes. More may have arrived than asked for,
    // so tests that need an exact number check the size as well.
    bool WaitFor(std::size_t count)
    {
        std::unique_lock lock(mMutex);
        return mArrived.wait_for(lock, ZEK::Test::kWaitDeadline, [&] { return mReceived.size() >= count; });
    }

    // Returns a copy, so a test can inspect the records without the lock while deliveries go on.
    std::vector<Received> Get()
    {
        std::lock_guard lock(mMutex);
        return mReceived;
    }

private:
    std::mutex mMutex;
    std::condition_variable mArrived;
    std::vector<Received> mReceived;
};

// Accepts or rejects every capture; copies share the count of Accept calls.
class FixedFilter : public LIMidiFilter {
public:
    FixedFilter(bool accept, std::shared_ptr<std::atomic<int>> calls) : mAccept(accept), mCalls(std::move(calls)) {}
    // The count is raised through the shared pointer, which a const method may do, and it is
    // atomic because the filter can be asked on a thread other than the test's.
    bool Accept(const signed char*, std::int32_t) const override
    {
        ++*mCalls;
        return mAccept;
    }
    // The copy takes the current verdict by value but shares the counter. Changing mAccept on one
    // object therefore leaves its copies alone, while calls to all of them add up in one place.
    ConstRCPtr<LRefCountedObject> CreateCopy() const override
    {
        return ConstRCPtr<LRefCountedObject>(new FixedFilter(mAccept, mCalls));
    }
    // Public so that tests can change the verdict after the filter was handed over and see whether
    // the stored one follows.
    bool mAccept;
    // Its use count also shows how many filters sharing it are still alive, which the queued
    // capture test relies on.
    std::shared_ptr<std::atomic<int>> mCalls;
};

// A filter that cannot be copied.
class UncopyableFilter : public LIMidiFilter {
public:
    // CreateCopy is left to the base class, which is what makes SetClientFilter throw for this
    // type.
    bool Accept(const signed char*, std::int32_t) const override { return true; }
};

// Gives each test a fresh set of four fake devices and a reference to the shared MIDI object, and
// checks at the end that the object can be released.
class MidiComm : public testing::Test {
protected:
    void SetUp() override
    {
        system = std::make_shared<FakeMidiSystem>();
        // The names overlap on purpose of the lookups: "Keys" is also part of "Studio Keys", and
        // the two "Pad" devices can only be told apart by number. Tests refer to these positions,
        // for example index 1 for "Keys".
        system->SetDevices({"Studio Keys", "Keys", "Pad", "Pad"});
        // Must come before GetInstance, so that whatever the instance asks of the backend from its
        // creation on goes to the fake system.
        Platform::SetDeviceBackend(std::make_shared<FakeMidiBackend>(system));
        comm = LMidiCommInterface::GetInstance();
        ASSERT_TRUE(comm);
    }

    // The order matters: clients leave first, then the MIDI object is released, and only then is
    // the backend removed, so that ports closing on the way still find the fake system.
    void TearDown() override
    {
        for (auto& client : clients) {
            client->UnregisterFromAll();
        }
        clients.clear();
        // One test has already reset comm itself, so this has to succeed for an empty pointer too.
        EXPECT_TRUE(Testing::ReleaseMidiComm(comm));
        Platform::SetDeviceBackend(nullptr);
    }

    // Registers a new client directly with the MIDI object, for captures unless another id is
    // given. The client is also kept in the list, so TearDown unregisters it even when the test
    // stops early.
    RCPtr<RecordingClient> AddClient(const WChar* id = kMidiDataCapturedID)
    {
        RCPtr<RecordingClient> client(new RecordingClient());
        EXPECT_NE(client->RegisterForNotification(comm, id), nullptr);
        clients.push_back(client);
        return client;
    }

    // GetInstance hands out a pointer to const, while opening, sending and setting filters need a
    // mutable object.
    RCPtr<LMidiCommInterface> Comm() const { return RCPtr<LMidiCommInterface>(ConstCastRCPtr(comm)); }
    // The temporary reference ends with this call, so the raw pointer is valid only as long as the
    // comm member holds the object.
    LWinmmMidiComm* Winmm() const { return dynamic_cast<LWinmmMidiComm*>(Comm().Get()); }

    // Opens without accepting ambiguous names. The caller must keep the returned reference,
    // because the port closes when the last one goes. A failed open is reported but does not stop
    // the test.
    ConstRCPtr<LRefCountedObject> OpenInput(const char* name)
    {
        ConstRCPtr<LRefCountedObject> port;
        EXPECT_EQ(Comm()->OpenInputPort(WString(name), port, false), S_OK);
        return port;
    }

    // Shared with the backend, so a test can unplug devices, push captures and read what was sent
    // while the MIDI object is using them.
    std::shared_ptr<FakeMidiSystem> system;
    ConstRCPtr<LMidiCommInterface> comm;
    std::vector<RCPtr<RecordingClient>> clients;
};

TEST_F(MidiComm, ListsUniquePortNamesAndOneEntryPerName)
{
    StringArrayT<WChar, char> names;
    Array<std::int32_t> second;
    // A leftover entry shows that the array is replaced, not appended to: the count below is 4
    // rather than 5, and the first value is 0 rather than 7.
    second.Add(7);
    EXPECT_EQ(Comm()->GetInputPortNames(names, second), S_OK);
    ASSERT_EQ(names.GetCount(), 4u);
    EXPECT_TRUE(names.GetData()[2] == "Pad (1)");
    EXPECT_TRUE(names.GetData()[3] == "Pad (2)");
    ASSERT_EQ(second.GetCount(), 4u);
    EXPECT_EQ(*second.GetAt(0), 0);
    EXPECT_EQ(Comm()->GetOutputPortNames(names, second), S_OK);
    EXPECT_EQ(names.GetCount(), 4u);
}

TEST_F(MidiComm, QueryValue64IsNotImplemented)
{
    // Starts at a value other than 0 to show that the output is cleared even though the call
    // reports failure.
    std::uint64_t value = 5;
    EXPECT_EQ(Comm()->QueryValue64(&value), E_NOTIMPL);
    EXPECT_EQ(value, 0u);
}

// One lookup with its expected outcome. A result of 1 means that several names matched and one was
// opened because the caller accepted ambiguity; S_OK means the name was unambiguous.
struct OpenCase {
    const char* name;
    bool acceptAmbiguous;
    ZEKRESULT result;
    const char* deviceName; // nullptr: no port
};

class MidiCommOpen : public MidiComm, public testing::WithParamInterface<OpenCase> {};

TEST_P(MidiCommOpen, ResolvesTheNameAndOpensBothDirections)
{
    const OpenCase& c = GetParam();
    for (bool input : {true, false}) {
        // Starts with an unrelated object, so the check for an empty port proves that a failed
        // open clears the caller's pointer.
        ConstRCPtr<LRefCountedObject> port(new LRefCountedObject());
        const ZEKRESULT result = input ? Comm()->OpenInputPort(WString(c.name), port, c.acceptAmbiguous)
                                       : Comm()->OpenOutputPort(WString(c.name), port, c.acceptAmbiguous);
        EXPECT_EQ(result, c.result) << c.name << (input ? " in" : " out");
        if (!c.deviceName) {
            EXPECT_FALSE(port);
            continue;
        }
        ASSERT_TRUE(port);
        // Input and output ports are different classes, so the cast has to follow the direction.
        const WString deviceName = input ? ConstRCPtr<LWinmmMidiCapturePort>::DynamicCast(port)->GetDeviceName()
                                         : ConstRCPtr<LWinmmMidiRenderPort>::DynamicCast(port)->GetDeviceName();
        // This is the device's own name, not the numbered port name: opening "pad (2)" gives a
        // port whose device is called "Pad".
        EXPECT_TRUE(deviceName == c.deviceName);
    }
}

// "keys" equals "Keys" apart from case, so it wins over "Studio Keys", which merely contains it.
// "Studio" occurs in one name and is enough on its own. "Key" occurs in two names: refused without
// the flag, otherwise the shorter "Keys" opens with result 1. "Pad" fits both "Pad (1)" and "Pad
// (2)" and equals neither. "Drums" fits nothing, so the flag does not help.
INSTANTIATE_TEST_SUITE_P(
    Table, MidiCommOpen,
    testing::Values(OpenCase{"keys", false, S_OK, "Keys"}, OpenCase{"Studio", false, S_OK, "Studio Keys"},
                    OpenCase{"Key", false, E_INVALIDARG, nullptr}, OpenCase{"Key", true, 1, "Keys"},
                    OpenCase{"Pad", false, E_INVALIDARG, nullptr}, OpenCase{"Pad", true, 1, "Pad"},
                    OpenCase{"pad (2)", false, S_OK, "Pad"}, OpenCase{"Drums", true, E_FAIL, nullptr}));

// While the first reference is held, a second open that resolves to the same name, here in other
// case, must return the existing port and not open the device again.
TEST_F(MidiComm, OpeningTheSameNameTwiceGivesTheSamePort)
{
    const auto first = OpenInput("Keys");
    const auto second = OpenInput("KEYS");
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(Winmm()->GetInputPortCount(), 1u);
    EXPECT_EQ(system->OpenInputCount(), 1);
}

// The MIDI object counts its ports but must not keep them alive. If it held references of its own,
// the device would stay open and the counts could not fall to 0 here.
TEST_F(MidiComm, ReleasingTheLastReferenceClosesAndForgetsThePort)
{
    auto port = OpenInput("Keys");
    ConstRCPtr<LRefCountedObject> output;
    ASSERT_EQ(Comm()->OpenOutputPort(WString("Keys"), output, false), S_OK);
    EXPECT_EQ(system->OpenInputCount(), 1);
    EXPECT_EQ(Winmm()->GetOutputPortCount(), 1u);
    port.Reset();
    output.Reset();
    EXPECT_EQ(system->OpenInputCount(), 0);
    EXPECT_EQ(Winmm()->GetInputPortCount(), 0u);
    EXPECT_EQ(Winmm()->GetOutputPortCount(), 0u);
}

TEST_F(MidiComm, UnpluggedDeviceIsNoLongerOffered)
{
    // Index 1 is "Keys", the exact match that would otherwise win.
    system->SetPresent(1, false);
    ConstRCPtr<LRefCountedObject> port;
    // "keys" now only occurs in "Studio Keys", which is opened instead.
    EXPECT_EQ(Comm()->OpenInputPort(WString("keys"), port, false), S_OK);
    ASSERT_TRUE(port);
    EXPECT_TRUE(ConstRCPtr<LWinmmMidiCapturePort>::DynamicCast(port)->GetDeviceName() == "Studio Keys");
    // Lets go of the "Studio Keys" port first, so that the final count of 0 shows the failed open
    // left nothing behind.
    port.Reset();
    EXPECT_EQ(Comm()->OpenInputPort(WString("Drums"), port, false), E_FAIL);
    EXPECT_FALSE(port);
    EXPECT_EQ(Winmm()->GetInputPortCount(), 0u);
}

// One send with its expected outcome. A successful result is the number of bytes that went out,
// which can differ from the number passed in. An empty sent list means nothing may reach the
// device, and isLong is then not looked at.
struct SendCase {
    std::vector<std::uint8_t> bytes;
    ZEKRESULT result;
    bool isLong;
    std::vector<std::uint8_t> sent;
};

class MidiCommSend : public MidiComm, public testing::WithParamInterface<SendCase> {};

TEST_P(MidiCommSend, SendsShortOrLongMessages)
{
    const SendCase& c = GetParam();
    ConstRCPtr<LRefCountedObject> port;
    ASSERT_EQ(Comm()->OpenOutputPort(WString("Keys"), port, false), S_OK);
    Array<signed char> bytes;
    for (auto b : c.bytes) {
        // The cast keeps the bit pattern: 0x90 becomes -112 in the array and is 0x90 again when
        // the device gets it.
        bytes.Add(static_cast<signed char>(b));
    }
    EXPECT_EQ(Comm()->SendBytes(port, bytes), c.result);
    const auto sent = system->Sent();
    if (c.sent.empty()) {
        EXPECT_TRUE(sent.empty());
        return;
    }
    // Exactly one message is expected, so input must not be split over several sends.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].isLong, c.isLong);
    EXPECT_EQ(sent[0].bytes, c.sent);
}

// The first byte decides the form. 0xF0 goes out as a long message; 0x90 takes three bytes, 0xC0
// two and 0xF8 one, whatever was passed in. So {0x90, 0x3C} returns 3 because of the added zero,
// and {0xC0, 0x05, 0x06} returns 2.
INSTANTIATE_TEST_SUITE_P(
    Table, MidiCommSend,
    testing::Values(SendCase{{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, 6, true, {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}},
                    SendCase{{0x90, 0x3C, 0x64}, 3, false, {0x90, 0x3C, 0x64}},
                    SendCase{{0xC0, 0x05}, 2, false, {0xC0, 0x05}}, SendCase{{0xF8}, 1, false, {0xF8}},
                    // Missing data bytes of a short message go out as 0.
                    SendCase{{0x90, 0x3C}, 3, false, {0x90, 0x3C, 0x00}},
                    // Extra bytes after a short message are not sent.
                    SendCase{{0xC0, 0x05, 0x06}, 2, false, {0xC0, 0x05}},
                    // A data byte first is sent as one long message.
                    SendCase{{0x01, 0x02}, 2, true, {0x01, 0x02}}, SendCase{{}, E_INVALIDARG, false, {}}));

TEST_F(MidiComm, SendRefusesInputPortsAndFailsOnAGoneDevice)
{
    const auto input = OpenInput("Keys");
    Array<signed char> bytes;
    bytes.Add(static_cast<signed char>(0xF8));
    // An input port is a valid object of the wrong kind. It is refused just like a null port,
    // before anything is sent.
    EXPECT_EQ(Comm()->SendBytes(input, bytes), E_INVALIDARG);
    EXPECT_EQ(Comm()->SendBytes(nullptr, bytes), E_INVALIDARG);

    ConstRCPtr<LRefCountedObject> output;
    ASSERT_EQ(Comm()->OpenOutputPort(WString("Keys"), output, false), S_OK);
    // Unplugged after opening: the port object is still valid, so the failure has to come from the
    // send, as E_FAIL rather than E_INVALIDARG.
    system->SetPresent(1, false);
    EXPECT_EQ(Comm()->SendBytes(output, bytes), E_FAIL);
}

TEST_F(MidiComm, SendBufferSendsTheBufferBytes)
{
    ConstRCPtr<LRefCountedObject> port;
    ASSERT_EQ(Comm()->OpenOutputPort(WString("Keys"), port, false), S_OK);
    const std::uint8_t request[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    // SendBuffer takes no length, so the buffer must be exactly as large as the message; the
    // result of 6 confirms that its whole size is sent.
    ConstRCPtr<LIBuffer> buffer = CreateExactBuffer(sizeof(request));
    std::memcpy(ConstCastRawPointer(buffer)->GetData(), request, sizeof(request));
    EXPECT_EQ(Comm()->SendBuffer(port, buffer), 6);
    ASSERT_EQ(system->Sent().size(), 1u);
    EXPECT_EQ(system->Sent()[0].bytes, std::vector<std::uint8_t>(request, request + 6));
}

TEST_F(MidiComm, CapturesReachClientsInOrderOnThePoolThread)
{
    const auto client = AddClient();
    const auto port = OpenInput("Keys");
    // A long message stands between two short ones, so the test also shows that the two kinds do
    // not overtake each other.
    std::vector<std::uint8_t> longSysEx(600, 0x11);
    longSysEx.front() = 0xF0;
    longSysEx.back() = 0xF7;
    // Push returns 1 when an open input takes the message, and 0 when there is none, as for an
    // unplugged device.
    ASSERT_EQ(system->Push(kFirstClient + 1, {0x90, 0x3C, 0x64}, 1234), 1);
    ASSERT_EQ(system->Push(kFirstClient + 1, longSysEx, 99), 1);
    ASSERT_EQ(system->Push(kFirstClient + 1, {0xC0, 0x05}, 1300), 1);
    ASSERT_TRUE(client->WaitFor(3));
    const auto received = client->Get();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].bytes, (std::vector<std::uint8_t>{0x90, 0x3C, 0x64}));
    EXPECT_EQ(received[0].timeStamp, 1234u);
    EXPECT_EQ(received[1].bytes, longSysEx);
    // Pushed with time 99 but delivered with 0: long messages do not carry their time stamp,
    // unlike the short ones around it.
    EXPECT_EQ(received[1].timeStamp, 0u);
    EXPECT_EQ(received[2].bytes, (std::vector<std::uint8_t>{0xC0, 0x05}));
    for (const auto& r : received) {
        // Delivery must not happen on the test's thread, and one single thread must serve all
        // three captures, which is what keeps them in order.
        EXPECT_NE(r.thread, std::this_thread::get_id());
        EXPECT_EQ(r.thread, received[0].thread);
        EXPECT_EQ(r.id, LNotification::RegisterNotificationID(kMidiDataCapturedID));
    }
}

// The length follows from the status byte: three bytes for 0xF2, two for 0xF3 and one for 0xF8. A
// capture must be neither cut short nor padded to a common length.
TEST_F(MidiComm, ShortMessagesArriveWhole)
{
    const auto client = AddClient();
    const auto port = OpenInput("Keys");
    // Song position and song select keep their data bytes.
    system->Push(kFirstClient + 1, {0xF2, 0x10, 0x20}, 7);
    system->Push(kFirstClient + 1, {0xF3, 0x05}, 8);
    system->Push(kFirstClient + 1, {0xF8}, 9);
    ASSERT_TRUE(client->WaitFor(3));
    const auto received = client->Get();
    EXPECT_EQ(received[0].bytes, (std::vector<std::uint8_t>{0xF2, 0x10, 0x20}));
    EXPECT_EQ(received[1].bytes, (std::vector<std::uint8_t>{0xF3, 0x05}));
    EXPECT_EQ(received[2].bytes, std::vector<std::uint8_t>{0xF8});
    EXPECT_EQ(received[2].timeStamp, 9u);
}

TEST_F(MidiComm, CaptureDataNamesItsPortAndDevice)
{
    const auto port = OpenInput("Studio");
    auto capture = LMidiCaptureNotificationData::Create(port.Get(), WString("Studio Keys"));
    EXPECT_EQ(capture->mData.GetCount(), 0u);
    const signed char bytes[] = {1, 2, 3, 4, 5, 6};
    // Appending in two halves shows that the second call continues after the first three bytes
    // instead of overwriting them.
    ConstCastRawPointer(capture)->AppendData(bytes, 3);
    ConstCastRawPointer(capture)->AppendData(bytes + 3, 3);
    ASSERT_EQ(capture->mData.GetCount(), 6u);
    EXPECT_EQ(std::memcmp(capture->mData.GetData(), bytes, 6), 0);
    EXPECT_EQ(capture->mSource, port.Get());
    EXPECT_TRUE(capture->mDeviceName == "Studio Keys");
}

TEST_F(MidiComm, FiltersDecideWhichClientsReceive)
{
    const auto first = AddClient();
    const auto second = AddClient();
    auto calls = std::make_shared<std::atomic<int>>(0);
    // The filter belongs to the second client alone; the first has none and therefore receives
    // everything.
    EXPECT_EQ(Comm()->SetClientFilter(second.Get(), ConstRCPtr<LIMidiFilter>(new FixedFilter(false, calls))), S_OK);
    const auto port = OpenInput("Keys");
    system->Push(kFirstClient + 1, {0xF8});
    // Relies on the second client, registered later, being served first: once the first client has
    // 0xF8, the other's filter has already been asked, and removing it below cannot let that
    // capture through.
    ASSERT_TRUE(first->WaitFor(1));
    // One more capture that both pass, so the second client's state is settled.
    EXPECT_EQ(Comm()->SetClientFilter(second.Get(), nullptr), S_OK);
    system->Push(kFirstClient + 1, {0xFE});
    ASSERT_TRUE(second->WaitFor(1));
    ASSERT_TRUE(first->WaitFor(2));
    // Asked once, for 0xF8. Setting null removed the filter, so 0xFE went through without another
    // call.
    EXPECT_EQ(calls->load(), 1);
    ASSERT_EQ(second->Get().size(), 1u);
    EXPECT_EQ(second->Get()[0].bytes, std::vector<std::uint8_t>{0xFE});
    // Both got the same notification object for the shared capture, the last registered first.
    EXPECT_EQ(first->Get()[1].notification, second->Get()[0].notification);
}

TEST_F(MidiComm, FiltersAreStoredAsPrivateCopies)
{
    const auto client = AddClient();
    auto calls = std::make_shared<std::atomic<int>>(0);
    RCPtr<FixedFilter> filter(new FixedFilter(false, calls));
    EXPECT_FALSE(Comm()->GetClientFilter(client.Get()));
    // Removing a filter that was not set succeeds and changes nothing.
    EXPECT_EQ(Comm()->SetClientFilter(client.Get(), nullptr), S_OK);
    EXPECT_FALSE(Comm()->GetClientFilter(client.Get()));
    ASSERT_EQ(Comm()->SetClientFilter(client.Get(), filter), S_OK);
    // Changes the caller's object after it was stored; the fetched filter below must still reject.
    filter->mAccept = true;
    auto copy = RCPtr<FixedFilter>::Downcast(ConstCastRCPtr(Comm()->GetClientFilter(client.Get())));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), filter.Get());
    EXPECT_FALSE(copy->mAccept);
    // Getting a filter also makes a copy, so changing the fetched one must not reach the stored
    // one, as the next fetch shows.
    copy->mAccept = true;
    EXPECT_FALSE(ConstRCPtr<FixedFilter>::DynamicCast(Comm()->GetClientFilter(client.Get()))->mAccept);
    // A second filter replaces the first.
    ASSERT_EQ(Comm()->SetClientFilter(client.Get(), filter), S_OK);
    EXPECT_TRUE(ConstRCPtr<FixedFilter>::DynamicCast(Comm()->GetClientFilter(client.Get()))->mAccept);
}

TEST_F(MidiComm, FilterWithoutCopyIsRefusedWithALogicError)
{
    const auto client = AddClient();
    auto calls = std::make_shared<std::atomic<int>>(0);
    // Stores a working filter first, to show that a failed replacement does not remove it.
    ASSERT_EQ(Comm()->SetClientFilter(client.Get(), ConstRCPtr<LIMidiFilter>(new FixedFilter(false, calls))), S_OK);
    EXPECT_THROW(Comm()->SetClientFilter(client.Get(), ConstRCPtr<LIMidiFilter>(new UncopyableFilter())),
                 std::logic_error);
    // The stored filter is unchanged.
    const auto stored = ConstRCPtr<FixedFilter>::DynamicCast(Comm()->GetClientFilter(client.Get()));
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->mAccept);
}

TEST_F(MidiComm, CaptureWithoutClientsIsDropped)
{
    auto capture = LMidiCaptureNotificationData::Create(nullptr, WString("Keys"));
    // Calls the distribution step directly, with no port and no registered client. The result is
    // 1, not an error code, so a capture nobody wants is not treated as a failure.
    EXPECT_EQ(RCPtr<LMidiCommBase>::Downcast(ConstCastRCPtr(comm))->DistributeCapture(capture), 1);
}

TEST_F(MidiComm, DataCentreGetsEveryCaptureAndClientsStillDo)
{
    const auto direct = AddClient();
    RCPtr<LNotificationCenter> center(ConstCastRCPtr(LNotificationCenter::Create(WString("midi-test"))));
    RCPtr<RecordingClient> viaCenter(new RecordingClient());
    // Registers with the centre and not with the MIDI object, so this client can be reached only
    // through the centre's queue.
    ASSERT_NE(viaCenter->RegisterForNotification(center, kMidiDataCapturedID), nullptr);
    // The setter returns the centre it replaces: none at first, and this one when it is removed at
    // the end.
    EXPECT_FALSE(Comm()->SetDataNotificationCenter(center));
    EXPECT_EQ(Comm()->GetDataNotificationCenter().Get(), center.Get());

    const auto port = OpenInput("Keys");
    system->Push(kFirstClient + 1, {0x90, 0x3C, 0x64}, 5);
    ASSERT_TRUE(direct->WaitFor(1));
    // The centre only queues the capture. Its client sees nothing until DispatchQueued runs, and
    // then on the thread that calls it. The single dispatch below needs the capture to be queued
    // by the time the direct client has it.
    EXPECT_TRUE(viaCenter->Get().empty());
    center->DispatchQueued(false);
    ASSERT_EQ(viaCenter->Get().size(), 1u);
    EXPECT_EQ(viaCenter->Get()[0].bytes, (std::vector<std::uint8_t>{0x90, 0x3C, 0x64}));
    EXPECT_EQ(viaCenter->Get()[0].thread, std::this_thread::get_id());

    EXPECT_EQ(Comm()->SetDataNotificationCenter(nullptr).Get(), center.Get());
    // This client is not in the fixture's list, so TearDown would not unregister it.
    viaCenter->UnregisterFromAll();
}

TEST_F(MidiComm, ConnectionStatusFollowsTheDevice)
{
    const auto status = AddClient(kMidiInputConnectionStatusChangedID);
    const auto outStatus = AddClient(kMidiOutputConnectionStatusChangedID);
    RCPtr<LNotificationCenter> center(ConstCastRCPtr(LNotificationCenter::Create(WString("midi-status-test"))));
    Comm()->SetStatusNotificationCenter(center);
    const auto port = OpenInput("Studio");
    ConstRCPtr<LRefCountedObject> output;
    ASSERT_EQ(Comm()->OpenOutputPort(WString("Studio"), output, false), S_OK);

    // The update calls return 1 when the state changed, 0 when it did not, and E_INVALIDARG for a
    // port of the other direction.
    EXPECT_EQ(Comm()->UpdateInputConnectionStatus(port), 0);
    EXPECT_EQ(Comm()->UpdateInputConnectionStatus(output), E_INVALIDARG);
    EXPECT_EQ(Comm()->UpdateOutputConnectionStatus(port), E_INVALIDARG);

    system->SetPresent(0, false);
    // The first update notices the change and announces it; the second finds the state already
    // known and stays silent.
    EXPECT_EQ(Comm()->UpdateInputConnectionStatus(port), 1);
    EXPECT_EQ(Comm()->UpdateInputConnectionStatus(port), 0);
    // Updates both directions at once. The input change is already known, so only the output's is
    // announced here, which is why each client ends up with two notifications and not more.
    EXPECT_EQ(Comm()->UpdateConnectionStatus(), S_OK);
    EXPECT_EQ(system->Push(kFirstClient, {0xF8}), 0);

    system->SetPresent(0, true);
    // When the device returns, the update also opens it again: one input is open and a push is
    // taken, on the same port object.
    EXPECT_EQ(Comm()->UpdateInputConnectionStatus(port), 1);
    EXPECT_EQ(system->OpenInputCount(), 1);
    EXPECT_EQ(system->Push(kFirstClient, {0xF8}), 1);
    EXPECT_EQ(Comm()->UpdateConnectionStatus(), S_OK);

    // Read without waiting, so the announcements must have been delivered by the time the update
    // calls return.
    const auto received = status->Get();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].connected, 0);
    EXPECT_EQ(received[1].connected, 1);
    const auto outReceived = outStatus->Get();
    ASSERT_EQ(outReceived.size(), 2u);
    EXPECT_EQ(outReceived[0].connected, 0);
    EXPECT_EQ(outReceived[1].connected, 1);

    // The same announcements were posted to the status centre.
    RCPtr<RecordingClient> viaCenter(new RecordingClient());
    // Registers after the announcements were posted and still gets both, because the receivers are
    // determined when the queue is dispatched.
    viaCenter->RegisterForNotification(center, kMidiInputConnectionStatusChangedID);
    center->DispatchQueued(false);
    EXPECT_EQ(viaCenter->Get().size(), 2u);
    viaCenter->UnregisterFromAll();
    Comm()->SetStatusNotificationCenter(nullptr);
}

TEST_F(MidiComm, ReleasingWhileCapturesAreQueuedIsSafe)
{
    auto& pool = LMidiCaptureNotificationData::GetPool();
    // Blocks in use are the total minus the free ones. They are compared with the value at the
    // start, so blocks already taken before this test do not matter.
    const auto live = [&pool] { return pool.GetBlockCount() - pool.GetFreeCount(); };
    const auto before = live();
    // The MIDI object holds a copy of this filter, and so the count, until it is gone.
    const auto alive = std::make_shared<std::atomic<int>>(0);
    RCPtr<LNotificationClient> filtered(new LNotificationClient());
    // The temporary filter is gone after this statement, so the count is held by the test and by
    // the stored copy: a use count of 2 until the MIDI object is destroyed. The client needs no
    // registration for this.
    Comm()->SetClientFilter(filtered.Get(), ConstRCPtr<LIMidiFilter>(new FixedFilter(true, alive)));
    auto port = OpenInput("Keys");
    for (int i = 0; i < 50; ++i) {
        system->Push(kFirstClient + 1, {0x90, static_cast<std::uint8_t>(i), 0x40}, static_cast<std::uint32_t>(i));
    }
    // Drops the port without waiting, so captures may still be queued that refer to it.
    port.Reset();
    // The last reference may now go on the capture pool's own thread.
    comm.Reset();
    const auto until = std::chrono::steady_clock::now() + ZEK::Test::kWaitDeadline;
    // Polls for both signs, because the cleanup may finish on another thread: the pool blocks are
    // back, and the filter copy is gone with its owner. The deadline turns a leak into a failed
    // check instead of an endless loop.
    while ((live() != before || alive.use_count() > 1) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(live(), before);
    // Gone, so that the next user gets a new one.
    EXPECT_EQ(alive.use_count(), 1);
}

// Does without the fixture, whose own reference would keep the instance alive and prevent the
// replacement being tested.
TEST(MidiCommInstance, IsSharedUntilTheLastReferenceGoes)
{
    auto first = LMidiCommInterface::GetInstance();
    auto second = LMidiCommInterface::GetInstance();
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_TRUE(first->ToString() == "LWinmmMidiComm");
    RCPtr<LNotificationCenter> center(ConstCastRCPtr(LNotificationCenter::Create(WString("midi-instance-test"))));
    // The centre and the filter below serve as marks on the old instance.
    RCPtr<LMidiCommInterface>(ConstCastRCPtr(first))->SetDataNotificationCenter(center);
    RCPtr<LNotificationClient> client(new LNotificationClient());
    auto calls = std::make_shared<std::atomic<int>>(0);
    RCPtr<LMidiCommInterface>(ConstCastRCPtr(first))
        ->SetClientFilter(client.Get(), ConstRCPtr<LIMidiFilter>(new FixedFilter(true, calls)));
    const LMidiCommInterface* old = first.Get();
    first.Reset();
    // The first reset alone would leave the instance alive through second; both have to go before
    // a new one is made.
    second.Reset();
    auto fresh = LMidiCommInterface::GetInstance();
    ASSERT_TRUE(fresh);
    RCPtr<LMidiCommInterface> freshRCPtr(ConstCastRCPtr(fresh));
    // The marks are checked rather than the address, since a new object may be placed where the
    // old one was.
    EXPECT_FALSE(freshRCPtr->GetDataNotificationCenter());
    EXPECT_FALSE(freshRCPtr->GetClientFilter(client.Get()));
    (void)old;
}

} // namespace
} // namespace ZEK
