/*
 * Tests threads that are created suspended, then resumed, given priorities and closed, and adds a
 * short check of the tick clock. Most thread tests pass the address of a Probe on their own stack
 * to RecordRun, which notes its thread id, counts the run and signals done. RunAfterGate first
 * waits for gate, so a test can act on a thread that has started but not finished. A test that
 * resumes a thread has to wait for done before its Probe goes out of scope, as the thread writes
 * into it.
 */
#include "Platform/Clock.h"
#include "Platform/Sync.h"
#include "Platform/Thread.h"
#include "Support/LongWait.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace P = ZEK::Platform;

namespace {

using ZEK::Testing::kLongWait;

// What a test thread reports back; the events are closed by the destructor.
struct Probe {
    std::atomic<int> runs{0};
    std::atomic<std::uint32_t> seenId{0};
    // Manual reset, so a gate opened before the thread reaches its wait still lets it through.
    P::EventHandle gate = P::CreateEvent(true, false);
    P::EventHandle done = P::CreateEvent(true, false);
    ~Probe()
    {
        P::CloseEvent(gate);
        P::CloseEvent(done);
    }
};

std::uint32_t RecordRun(std::uintptr_t parameter)
{
    auto* probe = reinterpret_cast<Probe*>(parameter);
    probe->seenId = P::GetCurrentThreadId();
    ++probe->runs;
    // Signalled last, so a test woken by done finds seenId and runs already written.
    P::SetEvent(probe->done);
    return 0;
}

std::uint32_t RunAfterGate(std::uintptr_t parameter)
{
    auto* probe = reinterpret_cast<Probe*>(parameter);
    P::WaitForEvent(probe->gate, kLongWait);
    return RecordRun(parameter);
}

} // namespace

TEST(PlatformThread, RunsOnlyOnceResumed)
{
    Probe probe;
    P::ThreadHandle thread = P::CreateSuspendedThread(&RecordRun, reinterpret_cast<std::uintptr_t>(&probe));
    ASSERT_NE(thread, nullptr);
    // The id is known before the thread is resumed.
    const std::uint32_t id = P::GetThreadId(thread);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, P::GetCurrentThreadId());
    EXPECT_FALSE(P::IsCurrentThread(thread));
    // The time-out is the expected result: 20 ms give a thread that started too early the chance
    // to show itself.
    EXPECT_EQ(P::WaitForEvent(probe.done, 20), P::kWaitTimeout);
    EXPECT_EQ(probe.runs.load(), 0);

    EXPECT_TRUE(P::ResumeThread(thread));
    EXPECT_FALSE(P::ResumeThread(thread));
    ASSERT_EQ(P::WaitForEvent(probe.done, kLongWait), P::kWaitObject0);
    EXPECT_EQ(probe.seenId.load(), id);
    EXPECT_TRUE(P::CloseThread(thread, true));
    // Counted again after the close, so a second run caused by the repeated resume would show.
    EXPECT_EQ(probe.runs.load(), 1);
}

TEST(PlatformThread, ClosingANeverResumedThreadRunsNothing)
{
    Probe probe;
    P::ThreadHandle thread = P::CreateSuspendedThread(&RecordRun, reinterpret_cast<std::uintptr_t>(&probe));
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(P::CloseThread(thread, false));
    EXPECT_EQ(probe.runs.load(), 0);
}

TEST(PlatformThread, ClosedRunningThreadFinishesDetached)
{
    Probe probe;
    P::ThreadHandle thread = P::CreateSuspendedThread(&RunAfterGate, reinterpret_cast<std::uintptr_t>(&probe));
    ASSERT_NE(thread, nullptr);
    P::ResumeThread(thread);
    EXPECT_TRUE(P::CloseThread(thread, false));
    // Opened after the handle is closed, so done can only come from a thread that outlived its
    // handle.
    P::SetEvent(probe.gate);
    EXPECT_EQ(P::WaitForEvent(probe.done, kLongWait), P::kWaitObject0);
}

TEST(PlatformThread, Priorities)
{
    Probe probe;
    P::ThreadHandle thread = P::CreateSuspendedThread(&RunAfterGate, reinterpret_cast<std::uintptr_t>(&probe));
    ASSERT_NE(thread, nullptr);
    int base = 0;
    // A new thread inherits the nice value of its creator, so the expected values are reckoned
    // from this one instead of from 0.
    ASSERT_TRUE(P::GetThreadNiceValue(P::GetCurrentThreadId(), &base));
    EXPECT_EQ(P::GetThreadPriority(thread), P::kThreadPriorityNormal);
    // Lowering is always allowed, before and after the start; the system
    // applies it to that thread alone.
    EXPECT_TRUE(P::SetThreadPriority(thread, P::kThreadPriorityBelowNormal));
    const std::uint32_t id = P::GetThreadId(thread);
    int nice = 0;
    EXPECT_TRUE(P::GetThreadNiceValue(id, &nice));
    // Nice values end at 19 on Linux: a base of 0 gives 5 here, while a base of 16 gives 19 and
    // not 21.
    EXPECT_EQ(nice, std::min(base + 5, 19));
    P::ResumeThread(thread);
    EXPECT_TRUE(P::SetThreadPriority(thread, P::kThreadPriorityLowest));
    EXPECT_EQ(P::GetThreadPriority(thread), P::kThreadPriorityLowest);
    EXPECT_TRUE(P::GetThreadNiceValue(id, &nice));
    // The step counts from the base, not from the previous priority: with base 0 the value goes
    // from 5 to 10, not to 15.
    EXPECT_EQ(nice, std::min(base + 10, 19));
    int own = 0;
    EXPECT_TRUE(P::GetThreadNiceValue(P::GetCurrentThreadId(), &own));
    EXPECT_EQ(own, base);
    // Not a priority value: refused, nothing changes.
    EXPECT_FALSE(P::SetThreadPriority(thread, 5));
    EXPECT_EQ(P::GetThreadPriority(thread), P::kThreadPriorityLowest);
    EXPECT_TRUE(P::SetThreadPriorityBoost(thread, true));
    // Held shut until now because the nice value is read by thread id, which needs a living
    // thread.
    P::SetEvent(probe.gate);
    ASSERT_EQ(P::WaitForEvent(probe.done, kLongWait), P::kWaitObject0);
    EXPECT_TRUE(P::CloseThread(thread, true));
}

// Work run ahead keeps its nice value, so a thread that comes to wait for it
// on a busy machine is not held up by other work; only its own thread is
// marked.
TEST(PlatformThread, WorkAheadKeepsItsShareOfTheProcessor)
{
    int base = 0;
    ASSERT_TRUE(P::GetThreadNiceValue(P::GetCurrentThreadId(), &base));
    bool marked = false;
    int nice = 0;
    int policy = -1;
    std::thread ahead([&] {
        marked = P::MarkCurrentThreadAsWorkAhead();
        P::GetThreadNiceValue(P::GetCurrentThreadId(), &nice);
        // 0 means the calling thread, so this has to be asked inside the lambda.
        policy = sched_getscheduler(0);
    });
    // The join also makes the plain variables written by the thread readable here without atomics.
    ahead.join();
    EXPECT_TRUE(marked);
    EXPECT_EQ(nice, base);
    EXPECT_EQ(policy, SCHED_BATCH);
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
}

TEST(PlatformThread, FailNextThreadCreationFailsOnlyTheNextCreationOnThisThread)
{
    Probe probe;
    P::FailNextThreadCreation();
    EXPECT_EQ(P::CreateSuspendedThread(&RecordRun, reinterpret_cast<std::uintptr_t>(&probe)), nullptr);
    P::ThreadHandle thread = P::CreateSuspendedThread(&RecordRun, reinterpret_cast<std::uintptr_t>(&probe));
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(P::GetThreadId(thread), 0u);
    EXPECT_TRUE(P::ResumeThread(thread));
    ASSERT_EQ(P::WaitForEvent(probe.done, kLongWait), P::kWaitObject0);
    EXPECT_TRUE(P::CloseThread(thread, true));
    // One run from two creations: the failed one started nothing.
    EXPECT_EQ(probe.runs.load(), 1);
}

TEST(PlatformThread, NiceValueOfNoThreadCannotBeRead)
{
    int nice = 0;
    // GetThreadId gives 0 for a null handle, so that id must not yield some real thread's value.
    EXPECT_FALSE(P::GetThreadNiceValue(0, &nice));
}

TEST(PlatformThread, NullHandlesAreRefused)
{
    EXPECT_EQ(P::CreateSuspendedThread(nullptr, 0), nullptr);
    EXPECT_EQ(P::GetThreadId(nullptr), 0u);
    EXPECT_FALSE(P::IsCurrentThread(nullptr));
    EXPECT_FALSE(P::ResumeThread(nullptr));
    EXPECT_FALSE(P::SetThreadPriority(nullptr, 0));
    EXPECT_FALSE(P::SetThreadPriorityBoost(nullptr, true));
    EXPECT_FALSE(P::CloseThread(nullptr, true));
}

TEST(PlatformClock, TickAdvancesWithSleep)
{
    const std::uint32_t before = P::GetTickCount();
    P::Sleep(20);
    // Unsigned subtraction survives a wrap of the counter: from 0xFFFFFFF5 to 9 is still 20.
    const std::uint32_t elapsed = P::GetTickCount() - before;
    // One tick of slack below the 20 asked for, and no upper limit, as a busy machine may wake the
    // thread late.
    EXPECT_GE(elapsed, 19u);
}
