/*
 * Runs Thread against a procedure that records what happened to it in a Job on the test's stack,
 * whose address travels to the new thread as an integer. The Job is declared before the Thread, so
 * it outlives the thread even when only the destructor waits for it. Its started and gate lights
 * let a test hold the procedure at a known point, which makes checks on a still running thread
 * certain instead of a matter of timing.
 */
#include "Support/LongWait.h"
#include "ZEKFramework/Threading/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

using namespace ZEK;

namespace {

using ZEK::Testing::kLongWait;

// The procedure's side of a test: it records its run and, when asked, waits
// for the gate before returning.
struct Job {
    TrafficLight gate;
    TrafficLight started;
    std::atomic<int> runs{0};
    std::atomic<std::uintptr_t> seen{0};
    bool waitForGate = false;
    Thread* self = nullptr;
    // Stays -1 unless the procedure waited for its own thread; then 0 for a refused wait and 1 for
    // a successful one.
    std::atomic<int> selfWait{-1};
};

std::uint32_t Procedure(std::uintptr_t parameter)
{
    auto* job = reinterpret_cast<Job*>(parameter);
    job->seen = parameter;
    ++job->runs;
    job->started.Set();
    if (job->self) {
        job->selfWait = job->self->Wait(kLongWait) ? 1 : 0;
    }
    if (job->waitForGate) {
        job->gate.Wait(kLongWait);
    }
    return 7;
}

std::uintptr_t Param(Job& job)
{
    return reinterpret_cast<std::uintptr_t>(&job);
}

} // namespace

TEST(Thread, StartsOnceAndRunsTheProcedureWithItsParameter)
{
    Job job;
    Thread thread(&Procedure, Param(job));
    EXPECT_NE(thread.GetThreadId(), 0u);
    EXPECT_FALSE(thread.IsFinished());
    EXPECT_TRUE(thread.Start());
    // The second start is refused, and the run count of 1 below shows that it did not run the
    // procedure again.
    EXPECT_FALSE(thread.Start());
    ASSERT_TRUE(thread.Wait(kLongWait));
    EXPECT_TRUE(thread.IsFinished());
    EXPECT_EQ(job.runs.load(), 1);
    EXPECT_EQ(job.seen.load(), Param(job));
}

TEST(Thread, WaitWithoutTimeOutReportsWhetherTheProcedureEnded)
{
    Job job;
    job.waitForGate = true;
    Thread thread(&Procedure, Param(job));
    thread.Start();
    ASSERT_EQ(job.started.Wait(kLongWait), WAIT_OBJECT_0);
    // The procedure has started and is held at the gate, so a poll at this point must report that
    // it has not ended.
    EXPECT_FALSE(thread.Wait(0));
    EXPECT_FALSE(thread.IsFinished());
    job.gate.Set();
    EXPECT_TRUE(thread.Wait(kLongWait));
    EXPECT_TRUE(thread.Wait(0));
    EXPECT_TRUE(thread.IsFinished());
}

TEST(Thread, WaitStartsANeverStartedThread)
{
    Job job;
    Thread thread(&Procedure, Param(job));
    // No Start comes before this: the wait starts the thread itself, which is why the Start
    // afterwards is refused.
    EXPECT_TRUE(thread.Wait(kLongWait));
    EXPECT_EQ(job.runs.load(), 1);
    EXPECT_FALSE(thread.Start());
}

TEST(Thread, DestroyingANeverStartedThreadRunsItFirst)
{
    Job job;
    job.waitForGate = true;
    // The gate is opened in advance because the destructor runs the procedure and waits for it,
    // leaving nobody to open it later.
    job.gate.Set();
    {
        Thread thread(&Procedure, Param(job));
    }
    EXPECT_EQ(job.runs.load(), 1);
}

TEST(Thread, AThreadWaitingForItselfIsToldAtOnce)
{
    Job job;
    Thread thread(&Procedure, Param(job));
    // Set before Start, since the procedure reads this plain pointer without any lock.
    job.self = &thread;
    thread.Start();
    ASSERT_TRUE(thread.Wait(kLongWait));
    EXPECT_EQ(job.selfWait.load(), 0);
}

TEST(Thread, DestroyedOnItsOwnThread)
{
    struct Owner {
        std::unique_ptr<Thread> thread;
        TrafficLight go;
        TrafficLight destroyed;
    } owner;
    auto procedure = [](std::uintptr_t parameter) -> std::uint32_t {
        auto* o = reinterpret_cast<Owner*>(parameter);
        // Holds the procedure until Start has returned on the test's thread; otherwise the Thread
        // could be destroyed while its Start is still running.
        o->go.Wait(kLongWait);
        o->thread.reset();
        o->destroyed.Set();
        return 0;
    };
    owner.thread = std::make_unique<Thread>(procedure, reinterpret_cast<std::uintptr_t>(&owner));
    owner.thread->Start();
    owner.go.Set();
    // The light is set after the reset, so it shows that the destructor came back on its own
    // thread. The wait also keeps owner, a local, alive while the procedure uses it.
    EXPECT_EQ(owner.destroyed.Wait(kLongWait), WAIT_OBJECT_0);
}

// The priority is read back from the system: the thread's own nice value
// changes, the caller's does not.
TEST(Thread, PriorityAndBoost)
{
    Job job;
    job.waitForGate = true;
    Thread thread(&Procedure, Param(job));
    int base = 0;
    ASSERT_TRUE(Platform::GetThreadNiceValue(Platform::GetCurrentThreadId(), &base));
    auto niceOfThread = [&] {
        int nice = 0;
        EXPECT_TRUE(Platform::GetThreadNiceValue(thread.GetThreadId(), &nice));
        return nice;
    };
    EXPECT_EQ(niceOfThread(), base);
    EXPECT_TRUE(thread.SetPriority(THREAD_PRIORITY_BELOW_NORMAL));
    // 19 is the highest nice value, so a base of 0 gives 5 while a base of 16 gives 19 and not 21.
    EXPECT_EQ(niceOfThread(), std::min(base + 5, 19));
    EXPECT_TRUE(thread.SetPriorityBoost(false));
    thread.Start();
    EXPECT_TRUE(thread.SetPriority(THREAD_PRIORITY_LOWEST));
    EXPECT_EQ(niceOfThread(), std::min(base + 10, 19));
    // An unknown priority is refused and the previous one stays in force.
    EXPECT_FALSE(thread.SetPriority(42));
    EXPECT_EQ(niceOfThread(), std::min(base + 10, 19));
    int own = 0;
    EXPECT_TRUE(Platform::GetThreadNiceValue(Platform::GetCurrentThreadId(), &own));
    EXPECT_EQ(own, base);
    job.gate.Set();
    EXPECT_TRUE(thread.Wait(kLongWait));
}

// A thread the system could not make counts as finished at once and never
// runs its procedure; nothing waits for it.
TEST(Thread, AThreadThatCouldNotBeMadeCountsAsFinished)
{
    Job job;
    Platform::FailNextThreadCreation();
    {
        Thread thread(&Procedure, Param(job));
        EXPECT_EQ(thread.GetThreadId(), 0u);
        EXPECT_TRUE(thread.IsFinished());
        EXPECT_FALSE(thread.Start());
        EXPECT_TRUE(thread.Wait(0));
        EXPECT_TRUE(thread.IsFinished());
        EXPECT_FALSE(thread.SetPriority(THREAD_PRIORITY_BELOW_NORMAL));
    }
    // Checked after the scope so that the destructor is covered too: unlike for a thread that was
    // merely never started, it runs nothing.
    EXPECT_EQ(job.runs.load(), 0);
}
