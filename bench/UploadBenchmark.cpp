// Upload of a 1 MiB image to the simulated device with no reply latency,
// beside the simulator's own in-process request/reply of the same blocks
// measured in the same run: the same data-block commands written to the
// simulated device and its replies read back, without the engine. Both run
// in this process, so the engine's own CPU time per block is the upload's
// minus the baseline's. Reported: blocks per second, CPU time per block of
// each, "engine_cpu_us_per_block" (the difference) and that as a share of a
// 1 ms USB frame, "engine_share_of_1ms_frame" (aim: 0.05 or below).
#include "DeviceSimulator/SimulatedBackend.h"
#include "DeviceSimulator/SimulatorConfig.h"
#include "DeviceSimulator/UpdateProtocol.h"
#include "Panel/Engine/TavikMorvexHIDEngine.h"
#include "Platform/Devices/DeviceBackend.h"
#include "Platform/Devices/DeviceIds.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

constexpr std::size_t kImageSize = 1 << 20;
constexpr std::size_t kBlocks = kImageSize / 16;

// CPU time per block of the simulator's own request/reply, measured first.
double gBaselineCpuPerBlock = 0;

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string WriteImage()
{
    const auto path = std::filesystem::temp_directory_path() / ("upload-benchmark-" + std::to_string(::getpid()));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::size_t i = 0; i < kImageSize; ++i) {
        out.put(static_cast<char>((i * 7 + 1) & 0xFF));
    }
    return path.string();
}

void BM_EngineUpload(benchmark::State& state)
{
    const std::string image = WriteImage();
    double cpu = 0;
    for (auto _ : state) {
        ZEK::DeviceSimulator::SimulatorConfig config;
        std::string error;
        if (!ZEK::DeviceSimulator::ParseSimulatorConfig("mode=update;restart-after-finish=0", config, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        auto device = std::make_shared<ZEK::DeviceSimulator::SimulatedDevice>(config);
        ZEK::Platform::SetDeviceBackend(ZEK::DeviceSimulator::CreateSimulatedDeviceBackend(device));
        ZEK::RCPtr<LUpdateEngineInterface> engine(ZEK::ConstCastRCPtr(LTavikMorvexHIDEngine::CreateEngine()));
        engine->Initialize(ZEK::WString());
        LUpdateEngineInterface::DeviceDefinition definition;
        definition.VendorId = definition.UpdateModeVendorId = ZEK::Platform::kDefaultVendorId;
        definition.ProductId = ZEK::Platform::kDefaultProductId;
        definition.UpdateModeProductId = ZEK::Platform::kDefaultBootProductId;
        ZEK::Array<LUpdateEngineInterface::DeviceDefinition> definitions;
        definitions.Add(definition);
        engine->SetDeviceDefinitions(definitions);
        engine->ScanForDevices();
        engine->SetFirmwareFile(ZEK::WString(image.c_str()));

        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ProcessCpuSeconds();
        if (engine->StartUpdate() != S_OK) {
            state.SkipWithError("the upload did not start");
            break;
        }
        engine->WaitForUpdate(600000);
        cpu += ProcessCpuSeconds() - cpuStart;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (engine->GetUpdateResult(false) != LUpdateEngineInterface::UpdateResultSucceeded) {
            state.SkipWithError("the upload failed");
        }

        state.PauseTiming();
        engine = nullptr; // waits for the rescan after the update
        ZEK::LNotificationCenterManager::DispatchAll(false);
        ZEK::Platform::SetDeviceBackend(nullptr);
        state.ResumeTiming();
    }
    std::filesystem::remove(image);
    const double blocks = static_cast<double>(kBlocks) * static_cast<double>(state.iterations());
    state.counters["blocks_per_second"] = benchmark::Counter(blocks, benchmark::Counter::kIsRate);
    state.counters["cpu_us_per_block"] = cpu / blocks * 1e6;
    if (gBaselineCpuPerBlock > 0) {
        const double engine = cpu / blocks - gBaselineCpuPerBlock;
        state.counters["engine_cpu_us_per_block"] = engine * 1e6;
        state.counters["engine_share_of_1ms_frame"] = engine / 1e-3;
    }
}

// The same blocks as 64-byte data-block commands written straight to a
// simulated device in its boot loader, each reply read before the next
// command, on one thread: the simulator's share of the upload.
void BM_SimulatorRequestReply(benchmark::State& state)
{
    namespace Sim = ZEK::DeviceSimulator;
    double cpu = 0;
    for (auto _ : state) {
        Sim::SimulatorConfig config;
        std::string error;
        if (!Sim::ParseSimulatorConfig("mode=update;restart-after-finish=0", config, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        Sim::SimulatedDevice device(config);
        const std::uint64_t generation = device.CurrentPresence().generation;
        std::array<std::uint8_t, Sim::kReportSize> request{};
        std::array<std::uint8_t, Sim::kReportSize> reply{};
        std::array<std::uint8_t, Sim::kBlockSize> data{};
        const auto exchange = [&](const Sim::Packet& packet) {
            std::copy(packet.begin(), packet.end(), request.begin());
            return device.WriteReport(generation, request) == S_OK &&
                   device.ReadReport(generation, reply, 2000) == S_OK;
        };
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ProcessCpuSeconds();
        bool ok = exchange(Sim::MakeCommand(Sim::kCommandStart));
        for (std::size_t i = 0; ok && i < kBlocks; ++i) {
            for (std::size_t k = 0; k < data.size(); ++k) {
                data[k] = static_cast<std::uint8_t>(((i * Sim::kBlockSize + k) * 7 + 1) & 0xFF);
            }
            ok = exchange(Sim::MakeDataBlock(static_cast<std::uint32_t>(i * Sim::kBlockSize),
                                             static_cast<std::uint32_t>(i), data));
        }
        cpu += ProcessCpuSeconds() - cpuStart;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!ok || device.GetCounters().blocks != kBlocks) {
            state.SkipWithError("the simulator did not take every block");
            return;
        }
    }
    const double blocks = static_cast<double>(kBlocks) * static_cast<double>(state.iterations());
    state.counters["blocks_per_second"] = benchmark::Counter(blocks, benchmark::Counter::kIsRate);
    state.counters["cpu_us_per_block"] = cpu / blocks * 1e6;
    gBaselineCpuPerBlock = cpu / blocks;
}

} // namespace

BENCHMARK(BM_SimulatorRequestReply)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineUpload)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
