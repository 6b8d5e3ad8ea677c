/*
 * Checks how a distributor hands notifications to its registered clients and how both sides keep
 * each other alive. A test registers recording clients under an id, distributes a notification and
 * compares the shared log, whose entries read "client:id" in order of delivery, with the expected
 * sequence. Actions set on a client run inside its delivery, which lets a test change
 * registrations or distribute again in the middle of a round. Further tests compare result codes,
 * registration flags and reference counts, and the last one runs deliveries and registrations on
 * several threads.
 */
#include "ZEKFramework/Notification/NotificationDistributor.h"

#include "ZEKFramework/Notification/NotificationTestSupport.h"

#include <gtest/gtest.h>

#include <array>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace ZEK;
using namespace ZEKTest;

namespace {

using Entries = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so log entries, registrations and reference
// counts do not carry over from one test to the next.
class DistributorTest : public ::testing::Test {
protected:
    ConstRCPtr<LNotification> Make(const char16_t* id) { return LNotification::Create(id); }

    // Clients A, B and C, registered for id in that order.
    std::array<RCPtr<RecordingClient>, 3> RegisterThree(const char16_t* id)
    {
        // The registration order gives A, B and C the pool indices 0, 1 and 2. Delivery runs from
        // the highest index down, so an undisturbed round logs C, B, A.
        std::array<RCPtr<RecordingClient>, 3> clients{MakeClient("A", &log), MakeClient("B", &log),
                                                      MakeClient("C", &log)};
        for (auto& client : clients) {
            client->RegisterForNotification(distributor, id);
        }
        return clients;
    }

    // Clients write to this log through a plain pointer. It is declared before the distributor so
    // that it is destroyed after it, members being destroyed in reverse order.
    DeliveryLog log;
    RCPtr<LNotificationDistributor> distributor = MakeDistributor();
};

TEST_F(DistributorTest, MostRecentRegistrationReceivesFirst)
{
    auto a = MakeClient("A", &log);
    auto b = MakeClient("B", &log);
    auto c = MakeClient("C", &log);
    for (auto* client : {&a, &b, &c}) {
        ASSERT_NE((*client)->RegisterForNotification(distributor, u"NID_ORDER"), nullptr);
    }

    EXPECT_EQ(distributor->Distribute(Make(u"NID_ORDER")), S_OK);
    EXPECT_EQ(log.Entries(), (Entries{"C:NID_ORDER", "B:NID_ORDER", "A:NID_ORDER"}));
}

TEST_F(DistributorTest, DeliveryReachesOnlyRegistrationsOfTheId)
{
    auto a = MakeClient("A", &log);
    auto b = MakeClient("B", &log);
    a->RegisterForNotification(distributor, u"NID_ONE");
    b->RegisterForNotification(distributor, u"NID_TWO");

    EXPECT_EQ(distributor->Distribute(Make(u"NID_TWO")), S_OK);
    EXPECT_EQ(log.Entries(), (Entries{"B:NID_TWO"}));
    // An id without registrations is a normal outcome and yields S_FALSE, whereas a null
    // notification is an error.
    EXPECT_EQ(distributor->Distribute(Make(u"NID_NOBODY")), S_FALSE);
    EXPECT_EQ(distributor->Distribute(ConstRCPtr<LNotification>()), E_INVALIDARG);
}

TEST_F(DistributorTest, PoolWithoutRegistrationsDistributesNothing)
{
    auto a = MakeClient("A", &log);
    a->RegisterForNotification(distributor, u"NID_EMPTIED");
    a->UnregisterForNotification(distributor, LNotification::RegisterNotificationID(u"NID_EMPTIED"));
    // The pool outlives its last registration. This assertion makes sure the S_FALSE below comes
    // from an empty pool and not from one that does not exist.
    ASSERT_TRUE(distributor->FindClientPool(LNotification::RegisterNotificationID(u"NID_EMPTIED")));
    EXPECT_EQ(distributor->Distribute(Make(u"NID_EMPTIED")), S_FALSE);
}

TEST_F(DistributorTest, ClientUnregisteringItselfDoesNotDisturbTheRest)
{
    auto [a, b, c] = RegisterThree(u"NID_X");
    // B leaves the pool while the round is still at B's index. A, at the index below, must still
    // be reached exactly once.
    b->SetAction([](RecordingClient& self, const ConstRCPtr<LNotificationDistributor>& d,
                    const ConstRCPtr<LNotification>& n) { self.UnregisterForNotification(d, n->GetID()); });

    distributor->Distribute(Make(u"NID_X"));
    // B appears here because a client logs the notification before its action runs; the next round
    // shows that B is gone.
    EXPECT_EQ(log.Entries(), (Entries{"C:NID_X", "B:NID_X", "A:NID_X"}));
    log.Clear();
    distributor->Distribute(Make(u"NID_X"));
    EXPECT_EQ(log.Entries(), (Entries{"C:NID_X", "A:NID_X"}));
}

TEST_F(DistributorTest, UnregisteringAnEarlierClientPreventsItsDelivery)
{
    auto [a, b, c] = RegisterThree(u"NID_X");
    // A plain pointer is captured because C++17 does not let a lambda capture a structured
    // binding. The binding b keeps the client alive until the test ends.
    RecordingClient* victim = b.Get();
    c->SetAction([victim](RecordingClient&, const ConstRCPtr<LNotificationDistributor>& d,
                          const ConstRCPtr<LNotification>& n) { victim->UnregisterForNotification(d, n->GetID()); });

    distributor->Distribute(Make(u"NID_X"));
    // C at index 2 runs first and removes B at index 1, so the round goes on with A and must not
    // deliver to B from an older view of the pool.
    EXPECT_EQ(log.Entries(), (Entries{"C:NID_X", "A:NID_X"}));
}

TEST_F(DistributorTest, ClientRegisteredDuringDeliveryWaitsForTheNextOne)
{
    auto a = MakeClient("A", &log);
    auto late = MakeClient("Late", &log);
    a->RegisterForNotification(distributor, u"NID_X");
    RCPtr<RecordingClient> lateClient = late;
    a->SetAction(
        [lateClient](RecordingClient&, const ConstRCPtr<LNotificationDistributor>& d,
                     const ConstRCPtr<LNotification>&) { lateClient.Get()->RegisterForNotification(d, u"NID_X"); });

    distributor->Distribute(Make(u"NID_X"));
    // Late is added behind A, at index 1, while the round is already at index 0 and moving down,
    // so it is not visited.
    EXPECT_EQ(log.Entries(), (Entries{"A:NID_X"}));
    // Without its action A no longer registers anything, so the second round shows plain delivery
    // to the two clients.
    a->SetAction(nullptr);
    distributor->Distribute(Make(u"NID_X"));
    // The log was not cleared: the first entry belongs to the first round. In the second, Late
    // comes before A because it registered later.
    EXPECT_EQ(log.Entries(), (Entries{"A:NID_X", "Late:NID_X", "A:NID_X"}));
    late->UnregisterFromAll();
}

TEST_F(DistributorTest, NestedDeliveryOfTheSameIdDoesNotCutTheOuterOneShort)
{
    auto [a, b, c] = RegisterThree(u"NID_ECHO");
    // C raises the same id again from inside its delivery, once.
    bool raised = false;
    // The flag is set before the nested call, since C receives that notification too and would
    // otherwise recurse without end. The cast is needed because the callback gets the distributor
    // as const.
    c->SetAction(
        [&raised](RecordingClient&, const ConstRCPtr<LNotificationDistributor>& d, const ConstRCPtr<LNotification>&) {
            if (!raised) {
                raised = true;
                ConstCastRawPointer(d)->Distribute(LNotification::Create(u"NID_ECHO"));
            }
        });

    distributor->Distribute(Make(u"NID_ECHO"));
    // The outer round logs C, whose action starts the inner round C, B, A. When that returns, the
    // outer round continues with B and A, which makes six entries.
    EXPECT_EQ(log.Entries(),
              (Entries{"C:NID_ECHO", "C:NID_ECHO", "B:NID_ECHO", "A:NID_ECHO", "B:NID_ECHO", "A:NID_ECHO"}));
}

TEST_F(DistributorTest, RegisteringTwiceKeepsOneRegistrationAndUpdatesItsFlags)
{
    auto a = MakeClient("A", &log);
    EXPECT_EQ(distributor->RegisterClient(a, u"NID_X", 0), S_OK);
    EXPECT_EQ(distributor->RegisterClient(a, u"NID_X", 0), S_FALSE);
    // S_FALSE says only that the client was registered already. The flags still change from 0 to
    // 6, as the lines below confirm.
    EXPECT_EQ(distributor->RegisterClient(a, u"NID_X", 6), S_FALSE);

    std::uint32_t flags = 0;
    EXPECT_EQ(distributor->GetRegistrationData(a.Get(), u"NID_X", flags), S_OK);
    EXPECT_EQ(flags, 6u);
    EXPECT_EQ(distributor->FindClientPool(LNotification::RegisterNotificationID(u"NID_X"))->GetFlags(), 6u);
    EXPECT_EQ(distributor->GetRegistrationCount(), 1);

    distributor->Distribute(Make(u"NID_X"));
    // A single entry proves that the three calls left one registration; duplicates would have
    // delivered three times.
    EXPECT_EQ(log.Entries(), (Entries{"A:NID_X"}));
    EXPECT_EQ(distributor->UnregisterClient(a, u"NID_X"), S_OK);
    EXPECT_EQ(distributor->GetRegistrationCount(), 0);
}

TEST_F(DistributorTest, PoolFlagsFollowTheRegistrations)
{
    auto a = MakeClient("A", &log);
    auto b = MakeClient("B", &log);
    distributor->RegisterClient(a, u"NID_X", 0x4);
    distributor->RegisterClient(b, u"NID_X", 0x1);
    const auto pool = distributor->FindClientPool(LNotification::RegisterNotificationID(u"NID_X"));
    // The pool's flags are the union of its registrations' flags: 0x4 from A and 0x1 from B give
    // 0x5.
    EXPECT_EQ(pool->GetFlags(), 0x5u);
    distributor->RegisterClient(b, u"NID_X", 0x0);
    // Setting B's flags to 0 must clear bit 0x1 in the pool. The union therefore has to be formed
    // again from all registrations, because merely adding the new flags would leave 0x5.
    EXPECT_EQ(pool->GetFlags(), 0x4u);
    distributor->UnregisterClientFromAll(a);
    distributor->UnregisterClientFromAll(b);
}

// One row of the table below. With registerFirst set, a registration is made beforehand, and
// registerResult then describes the second call. The name becomes part of the test name, so it
// must be unique and consist of letters, digits or underscores.
struct ResultCase {
    const char* name;
    bool nullClient;
    const char16_t* id;
    bool registerFirst;
    ZEKRESULT registerResult;
    ZEKRESULT unregisterResult;
};

class DistributorResultTest : public DistributorTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(DistributorResultTest, ResultsOfRegisterAndUnregister)
{
    const ResultCase& c = GetParam();
    auto client = MakeClient("A", &log);
    ConstRCPtr<LNotificationReceiver> receiver;
    // For a null client the receiver keeps its default null value, and the calls below are made
    // with it.
    if (!c.nullClient) {
        receiver = client;
    }
    if (c.registerFirst) {
        distributor->RegisterClient(receiver, c.id, 0);
    }
    EXPECT_EQ(distributor->RegisterClient(receiver, c.id, 0), c.registerResult);
    EXPECT_EQ(distributor->UnregisterClient(receiver, c.id), c.unregisterResult);
    // The first call has removed a valid registration, so a repeat finds nothing and returns
    // S_FALSE. Invalid arguments give E_INVALIDARG every time. The null test on the id must
    // precede the dereference.
    EXPECT_EQ(distributor->UnregisterClient(receiver, c.id), c.nullClient || !c.id || !*c.id ? E_INVALIDARG : S_FALSE);
    EXPECT_EQ(distributor->GetRegistrationCount(), 0);
}

// Registering and unregistering treat a bad id differently: an empty or null id gives S_FALSE on
// registration but E_INVALIDARG on removal. A null client gives E_INVALIDARG in both.
INSTANTIATE_TEST_SUITE_P(Cases, DistributorResultTest,
                         ::testing::Values(ResultCase{"NewRegistration", false, u"NID_X", false, S_OK, S_OK},
                                           ResultCase{"AlreadyRegistered", false, u"NID_X", true, S_FALSE, S_OK},
                                           ResultCase{"NullClient", true, u"NID_X", false, E_INVALIDARG, E_INVALIDARG},
                                           ResultCase{"EmptyId", false, u"", false, S_FALSE, E_INVALIDARG},
                                           ResultCase{"NullId", false, nullptr, false, S_FALSE, E_INVALIDARG}),
                         [](const ::testing::TestParamInfo<ResultCase>& info) { return info.param.name; });

TEST_F(DistributorTest, UnregisterClientFromAllCountsRemovedRegistrations)
{
    auto a = MakeClient("A", &log);
    a->RegisterForNotification(distributor, u"NID_ONE");
    a->RegisterForNotification(distributor, u"NID_TWO");
    EXPECT_EQ(distributor->UnregisterClientFromAll(ConstRCPtr<LNotificationReceiver>()), E_INVALIDARG);

    auto b = MakeClient("B", &log);
    b->RegisterForNotification(distributor, u"NID_ONE");
    b->RegisterForNotification(distributor, u"NID_TWO");
    b->RegisterForNotification(distributor, u"NID_THREE");
    // The result counts the registrations removed, here three ids. A shares two of those ids and
    // must keep both of its own.
    EXPECT_EQ(b->UnregisterFromAll(), 3);
    EXPECT_EQ(b->GetRegistrationCount(), 0);
    EXPECT_TRUE(distributor->IsClientRegistered(a.Get()));
    EXPECT_FALSE(distributor->IsClientRegistered(b.Get()));
    EXPECT_EQ(a->UnregisterFromAll(), 2);
}

TEST_F(DistributorTest, RegisterForNotificationReturnsTheInternedId)
{
    auto a = MakeClient("A", &log);
    // The text is passed from a separate buffer, so the returned id has to come from the interning
    // and cannot simply be the pointer that was handed in.
    const WString text(u"NID_RETURNED");
    EXPECT_EQ(a->RegisterForNotification(distributor, text.GetString()),
              LNotification::RegisterNotificationID(u"NID_RETURNED"));
    EXPECT_EQ(a->RegisterForNotification(ConstRCPtr<LNotificationDistributor>(), u"NID_RETURNED"), nullptr);
    EXPECT_EQ(a->RegisterForNotification(distributor, u""), nullptr);
    // Only the first call counts; the null distributor and the empty id left nothing behind.
    EXPECT_EQ(a->GetRegistrationCount(), 1);
    a->UnregisterFromAll();
}

TEST_F(DistributorTest, UnregisterWithoutRegistrationsLeavesTheDistributorAlone)
{
    auto a = MakeClient("A", &log);
    const int before = distributor->GetRefCount();
    EXPECT_EQ(a->UnregisterForNotification(distributor, LNotification::RegisterNotificationID(u"NID_X")), S_FALSE);
    // A client without registrations answers S_FALSE before it looks at its arguments, so even a
    // null distributor and a null id are accepted here. With one registration the same call
    // returns E_INVALIDARG, as checked below.
    EXPECT_EQ(a->UnregisterForNotification(ConstRCPtr<LNotificationDistributor>(), nullptr), S_FALSE);
    EXPECT_EQ(distributor->GetRefCount(), before);

    a->RegisterForNotification(distributor, u"NID_X");
    EXPECT_EQ(a->UnregisterForNotification(ConstRCPtr<LNotificationDistributor>(), nullptr), E_INVALIDARG);
    EXPECT_EQ(a->UnregisterForNotification(distributor, LNotification::RegisterNotificationID(u"NID_OTHER")), S_FALSE);
    EXPECT_EQ(a->GetRegistrationCount(), 1);
    a->UnregisterFromAll();
}

TEST_F(DistributorTest, RegistrationsAreInternalReferencesOfBothSides)
{
    auto a = MakeClient("A", &log);
    const int clientBefore = a->GetRefCount();
    const int distributorBefore = distributor->GetRefCount();
    a->RegisterForNotification(distributor, u"NID_ONE");
    a->RegisterForNotification(distributor, u"NID_TWO");

    // Each registration adds one internal reference, which is also part of the total count.
    // Subtracting the internal ones leaves the outside holders, and their number must not change
    // through registering.
    EXPECT_EQ(a->GetRefCount() - a->GetInternalRefCount(), clientBefore);
    EXPECT_EQ(a->GetInternalRefCount(), 2);
    EXPECT_EQ(distributor->GetRefCount() - distributor->GetInternalRefCount(), distributorBefore);
    // Two registrations and the active-distributor list.
    EXPECT_EQ(distributor->GetInternalRefCount(), 3);

    a->UnregisterFromAll();
    EXPECT_EQ(a->GetRefCount(), clientBefore);
    EXPECT_EQ(a->GetInternalRefCount(), 0);
    EXPECT_EQ(distributor->GetRefCount(), distributorBefore);
    // Back to 0 from 3: the entry in the active-distributor list goes away together with the last
    // registration.
    EXPECT_EQ(distributor->GetInternalRefCount(), 0);
}

TEST_F(DistributorTest, ClientWithRegistrationsIsDestroyedWhenItsLastHolderLetsGo)
{
    std::atomic<int> destroyed{0};
    auto a = MakeClient("A", &log, &destroyed);
    a->RegisterForNotification(distributor, u"NID_ONE");
    a->RegisterForNotification(distributor, u"NID_TWO");
    auto other = MakeDistributor();
    a->RegisterForNotification(other, u"NID_ONE");

    // Three registrations still refer to the client at this point. They are internal references
    // and must not keep it alive, so dropping the only outside holder destroys it and removes the
    // registrations from both distributors.
    a.Reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(distributor->GetRegistrationCount(), 0);
    EXPECT_EQ(other->GetRegistrationCount(), 0);
    // Only the fixture's own reference is left, so the destroyed client has not leaked any
    // reference to the distributor.
    EXPECT_EQ(distributor->GetRefCount(), 1);
    EXPECT_EQ(distributor->Distribute(Make(u"NID_ONE")), S_FALSE);
}

TEST_F(DistributorTest, DistributorOutlivesItsHolderWhileClientsAreRegistered)
{
    struct CountedDistributor : LNotificationDistributor {
        explicit CountedDistributor(std::atomic<int>* d) : destroyed(d) {}
        ~CountedDistributor() override { ++*destroyed; }
        std::atomic<int>* destroyed;
    };
    std::atomic<int> destroyed{0};
    RCPtr<LNotificationDistributor> held(new CountedDistributor(&destroyed));
    auto a = MakeClient("A", &log);
    a->RegisterForNotification(held, u"NID_X");
    // This plain pointer is used after held has been reset. It stays valid only as long as the
    // client's registration keeps the distributor alive.
    LNotificationDistributor* raw = held.Get();

    held.Reset();
    EXPECT_EQ(destroyed, 0);
    raw->Distribute(Make(u"NID_X"));
    EXPECT_EQ(log.Entries(), (Entries{"A:NID_X"}));

    // Removing the last registration releases the last reference, which destroys the distributor;
    // raw must not be used from here on.
    a->UnregisterFromAll();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(DistributorTest, DistributorMayDisconnectAndDistributeInItsDestructor)
{
    struct TidyDistributor : LNotificationDistributor {
        // The reference count has already run out when this body executes. References taken and
        // released on the distributor during these calls must not start its destruction a second
        // time.
        ~TidyDistributor() override
        {
            DisconnectAllClients();
            UnregisterClientFromAll(ConstRCPtr<LNotificationReceiver>(new LNotificationClient()));
            Distribute(LNotification::Create(u"NID_GOING"));
        }
    };
    RCPtr<LNotificationDistributor> tidy(new TidyDistributor());
    auto a = MakeClient("A", &log);
    a->RegisterForNotification(tidy, u"NID_GOING");
    // A has to leave first, since its registration would keep the distributor alive past the Reset
    // below. It also means the notification sent from the destructor reaches nobody, hence the
    // empty log.
    a->UnregisterFromAll();
    tidy.Reset();
    EXPECT_EQ(log.Size(), 0u);
}

TEST_F(DistributorTest, ShutdownReportsWhetherTheClientIsFree)
{
    auto a = MakeClient("A", &log);
    a->RegisterForNotification(distributor, u"NID_ONE");
    a->RegisterForNotification(distributor, u"NID_TWO");
    RCPtr<RecordingClient> second = a;

    // E_FAIL reports that someone else, here second, still holds the client. The registrations are
    // removed all the same.
    EXPECT_EQ(a->ShutdownNotificationClient(), E_FAIL);
    EXPECT_EQ(a->GetRegistrationCount(), 0);
    EXPECT_FALSE(distributor->IsClientRegistered(a.Get()));

    second.Reset();
    // With a as the only holder the client counts as free, and shutting it down again without
    // registrations succeeds.
    EXPECT_EQ(a->ShutdownNotificationClient(), S_OK);
}

TEST_F(DistributorTest, DisconnectAllClientsUnregistersEveryClient)
{
    auto a = MakeClient("A", &log);
    auto b = MakeClient("B", &log);
    a->RegisterForNotification(distributor, u"NID_ONE");
    a->RegisterForNotification(distributor, u"NID_TWO");
    b->RegisterForNotification(distributor, u"NID_TWO");
    auto other = MakeDistributor();
    b->RegisterForNotification(other, u"NID_TWO");
    EXPECT_EQ(distributor->DisconnectAllClients(), S_OK);
    EXPECT_EQ(distributor->GetRegistrationCount(), 0);
    EXPECT_EQ(distributor->GetInternalRefCount(), 0);
    EXPECT_EQ(a->GetRegistrationCount(), 0);
    EXPECT_EQ(a->GetInternalRefCount(), 0);
    // B was registered for the same id with both distributors. Only the registration with the
    // disconnected one goes, leaving one of two.
    EXPECT_EQ(b->GetRegistrationCount(), 1);
    EXPECT_TRUE(other->IsClientRegistered(b.Get()));
    b->UnregisterFromAll();
}

// A receiver that is not a client and refuses to unregister itself.
class StubbornReceiver : public LNotificationReceiver {
public:
    explicit StubbornReceiver(std::atomic<int>* destroyed) : mDestroyed(destroyed) {}
    ~StubbornReceiver() override { ++*mDestroyed; }
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&) override
    {
        ++received;
    }
    // Reports failure and removes nothing, so a distributor that wants to get rid of this receiver
    // has to drop the registration itself.
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>&, NotificationID) override
    {
        return E_FAIL;
    }
    int received = 0;

private:
    std::atomic<int>* mDestroyed;
};

TEST_F(DistributorTest, DisconnectAllClientsRemovesReceiversThatDoNotUnregister)
{
    std::atomic<int> destroyed{0};
    // The test keeps no reference to the receiver. The registration is its only holder, so the
    // destroyed counter shows when it is really released.
    distributor->RegisterClient(ConstRCPtr<LNotificationReceiver>(new StubbornReceiver(&destroyed)), u"NID_X", 0);
    EXPECT_EQ(distributor->GetRegistrationCount(), 1);

    distributor->DisconnectAllClients();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(distributor->GetRegistrationCount(), 0);
    EXPECT_EQ(distributor->GetRefCount(), 1);
}

TEST_F(DistributorTest, NotifyClientReportsTheIndexAfterDelivery)
{
    auto [a, b, c] = RegisterThree(u"NID_X");
    RecordingClient* first = a.Get();
    c->SetAction([first](RecordingClient&, const ConstRCPtr<LNotificationDistributor>& d,
                         const ConstRCPtr<LNotification>& n) { first->UnregisterForNotification(d, n->GetID()); });
    const auto pool = distributor->FindClientPool(LNotification::RegisterNotificationID(u"NID_X"));
    const auto notification = Make(u"NID_X");

    // Index 1 is B. Nothing changes in the pool during its delivery, so the same index comes back.
    EXPECT_EQ(pool->NotifyClient(distributor, 1, notification), 1);
    EXPECT_EQ(log.Entries(), (Entries{"B:NID_X"}));
    // C removes A, which stood before it: C's index moves down by one.
    EXPECT_EQ(pool->NotifyClient(distributor, 2, notification), 1);
    // After A's removal the pool holds B and C. Index 7 is past the end, so nobody is notified and
    // the result is 2, the number of clients left.
    EXPECT_EQ(pool->NotifyClient(distributor, 7, notification), 2);
    EXPECT_EQ(log.Entries(), (Entries{"B:NID_X", "C:NID_X"}));
    // B has moved from index 1 to 0, and -1 stands for a client that is not in the pool.
    EXPECT_EQ(pool->FindClient(b.Get()), 0);
    EXPECT_EQ(pool->FindClient(a.Get()), -1);
}

TEST_F(DistributorTest, CoalescingRegistrationIgnoresDirectDelivery)
{
    auto plain = MakeClient("Plain", &log);
    auto coalescing = MakeClient("Coalescing", &log);
    plain->RegisterForNotification(distributor, u"NID_STATUS");
    // Distribute skips a registration with this flag although it belongs to the id, so only the
    // plain client is logged.
    coalescing->RegisterForNotification(distributor, u"NID_STATUS", LNotificationDistributor::kCoalescing);

    distributor->Distribute(Make(u"NID_STATUS"));
    EXPECT_EQ(log.Entries(), (Entries{"Plain:NID_STATUS"}));
}

TEST_F(DistributorTest, ConcurrentDeliveriesAndRegistrationsStayConsistent)
{
    constexpr int kRounds = 3000;
    std::vector<RCPtr<RecordingClient>> fixed;
    for (int i = 0; i < 4; ++i) {
        // These clients get no log, and the test relies on their received counters alone. They
        // stay registered throughout, so every delivery must reach them.
        fixed.push_back(MakeClient("F" + std::to_string(i), nullptr));
        fixed.back()->RegisterForNotification(distributor, u"NID_BUSY");
    }
    std::atomic<bool> stop{false};
    auto deliverer = [&] {
        for (int i = 0; i < kRounds; ++i) {
            distributor->Distribute(LNotification::Create(u"NID_BUSY"));
        }
    };
    // Each pass adds and removes entries behind the fixed clients while rounds are running.
    // NID_OTHER is left registered on purpose of the pass's end, where destroying the client has
    // to remove it.
    std::thread churn([&] {
        while (!stop.load()) {
            auto transient = MakeClient("T", nullptr);
            transient->RegisterForNotification(distributor, u"NID_BUSY");
            transient->RegisterForNotification(distributor, u"NID_OTHER");
            transient->UnregisterForNotification(distributor, LNotification::RegisterNotificationID(u"NID_BUSY"));
        }
    });
    std::thread first(deliverer);
    std::thread second(deliverer);
    first.join();
    second.join();
    // The flag is set only after both deliverers have finished, so registrations keep changing
    // during all of their rounds.
    stop = true;
    churn.join();

    for (const auto& client : fixed) {
        // Two threads with 3000 rounds each make exactly 6000 deliveries per client. A lower count
        // means a client was skipped when indices shifted, a higher one that it was visited twice.
        EXPECT_EQ(client->Received(), 2 * kRounds);
    }
    for (const auto& client : fixed) {
        client->UnregisterFromAll();
    }
    EXPECT_EQ(distributor->GetRegistrationCount(), 0);
    EXPECT_EQ(distributor->GetInternalRefCount(), 0);
}

} // namespace
