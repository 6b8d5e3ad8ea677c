// The found-device records under two threads: the window reads them while the
// worker's upload and the rescan after it write them. Run under
// ThreadSanitizer, an unguarded access on either side fails the test.
#include "Panel/Engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace EngineTest {
namespace {

using ZEK::WString;
using Engine = LUpdateEngineInterface;

using FoundDeviceRecords = EngineFixture;

TEST_F(FoundDeviceRecords, TheWindowReadsThemWhileTheWorkerRescans)
{
    // The device restarts into its new firmware once the window has read
    // during the upload, so the worker's rescan writes the record's version
    // and mode; until then the rescan finds nothing and the state stays.
    const auto restarted = Step("restart-after-finish-on");
    UseDevice("mode=update;new-version=6.2;" + restarted.Setting());
    MakeScannedEngine();
    ASSERT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
    const auto image = WriteImage(Pattern(64));
    ASSERT_EQ(mEngine->SetFirmwareFile(WString(image.c_str())), S_OK);

    ASSERT_EQ(mEngine->StartUpdate(), S_OK);
    // What the window shows during state 9, read until the worker is done.
    int readsWhileUpdating = 0;
    while (mEngine->GetUpdateResult(false) == Engine::UpdateResultRunning ||
           mEngine->GetDeviceState() == Engine::DeviceStateUpdating) {
        const bool updating = mEngine->GetDeviceState() == Engine::DeviceStateUpdating;
        WString text;
        mEngine->GetDeviceVersionText(text);
        Engine::FirmwareVersion version;
        mEngine->GetDeviceVersion(0, version);
        std::int32_t reason = 0;
        mEngine->GetDeviceCannotUpdateReason(0, reason);
        mEngine->IsDeviceInUpdateMode(0);
        mEngine->IsUpdateNeeded();
        ZEK::Array<Engine::DeviceDefinition> devices;
        mEngine->GetFoundDevices(devices);
        if (updating && readsWhileUpdating++ == 0) {
            restarted.Take();
        }
        std::this_thread::yield();
    }
    EXPECT_GT(readsWhileUpdating, 0);
    EXPECT_EQ(mEngine->WaitForUpdate(60000), S_OK);
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultSucceeded);
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateNotInUpdateMode);
    WString text;
    ASSERT_EQ(mEngine->GetDeviceVersionText(text), S_OK);
    EXPECT_STREQ(text.ToNarrow().GetString(), "00.62");
}

} // namespace
} // namespace EngineTest
