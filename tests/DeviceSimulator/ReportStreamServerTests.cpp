#include "DeviceSimulator/ReportStreamServer.h"
#include "Support/Eventually.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace ZEK::DeviceSimulator {
namespace {

// How long a reply the server owes may take to come through its thread.
constexpr int kReplyDeadlineMs = static_cast<int>(std::chrono::milliseconds(ZEK::Test::kWaitDeadline).count());

// Reads one 64-byte input report from fd, or fails after timeoutMs.
bool ReadReportFrom(int fd, std::array<std::uint8_t, 64>& report, int timeoutMs)
{
    std::size_t got = 0;
    while (got < report.size()) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, timeoutMs) <= 0) {
            return false;
        }
        const ssize_t n = ::read(fd, report.data() + got, report.size() - got);
        if (n <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// A byte stream with the server on one end and the test as the program on the other.
class ReportStream : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, mFds), 0); }

    void TearDown() override
    {
        server.reset();
        ::close(mFds[0]);
        ::close(mFds[1]);
    }

    void Serve(const std::string& settings)
    {
        SimulatorConfig config;
        std::string error;
        ASSERT_TRUE(ParseSimulatorConfig(settings, config, error)) << error;
        device = std::make_shared<SimulatedDevice>(config);
        server = std::make_unique<ReportStreamServer>(device, mFds[0]);
    }

    static std::vector<std::uint8_t> Frame(const Packet& packet)
    {
        std::vector<std::uint8_t> frame(65, 0);
        std::copy(packet.begin(), packet.end(), frame.begin() + 1);
        return frame;
    }

    void Write(const std::vector<std::uint8_t>& bytes)
    {
        ASSERT_EQ(::write(mFds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    bool ReadReport(std::array<std::uint8_t, 64>& report, int timeoutMs = kReplyDeadlineMs)
    {
        return ReadReportFrom(mFds[1], report, timeoutMs);
    }

    std::shared_ptr<SimulatedDevice> device;
    std::unique_ptr<ReportStreamServer> server;

private:
    int mFds[2] = {-1, -1};
};

TEST_F(ReportStream, CutsOutputReportsFromTheStreamWhateverTheChunks)
{
    Serve("mode=update");
    const auto query = Frame(MakeCommand(kCommandQuery));
    const auto start = Frame(MakeCommand(kCommandStart));
    // One report in two chunks, then two reports in one chunk.
    Write(std::vector<std::uint8_t>(query.begin(), query.begin() + 10));
    Write(std::vector<std::uint8_t>(query.begin() + 10, query.end()));
    std::vector<std::uint8_t> both = start;
    const auto block = Frame(MakeDataBlock(0, 0, std::vector<std::uint8_t>(16, 0x5A)));
    both.insert(both.end(), block.begin(), block.end());
    Write(both);

    std::array<std::uint8_t, 64> report{};
    ASSERT_TRUE(ReadReport(report));
    EXPECT_EQ(report[2], kCommandQuery + kReplyOffset);
    EXPECT_EQ(report[4], kBootLoaderVersionHigh);
    ASSERT_TRUE(ReadReport(report));
    EXPECT_EQ(report[2], kCommandStart + kReplyOffset);
    ASSERT_TRUE(ReadReport(report));
    EXPECT_EQ(report[2], kCommandDataBlock + kReplyOffset);
    EXPECT_EQ(device->ReceivedImage(), std::vector<std::uint8_t>(16, 0x5A));
}

TEST_F(ReportStream, IgnoresReportsWithAnotherReportId)
{
    Serve("mode=update");
    auto numbered = Frame(MakeCommand(kCommandQuery));
    numbered[0] = 2;
    Write(numbered);
    Write(Frame(MakeCommand(kCommandStart)));
    std::array<std::uint8_t, 64> report{};
    ASSERT_TRUE(ReadReport(report));
    EXPECT_EQ(report[2], kCommandStart + kReplyOffset);
    EXPECT_EQ(device->GetCounters().queries, 0u);
}

TEST_F(ReportStream, SendsTheLastReplyBeforeTheBootLoaderLeaves)
{
    Serve("mode=update;restart-after-finish=0;latency=20");
    Write(Frame(MakeCommand(kCommandStart)));
    Write(Frame(MakeCommand(kCommandFinish)));
    std::array<std::uint8_t, 64> report{};
    ASSERT_TRUE(ReadReport(report));
    EXPECT_EQ(report[2], kCommandStart + kReplyOffset);
    ASSERT_TRUE(ReadReport(report));
    EXPECT_EQ(report[2], kCommandFinish + kReplyOffset);
    EXPECT_EQ(device->CurrentPresence().mode, DeviceMode::Normal);
}

// The program reads the replies after the server was stopped, as through a
// node the test bed took away when the device left.
TEST_F(ReportStream, RepliesGivenBeforeTheDeviceLeftGoOutWhenTheServerStops)
{
    // The device vanishes at block 1 while its replies to the start and to
    // block 0 are still on their way.
    Serve("mode=update;latency=300;fault=vanish@1");
    Write(Frame(MakeCommand(kCommandStart)));
    Write(Frame(MakeDataBlock(0, 0, std::vector<std::uint8_t>(16, 1))));
    Write(Frame(MakeDataBlock(16, 1, std::vector<std::uint8_t>(16, 2))));
    const auto deadline = std::chrono::steady_clock::now() + ZEK::Test::kWaitDeadline;
    while (device->CurrentPresence().mode == DeviceMode::Update && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(device->CurrentPresence().mode, DeviceMode::Absent);
    server.reset();

    std::array<std::uint8_t, 64> report{};
    ASSERT_TRUE(ReadReport(report));
    EXPECT_EQ(report[2], kCommandStart + kReplyOffset);
    ASSERT_TRUE(ReadReport(report));
    EXPECT_EQ(report[2], kCommandDataBlock + kReplyOffset);
    EXPECT_FALSE(ReadReport(report, 0));
}

// A pseudo-terminal as the test bed's node is: the program holds the
// terminal's end, the server the other.
TEST(ReportStreamOverATerminal, CarriesEveryByteUnchanged)
{
    int server = -1;
    int program = -1;
    ASSERT_EQ(::openpty(&server, &program, nullptr, nullptr, nullptr), 0);
    SimulatorConfig config;
    std::string error;
    ASSERT_TRUE(ParseSimulatorConfig("mode=update", config, error)) << error;
    const auto device = std::make_shared<SimulatedDevice>(config);
    {
        ReportStreamServer serving(device, server);
        // Bytes a terminal takes as line ends, editing, signals or flow control.
        const std::vector<std::uint8_t> data = {0x0A, 0x0D, 0x03, 0x04, 0x11, 0x13, 0x15, 0x16,
                                                0x17, 0x1A, 0x1C, 0x7F, 0x0F, 0x12, 0xFF, 0x00};
        for (const auto& packet : {MakeCommand(kCommandStart), MakeDataBlock(0, 0, data)}) {
            std::vector<std::uint8_t> frame(65, 0);
            std::copy(packet.begin(), packet.end(), frame.begin() + 1);
            ASSERT_EQ(::write(program, frame.data(), frame.size()), 65);
            std::array<std::uint8_t, 64> report{};
            ASSERT_TRUE(ReadReportFrom(program, report, kReplyDeadlineMs));
            EXPECT_EQ(report[0], kMagic);
            EXPECT_EQ(report[2], packet[2] + kReplyOffset);
        }
        EXPECT_EQ(device->ReceivedImage(), data);
    }
    ::close(program);
    ::close(server);
}

TEST_F(ReportStream, SilentInNormalMode)
{
    Serve("mode=normal");
    Write(Frame(MakeCommand(kCommandQuery)));
    std::array<std::uint8_t, 64> report{};
    EXPECT_FALSE(ReadReport(report, 100));
}

} // namespace
} // namespace ZEK::DeviceSimulator
