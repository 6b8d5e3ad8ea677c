// Threads in the manner the framework expects of the system: created
// suspended, resumed on demand, with the system's priority values.
#pragma once

#include <cstdint>

namespace ZEK::Platform {

// A thread's procedure: one pointer-sized parameter, a 32-bit exit code.
using ThreadProcedure = std::uint32_t (*)(std::uintptr_t parameter);

struct ThreadObject;
using ThreadHandle = ThreadObject*;

// Priority values.
inline constexpr int kThreadPriorityIdle = -15;
inline constexpr int kThreadPriorityLowest = -2;
inline constexpr int kThreadPriorityBelowNormal = -1;
inline constexpr int kThreadPriorityNormal = 0;
inline constexpr int kThreadPriorityAboveNormal = 1;
inline constexpr int kThreadPriorityHighest = 2;
inline constexpr int kThreadPriorityTimeCritical = 15;

// Creates a thread that runs procedure(parameter) once it is resumed. Returns
// null when no thread can be made. The call does not wait for the new thread
// to begin running: a caller would otherwise wait for the scheduler, which
// can take milliseconds while the process is busy (a fork, page faults).
ThreadHandle CreateSuspendedThread(ThreadProcedure procedure, std::uintptr_t parameter);

// The thread's id, known once the thread has begun (suspended or not): the
// first call may wait for that. 0 for no thread.
std::uint32_t GetThreadId(ThreadHandle thread);
// Whether the calling thread is that thread; never waits.
bool IsCurrentThread(ThreadHandle thread);

// Lets a suspended thread run; false when it was resumed before or closed.
bool ResumeThread(ThreadHandle thread);

// Sets the scheduling priority from one of the values above (mapped to the
// thread's nice value). Raising it above the process's own priority needs the
// right to do so; false when the value is unknown, the system refuses or the
// thread has ended.
bool SetThreadPriority(ThreadHandle thread, int priority);
// The value last set (normal at creation).
int GetThreadPriority(ThreadHandle thread);
// The nice value the system applies to the thread with that id now, read from
// the system; false when it cannot be read (no such thread).
bool GetThreadNiceValue(std::uint32_t threadId, int* nice);

// Marks the calling thread as work that runs ahead of its need: other threads
// waking up go first, while it keeps the share of the processors its nice
// value gives it. A lower priority would do more for the others but could not
// be taken back (that needs a right programs lack), and a thread that comes
// to wait for the work would then wait as long as other work keeps the
// processors busy. False when the system refuses.
bool MarkCurrentThreadAsWorkAhead();

// Dynamic priority boosting does not exist on this system: the setting is
// kept and has no effect.
bool SetThreadPriorityBoost(ThreadHandle thread, bool disable);

// Closes the handle. With join the caller knows the procedure has returned or
// is about to, and the call waits for the thread's end; otherwise a running
// thread goes on, detached, and cleans up after itself. A thread that was never
// resumed ends without running its procedure. A thread closing its own handle
// is always detached.
bool CloseThread(ThreadHandle thread, bool join);

// The calling thread's id (the same kind GetThreadId reports).
std::uint32_t GetCurrentThreadId();

void Sleep(std::uint32_t milliseconds);

// For tests: the calling thread's next CreateSuspendedThread fails as it does
// when the system cannot make a thread (null), so that the code handling a
// failed creation can be reached.
void FailNextThreadCreation();

} // namespace ZEK::Platform
