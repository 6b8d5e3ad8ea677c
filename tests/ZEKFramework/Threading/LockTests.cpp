/*
 * Checks the two locks under real threads. EventLock exposes its state, 0 for free, 1 for held and
 * 2 for held with a contender, so the tests can follow it through acquire, sleep and release.
 * Mutex may be entered again by its owner and opens to others after as many unlocks as locks. Both
 * have a Locker that holds the lock for the length of a scope.
 */
#include "Support/Eventually.h"
#include "ZEKFramework/Threading/EventLock.h"
#include "ZEKFramework/Threading/Mutex.h"

#include "Platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace ZEK;
using ZEK::Test::Eventually;

TEST(EventLock, UncontendedUseLeavesTheStateFree)
{
    EventLock lock;
    EXPECT_EQ(lock.GetState(), 0);
    lock.Acquire();
    EXPECT_EQ(lock.GetState(), 1);
    lock.Release();
    EXPECT_EQ(lock.GetState(), 0);
    {
        EventLock::Locker locker(lock);
        EXPECT_EQ(lock.GetState(), 1);
    }
    EXPECT_EQ(lock.GetState(), 0);
}

TEST(EventLock, ContenderSleepsAndIsWokenByTheRelease)
{
    EventLock lock;
    lock.Acquire();
    std::atomic<bool> acquired{false};
    std::thread contender([&] {
        // Blocks until the main thread releases, so the flag below cannot be set earlier.
        EventLock::Locker locker(lock);
        acquired = true;
    });
    // The contender announces itself (state 2) and sleeps without the lock.
    ASSERT_TRUE(Eventually([&] { return lock.GetState() == 2; }));
    EXPECT_FALSE(acquired.load());
    lock.Release();
    contender.join();
    EXPECT_TRUE(acquired.load());
    EXPECT_EQ(lock.GetState(), 0);
}

TEST(EventLock, ExcludesConcurrentWriters)
{
    EventLock lock;
    // A plain long on purpose: without exclusion, increments could be lost and the total fall
    // short of 4 × 20000.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                EventLock::Locker locker(lock);
                ++counter;
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(counter, 80000);
    EXPECT_EQ(lock.GetState(), 0);
}

TEST(Mutex, OwnerMustLeaveAsOftenAsItEntered)
{
    Mutex mutex;
    mutex.Lock();
    mutex.Lock();
    std::atomic<bool> entered{false};
    std::thread other([&] {
        Mutex::Locker locker(mutex);
        entered = true;
    });
    // Gives the other thread time to try the lock; if it starts late, the check still passes.
    Platform::Sleep(20);
    EXPECT_FALSE(entered.load());
    mutex.Unlock();
    Platform::Sleep(20);
    // One of two levels is still held, so the other thread must keep waiting.
    EXPECT_FALSE(entered.load());
    mutex.Unlock();
    other.join();
    EXPECT_TRUE(entered.load());
}

TEST(Mutex, LockerReentersAndExcludes)
{
    Mutex mutex;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                Mutex::Locker outer(mutex);
                // Takes the same mutex a second time, through the pointer form; a lock without
                // re-entry would block here forever.
                Mutex::Locker inner(&mutex);
                ++counter;
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(counter, 40000);
}
