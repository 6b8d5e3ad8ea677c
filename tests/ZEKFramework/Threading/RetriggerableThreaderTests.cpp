#include "Support/Eventually.h"
#include "ZEKFramework/Threading/RetriggerableThreader.h"

#include "Platform/Sync.h"
#include "Platform/Thread.h"
#include "Support/LongWait.h"
#include "ZEKFramework/ObjectBase/Holder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace ZEK;
using ZEK::Test::Eventually;

namespace {

using ZEK::Testing::kLongWait;

// A job that records its runs and parameters and can be held at a gate.
class GatedWorker : public LThreadWorker {
public:
    ZEKRESULT Execute(const ConstRCPtr<LRefCountedObject>& parameters) override
    {
        if (auto holder = ConstRCPtr<LHolder<int>>::DynamicCast(parameters)) {
            lastValue = holder->GetValue();
        }
        ++runs;
        running.Set();
        if (holdAtGate) {
            gate.Wait(kLongWait);
        }
        return S_OK;
    }

    std::atomic<int> runs{0};
    std::atomic<int> lastValue{0};
    bool holdAtGate = false;
    TrafficLight gate;
    Event running{true};
};

ConstRCPtr<LRefCountedObject> IntParam(int value)
{
    return ConstRCPtr<LRefCountedObject>(new LHolder<int>(value));
}

} // namespace

TEST(RetriggerableThreader, RunsAJobAndLetsGoOfItBeforeSignalling)
{
    RetriggerableThreader threader(WString("worker"));
    RCPtr<GatedWorker> worker(new GatedWorker);
    ConstRCPtr<LRefCountedObject> params = IntParam(5);
    ConstEventRCPtr done(new LEvent);
    done->Set();

    ASSERT_EQ(threader.Trigger(worker, params, done, THREAD_PRIORITY_NORMAL), S_OK);
    ASSERT_EQ(done->Wait(kLongWait), WAIT_OBJECT_0);
    EXPECT_EQ(worker->runs.load(), 1);
    EXPECT_EQ(worker->lastValue.load(), 5);
    // Trigger reset the event it was given; when it is set, the threader no
    // longer holds the job or its parameters. Its hold on the event ends just
    // after setting it.
    EXPECT_EQ(worker->GetRefCount(), 1);
    EXPECT_EQ(params->GetRefCount(), 1);
    EXPECT_TRUE(Eventually([&] { return done->GetRefCount() == 1; }));
    EXPECT_FALSE(threader.IsBusy());
}

TEST(RetriggerableThreader, TriggerWhileBusyFailsAndLeavesTheJobAlone)
{
    RetriggerableThreader threader;
    RCPtr<GatedWorker> worker(new GatedWorker);
    worker->holdAtGate = true;
    RCPtr<GatedWorker> intruder(new GatedWorker);
    ConstEventRCPtr done(new LEvent);
    ConstEventRCPtr otherDone(new LEvent);
    otherDone->Set();

    ASSERT_EQ(threader.Trigger(worker, IntParam(1), done, THREAD_PRIORITY_NORMAL), S_OK);
    ASSERT_EQ(worker->running.Wait(kLongWait), WAIT_OBJECT_0);
    EXPECT_TRUE(threader.IsBusy());
    EXPECT_EQ(threader.Trigger(intruder, IntParam(2), otherDone, THREAD_PRIORITY_NORMAL), E_FAIL);
    // The refused caller's event is untouched and its job never runs.
    EXPECT_TRUE(otherDone->IsSignalled());
    EXPECT_EQ(intruder->GetRefCount(), 1);

    worker->gate.Set();
    ASSERT_EQ(done->Wait(kLongWait), WAIT_OBJECT_0);
    EXPECT_EQ(worker->lastValue.load(), 1);
    EXPECT_EQ(threader.Trigger(intruder, IntParam(2), otherDone, THREAD_PRIORITY_NORMAL), S_OK);
    ASSERT_EQ(otherDone->Wait(kLongWait), WAIT_OBJECT_0);
    EXPECT_EQ(intruder->runs.load(), 1);
    EXPECT_EQ(intruder->lastValue.load(), 2);
}

// Busy is cleared before the completion is signalled: the woken waiter can
// trigger again at once, every time.
TEST(RetriggerableThreader, RetriggersFromTheCompletionAtOnce)
{
    RetriggerableThreader threader;
    RCPtr<GatedWorker> worker(new GatedWorker);
    ConstEventRCPtr done(new LEvent);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(threader.Trigger(worker, IntParam(i), done, THREAD_PRIORITY_NORMAL), S_OK) << i;
        ASSERT_EQ(done->Wait(kLongWait), WAIT_OBJECT_0) << i;
    }
    EXPECT_EQ(worker->runs.load(), 200);
    EXPECT_EQ(worker->lastValue.load(), 199);
}

TEST(RetriggerableThreader, StopLetsTheRunningJobFinishAndRefusesLaterTriggers)
{
    RetriggerableThreader threader;
    RCPtr<GatedWorker> worker(new GatedWorker);
    worker->holdAtGate = true;
    ConstEventRCPtr done(new LEvent);
    ASSERT_EQ(threader.Trigger(worker, nullptr, done, THREAD_PRIORITY_NORMAL), S_OK);
    ASSERT_EQ(worker->running.Wait(kLongWait), WAIT_OBJECT_0);

    std::thread opener([&] {
        Platform::Sleep(20);
        worker->gate.Set();
    });
    threader.Stop(kLongWait);
    opener.join();
    EXPECT_EQ(worker->runs.load(), 1);
    EXPECT_EQ(done->Wait(0), WAIT_OBJECT_0);
    EXPECT_FALSE(threader.IsBusy());
    EXPECT_EQ(threader.Trigger(worker, nullptr, done, THREAD_PRIORITY_NORMAL), E_FAIL);
    EXPECT_EQ(worker->runs.load(), 1);
}

TEST(RetriggerableThreader, JobWithoutCompletionEventStillEnds)
{
    RetriggerableThreader threader;
    RCPtr<GatedWorker> worker(new GatedWorker);
    ASSERT_EQ(threader.Trigger(worker, nullptr, nullptr, THREAD_PRIORITY_NORMAL), S_OK);
    ASSERT_TRUE(Eventually([&] { return !threader.IsBusy(); }));
    EXPECT_EQ(worker->runs.load(), 1);
    EXPECT_TRUE(Eventually([&] { return worker->GetRefCount() == 1; }));
}

// The wake of the thread fails: the trigger reports it and takes the job
// back, as if it had been refused, and the next trigger runs normally.
TEST(RetriggerableThreader, AFailedWakeTakesTheJobBack)
{
    RetriggerableThreader threader;
    RCPtr<GatedWorker> worker(new GatedWorker);
    ConstRCPtr<LRefCountedObject> params = IntParam(3);
    ConstEventRCPtr done(new LEvent);

    Platform::FailNextSetEvent();
    EXPECT_EQ(threader.Trigger(worker, params, done, THREAD_PRIORITY_NORMAL), E_FAIL);
    EXPECT_FALSE(threader.IsBusy());
    EXPECT_EQ(worker->GetRefCount(), 1);
    EXPECT_EQ(params->GetRefCount(), 1);
    EXPECT_EQ(done->GetRefCount(), 1);

    ASSERT_EQ(threader.Trigger(worker, params, done, THREAD_PRIORITY_NORMAL), S_OK);
    ASSERT_EQ(done->Wait(kLongWait), WAIT_OBJECT_0);
    EXPECT_EQ(worker->runs.load(), 1);
    EXPECT_EQ(worker->lastValue.load(), 3);
}

// Without a thread nothing would ever run a job or signal its completion.
TEST(RetriggerableThreader, AThreaderWhoseThreadCouldNotBeMadeRefusesJobs)
{
    RCPtr<GatedWorker> worker(new GatedWorker);
    ConstEventRCPtr done(new LEvent);
    done->Set();
    {
        Platform::FailNextThreadCreation();
        RetriggerableThreader threader;
        EXPECT_EQ(threader.Trigger(worker, IntParam(1), done, THREAD_PRIORITY_NORMAL), E_FAIL);
        EXPECT_FALSE(threader.IsBusy());
        threader.Stop(kLongWait);
    }
    EXPECT_EQ(worker->runs.load(), 0);
    EXPECT_EQ(worker->GetRefCount(), 1);
    // The refused caller's event is untouched.
    EXPECT_TRUE(done->IsSignalled());
}

// The job interface's two operations after Execute are there for jobs of
// their own; a run of a job calls neither.
TEST(RetriggerableThreader, AJobRunsWithoutItsAbortOrCleanup)
{
    class CountingWorker : public GatedWorker {
    public:
        void Abort() override { ++aborts; }
        void Cleanup() override { ++cleanups; }
        std::atomic<int> aborts{0};
        std::atomic<int> cleanups{0};
    };
    RetriggerableThreader threader;
    RCPtr<CountingWorker> worker(new CountingWorker);
    ConstEventRCPtr done(new LEvent);
    ASSERT_EQ(threader.Trigger(worker, nullptr, done, THREAD_PRIORITY_NORMAL), S_OK);
    ASSERT_EQ(done->Wait(kLongWait), WAIT_OBJECT_0);
    EXPECT_EQ(worker->runs.load(), 1);
    EXPECT_EQ(worker->aborts.load(), 0);
    EXPECT_EQ(worker->cleanups.load(), 0);

    // A job without its own does nothing when asked.
    RCPtr<LThreadWorker> plain(new GatedWorker);
    plain->Abort();
    plain->Cleanup();
    EXPECT_EQ(plain->GetRefCount(), 1);
}

TEST(RetriggerableThreader, NameIsItsText)
{
    RetriggerableThreader unnamed;
    EXPECT_TRUE(unnamed.ToString() == WString());
    RetriggerableThreader threader(WString("engine"));
    EXPECT_TRUE(threader.ToString() == WString("engine"));
    threader.SetName(WString("job"));
    EXPECT_TRUE(threader.ToString() == WString("job"));
}

// A threader whose owner's last reference goes with the job: the owner, and
// with it the threader, is destroyed on the threader's own thread.
TEST(RetriggerableThreader, DestroyedFromItsOwnJob)
{
    struct SignalOnDestroy {
        ConstEventRCPtr event;
        ~SignalOnDestroy() { event->Set(); }
    };
    class SelfOwned : public LThreadWorker {
    public:
        explicit SelfOwned(ConstEventRCPtr destroyed) : signal{std::move(destroyed)} {}
        ZEKRESULT Execute(const ConstRCPtr<LRefCountedObject>&) override
        {
            gate.Wait(kLongWait);
            return S_OK;
        }
        SignalOnDestroy signal;
        TrafficLight gate;
        RetriggerableThreader threader;
    };

    ConstEventRCPtr destroyed(new LEvent);
    ConstEventRCPtr done(new LEvent);
    {
        RCPtr<SelfOwned> owner(new SelfOwned(destroyed));
        ASSERT_EQ(
            owner->threader.Trigger(ConstRCPtr<LThreadWorker>(owner.Get()), nullptr, done, THREAD_PRIORITY_NORMAL),
            S_OK);
        // The running job keeps the owner alive until the gate opens.
        SelfOwned* raw = owner.Get();
        owner = nullptr;
        raw->gate.Set();
    }
    EXPECT_EQ(destroyed->Wait(kLongWait), WAIT_OBJECT_0);
    EXPECT_EQ(done->Wait(kLongWait), WAIT_OBJECT_0);
}
