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
    pool.GetEvent(3)->Set();
    pool.GetEvent(1)->Set();
    EXPECT_EQ(pool.WaitAny(0), 1);
    EXPECT_EQ(pool.WaitAny(0), 3);
    EXPECT_EQ(pool.WaitAny(0), -1);
}

TEST(EventPool, WaitAnyWakesWhenAnotherThreadSets)
{
    EventPool pool(64);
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
    EXPECT_FALSE(a->IsSignalled());
}

TEST(EventPool, OutOfRangeAndUnwaitableSizes)
{
    EventPool pool(2);
    EXPECT_FALSE(pool.GetEvent(-1));
    EXPECT_FALSE(pool.GetEvent(2));

    EventPool empty(0);
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_EQ(empty.WaitAny(0), -1);

    // A multiple wait takes at most 64 events.
    EventPool tooMany(65);
    tooMany.GetEvent(0)->Set();
    EXPECT_EQ(tooMany.WaitAny(0), -1);
}
