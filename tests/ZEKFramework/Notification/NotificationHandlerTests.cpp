/*
 * Checks the handler that binds a pair of distributor and id to a member function of its owner,
 * and the scoped object that suspends such a binding. The owner is itself the registered client:
 * it receives each notification and passes it to its handler, which calls the bound member and
 * stores its result in lastResult. Registering through the handler sets up both the binding and
 * the owner's registration. Unregistering the owner clears both, while removing the binding alone
 * leaves the registration in place.
 */
#include "Support/ExceptionTextCheck.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/Notification/NotificationQueue.h"

#include "ZEKFramework/Notification/NotificationTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace ZEK;
using ZEK::Test::IsExceptionText;

namespace ZEKTest {

// An owner that binds its notifications to member functions.
class HandlerOwner : public LNotificationClient {
public:
    explicit HandlerOwner(DeliveryLog* log) : mLog(log), mHandlerRCPtr(new LNotificationHandler<HandlerOwner>(this)) {}

    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributor,
                             const ConstRCPtr<LNotification>& notification) override
    {
        // The handler is gone after DropHandler; notifications that still arrive are then ignored.
        if (mHandlerRCPtr) {
            mHandlerRCPtr->HandleNotification(distributor, notification, &lastResult);
        }
    }
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributor,
                                        NotificationID id) override
    {
        // DisconnectAllClients also reaches the owner through this override, so the binding is
        // dropped along with the registration. The base class knows nothing of bindings and would
        // leave this one behind.
        if (mHandlerRCPtr) {
            mHandlerRCPtr->RemoveNotificationHandler(distributor, id);
        }
        return LNotificationClient::UnregisterForNotification(distributor, id);
    }

    const ConstRCPtr<LNotificationHandler<HandlerOwner>>& GetNotificationHandler() const { return mHandlerRCPtr; }
    void DropHandler() { mHandlerRCPtr.Reset(); }

    // OnFirst and OnSecond differ in log prefix and in result, 1 or 2, so a test can tell which
    // member was called.
    ZEKRESULT OnFirst(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>& n)
    {
        mLog->Add("first:" + NameOf(n));
        return 1;
    }
    ZEKRESULT OnSecond(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>& n)
    {
        mLog->Add("second:" + NameOf(n));
        return 2;
    }

    ZEKRESULT lastResult = 0;

private:
    DeliveryLog* mLog;
    ConstRCPtr<LNotificationHandler<HandlerOwner>> mHandlerRCPtr;
};

} // namespace ZEKTest

namespace {

using namespace ZEKTest;
using Entries = std::vector<std::string>;
using Disabler = CAutoNotificationDisabler<HandlerOwner>;

class NotificationHandlerTest : public ::testing::Test {
protected:
    // Valid only while the owner still has its handler, since the pointer is dereferenced without
    // a check.
    const LNotificationHandler<HandlerOwner>& Handler() const { return *owner->GetNotificationHandler(); }
    void Send(const RCPtr<LNotificationDistributor>& d, const char16_t* id)
    {
        d->Distribute(LNotification::Create(id));
    }

    DeliveryLog log;
    RCPtr<LNotificationDistributor> distributor = MakeDistributor();
    RCPtr<HandlerOwner> owner{new HandlerOwner(&log)};
};

TEST_F(NotificationHandlerTest, BoundMemberReceivesTheNotification)
{
    EXPECT_EQ(Handler().RegisterForNotification(&HandlerOwner::OnFirst, distributor, u"NID_BOUND"), S_OK);
    EXPECT_TRUE(distributor->IsClientRegistered(owner.Get()));

    Send(distributor, u"NID_BOUND");
    EXPECT_EQ(log.Entries(), (Entries{"first:NID_BOUND"}));
    EXPECT_EQ(owner->lastResult, 1);
}

TEST_F(NotificationHandlerTest, SecondHandlerForThePairKeepsTheFirst)
{
    EXPECT_EQ(Handler().RegisterForNotification(&HandlerOwner::OnFirst, distributor, u"NID_PAIR"), S_OK);
    // The second call also returns S_OK although OnSecond is not bound. The result therefore does
    // not tell whether the given member will be called.
    EXPECT_EQ(Handler().RegisterForNotification(&HandlerOwner::OnSecond, distributor, u"NID_PAIR"), S_OK);
    Send(distributor, u"NID_PAIR");
    EXPECT_EQ(log.Entries(), (Entries{"first:NID_PAIR"}));
}

TEST_F(NotificationHandlerTest, PairsAreKeyedByDistributorAndId)
{
    auto other = MakeDistributor();
    Handler().RegisterForNotification(&HandlerOwner::OnFirst, distributor, u"NID_KEY");
    Handler().RegisterForNotification(&HandlerOwner::OnSecond, other, u"NID_KEY");
    Handler().RegisterForNotification(&HandlerOwner::OnSecond, distributor, u"NID_OTHER_KEY");

    Send(other, u"NID_KEY");
    Send(distributor, u"NID_KEY");
    Send(distributor, u"NID_OTHER_KEY");
    // The same id leads to OnSecond through the other distributor and to OnFirst through the
    // fixture's, and a second id on the fixture's distributor has a binding of its own.
    EXPECT_EQ(log.Entries(), (Entries{"second:NID_KEY", "first:NID_KEY", "second:NID_OTHER_KEY"}));
}

TEST_F(NotificationHandlerTest, RegistrationFailures)
{
    EXPECT_EQ(
        Handler().RegisterForNotification(&HandlerOwner::OnFirst, ConstRCPtr<LNotificationDistributor>(), u"NID_X"),
        E_INVALIDARG);
    // An empty id fails with E_FAIL here, unlike the null distributor above, and neither attempt
    // may leave a registration behind.
    EXPECT_EQ(Handler().RegisterForNotification(&HandlerOwner::OnFirst, distributor, u""), E_FAIL);
    EXPECT_EQ(owner->GetRegistrationCount(), 0);
}

TEST_F(NotificationHandlerTest, RemovingABindingLeavesTheRegistration)
{
    EXPECT_FALSE(Handler().RemoveNotificationHandler(distributor, u"NID_UNBOUND"));
    Handler().RegisterForNotification(&HandlerOwner::OnFirst, distributor, u"NID_REMOVED");
    EXPECT_TRUE(Handler().RemoveNotificationHandler(distributor, u"NID_REMOVED"));
    EXPECT_FALSE(Handler().RemoveNotificationHandler(distributor, u"NID_REMOVED"));

    EXPECT_TRUE(distributor->IsClientRegistered(owner.Get()));
    // The owner is still registered and receives this notification, but the handler finds no
    // member for the pair, so nothing is logged.
    Send(distributor, u"NID_REMOVED");
    EXPECT_EQ(log.Size(), 0u);
}

TEST_F(NotificationHandlerTest, DisconnectingTheDistributorClearsTheBindings)
{
    Handler().RegisterForNotification(&HandlerOwner::OnFirst, distributor, u"NID_ONE");
    Handler().RegisterForNotification(&HandlerOwner::OnSecond, distributor, u"NID_TWO");
    distributor->DisconnectAllClients();

    EXPECT_EQ(owner->GetRegistrationCount(), 0);
    EXPECT_EQ(Handler().FindNotificationHandler(distributor.Get(), u"NID_ONE"), nullptr);
    EXPECT_EQ(Handler().FindNotificationHandler(distributor.Get(), u"NID_TWO"), nullptr);
}

TEST_F(NotificationHandlerTest, OwnerWithBindingsIsDestroyedWithItsLastHolder)
{
    std::atomic<int> destroyed{0};
    struct CountedOwner : HandlerOwner {
        CountedOwner(DeliveryLog* log, std::atomic<int>* d) : HandlerOwner(log), destroyed(d) {}
        ~CountedOwner() override { ++*destroyed; }
        std::atomic<int>* destroyed;
    };
    RCPtr<HandlerOwner> counted(new CountedOwner(&log, &destroyed));
    counted->GetNotificationHandler()->RegisterForNotification(&HandlerOwner::OnFirst, distributor, u"NID_X");
    // Neither the binding nor the registration may keep the owner alive. Dropping the only holder
    // has to destroy it and clear the distributor's entry.
    counted.Reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(distributor->GetRegistrationCount(), 0);
}

TEST_F(NotificationHandlerTest, DisablerSuspendsOneBindingForItsScope)
{
    auto bystander = MakeClient("bystander", &log);
    // The extra bit 0x10 beside the coalescing flag lets the test see that the disabler restores
    // the whole flag value.
    Handler().RegisterForNotification(&HandlerOwner::OnFirst, distributor, u"NID_MUTED",
                                      LNotificationDistributor::kCoalescing | 0x10);
    bystander->RegisterForNotification(distributor, u"NID_MUTED");
    Handler().RegisterForNotification(&HandlerOwner::OnSecond, distributor, u"NID_LOUD");
    RCPtr<LNotificationQueue> queue(new LNotificationQueue());
    queue->AttachDistributor(distributor);
    {
        // While this object lives, both the owner's registration for the id and its binding are
        // gone. Other clients of the id and the owner's other bindings go on working.
        Disabler disabler(owner, distributor, u"NID_MUTED");
        std::uint32_t flags = 0;
        EXPECT_EQ(distributor->GetRegistrationData(owner.Get(), u"NID_MUTED", flags), E_FAIL);
        EXPECT_EQ(Handler().FindNotificationHandler(distributor.Get(), u"NID_MUTED"), nullptr);
        // The muted binding is coalescing and would be skipped by a direct delivery anyway, so
        // only a queued notification can show that it is really suspended.
        queue->PostNotification(LNotification::Create(u"NID_MUTED"));
        queue->DispatchQueued(false);
        Send(distributor, u"NID_LOUD");
        EXPECT_EQ(log.Entries(), (Entries{"bystander:NID_MUTED", "second:NID_LOUD"}));
    }
    log.Clear();
    std::uint32_t flags = 0;
    EXPECT_EQ(distributor->GetRegistrationData(owner.Get(), u"NID_MUTED", flags), S_OK);
    EXPECT_EQ(flags, LNotificationDistributor::kCoalescing | 0x10);

    // Back with the same member and still coalescing; now registered last, so
    // it receives first.
    Send(distributor, u"NID_MUTED");
    EXPECT_EQ(log.Entries(), (Entries{"bystander:NID_MUTED"}));
    log.Clear();
    queue->PostNotification(LNotification::Create(u"NID_MUTED"));
    queue->PostNotification(LNotification::Create(u"NID_MUTED"));
    queue->DispatchQueued(false);
    // Two queued notifications give the bystander two deliveries but the coalescing owner one. The
    // first round logs only the bystander; the second logs the owner, which now comes first, and
    // then the bystander.
    EXPECT_EQ(log.Entries(), (Entries{"bystander:NID_MUTED", "first:NID_MUTED", "bystander:NID_MUTED"}));
    queue->DetachDistributor();
}

TEST_F(NotificationHandlerTest, DisablerWithoutBindingThrowsAtConstruction)
{
    // Registered, but not through the handler: there is no binding.
    owner->RegisterForNotification(distributor, u"NID_UNBOUND");
    try {
        // The disabler needs an existing binding to restore later, so it refuses with E_FAIL,
        // 80004005 in hexadecimal, when it finds none.
        Disabler disabler(owner, distributor, u"NID_UNBOUND");
        FAIL() << "no exception";
    } catch (const Exception<FailedResultException>& error) {
        EXPECT_TRUE(IsExceptionText(error.What(), "Failed Result", {"ZEKRESULT = 80004005"},
                                    "ZEK::CAutoNotificationDisabler<ZEKTest::HandlerOwner>::CAutoNotificationDisabler",
                                    "ZEKFramework/Notification/NotificationHandler.h"));
    }
    // The failed construction must not have removed the registration, because no destructor runs
    // that could bring it back.
    EXPECT_TRUE(distributor->IsClientRegistered(owner.Get()));
    EXPECT_THROW(Disabler(owner, ConstRCPtr<LNotificationDistributor>(), u"NID_UNBOUND"),
                 Exception<FailedResultException>);
}

TEST_F(NotificationHandlerTest, DisablerThatCannotRestoreReportsInsteadOfThrowing)
{
    Handler().RegisterForNotification(&HandlerOwner::OnFirst, distributor, u"NID_LOST");
    testing::internal::CaptureStderr();
    // The disabler's destructor runs at the closing brace, when the owner no longer has a handler
    // to bind with. An exception leaving a destructor would normally end the program, so the
    // failure is written to stderr, which is captured from before this block.
    EXPECT_NO_THROW({
        Disabler disabler(owner, distributor, u"NID_LOST");
        owner->DropHandler();
    });
    const std::string output = testing::internal::GetCapturedStderr();
    const std::size_t start = output.find("Failed Result : ");
    ASSERT_NE(start, std::string::npos) << output;
    const std::size_t end = output.find('\n', start);
    // Only the one line of the report is compared. Without a line break end is npos, and passing
    // it as the length takes the rest of the text.
    EXPECT_TRUE(IsExceptionText(output.substr(start, end == std::string::npos ? end : end - start), "Failed Result",
                                {"ZEKRESULT = 80004005"},
                                "ZEK::CAutoNotificationDisabler<ZEKTest::HandlerOwner>::~CAutoNotificationDisabler",
                                "ZEKFramework/Notification/NotificationHandler.h"));
    // The registration was removed at construction and could not be put back, so the owner stays
    // unregistered.
    EXPECT_FALSE(distributor->IsClientRegistered(owner.Get()));
}

TEST_F(NotificationHandlerTest, BindingsChangeWhileAnotherThreadDelivers)
{
    constexpr int kRounds = 2000;
    // Incremented on the delivering thread; the counter client shows that deliveries to others are
    // complete as well.
    std::atomic<int> delivered{0};
    auto counter = MakeClient("counter", nullptr);
    counter->SetAction([&delivered](RecordingClient&, const ConstRCPtr<LNotificationDistributor>&,
                                    const ConstRCPtr<LNotification>&) { ++delivered; });
    Handler().RegisterForNotification(&HandlerOwner::OnFirst, distributor, u"NID_STEADY");
    counter->RegisterForNotification(distributor, u"NID_STEADY");
    auto other = MakeDistributor();

    std::thread deliverer([&] {
        for (int i = 0; i < kRounds; ++i) {
            distributor->Distribute(LNotification::Create(u"NID_STEADY"));
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        // Every pass adds and removes a binding in the same handler in which the other thread
        // looks up NID_STEADY. Using a second distributor leaves the first one's registrations
        // unchanged.
        Handler().RegisterForNotification(&HandlerOwner::OnSecond, other, u"NID_CHURN");
        owner->UnregisterForNotification(other, LNotification::RegisterNotificationID(u"NID_CHURN"));
    }
    deliverer.join();

    EXPECT_EQ(delivered, kRounds);
    // Nothing is distributed through the second distributor, so OnSecond never logs. The 2000
    // entries all come from OnFirst, one for each round.
    EXPECT_EQ(log.Size(), static_cast<std::size_t>(kRounds));
    owner->UnregisterFromAll();
}

} // namespace
