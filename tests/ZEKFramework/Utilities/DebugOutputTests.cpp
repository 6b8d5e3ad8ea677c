/*
 * Checks that basic_dostream holds text until it is flushed or destroyed and then passes it on as
 * UTF-8, either to the UDP log or, with the port at 0, to the debugger output, captured here from
 * standard error. Host and port are shared by the whole process, so the fixtures save and restore
 * them. The log's destination cannot be changed after the first send, so tests about that send run
 * in a child process and report through its exit code. The last tests cover how a request for a
 * port or a console sets all this up.
 */
#include "ZEKFramework/Utilities/DebugOutput.h"

#include "Platform/Debug.h"
#include "Support/DebugCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

using namespace ZEK;
using ZEK::Test::StderrCapture;
using ZEK::Test::UdpReceiver;

namespace {

// Sets the port to 0 for each test so that flushed text reaches standard error, and puts the
// previous port back afterwards.
class DebuggerOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mPort = DebugOutput::GetUdpPort();
        DebugOutput::SetUdpPort(0);
    }
    void TearDown() override { DebugOutput::SetUdpPort(mPort); }

    std::int32_t mPort = -1;
};

TEST_F(DebuggerOutputTest, FlushedMessagesGoToTheDebuggerOutput)
{
    StderrCapture capture;
    {
        // The stream lives in an inner scope so that it is destroyed, and gives up its pending
        // text, while the capture is still in place.
        basic_dostream<char> out;
        out << "pending" << ' ' << 42;
        // Written straight to standard error: its place ahead of "pending 42" in the result proves
        // that the stream was still holding that text.
        std::fputs("[before flush]", stderr);
        out << std::endl;
        // The message ends at the null character, so "hidden" is lost.
        out << "cut here" << '\0' << "hidden";
        out.flush();
        out << "left at destruction";
    }
    EXPECT_EQ(capture.Text(), "[before flush]pending 42\ncut hereleft at destruction");
}

TEST_F(DebuggerOutputTest, WideTextArrivesAsUtf8)
{
    StderrCapture capture;
    basic_dostream<wchar_t> out;
    out << L"Gr\u00f6\u00dfe " << 3 << L" \u20ac \U0001F600" << std::endl;
    // The literal is split because the "e" would otherwise be read as a further hex digit of \x9F.
    EXPECT_EQ(capture.Text(), "Gr\xC3\xB6\xC3\x9F"
                              "e 3 \xE2\x82\xAC \xF0\x9F\x98\x80\n");
}

// The UDP log's destination is fixed by the first send of the process, so every
// test here sends to one receiver made on first use.
class UdpLogTest : public ::testing::Test {
protected:
    static UdpReceiver& Receiver()
    {
        static UdpReceiver receiver;
        return receiver;
    }

    void SetUp() override
    {
        mPort = DebugOutput::GetUdpPort();
        mHost = DebugOutput::GetUdpHost();
        DebugOutput::SetUdpHost("127.0.0.1");
        DebugOutput::SetUdpPort(Receiver().Port());
        // The streams use the host and port set above; this direct send tests where the process's
        // log really goes.
        DebugOutput::SendUdp("127.0.0.1", Receiver().Port(), "probe");
        std::string datagram;
        bool probed = false;
        // Reading up to the probe also discards the announcement of a first send and anything left
        // over from an earlier test, so each test starts with an empty receiver.
        while (Receiver().Receive(datagram, 2000)) {
            if (datagram == "probe") {
                probed = true;
                break;
            }
        }
        ASSERT_TRUE(probed) << "the UDP log of this process sends elsewhere";
    }
    void TearDown() override
    {
        DebugOutput::SetUdpPort(mPort);
        DebugOutput::SetUdpHost(mHost);
    }

    // Collects datagrams until one receive comes back with nothing. UDP has no end mark, so
    // silence is the only sign that all have arrived.
    std::vector<std::string> ReceiveAll()
    {
        std::vector<std::string> datagrams;
        std::string datagram;
        while (Receiver().Receive(datagram, 300)) {
            datagrams.push_back(datagram);
        }
        return datagrams;
    }

    std::int32_t mPort = -1;
    std::string mHost;
};

TEST_F(UdpLogTest, LongTextGoesOutInChunksOf1023)
{
    basic_dostream<char> out;
    const std::string text(3000, 'x');
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    const std::vector<std::string> datagrams = ReceiveAll();
    ASSERT_EQ(datagrams.size(), 3u);
    EXPECT_EQ(datagrams[0].size(), 1023u);
    EXPECT_EQ(datagrams[1].size(), 1023u);
    // 3000 - 2 * 1023 = 954, sent by the flush.
    EXPECT_EQ(datagrams[2].size(), 954u);
}

TEST_F(UdpLogTest, ChunksFollowWhatIsAlreadyPending)
{
    basic_dostream<char> out;
    out << std::string(1000, 'a') << std::string(100, 'b') << std::endl;
    const std::vector<std::string> datagrams = ReceiveAll();
    ASSERT_EQ(datagrams.size(), 2u);
    // The 1000 pending characters leave room for 23 more in the first chunk; the other 77 go out
    // with the newline.
    EXPECT_EQ(datagrams[0], std::string(1000, 'a') + std::string(23, 'b'));
    EXPECT_EQ(datagrams[1], std::string(77, 'b') + "\n");
}

TEST_F(UdpLogTest, SingleCharactersGrowOneMessage)
{
    basic_dostream<char> out;
    // Characters put one at a time are not cut at 1023 as longer writes are, so all 1500 arrive in
    // one datagram.
    for (int i = 0; i < 1500; ++i) {
        out.put('c');
    }
    out.flush();
    const std::vector<std::string> datagrams = ReceiveAll();
    ASSERT_EQ(datagrams.size(), 1u);
    EXPECT_EQ(datagrams[0], std::string(1500, 'c'));
}

TEST_F(UdpLogTest, WideMessagesArriveAsUtf8)
{
    basic_dostream<wchar_t> out;
    out << L"caf\u00e9 \u65e5\u672c" << std::endl;
    const std::vector<std::string> datagrams = ReceiveAll();
    ASSERT_EQ(datagrams.size(), 1u);
    EXPECT_EQ(datagrams[0], "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\n");
}

TEST_F(UdpLogTest, ProcessOutputUsesTheLogWhileThePortIsAboveZero)
{
    DebugOutput::Narrow() << "through the log" << std::endl;
    std::vector<std::string> datagrams = ReceiveAll();
    ASSERT_EQ(datagrams.size(), 1u);
    EXPECT_EQ(datagrams[0], "through the log\n");

    // The port is consulted for each message, so the same process output changes its destination
    // from here on. The empty receiver at the end shows that the text does not go to both.
    DebugOutput::SetUdpPort(0);
    StderrCapture capture;
    DebugOutput::Narrow() << "to the debugger" << std::endl;
    EXPECT_EQ(capture.Text(), "to the debugger\n");
    EXPECT_TRUE(ReceiveAll().empty());
}

// Runs in a process of its own, so that its sends are the process's first.
void FirstSendInAFreshProcess()
{
    UdpReceiver receiver;
    UdpReceiver other;
    DebugOutput::SendUdp("127.0.0.1", receiver.Port(), "first");
    DebugOutput::SendUdp("127.0.0.1", other.Port(), "second");
    DebugOutput::SendUdp(nullptr, other.Port(), "");
    // The announcement takes three datagrams. "second" is expected here although it was addressed
    // to the other receiver, because the first send has fixed the destination; the call with a
    // null host and empty text has no entry.
    const std::vector<std::string> expected{"*** APPLICATION Launched on ", "127.0.0.1", "***\n", "first", "second"};
    std::vector<std::string> got;
    std::string datagram;
    while (receiver.Receive(datagram, 300)) {
        got.push_back(datagram);
    }
    const bool otherGotNothing = !other.Receive(datagram, 100);
    // The parent sees only the exit code, so the whole verdict has to fit into it.
    std::exit(got == expected && otherGotNothing ? 0 : 1);
}

TEST(UdpLogStartTest, FirstSendAnnouncesTheAddressAndFixesTheDestination)
{
    // The threadsafe style starts the test program anew for the child, so no socket from earlier
    // tests is inherited as it would be by a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FirstSendInAFreshProcess(), ::testing::ExitedWithCode(0), "");
}

void OutOfRangePortsInAFreshProcess()
{
    UdpReceiver receiver;
    // A port that would be cut to the receiver's port must not reach it.
    DebugOutput::SendUdp("127.0.0.1", receiver.Port() + 65536, "cut");
    // Neither this call nor the one before may fix the destination, or the valid send after them
    // would not reach the receiver.
    DebugOutput::SendUdp("127.0.0.1", 0, "zero");
    DebugOutput::SendUdp("127.0.0.1", receiver.Port(), "valid");
    std::string datagram;
    std::vector<std::string> got;
    while (receiver.Receive(datagram, 300)) {
        got.push_back(datagram);
    }
    // Three datagrams of announcement and then "valid" make four; anything sent by the refused
    // ports would change the count or the position.
    std::exit(got.size() == 4 && got[3] == "valid" ? 0 : 1);
}

TEST(UdpLogStartTest, PortsOutsideUdpMakeNoSocket)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(OutOfRangePortsInAFreshProcess(), ::testing::ExitedWithCode(0), "");
}

// Two threads, each with its own stream, make the first sends at once: one
// socket, one announcement, both messages.
void ConcurrentFirstSendsInAFreshProcess()
{
    UdpReceiver receiver;
    DebugOutput::SetUdpHost("127.0.0.1");
    DebugOutput::SetUdpPort(receiver.Port());
    // Each thread has a stream of its own, so the log's socket is what the two compete for. Host
    // and port are set before either thread starts.
    auto write = [](const char* text) {
        basic_dostream<char> out;
        out << text << std::endl;
    };
    std::thread first(write, "from one");
    std::thread second(write, "from two");
    first.join();
    second.join();
    std::vector<std::string> got;
    std::string datagram;
    while (receiver.Receive(datagram, 300)) {
        got.push_back(datagram);
    }
    const std::size_t banners = std::count(got.begin(), got.end(), std::string("*** APPLICATION Launched on "));
    const bool both = std::count(got.begin(), got.end(), std::string("from one\n")) == 1 &&
                      std::count(got.begin(), got.end(), std::string("from two\n")) == 1;
    // Three announcement datagrams and two messages make five. The order of the messages is left
    // open, since either thread may send first.
    std::exit(got.size() == 5 && banners == 1 && both ? 0 : 1);
}

TEST(UdpLogStartTest, ConcurrentFirstSendsMakeOneSocket)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ConcurrentFirstSendsInAFreshProcess(), ::testing::ExitedWithCode(0), "");
}

TEST(UdpAddressTest, GivenHostOrTheMachinesOwnAddress)
{
    EXPECT_EQ(DebugOutput::ResolveUdpAddress("127.0.0.1"), "127.0.0.1");
    const std::string own = Platform::GetLocalHostName();
    // The fallback has two steps: the machine's own name is resolved, and loopback is used when
    // there is no name or it does not resolve.
    const std::string expected = own.empty() ? "127.0.0.1" : Platform::ResolveIPv4(own).value_or("127.0.0.1");
    EXPECT_EQ(DebugOutput::ResolveUdpAddress(nullptr), expected);
    EXPECT_EQ(DebugOutput::ResolveUdpAddress(""), expected);
}

TEST(ConfigureDebugOutputTest, AUdpPortSetsTheLogAndOpensNoConsole)
{
    struct Case {
        DebugOutputRequest request;
        std::int32_t port;
        const char* host;
        // Whether the debug output goes to the log.
        bool configured;
    };
    const Case cases[] = {
        {{false, -1, ""}, -1, "", false},
        {{false, 5000, ""}, 5000, "", true},
        {{false, 5000, "loghost"}, 5000, "loghost", true},
        // The log wins over the console.
        {{true, 6000, "LogHost"}, 6000, "LogHost", true},
    };
    // Opening the console would make Narrow return another stream, so an unchanged address shows
    // that no console was opened.
    std::ostream* const narrow = &DebugOutput::Narrow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        // Reset for each case, because the settings of the previous one would otherwise remain.
        DebugOutput::SetUdpPort(-1);
        DebugOutput::SetUdpHost("");
        EXPECT_EQ(ConfigureDebugOutput(c.request), c.configured);
        EXPECT_EQ(DebugOutput::GetUdpPort(), c.port);
        EXPECT_EQ(DebugOutput::GetUdpHost(), c.host);
        EXPECT_EQ(&DebugOutput::Narrow(), narrow);
    }
    DebugOutput::SetUdpPort(-1);
    DebugOutput::SetUdpHost("");
}

void ConsoleOptionWithoutATerminal()
{
    // No controlling terminal: the console's streams are standard error.
    ::setsid();
    // Exit code 2 tells a refused request apart from a wrong stream or port, which gives 1 below.
    if (!ConfigureDebugOutput(DebugOutputRequest{true, -1, ""})) {
        std::exit(2);
    }
    DebugOutput::Wide() << L"wide \u00e9 " << 7 << std::endl;
    DebugOutput::Narrow() << "narrow" << std::endl;
    const bool redirected = &DebugOutput::Narrow() == &std::cerr && DebugOutput::GetUdpPort() == -1;
    std::exit(redirected ? 0 : 1);
}

TEST(ConfigureDebugOutputTest, PlainOptionOpensTheConsole)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The last argument is matched against the child's standard error, which is how the text
    // written to the console streams is checked, the wide part as UTF-8.
    EXPECT_EXIT(ConsoleOptionWithoutATerminal(), ::testing::ExitedWithCode(0), "wide \xC3\xA9 7\nnarrow\n");
}

} // namespace
