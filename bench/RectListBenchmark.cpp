// Rectangle-list node churn: copying 256 rectangles into a list and clearing
// it again takes and returns 256 nodes of the shared pool. Measured beside the
// same pushes and frees on a heap-node list (std::forward_list) in the same
// run. "ratio_vs_heap_list" is the heap list's time divided by the pooled
// list's (above 1: the pool is faster).
#include "ZEKFramework/Utilities/RectList.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <forward_list>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void BM_RectListNodeChurn(benchmark::State& state)
{
    ZEK::RectList source;
    for (int i = 0; i < 256; ++i) {
        source.AddRect({(i % 16) * 20, (i / 16) * 20, (i % 16) * 20 + 10, (i / 16) * 20 + 10});
    }

    double ours = 0, baseline = 0;
    ZEK::RectList list;
    std::forward_list<ZEK::RectList::Rect> heap;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        list.Append(source);
        benchmark::DoNotOptimize(list.GetHead());
        list.Clear();
        const auto t1 = Clock::now();
        for (const auto& r : source) {
            heap.push_front(r);
        }
        benchmark::DoNotOptimize(heap.front());
        heap.clear();
        const auto t2 = Clock::now();
        ours += Seconds(t0, t1);
        baseline += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.SetItemsProcessed(state.iterations() * 256);
    state.counters["ratio_vs_heap_list"] = baseline / ours;
}
BENCHMARK(BM_RectListNodeChurn)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
