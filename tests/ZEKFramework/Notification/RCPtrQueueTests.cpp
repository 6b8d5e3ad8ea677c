/*
 * Exercises RCPtrQueue, a ring of counted pointers, for its order, growth, replacing of the newest
 * item, putting items back in front and release of references. What the ring does can depend on
 * where its read and write indexes stand. Several tests therefore first queue and take dummy
 * items, which moves both indexes and leaves the queue empty. Items carry a number so that the
 * order can be read back, and reference counts show who holds them.
 */
#include "Support/ExceptionTextCheck.h"
#include "ZEKFramework/Utilities/Storage/RCPtrQueue.h"

#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Threading/Mutex.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace ZEK;
using ZEK::Test::IsExceptionText;

namespace {

class Item : public virtual LRefCountedObject {
public:
    explicit Item(int value) : value(value) {}
    const int value;
};

ConstRCPtr<Item> MakeItem(int value)
{
    return ConstRCPtr<Item>(new Item(value));
}

TEST(RCPtrQueueTest, DeliversOldestFirstAndHandsOverTheReference)
{
    Mutex lock;
    // The queue is given a lock it doesn't own. The lock is declared first so that it is destroyed
    // after the queue.
    RCPtrQueue<Item, 4, Mutex> queue(&lock);
    ConstRCPtr<Item> item = MakeItem(1);
    EXPECT_EQ(queue.Enqueue(item), 1);
    // One reference is held by the test and one by the queue.
    EXPECT_EQ(item->GetRefCount(), 2);
    EXPECT_EQ(queue.Enqueue(MakeItem(2)), 2);
    EXPECT_EQ(queue.GetCount(), 2);

    ConstRCPtr<Item> first = queue.Dequeue();
    EXPECT_EQ(first.Get(), item.Get());
    // Still 2, now held by item and first: Dequeue passes the queue's own reference on. A slot
    // that kept its reference would make it 3.
    EXPECT_EQ(item->GetRefCount(), 2);
    EXPECT_EQ(queue.Dequeue()->value, 2);
    EXPECT_EQ(queue.GetCount(), 0);
}

TEST(RCPtrQueueTest, DequeueOnEmptyQueueThrowsTheRuntimeError)
{
    RCPtrQueue<LNotification, 256, Mutex> queue;
    try {
        queue.Dequeue();
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        // The expected text spells out the template arguments, so changing the queue's type above
        // means changing it here too.
        EXPECT_TRUE(IsExceptionText(error.what(), "Runtime Error", {},
                                    "ZEK::RCPtrQueue<ZEK::LNotification,256,ZEK::Mutex>::Dequeue",
                                    "ZEKFramework/Utilities/Storage/RCPtrQueue.h"));
    }
    ConstRCPtr<LNotification> out = LNotification::Create(u"NID_KEPT_OUT");
    // On an empty queue TryDequeue returns false and also clears the pointer passed in, so the
    // notification made above doesn't stay in it.
    EXPECT_FALSE(queue.TryDequeue(out));
    EXPECT_FALSE(out);
}

// The parameter is the number of items queued and taken before the run, so
// the run starts at every position of a 4-slot ring and growth meets both
// orders of the read and write indexes.
class RCPtrQueueGrowthTest : public ::testing::TestWithParam<int> {};

TEST_P(RCPtrQueueGrowthTest, GrowsWhenOneSlotIsLeftAndKeepsTheOrder)
{
    RCPtrQueue<Item, 4, Mutex> queue;
    for (int i = 0; i < GetParam(); ++i) {
        // Each pair moves both indexes on by one slot. The value -1 would stand out if a dummy
        // turned up in the results.
        queue.Enqueue(MakeItem(-1));
        queue.Dequeue();
    }
    constexpr int kItems = 300;
    std::uint32_t slots = 4;
    for (int i = 0; i < kItems; ++i) {
        EXPECT_EQ(queue.Enqueue(MakeItem(i)), i + 1);
        // One slot always stays free; the ring doubles when it would not.
        if (static_cast<std::uint32_t>(i + 1) == slots) {
            slots *= 2;
        }
        EXPECT_EQ(queue.GetSlotCount(), slots);
    }
    std::vector<int> values;
    while (queue.GetCount() > 0) {
        values.push_back(queue.Dequeue()->value);
    }
    // An ASSERT, because the loop below indexes values up to kItems - 1.
    ASSERT_EQ(values.size(), static_cast<std::size_t>(kItems));
    for (int i = 0; i < kItems; ++i) {
        EXPECT_EQ(values[i], i);
    }
}

INSTANTIATE_TEST_SUITE_P(StartPositions, RCPtrQueueGrowthTest, ::testing::Values(0, 1, 2, 3));

// The newest item sits at every slot of a 4-slot ring once, the last slot
// (write index back at 0) among them.
TEST(RCPtrQueueTest, ReplacingTheNewestFindsItAtEverySlot)
{
    for (int start = 0; start < 4; ++start) {
        SCOPED_TRACE(start);
        RCPtrQueue<Item, 4, Mutex> queue;
        for (int i = 0; i < start; ++i) {
            queue.Enqueue(MakeItem(-1));
            queue.Dequeue();
        }
        // The condition is asked about the newest queued item, not the one being added. Where it
        // holds, that item is replaced.
        const auto isTwo = [](const Item& newest) { return newest.value == 2; };
        ConstRCPtr<Item> item = MakeItem(1);
        // Nothing queued: appended.
        EXPECT_EQ(queue.EnqueueOrReplaceNewest(item, isTwo), 1);
        // Appending moves the reference into the queue and leaves the caller's pointer empty.
        EXPECT_FALSE(item);
        item = MakeItem(2);
        // The newest is 1, so the condition fails and 2 is appended.
        EXPECT_EQ(queue.EnqueueOrReplaceNewest(item, isTwo), 2);
        item = MakeItem(3);
        // The newest is now 2, so 3 takes its slot. The count stays 2 and the replaced item comes
        // back through the argument.
        EXPECT_EQ(queue.EnqueueOrReplaceNewest(item, isTwo), 2);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->value, 2);
        EXPECT_EQ(queue.Dequeue()->value, 1);
        EXPECT_EQ(queue.Dequeue()->value, 3);
        EXPECT_EQ(queue.GetCount(), 0);
    }
}

TEST(RCPtrQueueTest, InterleavedUseAfterGrowthKeepsTheOrder)
{
    RCPtrQueue<Item, 2, Mutex> queue;
    int next = 0;
    int expected = 0;
    for (int round = 0; round < 50; ++round) {
        // Rounds add 1 to 7 items and take at most 4, so the backlog grows past the two starting
        // slots while the indexes keep wrapping.
        for (int i = 0; i < round % 7 + 1; ++i) {
            queue.Enqueue(MakeItem(next++));
        }
        for (int i = 0; i < round % 5 && queue.GetCount() > 0; ++i) {
            EXPECT_EQ(queue.Dequeue()->value, expected++);
        }
    }
    while (queue.GetCount() > 0) {
        EXPECT_EQ(queue.Dequeue()->value, expected++);
    }
    // Equal counters show that as many items came out as went in.
    EXPECT_EQ(expected, next);
}

TEST(RCPtrQueueTest, ItemsTakenInABatchCanGoBackInFrontInOrder)
{
    // Every start position of a 4-slot ring, and a full ring that must grow.
    for (int start = 0; start < 4; ++start) {
        RCPtrQueue<Item, 4, Mutex> queue;
        for (int i = 0; i < start; ++i) {
            queue.Enqueue(MakeItem(-1));
            queue.Dequeue();
        }
        for (int i = 0; i < 3; ++i) {
            queue.Enqueue(MakeItem(i));
        }
        ConstRCPtr<Item> batch[8];
        // There is room for 8 but only 3 are queued: the call takes what is there and returns that
        // number.
        ASSERT_EQ(queue.DequeueMany(batch, 8), 3);
        EXPECT_EQ(queue.GetCount(), 0);
        // Three items fill the 4-slot ring again, so the first EnqueueFront has to make it grow.
        for (int i = 3; i < 6; ++i) {
            queue.Enqueue(MakeItem(i));
        }
        // Back in front, last first: the queue reads 1, 2, 3, 4, 5.
        queue.EnqueueFront(batch[2]);
        // batch[0] is left out on purpose, so two returned items and three newer ones make 5.
        EXPECT_EQ(queue.EnqueueFront(batch[1]), 5);
        std::vector<int> values;
        while (queue.GetCount() > 0) {
            values.push_back(queue.Dequeue()->value);
        }
        EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4, 5})) << "start " << start;
    }
}

TEST(RCPtrQueueTest, DestroyingTheQueueReleasesWhatIsQueued)
{
    ConstRCPtr<Item> item = MakeItem(5);
    {
        RCPtrQueue<Item, 4, Mutex> queue;
        queue.Enqueue(item);
        queue.Enqueue(item);
        // The same item may be queued twice, and each slot holds its own reference: 1 + 2 = 3.
        EXPECT_EQ(item->GetRefCount(), 3);
    }
    EXPECT_EQ(item->GetRefCount(), 1);
}

} // namespace
