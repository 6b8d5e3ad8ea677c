// Loading an application description the way the program does at start-up:
// a new control factory loads a folder through its JSON storage. Measured in
// the same run beside nlohmann::json::parse of the same text, a step that
// every load includes. The reported time is the load's; "ratio_vs_parse" is
// the load's time divided by the bare parse's (aim: 1.5 or below). The load
// frees its parsed document inside its time; the bare parse's is freed
// outside.
//
// Two descriptions: the updater's built-in one (Panel/Skin/Application.dsc,
// compiled in as the resource APPLICATION_DSC of type ZEKJSON, loaded from the
// resource folder "::"), and one about ten times its text made from it by
// repeating its control skins under new skin names (loaded from a file in a
// temporary folder). "text_scale" is the larger text's size over the built-in
// one's; the larger load's time over the built-in load's shows whether the
// load grows with the text alone.
//
// The interned skin pieces (colorizers, parts, docked parts, non-client lists,
// looks, identifiers) stay registered after a load, so every iteration but the
// first finds them registered where the program's one load makes them; a
// single cold first load is too noisy a figure to report beside the others.
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonKeys.h"
#include "ZEKFramework/Utilities/FileOrResource.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;
using json = nlohmann::json;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The bytes of a built-in resource; empty when there is none.
std::string ResourceBytes(const char16_t* name, const char16_t* type)
{
    const void* data = nullptr;
    std::uint32_t size = 0;
    if (FAILED(ZEK::LoadResourceData(ZEK::WString(name), ZEK::WString(type), data, size))) {
        return std::string();
    }
    return std::string(static_cast<const char*>(data), size);
}

std::string BuiltInText()
{
    return ResourceBytes(u"APPLICATION_DSC", u"ZEKJSON");
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

using SkinKeys = std::set<std::pair<std::string, std::string>>;

// Gives every control of controls whose class and skin the table defines
// (keys) the skin name with suffix, down through the sub-controls.
void RenameDefinedSkins(json& controls, const SkinKeys& keys, const std::string& suffix)
{
    for (json& control : controls) {
        const auto key = std::make_pair(control.at("class").get<std::string>(), control.at("skin").get<std::string>());
        if (keys.count(key) != 0) {
            control["skin"] = key.second + suffix;
        }
        if (control.contains("subControls")) {
            RenameDefinedSkins(control["subControls"], keys, suffix);
        }
    }
}

// The built-in description with its control table repeated until the text is
// about scale times as long: copy n names its skins "<skin>~n" and its
// sub-controls use the skins of the same copy.
std::string ScaledText(const std::string& builtIn, double scale)
{
    json document = json::parse(builtIn, nullptr, true, false);
    const json controls = document.at("controls");
    SkinKeys keys;
    for (const json& control : controls) {
        keys.emplace(control.at("class").get<std::string>(), control.at("skin").get<std::string>());
    }
    const double target = scale * static_cast<double>(builtIn.size());
    std::string text = document.dump(1, '\t');
    for (int copy = 2; static_cast<double>(text.size()) < target; ++copy) {
        json renamed = controls;
        RenameDefinedSkins(renamed, keys, "~" + std::to_string(copy));
        for (json& control : renamed) {
            document["controls"].push_back(std::move(control));
        }
        text = document.dump(1, '\t');
    }
    return text;
}

// Loads folder through a new factory, timed beside a bare parse of text.
void MeasureLoad(benchmark::State& state, const std::string& text, const ZEK::WString& folder)
{
    const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto* end = begin + text.size();
    double load = 0;
    double parse = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const json document = json::parse(begin, end, nullptr, true, false);
        const auto t1 = Clock::now();
        const ZEK::RCPtr<ZEK::LControlFactory> factory(new ZEK::LControlFactory(ZEK::WString(u"Updater")));
        const ZEKRESULT result = factory->LoadApplication(folder, 9);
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
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["parse_seconds"] = parse / static_cast<double>(state.iterations());
    state.counters["ratio_vs_parse"] = load / parse;
}

void BM_LoadBuiltInDescription(benchmark::State& state)
{
    const std::string text = BuiltInText();
    if (text.empty()) {
        state.SkipWithError("no built-in description");
        return;
    }
    MeasureLoad(state, text, ZEK::WString(u"::"));
}
BENCHMARK(BM_LoadBuiltInDescription)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_LoadTenfoldDescription(benchmark::State& state)
{
    const std::string builtIn = BuiltInText();
    if (builtIn.empty()) {
        state.SkipWithError("no built-in description");
        return;
    }
    const std::string text = ScaledText(builtIn, 10.0);
    std::error_code error;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path(error) / ("zek-skinload-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(folder / "Images", error);
    // The description's parts mask with the skin's one image, looked for in the folder.
    if (!WriteFile(folder / ZEK::ToUtf8(ZEK::JsonNames::DescriptionName()), text) ||
        !WriteFile(folder / "Images" / "Corners.png", ResourceBytes(u"CORNERS_PNG", u"GDIPLUS"))) {
        state.SkipWithError("the larger description could not be written");
        std::filesystem::remove_all(folder, error);
        return;
    }
    MeasureLoad(state, text, ZEK::FromUtf8(folder.string()));
    state.counters["text_scale"] = static_cast<double>(text.size()) / static_cast<double>(builtIn.size());
    std::filesystem::remove_all(folder, error);
}
BENCHMARK(BM_LoadTenfoldDescription)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
