// Shared fixture of the engine tests: a simulated device behind the device
// layer, an engine that records its notifications instead of posting them,
// and image files and the device's steps in a temporary folder.
#pragma once

#include "DeviceSimulator/SimulatedBackend.h"
#include "Panel/Engine/TavikMorvexHIDEngine.h"
#include "Platform/Devices/DeviceBackend.h"
#include "Platform/Devices/DeviceIds.h"
#include "Support/DeviceStep.h"
#include "Support/PatientIdentityProbe.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace EngineTest {

// The engine with its notifications recorded, and a hook that requests an
// abort when the progress of a given block is reported.
class RecordingEngine : public ZEK::Testing::PatientIdentityProbe<LTavikMorvexHIDEngine> {
public:
    static ZEK::RCPtr<RecordingEngine> Make() { return ZEK::RCPtr<RecordingEngine>(new RecordingEngine()); }

    void OnUpdateProgress(std::int32_t /*kind*/, double fraction, bool /*estimate*/, std::int32_t /*seconds*/,
                          bool /*extra*/, const ZEK::WString& /*text*/) override
    {
        std::size_t count = 0;
        {
            std::lock_guard lock(mMutex);
            mProgress.push_back(fraction);
            count = mProgress.size();
        }
        if (mAbortAfterBlock >= 0 && count == static_cast<std::size_t>(mAbortAfterBlock) + 1) {
            AbortUpdate();
        }
        if (mAfterProgress) {
            mAfterProgress(count);
        }
    }
    ZEKRESULT ProbeDefinition(DeviceDefinitionEx& record, bool afterUpdate) override
    {
        if (afterUpdate) {
            const int probe = ++mProbesAfterUpdate;
            if (mBeforeProbeAfterUpdate) {
                mBeforeProbeAfterUpdate(probe);
            }
        }
        return LTavikMorvexHIDEngine::ProbeDefinition(record, afterUpdate);
    }
    void OnDeviceStateChange(std::int32_t newState, std::int32_t /*oldState*/) override
    {
        std::lock_guard lock(mMutex);
        mStates.push_back(newState);
    }

    void OnUpdateCompleted(bool success) override
    {
        std::lock_guard lock(mMutex);
        mCompletions.push_back(success);
        mCompleted.notify_all();
    }

    // Waits until the worker has reported the end of an upload; its success.
    bool WaitForCompletion(bool& success)
    {
        std::unique_lock lock(mMutex);
        if (!mCompleted.wait_for(lock, std::chrono::seconds(60), [this] { return !mCompletions.empty(); })) {
            return false;
        }
        success = mCompletions.back();
        return true;
    }

    std::vector<double> Progress()
    {
        std::lock_guard lock(mMutex);
        return mProgress;
    }
    std::vector<std::int32_t> States()
    {
        std::lock_guard lock(mMutex);
        return mStates;
    }
    void ClearStates()
    {
        std::lock_guard lock(mMutex);
        mStates.clear();
    }

    ZEK::WString& DevicePath() { return mDevicePath; }
    using LUpdateEngineInterface::IsAbortRequested;
    using LUpdateEngineInterface::SetAbortRequested;

    // Requests an abort once the progress of this block (from 0) was reported.
    int mAbortAfterBlock = -1;
    // Called on the worker with the number of progress reports so far.
    std::function<void(std::size_t)> mAfterProgress;
    // Probes of the rescan after an upload.
    std::atomic<int> mProbesAfterUpdate{0};
    // Called on the worker before each of those probes, with its number from 1.
    std::function<void(int)> mBeforeProbeAfterUpdate;

private:
    RecordingEngine() = default;

    std::mutex mMutex;
    std::vector<double> mProgress;
    std::vector<std::int32_t> mStates;
    std::vector<bool> mCompletions;
    std::condition_variable mCompleted;
};

// The built-in device definition.
inline LUpdateEngineInterface::DeviceDefinition DefaultDefinition()
{
    LUpdateEngineInterface::DeviceDefinition definition;
    definition.VendorId = ZEK::Platform::kDefaultVendorId;
    definition.ProductId = ZEK::Platform::kDefaultProductId;
    definition.UpdateModeVendorId = ZEK::Platform::kDefaultVendorId;
    definition.UpdateModeProductId = ZEK::Platform::kDefaultBootProductId;
    return definition;
}

class EngineFixture : public testing::Test {
protected:
    void SetUp() override
    {
        mFolder =
            std::filesystem::temp_directory_path() / ("hid-engine-test-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(mFolder);
    }

    void TearDown() override
    {
        mEngine = nullptr;
        ZEK::LNotificationCenterManager::DispatchAll(false);
        ZEK::Platform::SetDeviceBackend(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    // A simulated device with the given settings behind the device layer.
    void UseDevice(const std::string& settings)
    {
        ZEK::DeviceSimulator::SimulatorConfig config;
        std::string error;
        ASSERT_TRUE(ZEK::DeviceSimulator::ParseSimulatorConfig(settings, config, error)) << error;
        mDevice = std::make_shared<ZEK::DeviceSimulator::SimulatedDevice>(config);
        ZEK::Platform::SetDeviceBackend(ZEK::DeviceSimulator::CreateSimulatedDeviceBackend(mDevice));
    }

    // A new engine that waits for the simulated device's identity reply as
    // long as a fault bound while the device can answer.
    void MakeEngine()
    {
        mEngine = RecordingEngine::Make();
        mEngine->answers = [this] { return ZEK::Testing::AnswersIdentity(mDevice); };
    }

    // A new engine with the built-in definition, scanned once.
    void MakeScannedEngine()
    {
        MakeEngine();
        ASSERT_EQ(mEngine->Initialize(ZEK::WString()), S_OK);
        ZEK::Array<LUpdateEngineInterface::DeviceDefinition> definitions;
        definitions.Add(DefaultDefinition());
        ASSERT_EQ(mEngine->SetDeviceDefinitions(definitions), S_OK);
        mEngine->ScanForDevices();
    }

    // An image file of the given bytes; the engine's firmware file.
    std::string WriteImage(const std::vector<std::uint8_t>& bytes, const std::string& name = "image.bin")
    {
        const auto path = mFolder / name;
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    // A step of the device (key: the simulator's key) that the test takes.
    ZEK::Testing::DeviceStep Step(const std::string& key) const { return {key, mFolder / key}; }

    static std::vector<std::uint8_t> Pattern(std::size_t size)
    {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
        }
        return bytes;
    }

    std::filesystem::path mFolder;
    std::shared_ptr<ZEK::DeviceSimulator::SimulatedDevice> mDevice;
    ZEK::RCPtr<RecordingEngine> mEngine;
};

} // namespace EngineTest
