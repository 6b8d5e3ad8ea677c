// Loading the updater's built-in application description (Panel/Skin/
// Application.dsc, compiled in as the resource APPLICATION_DSC of type ZEKJSON)
// the way the program does at start-up: a new control factory loads the
// resource folder "::" through its JSON storage. Measured in the same run
// beside nlohmann::json::parse of the same text, a step that every load
// includes. The reported time is the load's; "ratio_vs_parse" is the load's
// time divided by the bare parse's (aim: 2 or below). The load frees its
// parsed document inside its time; the bare parse's is freed outside.
//
// The interned skin pieces (colorizers, parts, docked parts, non-client lists,
// looks, identifiers) stay registered after a load, so every iteration but the
// first finds them registered where the program's one load makes them; a
// single cold first load is too noisy a figure to report beside the others.
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/Utilities/FileOrResource.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void BM_LoadBuiltInDescription(benchmark::State& state)
{
    const void* data = nullptr;
    std::uint32_t size = 0;
    if (FAILED(ZEK::LoadResourceData(ZEK::WString(u"APPLICATION_DSC"), ZEK::WString(u"ZEKJSON"), data, size))) {
        state.SkipWithError("no built-in description");
        return;
    }
    const auto* text = static_cast<const std::uint8_t*>(data);

    double load = 0;
    double parse = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const nlohmann::json document = nlohmann::json::parse(text, text + size, nullptr, true, false);
        const auto t1 = Clock::now();
        const ZEK::RCPtr<ZEK::LControlFactory> factory(new ZEK::LControlFactory(ZEK::WString(u"Updater")));
        const ZEKRESULT result = factory->LoadApplication(ZEK::WString(u"::"), 9);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(document.size());
        if (FAILED(result) || factory->GetStorageKind() != ZEK::LControlFactory::kStorageJson) {
            state.SkipWithError("the description did not load from the JSON storage");
            return;
        }
        parse += Seconds(t0, t1);
        load += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["parse_seconds"] = parse / static_cast<double>(state.iterations());
    state.counters["ratio_vs_parse"] = load / parse;
}
BENCHMARK(BM_LoadBuiltInDescription)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
