/*
 * Checks the engine from the inside out: path parsing and packet building first, as plain
 * functions, then the engine itself against a simulated device. The device tests pick a behaviour
 * with a settings string in UseDevice, then build the engine bare with MakeEngine or already
 * scanned with MakeScannedEngine, so UseDevice has to come first. Bare engines need
 * FindHidDevicePath to fill the engine's own path before a DeviceOpenScope can open anything. The
 * query counter on mDevice shows whether a call got as far as the device.
 */
#include "EngineTestSupport.h"

#include "Panel/Engine/DeviceProtocol.h"
#include "Panel/Engine/HIDUpdateEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace EngineTest {
namespace {

using ZEK::WString;

struct VidPidCase {
    const char16_t* path;
    std::int32_t vendorId;
    std::int32_t productId;
};

TEST(ParseVidPid, ReadsTheHexDigitsAfterEachMarker)
{
    // Up to four digits follow a marker, and a missing or invalid one becomes 0 in its own place:
    // "12" reads as 1, 2, 0, 0, giving 0x1200, and "1G2Z" as 0x1020.
    const VidPidCase cases[] = {
        {u"hid#VID_1209&PID_0001#/sys/x", 0x1209, 0x0001},
        {u"usb#vid_12ab&pid_00cd#x", 0x12AB, 0x00CD}, // lower-case marker and digits
        {u"usb#PID_BEEF&VID_0A0B", 0x0A0B, 0xBEEF},   // either order
        {u"usb#VID_12", 0x1200, 0},                   // text ends two digits in
        {u"usb#VID_1G2Z&PID_0001", 0x1020, 0x0001},   // non-digits count as 0
        {u"no markers here", 0, 0},
    };
    for (const auto& c : cases) {
        // Starting at -1 makes the no-marker case meaningful: a parser that left its outputs
        // untouched would not give the expected 0.
        std::int32_t vid = -1;
        std::int32_t pid = -1;
        LHIDUpdateEngine::ParseVidPid(WString(c.path), vid, pid);
        EXPECT_EQ(vid, c.vendorId) << WString(c.path).ToNarrow().GetString();
        EXPECT_EQ(pid, c.productId) << WString(c.path).ToNarrow().GetString();
    }
}

TEST(DeviceProtocolPackets, DataBlockLayout)
{
    const std::vector<std::uint8_t> data = {1, 2, 3, 0xFF, 0xFE, 6, 7, 8};
    // The offset 32 goes into bytes 3 to 6 and the block number 2 into bytes 7 and 8. Data starts
    // at byte 9, and the sum takes the last two of the 32 bytes.
    const auto packet = DeviceProtocol::MakeDataBlockPacket(32, 2, data);
    const std::array<std::uint8_t, 9> head = {0x55, 0x4F, 0xC2, 0, 0, 0, 32, 0, 2};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), packet.begin()));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), packet.begin() + 9));
    for (std::size_t i = 9 + data.size(); i < 30; ++i) {
        EXPECT_EQ(packet[i], 0) << "byte " << i; // zero fill of the short block, then five zero bytes
    }
    // The sum covers the data only, not the head: 536, or 0x0218, so byte 30 holds 0x02 and byte
    // 31 holds 0x18. The 0xFF and 0xFE carry it past one byte, so both halves are tested.
    const unsigned sum = 1 + 2 + 3 + 0xFF + 0xFE + 6 + 7 + 8;
    EXPECT_EQ(packet[30], sum >> 8);
    EXPECT_EQ(packet[31], sum & 0xFF);
}

TEST(DeviceProtocolPackets, BlockNumberWrapsAt64AndOffsetIsBigEndian)
{
    const std::array<std::uint8_t, 16> data{};
    // 1024 is 0x0400, hence 0x04 in byte 5 and 0x00 in byte 6. The block number is kept modulo 64:
    // 64 becomes 0, and 127 below becomes 63.
    const auto block64 = DeviceProtocol::MakeDataBlockPacket(1024, 64, data);
    EXPECT_EQ(block64[7], 0);
    EXPECT_EQ(block64[8], 0);
    EXPECT_EQ(block64[5], 0x04);
    EXPECT_EQ(block64[6], 0x00);
    const auto far = DeviceProtocol::MakeDataBlockPacket(0x01020304, 127, data);
    EXPECT_EQ(far[3], 1);
    EXPECT_EQ(far[4], 2);
    EXPECT_EQ(far[5], 3);
    EXPECT_EQ(far[6], 4);
    EXPECT_EQ(far[8], 63);
}

TEST(DeviceProtocolPackets, ReplyMustAnswerTheCommand)
{
    // A reply carries the command plus 0x30 in byte 2, so 0xC1 is answered by 0xF1, and 0x49 in
    // byte 1 where a request has 0x4F.
    DeviceProtocol::Packet reply{};
    reply[0] = 0x55;
    reply[1] = 0x49;
    reply[2] = 0xF1;
    EXPECT_TRUE(DeviceProtocol::IsReplyTo(0xC1, reply));
    EXPECT_FALSE(DeviceProtocol::IsReplyTo(0xC2, reply)); // the start reply is no block reply
    // With the request's direction byte, the same packet must be refused even though its command
    // byte still matches.
    reply[1] = 0x4F;
    EXPECT_FALSE(DeviceProtocol::IsReplyTo(0xC1, reply));
}

using HIDUpdateEngine = EngineFixture;

TEST_F(HIDUpdateEngine, ExchangeRefusesOversizedReportsAndAClosedDevice)
{
    UseDevice("mode=update");
    MakeEngine();
    std::array<std::uint8_t, 65> request{};
    std::array<std::uint8_t, 65> reply{};
    EXPECT_EQ(mEngine->ExchangeReport(request.data(), 32, reply.data(), 32, 100), E_FAIL); // nothing open

    LHIDUpdateEngine::DeviceDefinitionEx record(DefaultDefinition());
    ASSERT_EQ(mEngine->FindHidDevicePath(record, mEngine->DevicePath()), S_OK);
    LHIDUpdateEngine::DeviceOpenScope scope(*mEngine);
    ASSERT_TRUE(scope.IsOpen());
    // The device is open now, so the size alone causes the refusal. The counter staying at 0 shows
    // that it comes before any query is sent.
    EXPECT_EQ(mEngine->ExchangeReport(request.data(), 65, reply.data(), 32, 100), E_FAIL);
    EXPECT_EQ(mDevice->GetCounters().queries, 0u);

    request[0] = 0x55;
    request[1] = 0x4F;
    request[2] = 0xC4;
    ASSERT_EQ(mEngine->ExchangeReport(request.data(), 32, reply.data(), 32, 1000), S_OK);
    EXPECT_EQ(reply[0], 0x55);
    EXPECT_EQ(reply[1], 0x49);
    EXPECT_EQ(reply[2], 0xF4);
}

TEST_F(HIDUpdateEngine, ScopesNestAndOnlyTheOutermostCloses)
{
    UseDevice("mode=update");
    MakeEngine();
    LHIDUpdateEngine::DeviceDefinitionEx record(DefaultDefinition());
    ASSERT_EQ(mEngine->FindHidDevicePath(record, mEngine->DevicePath()), S_OK);
    {
        LHIDUpdateEngine::DeviceOpenScope outer(*mEngine);
        ASSERT_TRUE(outer.IsOpen());
        {
            LHIDUpdateEngine::DeviceOpenScope inner(*mEngine);
            // The inner scope finds the device already open and reports it as open, but its end
            // must leave the device to the outer scope.
            EXPECT_TRUE(inner.IsOpen());
        }
        EXPECT_TRUE(mEngine->IsDeviceOpen());
    }
    EXPECT_FALSE(mEngine->IsDeviceOpen());
}

TEST_F(HIDUpdateEngine, ScopeOnAMissingInterfaceIsNotOpen)
{
    UseDevice("mode=normal");
    MakeEngine();
    LHIDUpdateEngine::DeviceDefinitionEx record(DefaultDefinition());
    // The marker text shows that a failed search leaves the caller's path as it was.
    WString path(u"unchanged");
    EXPECT_EQ(mEngine->FindHidDevicePath(record, path), E_FAIL);
    EXPECT_TRUE(path == u"unchanged");
    LHIDUpdateEngine::DeviceOpenScope scope(*mEngine);
    EXPECT_FALSE(scope.IsOpen());
}

TEST_F(HIDUpdateEngine, OpenWithRetriesGivesUpAtOnceWhenAborted)
{
    UseDevice("mode=update");
    MakeEngine();
    // The flag is set before the first attempt, so it has to be looked at before the search and
    // not just between retries.
    mEngine->SetAbortRequested(true);
    LHIDUpdateEngine::DeviceDefinitionEx record(DefaultDefinition());
    WString path;
    // The boot loader is there: a single attempt would have found it.
    EXPECT_EQ(mEngine->OpenDeviceWithRetries(record, path), E_FAIL);
    EXPECT_TRUE(path.IsEmpty());
}

TEST_F(HIDUpdateEngine, AbortOutsideAnUploadIsRefused)
{
    UseDevice("mode=update");
    MakeScannedEngine();
    ASSERT_EQ(mEngine->GetDeviceState(), LUpdateEngineInterface::DeviceStateInUpdateMode);
    EXPECT_EQ(mEngine->AbortUpdate(), E_FAIL);
    // A refused abort must not leave the flag behind, since a set flag makes OpenDeviceWithRetries
    // give up at once.
    EXPECT_FALSE(mEngine->IsAbortRequested());
}

TEST_F(HIDUpdateEngine, EnterUpdateModeWaitsForThePersonAndSendsNothing)
{
    UseDevice("mode=normal");
    MakeScannedEngine();
    ASSERT_EQ(mEngine->GetDeviceState(), LUpdateEngineInterface::DeviceStateNotInUpdateMode);
    EXPECT_EQ(mEngine->EnterUpdateMode(), S_OK);
    EXPECT_EQ(mEngine->GetDeviceState(), LUpdateEngineInterface::DeviceStateTransitioningToUpdateMode);
    EXPECT_EQ(mDevice->GetCounters().queries, 0u);

    // Still in normal mode: the rescan keeps waiting and posts nothing.
    mEngine->ClearStates();
    EXPECT_EQ(mEngine->RescanSelectedDevice(), S_OK);
    EXPECT_EQ(mEngine->GetDeviceState(), LUpdateEngineInterface::DeviceStateTransitioningToUpdateMode);
    EXPECT_TRUE(mEngine->States().empty());

    // The person switched it: the next rescan finds the boot loader.
    mDevice->SwitchToUpdateMode();
    EXPECT_EQ(mEngine->RescanSelectedDevice(), S_OK);
    EXPECT_EQ(mEngine->GetDeviceState(), LUpdateEngineInterface::DeviceStateInUpdateMode);
    // S_FALSE tells the caller that there was nothing to do, because the device is already in
    // update mode.
    EXPECT_EQ(mEngine->EnterUpdateMode(), S_FALSE);
}

TEST_F(HIDUpdateEngine, RescanOfAVanishedDeviceGivesReasonFour)
{
    UseDevice("mode=update");
    MakeScannedEngine();
    ASSERT_EQ(mEngine->GetDeviceState(), LUpdateEngineInterface::DeviceStateInUpdateMode);
    // Swaps the device under an engine that has already scanned. The rescan still returns S_OK;
    // the loss shows only in the state and the reason.
    UseDevice("mode=absent");
    EXPECT_EQ(mEngine->RescanSelectedDevice(), S_OK);
    EXPECT_EQ(mEngine->GetDeviceState(), LUpdateEngineInterface::DeviceStateCannotUpdate);
    std::int32_t reason = -1;
    EXPECT_EQ(mEngine->GetCannotUpdateReason(reason), S_OK);
    EXPECT_EQ(reason, LUpdateEngineInterface::CannotUpdateDeviceAccessFailure);
}

} // namespace
} // namespace EngineTest
