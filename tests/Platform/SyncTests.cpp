#include "Platform/Sync.h"
#include "Support/LongWait.h"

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
        for (P::EventHandle h : handles) {
            P::CloseEvent(h);
        }
    }
};

using ZEK::Testing::kLongWait;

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
    for (int i = 0; i < 64; ++i) {
        handles.push_back(events.Add(false));
    }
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
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&] {
            if (P::WaitForEvent(e, kLongWait) == P::kWaitObject0) {
                ++released;
            }
        });
    }
    P::SetEvent(e);
    for (std::thread& t : waiters) {
        t.join();
    }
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
            if (P::WaitForEvent(ping, kLongWait) != P::kWaitObject0) {
                return;
            }
            ++answered;
            P::SetEvent(pong);
        }
    });
    int rounds = 0;
    for (; rounds < kRounds; ++rounds) {
        P::SetEvent(ping);
        if (P::WaitForEvent(pong, kLongWait) != P::kWaitObject0) {
            break;
        }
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
    while (!started) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(P::CloseEvent(e));
    waiter.join();
    // Either the wait began before the close (time-out) or after it (failure).
    EXPECT_TRUE(result == P::kWaitTimeout || result == P::kWaitFailed) << result;
}

// A setter signals the lowest event of a wait and then the highest; a wait
// that went past the lowest while it was still clear must not be released by
// the highest alone: the lowest is the first signalled. The setter starts as
// the wait does, so that the two overlap.
TEST(PlatformSync, WaitAnyNeverPassesOverAnEarlierSetLowerEvent)
{
    Events events;
    std::vector<P::EventHandle> handles;
    for (std::size_t i = 0; i < P::kMaxWaitObjects; ++i) {
        handles.push_back(events.Add(false));
    }
    constexpr int kRounds = 2000;
    std::atomic<int> round{0};
    std::thread setter([&] {
        for (int i = 1; i <= kRounds; ++i) {
            while (round.load() < i) {
                std::this_thread::yield();
            }
            P::SetEvent(handles.front());
            P::SetEvent(handles.back());
        }
    });
    int wrong = 0;
    for (int i = 1; i <= kRounds; ++i) {
        round.store(i);
        if (P::WaitForAnyEvent(handles, kLongWait) != 0u) {
            ++wrong;
        }
        if (P::WaitForAnyEvent(handles, kLongWait) != P::kMaxWaitObjects - 1) {
            ++wrong;
        }
    }
    setter.join();
    EXPECT_EQ(wrong, 0);
}

// Several threads wait on the same auto-reset event inside multiple waits;
// each signal releases exactly one of them. The next signal is given only
// once the previous one was taken, so a signal consumed twice or lost shows.
TEST(PlatformSync, EachAutoResetSignalReleasesExactlyOneOfManyWaits)
{
    Events events;
    P::EventHandle stop = events.Add(true);
    P::EventHandle work = events.Add(false);
    P::EventHandle taken = events.Add(false);
    P::EventHandle other = events.Add(false);
    constexpr int kWaiters = 4;
    constexpr int kSignals = 3000;
    std::atomic<int> released{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> waiters;
    for (int w = 0; w < kWaiters; ++w) {
        waiters.emplace_back([&, w] {
            // Each waiter lists the events in its own order and length.
            std::vector<P::EventHandle> handles{stop, work};
            if (w % 2) {
                handles.push_back(other);
            }
            for (;;) {
                const std::uint32_t result = P::WaitForAnyEvent(handles, kLongWait);
                if (result == 0u) {
                    return;
                }
                if (result != 1u) {
                    ++wrong;
                    return;
                }
                ++released;
                P::SetEvent(taken);
            }
        });
    }
    int given = 0;
    for (; given < kSignals; ++given) {
        P::SetEvent(work);
        if (P::WaitForEvent(taken, kLongWait) != P::kWaitObject0) {
            break;
        }
    }
    P::SetEvent(stop);
    for (std::thread& t : waiters) {
        t.join();
    }
    EXPECT_EQ(given, kSignals);
    EXPECT_EQ(released.load(), kSignals);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(P::WaitForEvent(taken, 0), P::kWaitTimeout);
}

// A wait on an event that is closed under it goes on until its time-out, and
// neither the rest of a multiple wait nor a new event made meanwhile (which
// must not take over the closed event's place) is disturbed by the close.
TEST(PlatformSync, CloseUnderAMultipleWaitLeavesTheOtherEventsWorking)
{
    for (int round = 0; round < 20; ++round) {
        Events events;
        P::EventHandle closed = P::CreateEvent(false, false);
        P::EventHandle kept = events.Add(false);
        std::array<P::EventHandle, 2> handles{closed, kept};
        std::atomic<bool> started{false};
        std::uint32_t onlyClosed = 0;
        std::uint32_t both = 0;
        std::thread waiter([&] {
            started = true;
            onlyClosed = P::WaitForEvent(closed, 50);
        });
        std::thread multiple([&] { both = P::WaitForAnyEvent(handles, kLongWait); });
        while (!started) {
            std::this_thread::yield();
        }
        ASSERT_TRUE(P::CloseEvent(closed));
        P::EventHandle fresh = events.Add(false);
        EXPECT_TRUE(P::SetEvent(fresh));
        waiter.join();
        EXPECT_TRUE(onlyClosed == P::kWaitTimeout || onlyClosed == P::kWaitFailed) << onlyClosed;
        EXPECT_TRUE(P::SetEvent(kept));
        multiple.join();
        EXPECT_TRUE(both == 1u || both == P::kWaitFailed) << both;
        EXPECT_FALSE(P::SetEvent(closed));
    }
}

// Events beyond the first few thousand live as well as the first ones.
TEST(PlatformSync, ManyEventsAtOnceEachKeepTheirOwnState)
{
    Events events;
    constexpr int kCount = 3000;
    for (int i = 0; i < kCount; ++i) {
        ASSERT_NE(events.Add(i % 2 == 0, false), 0u);
    }
    for (int i = 0; i < kCount; i += 3) {
        ASSERT_TRUE(P::SetEvent(events.handles[i]));
    }
    int wrong = 0;
    for (int i = 0; i < kCount; ++i) {
        const std::uint32_t expected = i % 3 == 0 ? P::kWaitObject0 : P::kWaitTimeout;
        if (P::WaitForEvent(events.handles[i], 0) != expected) {
            ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(PlatformSync, FailNextSetEventFailsOnlyTheNextSetOnThisThread)
{
    Events events;
    P::EventHandle e = events.Add(false);
    P::FailNextSetEvent();
    bool otherThreadSet = false;
    std::thread other([&] { otherThreadSet = P::SetEvent(e); });
    other.join();
    EXPECT_TRUE(otherThreadSet);
    EXPECT_EQ(P::WaitForEvent(e, 0), P::kWaitObject0);

    EXPECT_FALSE(P::SetEvent(e));
    EXPECT_EQ(P::WaitForEvent(e, 0), P::kWaitTimeout);
    EXPECT_TRUE(P::SetEvent(e));
    EXPECT_EQ(P::WaitForEvent(e, 0), P::kWaitObject0);
}
