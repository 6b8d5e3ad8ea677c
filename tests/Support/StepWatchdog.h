// Takes a step of the simulated device a minute on, unless it is destroyed
// first: a test whose program waits on a held device until the test lets it
// go (from inside that wait) fails, instead of hanging, when the wait never
// lets the test in.
#pragma once

#include "Support/DeviceStep.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ZEK::Testing {

class StepWatchdog {
public:
    explicit StepWatchdog(DeviceStep step, std::chrono::seconds after = std::chrono::minutes(1))
        : mStep(std::move(step)), mThread([this, after] {
              std::unique_lock lock(mMutex);
              if (!mWoken.wait_for(lock, after, [this] { return mDone; })) {
                  mStep.Take();
              }
          })
    {
    }
    ~StepWatchdog()
    {
        {
            std::lock_guard lock(mMutex);
            mDone = true;
        }
        mWoken.notify_all();
        mThread.join();
    }
    StepWatchdog(const StepWatchdog&) = delete;
    StepWatchdog& operator=(const StepWatchdog&) = delete;

private:
    DeviceStep mStep;
    std::mutex mMutex;
    std::condition_variable mWoken;
    bool mDone = false;
    std::thread mThread;
};

} // namespace ZEK::Testing
