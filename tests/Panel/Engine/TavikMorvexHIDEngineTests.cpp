#include "EngineTestSupport.h"

#include "Midi/MidiCommInterface.h"
#include "Panel/Engine/EngineFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace EngineTest {
namespace {

using ZEK::WString;
using Engine = LUpdateEngineInterface;

struct VersionCase {
    std::uint32_t p1, p2, p3, p4;
    std::uint32_t major, minor, third, fourth;
    const char* text;
};

TEST(MakeVersion, UnprogrammedPairsCountAsZero)
{
    const VersionCase cases[] = {
        {5, 3, 0, 0, 5, 3, 0, 0, "00.53"},      {1, 12, 0, 0, 1, 12, 0, 0, "00.112"},
        {15, 15, 0, 2, 0, 0, 0, 2, "00.00"},    {0, 5, 15, 15, 0, 5, 0, 0, "00.05"},
        {15, 3, 3, 15, 15, 3, 3, 15, "00.153"}, // only a pair of 15s is unprogrammed
    };
    for (const auto& c : cases) {
        Engine::FirmwareVersion version;
        LTavikMorvexHIDEngine::MakeVersion(c.p1, c.p2, c.p3, c.p4, version);
        EXPECT_EQ(version.Major, c.major);
        EXPECT_EQ(version.Minor, c.minor);
        EXPECT_EQ(version.Third, c.third);
        EXPECT_EQ(version.Fourth, c.fourth);
        EXPECT_STREQ(version.Text.ToNarrow().GetString(), c.text);
    }
}

TEST(EngineFactory, CreatesTheDeviceEngine)
{
    const auto engine = CreateDeviceEngine();
    ASSERT_TRUE(engine);
    EXPECT_NE(dynamic_cast<const LTavikMorvexHIDEngine*>(engine.Get()), nullptr);
}

using TavikMorvexHIDEngine = EngineFixture;

TEST_F(TavikMorvexHIDEngine, FindsADeviceInNormalModeOverMidi)
{
    UseDevice("mode=normal;version=6.1");
    MakeScannedEngine();
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateNotInUpdateMode);
    EXPECT_EQ(mEngine->GetSelectedDeviceIndex(), 0);
    Engine::FirmwareVersion version;
    ASSERT_EQ(mEngine->GetDeviceVersion(0, version), S_OK);
    EXPECT_EQ(version.Major, 6u);
    EXPECT_EQ(version.Minor, 1u);
    EXPECT_STREQ(version.Text.ToNarrow().GetString(), "00.61");
    EXPECT_EQ(mDevice->GetCounters().identityRequests, 1u);
    EXPECT_EQ(mDevice->GetCounters().queries, 0u);
    EXPECT_FALSE(mEngine->GetLastFoundInUpdateMode());
}

TEST_F(TavikMorvexHIDEngine, FindsADeviceInItsBootLoaderWithoutWaitingForAMidiReply)
{
    UseDevice("mode=update");
    // A boot loader has no MIDI port: no identity request goes out, so the
    // probe gives up at once instead of waiting for a reply that cannot come.
    // The wait is made a minute long here; the scan ends far sooner.
    MakeEngine();
    mEngine->answers = [] { return true; };
    ASSERT_EQ(mEngine->Initialize(WString()), S_OK);
    ZEK::Array<Engine::DeviceDefinition> definitions;
    definitions.Add(DefaultDefinition());
    ASSERT_EQ(mEngine->SetDeviceDefinitions(definitions), S_OK);
    const auto started = std::chrono::steady_clock::now();
    mEngine->ScanForDevices();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    EXPECT_EQ(mDevice->GetCounters().identityRequests, 0u);
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
    EXPECT_TRUE(mEngine->GetLastFoundInUpdateMode());
    EXPECT_EQ(mDevice->GetCounters().queries, 1u);
    // The boot loader's own version is not the firmware's: 00.00.
    Engine::FirmwareVersion version;
    ASSERT_EQ(mEngine->GetDeviceVersion(0, version), S_OK);
    EXPECT_STREQ(version.Text.ToNarrow().GetString(), "00.00");
    EXPECT_EQ(version.Major + version.Minor + version.Third + version.Fourth, 0u);
}

TEST_F(TavikMorvexHIDEngine, NoDeviceGivesStateTwo)
{
    UseDevice("mode=absent");
    MakeScannedEngine();
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateNoDeviceFound);
    EXPECT_EQ(mEngine->GetFoundDeviceCount(), 0);
}

TEST_F(TavikMorvexHIDEngine, OtherIdentifiersAreNotProbed)
{
    UseDevice("mode=normal;pid=0x0002");
    MakeScannedEngine();
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateNoDeviceFound);
    EXPECT_EQ(mDevice->GetCounters().identityRequests, 0u);
}

TEST_F(TavikMorvexHIDEngine, AfterABootLoaderWasSeenTheHidSideIsTriedFirst)
{
    UseDevice("mode=update");
    MakeScannedEngine();
    ASSERT_TRUE(mEngine->GetLastFoundInUpdateMode());

    // The device now runs its normal firmware: the HID tries run out first,
    // then MIDI finds it.
    UseDevice("mode=normal");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(mEngine->ScanForDevices(), S_OK);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(4500));
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateNotInUpdateMode);
    EXPECT_EQ(mDevice->GetCounters().identityRequests, 1u);
}

TEST_F(TavikMorvexHIDEngine, ABootLoaderWithAProductIdOfItsOwnIsFoundByEveryScan)
{
    // Product id 5 in normal mode, 77 while the boot loader runs.
    const auto switched = Step("switch-to-update-on");
    UseDevice("mode=normal;version=5.2;pid=5;bootpid=77;" + switched.Setting());
    auto definition = DefaultDefinition();
    definition.ProductId = 5;
    definition.UpdateModeProductId = 77;
    ZEK::Array<Engine::DeviceDefinition> definitions;
    definitions.Add(definition);
    MakeEngine();
    ASSERT_EQ(mEngine->Initialize(WString()), S_OK);
    ASSERT_EQ(mEngine->SetDeviceDefinitions(definitions), S_OK);
    mEngine->ScanForDevices();
    ASSERT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateNotInUpdateMode);

    // The person switches the device into its boot loader: the rescan finds it there.
    ASSERT_EQ(mEngine->EnterUpdateMode(), S_OK);
    switched.Take();
    ASSERT_EQ(mEngine->RescanSelectedDevice(), S_OK);
    ASSERT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateInUpdateMode);

    // So does the first scan of an engine that meets it there.
    const auto first = mEngine;
    MakeEngine();
    ASSERT_EQ(mEngine->Initialize(WString()), S_OK);
    ASSERT_EQ(mEngine->SetDeviceDefinitions(definitions), S_OK);
    mEngine->ScanForDevices();
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
    mEngine = first;

    // The upload, and the rescan after it finds the restarted device in normal mode.
    ASSERT_EQ(mEngine->SetFirmwareFile(WString(WriteImage(Pattern(40)).c_str())), S_OK);
    ASSERT_EQ(mEngine->StartUpdate(), S_OK);
    bool succeeded = false;
    ASSERT_TRUE(mEngine->WaitForCompletion(succeeded));
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultSucceeded);
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateNotInUpdateMode);
    EXPECT_EQ(mDevice->GetCounters().finishes, 1u);
}

// A device layer with the device's MIDI output only: the identity request sent
// to it is answered at once, on the sender's thread, by the test's stand-in
// for the device. The answer comes after the request, as the device's does,
// and no thread has to wake within the probe's second. The output's send
// gives sendResult.
class AnsweringDevice final : public ZEK::Platform::DeviceBackend {
public:
    explicit AnsweringDevice(std::function<void()> answer, ZEKRESULT sendResult = S_OK)
        : mAnswer(std::move(answer)), mSendResult(sendResult)
    {
    }

    int Requests() const { return mRequests.load(); }

    bool IsHidAvailable() override { return true; }
    ZEKRESULT EnumerateUsbDevices(std::vector<ZEK::Platform::UsbInterfaceInfo>& devices) override
    {
        devices.clear();
        return S_OK;
    }
    ZEKRESULT EnumerateHidInterfaces(std::vector<ZEK::Platform::UsbInterfaceInfo>& interfaces) override
    {
        interfaces.clear();
        return S_OK;
    }
    std::unique_ptr<ZEK::Platform::HidDevice> OpenHidDevice(const std::string&,
                                                            ZEK::Platform::HidOpenFailure& why) override
    {
        why.result = E_FAIL;
        return nullptr;
    }
    std::vector<ZEK::Platform::MidiDeviceInfo> ListMidiInputDevices() override { return {}; }
    std::vector<ZEK::Platform::MidiDeviceInfo> ListMidiOutputDevices() override { return {DeviceInfo()}; }
    std::unique_ptr<ZEK::Platform::MidiInputPort> OpenMidiInput(const ZEK::Platform::MidiDeviceInfo&,
                                                                ZEK::Platform::MidiCaptureCallback) override
    {
        return nullptr;
    }
    std::unique_ptr<ZEK::Platform::MidiOutputPort> OpenMidiOutput(const ZEK::Platform::MidiDeviceInfo&) override
    {
        return std::make_unique<Output>(*this);
    }

private:
    static ZEK::Platform::MidiDeviceInfo DeviceInfo()
    {
        ZEK::Platform::MidiDeviceInfo info;
        info.name = ZEK::Platform::kDeviceMidiName;
        info.client = 1000;
        info.port = 0;
        return info;
    }

    class Output final : public ZEK::Platform::MidiOutputPort {
    public:
        explicit Output(AnsweringDevice& owner) : mOwner(owner), mInfo(DeviceInfo()) {}
        ZEKRESULT SendShortMessage(std::span<const std::uint8_t>) override { return S_OK; }
        ZEKRESULT SendLongMessage(std::span<const std::uint8_t>) override
        {
            ++mOwner.mRequests;
            mOwner.mAnswer();
            return mOwner.mSendResult;
        }
        bool IsDevicePresent() override { return true; }
        const ZEK::Platform::MidiDeviceInfo& Info() const override { return mInfo; }

    private:
        AnsweringDevice& mOwner;
        const ZEK::Platform::MidiDeviceInfo mInfo;
    };

    const std::function<void()> mAnswer;
    const ZEKRESULT mSendResult;
    std::atomic<int> mRequests{0};
};

struct CaptureCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool accepted;
    const char* text;
};

// The identity reply of the device with the given version bytes.
std::vector<std::uint8_t> IdentityReply(std::uint8_t major, std::uint8_t minor)
{
    std::vector<std::uint8_t> reply(37, 0);
    const std::uint8_t head[] = {0xF0, 0x7E, 0x7F, 0x06, 0x02};
    std::copy(std::begin(head), std::end(head), reply.begin());
    reply[13] = major;
    reply[14] = minor;
    reply.back() = 0xF7;
    return reply;
}

TEST_F(TavikMorvexHIDEngine, OnlyAWholeIdentityReplyAnswersTheProbe)
{
    auto shortReply = IdentityReply(5, 3);
    shortReply.resize(17);
    shortReply.back() = 0xF7;
    auto otherDevice = IdentityReply(5, 3);
    otherDevice[2] = 0x10;
    auto request = IdentityReply(5, 3);
    request[4] = 0x01;
    const CaptureCase cases[] = {
        {"reply", IdentityReply(7, 4), true, "00.74"}, {"unprogrammed", IdentityReply(0x0F, 0x0F), true, "00.00"},
        {"17 bytes", shortReply, false, ""},           {"other device id", otherDevice, false, ""},
        {"identity request", request, false, ""},
    };
    // Only the injected captures can answer: no MIDI input is there.
    MakeEngine();
    const auto midi = ZEK::LMidiCommInterface::GetInstance();
    auto* base =
        dynamic_cast<ZEK::LMidiCommBase*>(ZEK::RCPtr<ZEK::LMidiCommInterface>(ZEK::ConstCastRCPtr(midi)).Get());
    ASSERT_NE(base, nullptr);
    const std::vector<std::uint8_t>* answer = nullptr;
    const auto device = std::make_shared<AnsweringDevice>([&] {
        auto capture = ZEK::LMidiCaptureNotificationData::Create(nullptr, WString(u"TAVIK Morvex DOVRA"));
        ZEK::RCPtr<ZEK::LMidiCaptureNotificationData>(ZEK::ConstCastRCPtr(capture))
            ->AppendData(reinterpret_cast<const signed char*>(answer->data()),
                         static_cast<std::uint32_t>(answer->size()));
        base->DistributeCapture(capture);
    });
    ZEK::Platform::SetDeviceBackend(device);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int registrations = midi->GetRegistrationCount();
        const int requests = device->Requests();
        answer = &c.bytes;
        LHIDUpdateEngine::DeviceDefinitionEx record(DefaultDefinition());
        const ZEKRESULT r = mEngine->ProbeNormalMode(record);
        EXPECT_EQ(device->Requests(), requests + 1);
        // A request that went out and got no reply: the device is there, silent.
        EXPECT_EQ(r, c.accepted ? S_OK : ZEK::Platform::kResultTimedOut);
        EXPECT_STREQ(record.DeviceVersion.Text.ToNarrow().GetString(), c.text);
        // The probe leaves no registration behind.
        EXPECT_EQ(midi->GetRegistrationCount(), registrations);
    }
}

TEST_F(TavikMorvexHIDEngine, ARequestThatDidNotGoOutIsNotWaitedFor)
{
    // The device left between the port's opening and the request: no reply
    // can come, so the probe gives up at once, though its wait is made a
    // minute long here.
    MakeEngine();
    mEngine->answers = [] { return true; };
    const auto midi = ZEK::LMidiCommInterface::GetInstance();
    const auto device = std::make_shared<AnsweringDevice>([] {}, ZEK::Platform::kResultDeviceGone);
    ZEK::Platform::SetDeviceBackend(device);
    const int registrations = midi->GetRegistrationCount();
    LHIDUpdateEngine::DeviceDefinitionEx record(DefaultDefinition());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(mEngine->ProbeNormalMode(record), E_FAIL);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    EXPECT_EQ(device->Requests(), 1);
    EXPECT_EQ(midi->GetRegistrationCount(), registrations);
}

} // namespace
} // namespace EngineTest
