/*
 * Exercises the platform layer's debug output, datagram sending, address lookup, command line
 * handling, standard descriptors and exit code. Command lines are checked three ways: joined text
 * against expected text, split text against expected arguments, and splitting applied to what
 * joining produced. Checks that close descriptors or end the process run in a GoogleTest death
 * test child, which reports through its exit status, so the runner keeps its own streams.
 */
#include "Platform/Debug.h"
#include "Platform/Process.h"
#include "Support/DebugCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ZEK::Platform;
using ZEK::Test::StderrCapture;
using ZEK::Test::UdpReceiver;

namespace {

TEST(PlatformDebugTest, DebuggerOutputGoesToStandardErrorUnchanged)
{
    StderrCapture capture;
    WriteDebuggerOutput("first ");
    std::fputs("[stdio] ", stderr);
    // The explicit length 12 (6 + 1 + 5) keeps the NUL in the string; without it the text would
    // end after "second". The 26 expected below is 6 + 8 + 12.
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
    // The refused third send must not have queued anything, so a short wait finds no further
    // datagram.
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

struct CommandLineCase {
    std::vector<std::string> arguments;
    const char* line;
};

TEST(PlatformProcessTest, CommandLineQuotesWhatSplittingWouldChange)
{
    // A space, tab, quote, backslash or empty argument forces quotes around the whole argument.
    // Inside them quotes and backslashes gain a backslash, so C:\x becomes "C:\\x", while a tab
    // stays as it is. An empty argument becomes "" because it would otherwise vanish when split.
    const CommandLineCase cases[] = {
        {{"/opt/app/updater"}, "/opt/app/updater"},
        {{"/opt/app/updater", "-SILENT", "-DEBUG_CONSOLE:5000:log"},
         "/opt/app/updater -SILENT -DEBUG_CONSOLE:5000:log"},
        {{"/opt/my app/updater", "-ABSOLUTE_FIRMWARE_FILE_PATH=/tmp/a b.bin"},
         "\"/opt/my app/updater\" \"-ABSOLUTE_FIRMWARE_FILE_PATH=/tmp/a b.bin\""},
        {{"app", "a\tb"}, "app \"a\tb\""},
        {{"app", "-X=\"/x/a b.bin\""}, "app \"-X=\\\"/x/a b.bin\\\"\""},
        {{"app", "C:\\x"}, "app \"C:\\\\x\""},
        {{"app", ""}, "app \"\""},
        {{}, ""},
    };
    for (const CommandLineCase& c : cases) {
        EXPECT_EQ(JoinCommandLine(c.arguments), c.line);
    }
}

TEST(PlatformProcessTest, SplittingAJoinedCommandLineGivesEveryArgumentBack)
{
    // These arguments are the ones easiest to lose: empty, only blanks, a lone quote, and a
    // trailing backslash, which would escape the closing quote if it were not doubled.
    const std::vector<std::vector<std::string>> cases = {
        {"/opt/app/updater", "-SILENT"},
        {"app", "-ABSOLUTE_FIRMWARE_FILE_PATH=/x/a\tb.bin", "-SILENT"},
        {"app", "-ABSOLUTE_FIRMWARE_FILE_PATH=\"/x/a b.bin\""},
        {"app", "", "  ", "\"", "\\", "a\\", "\\\"", "x\ny\r\v\f"},
        {"app", "end with backslash\\"},
        {"app", "-FIRMWARE_IMAGE_NAME=D\xc3\xa9j\xc3\xa0 vu.bin"},
    };
    for (const auto& arguments : cases) {
        const std::string line = JoinCommandLine(arguments);
        EXPECT_EQ(SplitCommandLine(line), arguments) << line;
    }
}

TEST(PlatformProcessTest, SplitsWrittenCommandLines)
{
    struct Case {
        const char* line;
        std::vector<std::string> arguments;
    };
    // Quotes may open in the middle of an argument and are dropped. A backslash before an ordinary
    // character stays, so C:\x\y is unchanged, but a\\b yields a\b. A quote that is never closed
    // runs to the end of the text.
    const Case cases[] = {
        {"app -ABSOLUTE_FIRMWARE_FILE_PATH=\"/a b/c.bin\" -SILENT",
         {"app", "-ABSOLUTE_FIRMWARE_FILE_PATH=/a b/c.bin", "-SILENT"}},
        {"  app\t-SILENT \n", {"app", "-SILENT"}},
        {"app C:\\x\\y a\\\\b", {"app", "C:\\x\\y", "a\\b"}},
        {"app \"unterminated text", {"app", "unterminated text"}},
        {"app \"\" x", {"app", "", "x"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << c.line;
    }
}

TEST(PlatformProcessTest, CommandLineStartsWithTheProgram)
{
    const std::string line = GetCommandLine();
    EXPECT_NE(line.find("PlatformTests"), std::string::npos) << line;
}

// Started with some of its standard streams closed: those are opened on
// /dev/null, the open ones stay what they were, and the next descriptor the
// program opens takes a number above them.
void OpenWithClosed(const std::vector<int>& closed)
{
    // Taken before anything is closed, so that streams left open can be compared with what they
    // were.
    struct stat before[3] = {};
    for (int standard = 0; standard < 3; ++standard) {
        ::fstat(standard, &before[standard]);
    }
    for (const int standard : closed) {
        ::close(standard);
    }
    OpenMissingStandardDescriptors();
    struct stat null{};
    bool right = ::stat("/dev/null", &null) == 0;
    for (int standard = 0; standard < 3; ++standard) {
        const bool wasClosed = std::find(closed.begin(), closed.end(), standard) != closed.end();
        const struct stat& expected = wasClosed ? null : before[standard];
        struct stat now{};
        // Device and inode numbers identify the file behind a descriptor; an open descriptor alone
        // would not show that it leads to the right one.
        right = right && ::fstat(standard, &now) == 0 && now.st_dev == expected.st_dev &&
                now.st_ino == expected.st_ino && now.st_rdev == expected.st_rdev;
    }
    // The system hands out the lowest free number, so a result above 2 proves that 0, 1 and 2 are
    // all taken.
    const int next = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    std::_Exit(right && next > STDERR_FILENO ? 0 : 1);
}

TEST(PlatformProcessTest, ClosedStandardDescriptorsAreOpenedOnDevNull)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty list covers the call that finds nothing missing and must leave all three streams
    // alone.
    const std::vector<std::vector<int>> cases = {{0, 1, 2}, {2}, {1}, {0, 2}, {}};
    for (const std::vector<int>& closed : cases) {
        EXPECT_EXIT(OpenWithClosed(closed), ::testing::ExitedWithCode(0), "") << closed.size();
    }
}

TEST(PlatformProcessTest, ExitCodeStartsAtZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style starts the test binary afresh for the child, so this sees the initial
    // value even if an earlier test in the runner has set another.
    EXPECT_EXIT(std::exit(GetExitCode() == 0 ? 0 : 1), ::testing::ExitedWithCode(0), "");
    SetExitCode(3);
    EXPECT_EQ(GetExitCode(), 3);
    SetExitCode(0);
}

} // namespace
