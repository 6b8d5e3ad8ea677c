// A thread created suspended, started on demand and waited for with a
// time-out. Its finished light is signalled whenever its procedure is not
// running.
#pragma once

#include "Platform/Thread.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"
#include "ZEKFramework/Threading/Event.h"

#include <cstdint>

namespace ZEK {

// Thread priority values.
inline constexpr int THREAD_PRIORITY_IDLE = Platform::kThreadPriorityIdle;
inline constexpr int THREAD_PRIORITY_LOWEST = Platform::kThreadPriorityLowest;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = Platform::kThreadPriorityBelowNormal;
inline constexpr int THREAD_PRIORITY_NORMAL = Platform::kThreadPriorityNormal;
inline constexpr int THREAD_PRIORITY_ABOVE_NORMAL = Platform::kThreadPriorityAboveNormal;
inline constexpr int THREAD_PRIORITY_HIGHEST = Platform::kThreadPriorityHighest;
inline constexpr int THREAD_PRIORITY_TIME_CRITICAL = Platform::kThreadPriorityTimeCritical;

// A manual-reset light that threads share through pointers.
using SharedTrafficLight = LWrapper<TrafficLight, LRefCountedObject>;

class Thread {
public:
    // The thread's procedure: takes the parameter, returns the exit code.
    using Procedure = Platform::ThreadProcedure;

    // Creates the thread suspended. A failed creation is not reported here:
    // such a thread counts as finished and never runs its procedure.
    Thread(Procedure procedure, std::uintptr_t parameter);
    // Waits up to 60000 ms for the procedure (starting a thread that was never
    // started). A thread that does not finish in time is left running detached
    // and reported on standard error; threads are never killed.
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Resumes the thread; true only for the first call on a thread that exists.
    bool Start();
    // Whether the procedure has returned (or the thread could not be made).
    bool IsFinished();
    // Waits until the procedure has returned, starting a thread that was never
    // started; true when it has. A thread waiting for itself gets false at once.
    bool Wait(std::uint32_t milliseconds);
    bool SetPriority(int priority);
    bool SetPriorityBoost(bool enable);

    // The thread's id (0 when it could not be made).
    std::uint32_t GetThreadId() const;

private:
    struct State;
    static std::uint32_t StartRoutine(std::uintptr_t state);

    State* mState;
};

} // namespace ZEK
