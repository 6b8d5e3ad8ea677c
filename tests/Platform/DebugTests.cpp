#include "Platform/Debug.h"
#include "Platform/Process.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ZEK::Platform;

namespace {

// A datagram socket on 127.0.0.1 that collects what is sent to it.
class UdpReceiver {
public:
    UdpReceiver()
    {
        mSocket = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length);
        mPort = ntohs(address.sin_port);
    }
    ~UdpReceiver() { ::close(mSocket); }

    std::uint16_t Port() const { return mPort; }

    // The next datagram; empty optional-like flag when none arrives in time.
    bool Receive(std::string& datagram, int milliseconds = 2000)
    {
        pollfd wait{mSocket, POLLIN, 0};
        if (::poll(&wait, 1, milliseconds) != 1)
            return false;
        char buffer[65536];
        const ssize_t n = ::recv(mSocket, buffer, sizeof buffer, 0);
        if (n < 0)
            return false;
        datagram.assign(buffer, static_cast<std::size_t>(n));
        return true;
    }

private:
    int mSocket = -1;
    std::uint16_t mPort = 0;
};

// Collects what the process writes to standard error meanwhile.
class StderrCapture {
public:
    StderrCapture()
    {
        std::fflush(stderr);
        mSaved = ::dup(STDERR_FILENO);
        mFile = std::tmpfile();
        ::dup2(::fileno(mFile), STDERR_FILENO);
    }
    ~StderrCapture()
    {
        Restore();
        std::fclose(mFile);
    }
    std::string Text()
    {
        Restore();
        std::string text;
        std::rewind(mFile);
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, mFile)) > 0)
            text.append(buffer, n);
        return text;
    }

private:
    void Restore()
    {
        if (mSaved >= 0) {
            std::fflush(stderr);
            ::dup2(mSaved, STDERR_FILENO);
            ::close(mSaved);
            mSaved = -1;
        }
    }

    int mSaved = -1;
    std::FILE* mFile = nullptr;
};

TEST(PlatformDebugTest, DebuggerOutputGoesToStandardErrorUnchanged)
{
    StderrCapture capture;
    WriteDebuggerOutput("first ");
    std::fputs("[stdio] ", stderr);
    WriteDebuggerOutput(std::string("second\0third", 12));
    EXPECT_EQ(capture.Text(), std::string("first [stdio] second\0third", 26));
}

TEST(PlatformDebugTest, DatagramsReachTheReceiver)
{
    UdpReceiver receiver;
    const int socket = CreateUdpSocket();
    ASSERT_GE(socket, 0);
    EXPECT_TRUE(SendUdpDatagram(socket, "127.0.0.1", receiver.Port(), "one"));
    EXPECT_TRUE(SendUdpDatagram(socket, "127.0.0.1", receiver.Port(), "two"));
    EXPECT_FALSE(SendUdpDatagram(socket, "not an address", receiver.Port(), "three"));
    std::string datagram;
    ASSERT_TRUE(receiver.Receive(datagram));
    EXPECT_EQ(datagram, "one");
    ASSERT_TRUE(receiver.Receive(datagram));
    EXPECT_EQ(datagram, "two");
    EXPECT_FALSE(receiver.Receive(datagram, 100));
    CloseUdpSocket(socket);
}

TEST(PlatformDebugTest, DottedAddressesResolveToThemselves)
{
    EXPECT_EQ(ResolveIPv4("127.0.0.1"), std::optional<std::string>("127.0.0.1"));
    EXPECT_EQ(ResolveIPv4(""), std::nullopt);
    const std::string own = GetLocalHostName();
    EXPECT_LE(own.size(), 64u);
}

TEST(PlatformDebugTest, ConsoleNeedsATerminal)
{
    // Without a controlling terminal the standard streams stay as they are.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::setsid();
            const bool opened = OpenConsole();
            std::fputs("still on stderr", stderr);
            std::exit(opened ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "still on stderr");
}

struct CommandLineCase {
    std::vector<std::string> arguments;
    const char* line;
};

TEST(PlatformProcessTest, CommandLineQuotesArgumentsWithBlanks)
{
    const CommandLineCase cases[] = {
        {{"/opt/app/updater"}, "/opt/app/updater"},
        {{"/opt/app/updater", "-SILENT", "-DEBUG_CONSOLE:5000:log"}, "/opt/app/updater -SILENT -DEBUG_CONSOLE:5000:log"},
        {{"/opt/my app/updater", "-ABSOLUTE_FIRMWARE_FILE_PATH=/tmp/a b.bin"},
         "\"/opt/my app/updater\" -ABSOLUTE_FIRMWARE_FILE_PATH=\"/tmp/a b.bin\""},
        {{"app", "plain text"}, "app \"plain text\""},
        {{}, ""},
    };
    for (const CommandLineCase& c : cases)
        EXPECT_EQ(JoinCommandLine(c.arguments), c.line);
}

TEST(PlatformProcessTest, CommandLineStartsWithTheProgram)
{
    const std::string line = GetCommandLine();
    EXPECT_NE(line.find("PlatformTests"), std::string::npos) << line;
}

TEST(PlatformProcessTest, ExitCodeStartsAtZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(GetExitCode() == 0 ? 0 : 1), ::testing::ExitedWithCode(0), "");
    SetExitCode(3);
    EXPECT_EQ(GetExitCode(), 3);
    SetExitCode(0);
}

} // namespace
