/*
 * Drives a simulated USB device through the calls a host would use and checks its replies,
 * received image, counters and presence. A test builds its device from a settings text with
 * MakeDevice, sends packets through Send or Upload and judges the replies with Exchange. An upload
 * needs the order start, blocks, finish, because the device refuses blocks and a finish that come
 * before a start. The generation from CurrentPresence ties a read, write or MIDI call to one
 * appearance of the device, and calls with an older one are turned away. The fixture tests near
 * the end use files instead of delays, so that a change happens at a point the test chooses.
 */
#include "DeviceSimulator/SimulatedDevice.h"

#include "Platform/Devices/UsbHid.h"
#include "Support/DeviceStep.h"
#include "Support/Eventually.h"
#include "Support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <numeric>
#include <string>

namespace ZEK::DeviceSimulator {
namespace {

// A text the parser refuses is recorded as a failure with the parser's message, but a device is
// still built from the config as it stands. The check is an EXPECT because gtest's ASSERT macros
// return without a value and so do not compile in a function that returns one.
std::shared_ptr<SimulatedDevice> MakeDevice(const std::string& text)
{
    SimulatorConfig config;
    std::string error;
    EXPECT_TRUE(ParseSimulatorConfig(text, config, error)) << error;
    return std::make_shared<SimulatedDevice>(config);
}

// One command to the boot loader and its reply, as the host sees them.
struct Exchange {
    // Stays E_FAIL until a read has set it, so an Exchange that was not filled does not count as
    // Ok.
    ZEKRESULT readResult = E_FAIL;
    std::array<std::uint8_t, kReportSize> report{};

    // The third byte is the command plus an offset: kReplyOffset when the device accepts the
    // command, kRefusalOffset when it refuses. The tests compare with those sums to tell the two
    // apart.
    std::uint8_t Code() const { return report[2]; }
    // A refusal, a garbled reply and a reply to another command all give false here, as does a
    // read that ended without a report. A test that must know which of these happened has to look
    // at readResult and Code itself.
    bool Ok(std::uint8_t command) const
    {
        return readResult == S_OK && report[0] == kMagic && report[1] == kReplyMark &&
               report[2] == command + kReplyOffset;
    }
};

// The generation is taken anew for each packet, so this talks to the device in whatever mode it is
// at that moment, also after a restart. The packet is copied to the front of a zeroed report of
// kReportSize bytes. A failed write is recorded as a test failure, yet the read still runs. With a
// timeoutMs of 0 the reply has to be due already, which some tests use to show that there is no
// delay.
Exchange Send(SimulatedDevice& device, const Packet& packet, int timeoutMs = 2000)
{
    const auto presence = device.CurrentPresence();
    std::array<std::uint8_t, kReportSize> out{};
    std::copy(packet.begin(), packet.end(), out.begin());
    Exchange exchange;
    EXPECT_EQ(device.WriteReport(presence.generation, out), S_OK);
    exchange.readResult = device.ReadReport(presence.generation, exchange.report, timeoutMs);
    return exchange;
}

// The values rise by one from first and wrap after 255; Bytes(40, 0xA0) runs from 0xA0 to 0xC7.
// Neighbouring bytes differ, so data stored in the wrong place shows up in a comparison.
std::vector<std::uint8_t> Bytes(std::size_t count, std::uint8_t first)
{
    std::vector<std::uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// Sends a whole image in blocks as the updater does; returns the index of the
// first block that was not acknowledged, or the block count.
std::size_t Upload(SimulatedDevice& device, const std::vector<std::uint8_t>& image)
{
    // Rounded up so that a short last block counts: 40 bytes in blocks of 16 give (40 + 15) / 16 =
    // 3. An empty image gives 0 blocks and nothing is sent.
    const std::size_t blocks = (image.size() + kBlockSize - 1) / kBlockSize;
    for (std::size_t k = 0; k < blocks; ++k) {
        // Full blocks except perhaps the last: for 40 bytes the third one holds 40 - 32 = 8.
        const std::size_t size = std::min(kBlockSize, image.size() - k * kBlockSize);
        // Offset and number both come from k, as the device refuses a block whose number does not
        // fit its offset.
        const auto packet = MakeDataBlock(static_cast<std::uint32_t>(k * kBlockSize), static_cast<std::uint32_t>(k),
                                          std::span(image.data() + k * kBlockSize, size));
        // The wait is shorter than Send's default because some tests expect a reply to stay out,
        // and each of those would otherwise cost two seconds.
        if (!Send(device, packet, 200).Ok(kCommandDataBlock)) {
            return k;
        }
    }
    return blocks;
}

TEST(SimulatedBootLoader, QueryReportsTheBootLoaderVersionInBytesFourAndSix)
{
    // No start is sent: a query is answered without one.
    auto device = MakeDevice("mode=update");
    const auto reply = Send(*device, MakeCommand(kCommandQuery));
    ASSERT_TRUE(reply.Ok(kCommandQuery));
    EXPECT_EQ(reply.report[4], kBootLoaderVersionHigh);
    EXPECT_EQ(reply.report[6], kBootLoaderVersionLow);
    EXPECT_EQ(reply.report[3], 0);
    // Ok has already compared bytes 0 to 2, and past the version the report must hold nothing but
    // zeros.
    EXPECT_TRUE(std::all_of(reply.report.begin() + 7, reply.report.end(), [](auto b) { return b == 0; }));
}

TEST(SimulatedBootLoader, KeepsTheUploadedImageAndWritesItOutAfterFinish)
{
    // The process id keeps the files of test runs that share the temporary folder apart.
    const auto path = std::filesystem::temp_directory_path() / ("zek-sim-image-" + std::to_string(::getpid()));
    const auto progress = std::filesystem::temp_directory_path() / ("zek-sim-blocks-" + std::to_string(::getpid()));
    // The restart lies a minute ahead, so the image and the counters are read while the device is
    // still away after its finish.
    auto device = MakeDevice("mode=update;restart-after-finish=60000;image-out=" + path.string() +
                             ";progress-out=" + progress.string());
    const auto image = Bytes(40, 0xA0);

    ASSERT_TRUE(Send(*device, MakeCommand(kCommandQuery)).Ok(kCommandQuery));
    ASSERT_TRUE(Send(*device, MakeCommand(kCommandStart)).Ok(kCommandStart));
    // The start alone creates no progress file; that comes with the blocks.
    EXPECT_FALSE(std::filesystem::exists(progress));
    // Two full blocks and one of 8 bytes.
    ASSERT_EQ(Upload(*device, image), 3u);
    // The blocks received so far, rewritten after each.
    std::string blocks;
    std::ifstream(progress) >> blocks;
    EXPECT_EQ(blocks, "3");
    std::filesystem::remove(progress);
    ASSERT_TRUE(Send(*device, MakeCommand(kCommandFinish)).Ok(kCommandFinish));

    auto expected = image;
    expected.resize(48, 0); // the last block with its zero fill
    EXPECT_EQ(device->ReceivedImage(), expected);
    // The file is opened without any wait, so it has to be complete by the time the finish is
    // acknowledged.
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> written{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(written, expected);
    std::filesystem::remove(path);

    const auto counters = device->GetCounters();
    EXPECT_EQ(counters.queries, 1u);
    EXPECT_EQ(counters.starts, 1u);
    EXPECT_EQ(counters.blocks, 3u);
    EXPECT_EQ(counters.finishes, 1u);
    EXPECT_EQ(counters.refusals, 0u);
}

TEST(SimulatedBootLoader, BlockNumbersWrapAtSixtyFour)
{
    auto device = MakeDevice("mode=update");
    ASSERT_TRUE(Send(*device, MakeCommand(kCommandStart)).Ok(kCommandStart));
    const auto data = Bytes(16, 1);
    // Offset 1024 is 64 * 16, so this is block 64, and 64 modulo 64 puts 0 into both number bytes.
    // The device has to work the number out from the offset in the same way to accept it.
    const auto block = MakeDataBlock(1024, 64, data);
    EXPECT_EQ(block[kBlockNumberAt], 0);
    EXPECT_EQ(block[kBlockNumberAt + 1], 0);
    EXPECT_TRUE(Send(*device, block).Ok(kCommandDataBlock));
    // The block is the first one after the start although its offset is 1024. The image holds just
    // the 16 bytes sent, with no filler for the blocks before them.
    EXPECT_EQ(device->ReceivedImage(), data);
}

TEST(SimulatedBootLoader, RefusesBlocksThatDoNotCheckOut)
{
    const auto data = Bytes(16, 7);
    // With start false the packet is the first thing the device gets; otherwise a start goes ahead
    // of it, so that the packet itself is the only reason for the refusal.
    struct Case {
        const char* name;
        bool start;
        Packet packet;
    };
    Packet badSum = MakeDataBlock(0, 0, data);
    // One bit of the sum is flipped and the data left as it was. The next packet does the reverse,
    // changing a data byte after the sum was formed, so the two cases fail the same comparison
    // from either side.
    badSum[kBlockSumAt + 1] ^= 1;
    Packet badData = MakeDataBlock(0, 0, data);
    badData[kBlockDataAt + 5] ^= 0x10;
    // In the last two rows the sum fits but the position does not: offset 16 belongs to block 1
    // while the number says 0, and offset 8 is no multiple of the block size of 16.
    const Case cases[] = {
        {"before start", false, MakeDataBlock(0, 0, data)},
        {"wrong sum", true, badSum},
        {"data changed on the way", true, badData},
        {"number does not match offset", true, MakeDataBlock(16, 0, data)},
        {"offset inside a block", true, MakeDataBlock(8, 0, data)},
    };
    for (const auto& c : cases) {
        // A new device for each case, so that the single refusal counted below belongs to this
        // packet.
        auto device = MakeDevice("mode=update");
        if (c.start) {
            ASSERT_TRUE(Send(*device, MakeCommand(kCommandStart)).Ok(kCommandStart));
        }
        const auto reply = Send(*device, c.packet);
        // A refusal is a reply like any other, so the read succeeds and only the code tells that
        // the block was turned down.
        EXPECT_EQ(reply.readResult, S_OK) << c.name;
        EXPECT_EQ(reply.Code(), kCommandDataBlock + kRefusalOffset) << c.name;
        EXPECT_TRUE(device->ReceivedImage().empty()) << c.name;
        EXPECT_EQ(device->GetCounters().refusals, 1u) << c.name;
    }
}

TEST(SimulatedBootLoader, RefusesFinishBeforeStartAndUnknownCommandsAndIgnoresForeignPackets)
{
    auto device = MakeDevice("mode=update");
    EXPECT_EQ(Send(*device, MakeCommand(kCommandFinish)).Code(), kCommandFinish + kRefusalOffset);
    EXPECT_EQ(Send(*device, MakeCommand(0xC7)).Code(), 0xC7 + kRefusalOffset);
    Packet foreign = MakeCommand(kCommandQuery);
    foreign[1] = 'X';
    // With the second byte changed the packet is not taken for a command at all. It gets no
    // refusal, just silence, so the read runs into its time-out, kept at 50 ms because the full
    // wait is expected here.
    EXPECT_EQ(Send(*device, foreign, 50).readResult, Platform::kResultTimedOut);
    // The refused finish must not have sent the device into its restart.
    EXPECT_EQ(device->CurrentPresence().mode, DeviceMode::Update);
}

TEST(SimulatedBootLoader, TimeoutFaultSwallowsOneReplyOnly)
{
    // Blocks count from 0, so block 0 is acknowledged and the reply to block 1 stays out. Upload
    // then gives up and returns 1.
    auto device = MakeDevice("mode=update;fault=timeout@1");
    ASSERT_TRUE(Send(*device, MakeCommand(kCommandStart)).Ok(kCommandStart));
    const auto image = Bytes(48, 0);
    EXPECT_EQ(Upload(*device, image), 1u);
    // The same block again is answered: the fault happens once.
    ASSERT_TRUE(Send(*device, MakeCommand(kCommandStart)).Ok(kCommandStart));
    EXPECT_EQ(Upload(*device, image), 3u);
}

TEST(SimulatedBootLoader, GarbleFaultAnswersWithAWrongReply)
{
    auto device = MakeDevice("mode=update;fault=garble@2");
    ASSERT_TRUE(Send(*device, MakeCommand(kCommandStart)).Ok(kCommandStart));
    const auto image = Bytes(64, 0);
    // Blocks 0 and 1 are acknowledged; block 2 gets a reply that Ok rejects.
    EXPECT_EQ(Upload(*device, image), 2u);
    // Block 3 at offset 48 follows without block 2 being sent again, which shows that the device
    // keeps answering after the garbled reply.
    const auto next = Send(*device, MakeDataBlock(48, 3, std::span(image.data() + 48, 16)));
    EXPECT_TRUE(next.Ok(kCommandDataBlock));
}

TEST(SimulatedBootLoader, GarbledReplyStillArrivesButDoesNotAcknowledge)
{
    auto device = MakeDevice("mode=update;fault=garble@0");
    ASSERT_TRUE(Send(*device, MakeCommand(kCommandStart)).Ok(kCommandStart));
    const auto reply = Send(*device, MakeDataBlock(0, 0, Bytes(16, 0)));
    // The read succeeds and the first byte is right, so a host that looked no further would take
    // the block as accepted. Only the code gives the garbled reply away.
    EXPECT_EQ(reply.readResult, S_OK);
    EXPECT_EQ(reply.report[0], kMagic);
    EXPECT_NE(reply.Code(), kCommandDataBlock + kReplyOffset);
}

TEST(SimulatedBootLoader, VanishFaultRemovesTheDeviceForGood)
{
    auto device = MakeDevice("mode=update;fault=vanish@1;restart-after-finish=0");
    // Kept for the raw calls below: Send would ask for the presence again and could not show what
    // happens to a caller that still holds the old generation.
    const auto generation = device->CurrentPresence().generation;
    ASSERT_TRUE(Send(*device, MakeCommand(kCommandStart)).Ok(kCommandStart));
    const auto image = Bytes(32, 0);
    const auto second = MakeDataBlock(16, 1, std::span(image.data() + 16, 16));
    // Only the first 16 bytes go up here, so the next block is block 1, the one that sets off the
    // fault.
    ASSERT_EQ(Upload(*device, std::vector<std::uint8_t>(image.begin(), image.begin() + 16)), 1u);

    std::array<std::uint8_t, kReportSize> out{};
    std::copy(second.begin(), second.end(), out.begin());
    // The write that makes the device vanish still succeeds; the loss shows at the read that
    // follows, and at later writes.
    EXPECT_EQ(device->WriteReport(generation, out), S_OK);
    std::array<std::uint8_t, kReportSize> in{};
    EXPECT_EQ(device->ReadReport(generation, in, 1000), Platform::kResultDeviceGone);
    EXPECT_EQ(device->CurrentPresence().mode, DeviceMode::Absent);
    EXPECT_EQ(device->WriteReport(generation, out), Platform::kResultDeviceGone);
    // A vanished device does not come back, neither through the restart time of 0 in its settings
    // nor through a switch by hand.
    device->SwitchToUpdateMode();
    EXPECT_EQ(device->CurrentPresence().mode, DeviceMode::Absent);
}

// From the stall's block on every reply is slow, the block's own included,
// and the blocks are still taken. Only the lower bound is checked.
TEST(SimulatedBootLoader, StallFaultSlowsEveryReplyFromItsBlockOn)
{
    auto device = MakeDevice("mode=update;fault=stall@2");
    // A time-out of 0 here and for blocks 0 and 1 shows that the replies before the stall carry no
    // delay.
    ASSERT_TRUE(Send(*device, MakeCommand(kCommandStart), 0).Ok(kCommandStart));
    const auto image = Bytes(64, 0);
    for (std::uint32_t k = 0; k < 2; ++k) {
        EXPECT_TRUE(
            Send(*device, MakeDataBlock(16 * k, k, std::span(image.data() + 16 * k, 16)), 0).Ok(kCommandDataBlock));
    }
    // Block 2 starts the stall, and the query after it shows that the slowness is not limited to
    // blocks.
    for (const Packet& packet : {MakeDataBlock(32, 2, std::span(image.data() + 32, 16)), MakeCommand(kCommandQuery)}) {
        const auto sent = std::chrono::steady_clock::now();
        // The command sits in the third byte of a packet, so the same check serves the block and
        // the query.
        EXPECT_TRUE(Send(*device, packet, 5000).Ok(packet[2]));
        EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(kSlowReplyMs));
    }
    EXPECT_EQ(device->GetCounters().blocks, 3u);
}

TEST(SimulatedBootLoader, NakStartRefusesTheFirstStartOnly)
{
    auto device = MakeDevice("mode=update;fault=nak-start");
    EXPECT_EQ(Send(*device, MakeCommand(kCommandStart)).Code(), kCommandStart + kRefusalOffset);
    // The refused start did not open an upload, so a block is refused as well until a second start
    // gets through.
    EXPECT_EQ(Send(*device, MakeDataBlock(0, 0, Bytes(16, 0))).Code(), kCommandDataBlock + kRefusalOffset);
    EXPECT_TRUE(Send(*device, MakeCommand(kCommandStart)).Ok(kCommandStart));
}

TEST(SimulatedBootLoader, RestartsIntoNormalModeWithTheNewVersionAfterFinish)
{
    // No restart time is given and the default is 0, so the device is back by the next look at its
    // presence after the finish.
    auto device = MakeDevice("mode=update;version=5.2;new-version=5.4;pid=0x0010;bootpid=0x0011");
    const auto bootLoader = device->CurrentPresence();
    EXPECT_EQ(bootLoader.productId, 0x0011);
    ASSERT_TRUE(Send(*device, MakeCommand(kCommandStart)).Ok(kCommandStart));
    ASSERT_EQ(Upload(*device, Bytes(16, 0)), 1u);
    ASSERT_TRUE(Send(*device, MakeCommand(kCommandFinish)).Ok(kCommandFinish));

    const auto normal = device->CurrentPresence();
    EXPECT_EQ(normal.mode, DeviceMode::Normal);
    EXPECT_EQ(normal.productId, 0x0010);
    EXPECT_NE(normal.generation, bootLoader.generation);
    // The finish swaps version for new-version: 5.2 at the beginning, 5.4 now.
    EXPECT_EQ(device->CurrentVersion(), std::make_pair(std::uint8_t{5}, std::uint8_t{4}));
    std::array<std::uint8_t, kReportSize> in{};
    // The device is there again, but not for a caller holding the boot loader's generation. It
    // must ask for the presence anew.
    EXPECT_EQ(device->ReadReport(bootLoader.generation, in, 0), Platform::kResultDeviceGone);
}

TEST(SimulatedBootLoader, StaysAwayUntilTheRestartTime)
{
    // Ten minutes, far longer than the test runs, so the device is still away when it is looked
    // at.
    auto device = MakeDevice("mode=update;restart-after-finish=600000");
    ASSERT_TRUE(Send(*device, MakeCommand(kCommandStart)).Ok(kCommandStart));
    ASSERT_TRUE(Send(*device, MakeCommand(kCommandFinish)).Ok(kCommandFinish));
    EXPECT_EQ(device->CurrentPresence().mode, DeviceMode::Absent);
}

TEST(SimulatedDeviceModes, ThePersonSwitchesTheDeviceIntoItsBootLoader)
{
    auto device = MakeDevice("pid=0x0020;bootpid=0x0021");
    const auto normal = device->CurrentPresence();
    EXPECT_EQ(normal.mode, DeviceMode::Normal);
    EXPECT_EQ(normal.productId, 0x0020);
    device->SwitchToUpdateMode();
    const auto update = device->CurrentPresence();
    EXPECT_EQ(update.mode, DeviceMode::Update);
    EXPECT_EQ(update.productId, 0x0021);
    // The device left its normal appearance with the switch, so a MIDI message addressed to that
    // generation no longer reaches it.
    EXPECT_EQ(device->ReceiveMidi(normal.generation, kIdentityRequest), Platform::kResultDeviceGone);

    // A delay of 0 has already passed at the first look, and it takes an absent device into update
    // mode just as it does a normal one. Without a switch setting an absent device stays away and
    // shows a vendor of 0.
    EXPECT_EQ(MakeDevice("switch-to-update-after=0")->CurrentPresence().mode, DeviceMode::Update);
    EXPECT_EQ(MakeDevice("mode=absent;switch-to-update-after=0")->CurrentPresence().mode, DeviceMode::Update);
    EXPECT_EQ(MakeDevice("switch-to-update-after=600000")->CurrentPresence().mode, DeviceMode::Normal);
    EXPECT_EQ(MakeDevice("mode=absent")->CurrentPresence().mode, DeviceMode::Absent);
    EXPECT_EQ(MakeDevice("mode=absent")->CurrentPresence().vendorId, 0);
}

// Steps a test takes by creating the file the device's settings name.
class SimulatedDeviceSteps : public Testing::TempFolderTest {
protected:
    SimulatedDeviceSteps() : TempFolderTest("zek-device-steps") {}
};

TEST_F(SimulatedDeviceSteps, TheDeviceEntersItsBootLoaderOnceItsFileExists)
{
    for (const std::string mode : {"normal", "absent"}) {
        SCOPED_TRACE(mode);
        // The file name holds the mode, as a file left by the first round would switch the second
        // device at once.
        const Testing::DeviceStep step("switch-to-update-on", Path("switch-" + mode));
        auto device = MakeDevice("mode=" + mode + ";" + step.Setting());
        const auto before = device->CurrentPresence();
        EXPECT_EQ(before.mode, mode == "normal" ? DeviceMode::Normal : DeviceMode::Absent);
        // Asking again changes nothing: the generation moves on with a change of the device, not
        // with each call.
        EXPECT_EQ(device->CurrentPresence().generation, before.generation);
        step.Take();
        const auto after = device->CurrentPresence();
        EXPECT_EQ(after.mode, DeviceMode::Update);
        EXPECT_NE(after.generation, before.generation);
    }
}

TEST_F(SimulatedDeviceSteps, AfterTheFinishTheDeviceStaysAwayUntilItsRestartFileExists)
{
    // A file made before the finish restarts the device as soon as it left.
    for (const bool early : {false, true}) {
        SCOPED_TRACE(early ? "file before the finish" : "file after the finish");
        // Each round has its own file, so the one made early cannot release the late round.
        const Testing::DeviceStep step("restart-after-finish-on", Path(early ? "early" : "late"));
        auto device = MakeDevice("mode=update;new-version=5.4;" + step.Setting());
        if (early) {
            step.Take();
        }
        ASSERT_TRUE(Send(*device, MakeCommand(kCommandStart)).Ok(kCommandStart));
        ASSERT_TRUE(Send(*device, MakeCommand(kCommandFinish)).Ok(kCommandFinish));
        // Only the late round can see the device away; in the early one the file is already there
        // when the finish is handled.
        if (!early) {
            EXPECT_EQ(device->CurrentPresence().mode, DeviceMode::Absent);
            step.Take();
        }
        EXPECT_EQ(device->CurrentPresence().mode, DeviceMode::Normal);
        EXPECT_EQ(device->CurrentVersion(), std::make_pair(std::uint8_t{5}, std::uint8_t{4}));
    }
}

// A person updates the device again and again: each switch and each restart
// waits for its file to be made anew, not for the one of the last update.
TEST_F(SimulatedDeviceSteps, EachUpdateWaitsForItsOwnSteps)
{
    const Testing::DeviceStep switched("switch-to-update-on", Path("switch"));
    const Testing::DeviceStep restarted("restart-after-finish-on", Path("restart"));
    auto device = MakeDevice("mode=normal;" + switched.Setting() + ";" + restarted.Setting());
    for (int update = 1; update <= 2; ++update) {
        SCOPED_TRACE("update " + std::to_string(update));
        // In the second round the switch step was already taken once in the first. Finding the
        // device in normal mode shows that the earlier step does not count again.
        EXPECT_EQ(device->CurrentPresence().mode, DeviceMode::Normal);
        switched.Take();
        ASSERT_EQ(device->CurrentPresence().mode, DeviceMode::Update);
        ASSERT_TRUE(Send(*device, MakeCommand(kCommandStart)).Ok(kCommandStart));
        ASSERT_TRUE(Send(*device, MakeCommand(kCommandFinish)).Ok(kCommandFinish));
        // The same for the restart: in the second round the step taken at the end of the first
        // must not bring the device back.
        EXPECT_EQ(device->CurrentPresence().mode, DeviceMode::Absent);
        restarted.Take();
    }
    EXPECT_EQ(device->CurrentPresence().mode, DeviceMode::Normal);
    EXPECT_EQ(device->GetCounters().finishes, 2u);
}

// Replies wait for the latency, and for kSlowReplyMs at least until the
// slow-until file exists. Only the lower bound is checked: a loaded machine
// answers later.
TEST_F(SimulatedDeviceSteps, RepliesNoEarlierThanTheirLatency)
{
    // The file is shared by all the cases and ends the slowness once it exists, so it is made only
    // after the loop.
    const Testing::DeviceStep go("slow-until", Path("go"));
    struct Case {
        std::string settings;
        std::uint32_t leastMs;
    };
    const Case cases[] = {
        {"latency=300", 300},
        {go.Setting(), kSlowReplyMs},
        {"latency=1200;" + go.Setting(), 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        auto device = MakeDevice("mode=update;" + c.settings);
        // Taken before the packet is sent, so the measured time cannot come out shorter than the
        // device's own wait.
        const auto sent = std::chrono::steady_clock::now();
        // The time-out has to be longer than the longest delay in the table, or the read would end
        // without a reply.
        EXPECT_TRUE(Send(*device, MakeCommand(kCommandQuery), 5000).Ok(kCommandQuery));
        EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(c.leastMs));
    }
    // Once the file exists, a reply without latency is there at once.
    auto device = MakeDevice("mode=update;" + go.Setting());
    go.Take();
    EXPECT_TRUE(Send(*device, MakeCommand(kCommandQuery), 0).Ok(kCommandQuery));
}

// A held reply goes out only once the hold-until file exists, however short
// the read's time-out: the read waits for the file. Removing the file holds
// the replies again.
TEST_F(SimulatedDeviceSteps, AHeldReplyWaitsForItsFileWhateverTheReadsTimeOut)
{
    const Testing::DeviceStep released("hold-until", Path("released"));
    for (const bool answeredFirst : {false, true}) {
        SCOPED_TRACE(answeredFirst ? "held again once the file is gone" : "held from the start");
        auto device = MakeDevice("mode=update;" + released.Setting());
        std::uint32_t queries = 0;
        if (answeredFirst) {
            released.Take();
            EXPECT_TRUE(Send(*device, MakeCommand(kCommandQuery), 0).Ok(kCommandQuery));
            // From here on the device holds its replies again, although it has answered one
            // already.
            std::filesystem::remove(Path("released"));
            // The counter goes on over the life of the device, so the wait below has to look for
            // one more than the query already answered.
            queries = 1;
        }
        // Set by the test's thread and read by the one that waits for the reply, hence atomic.
        std::atomic<bool> releasing{false};
        // The reply, and whether the test had begun to release it when the
        // read ended.
        auto read = std::async(std::launch::async, [&] {
            // The time-out is 0, yet this call blocks until the file is made, which is why it runs
            // on a thread of its own. The flag is loaded after Send has returned.
            const Exchange exchange = Send(*device, MakeCommand(kCommandQuery), 0);
            return std::make_pair(exchange, releasing.load());
        });
        // Released however the wait ends: the read would hold the test.
        EXPECT_TRUE(ZEK::Test::Eventually([&] { return device->GetCounters().queries == queries + 1; }));
        // Set before the file is made. The other way round, the read could end between the two
        // steps, load false and fail the test although the device had waited properly.
        releasing = true;
        released.Take();
        const auto [exchange, afterRelease] = read.get();
        EXPECT_TRUE(exchange.Ok(kCommandQuery));
        EXPECT_TRUE(afterRelease) << "the read ended before the reply was released";
        // Released, the device answers as usual.
        EXPECT_TRUE(Send(*device, MakeCommand(kCommandQuery), 0).Ok(kCommandQuery));
        // Removed so that the next round starts with its replies held.
        std::filesystem::remove(Path("released"));
    }
}

// Keeps the messages in the order they arrive. The tests look at them straight after ReceiveMidi,
// without waiting, so a reply has to be delivered before that call returns.
class RecordingListener : public MidiListener {
public:
    void Deliver(std::vector<std::uint8_t> message, std::chrono::steady_clock::time_point) override
    {
        std::lock_guard lock(mutex);
        messages.push_back(std::move(message));
    }
    std::mutex mutex;
    std::vector<std::vector<std::uint8_t>> messages;
};

TEST(SimulatedDeviceMidi, AnswersTheIdentityRequestWithItsVersion)
{
    auto device = MakeDevice("version=5.3");
    const auto generation = device->CurrentPresence().generation;
    auto listener = std::make_shared<RecordingListener>();
    device->AddMidiListener(generation, listener);

    // A note is accepted but not answered, so the one message recorded below must come from the
    // identity request.
    const std::uint8_t noteOn[] = {0x90, 0x3C, 0x64};
    EXPECT_EQ(device->ReceiveMidi(generation, noteOn), S_OK);
    EXPECT_EQ(device->ReceiveMidi(generation, kIdentityRequest), S_OK);

    ASSERT_EQ(listener->messages.size(), 1u);
    const auto& reply = listener->messages[0];
    ASSERT_EQ(reply.size(), kIdentityReplySize);
    // The fixed start of a MIDI identity reply: F0 opens a system exclusive message, 7E marks it
    // as universal non-real-time, 7F is the device ID, and 06 02 names the identity reply.
    const std::vector<std::uint8_t> head(reply.begin(), reply.begin() + 5);
    EXPECT_EQ(head, (std::vector<std::uint8_t>{0xF0, 0x7E, 0x7F, 0x06, 0x02}));
    EXPECT_EQ(reply[13], 5);
    EXPECT_EQ(reply[14], 3);
    EXPECT_EQ(reply.back(), 0xF7);
    // Between F0 and F7 a system exclusive message may carry only 7-bit values; a byte from 0x80
    // up would be read as a status byte and break the message.
    EXPECT_TRUE(std::all_of(reply.begin() + 1, reply.end() - 1, [](auto b) { return b < 0x80; }));
    EXPECT_EQ(device->GetCounters().identityRequests, 1u);
}

TEST(SimulatedDeviceMidi, ListenersOfAnEarlierAppearanceHearNothing)
{
    auto device = MakeDevice("mode=update;restart-after-finish=0");
    auto stale = std::make_shared<RecordingListener>();
    // Registered for the boot loader's generation, which ends with the finish.
    device->AddMidiListener(device->CurrentPresence().generation, stale);
    ASSERT_TRUE(Send(*device, MakeCommand(kCommandStart)).Ok(kCommandStart));
    ASSERT_TRUE(Send(*device, MakeCommand(kCommandFinish)).Ok(kCommandFinish));
    const auto generation = device->CurrentPresence().generation;
    // The request is accepted under the new generation, so the empty list below is not due to a
    // refused call.
    EXPECT_EQ(device->ReceiveMidi(generation, kIdentityRequest), S_OK);
    EXPECT_TRUE(stale->messages.empty());
}

} // namespace
} // namespace ZEK::DeviceSimulator
