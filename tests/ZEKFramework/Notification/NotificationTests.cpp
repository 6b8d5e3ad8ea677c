/*
 * Checks how id texts are interned to one pointer, how a notification holds and releases its data,
 * and how released notifications are pooled and handed out again. The id table and the pool are
 * shared by the whole process, so the tests can affect one another. Tests that need a text not
 * registered before therefore use one of their own. Tests that switch pooling on first create a
 * PoolingGuard, whose destructor switches it off and so empties the pool, which lets the next one
 * count from zero.
 */
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Notification/NotificationStatics.h"
#include "ZEKFramework/Threading/Mutex.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include "ZEKFramework/Notification/NotificationTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

using namespace ZEK;
using namespace ZEKTest;

namespace {

TEST(NotificationIDTest, EqualTextsFromDifferentStringsGiveOnePointer)
{
    const WString first(u"NID_IDLE");
    const WString second(u"NID_IDLE");
    // Two buffers with the same text are needed here. With a single shared pointer, the equal ids
    // below would prove nothing about comparing by text.
    ASSERT_NE(first.GetString(), second.GetString());

    const NotificationID id = LNotification::RegisterNotificationID(first.GetString());
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(LNotification::RegisterNotificationID(second.GetString()), id);
    // An id is itself a text pointer, so registering it again must give back the same pointer.
    EXPECT_EQ(LNotification::RegisterNotificationID(id), id);
    // The interned text is a copy: it outlives the caller's string.
    EXPECT_NE(id, first.GetString());
    EXPECT_EQ(WString(id), first);
}

TEST(NotificationIDTest, IdsAreCaseSensitive)
{
    EXPECT_NE(LNotification::RegisterNotificationID(u"nid_idle"), LNotification::RegisterNotificationID(u"NID_IDLE"));
}

TEST(NotificationIDTest, NullAndEmptyTextsGiveNoId)
{
    // Null is the "no id" result for both inputs. Create gives no notification for the same two,
    // which is tested further down.
    EXPECT_EQ(LNotification::RegisterNotificationID(nullptr), nullptr);
    EXPECT_EQ(LNotification::RegisterNotificationID(u""), nullptr);
}

TEST(NotificationIDTest, IdsStayValidWhileTheTableGrows)
{
    const NotificationID first = LNotification::RegisterNotificationID(u"NID_GROWTH_FIRST");
    // If growth moved an entry's characters, the pointer taken before the loop would no longer
    // lead to its text and a new lookup would give another address.
    for (int i = 0; i < 500; ++i) {
        // The formatted string dies at the end of this statement, which is enough because
        // registering copies the text.
        LNotification::RegisterNotificationID(WString::Format(u"NID_GROWTH_%d", i).GetString());
    }
    EXPECT_EQ(WString(first), WString(u"NID_GROWTH_FIRST"));
    EXPECT_EQ(LNotification::RegisterNotificationID(u"NID_GROWTH_FIRST"), first);
}

// The table may hold a text twice when it was changed directly. An entry's
// own address then stays its id, while a text still finds the first entry,
// however often that text was asked for before.
TEST(NotificationIDTest, AnEntryIsItsOwnIdAlsoWhenItsTextHasAnEarlierEntry)
{
    const NotificationID first = LNotification::RegisterNotificationID(u"NID_TWICE_IN_THE_TABLE");
    NotificationID second = nullptr;
    {
        // The table is shared, so it is changed directly only under its lock. The block ends the
        // hold before the checks below register ids again.
        Mutex::Locker locker(LNotification::GetNotificationLock());
        StringArrayT<WChar, char>& table = LNotification::GetNotificationIDTable();
        // The count before the Add is the index of the new entry: with 5 entries at 0 to 4, the
        // added one is at 5.
        const std::uint32_t count = table.GetCount();
        table.Add(WString(u"NID_TWICE_IN_THE_TABLE"));
        second = table.GetData()[count].GetString();
    }
    ASSERT_NE(first, second);
    EXPECT_EQ(LNotification::RegisterNotificationID(u"NID_TWICE_IN_THE_TABLE"), first);
    EXPECT_EQ(LNotification::RegisterNotificationID(second), second);
    EXPECT_EQ(LNotification::RegisterNotificationID(first), first);
    // Asked once more after the second entry's address was looked up, because that lookup must not
    // change which entry the text finds.
    EXPECT_EQ(LNotification::RegisterNotificationID(u"NID_TWICE_IN_THE_TABLE"), first);
}

TEST(NotificationIDTest, ConcurrentRegistrationOfOneNewTextGivesOnePointer)
{
    constexpr int kThreads = 8;
    // Sized before the threads start, so no element moves and each thread writes only its own slot
    // without a lock.
    std::vector<NotificationID> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&ids, t] {
            // Each thread owns its string, so equal ids can't come from a shared caller's pointer.
            const WString text(u"NID_RACED_REGISTRATION");
            ids[t] = LNotification::RegisterNotificationID(text.GetString());
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Eight equal pointers collapse to one set element. Eight nulls would do so too, which is why
    // the next check rules null out.
    EXPECT_EQ(std::set<NotificationID>(ids.begin(), ids.end()).size(), 1u);
    EXPECT_NE(ids[0], nullptr);
}

TEST(NotificationTest, CreateInternsTheIdAndHoldsTheData)
{
    std::atomic<int> destroyed{0};
    ConstRCPtr<LRefCountedObject> data(new CountedData(&destroyed, 7));
    ConstRCPtr<LNotification> notification = LNotification::Create(u"NID_VALUE_CHANGE", data);
    ASSERT_TRUE(notification);
    EXPECT_EQ(notification->GetID(), LNotification::RegisterNotificationID(u"NID_VALUE_CHANGE"));
    EXPECT_EQ(NameOf(notification), "NID_VALUE_CHANGE");
    EXPECT_EQ(notification->GetData().Get(), data.Get());
    EXPECT_FALSE(notification->IsQueued());

    // This leaves the notification as the only holder of the data, so the counter stays at 0 until
    // the notification is released as well.
    data.Reset();
    EXPECT_EQ(destroyed, 0);
    notification.Reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(NotificationTest, CreateWithEmptyIdGivesNoNotificationWithPoolingOffOrOn)
{
    PoolingGuard guard;
    EXPECT_FALSE(LNotification::Create(u""));
    EXPECT_FALSE(LNotification::Create(nullptr));

    LNotification::EnablePooling(true);
    LNotification::Create(u"NID_STALE_ID").Reset();
    // The refusal below only means something while a pooled notification with an old id is there
    // to be taken.
    ASSERT_EQ(LNotification::GetPooledCount(), 1u);
    // A pooled notification must not go out again with its previous id.
    EXPECT_FALSE(LNotification::Create(u""));
    // Still 1: the refused Create has neither used up the pooled notification nor added another.
    EXPECT_EQ(LNotification::GetPooledCount(), 1u);
}

TEST(NotificationPoolTest, ReleasedNotificationIsReusedWithNewIdAndData)
{
    PoolingGuard guard;
    LNotification::EnablePooling(true);
    std::atomic<int> destroyed{0};

    ConstRCPtr<LNotification> first =
        LNotification::Create(u"NID_FIRST", ConstRCPtr<LRefCountedObject>(new CountedData(&destroyed)));
    // Kept for comparison only. The pointer holds no reference, so it must not be followed after
    // the Reset.
    const LNotification* address = first.Get();
    first.Reset();
    // Resting in the pool, its data is released.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(LNotification::GetPooledCount(), 1u);

    ConstRCPtr<LRefCountedObject> data(new CountedData(nullptr, 3));
    ConstRCPtr<LNotification> second = LNotification::Create(u"NID_SECOND", data);
    EXPECT_EQ(second.Get(), address);
    EXPECT_EQ(NameOf(second), "NID_SECOND");
    EXPECT_EQ(second->GetData().Get(), data.Get());
    // The count starts again at 1 for a reused notification, just as for a new one.
    EXPECT_EQ(second->GetRefCount(), 1);
    EXPECT_EQ(LNotification::GetPooledCount(), 0u);
}

TEST(NotificationPoolTest, PoolIsLastInFirstOut)
{
    PoolingGuard guard;
    LNotification::EnablePooling(true);
    ConstRCPtr<LNotification> a = LNotification::Create(u"NID_A");
    ConstRCPtr<LNotification> b = LNotification::Create(u"NID_B");
    const LNotification* addressA = a.Get();
    const LNotification* addressB = b.Get();
    // The order of release decides the order of reuse: a goes in first and b lands on top, so b is
    // the next to come out.
    a.Reset();
    b.Reset();
    EXPECT_EQ(LNotification::Create(u"NID_C").Get(), addressB);
    // The temporary above went back to the pool on top of a.
    EXPECT_EQ(LNotification::GetPooledCount(), 2u);
    // c must stay held while d is created. If it were released first, d would get b's address
    // again instead of a's.
    ConstRCPtr<LNotification> c = LNotification::Create(u"NID_C");
    ConstRCPtr<LNotification> d = LNotification::Create(u"NID_D");
    EXPECT_EQ(c.Get(), addressB);
    EXPECT_EQ(d.Get(), addressA);
}

// A notification made, posted and released over and over, as a long upload's
// progress is, keeps the pool's bookkeeping the same size.
TEST(NotificationPoolTest, TakingAfterEachHandBackKeepsThePoolsListsBounded)
{
    PoolingGuard guard;
    LNotification::EnablePooling(true);
    ConstRCPtr<LNotification> held = LNotification::Create(u"NID_CYCLED");
    // Two notifications take turns. Round one finds the pool empty and makes a second, then
    // releases the first; round two takes the first back and releases the second, and so on for
    // all 1000 rounds.
    for (int i = 0; i < 1000; ++i) {
        ConstRCPtr<LNotification> next = LNotification::Create(u"NID_CYCLED");
        held = std::move(next);
    }
    held.Reset();
    EXPECT_EQ(LNotification::GetPooledCount(), 2u);
    // The pooled count says nothing about the storage behind it, so the resting list is measured
    // directly. It must not grow with the number of rounds.
    EXPECT_LE(Detail::GetNotificationStatics().pool.resting.size(), 2u);
}

TEST(NotificationPoolTest, SwitchingPoolingOffEmptiesThePoolAndStopsRecycling)
{
    PoolingGuard guard;
    LNotification::EnablePooling(true);
    for (int i = 0; i < 3; ++i) {
        // Three are held at once, so each round needs three different notifications. Rounds two
        // and three get the same three back from the pool, which leaves 3 and not 9.
        ConstRCPtr<LNotification> held[3];
        for (auto& n : held) {
            n = LNotification::Create(u"NID_POOLED");
        }
    }
    EXPECT_EQ(LNotification::GetPooledCount(), 3u);

    LNotification::EnablePooling(false);
    EXPECT_EQ(LNotification::GetPooledCount(), 0u);
    EXPECT_FALSE(LNotification::IsPoolingEnabled());
    // With pooling off, the last release destroys the notification instead of keeping it.
    LNotification::Create(u"NID_UNPOOLED").Reset();
    EXPECT_EQ(LNotification::GetPooledCount(), 0u);
}

// Notifications handed back at different times rest in the pool apart;
// switching pooling off still destroys every one of them.
TEST(NotificationPoolTest, SwitchingPoolingOffEmptiesEveryHandBack)
{
    PoolingGuard guard;
    LNotification::EnablePooling(true);
    std::atomic<int> destroyed{0};
    const auto make = [&destroyed] {
        return LNotification::Create(u"NID_HANDED_BACK", ConstRCPtr<LRefCountedObject>(new CountedData(&destroyed)));
    };
    std::vector<ConstRCPtr<LNotification>> held;
    for (int i = 0; i < 6; ++i) {
        held.push_back(make());
    }
    held.resize(4);
    // Taking one puts the two handed back so far to rest.
    held.push_back(make());
    // Five are held here, so this releases three more while an earlier one still rests in the
    // pool.
    held.resize(2);
    held.push_back(make());
    held.clear();
    // Six were made, and both later calls of make reused a pooled one: 2 released, 1 taken, 3
    // released, 1 taken, 3 released leaves 6. The data isn't reused, so the 6 + 2 calls destroy 8
    // objects.
    EXPECT_EQ(LNotification::GetPooledCount(), 6u);
    EXPECT_EQ(destroyed, 8);

    LNotification::EnablePooling(false);
    EXPECT_EQ(LNotification::GetPooledCount(), 0u);
}

TEST(NotificationPoolTest, NotificationHeldTwiceIsPooledOnlyByTheLastRelease)
{
    PoolingGuard guard;
    LNotification::EnablePooling(true);
    ConstRCPtr<LNotification> first = LNotification::Create(u"NID_SHARED");
    ConstRCPtr<LNotification> second = first;
    // The second pointer still holds a reference, so nothing may reach the pool yet.
    first.Reset();
    EXPECT_EQ(LNotification::GetPooledCount(), 0u);
    second.Reset();
    EXPECT_EQ(LNotification::GetPooledCount(), 1u);
}

TEST(NotificationPoolTest, ThreadsCreatingAndReleasingShareThePoolSafely)
{
    PoolingGuard guard;
    LNotification::EnablePooling(true);
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::atomic<int> destroyed{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread has its own id text and each round its own value, so a notification
            // shared by two threads by mistake would show a foreign id or value.
            const WString id = WString::Format(u"NID_THREAD_%d", t);
            for (int i = 0; i < kRounds; ++i) {
                ConstRCPtr<LNotification> n = LNotification::Create(
                    id.GetString(), ConstRCPtr<LRefCountedObject>(new CountedData(&destroyed, i)));
                const auto* data = dynamic_cast<const CountedData*>(n->GetData().Get());
                if (!data || data->Value() != i || n->GetName() != id) {
                    // Threads only count mismatches, and the test thread checks the total after
                    // the joins.
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, 0);
    // Each round's data is destroyed once, when its notification is released: 4 * 2000 = 8000.
    EXPECT_EQ(destroyed, kThreads * kRounds);
    // A thread holds at most one notification at a time, so four threads never need more than four
    // of them.
    EXPECT_LE(LNotification::GetPooledCount(), static_cast<std::uint32_t>(kThreads));
}

// Threads keep handing notifications back while pooling is switched off: a
// hand-back that saw pooling on but reached the pool after it was emptied
// must not stay there.
TEST(NotificationPoolTest, SwitchingPoolingOffWhileThreadsHandNotificationsBackLeavesNonePooled)
{
    PoolingGuard guard;
    constexpr int kThreads = 3;
    // Whether a hand-back meets the switch depends on timing, so the attempt is repeated many
    // times.
    constexpr int kRounds = 100;
    int leftPooled = 0;
    for (int round = 0; round < kRounds; ++round) {
        LNotification::EnablePooling(true);
        std::atomic<bool> stop{false};
        std::atomic<int> running{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                ++running;
                while (!stop.load()) {
                    LNotification::Create(u"NID_HANDED_BACK").Reset();
                }
            });
        }
        // Pooling is switched off only once all threads are running, so that hand-backs are likely
        // to be under way at that moment.
        while (running.load() < kThreads) {
            std::this_thread::yield();
        }
        // This must come before stop is set. The other way round, the threads could have finished
        // before the switch and there would be no race to test.
        LNotification::EnablePooling(false);
        stop = true;
        for (std::thread& thread : threads) {
            thread.join();
        }
        // Read after the joins, when no further hand-back can arrive and change the count.
        if (LNotification::GetPooledCount() != 0) {
            ++leftPooled;
        }
    }
    EXPECT_EQ(leftPooled, 0);
}

} // namespace
