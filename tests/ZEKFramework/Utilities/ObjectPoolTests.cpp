/*
 * Tests a pool that keeps freed blocks for reuse, and a base class that gives objects their
 * storage from such a pool. The allocator tests take raw storage with Alloc, return it with Free
 * and follow two counters: blocks created, which does not drop when an object is freed, and blocks
 * waiting for reuse. The PooledObject tests share the one pool of LPooledItem, so they compare
 * with counts read at their start instead of fixed numbers.
 */
#include "ZEKFramework/Utilities/ObjectPool.h"

#include "ZEKFramework/ObjectBase/RefCountedObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace PoolTest {

using namespace ZEK;

struct Small {
    int value;
};

// Stricter alignment than double needs, so the object must sit 16 bytes into its block; the size
// is rounded up from 24 to 32.
struct alignas(16) Wide {
    double values[3];
};

TEST(ReuseAllocatorTest, FreedBlockIsHandedOutAgain)
{
    ReuseAllocator<Small, 4> pool;
    void* first = pool.Alloc();
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    pool.Free(first);
    EXPECT_EQ(pool.GetFreeCount(), 1u);
    EXPECT_EQ(pool.Alloc(), first);
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    EXPECT_EQ(pool.GetFreeCount(), 0u);
    pool.Free(first);
}

TEST(ReuseAllocatorTest, LastFreedIsFirstReused)
{
    ReuseAllocator<Small, 4> pool;
    void* a = pool.Alloc();
    void* b = pool.Alloc();
    void* c = pool.Alloc();
    EXPECT_NE(a, b);
    pool.Free(a);
    pool.Free(b);
    // Blocks come back in reverse order of freeing: b was freed last, so it is first. The block of
    // c is still in use and must not appear.
    EXPECT_EQ(pool.Alloc(), b);
    EXPECT_EQ(pool.Alloc(), a);
    EXPECT_EQ(pool.GetBlockCount(), 3u);
    pool.Free(a);
    pool.Free(b);
    pool.Free(c);
}

TEST(ReuseAllocatorTest, ForeignObjectGoesBackToTheHeap)
{
    ReuseAllocator<Small, 4> pool;
    void* own = pool.Alloc();
    pool.Free(own);
    // A block of the heap is not the pool's; the pool must not read around
    // it (AddressSanitizer watches) and must not keep it.
    void* foreign = std::malloc(sizeof(Small));
    // The pool hands this block back to the heap itself, so it must come from malloc and must not
    // be freed again here.
    pool.Free(foreign);
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    EXPECT_EQ(pool.GetFreeCount(), 1u);
    EXPECT_EQ(pool.Alloc(), own);
    pool.Free(nullptr);
    EXPECT_EQ(pool.GetFreeCount(), 0u);
    pool.Free(own);
}

template <class T>
void CheckAlignment()
{
    ReuseAllocator<T, 4> pool;
    std::vector<void*> objects;
    // All nine objects stay allocated until the loop below, which forces nine separate blocks.
    for (int i = 0; i < 9; ++i) {
        void* object = pool.Alloc();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(object) % alignof(T), 0u) << typeid(T).name();
        // Constructing and using the object must not disturb the block's index.
        new (object) T();
        objects.push_back(object);
    }
    for (void* object : objects) {
        pool.Free(object);
    }
    // A block whose index had been overwritten would not be recognised as the pool's own, and the
    // count would fall short of nine.
    EXPECT_EQ(pool.GetFreeCount(), 9u);
    EXPECT_EQ(pool.GetBlockCount(), 9u);
}

TEST(ReuseAllocatorTest, ObjectsAreAlignedForTheirType)
{
    CheckAlignment<char>();
    CheckAlignment<Small>();
    CheckAlignment<double>();
    CheckAlignment<std::uint64_t>();
    CheckAlignment<Wide>();
    static_assert(ReuseAllocator<double, 4>::kObjectOffset % alignof(double) == 0);
    static_assert(ReuseAllocator<Wide, 4>::kObjectOffset == 16);
    static_assert(ReuseAllocator<Small, 4>::kObjectOffset == 4);
}

TEST(ReuseAllocatorTest, BlockCountIsThePeakOfLiveObjects)
{
    ReuseAllocator<Small, 1> pool;
    // A fixed seed, used without a standard distribution, gives the same sequence on each run and
    // platform.
    std::mt19937 random(12345);
    std::vector<void*> live;
    std::size_t peak = 0;
    for (int step = 0; step < 3000; ++step) {
        // With 55 allocations to 45 frees the live set grows by about one object in ten steps,
        // while the frees keep leaving blocks to reuse.
        const bool allocate = live.empty() || random() % 100 < 55;
        if (allocate) {
            live.push_back(pool.Alloc());
        } else {
            const std::size_t at = random() % live.size();
            pool.Free(live[at]);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
        }
        peak = std::max(peak, live.size());
        // A set drops duplicates, so a smaller size means two live objects share an address.
        ASSERT_EQ(std::set<void*>(live.begin(), live.end()).size(), live.size()) << "a block handed out twice";
    }
    // A new block is justified only when none is free, so the total equals the largest number of
    // objects alive at once.
    EXPECT_EQ(pool.GetBlockCount(), peak);
    EXPECT_EQ(pool.GetFreeCount(), peak - live.size());
    for (void* object : live) {
        pool.Free(object);
    }
}

TEST(ReuseAllocatorTest, LockIsPresentOnlyWhenAskedFor)
{
    ReuseAllocator<Small, 4> plain;
    EXPECT_FALSE(plain.IsLocked());
    plain.Lock();
    plain.Unlock();
    ReuseAllocator<Small, 4> locked(true);
    EXPECT_TRUE(locked.IsLocked());
    locked.Lock();
    locked.Unlock();
    void* object = locked.Alloc();
    locked.Free(object);
}

TEST(ReuseAllocatorTest, ThreadsSharingALockedPoolNeverShareABlock)
{
    ReuseAllocator<Small, 16> pool(true);
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    constexpr int kHeld = 8;
    std::vector<std::vector<void*>> seen(kThreads);
    std::vector<int> clashes(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<Small*> held;
            for (int round = 0; round < kRounds; ++round) {
                auto* object = static_cast<Small*>(pool.Alloc());
                // The value is unique across threads: thread 1 writes 2007 in round 7, thread 2
                // starts at 4000. A block given to two threads would therefore show a foreign
                // value.
                object->value = t * kRounds + round;
                held.push_back(object);
                if (held.size() == kHeld) {
                    // Every object must still hold what this thread wrote.
                    for (std::size_t i = 0; i < held.size(); ++i) {
                        // The eight held objects come from the last eight rounds: in round 7,
                        // object 0 must hold round 7 - 7 = 0 and object 7 round 7.
                        if (held[i]->value != t * kRounds + round - static_cast<int>(kHeld - 1 - i)) {
                            // Each thread touches just its own counter, so no lock is needed; the
                            // counters are read after the joins.
                            ++clashes[t];
                        }
                        pool.Free(held[i]);
                    }
                    held.clear();
                }
            }
            for (Small* object : held) {
                pool.Free(object);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(clashes[t], 0) << "thread " << t;
    }
    // At most 4 * 8 = 32 objects are alive at once, however the threads interleave.
    EXPECT_LE(pool.GetBlockCount(), static_cast<std::uint32_t>(kThreads * kHeld));
    EXPECT_EQ(pool.GetFreeCount(), pool.GetBlockCount());
}

// A shared object whose storage comes from its pool.
class LPooledItem : public LRefCountedObject, public PooledObject<LPooledItem, 4, false> {
public:
    explicit LPooledItem(int value) : mValue(value) {}
    int GetValue() const { return mValue; }

private:
    int mValue;
};

// A larger derived class: its objects come from the heap.
class LLargerItem : public LPooledItem {
public:
    LLargerItem() : LPooledItem(2) {}

private:
    // Makes the object too big for a block sized for LPooledItem.
    char mExtra[64] = {};
};

TEST(PooledObjectTest, ObjectsOfTheClassReuseTheirBlocks)
{
    auto& pool = LPooledItem::GetPool();
    const std::uint32_t blocksBefore = pool.GetBlockCount();
    const void* address = nullptr;
    {
        RCPtr<LPooledItem> item(new LPooledItem(1));
        address = item.Get();
        EXPECT_EQ(item->GetValue(), 1);
    }
    const std::uint32_t blocksAfterOne = pool.GetBlockCount();
    // No new block is needed if an earlier test left a free one, hence at most one more.
    EXPECT_LE(blocksAfterOne, blocksBefore + 1);
    {
        RCPtr<LPooledItem> again(new LPooledItem(3));
        // The first object is gone by now; its address is compared but never dereferenced.
        EXPECT_EQ(static_cast<const void*>(again.Get()), address);
    }
    EXPECT_EQ(pool.GetBlockCount(), blocksAfterOne);
}

TEST(PooledObjectTest, LargerDerivedObjectsUseTheHeap)
{
    auto& pool = LPooledItem::GetPool();
    const std::uint32_t blocks = pool.GetBlockCount();
    const std::uint32_t free = pool.GetFreeCount();
    {
        // The release goes through a pointer to the base class and must still return the storage
        // to the heap; a pool that kept it would change the counts below.
        RCPtr<LPooledItem> item(new LLargerItem());
        EXPECT_EQ(item->GetValue(), 2);
    }
    EXPECT_EQ(pool.GetBlockCount(), blocks);
    EXPECT_EQ(pool.GetFreeCount(), free);
}

} // namespace PoolTest
