/*
 * Runs a procedure on a platform thread that is created suspended, and lets other threads wait for
 * its end. The Thread object and the running thread share one heap State, which is freed by
 * whichever drops its hold last. The new thread resets the finished light, marks itself running,
 * calls the procedure and sets the light again, so Wait and IsFinished trust the light only once
 * running is set.
 */
#include "ZEKFramework/Threading/Thread.h"

#include "ZEKFramework/Threading/EventLock.h"

#include <atomic>
#include <cstdio>

namespace ZEK {

namespace {
constexpr std::uint32_t kStarted = 1;
constexpr std::uint32_t kCreationFailed = 2;
constexpr std::uint32_t kThreadDestroyWaitMs = 60000;
} // namespace

// Shared by the Thread object and the running thread: a thread left running
// after its object is gone still finds its state.
struct Thread::State {
    Platform::ThreadHandle handle = nullptr;
    Procedure procedure = nullptr;
    std::uintptr_t parameter = 0;
    EventLock lock;
    // Guarded by lock; fixed before the thread is resumed.
    std::uint32_t startFlags = 0;
    // Set once by the thread and not cleared when the procedure ends; "running with the light
    // signalled" therefore means finished.
    std::atomic<std::uint8_t> running{0};
    ConstRCPtr<SharedTrafficLight> finished;
    // The Thread object and, once created, the thread itself.
    std::atomic<int> holders{1};

    // With two holders the first call sees 2 and leaves the state alone; the second sees 1 and
    // deletes it, so a caller must not touch the state afterwards.
    void Drop()
    {
        if (holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
        }
    }
};

Thread::Thread(Procedure procedure, std::uintptr_t parameter) : mState(new State)
{
    mState->procedure = procedure;
    mState->parameter = parameter;
    mState->finished = new SharedTrafficLight();
    mState->finished->Set();
    mState->handle = Platform::CreateSuspendedThread(&Thread::StartRoutine, reinterpret_cast<std::uintptr_t>(mState));
    if (mState->handle) {
        // The thread is still suspended here, so its hold is counted before it can run and drop
        // it.
        mState->holders.fetch_add(1, std::memory_order_relaxed);
    } else {
        mState->startFlags = kCreationFailed;
    }
}

std::uint32_t Thread::StartRoutine(std::uintptr_t parameter)
{
    State* state = reinterpret_cast<State*>(parameter);
    // The thread keeps its own reference because the destructor clears the one in the state after
    // a timed-out wait, and the light must still be set at the end.
    ConstRCPtr<SharedTrafficLight> finished = state->finished;
    // The light starts out signalled, so it is reset before running is set; in the other order a
    // waiter could take the old signal for the end of the procedure.
    finished->Reset();
    state->running.exchange(1, std::memory_order_acq_rel);
    std::uint32_t result = 0;
    if (state->startFlags != kCreationFailed) {
        result = state->procedure(state->parameter);
    }
    finished->Set();
    finished.Reset();
    state->Drop();
    return result;
}

Thread::~Thread()
{
    const bool finished = Wait(kThreadDestroyWaitMs);
    if (!finished && !Platform::IsCurrentThread(mState->handle)) {
        std::fprintf(stderr, "ZEK::Thread::~Thread : thread %u did not finish within %u ms; left running detached\n",
                     static_cast<unsigned>(GetThreadId()), static_cast<unsigned>(kThreadDestroyWaitMs));
    }
    if (mState->handle) {
        Platform::CloseThread(mState->handle, finished);
    }
    mState->finished.Reset();
    mState->Drop();
}

bool Thread::Start()
{
    EventLock::Locker locker(mState->lock);
    if (mState->startFlags != 0) {
        return false;
    }
    mState->startFlags = kStarted;
    Platform::ResumeThread(mState->handle);
    return true;
}

bool Thread::IsFinished()
{
    EventLock::Locker locker(mState->lock);
    if (mState->running.load(std::memory_order_acquire)) {
        return mState->finished->IsSignalled();
    }
    return mState->startFlags == kCreationFailed;
}

bool Thread::Wait(std::uint32_t milliseconds)
{
    // A thread never finishes while it waits for itself.
    if (Platform::IsCurrentThread(mState->handle)) {
        return false;
    }
    {
        EventLock::Locker locker(mState->lock);
        if (mState->running.load(std::memory_order_acquire)) {
            if (mState->finished->IsSignalled()) {
                return true;
            }
        } else if (mState->startFlags == kCreationFailed) {
            return true;
        }
    }
    EventLock::Locker locker(mState->lock);
    // A thread that was never started has to be resumed here, or the loop below would not end.
    if (!(mState->startFlags & kStarted)) {
        mState->startFlags |= kStarted;
        Platform::ResumeThread(mState->handle);
    }
    // Until running is set the light may still carry the constructor's signal. This loop is not
    // counted against milliseconds.
    while (!mState->running.load(std::memory_order_acquire)) {
        Platform::Sleep(1);
    }
    return mState->finished->Wait(milliseconds) == WAIT_OBJECT_0;
}

bool Thread::SetPriority(int priority)
{
    return Platform::SetThreadPriority(mState->handle, priority);
}

bool Thread::SetPriorityBoost(bool enable)
{
    // The platform call takes a disable flag, hence the negation.
    return Platform::SetThreadPriorityBoost(mState->handle, !enable);
}

std::uint32_t Thread::GetThreadId() const
{
    return Platform::GetThreadId(mState->handle);
}

} // namespace ZEK
