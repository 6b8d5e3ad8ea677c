// The signals that ask a program to end, taken by the watcher thread: each in
// a fresh process of its own (the block, the watcher and the signals belong
// to the whole process), which reports through its exit code and standard
// error.
#include "Platform/Process.h"
#include "Platform/TerminationSignals.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ZEK::Platform {
namespace {

// What the handler was given, in order.
struct Handled {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<int, bool>> calls;
    std::thread::id thread;

    TerminationSignalWatcher::Handler Handler()
    {
        return [this](int signal, bool held) {
            std::lock_guard guard(lock);
            calls.emplace_back(signal, held);
            thread = std::this_thread::get_id();
            changed.notify_all();
        };
    }
    // Waits up to ten seconds for the first call.
    bool WaitForCall()
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10), [this] { return !calls.empty(); });
    }
};

// The signal sent to the process reaches the handler on the watcher's
// thread, and the process goes on.
void SignalReachesTheHandler(int signal)
{
    BlockTerminationSignals();
    Handled handled;
    std::string error;
    const auto watcher = TerminationSignalWatcher::Start(handled.Handler(), error);
    if (!watcher) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::_Exit(2);
    }
    ::kill(::getpid(), signal);
    const bool called = handled.WaitForCall();
    std::lock_guard guard(handled.lock);
    const bool right = called && handled.calls.size() == 1 && handled.calls[0] == std::make_pair(signal, false) &&
                       handled.thread != std::this_thread::get_id();
    std::_Exit(right ? 0 : 1);
}

TEST(TerminationSignals, EachSignalReachesTheHandlerInsteadOfEndingTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        EXPECT_EXIT(SignalReachesTheHandler(signal), ::testing::ExitedWithCode(0), "") << GetSignalName(signal);
    }
}

// A signal during a deferral: the line on standard error (read here from a
// pipe in its place) while the handler has not been called, then the
// handler once the deferral ends, with held set.
void DeferralHoldsTheSignal()
{
    BlockTerminationSignals();
    Handled handled;
    std::string error;
    const auto watcher = TerminationSignalWatcher::Start(handled.Handler(), error);
    int pipeEnds[2];
    if (!watcher || ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        std::_Exit(2);
    }
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(pipeEnds[1], STDERR_FILENO);
    std::string line;
    bool calledMeanwhile = true;
    {
        auto deferral = std::make_unique<TerminationDeferral>("the test's work");
        ::kill(::getpid(), SIGTERM);
        pollfd entry{pipeEnds[0], POLLIN, 0};
        while (line.find('\n') == std::string::npos && ::poll(&entry, 1, 10000) == 1) {
            char buffer[256];
            const ssize_t count = ::read(pipeEnds[0], buffer, sizeof buffer);
            if (count <= 0) {
                break;
            }
            line.append(buffer, static_cast<std::size_t>(count));
        }
        {
            std::lock_guard guard(handled.lock);
            calledMeanwhile = !handled.calls.empty();
        }
        deferral.reset();
    }
    ::dup2(saved, STDERR_FILENO);
    std::fprintf(stderr, "%s", line.c_str());
    const bool called = handled.WaitForCall();
    std::lock_guard guard(handled.lock);
    std::_Exit(!calledMeanwhile && called && handled.calls == std::vector<std::pair<int, bool>>{{SIGTERM, true}} ? 0
                                                                                                                 : 1);
}

TEST(TerminationSignals, ADeferralHoldsTheSignalUntilItEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(DeferralHoldsTheSignal(), ::testing::ExitedWithCode(0),
                "^SIGTERM received while the test's work runs: it goes on to its end, then the program ends\\.\n$");
}

TEST(TerminationSignals, TheHeldWorkIsNamedAnewAsItMovesOn)
{
    EXPECT_EQ(GetDeferredWork(), "");
    RenameDeferredWork("nothing held");
    EXPECT_EQ(GetDeferredWork(), "");
    {
        const TerminationDeferral deferral("the firmware upload");
        EXPECT_EQ(GetDeferredWork(), "the firmware upload");
        RenameDeferredWork("the search for the updated device");
        EXPECT_EQ(GetDeferredWork(), "the search for the updated device");
    }
    EXPECT_EQ(GetDeferredWork(), "");
}

// A program started from a thread that blocks the signals, in a process that
// ignores SIGPIPE, has none blocked and SIGPIPE at its default action (a
// pipeline it writes into ends it as it expects).
void ChildHasNoSignalBlocked()
{
    BlockTerminationSignals();
    IgnoreBrokenPipes();
    RunOptions options;
    options.captureOutput = true;
    const ProcessResult result = RunProcess({"grep", "-E", "^Sig(Blk|Ign)", "/proc/self/status"}, options);
    std::fprintf(stderr, "%s", result.output.c_str());
    const std::size_t ignored = result.output.find("SigIgn:\t");
    const bool pipeIgnored =
        ignored == std::string::npos ||
        (std::stoull(result.output.substr(ignored + 8), nullptr, 16) & (1ull << (SIGPIPE - 1))) != 0;
    std::_Exit(result.output.starts_with("SigBlk:\t0000000000000000\n") && !pipeIgnored ? 0 : 1);
}

TEST(TerminationSignals, AProgramStartedFromHereHasThemUnblocked)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ChildHasNoSignalBlocked(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace ZEK::Platform
