/*
 * Checks the event classes built on platform event handles. Event is auto-reset or manual-reset
 * depending on its constructor argument, TrafficLight is manual-reset, and LEvent is a
 * reference-counted auto-reset event used through read-only pointers. The tests set events,
 * sometimes from a second thread, and watch which waits are satisfied and what happens once a
 * handle is closed.
 */
#include "Support/LongWait.h"
#include "ZEKFramework/Threading/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace ZEK;

namespace {
using ZEK::Testing::kLongWait;
}

TEST(Event, AutoResetSatisfiesOneWaitPerSet)
{
    Event event(true);
    // A timeout of 0 only polls the state and does not block.
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
    EXPECT_TRUE(event.Set());
    EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
}

TEST(Event, ManualResetStaysSetUntilReset)
{
    Event event(false);
    EXPECT_TRUE(event.Set());
    EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
    // An infinite wait would hang here if the wait before it had reset the event.
    EXPECT_EQ(event.Wait(INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(event.Reset());
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
}

TEST(Event, IsSignalledConsumesOnlyAnAutoResetSignal)
{
    struct Case {
        bool autoReset;
        bool second;
    };
    // IsSignalled is a wait in itself, so asking twice gives true, then false, on an auto-reset
    // event.
    for (Case c : {Case{true, false}, Case{false, true}}) {
        Event event(c.autoReset);
        EXPECT_FALSE(event.IsSignalled());
        event.Set();
        EXPECT_TRUE(event.IsSignalled()) << c.autoReset;
        EXPECT_EQ(event.IsSignalled(), c.second) << c.autoReset;
    }
}

// A wait that fails is never taken for the signalled state.
TEST(Event, FailedWaitIsNotSignalled)
{
    Event event(false);
    // Set before the close, so a false answer below comes from the failed wait and not from an
    // unset event.
    event.Set();
    ASSERT_TRUE(Platform::CloseEvent(event.GetHandle()));
    EXPECT_EQ(event.Wait(0), WAIT_FAILED);
    EXPECT_FALSE(event.IsSignalled());
    EXPECT_FALSE(event.Set());
    EXPECT_FALSE(event.Reset());
}

TEST(Event, WaitWakesWhenAnotherThreadSets)
{
    Event event(true);
    std::thread setter([&] { event.Set(); });
    EXPECT_EQ(event.Wait(kLongWait), WAIT_OBJECT_0);
    setter.join();
}

TEST(TrafficLight, IsManualResetAndReleasesEveryWaiter)
{
    TrafficLight light;
    EXPECT_NE(light.Set(), 0);
    EXPECT_TRUE(light.IsSignalled());
    EXPECT_TRUE(light.IsSignalled());
    EXPECT_NE(light.Reset(), 0);
    EXPECT_FALSE(light.IsSignalled());

    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    // Threads may reach the wait before or after Set; both pass, because the light stays set.
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            if (light.Wait(kLongWait) == WAIT_OBJECT_0) {
                ++released;
            }
        });
    }
    light.Set();
    for (std::thread& t : waiters) {
        t.join();
    }
    EXPECT_EQ(released.load(), 3);
}

TEST(TrafficLight, FailedOperationsReturnZero)
{
    TrafficLight light;
    Platform::CloseEvent(light.GetHandle());
    EXPECT_EQ(light.Set(), 0);
    EXPECT_EQ(light.Reset(), 0);
}

TEST(LEvent, SharedAutoResetEventThroughReadOnlyPointers)
{
    ConstEventRCPtr event(new LEvent);
    ConstEventRCPtr other = event;
    EXPECT_EQ(event->GetRefCount(), 2);
    EXPECT_FALSE(event->IsSignalled());
    // The thread holds its own reference, so the event outlives any pointer dropped meanwhile.
    std::thread setter([held = other] { held->Set(); });
    EXPECT_EQ(event->Wait(kLongWait), WAIT_OBJECT_0);
    setter.join();
    EXPECT_EQ(other->Wait(0), WAIT_TIMEOUT);
    EXPECT_NE(event->GetHandle(), 0u);
}

TEST(LEvent, DestroyedWithItsLastPointerClosesTheHandle)
{
    // The raw handle is kept outside the block, to be tried after the last pointer is gone.
    Platform::EventHandle handle = 0;
    {
        ConstEventRCPtr event(new LEvent);
        handle = event->GetHandle();
        EXPECT_TRUE(Platform::SetEvent(handle));
    }
    EXPECT_FALSE(Platform::SetEvent(handle));
}
