/*
 * Checks a fixed-size set of auto-reset events that can be waited on together. WaitAny returns the
 * index of a signalled event and resets it, or gives -1 when the time runs out, while GetEvent
 * hands out single events to be set, also from other threads.
 */
#include "ZEKFramework/Threading/EventPool.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ZEK;

TEST(EventPool, WaitAnyTimesOutWhenNothingIsSignalled)
{
    EventPool pool(4);
    EXPECT_EQ(pool.GetCount(), 4);
    EXPECT_EQ(pool.WaitAny(0), -1);
    EXPECT_EQ(pool.WaitAny(20), -1);
}

TEST(EventPool, WaitAnyReturnsTheLowestSignalledEventAndConsumesIt)
{
    EventPool pool(5);
    // The higher index is set first, to show that the index and not the order of setting decides.
    pool.GetEvent(3)->Set();
    pool.GetEvent(1)->Set();
    EXPECT_EQ(pool.WaitAny(0), 1);
    EXPECT_EQ(pool.WaitAny(0), 3);
    EXPECT_EQ(pool.WaitAny(0), -1);
}

TEST(EventPool, WaitAnyWakesWhenAnotherThreadSets)
{
    EventPool pool(64);
    // Index 63 is the last one a full pool has, so the wait must cover all 64 events.
    ConstRCPtr<LEvent> last = pool.GetEvent(63);
    std::thread setter([last] { last->Set(); });
    EXPECT_EQ(pool.WaitAny(10000), 63);
    setter.join();
}

TEST(EventPool, EventsAreDistinctAutoResetEvents)
{
    EventPool pool(2);
    ConstRCPtr<LEvent> a = pool.GetEvent(0);
    ConstRCPtr<LEvent> b = pool.GetEvent(1);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->GetHandle(), b->GetHandle());
    EXPECT_FALSE(a->IsSignalled());
    a->Set();
    EXPECT_TRUE(a->IsSignalled());
    // The check before this one consumed the signal.
    EXPECT_FALSE(a->IsSignalled());
}

TEST(EventPool, OutOfRangeIndexesGiveNoEvent)
{
    EventPool pool(2);
    EXPECT_FALSE(pool.GetEvent(-1));
    EXPECT_FALSE(pool.GetEvent(2));
}

// A wait takes at most 64 events: larger counts are refused rather than
// made into events that no wait can take.
TEST(EventPool, CountsAWaitCannotTakeMakeNoEvents)
{
    struct Case {
        int count;
        int made;
    };
    for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{1, 1}, Case{64, 64}, Case{65, 0}, Case{1000, 0}}) {
        EventPool pool(c.count);
        EXPECT_EQ(pool.GetCount(), c.made) << c.count;
        if (c.made > 0) {
            // Setting the last event proves that the whole range was made.
            pool.GetEvent(c.made - 1)->Set();
            EXPECT_EQ(pool.WaitAny(0), c.made - 1) << c.count;
        } else {
            EXPECT_FALSE(pool.GetEvent(0)) << c.count;
            EXPECT_EQ(pool.WaitAny(0), -1) << c.count;
        }
    }
}
