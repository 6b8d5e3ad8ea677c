// A small non-reentrant lock for objects that must stay small: one atomic
// state word and an auto-reset event that contending threads sleep on.
#pragma once

#include "ZEKFramework/Threading/Event.h"

#include <atomic>
#include <cstdint>

namespace ZEK {

class EventLock {
public:
    EventLock() : mEvent(true) {}
    EventLock(const EventLock&) = delete;
    EventLock& operator=(const EventLock&) = delete;

    // Uncontended: one exchange. Contended: the state is marked 2 (held with
    // possible waiters) and the thread sleeps on the event until it takes the
    // lock from the free state.
    void Acquire()
    {
        if (mState.exchange(1, std::memory_order_acquire) == 0) {
            return;
        }
        while (mState.exchange(2, std::memory_order_acquire) != 0) {
            mEvent.Wait(INFINITE);
        }
    }

    // One exchange; the event is set only when a thread may be waiting.
    void Release()
    {
        if (mState.exchange(0, std::memory_order_release) == 2) {
            mEvent.Set();
        }
    }

    // 0 free, 1 held, 2 held with possible waiters.
    std::int32_t GetState() const { return mState.load(std::memory_order_relaxed); }

    // Holds the lock for its lifetime.
    class Locker {
    public:
        explicit Locker(EventLock& lock) : mLock(lock) { mLock.Acquire(); }
        ~Locker() { mLock.Release(); }
        Locker(const Locker&) = delete;
        Locker& operator=(const Locker&) = delete;

    private:
        EventLock& mLock;
    };

private:
    std::atomic<std::int32_t> mState{0};
    Event mEvent;
};

} // namespace ZEK
