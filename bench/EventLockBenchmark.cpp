// The uncontended cost of the small event lock: 1000 acquire/release pairs,
// measured beside the same pairs on a std::mutex in the same run.
// "ratio_vs_std_mutex" is the std::mutex time divided by the event lock's
// (1 or above: the event lock is at least as cheap).
//
// Both are measured while another thread exists, as in the program, which
// always runs its engine worker and MIDI threads. In a process that has
// never had a second thread, glibc's mutex skips its atomic instructions
// (nobody could contend), which measures no lock at all; the figure for
// that case is reported apart as "ratio_vs_std_mutex_single_threaded",
// measured first, before the parked thread starts.
#include "ZEKFramework/Threading/EventLock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPairs = 1000;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// A thread that waits, doing nothing, until the benchmark ends.
class ParkedThread {
public:
    ParkedThread()
        : mThread([this] {
              std::unique_lock lock(mLock);
              mWake.wait(lock, [this] { return mStop; });
          })
    {
    }
    ~ParkedThread()
    {
        {
            std::lock_guard lock(mLock);
            mStop = true;
        }
        mWake.notify_one();
        mThread.join();
    }

private:
    std::mutex mLock;
    std::condition_variable mWake;
    bool mStop = false;
    std::thread mThread;
};

void Measure(benchmark::State& state, const char* ratioName)
{
    ZEK::EventLock lock;
    std::mutex baselineLock;
    long counter = 0;
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kPairs; ++i) {
            lock.Acquire();
            ++counter;
            lock.Release();
        }
        benchmark::DoNotOptimize(counter);
        const auto t1 = Clock::now();
        for (int i = 0; i < kPairs; ++i) {
            baselineLock.lock();
            ++counter;
            baselineLock.unlock();
        }
        benchmark::DoNotOptimize(counter);
        const auto t2 = Clock::now();
        ours += Seconds(t0, t1);
        baseline += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
    state.counters[ratioName] = baseline / ours;
}

void BM_EventLockUncontendedSingleThreadedProcess(benchmark::State& state)
{
    Measure(state, "ratio_vs_std_mutex_single_threaded");
}

void BM_EventLockUncontended(benchmark::State& state)
{
    const ParkedThread parked;
    Measure(state, "ratio_vs_std_mutex");
}

} // namespace

// In this order: the single-threaded figure is only possible before the first
// thread starts.
BENCHMARK(BM_EventLockUncontendedSingleThreadedProcess)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EventLockUncontended)->UseManualTime()->Unit(benchmark::kMicrosecond);
