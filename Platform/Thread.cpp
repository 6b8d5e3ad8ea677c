#include "Platform/Thread.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace ZEK::Platform {

// Outside the file's anonymous namespace: ThreadObject, declared in the
// header, holds a ThreadShared.
enum class ThreadGate { Suspended, Resumed, Cancelled };

// Shared by the handle and the thread itself, so that either may go first.
struct ThreadShared {
    std::mutex mutex;
    std::condition_variable changed;
    ThreadGate gate = ThreadGate::Suspended;
    pid_t tid = 0;
    bool exited = false;
    int priority = kThreadPriorityNormal;
    bool boostDisabled = false;
    ThreadProcedure procedure = nullptr;
    std::uintptr_t parameter = 0;
};

namespace {

void Run(const std::shared_ptr<ThreadShared>& shared)
{
    {
        std::unique_lock lock(shared->mutex);
        shared->tid = ::gettid();
        shared->changed.notify_all();
        shared->changed.wait(lock, [&] { return shared->gate != ThreadGate::Suspended; });
        if (shared->gate == ThreadGate::Cancelled) {
            shared->exited = true;
            return;
        }
    }
    shared->procedure(shared->parameter);
    std::lock_guard lock(shared->mutex);
    // From here on the thread id may be reused: priorities are no longer set.
    shared->exited = true;
}

// The nice value of a priority, relative to the process's own.
bool NiceValue(int priority, int* nice)
{
    int delta;
    switch (priority) {
    case kThreadPriorityIdle:
        delta = 19;
        break;
    case kThreadPriorityLowest:
        delta = 10;
        break;
    case kThreadPriorityBelowNormal:
        delta = 5;
        break;
    case kThreadPriorityNormal:
        delta = 0;
        break;
    case kThreadPriorityAboveNormal:
        delta = -5;
        break;
    case kThreadPriorityHighest:
        delta = -10;
        break;
    case kThreadPriorityTimeCritical:
        delta = -20;
        break;
    default:
        return false;
    }
    static const int base = ::getpriority(PRIO_PROCESS, 0);
    *nice = std::clamp(base + delta, -20, 19);
    return true;
}

thread_local bool tFailNextThreadCreation = false;

} // namespace

struct ThreadObject {
    std::shared_ptr<ThreadShared> shared;
    std::thread thread;
};

ThreadHandle CreateSuspendedThread(ThreadProcedure procedure, std::uintptr_t parameter)
{
    if (!procedure) {
        return nullptr;
    }
    if (tFailNextThreadCreation) {
        tFailNextThreadCreation = false;
        return nullptr;
    }
    try {
        auto object = std::make_unique<ThreadObject>();
        object->shared = std::make_shared<ThreadShared>();
        object->shared->procedure = procedure;
        object->shared->parameter = parameter;
        object->thread = std::thread(Run, object->shared);
        return object.release();
    } catch (const std::system_error&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::uint32_t GetThreadId(ThreadHandle thread)
{
    if (!thread) {
        return 0;
    }
    ThreadShared& shared = *thread->shared;
    std::unique_lock lock(shared.mutex);
    shared.changed.wait(lock, [&] { return shared.tid != 0; });
    return static_cast<std::uint32_t>(shared.tid);
}

bool IsCurrentThread(ThreadHandle thread)
{
    // A thread knows its own id before its procedure runs, so an id not yet
    // reported is never the caller's.
    if (!thread) {
        return false;
    }
    ThreadShared& shared = *thread->shared;
    std::lock_guard lock(shared.mutex);
    return shared.tid == ::gettid();
}

bool ResumeThread(ThreadHandle thread)
{
    if (!thread) {
        return false;
    }
    ThreadShared& shared = *thread->shared;
    std::lock_guard lock(shared.mutex);
    if (shared.gate != ThreadGate::Suspended) {
        return false;
    }
    shared.gate = ThreadGate::Resumed;
    shared.changed.notify_all();
    return true;
}

bool SetThreadPriority(ThreadHandle thread, int priority)
{
    int nice = 0;
    if (!thread || !NiceValue(priority, &nice)) {
        return false;
    }
    ThreadShared& shared = *thread->shared;
    // The system sets it by the thread's id, which the thread reports as it
    // begins.
    std::unique_lock lock(shared.mutex);
    shared.changed.wait(lock, [&] { return shared.tid != 0; });
    if (shared.exited) {
        return false;
    }
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(shared.tid), nice) != 0) {
        return false;
    }
    shared.priority = priority;
    return true;
}

bool MarkCurrentThreadAsWorkAhead()
{
    // A batch thread is served as one that uses the processor for long: it
    // does not take the processor from a thread at its wake-up.
    const sched_param parameters{};
    return ::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &parameters) == 0;
}

int GetThreadPriority(ThreadHandle thread)
{
    if (!thread) {
        return kThreadPriorityNormal;
    }
    ThreadShared& shared = *thread->shared;
    std::lock_guard lock(shared.mutex);
    return shared.priority;
}

bool GetThreadNiceValue(std::uint32_t threadId, int* nice)
{
    if (threadId == 0 || !nice) {
        return false;
    }
    // -1 is also a valid nice value: only errno tells a failure.
    errno = 0;
    const int value = ::getpriority(PRIO_PROCESS, static_cast<id_t>(threadId));
    if (value == -1 && errno != 0) {
        return false;
    }
    *nice = value;
    return true;
}

bool SetThreadPriorityBoost(ThreadHandle thread, bool disable)
{
    if (!thread) {
        return false;
    }
    ThreadShared& shared = *thread->shared;
    std::lock_guard lock(shared.mutex);
    shared.boostDisabled = disable;
    return true;
}

bool CloseThread(ThreadHandle thread, bool join)
{
    if (!thread) {
        return false;
    }
    bool ending = join;
    {
        ThreadShared& shared = *thread->shared;
        std::lock_guard lock(shared.mutex);
        if (shared.gate == ThreadGate::Suspended) {
            shared.gate = ThreadGate::Cancelled;
            shared.changed.notify_all();
        }
        ending = ending || shared.exited || shared.gate == ThreadGate::Cancelled;
    }
    // A thread that has ended (or will, without running anything more) is
    // joined; one still running is left to finish on its own.
    if (ending && thread->thread.get_id() != std::this_thread::get_id()) {
        thread->thread.join();
    } else {
        thread->thread.detach();
    }
    delete thread;
    return true;
}

std::uint32_t GetCurrentThreadId()
{
    return static_cast<std::uint32_t>(::gettid());
}

void Sleep(std::uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void FailNextThreadCreation()
{
    tFailNextThreadCreation = true;
}

} // namespace ZEK::Platform
