// Work begun once, on a thread of its own, ahead of the moment its result is
// needed; whoever needs the result waits for the work to end. Where no thread
// can be made the work is left to its first use, as without a start ahead.
#pragma once

#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace ZEK::Platform {

class WorkAhead {
public:
    // Runs work() on a thread of its own, unless work was begun before.
    template <class Work>
    void Begin(Work&& work)
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (mBegun) {
            return;
        }
        mBegun = true;
        try {
            mThread = std::thread(std::forward<Work>(work));
        } catch (const std::system_error&) {
        }
    }

    // Waits until the work has ended; at once when none was begun.
    void Wait()
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (mThread.joinable()) {
            mThread.join();
        }
    }

private:
    std::mutex mLock;
    bool mBegun = false;
    std::thread mThread;
};

} // namespace ZEK::Platform
