#include "Platform/Sync.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace P = ZEK::Platform;

namespace {

// Closes its events when the test ends, whatever happens.
struct Events {
    std::vector<P::EventHandle> handles;
    P::EventHandle Add(bool manualReset, bool signalled = false)
    {
        handles.push_back(P::CreateEvent(manualReset, signalled));
        return handles.back();
    }
    ~Events()
    {
        for (P::EventHandle h : handles)
            P::CloseEvent(h);
    }
};

constexpr std::uint32_t kLongWait = 10000;

} // namespace

TEST(PlatformSync, AutoResetReleasesOneWaitPerSet)
{
    Events events;
    P::EventHandle e = events.Add(false);
    ASSERT_NE(e, 0u);
    EXPECT_EQ(P::WaitForEvent(e, 0), P::kWaitTimeout);
    ASSERT_TRUE(P::SetEvent(e));
    ASSERT_TRUE(P::SetEvent(e)); // a second set before any wait adds nothing
    EXPECT_EQ(P::WaitForEvent(e, 0), P::kWaitObject0);
    EXPECT_EQ(P::WaitForEvent(e, 0), P::kWaitTimeout);
}

TEST(PlatformSync, ManualResetStaysSignalledUntilReset)
{
    Events events;
    P::EventHandle e = events.Add(true, true);
    EXPECT_EQ(P::WaitForEvent(e, 0), P::kWaitObject0);
    EXPECT_EQ(P::WaitForEvent(e, 10), P::kWaitObject0);
    ASSERT_TRUE(P::ResetEvent(e));
    EXPECT_EQ(P::WaitForEvent(e, 0), P::kWaitTimeout);
}

TEST(PlatformSync, WaitTimesOutWhenNobodySets)
{
    Events events;
    P::EventHandle e = events.Add(false);
    EXPECT_EQ(P::WaitForEvent(e, 30), P::kWaitTimeout);
}

TEST(PlatformSync, InvalidWaitsFail)
{
    Events events;
    P::EventHandle e = events.Add(false);
    P::EventHandle closed = P::CreateEvent(false, true);
    ASSERT_TRUE(P::CloseEvent(closed));
    std::vector<P::EventHandle> tooMany(P::kMaxWaitObjects + 1, e);

    EXPECT_EQ(P::WaitForEvent(0, 0), P::kWaitFailed);
    EXPECT_EQ(P::WaitForEvent(closed, 0), P::kWaitFailed);
    EXPECT_EQ(P::WaitForAnyEvent({}, 0), P::kWaitFailed);
    EXPECT_EQ(P::WaitForAnyEvent(tooMany, 0), P::kWaitFailed);
    std::array<P::EventHandle, 2> withClosed{e, closed};
    EXPECT_EQ(P::WaitForAnyEvent(withClosed, 0), P::kWaitFailed);
    EXPECT_FALSE(P::SetEvent(closed));
    EXPECT_FALSE(P::ResetEvent(closed));
    EXPECT_FALSE(P::CloseEvent(closed));
    // A new event never takes over a closed handle.
    P::EventHandle reused = events.Add(false, true);
    EXPECT_NE(reused, closed);
    EXPECT_EQ(P::WaitForEvent(closed, 0), P::kWaitFailed);
}

TEST(PlatformSync, WaitAnyReturnsLowestSignalledAndConsumesOnlyIt)
{
    Events events;
    std::vector<P::EventHandle> handles;
    for (int i = 0; i < 64; ++i)
        handles.push_back(events.Add(false));
    P::SetEvent(handles[40]);
    P::SetEvent(handles[7]);
    P::SetEvent(handles[63]);
    EXPECT_EQ(P::WaitForAnyEvent(handles, 0), 7u);
    EXPECT_EQ(P::WaitForAnyEvent(handles, 0), 40u);
    EXPECT_EQ(P::WaitForAnyEvent(handles, 0), 63u);
    EXPECT_EQ(P::WaitForAnyEvent(handles, 0), P::kWaitTimeout);
}

TEST(PlatformSync, WaitAnyLeavesManualResetSignalled)
{
    Events events;
    std::array<P::EventHandle, 2> handles{events.Add(true, true), events.Add(false, true)};
    EXPECT_EQ(P::WaitForAnyEvent(handles, 0), 0u);
    EXPECT_EQ(P::WaitForAnyEvent(handles, 0), 0u);
    P::ResetEvent(handles[0]);
    EXPECT_EQ(P::WaitForAnyEvent(handles, 0), 1u);
}

TEST(PlatformSync, WaitAnyWakesOnSetFromAnotherThread)
{
    Events events;
    std::array<P::EventHandle, 3> handles{events.Add(false), events.Add(false), events.Add(false)};
    std::thread setter([&] { P::SetEvent(handles[2]); });
    EXPECT_EQ(P::WaitForAnyEvent(handles, kLongWait), 2u);
    setter.join();
}

TEST(PlatformSync, SameEventListedTwice)
{
    Events events;
    P::EventHandle e = events.Add(false);
    std::array<P::EventHandle, 2> handles{e, e};
    std::thread setter([&] { P::SetEvent(e); });
    EXPECT_EQ(P::WaitForAnyEvent(handles, kLongWait), 0u);
    setter.join();
    EXPECT_EQ(P::WaitForAnyEvent(handles, 0), P::kWaitTimeout);
}

TEST(PlatformSync, ManualResetReleasesEveryWaiter)
{
    Events events;
    P::EventHandle e = events.Add(true);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (P::WaitForEvent(e, kLongWait) == P::kWaitObject0)
                ++released;
        });
    P::SetEvent(e);
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 4);
}

// Two threads hand a token back and forth; a lost wake-up would stall one side.
TEST(PlatformSync, PingPongLosesNoWakeUp)
{
    Events events;
    P::EventHandle ping = events.Add(false);
    P::EventHandle pong = events.Add(false);
    constexpr int kRounds = 2000;
    std::atomic<int> answered{0};
    std::thread partner([&] {
        for (int i = 0; i < kRounds; ++i) {
            if (P::WaitForEvent(ping, kLongWait) != P::kWaitObject0)
                return;
            ++answered;
            P::SetEvent(pong);
        }
    });
    int rounds = 0;
    for (; rounds < kRounds; ++rounds) {
        P::SetEvent(ping);
        if (P::WaitForEvent(pong, kLongWait) != P::kWaitObject0)
            break;
    }
    partner.join();
    EXPECT_EQ(rounds, kRounds);
    EXPECT_EQ(answered.load(), kRounds);
}

TEST(PlatformSync, ClosingAnEventUnderAWaitIsSafe)
{
    P::EventHandle e = P::CreateEvent(false, false);
    std::atomic<bool> started{false};
    std::uint32_t result = 0;
    std::thread waiter([&] {
        started = true;
        result = P::WaitForEvent(e, 100);
    });
    while (!started)
        std::this_thread::yield();
    EXPECT_TRUE(P::CloseEvent(e));
    waiter.join();
    // Either the wait began before the close (time-out) or after it (failure).
    EXPECT_TRUE(result == P::kWaitTimeout || result == P::kWaitFailed) << result;
}
