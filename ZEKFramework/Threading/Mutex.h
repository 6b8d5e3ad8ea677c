// A re-entrant lock: the owning thread may lock it again and must unlock it
// as often.
#pragma once

#include <mutex>

namespace ZEK {

class Mutex {
public:
    Mutex() = default;
    virtual ~Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() { mSection.lock(); }
    void Unlock() { mSection.unlock(); }

    // Holds the mutex for its lifetime.
    class Locker {
    public:
        explicit Locker(Mutex& mutex) : mMutex(&mutex) { mMutex->Lock(); }
        explicit Locker(Mutex* mutex) : mMutex(mutex) { mMutex->Lock(); }
        ~Locker() { mMutex->Unlock(); }
        Locker(const Locker&) = delete;
        Locker& operator=(const Locker&) = delete;

    private:
        Mutex* mMutex;
    };

private:
    std::recursive_mutex mSection;
};

} // namespace ZEK
