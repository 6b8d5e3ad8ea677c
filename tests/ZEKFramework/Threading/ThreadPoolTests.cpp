#include "Support/Eventually.h"
#include "ZEKFramework/Threading/ThreadPool.h"

#include "Platform/Sync.h"
#include "Support/LongWait.h"
#include "ZEKFramework/ObjectBase/Holder.h"
#include "ZEKFramework/Utilities/Storage/Allocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace ZEK;
using ZEK::Test::Eventually;

namespace {

using Pool = TThreadPool<RetriggerableThreader>;
using ZEK::Testing::kLongWait;

// Records the order in which jobs run (each job's parameter is its label) and
// can hold a job labelled with the gate label until the gate opens.
class Recorder : public LThreadWorker {
public:
    static constexpr int kGated = -1;

    ZEKRESULT Execute(const ConstRCPtr<LRefCountedObject>& parameters) override
    {
        const int label = ConstRCPtr<LHolder<int>>::DynamicCast(parameters)->GetValue();
        const int now = ++running;
        int seen = maxRunning.load();
        while (now > seen && !maxRunning.compare_exchange_weak(seen, now)) {
        }
        if (label == kGated) {
            gateReached.Set();
            gate.Wait(kLongWait);
        }
        {
            std::lock_guard lock(mutex);
            order.push_back(label);
        }
        --running;
        return S_OK;
    }

    WString ToString() const override { return WString("Recorder"); }

    std::vector<int> Order()
    {
        std::lock_guard lock(mutex);
        return order;
    }
    std::size_t Count()
    {
        std::lock_guard lock(mutex);
        return order.size();
    }

    TrafficLight gate;
    TrafficLight gateReached;
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};

private:
    std::mutex mutex;
    std::vector<int> order;
};

ConstRCPtr<LRefCountedObject> Label(int value)
{
    return ConstRCPtr<LRefCountedObject>(new LHolder<int>(value));
}

// A pool that reports its destruction.
class ProbePool : public Pool {
public:
    ProbePool(std::int32_t workers, ConstEventRCPtr destroyed)
        : Pool(workers, THREAD_PRIORITY_NORMAL), mDestroyed(std::move(destroyed))
    {
    }
    ~ProbePool() override { mDestroyed->Set(); }

private:
    ConstEventRCPtr mDestroyed;
};

} // namespace

TEST(ThreadPool, IdleWorkerTakesTheJobAtOnce)
{
    ConstRCPtr<Pool> pool(new Pool(1, THREAD_PRIORITY_NORMAL));
    RCPtr<Recorder> recorder(new Recorder);
    EXPECT_EQ(
        RCPtr<Pool>(ConstCastRCPtr(pool))->RunOnFreeThreader(recorder, Label(Recorder::kGated), THREAD_PRIORITY_NORMAL),
        0);
    ASSERT_EQ(recorder->gateReached.Wait(kLongWait), WAIT_OBJECT_0);
    // Busy now: nothing free.
    EXPECT_EQ(RCPtr<Pool>(ConstCastRCPtr(pool))->RunOnFreeThreader(recorder, Label(1), THREAD_PRIORITY_NORMAL), -1);
    recorder->gate.Set();
    ASSERT_TRUE(Eventually([&] { return recorder->Count() == 1; }));

    RCPtr<Pool>(ConstCastRCPtr(pool))->QueueWork(recorder, Label(2), THREAD_PRIORITY_NORMAL);
    ASSERT_TRUE(Eventually([&] { return recorder->Count() == 2; }));
    EXPECT_EQ(recorder->Order(), (std::vector<int>{Recorder::kGated, 2}));
}

TEST(ThreadPool, QueuedJobsRunByPriorityThenInQueueOrder)
{
    RCPtr<Pool> pool(new Pool(1, THREAD_PRIORITY_NORMAL));
    RCPtr<Recorder> recorder(new Recorder);
    pool->QueueWork(recorder, Label(Recorder::kGated), 0);
    ASSERT_EQ(recorder->gateReached.Wait(kLongWait), WAIT_OBJECT_0);

    struct Job {
        int label;
        int priority;
    };
    const Job jobs[] = {{1, 0}, {2, 0}, {3, 1}, {4, -1}, {5, 1}, {6, 0}};
    for (const Job& job : jobs) {
        pool->QueueWork(recorder, Label(job.label), job.priority);
    }
    recorder->gate.Set();
    ASSERT_TRUE(Eventually([&] { return recorder->Count() == 7; }));
    EXPECT_EQ(recorder->Order(), (std::vector<int>{Recorder::kGated, 3, 5, 1, 2, 6, 4}));
}

// With one worker a new job never overtakes queued ones, even when it arrives
// just as the worker becomes free.
TEST(ThreadPool, SingleWorkerKeepsTheQueueOrder)
{
    RCPtr<Pool> pool(new Pool(1, THREAD_PRIORITY_HIGHEST));
    RCPtr<Recorder> recorder(new Recorder);
    constexpr int kJobs = 500;
    for (int i = 0; i < kJobs; ++i) {
        pool->QueueWork(recorder, Label(i), 0);
    }
    ASSERT_TRUE(Eventually([&] { return recorder->Count() == kJobs; }));
    std::vector<int> expected(kJobs);
    for (int i = 0; i < kJobs; ++i) {
        expected[i] = i;
    }
    EXPECT_EQ(recorder->Order(), expected);
    EXPECT_EQ(recorder->maxRunning.load(), 1);
}

TEST(ThreadPool, SeveralWorkersRunEveryJobOnce)
{
    RCPtr<Pool> pool(new Pool(4, THREAD_PRIORITY_NORMAL));
    RCPtr<Recorder> recorder(new Recorder);
    constexpr int kJobs = 400;
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kJobs / 4; ++i) {
                pool->QueueWork(recorder, Label(p * 1000 + i), i % 3);
            }
        });
    }
    for (std::thread& t : producers) {
        t.join();
    }
    ASSERT_TRUE(Eventually([&] { return recorder->Count() == kJobs; }));
    std::vector<int> order = recorder->Order();
    std::sort(order.begin(), order.end());
    EXPECT_TRUE(std::adjacent_find(order.begin(), order.end()) == order.end());
    EXPECT_LE(recorder->maxRunning.load(), 4);
}

TEST(ThreadPool, Name)
{
    RCPtr<Pool> pool(new Pool(1, THREAD_PRIORITY_NORMAL));
    EXPECT_TRUE(pool->ToString() == WString("Unnamed ThreadPool"));
    pool->SetName(WString("MidiCommBaseThreadPool"));
    EXPECT_TRUE(pool->ToString() == WString("MidiCommBaseThreadPool"));
}

// The queue threader waits for at most 64 completions at once: a larger
// count is refused like a count of none, and such a pool refuses every job
// instead of taking jobs it could not hand out.
TEST(ThreadPool, WorkerCountsAboveTheWaitLimitAreRefused)
{
    struct Case {
        std::int32_t workers;
        ZEKRESULT result;
    };
    for (const Case& c : {Case{0, E_FAIL}, Case{-1, E_FAIL}, Case{65, E_FAIL}, Case{64, S_OK}}) {
        RCPtr<Recorder> recorder(new Recorder);
        ConstRCPtr<LRefCountedObject> label = Label(1);
        {
            RCPtr<Pool> pool(new Pool(c.workers, THREAD_PRIORITY_NORMAL));
            EXPECT_EQ(pool->QueueWork(recorder, label, 0), c.result) << c.workers;
            if (SUCCEEDED(c.result)) {
                EXPECT_TRUE(Eventually([&] { return recorder->Count() == 1; })) << c.workers;
            }
        }
        EXPECT_EQ(recorder->Count(), SUCCEEDED(c.result) ? 1u : 0u) << c.workers;
        EXPECT_EQ(recorder->GetRefCount(), 1) << c.workers;
        EXPECT_EQ(label->GetRefCount(), 1) << c.workers;
    }
}

TEST(ThreadPool, DestructionWaitsForTheRunningJob)
{
    RCPtr<Recorder> recorder(new Recorder);
    {
        RCPtr<Pool> pool(new Pool(2, THREAD_PRIORITY_NORMAL));
        pool->QueueWork(recorder, Label(Recorder::kGated), 0);
        ASSERT_EQ(recorder->gateReached.Wait(kLongWait), WAIT_OBJECT_0);
        std::thread opener([&] {
            Platform::Sleep(20);
            recorder->gate.Set();
        });
        pool = nullptr;
        opener.join();
        EXPECT_EQ(recorder->Count(), 1u);
    }
    EXPECT_EQ(recorder->GetRefCount(), 1);
}

// The queue threader holds the pool while it drains the queue: when the owner
// lets go meanwhile, the queued jobs are still handed out and the pool ends on
// the queue threader's own thread without waiting for itself. The job handed
// out last may be dropped by the workers' stop if it has not started yet.
TEST(ThreadPool, ReleasedWhileDrainingFinishesTheQueue)
{
    ConstEventRCPtr destroyed(new LEvent);
    RCPtr<Recorder> recorder(new Recorder);
    {
        RCPtr<Pool> pool(new ProbePool(1, destroyed));
        pool->QueueWork(recorder, Label(Recorder::kGated), 0);
        ASSERT_EQ(recorder->gateReached.Wait(kLongWait), WAIT_OBJECT_0);
        for (int i = 1; i <= 3; ++i) {
            pool->QueueWork(recorder, Label(i), 0);
        }
    }
    recorder->gate.Set();
    ASSERT_EQ(destroyed->Wait(kLongWait), WAIT_OBJECT_0);
    ASSERT_TRUE(Eventually([&] { return recorder->GetRefCount() == 1; }));
    std::vector<int> order = recorder->Order();
    ASSERT_GE(order.size(), 3u);
    order.resize(3);
    EXPECT_EQ(order, (std::vector<int>{Recorder::kGated, 1, 2}));
    EXPECT_LE(recorder->Count(), 4u);
}

// The job's worker owns the pool: the pool's last reference goes on the pool's
// own worker thread.
TEST(ThreadPool, ReleasedByItsOwnWorker)
{
    class Owner : public LThreadWorker {
    public:
        ZEKRESULT Execute(const ConstRCPtr<LRefCountedObject>&) override
        {
            gate.Wait(kLongWait);
            return S_OK;
        }
        TrafficLight gate;
        RCPtr<Pool> pool;
    };
    ConstEventRCPtr destroyed(new LEvent);
    Owner* raw = nullptr;
    {
        RCPtr<Owner> owner(new Owner);
        owner->pool = new ProbePool(1, destroyed);
        owner->pool->QueueWork(owner, nullptr, 0);
        raw = owner.Get();
    }
    raw->gate.Set();
    EXPECT_EQ(destroyed->Wait(kLongWait), WAIT_OBJECT_0);
}

namespace {

// Posts a job on a thread of its own and reports whether the post returned
// in time. A post that never returns would block the test for good: the
// thread and the pool are then left behind rather than waited for.
class Poster {
public:
    Poster(const RCPtr<Pool>& pool, const RCPtr<Recorder>& recorder, int label) : mPool(pool)
    {
        mThread = std::thread([this, recorder, label] {
            mResult = mPool->QueueWork(recorder, Label(label), 0);
            mPosted.Set();
        });
    }
    ~Poster()
    {
        if (mPosted.Wait(0) == WAIT_OBJECT_0) {
            mThread.join();
        } else {
            // The poster still hangs: its pool is left to it, never released
            // under it.
            mThread.detach();
            static_cast<void>(new RCPtr<Pool>(std::move(mPool)));
        }
    }

    bool Posted() { return mPosted.Wait(kLongWait) == WAIT_OBJECT_0; }
    ZEKRESULT Result() const { return mResult; }

private:
    RCPtr<Pool> mPool;
    std::thread mThread;
    TrafficLight mPosted;
    ZEKRESULT mResult = E_FAIL;
};

// With the gated job running, the next post returns at once and its job runs
// once the gate opens.
void ExpectTheNextPostToRunAfterTheGatedJob(const RCPtr<Pool>& pool, const RCPtr<Recorder>& recorder)
{
    Poster next(pool, recorder, 2);
    ASSERT_TRUE(next.Posted());
    EXPECT_EQ(next.Result(), S_OK);
    recorder->gate.Set();
    ASSERT_TRUE(Eventually([&] { return recorder->Count() == 2; }));
    EXPECT_EQ(recorder->Order(), (std::vector<int>{Recorder::kGated, 2}));
}

} // namespace

// A job that cannot be queued for want of memory is reported, and the pool
// is left as it was: the queue threader is not started for a job that is not
// there (it would wait for the queue lock that the next post holds while it
// waits for the queue threader).
TEST(ThreadPool, AJobThatCannotBeQueuedIsReportedAndTheNextPostStillRuns)
{
    RCPtr<Pool> pool(new Pool(1, THREAD_PRIORITY_NORMAL));
    RCPtr<Recorder> recorder(new Recorder);
    // A work item ready for reuse, so that only the queue itself needs memory.
    RCPtr<Pool::LWorkerParams>(new Pool::LWorkerParams(recorder, nullptr, 0));
    ASSERT_EQ(pool->QueueWork(recorder, Label(Recorder::kGated), 0), S_OK);
    ASSERT_EQ(recorder->gateReached.Wait(kLongWait), WAIT_OBJECT_0);

    ConstRCPtr<LRefCountedObject> refused = Label(1);
    Detail::FailSystemAllocations(true);
    const ZEKRESULT result = pool->QueueWork(recorder, refused, 0);
    Detail::FailSystemAllocations(false);
    EXPECT_EQ(result, E_OUTOFMEMORY);
    EXPECT_EQ(refused->GetRefCount(), 1);

    // The worker is still busy: the next job is queued and runs after it.
    ExpectTheNextPostToRunAfterTheGatedJob(pool, recorder);
}

// The queue threader cannot be woken for a queued job: the job is taken out
// again and reported, and the queue threader still counts as idle, so that
// the next post does not wait for it for good.
TEST(ThreadPool, AQueueThreaderThatCannotBeWokenLeavesThePoolUsable)
{
    RCPtr<Pool> pool(new Pool(1, THREAD_PRIORITY_NORMAL));
    RCPtr<Recorder> recorder(new Recorder);
    ASSERT_EQ(pool->QueueWork(recorder, Label(Recorder::kGated), 0), S_OK);
    ASSERT_EQ(recorder->gateReached.Wait(kLongWait), WAIT_OBJECT_0);

    ConstRCPtr<LRefCountedObject> refused = Label(1);
    Platform::FailNextSetEvent();
    EXPECT_EQ(pool->QueueWork(recorder, refused, 0), E_FAIL);
    EXPECT_EQ(refused->GetRefCount(), 1);

    ExpectTheNextPostToRunAfterTheGatedJob(pool, recorder);
}
