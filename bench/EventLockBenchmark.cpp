// The uncontended cost of the small event lock: 1000 acquire/release pairs,
// measured beside the same pairs on a std::mutex in the same run.
// "ratio_vs_std_mutex" is the std::mutex time divided by the event lock's
// (1 or above: the event lock is at least as cheap).
#include "ZEKFramework/Threading/EventLock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPairs = 1000;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void BM_EventLockUncontended(benchmark::State& state)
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
    state.counters["ratio_vs_std_mutex"] = baseline / ours;
}
BENCHMARK(BM_EventLockUncontended)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
