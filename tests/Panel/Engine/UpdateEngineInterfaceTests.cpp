/*
 * Drives the state rules of LUpdateEngineInterface through a FakeEngine whose devices, scan result
 * and upload result are set by hand. A test defines a device, fills `present`, scans, and then
 * checks the state, the selected index and the posted notifications. The upload tests go on from
 * there: they need a device in update mode and a non-empty image before StartUpdate hands the work
 * to the worker. A RecorderScope has to exist before the actions whose notifications are checked,
 * and Drain then gives the entries in order. To hold an upload in progress, a test puts an event
 * in `uploadGate` before the start and sets it later.
 */
#include "FakeEngine.h"

#include "ZEKFramework/Utilities/Storage/Array.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using Engine = LUpdateEngineInterface;

// Each call gives a new engine in state 0, so the cases of a table do not inherit a state, a
// selection or an upload result from one another.
ZEK::RCPtr<FakeEngine> MakeEngine()
{
    return ZEK::RCPtr<FakeEngine>(new FakeEngine());
}

// Takes a new engine from state 0 to 2, which a scan needs as its starting point. The ASSERT
// inside leaves only this helper, not the test that called it.
void Define(FakeEngine& engine)
{
    ZEK::Array<Engine::DeviceDefinition> definitions;
    Engine::DeviceDefinition definition;
    definition.VendorId = 0x1209;
    definition.ProductId = 1;
    definitions.Add(definition);
    ASSERT_EQ(engine.SetDeviceDefinitions(definitions), S_OK);
}

// A reason other than CannotUpdateNoReason makes a scan that selects this device end in
// DeviceStateCannotUpdate instead of the normal mode state.
FakeEngine::Device DeviceIn(bool updateMode, std::int32_t reason = Engine::CannotUpdateNoReason)
{
    FakeEngine::Device d;
    d.inUpdateMode = updateMode;
    d.reason = reason;
    return d;
}

// A non-empty image file in the temporary folder, removed afterwards.
struct ImageFile {
    explicit ImageFile(const char* name, std::size_t bytes = 32)
        // Tests run in parallel processes: each process has files of its own.
        : path(std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name))
    {
        // The stream is local to the constructor, so the file is closed and complete before a test
        // can pass its path to an engine.
        std::ofstream out(path, std::ios::binary);
        // Byte i holds the low eight bits of i: the default 32 bytes are 0 to 31. With `bytes` 0
        // the file exists but is empty.
        for (std::size_t i = 0; i < bytes; ++i) {
            out.put(static_cast<char>(i));
        }
    }
    ~ImageFile() { std::filesystem::remove(path); }
    ZEK::WString Path() const { return ZEK::WString(path.string().c_str()); }
    std::filesystem::path path;
};

// Gives the state changes as (new, old) pairs in the order they were posted: a change from 0 to 2
// is (2, 0). Other notifications are left out, so a test that cares about their place has to look
// at the entries themselves.
std::vector<std::pair<int, int>> StateChanges(const std::vector<NotificationRecorder::Entry>& entries)
{
    std::vector<std::pair<int, int>> changes;
    for (const auto& e : entries) {
        if (e.id == NID_DEVICE_STATE_CHANGE) {
            auto data = ZEK::ConstRCPtr<ZEK::LDeviceStateChangeNotificationData>::DynamicCast(e.data);
            if (data) {
                changes.emplace_back(data->GetNewState(), data->GetOldState());
            }
        }
    }
    return changes;
}

TEST(UpdateEngineInterface, StartsWithNothingDefinedAndNoSelection)
{
    auto engine = MakeEngine();
    EXPECT_EQ(engine->GetDeviceState(), Engine::DeviceStateNoDeviceDefined);
    EXPECT_EQ(engine->GetSelectedDeviceIndex(), -1);
    EXPECT_EQ(engine->GetUpdateResult(false), Engine::UpdateResultNone);
    EXPECT_EQ(engine->GetFirmwareFileState(), Engine::FileStateNoFileDefined);
    EXPECT_EQ(engine->GetUpdateModeEntryKind(), Engine::UpdateModeEntryManual);
    EXPECT_FALSE(engine->UsesWorkerThread());
}

TEST(UpdateEngineInterface, ScanWithOneDeviceSelectsItAndPostsOnlyTheSelection)
{
    // Opened before Define, since the change from 0 to 2 that the definitions cause is one of the
    // two expected below.
    RecorderScope scope;
    auto engine = MakeEngine();
    Define(*engine);
    engine->present = {DeviceIn(false)};
    EXPECT_EQ(engine->ScanForDevices(), S_OK);
    EXPECT_EQ(engine->GetDeviceState(), Engine::DeviceStateNotInUpdateMode);
    EXPECT_EQ(engine->GetSelectedDeviceIndex(), 0);
    // 0 -> 2 from the definitions; 4 is entered silently, so the next change carries old state 4.
    const auto changes = StateChanges(scope.Drain());
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], std::make_pair(2, 0));
    EXPECT_EQ(changes[1], std::make_pair(6, 4));
}

TEST(UpdateEngineInterface, ScanOutcomesSetTheDeviceState)
{
    struct Case {
        std::vector<FakeEngine::Device> present;
        ZEKRESULT scanResult;
        std::int32_t state;
        std::int32_t selected;
    };
    // A failed scan counts as finding nothing, even with a device in `present`. A single device is
    // selected also when it cannot be updated, while two leave the choice open with index -1.
    const Case cases[] = {
        {{}, S_OK, Engine::DeviceStateNoDeviceFound, -1},
        {{DeviceIn(false)}, E_FAIL, Engine::DeviceStateNoDeviceFound, -1},
        {{DeviceIn(true)}, S_OK, Engine::DeviceStateInUpdateMode, 0},
        {{DeviceIn(false, Engine::CannotUpdateDeviceAccessFailure)}, S_OK, Engine::DeviceStateCannotUpdate, 0},
        {{DeviceIn(false), DeviceIn(true)}, S_OK, Engine::DeviceStateDevicesAvailableNoneSelected, -1},
    };
    for (const Case& c : cases) {
        auto engine = MakeEngine();
        Define(*engine);
        engine->present = c.present;
        engine->scanResult = c.scanResult;
        EXPECT_EQ(engine->ScanForDevices(), c.scanResult);
        EXPECT_EQ(engine->GetDeviceState(), c.state);
        EXPECT_EQ(engine->GetSelectedDeviceIndex(), c.selected);
    }
}

TEST(UpdateEngineInterface, SelectDeviceOutsideTheListFallsBackToNoneSelected)
{
    auto engine = MakeEngine();
    Define(*engine);
    // Two devices, so that the scan selects none and the selection comes from SelectDevice alone.
    engine->present = {DeviceIn(false), DeviceIn(true)};
    engine->ScanForDevices();
    ASSERT_EQ(engine->SelectDevice(0), S_OK);
    EXPECT_EQ(engine->GetDeviceState(), Engine::DeviceStateNotInUpdateMode);
    // Index 5 of a list of two: the call does not just fail, it also drops the earlier selection
    // of device 0. The list itself stays, so index 1 can be selected afterwards.
    EXPECT_EQ(engine->SelectDevice(5), E_INVALIDARG);
    EXPECT_EQ(engine->GetDeviceState(), Engine::DeviceStateDevicesAvailableNoneSelected);
    EXPECT_EQ(engine->GetSelectedDeviceIndex(), -1);
    EXPECT_EQ(engine->SelectDevice(1), S_OK);
    EXPECT_EQ(engine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
}

TEST(UpdateEngineInterface, BusyStatesRefuseDefinitionsScansAndSelection)
{
    for (std::int32_t busy :
         {Engine::DeviceStateScanning, Engine::DeviceStateTransitioningToUpdateMode, Engine::DeviceStateUpdating}) {
        auto engine = MakeEngine();
        Define(*engine);
        engine->present = {DeviceIn(false)};
        engine->ScanForDevices();
        // Forced silently after a normal scan, so device 0 is already selected. The refused calls
        // below must leave both this state and that selection as they are.
        engine->SetDeviceState(busy, true);
        ZEK::Array<Engine::DeviceDefinition> definitions;
        EXPECT_EQ(engine->SetDeviceDefinitions(definitions), E_FAIL);
        EXPECT_EQ(engine->ScanForDevices(), E_FAIL);
        EXPECT_EQ(engine->SelectDevice(0), E_FAIL);
        EXPECT_EQ(engine->GetDeviceState(), busy);
        EXPECT_EQ(engine->GetSelectedDeviceIndex(), 0);
    }
    // With nothing defined there is no list to select from, so even index 0 is refused.
    auto fresh = MakeEngine();
    EXPECT_EQ(fresh->SelectDevice(0), E_FAIL);
}

TEST(UpdateEngineInterface, SetDeviceStatePostsOnlyRealNonSilentChanges)
{
    RecorderScope scope;
    auto engine = MakeEngine();
    // Traced: 0 to 2 is posted, 2 to 2 is no change, 2 to 6 is silent, 6 to 8 is posted. The
    // silent step still counts as the old state of the next one, hence (8, 6).
    engine->SetDeviceState(2);
    engine->SetDeviceState(2);
    engine->SetDeviceState(6, true);
    engine->SetDeviceState(8);
    const auto changes = StateChanges(scope.Drain());
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], std::make_pair(2, 0));
    EXPECT_EQ(changes[1], std::make_pair(8, 6));
}

TEST(UpdateEngineInterface, RescanNoticeFollowsOnlyAScanThatFoundNothing)
{
    // The process's first scan never shows the notice; make sure it has happened.
    MakeEngine()->ScanForDevices();
    int notices = 0;
    LUpdateEngineInterface::SetRescanNoticeHook([&] { ++notices; });
    auto engine = MakeEngine();
    Define(*engine);
    engine->ScanForDevices();
    EXPECT_EQ(notices, 1); // the definitions left state 2 before this scan
    engine->ScanForDevices();
    EXPECT_EQ(notices, 2);
    engine->present = {DeviceIn(false)};
    engine->ScanForDevices(); // state 2 before: notice, then the device is found
    EXPECT_EQ(notices, 3);
    // The device found just before left state 6, not 2, so this scan gives no notice and the count
    // stays at 3.
    engine->ScanForDevices();
    EXPECT_EQ(notices, 3);
    // The hook is static and captures the local `notices` by reference: left in place, a later
    // scan in this process would write to a variable that is gone.
    LUpdateEngineInterface::SetRescanNoticeHook(nullptr);
}

TEST(UpdateEngineInterface, CannotUpdateReasonAndDeviceVersionText)
{
    auto engine = MakeEngine();
    // Starts at a value other than 0 to show that a failing call still overwrites its output.
    std::int32_t reason = 7;
    EXPECT_EQ(engine->GetCannotUpdateReason(reason), E_FAIL);
    EXPECT_EQ(reason, 0);
    ZEK::WString text;
    EXPECT_EQ(engine->GetDeviceVersionText(text), E_FAIL);
    EXPECT_TRUE(text == u"N/A");

    Define(*engine);
    FakeEngine::Device d = DeviceIn(false, Engine::CannotUpdateDeviceAccessFailure);
    // The numbers 0 and 53 give the text "00.53": the first is written with two digits.
    d.version[0] = 0;
    d.version[1] = 53;
    engine->present = {d};
    engine->ScanForDevices();
    EXPECT_EQ(engine->GetCannotUpdateReason(reason), S_OK);
    EXPECT_EQ(reason, Engine::CannotUpdateDeviceAccessFailure);
    EXPECT_EQ(engine->GetDeviceVersionText(text), S_OK);
    EXPECT_TRUE(text == u"00.53");
}

class EngineWorkerTest : public ::testing::Test {
protected:
    // Leaves the engine ready to upload: device in update mode and selected, image set. A fatal
    // failure here keeps the test body from running.
    void SetUp() override
    {
        engine = MakeEngine();
        Define(*engine);
        engine->present = {DeviceIn(true)};
        engine->ScanForDevices();
        ASSERT_EQ(engine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
        ASSERT_EQ(engine->SetFirmwareFile(image.Path()), S_OK);
    }

    // Declared before the engine, so it is destroyed after it: the file stays on disk until the
    // fixture has let go of its engine.
    ImageFile image{"engine_upload_image.bin"};
    ZEK::RCPtr<FakeEngine> engine;
};

TEST_F(EngineWorkerTest, WaitReturnsAtOnceWhenNoUploadRuns)
{
    // The limit is very long on purpose: if the call waited for anything, the test would visibly
    // hang.
    EXPECT_EQ(engine->WaitForUpdate(600000), S_OK);
}

TEST_F(EngineWorkerTest, StartUpdateRefusesOutsideUpdateModeOrWithoutAFile)
{
    engine->SetDeviceState(Engine::DeviceStateNotInUpdateMode, true);
    EXPECT_EQ(engine->StartUpdate(), E_FAIL);
    EXPECT_EQ(engine->GetDeviceState(), Engine::DeviceStateNotInUpdateMode);
    // Puts the state right again, so that only the missing file can be the cause of the second
    // refusal.
    engine->SetDeviceState(Engine::DeviceStateInUpdateMode, true);
    engine->SetFirmwareFile(ZEK::WString(u"/nonexistent/image.bin"));
    EXPECT_EQ(engine->StartUpdate(), E_FAIL);
    EXPECT_EQ(engine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
    EXPECT_EQ(engine->GetUpdateResult(false), Engine::UpdateResultNone);
    EXPECT_EQ(engine->uploads.load(), 0);
}

TEST_F(EngineWorkerTest, SuccessfulUploadPostsCompletionAndEndsInNormalMode)
{
    // Opened after SetUp, so only the changes of the upload are expected: 8 to 9 at the start, 9
    // to 6 at the end.
    RecorderScope scope;
    ASSERT_EQ(engine->StartUpdate(), S_OK);
    EXPECT_EQ(engine->WaitForUpdate(10000), S_OK);
    EXPECT_EQ(engine->GetUpdateResult(false), Engine::UpdateResultSucceeded);
    EXPECT_EQ(engine->GetDeviceState(), Engine::DeviceStateNotInUpdateMode);
    const auto& entries = scope.Drain();
    std::vector<std::pair<int, int>> changes = StateChanges(entries);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], std::make_pair(9, 8));
    EXPECT_EQ(changes[1], std::make_pair(6, 9));
    ASSERT_FALSE(entries.empty());
    // Completion comes after the last state change, so whoever receives it has already been told
    // the final state.
    EXPECT_EQ(entries.back().id, std::u16string(NID_FIRMWARE_UPDATE_COMPLETED));
    auto done = ZEK::ConstRCPtr<ZEK::LFirmwareUpdateCompletedNotificationData>::DynamicCast(entries.back().data);
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->GetSuccess());
}

TEST_F(EngineWorkerTest, FailedResultIsReadOnceWhenReset)
{
    engine->uploadResult = E_FAIL;
    ASSERT_EQ(engine->StartUpdate(), S_OK);
    ASSERT_EQ(engine->WaitForUpdate(10000), S_OK);
    EXPECT_EQ(engine->GetDeviceState(), Engine::DeviceStateCannotUpdate);
    // Reading with true hands out the failure once and sets the result back to none; the second
    // read shows that.
    EXPECT_EQ(engine->GetUpdateResult(true), Engine::UpdateResultFailed);
    EXPECT_EQ(engine->GetUpdateResult(true), Engine::UpdateResultNone);
}

TEST_F(EngineWorkerTest, RunningUploadRefusesScansAndCanBeAborted)
{
    // Holds the upload inside the worker until the event is set, which makes the running state
    // certain for the checks below.
    engine->uploadGate = ZEK::ConstRCPtr<ZEK::LEvent>(new ZEK::LEvent());
    ASSERT_EQ(engine->StartUpdate(), S_OK);
    EXPECT_EQ(engine->GetDeviceState(), Engine::DeviceStateUpdating);
    // The reset applies only to a finished upload: the read with true leaves Running in place, as
    // the next read shows.
    EXPECT_EQ(engine->GetUpdateResult(true), Engine::UpdateResultRunning);
    EXPECT_EQ(engine->GetUpdateResult(false), Engine::UpdateResultRunning);
    EXPECT_EQ(engine->ScanForDevices(), E_FAIL);
    // A wait that runs out reports E_FAIL but does not stop the upload.
    EXPECT_EQ(engine->WaitForUpdate(10), E_FAIL);
    // Requested while the gate is still closed. With the gate opened first, the upload could
    // succeed before the request arrived.
    engine->AbortUpdate();
    engine->uploadGate->Set();
    ASSERT_EQ(engine->WaitForUpdate(10000), S_OK);
    EXPECT_EQ(engine->GetUpdateResult(false), Engine::UpdateResultAborted);
    EXPECT_EQ(engine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
}

TEST_F(EngineWorkerTest, StartUpdateThatCannotReachTheWorkerLeavesTheEngineUsable)
{
    // A task still occupies the worker: the trigger fails.
    engine->uploadGate = ZEK::ConstRCPtr<ZEK::LEvent>(new ZEK::LEvent());
    ASSERT_EQ(engine->StartUpdate(), S_OK);
    // Let the running upload pass the point where it marks itself running.
    while (engine->uploads.load() == 0) {
        std::this_thread::yield();
    }
    // The state is really Updating here, which would refuse the start by itself. Forcing it back
    // lets StartUpdate get as far as the trigger, the step meant to fail.
    engine->SetDeviceState(Engine::DeviceStateInUpdateMode, true);
    EXPECT_EQ(engine->StartUpdate(), E_FAIL);
    EXPECT_EQ(engine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
    EXPECT_NE(engine->GetUpdateResult(false), Engine::UpdateResultRunning);
    engine->uploadGate->Set();
    // The first upload still runs: let it end before the engine goes, so that
    // its last steps never run while the process exits.
    engine->StopWorker();
}

TEST(UpdateEngineInterface, ProgressAndListNotificationsCarryTheirData)
{
    RecorderScope scope;
    auto engine = MakeEngine();
    engine->OnUpdateProgress(2, 0.25, true, 42, true, ZEK::WString(u"Sending"));
    engine->OnFoundDeviceListChange();
    const auto& entries = scope.Drain();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, std::u16string(NID_FIRMWARE_UPDATE_PROGRESS));
    auto progress = ZEK::ConstRCPtr<ZEK::LFirmwareUpdateProgressNotificationData>::DynamicCast(entries[0].data);
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->GetKind(), 2);
    EXPECT_DOUBLE_EQ(progress->GetFraction(), 0.25);
    EXPECT_EQ(progress->GetSecondsRemaining(), 42);
    EXPECT_TRUE(progress->GetEstimateTimeRemaining());
    EXPECT_TRUE(progress->GetExtraFlag());
    EXPECT_TRUE(progress->GetStatusText() == u"Sending");
    EXPECT_EQ(entries[1].id, std::u16string(NID_FOUND_DEVICE_LIST_CHANGE));
    EXPECT_FALSE(entries[1].data);
}

// Nothing dispatches while an unattended update waits for the upload: the
// blocks' progress must not pile up in the queue, and what is delivered
// later keeps its order.
TEST(UpdateEngineInterface, QueuedProgressIsUpdatedInPlaceAndKeepsItsOrder)
{
    RecorderScope scope;
    auto engine = MakeEngine();
    const auto center = ZEK::LNotificationCenterManager::GetDefaultNotificationCenter();
    for (int block = 0; block < 1000; ++block) {
        // All of these share one queue entry that takes the newest values, so what remains is
        // block 999: 999 / 1000 = 0.999.
        engine->OnUpdateProgress(0, block / 1000.0, true, -1, false, ZEK::WString());
    }
    EXPECT_EQ(center->GetQueuedCount(), 1);
    engine->OnFoundDeviceListChange();
    // The list change now lies behind the first progress entry, so this one is queued anew instead
    // of changing the entry before it. The 0.75 that follows updates this new entry, which makes
    // three in all.
    engine->OnUpdateProgress(0, 0.5, true, -1, false, ZEK::WString());
    engine->OnUpdateProgress(0, 0.75, true, 7, false, ZEK::WString(u"Last"));
    EXPECT_EQ(center->GetQueuedCount(), 3);

    const auto& entries = scope.Drain();
    ASSERT_EQ(entries.size(), 3u);
    const std::u16string progressId(NID_FIRMWARE_UPDATE_PROGRESS);
    EXPECT_EQ(entries[0].id, progressId);
    EXPECT_EQ(entries[1].id, std::u16string(NID_FOUND_DEVICE_LIST_CHANGE));
    EXPECT_EQ(entries[2].id, progressId);
    auto first = ZEK::ConstRCPtr<ZEK::LFirmwareUpdateProgressNotificationData>::DynamicCast(entries[0].data);
    auto last = ZEK::ConstRCPtr<ZEK::LFirmwareUpdateProgressNotificationData>::DynamicCast(entries[2].data);
    ASSERT_TRUE(first && last);
    EXPECT_DOUBLE_EQ(first->GetFraction(), 0.999);
    EXPECT_DOUBLE_EQ(last->GetFraction(), 0.75);
    EXPECT_EQ(last->GetSecondsRemaining(), 7);
    EXPECT_TRUE(last->GetStatusText() == u"Last");
}

// What an upload that did not succeed leaves of the device's firmware, by how
// far it went and what the device confirmed: one rule for the window and the
// lines.
TEST(UpdateEngineInterface, TheFirmwareConditionFollowsTheStageAndTheConfirmedBlocks)
{
    using Stage = Engine::UploadStage;
    using Condition = Engine::FirmwareCondition;
    struct Case {
        Stage stage;
        Engine::UploadProgress progress;
        Condition condition;
    };
    // The pairs are acknowledged blocks and total. While sending, a total of 0 means the start was
    // not confirmed, whereas 0 of 7 means it was, so the firmware counts as incomplete before a
    // single block is acknowledged. All 7 of 7 still need the finish.
    const Case cases[] = {
        {Stage::Preparing, {0, 0}, Condition::Untouched}, {Stage::Sending, {0, 0}, Condition::StartNotConfirmed},
        {Stage::Sending, {0, 7}, Condition::Incomplete},  {Stage::Sending, {6, 7}, Condition::Incomplete},
        {Stage::Sending, {7, 7}, Condition::NotFinished}, {Stage::Finishing, {7, 7}, Condition::FinishNotConfirmed},
    };
    for (const Case& c : cases) {
        // Stage times 100 plus the acknowledged blocks. The sending rows 0 of 0 and 0 of 7 share a
        // number; their expected conditions tell them apart.
        SCOPED_TRACE(static_cast<int>(c.stage) * 100 + static_cast<int>(c.progress.acknowledged));
        EXPECT_EQ(Engine::GetFirmwareCondition(c.stage, c.progress), c.condition);
    }
}

TEST(UpdateEngineInterface, ExecuteRefusesUnknownParameters)
{
    auto engine = MakeEngine();
    // Three kinds of refusal: no parameter, a holder of another type, and a holder of the right
    // type whose value is not a known task.
    EXPECT_EQ(engine->Execute(nullptr), E_FAIL);
    EXPECT_EQ(engine->Execute(ZEK::ConstRCPtr<ZEK::LRefCountedObject>(new ZEK::LHolder<int>(1))), E_FAIL);
    EXPECT_EQ(engine->Execute(ZEK::ConstRCPtr<ZEK::LRefCountedObject>(
                  new ZEK::LHolder<Engine::ThreadWorkerTask>(static_cast<Engine::ThreadWorkerTask>(5)))),
              E_FAIL);
}

} // namespace
