// Upload of a 1 MiB image to the simulated device with no reply latency,
// beside a plain request/reply of the same report sizes over a socket pair
// measured in the same run. Reported: blocks per second, host CPU time per
// block (the engine and the simulator together), and that time as a share of
// a 1 ms USB frame, so that on a real device the time is the device's.
#include "DeviceSimulator/SimulatedBackend.h"
#include "DeviceSimulator/SimulatorConfig.h"
#include "Panel/Engine/TavikMorvexHIDEngine.h"
#include "Platform/Devices/DeviceBackend.h"
#include "Platform/Devices/DeviceIds.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

constexpr std::size_t kImageSize = 1 << 20;
constexpr std::size_t kBlocks = kImageSize / 16;

// CPU time per request/reply of the socket-pair baseline, measured first.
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
    state.counters["share_of_1ms_frame"] = cpu / blocks / 1e-3;
    if (gBaselineCpuPerBlock > 0) {
        state.counters["cpu_ratio_vs_socketpair"] = cpu / blocks / gBaselineCpuPerBlock;
    }
}

// The same number of 65-byte requests and 64-byte replies between two threads
// over a socket pair.
void BM_SocketPairRequestReply(benchmark::State& state)
{
    double cpu = 0;
    for (auto _ : state) {
        int sockets[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets) != 0) {
            state.SkipWithError("socketpair failed");
            return;
        }
        std::thread peer([fd = sockets[1]] {
            unsigned char request[65];
            unsigned char reply[64] = {};
            while (::read(fd, request, sizeof request) == static_cast<ssize_t>(sizeof request)) {
                if (::write(fd, reply, sizeof reply) != static_cast<ssize_t>(sizeof reply)) {
                    break;
                }
            }
        });
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ProcessCpuSeconds();
        unsigned char request[65] = {};
        unsigned char reply[64];
        for (std::size_t i = 0; i < kBlocks; ++i) {
            if (::write(sockets[0], request, sizeof request) != static_cast<ssize_t>(sizeof request) ||
                ::read(sockets[0], reply, sizeof reply) != static_cast<ssize_t>(sizeof reply)) {
                break;
            }
        }
        cpu += ProcessCpuSeconds() - cpuStart;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ::shutdown(sockets[0], SHUT_RDWR);
        peer.join();
        ::close(sockets[0]);
        ::close(sockets[1]);
    }
    const double blocks = static_cast<double>(kBlocks) * static_cast<double>(state.iterations());
    state.counters["blocks_per_second"] = benchmark::Counter(blocks, benchmark::Counter::kIsRate);
    state.counters["cpu_us_per_block"] = cpu / blocks * 1e6;
    gBaselineCpuPerBlock = cpu / blocks;
}

} // namespace

BENCHMARK(BM_SocketPairRequestReply)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineUpload)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
