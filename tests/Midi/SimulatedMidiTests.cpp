/*
 * Drives the MIDI layer end to end against a simulated device, and once against the system's own
 * devices. Each fixture test calls Use first, which installs the simulated backend and then
 * fetches the shared MIDI object. Ports are opened on that object, and what the device sends comes
 * back as notifications to a registered client, on another thread, so the client guards its
 * records with a mutex and tests wait on it. TearDown undoes the setup in reverse, so that no
 * capture or client outlives the backend.
 */
#include "Midi/WinmmMidiComm.h"

#include "DeviceSimulator/SimulatedBackend.h"
#include "DeviceSimulator/UpdateProtocol.h"
#include "Platform/Devices/DeviceBackend.h"
#include "Platform/Devices/DeviceIds.h"

#include "Midi/MidiTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace ZEK {
namespace {

// Collects captured messages, with the thread they arrived on.
class CaptureClient : public LNotificationClient {
public:
    // Runs on the delivering thread while the test thread may be in WaitFor, so the records change
    // only under the lock.
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>&,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override
    {
        const auto capture = ConstRCPtr<LMidiCaptureNotificationData>::DynamicCast(notificationRCPtr->GetData());
        // Notifications carrying other data are dropped and do not count towards WaitFor.
        if (!capture) {
            return;
        }
        const auto* data = reinterpret_cast<const std::uint8_t*>(capture->mData.GetData());
        std::lock_guard lock(mMutex);
        // Copies the bytes, so the record does not depend on how long the notification lives.
        mMessages.emplace_back(data, data + capture->mData.GetCount());
        mThreads.push_back(std::this_thread::get_id());
        mDeviceName = capture->mDeviceName;
        mArrived.notify_all();
    }

    // False when the deadline passes first. The count is tested before sleeping, so messages that
    // arrived before the call are not missed.
    bool WaitFor(std::size_t count)
    {
        std::unique_lock lock(mMutex);
        return mArrived.wait_for(lock, ZEK::Test::kWaitDeadline, [&] { return mMessages.size() >= count; });
    }

    std::mutex mMutex;
    std::condition_variable mArrived;
    std::vector<std::vector<std::uint8_t>> mMessages;
    std::vector<std::thread::id> mThreads;
    WString mDeviceName;
};

class SimulatedMidi : public testing::Test {
protected:
    void Use(const std::string& settings)
    {
        DeviceSimulator::SimulatorConfig config;
        std::string error;
        ASSERT_TRUE(DeviceSimulator::ParseSimulatorConfig(settings, config, error)) << error;
        device = std::make_shared<DeviceSimulator::SimulatedDevice>(config);
        Platform::SetDeviceBackend(DeviceSimulator::CreateSimulatedDeviceBackend(device));
        comm = LMidiCommInterface::GetInstance();
    }

    // The client unregisters before its last reference goes, and the release then expects comm to
    // be the only outside holder. Ports opened in a test body are locals, so they are already gone
    // here.
    void TearDown() override
    {
        if (client) {
            client->UnregisterFromAll();
        }
        client.Reset();
        EXPECT_TRUE(Testing::ReleaseMidiComm(comm));
        Platform::SetDeviceBackend(nullptr);
    }

    // The shared object is held as const, but opening and sending need a non-const pointer. The
    // extra reference lasts only as long as the returned pointer, so use it within one expression.
    RCPtr<LMidiCommInterface> Comm() const { return RCPtr<LMidiCommInterface>(ConstCastRCPtr(comm)); }

    std::shared_ptr<DeviceSimulator::SimulatedDevice> device;
    ConstRCPtr<LMidiCommInterface> comm;
    RCPtr<CaptureClient> client;
};

TEST_F(SimulatedMidi, IdentityRequestIsAnsweredThroughARegisteredClient)
{
    Use("mode=normal;version=5.3");
    client = RCPtr<CaptureClient>(new CaptureClient());
    // Registered before the request is sent, so the reply cannot arrive unheard.
    ASSERT_NE(client->RegisterForNotification(comm, kMidiDataCapturedID), nullptr);

    ConstRCPtr<LRefCountedObject> input;
    ConstRCPtr<LRefCountedObject> output;
    ASSERT_EQ(Comm()->OpenInputPort(WString(Platform::kDeviceMidiName), input, false), S_OK);
    ASSERT_EQ(Comm()->OpenOutputPort(WString(Platform::kDeviceMidiName), output, false), S_OK);

    Array<signed char> request;
    for (auto b : DeviceSimulator::kIdentityRequest) {
        request.Add(static_cast<signed char>(b));
    }
    // The result is the number of bytes sent, not a status code: an identity request is six bytes
    // long.
    EXPECT_EQ(Comm()->SendBytes(output, request), 6);

    ASSERT_TRUE(client->WaitFor(1));
    // Held to the end of the test, because the vectors belong to the delivering thread as well.
    std::lock_guard lock(client->mMutex);
    const auto expected = DeviceSimulator::MakeIdentityReply(5, 3);
    ASSERT_EQ(client->mMessages.size(), 1u);
    EXPECT_EQ(client->mMessages[0], std::vector<std::uint8_t>(expected.begin(), expected.end()));
    EXPECT_EQ(client->mMessages[0].size(), DeviceSimulator::kIdentityReplySize);
    EXPECT_NE(client->mThreads[0], std::this_thread::get_id());
    EXPECT_TRUE(client->mDeviceName == Platform::kDeviceMidiName);
    EXPECT_EQ(device->GetCounters().identityRequests, 1u);
}

TEST_F(SimulatedMidi, ListsTheDeviceOnlyInNormalMode)
{
    Use("mode=update");
    StringArrayT<WChar, char> names;
    Array<std::int32_t> second;
    // An empty list is still a success; only opening the absent port fails, and it leaves the port
    // pointer null.
    EXPECT_EQ(Comm()->GetInputPortNames(names, second), S_OK);
    EXPECT_EQ(names.GetCount(), 0u);
    ConstRCPtr<LRefCountedObject> port;
    EXPECT_EQ(Comm()->OpenInputPort(WString(Platform::kDeviceMidiName), port, false), E_FAIL);
    EXPECT_FALSE(port);
}

TEST_F(SimulatedMidi, PortLosesItsDeviceWhenItEntersUpdateMode)
{
    Use("mode=normal");
    client = RCPtr<CaptureClient>(new CaptureClient());
    ASSERT_NE(client->RegisterForNotification(comm, kMidiInputConnectionStatusChangedID), nullptr);
    ConstRCPtr<LRefCountedObject> input;
    ASSERT_EQ(Comm()->OpenInputPort(WString(Platform::kDeviceMidiName), input, false), S_OK);
    EXPECT_EQ(Comm()->UpdateInputConnectionStatus(input), 0);
    device->SwitchToUpdateMode();
    // The same call gives 0 while the device is present and 1 once it has gone, after which the
    // port no longer counts as open.
    EXPECT_EQ(Comm()->UpdateInputConnectionStatus(input), 1);
    EXPECT_FALSE(ConstRCPtr<LWinmmMidiCapturePort>::DynamicCast(input)->IsOpen());
}

// The system's own MIDI layer (no sound devices on a build machine): the
// names listed are exactly the devices it has, and an unknown name opens nothing.
TEST(SystemMidi, ListsTheSystemDevicesAndOpensNoUnknownName)
{
    Platform::SetDeviceBackend(Platform::CreateSystemDeviceBackend());
    auto comm = LMidiCommInterface::GetInstance();
    StringArrayT<WChar, char> names;
    Array<std::int32_t> second;
    EXPECT_EQ(RCPtr<LMidiCommInterface>(ConstCastRCPtr(comm))->GetInputPortNames(names, second), S_OK);
    // Compared with the platform's own list rather than a fixed number, so it holds with no
    // devices too.
    EXPECT_EQ(names.GetCount(), Platform::ListMidiInputDevices().size());
    ConstRCPtr<LRefCountedObject> port;
    EXPECT_EQ(RCPtr<LMidiCommInterface>(ConstCastRCPtr(comm))->OpenOutputPort(WString("No Such Port 7f3a"), port, true),
              E_FAIL);
    EXPECT_FALSE(port);
    EXPECT_TRUE(Testing::ReleaseMidiComm(comm));
    Platform::SetDeviceBackend(nullptr);
}

} // namespace
} // namespace ZEK
