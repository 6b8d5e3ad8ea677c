/*
 * Exercises queued delivery of notifications: what posting accepts and returns, what a dispatch
 * delivers and in which order, and what happens when the objects involved go away. A typical test
 * registers a recording client with a distributor, posts to a queue, checks that nothing has
 * arrived yet, then calls DispatchQueued on its own thread and compares the log or a vector of
 * values with the posts. The fixture runs its tests twice, with a queue attached to a separate
 * distributor and with a centre that plays both roles. The tests after it build their own objects
 * and cover lifetimes, centres and the manager that finds centres by name. Client actions write to
 * locals of the test, so those locals must live as long as deliveries can happen.
 */
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/Notification/NotificationQueue.h"

#include "ZEKFramework/Notification/NotificationTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace ZEK;
using namespace ZEKTest;

namespace {

using Entries = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// A queue delivering to a distributor of the test's own, or a centre, whose
// queue delivers to the centre itself and takes plain posts without its lock.
class QueueTest : public ::testing::TestWithParam<bool> {
protected:
    // With a true parameter, both handles refer to one centre, which needs no AttachDistributor
    // call. With false they are two objects, and the queue must be attached before a post can
    // succeed.
    QueueTest()
    {
        if (DeliversToItself()) {
            RCPtr<LNotificationCenter> center(ConstCastRCPtr(LNotificationCenter::Create(WString(u"queue-test"))));
            distributor = center;
            queue = center;
        } else {
            distributor = MakeDistributor();
            queue = RCPtr<LNotificationQueue>(new LNotificationQueue());
            queue->AttachDistributor(distributor);
        }
    }
    ~QueueTest() override
    {
        // Undoes the attachment made in the constructor. A centre was never attached by the
        // fixture, so it is left alone and simply released with the members.
        if (!DeliversToItself()) {
            queue->DetachDistributor();
        }
    }
    // GetParam is static and GoogleTest sets the parameter before it builds the fixture, so the
    // constructor can already call this.
    static bool DeliversToItself() { return GetParam(); }

    // A client registered for NID_SEQ that records the value of each
    // notification's CountedData, in the order of delivery.
    RCPtr<RecordingClient> MakeValueClient(std::vector<int>& values)
    {
        // There is no DeliveryLog here, as the action does the recording. It keeps a reference to
        // the caller's vector, so the vector must outlive all deliveries to the client; callers
        // declare it before the client. The cast is to a reference, so a notification whose data
        // is not a CountedData ends in std::bad_cast instead of a wrong value.
        auto client = MakeClient("A", nullptr);
        client->SetAction([&values](RecordingClient&, const ConstRCPtr<LNotificationDistributor>&,
                                    const ConstRCPtr<LNotification>& n) {
            values.push_back(dynamic_cast<const CountedData&>(*n->GetData()).Value());
        });
        client->RegisterForNotification(distributor, u"NID_SEQ");
        return client;
    }

    // Declared first and so destroyed last: the queue and the distributor are released while the
    // log still exists.
    DeliveryLog log;
    RCPtr<LNotificationDistributor> distributor;
    RCPtr<LNotificationQueue> queue;
};

// Bool() yields false and true, and the lambda turns these into readable suffixes, so a failure
// shows which of the two set-ups it came from.
INSTANTIATE_TEST_SUITE_P(Distributors, QueueTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "Centre" : "OtherDistributor";
});

TEST_P(QueueTest, PostingRefusesNullQueuedAndUndeliverableNotifications)
{
    EXPECT_EQ(queue->PostNotification(ConstRCPtr<LNotification>()), E_INVALIDARG);
    ConstRCPtr<LNotification> notification = LNotification::Create(u"NID_ONCE");
    // A successful post returns the number of notifications now queued, which is why results are
    // compared with counts throughout these tests. An error code is returned in place of the count
    // when the post is refused.
    EXPECT_EQ(queue->PostNotification(notification), 1);
    EXPECT_TRUE(notification->IsQueued());
    // A notification can sit in a queue just once. The second post is refused while the mark from
    // the first is set, and the count below stays at 1.
    EXPECT_EQ(queue->PostNotification(notification), E_INVALIDARG);
    EXPECT_EQ(queue->GetQueuedCount(), 1);

    // Without a distributor there is nowhere to deliver, so a valid notification is refused with
    // E_FAIL rather than kept for later.
    RCPtr<LNotificationQueue> detached(new LNotificationQueue());
    EXPECT_EQ(detached->PostNotification(LNotification::Create(u"NID_ONCE")), E_FAIL);
}

TEST_P(QueueTest, AttachingASecondDistributorFails)
{
    // This holds for the centre too, since it already has itself as distributor. The refused call
    // must leave the existing distributor in place.
    EXPECT_EQ(queue->AttachDistributor(MakeDistributor()), E_FAIL);
    EXPECT_EQ(queue->GetDistributor().Get(), distributor.Get());

    RCPtr<LNotificationQueue> other(new LNotificationQueue());
    // Attaching a null distributor succeeds, yet the queue cannot be given a real one afterwards,
    // not even after a detach. A queue therefore has to get its distributor on the first attempt.
    EXPECT_EQ(other->AttachDistributor(ConstRCPtr<LNotificationDistributor>()), S_OK);
    EXPECT_FALSE(other->GetDistributor());
    other->DetachDistributor();
    EXPECT_EQ(other->AttachDistributor(distributor), E_FAIL);
}

TEST_P(QueueTest, ThreeHundredPostsAreDeliveredOldestFirst)
{
    std::vector<int> values;
    auto client = MakeValueClient(values);
    for (int i = 0; i < 300; ++i) {
        // Nothing is dispatched in this loop, so the returned count grows by one with each post: 1
        // for value 0, up to 300 for value 299.
        EXPECT_EQ(queue->PostNotification(
                      LNotification::Create(u"NID_SEQ", ConstRCPtr<LRefCountedObject>(new CountedData(nullptr, i)))),
                  i + 1);
    }
    EXPECT_TRUE(values.empty());

    // The result tells whether anything is still queued when the dispatch ends. False means that
    // one call delivered all 300 posts.
    EXPECT_FALSE(queue->DispatchQueued(false));
    ASSERT_EQ(values.size(), 300u);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(values[i], i);
    }
}

// Rounds of posts between dispatches, short and long, some longer than the
// intake keeps addresses of (later posts overwrite the oldest), with pooled
// notifications used again from round to round: every round arrives whole,
// oldest first.
TEST_P(QueueTest, RoundsOfPostsOfEveryLengthArriveOldestFirst)
{
    PoolingGuard guard;
    LNotification::EnablePooling(true);
    std::vector<int> values;
    auto client = MakeValueClient(values);
    // Running total of the posts in earlier rounds, used as the first value of the next. Round one
    // carries 0, the round of 127 carries 1 to 127 and the round of 128 starts at 128, so a
    // notification left over from an earlier round shows up as a wrong value.
    int posted = 0;
    // The sizes lie just below, at and just above 128 and 1024, with very short rounds between
    // them and one of 2600, so that short rounds follow long ones and the reverse.
    for (const int round : {1, 127, 128, 129, 3, 1023, 1024, 1025, 2, 2600, 130}) {
        values.clear();
        for (int i = 0; i < round; ++i) {
            // Expecting i + 1 also proves that the previous dispatch emptied the queue, since the
            // count starts again at 1 in each round.
            ASSERT_EQ(queue->PostNotification(LNotification::Create(
                          u"NID_SEQ", ConstRCPtr<LRefCountedObject>(new CountedData(nullptr, posted + i)))),
                      i + 1);
        }
        EXPECT_FALSE(queue->DispatchQueued(false));
        ASSERT_EQ(values.size(), static_cast<std::size_t>(round)) << "round of " << round;
        for (int i = 0; i < round; ++i) {
            ASSERT_EQ(values[i], posted + i) << "round of " << round;
        }
        posted += round;
    }
    // Drops the action, which refers to the local vector, before that vector goes out of scope;
    // the distributor belongs to the fixture and lives on after this function.
    client->SetAction(nullptr);
}

TEST_P(QueueTest, NotificationPostedDuringDeliveryWaitsForTheNextDispatch)
{
    auto client = MakeClient("A", &log);
    client->RegisterForNotification(distributor, u"NID_FIRST");
    client->RegisterForNotification(distributor, u"NID_SECOND");
    // The action captures this counted handle by value, so the client holds a reference to the
    // queue until SetAction(nullptr) at the end of the test releases it.
    RCPtr<LNotificationQueue> q = queue;
    client->SetAction(
        [q](RecordingClient&, const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>& n) {
            // Still queued while it is delivered: it cannot be posted again.
            EXPECT_TRUE(n->IsQueued());
            EXPECT_EQ(q.Get()->PostNotification(n), E_INVALIDARG);
            if (n->GetName() == WString(u"NID_FIRST")) {
                q.Get()->PostNotification(LNotification::Create(u"NID_SECOND"));
            }
        });
    queue->PostNotification(LNotification::Create(u"NID_FIRST"));

    // True, because NID_SECOND was posted while NID_FIRST was being delivered and is still
    // waiting. A dispatch works on what was queued when it began, so a client that posts on every
    // delivery cannot keep one call running for ever.
    EXPECT_TRUE(queue->DispatchQueued(false));
    EXPECT_EQ(log.Entries(), (Entries{"A:NID_FIRST"}));
    EXPECT_FALSE(queue->DispatchQueued(false));
    EXPECT_EQ(log.Entries(), (Entries{"A:NID_FIRST", "A:NID_SECOND"}));
    client->SetAction(nullptr);
}

TEST_P(QueueTest, IdleDispatchOfAnEmptyQueueDeliversOnlyIdle)
{
    auto client = MakeClient("A", &log);
    client->RegisterForNotification(distributor, u"NID_IDLE");
    client->RegisterForNotification(distributor, u"NID_OTHER");
    // The argument asks for an idle notification once nothing is queued. It reaches clients
    // registered for NID_IDLE but is not left in the queue, so the result is false, and the
    // dispatch without idle below adds nothing to the log.
    EXPECT_FALSE(queue->DispatchQueued(true));
    EXPECT_EQ(log.Entries(), (Entries{"A:NID_IDLE"}));
    EXPECT_FALSE(queue->DispatchQueued(false));
    EXPECT_EQ(log.Size(), 1u);
}

TEST_P(QueueTest, CoalescingRegistrationSeesOnlyTheLastPendingPost)
{
    auto plain = MakeClient("Plain", &log);
    auto coalescing = MakeClient("Coalescing", &log);
    std::vector<int> seen;
    coalescing->SetAction(
        [&seen](RecordingClient&, const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>& n) {
            seen.push_back(dynamic_cast<const CountedData&>(*n->GetData()).Value());
        });
    plain->RegisterForNotification(distributor, u"NID_STATUS_TEXT");
    // Coalescing belongs to the registration, not to the notification. All three posts stay queued
    // and the plain client gets each of them, while this client is passed over for 1 and 2 because
    // a later post of the same id is pending, and sees just 3.
    coalescing->RegisterForNotification(distributor, u"NID_STATUS_TEXT", LNotificationDistributor::kCoalescing);
    for (int i = 1; i <= 3; ++i) {
        queue->PostNotification(
            LNotification::Create(u"NID_STATUS_TEXT", ConstRCPtr<LRefCountedObject>(new CountedData(nullptr, i))));
    }

    queue->DispatchQueued(false);
    EXPECT_EQ(seen, (std::vector<int>{3}));
    EXPECT_EQ(plain->Received(), 3);

    // The next round starts afresh.
    queue->PostNotification(
        LNotification::Create(u"NID_STATUS_TEXT", ConstRCPtr<LRefCountedObject>(new CountedData(nullptr, 4))));
    queue->DispatchQueued(false);
    EXPECT_EQ(seen, (std::vector<int>{3, 4}));
}

// A post of a level replaces only the newest queued notification, and only
// one of its own id: runs of levels shrink to their last value and nothing
// overtakes anything else.
TEST_P(QueueTest, LevelPostsReplaceOnlyTheNewestQueuedNotificationOfTheirId)
{
    // One step of a case: the level flag picks PostLevelNotification over PostNotification, and
    // the value identifies the post in the delivered text.
    struct Post {
        const char16_t* id;
        int value;
        bool level;
    };
    struct Case {
        const char* name;
        std::vector<Post> posts;
        Entries delivered;
    };
    // In the second case, level 1 and event 2 bring the count to 2. Level 3 finds the event as the
    // newest entry, so it queues as the third. Level 4 finds level 3 and takes its place, leaving
    // the count at 3. Four posts and three deliveries mean one notification was replaced.
    const Case cases[] = {
        {"a run keeps its last value",
         {{u"NID_LEVEL", 1, true}, {u"NID_LEVEL", 2, true}, {u"NID_LEVEL", 3, true}},
         {"NID_LEVEL=3"}},
        {"another notification in between is not overtaken",
         {{u"NID_LEVEL", 1, true}, {u"NID_EVENT", 2, false}, {u"NID_LEVEL", 3, true}, {u"NID_LEVEL", 4, true}},
         {"NID_LEVEL=1", "NID_EVENT=2", "NID_LEVEL=4"}},
        {"another level id is a run of its own",
         {{u"NID_LEVEL", 1, true}, {u"NID_OTHER_LEVEL", 2, true}, {u"NID_LEVEL", 3, true}},
         {"NID_LEVEL=1", "NID_OTHER_LEVEL=2", "NID_LEVEL=3"}},
        {"a plain post after a level queues behind it",
         {{u"NID_LEVEL", 1, true}, {u"NID_LEVEL", 2, false}, {u"NID_EVENT", 3, false}},
         {"NID_LEVEL=1", "NID_LEVEL=2", "NID_EVENT=3"}},
    };
    auto client = MakeClient("A", nullptr);
    Entries delivered;
    client->SetAction([&delivered](RecordingClient&, const ConstRCPtr<LNotificationDistributor>&,
                                   const ConstRCPtr<LNotification>& n) {
        delivered.push_back(NameOf(n) + "=" + std::to_string(dynamic_cast<const CountedData&>(*n->GetData()).Value()));
    });
    for (const char16_t* id : {u"NID_LEVEL", u"NID_OTHER_LEVEL", u"NID_EVENT"}) {
        client->RegisterForNotification(distributor, id);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delivered.clear();
        // Declared inside the loop so that each case counts from zero. The dispatch further down
        // releases the remaining data of the case while the counter is still in scope.
        std::atomic<int> destroyed{0};
        for (const Post& post : c.posts) {
            // The scope of this handle matters. After a replacement, the moved-from argument holds
            // the notification that was displaced, and the end of the iteration releases it.
            // Declared outside the loop, the handle would keep the last displaced one alive and
            // the check on destroyed would come out one short.
            ConstRCPtr<LNotification> notification =
                LNotification::Create(post.id, ConstRCPtr<LRefCountedObject>(new CountedData(&destroyed, post.value)));
            const ZEKRESULT result = post.level ? queue->PostLevelNotification(std::move(notification))
                                                : queue->PostNotification(std::move(notification));
            // Checks the result against the queue itself, as the expected number differs: a post
            // that queues raises it by one, a level that replaces leaves it unchanged.
            EXPECT_EQ(result, queue->GetQueuedCount());
        }
        // A replaced notification is gone with its data before any dispatch.
        EXPECT_EQ(destroyed, static_cast<int>(c.posts.size() - c.delivered.size()));
        EXPECT_FALSE(queue->DispatchQueued(false));
        EXPECT_EQ(delivered, c.delivered);
    }
    client->SetAction(nullptr);
}

TEST_P(QueueTest, ReplacedLevelIsNoLongerQueuedAndCoalescingSeesTheLatest)
{
    auto coalescing = MakeClient("Coalescing", &log);
    coalescing->RegisterForNotification(distributor, u"NID_LEVEL", LNotificationDistributor::kCoalescing);
    ConstRCPtr<LNotification> first = LNotification::Create(u"NID_LEVEL");
    // Passes a temporary copy, because the call may change the handle it is given. The test keeps
    // its own reference in first to inspect the notification later.
    EXPECT_EQ(queue->PostLevelNotification(ConstRCPtr<LNotification>(first)), 1);
    ConstRCPtr<LNotification> second = LNotification::Create(u"NID_LEVEL");
    // A second handle to the same notification, given up to the call below and read again
    // afterwards on purpose, while second still points to what was posted.
    ConstRCPtr<LNotification> posted = second;
    EXPECT_EQ(queue->PostLevelNotification(std::move(posted)), 1);
    // The argument hands back what it replaced.
    EXPECT_EQ(posted.Get(), first.Get());
    EXPECT_FALSE(first->IsQueued());
    EXPECT_TRUE(second->IsQueued());
    // Being the newest entry with the same id does not let a queued notification replace itself:
    // the queued mark is checked and the post is refused.
    EXPECT_EQ(queue->PostLevelNotification(ConstRCPtr<LNotification>(second)), E_INVALIDARG);

    queue->DispatchQueued(false);
    // One entry shows that the replaced notification was not delivered. The coalescing client
    // still gets the second, as no later post of that id is pending.
    EXPECT_EQ(log.Entries(), (Entries{"Coalescing:NID_LEVEL"}));
    EXPECT_FALSE(second->IsQueued());
}

TEST_P(QueueTest, DiscardDropsWithoutDeliveringAndClearsTheMarks)
{
    auto client = MakeClient("A", &log);
    client->RegisterForNotification(distributor, u"NID_DROPPED");
    ConstRCPtr<LNotification> notification = LNotification::Create(u"NID_DROPPED");
    queue->PostNotification(notification);
    queue->PostNotification(LNotification::Create(u"NID_DROPPED"));

    EXPECT_FALSE(queue->DiscardQueued());
    EXPECT_FALSE(notification->IsQueued());
    // A count of 1 is the test's own handle, so the queue has let go of its reference as well as
    // clearing the mark.
    EXPECT_EQ(notification->GetRefCount(), 1);
    queue->DispatchQueued(false);
    EXPECT_EQ(log.Size(), 0u);
    // A discarded notification may be posted again, and the returned 1 shows that nothing else
    // remained in the queue.
    EXPECT_EQ(queue->PostNotification(notification), 1);
}

TEST_P(QueueTest, ClientThatThrowsDoesNotBlockTheQueue)
{
    auto client = MakeClient("A", &log);
    client->RegisterForNotification(distributor, u"NID_FAILING");
    client->SetAction([](RecordingClient&, const ConstRCPtr<LNotificationDistributor>&,
                         const ConstRCPtr<LNotification>&) { throw std::runtime_error("client failure"); });
    ConstRCPtr<LNotification> notification = LNotification::Create(u"NID_FAILING");
    queue->PostNotification(notification);
    queue->PostNotification(LNotification::Create(u"NID_FAILING"));

    // The exception travels through DispatchQueued to its caller. The failed notification counts
    // as delivered and loses its mark, and the one behind it waits for the next dispatch.
    EXPECT_THROW(queue->DispatchQueued(false), std::runtime_error);
    EXPECT_FALSE(notification->IsQueued());
    client->SetAction(nullptr);
    EXPECT_FALSE(queue->DispatchQueued(false));
    // The client writes to the log before it runs its action, so the delivery that threw is
    // counted along with the one that succeeded.
    EXPECT_EQ(log.Size(), 2u);
}

TEST_P(QueueTest, ClientThatThrowsLeavesTheRestQueuedInOrder)
{
    std::vector<int> values;
    // Makes the action throw just once. Notification 3 is posted again later, and without this
    // flag its second delivery would throw too.
    bool thrown = false;
    auto client = MakeClient("A", nullptr);
    client->SetAction([&values, &thrown](RecordingClient&, const ConstRCPtr<LNotificationDistributor>&,
                                         const ConstRCPtr<LNotification>& n) {
        const int value = dynamic_cast<const CountedData&>(*n->GetData()).Value();
        values.push_back(value);
        if (value == 3 && !thrown) {
            thrown = true;
            throw std::runtime_error("client failure");
        }
    });
    client->RegisterForNotification(distributor, u"NID_SEQ");
    // Keeps a handle to each notification so that its queued mark can still be read after the
    // queue has released it.
    std::vector<ConstRCPtr<LNotification>> posted;
    for (int i = 0; i < 100; ++i) {
        posted.push_back(LNotification::Create(u"NID_SEQ", ConstRCPtr<LRefCountedObject>(new CountedData(nullptr, i))));
        queue->PostNotification(posted.back());
    }

    EXPECT_THROW(queue->DispatchQueued(false), std::runtime_error);
    EXPECT_EQ(values, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(posted[3]->IsQueued());
    EXPECT_TRUE(posted[4]->IsQueued());
    // Of 100 posts, 0 to 3 were handed out, the last of them with the exception, which leaves 96.
    EXPECT_EQ(queue->GetQueuedCount(), 96);

    // Queues behind 99, not back in its old place. The second dispatch thus adds 4 to 99 and then
    // 3: 4 + 96 + 1 = 101 values, where index i holds i up to 99 and index 100 holds 3.
    queue->PostNotification(posted[3]);
    EXPECT_FALSE(queue->DispatchQueued(false));
    ASSERT_EQ(values.size(), 101u);
    for (int i = 4; i < 100; ++i) {
        EXPECT_EQ(values[i], i);
    }
    EXPECT_EQ(values[100], 3);
    client->SetAction(nullptr);
}

TEST_P(QueueTest, DiscardByAClientDropsTheRestOfTheDispatch)
{
    auto client = MakeClient("A", &log);
    RCPtr<LNotificationQueue> q = queue;
    // Runs in the middle of a dispatch, when the other four notifications have already been taken
    // for delivery. The discard has to reach those too, not just posts that arrived later.
    client->SetAction([q](RecordingClient&, const ConstRCPtr<LNotificationDistributor>&,
                          const ConstRCPtr<LNotification>&) { q.Get()->DiscardQueued(); });
    client->RegisterForNotification(distributor, u"NID_DISCARDING");
    std::vector<ConstRCPtr<LNotification>> posted;
    for (int i = 0; i < 5; ++i) {
        posted.push_back(LNotification::Create(u"NID_DISCARDING"));
        queue->PostNotification(posted.back());
    }

    EXPECT_FALSE(queue->DispatchQueued(false));
    EXPECT_EQ(log.Size(), 1u);
    // Covers both kinds: the first notification, which was being delivered, and the four that were
    // dropped undelivered. None may keep its mark, or it could not be posted again.
    for (const auto& notification : posted) {
        EXPECT_FALSE(notification->IsQueued());
    }
    client->SetAction(nullptr);
}

TEST_P(QueueTest, DispatchedNotificationsReturnToThePool)
{
    PoolingGuard guard;
    LNotification::EnablePooling(true);
    auto client = MakeClient("A", &log);
    client->RegisterForNotification(distributor, u"NID_RECYCLED");
    for (int i = 0; i < 5; ++i) {
        // The temporary leaves the queue as the only holder, so the notification is released as
        // soon as it has been delivered. A handle kept here would hold it back from the pool.
        queue->PostNotification(LNotification::Create(u"NID_RECYCLED"));
    }
    // Read after the five have been created, so that taking notifications out of the pool for them
    // does not disturb the comparison.
    const std::uint32_t before = LNotification::GetPooledCount();
    queue->DispatchQueued(false);
    EXPECT_EQ(LNotification::GetPooledCount(), before + 5);
    EXPECT_EQ(log.Size(), 5u);
}

// Posts made by a client while a dispatch is under way queue behind
// everything taken for that dispatch, a level as well as a plain one.
TEST_P(QueueTest, PostsFromInsideADispatchQueueBehindTheRest)
{
    constexpr int kPosts = 40;
    Entries delivered;
    auto client = MakeClient("A", nullptr);
    RCPtr<LNotificationQueue> q = queue;
    client->SetAction([&delivered, q](RecordingClient&, const ConstRCPtr<LNotificationDistributor>&,
                                      const ConstRCPtr<LNotification>& n) {
        const int value = dynamic_cast<const CountedData&>(*n->GetData()).Value();
        delivered.push_back(NameOf(n) + "=" + std::to_string(value));
        // Both conditions hold for the first notification alone, so the two extra posts are made
        // once. Their own deliveries carry 1 and 2 and trigger nothing further.
        if (value == 0 && n->GetName() == WString(u"NID_SEQ")) {
            q.Get()->PostLevelNotification(
                LNotification::Create(u"NID_LEVEL", ConstRCPtr<LRefCountedObject>(new CountedData(nullptr, 1))));
            q.Get()->PostNotification(
                LNotification::Create(u"NID_EVENT", ConstRCPtr<LRefCountedObject>(new CountedData(nullptr, 2))));
        }
    });
    for (const char16_t* id : {u"NID_SEQ", u"NID_LEVEL", u"NID_EVENT"}) {
        client->RegisterForNotification(distributor, id);
    }
    Entries expected;
    for (int i = 0; i < kPosts; ++i) {
        queue->PostNotification(
            LNotification::Create(u"NID_SEQ", ConstRCPtr<LRefCountedObject>(new CountedData(nullptr, i))));
        expected.push_back("NID_SEQ=" + std::to_string(i));
    }

    // True because the level and the event are waiting. Neither may appear among the 40 values of
    // this dispatch, although they were posted during its first delivery.
    EXPECT_TRUE(queue->DispatchQueued(false));
    EXPECT_EQ(delivered, expected);
    EXPECT_FALSE(queue->DispatchQueued(false));
    expected.push_back("NID_LEVEL=1");
    expected.push_back("NID_EVENT=2");
    EXPECT_EQ(delivered, expected);
    client->SetAction(nullptr);
}

// Plain posts from several threads and levels from one more, while this
// thread dispatches: every plain post arrives once, each thread's in the order
// it posted them; levels arrive in order and the last one is never dropped.
TEST_P(QueueTest, PostsFromSeveralThreadsArriveOnceInEachThreadsOrder)
{
    PoolingGuard guard;
    LNotification::EnablePooling(true);
    constexpr int kThreads = 4;
    constexpr int kPosts = 2000;
    // Written and read without a lock: actions run on the thread that dispatches, which here is
    // the test's own. The workers touch just the queue and the atomic counter.
    std::vector<int> values;
    std::vector<int> levels;
    auto client = MakeClient("A", nullptr);
    client->SetAction(
        [&](RecordingClient&, const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>& n) {
            const int value = dynamic_cast<const CountedData&>(*n->GetData()).Value();
            (n->GetName() == WString(u"NID_WORKER_LEVEL") ? levels : values).push_back(value);
        });
    client->RegisterForNotification(distributor, u"NID_WORKER_EVENT");
    client->RegisterForNotification(distributor, u"NID_WORKER_LEVEL");

    std::atomic<int> refused{0};
    std::vector<std::thread> workers;
    // The bound is inclusive, giving five workers: 0 to 3 send plain posts and number 4 sends the
    // levels.
    for (int t = 0; t <= kThreads; ++t) {
        workers.emplace_back([&, t] {
            const bool level = t == kThreads;
            for (int i = 0; i < kPosts; ++i) {
                // Plain values encode their sender. Post 5 of thread 2 carries 2 * 2000 + 5 =
                // 4005, which the check below splits again into 4005 / 2000 = 2 and 4005 % 2000 =
                // 5. Levels carry the bare index.
                const ConstRCPtr<LRefCountedObject> data(new CountedData(nullptr, level ? i : t * kPosts + i));
                const ZEKRESULT result =
                    level ? queue->PostLevelNotification(LNotification::Create(u"NID_WORKER_LEVEL", data))
                          : queue->PostNotification(LNotification::Create(u"NID_WORKER_EVENT", data));
                if (FAILED(result)) {
                    ++refused;
                }
            }
        });
    }
    // Bounds the wait, so that a lost post leads to a failed check rather than a test that hangs.
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    // Levels cannot be counted, as an unknown number of them is replaced on the way. The last one,
    // 1999, cannot be replaced by a later level, so its arrival marks the end.
    while ((values.size() < kThreads * kPosts || levels.empty() || levels.back() != kPosts - 1) &&
           Clock::now() < deadline) {
        if (!queue->DispatchQueued(false)) {
            std::this_thread::yield();
        }
    }
    // Joined before any ASSERT, which returns from the function on failure; destroying a
    // std::thread that is still joinable ends the program.
    for (std::thread& worker : workers) {
        worker.join();
    }

    EXPECT_EQ(refused, 0);
    ASSERT_EQ(values.size(), static_cast<std::size_t>(kThreads * kPosts));
    // Holds the index expected next from each thread. A lost, repeated or swapped post makes the
    // comparison fail at the first value that is out of step.
    std::vector<int> next(kThreads, 0);
    for (const int value : values) {
        const int thread = value / kPosts;
        ASSERT_EQ(value % kPosts, next[thread]) << "from thread " << thread;
        ++next[thread];
    }
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.back(), kPosts - 1);
    // Together with the search for equal neighbours this demands strictly rising levels. Gaps are
    // allowed, because a level may be replaced before it is dispatched, but repeats and steps back
    // are not.
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
    EXPECT_EQ(std::adjacent_find(levels.begin(), levels.end()), levels.end());
    EXPECT_EQ(queue->GetQueuedCount(), 0);
    client->SetAction(nullptr);
}

TEST_P(QueueTest, PostingReceiverForwardsACopyOfWhatItReceives)
{
    // A separate distributor that delivers at once. The posting receiver is its client and turns
    // that direct delivery into a post on the queue, which reaches the other client at the next
    // dispatch.
    auto source = MakeDistributor();
    ASSERT_EQ(source->RegisterClient(queue->GetPostingReceiver(), u"NID_FORWARDED", 0), S_OK);
    // Kept for comparing addresses and not to be dereferenced, since the forwarded copy may be
    // gone after the dispatch. The original is still held, so its address cannot have been reused
    // for the copy.
    const LNotification* received = nullptr;
    auto client = MakeClient("A", &log);
    client->SetAction([&received](RecordingClient&, const ConstRCPtr<LNotificationDistributor>&,
                                  const ConstRCPtr<LNotification>& n) { received = n.Get(); });
    client->RegisterForNotification(distributor, u"NID_FORWARDED");

    ConstRCPtr<LNotification> original = LNotification::Create(u"NID_FORWARDED");
    source->Distribute(original);
    // The mark is on the copy. The original stays free to be posted or distributed elsewhere by
    // its owner.
    EXPECT_FALSE(original->IsQueued());
    EXPECT_EQ(queue->GetQueuedCount(), 1);
    EXPECT_EQ(log.Size(), 0u);

    queue->DispatchQueued(false);
    EXPECT_EQ(log.Entries(), (Entries{"A:NID_FORWARDED"}));
    EXPECT_NE(received, original.Get());
    // The registration was made through RegisterClient on the source, and the receiver cannot
    // withdraw it from its own side. The source has to drop it, as the next call does.
    EXPECT_EQ(ConstCastRawPointer(queue->GetPostingReceiver())->UnregisterForNotification(source, original->GetID()),
              E_FAIL);
    source->DisconnectAllClients();
    EXPECT_EQ(source->GetRegistrationCount(), 0);
}

// A queue that counts its destruction.
class CountedQueue : public LNotificationQueue {
public:
    // The counter is not owned and is written in the destructor, so it must outlive the queue.
    explicit CountedQueue(std::atomic<int>* destroyed) : mDestroyed(destroyed) {}
    ~CountedQueue() override { ++*mDestroyed; }

private:
    std::atomic<int>* mDestroyed;
};

TEST(NotificationQueueLifetimeTest, QueueIsDestroyedWithItsLastHolderWithoutBeingDetached)
{
    std::atomic<int> destroyed{0};
    auto distributor = MakeDistributor();
    RCPtr<LNotificationQueue> queue(new CountedQueue(&destroyed));
    EXPECT_EQ(queue->GetInternalRefCount(), 1);
    queue->AttachDistributor(distributor);
    ConstRCPtr<LNotification> notification = LNotification::Create(u"NID_LEFT_BEHIND");
    queue->PostNotification(notification);

    // Releases the last handle with a post pending and the distributor still attached. The
    // reference counts of 1 checked below show that the queue gave up both of its references, and
    // the cleared mark shows that the pending notification was dropped properly.
    queue.Reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(notification->IsQueued());
    EXPECT_EQ(notification->GetRefCount(), 1);
    EXPECT_EQ(distributor->GetRefCount(), 1);
}

TEST(NotificationQueueLifetimeTest, PostingReceiverOutlivingItsQueuePostsNothing)
{
    std::atomic<int> destroyed{0};
    auto source = MakeDistributor();
    RCPtr<LNotificationQueue> queue(new CountedQueue(&destroyed));
    queue->AttachDistributor(MakeDistributor());
    source->RegisterClient(queue->GetPostingReceiver(), u"NID_ORPHANED", 0);

    // The source still has the receiver registered, yet the queue is destroyed at once: a
    // registered receiver does not keep its queue alive.
    queue.Reset();
    EXPECT_EQ(destroyed, 1);
    // The receiver is still called but has no queue to post to, and the source reports success all
    // the same.
    EXPECT_EQ(source->Distribute(LNotification::Create(u"NID_ORPHANED")), S_OK);
    source->DisconnectAllClients();
}

TEST(NotificationCenterTest, CenterDeliversPostsToItsOwnClients)
{
    DeliveryLog log;
    ConstRCPtr<LNotificationCenter> created = LNotificationCenter::Create(WString(u"test-center"));
    RCPtr<LNotificationCenter> center(ConstCastRCPtr(created));
    // Leaves center as the one handle held by the test.
    created.Reset();
    EXPECT_EQ(center->GetName(), WString(u"test-center"));
    // The cast converts to the distributor base, so that both sides are compared as pointers of
    // the same type.
    EXPECT_EQ(center->GetDistributor().Get(), static_cast<LNotificationDistributor*>(center.Get()));
    auto client = MakeClient("A", &log);
    client->RegisterForNotification(center, u"NID_CENTER");

    EXPECT_EQ(center->PostNotification(u"NID_CENTER"), 1);
    EXPECT_EQ(center->PostNotification(u""), E_INVALIDARG);
    EXPECT_EQ(log.Size(), 0u);
    EXPECT_FALSE(center->DispatchQueued(false));
    EXPECT_EQ(log.Entries(), (Entries{"A:NID_CENTER"}));
    client->UnregisterFromAll();
}

TEST(NotificationCenterTest, ReleasedCenterDisconnectsItsClientsAndGoes)
{
    std::atomic<int> clientsDestroyed{0};
    DeliveryLog log;
    RCPtr<LNotificationCenter> center(ConstCastRCPtr(LNotificationCenter::Create(WString(u"short-lived"))));
    auto kept = MakeClient("Kept", &log, &clientsDestroyed);
    // The two registrations each hold an internal reference to the centre. With the active list,
    // the receiver and the centre itself that makes the 5 checked below.
    kept->RegisterForNotification(center, u"NID_ONE");
    kept->RegisterForNotification(center, u"NID_TWO");
    ConstRCPtr<LNotification> pending = LNotification::Create(u"NID_ONE");
    center->PostNotification(pending);
    // Registrations, the active list, the receiver and the centre itself.
    EXPECT_EQ(center->GetInternalRefCount(), 5);

    // The internal references do not keep the centre going once the last outside handle is gone.
    // It cuts the client's registrations, so the client is left with no link back, and drops the
    // pending post without delivering it.
    center.Reset();
    EXPECT_EQ(kept->GetRegistrationCount(), 0);
    EXPECT_EQ(kept->GetInternalRefCount(), 0);
    EXPECT_FALSE(pending->IsQueued());
    EXPECT_EQ(pending->GetRefCount(), 1);
    EXPECT_EQ(log.Size(), 0u);
    // The client survived the centre because the test still held it. It is destroyed here, and
    // just once.
    kept.Reset();
    EXPECT_EQ(clientsDestroyed, 1);
}

TEST(NotificationCenterManagerTest, CentresAreKeptByExactName)
{
    // Asking for a name creates the centre if there is none and returns the existing one
    // otherwise. FindNotificationCenter only looks, which is why the name manager-b below gives
    // null. The manager is shared by the tests in a process, so each test uses names of its own.
    const RCPtr<LNotificationCenter> lower = LNotificationCenterManager::GetNotificationCenter(WString(u"manager-a"));
    ASSERT_TRUE(lower);
    EXPECT_EQ(LNotificationCenterManager::GetNotificationCenter(WString(u"manager-a")).Get(), lower.Get());
    EXPECT_EQ(LNotificationCenterManager::FindNotificationCenter(WString(u"manager-a")).Get(), lower.Get());

    const RCPtr<LNotificationCenter> upper = LNotificationCenterManager::GetNotificationCenter(WString(u"Manager-A"));
    EXPECT_NE(upper.Get(), lower.Get());
    EXPECT_FALSE(LNotificationCenterManager::FindNotificationCenter(WString(u"manager-b")));
    EXPECT_FALSE(LNotificationCenterManager::GetNotificationCenter(WString()));

    const RCPtr<LNotificationCenter> application = LNotificationCenterManager::GetDefaultNotificationCenter();
    EXPECT_EQ(application->GetName(), WString(u"application"));
    // The default centre can be reached by its exact name, but a different capital makes a
    // different centre.
    EXPECT_NE(application.Get(), LNotificationCenterManager::GetNotificationCenter(WString(u"Application")).Get());
    EXPECT_EQ(LNotificationCenterManager::GetDefaultNotificationCenter().Get(), application.Get());
}

TEST(NotificationCenterManagerTest, DispatchAllDrainsEveryCentreLastMadeFirst)
{
    DeliveryLog log;
    // The order of these two calls decides the expected log: the centre made last is dispatched
    // first, even though its post comes second.
    const auto first = LNotificationCenterManager::GetNotificationCenter(WString(u"dispatch-first"));
    const auto second = LNotificationCenterManager::GetNotificationCenter(WString(u"dispatch-second"));
    auto client = MakeClient("A", &log);
    client->RegisterForNotification(first, u"NID_FROM_FIRST");
    client->RegisterForNotification(second, u"NID_FROM_SECOND");
    client->RegisterForNotification(second, u"NID_IDLE");
    first->PostNotification(u"NID_FROM_FIRST");
    second->PostNotification(u"NID_FROM_SECOND");

    EXPECT_FALSE(LNotificationCenterManager::DispatchAll(false));
    EXPECT_EQ(log.Entries(), (Entries{"A:NID_FROM_SECOND", "A:NID_FROM_FIRST"}));
    log.Clear();
    // With both queues empty, the idle notification is all that is delivered. The client
    // registered for it with the second centre alone, hence a single entry.
    EXPECT_FALSE(LNotificationCenterManager::DispatchAll(true));
    EXPECT_EQ(log.Entries(), (Entries{"A:NID_IDLE"}));
    client->UnregisterFromAll();
}

// Runs DispatchAll on this thread until done() or the time-out; false on
// time-out.
template <class Done>
bool DispatchUntil(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    // The time-out is checked between dispatches and does not interrupt one that is running. The
    // condition is tested before the clock, so work completed by the last dispatch counts as
    // success even if the deadline has passed.
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        // Gives up the time slice when no centre has anything left, so that the workers can post;
        // otherwise it dispatches again straight away.
        if (!LNotificationCenterManager::DispatchAll(false)) {
            std::this_thread::yield();
        }
    }
    return true;
}

TEST(NotificationCenterManagerTest, WorkerPostsAreDeliveredInOrderOnTheDispatchingThread)
{
    PoolingGuard guard;
    LNotification::EnablePooling(true);
    constexpr int kPosts = 5000;
    const auto center = LNotificationCenterManager::GetNotificationCenter(WString(u"worker-center"));
    // Taken outside the action, so that the action can tell whether it runs on the thread that
    // dispatches or on the one that posted.
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<int> values;
    std::atomic<int> wrongThread{0};
    auto client = MakeClient("A", nullptr);
    client->SetAction(
        [&](RecordingClient&, const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>& n) {
            if (std::this_thread::get_id() != mainThread) {
                ++wrongThread;
            }
            values.push_back(dynamic_cast<const CountedData&>(*n->GetData()).Value());
        });
    client->RegisterForNotification(center, u"NID_WORKER_PROGRESS");

    std::atomic<int> refused{0};
    std::thread worker([&] {
        for (int i = 0; i < kPosts; ++i) {
            if (FAILED(center->PostNotification(u"NID_WORKER_PROGRESS",
                                                ConstRCPtr<LRefCountedObject>(new CountedData(nullptr, i))))) {
                ++refused;
            }
        }
    });
    const bool done = DispatchUntil([&] { return values.size() == kPosts; });
    // The worker runs a fixed number of posts and does not wait for their delivery, so this
    // returns even after a time-out. It must come before the ASSERT below, which may leave the
    // function.
    worker.join();

    ASSERT_TRUE(done) << values.size() << " of " << kPosts << " delivered";
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(wrongThread, 0);
    for (int i = 0; i < kPosts; ++i) {
        ASSERT_EQ(values[i], i);
    }
    // The centre comes from the manager and can outlive this test, so the client is taken off it
    // before the locals used by its action disappear.
    client->UnregisterFromAll();
}

TEST(NotificationCenterManagerTest, WorkersAskingForCentresWhileTheUIThreadDispatches)
{
    constexpr int kWorkers = 4;
    constexpr int kPosts = 500;
    DeliveryLog log;
    std::atomic<int> received{0};
    std::vector<RCPtr<RecordingClient>> clients;
    for (int w = 0; w < kWorkers; ++w) {
        clients.push_back(MakeClient("W", nullptr));
        clients.back()->SetAction([&received](RecordingClient&, const ConstRCPtr<LNotificationDistributor>&,
                                              const ConstRCPtr<LNotification>&) { ++received; });
        const WString name = WString::Format(u"race-center-%d", w);
        // The handle to the centre is not kept. The worker asks for the same name, such as
        // race-center-2 for w = 2, and must get the very centre that the client is registered
        // with, or its posts would not be counted.
        clients.back()->RegisterForNotification(LNotificationCenterManager::GetNotificationCenter(name), u"NID_RACE");
    }
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([w] {
            const WString name = WString::Format(u"race-center-%d", w);
            for (int i = 0; i < kPosts; ++i) {
                LNotificationCenterManager::GetNotificationCenter(name)->PostNotification(u"NID_RACE");
                // New centres appear while the UI thread walks the list.
                if (i % 100 == 0) {
                    // Each worker does this for i = 0, 100, 200, 300 and 400, so 20 further
                    // centres are added while DispatchAll runs. They have no clients and leave the
                    // expected total at 4 * 500 = 2000.
                    LNotificationCenterManager::GetNotificationCenter(WString::Format(u"race-extra-%d-%d", w, i));
                }
            }
        });
    }
    const bool done = DispatchUntil([&] { return received.load() == kWorkers * kPosts; });
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_TRUE(done) << received.load();
    for (auto& client : clients) {
        client->UnregisterFromAll();
    }
}

} // namespace
