// The waits of the engine's probes on the thread that set a wait turn (the
// window's): they run the turn while the device's replies are awaited, the
// engine is busy scanning meanwhile (no second scan starts from the turn),
// a turn that ends the wait cuts the scan short without changing what was
// found, and the upload's waits on the worker never run the turn. Run under
// ThreadSanitizer, the turn's hand-over between the threads is checked too.
#include "Panel/Engine/EngineTestSupport.h"
#include "Support/StepWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace EngineTest {
namespace {

using ZEK::WString;
using Engine = LUpdateEngineInterface;

using WaitTurn = EngineFixture;

// What the turns of one scan saw.
struct Turns {
    int count = 0;
    std::vector<std::int32_t> states;
    std::vector<ZEKRESULT> nestedScans;
};

TEST_F(WaitTurn, AScanThatWaitsForTheDeviceRunsTheTurnAndIsBusyMeanwhile)
{
    struct Case {
        const char* what;
        // The device's settings; hold: the step that releases its boot
        // loader's replies, or none.
        std::string device;
        bool held;
        std::int32_t found;
    };
    const auto released = Step("hold-until");
    // Waits that never run the turn would wait for good.
    const ZEK::Testing::StepWatchdog watchdog(released);
    const Case cases[] = {
        {"its boot loader's reply held until the turn releases it", "mode=update;" + released.Setting(), true,
         Engine::DeviceStateInUpdateMode},
        // The reply leaves the device a while after the request: the probe
        // waits for it at least that long.
        {"its identity reply late", "mode=normal;version=5.2;latency=300", false, Engine::DeviceStateNotInUpdateMode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.held) {
            released.Take();
        }
        UseDevice(c.device);
        MakeScannedEngine();
        ASSERT_EQ(mEngine->GetDeviceState(), c.found);
        if (c.held) {
            std::filesystem::remove(mFolder / "hold-until");
        }
        mEngine->ClearStates();
        Turns turns;
        mEngine->SetWaitTurn([&](std::uint32_t milliseconds) {
            EXPECT_LE(milliseconds, Engine::kWaitTurnMs);
            ++turns.count;
            turns.states.push_back(mEngine->GetDeviceState());
            turns.nestedScans.push_back(mEngine->ScanForDevices());
            if (c.held && turns.count == 3) {
                released.Take();
            }
            return true;
        });
        EXPECT_EQ(mEngine->ScanForDevices(), S_OK);
        mEngine->SetWaitTurn(nullptr);
        EXPECT_GE(turns.count, c.held ? 3 : 1);
        EXPECT_EQ(turns.states, std::vector<std::int32_t>(turns.count, Engine::DeviceStateScanning));
        EXPECT_EQ(turns.nestedScans, std::vector<ZEKRESULT>(turns.count, E_FAIL)) << "no scan inside a scan";
        EXPECT_EQ(mEngine->GetDeviceState(), c.found);
        // Found as before: the state it was in is not told again, nor is the
        // scanning state.
        EXPECT_EQ(mEngine->States(), (std::vector<std::int32_t>{c.found}));
        TearDown();
        SetUp();
    }
}

TEST_F(WaitTurn, ATurnThatEndsTheWaitCutsTheScanShortAndChangesNothing)
{
    // Found in its boot loader, which then holds its replies for good.
    const auto released = Step("hold-until");
    const ZEK::Testing::StepWatchdog watchdog(released);
    released.Take();
    UseDevice("mode=update;" + released.Setting());
    MakeScannedEngine();
    ASSERT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
    std::filesystem::remove(mFolder / "hold-until");
    mEngine->ClearStates();
    int turns = 0;
    // The program is about to end: the turn says not to wait on.
    mEngine->SetWaitTurn([&](std::uint32_t) {
        ++turns;
        return false;
    });
    EXPECT_EQ(mEngine->ScanForDevices(), E_ABORT);
    EXPECT_EQ(turns, 1);
    EXPECT_EQ(mEngine->RescanSelectedDevice(), E_ABORT);
    EXPECT_EQ(turns, 2);
    mEngine->SetWaitTurn(nullptr);
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
    EXPECT_EQ(mEngine->GetSelectedDeviceIndex(), 0);
    EXPECT_EQ(mEngine->GetFoundDeviceCount(), 1);
    EXPECT_TRUE(mEngine->IsDeviceInUpdateMode(0));
    EXPECT_TRUE(mEngine->States().empty());
}

TEST_F(WaitTurn, TheUploadsWaitsOnTheWorkerNeverRunTheTurn)
{
    // Each reply takes a while, so the worker waits for every one, the
    // rescan of the restarted device after the upload included, while this
    // thread hands a new turn to the engine again and again.
    UseDevice("mode=update;latency=2;restart-after-finish=50");
    MakeScannedEngine();
    ASSERT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
    const std::string image = WriteImage(Pattern(640));
    ASSERT_EQ(mEngine->SetFirmwareFile(WString(image.c_str())), S_OK);
    std::atomic<int> turns{0};
    const auto turn = [&turns](std::uint32_t) {
        ++turns;
        return true;
    };
    mEngine->SetWaitTurn(turn);
    ASSERT_EQ(mEngine->StartUpdate(), S_OK);
    int handedOver = 0;
    while (mEngine->WaitForUpdate(1) != S_OK) {
        mEngine->SetWaitTurn(turn);
        ++handedOver;
    }
    mEngine->SetWaitTurn(nullptr);
    EXPECT_GT(handedOver, 0);
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultSucceeded);
    EXPECT_EQ(mDevice->ReceivedImage(), Pattern(640));
    EXPECT_EQ(turns.load(), 0);
}

} // namespace
} // namespace EngineTest
