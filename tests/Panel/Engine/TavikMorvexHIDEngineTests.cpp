#include "EngineTestSupport.h"

#include "Panel/Engine/EngineFactory.h"

#include <gtest/gtest.h>

#include <chrono>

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
        {5, 3, 0, 0, 5, 3, 0, 0, "00.53"},
        {1, 12, 0, 0, 1, 12, 0, 0, "00.112"},
        {15, 15, 0, 2, 0, 0, 0, 2, "00.00"},
        {0, 5, 15, 15, 0, 5, 0, 0, "00.05"},
        {15, 3, 3, 15, 15, 3, 3, 15, "00.153"},  // only a pair of 15s is unprogrammed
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

TEST_F(TavikMorvexHIDEngine, FindsADeviceInItsBootLoaderAfterTheMidiProbeTimesOut)
{
    UseDevice("mode=update");
    const auto started = std::chrono::steady_clock::now();
    MakeScannedEngine();
    // The MIDI probe waited its full second before the HID side was tried.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(950));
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

TEST_F(TavikMorvexHIDEngine, ABootLoaderWithAnotherProductIdIsNotFound)
{
    // The walk matches the normal-mode identifiers only.
    UseDevice("mode=update;bootpid=0x0003");
    mEngine = RecordingEngine::Make();
    ASSERT_EQ(mEngine->Initialize(WString()), S_OK);
    auto definition = DefaultDefinition();
    definition.UpdateModeProductId = 3;
    ZEK::Array<Engine::DeviceDefinition> definitions;
    definitions.Add(definition);
    ASSERT_EQ(mEngine->SetDeviceDefinitions(definitions), S_OK);
    mEngine->ScanForDevices();
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateNoDeviceFound);
    EXPECT_EQ(mDevice->GetCounters().queries, 0u);
}

} // namespace
} // namespace EngineTest
