#include "EngineTestSupport.h"

#include "Support/Eventually.h"
#include "Support/SharedMapping.h"

#include "Platform/TerminationSignals.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace EngineTest {
namespace {

using ZEK::WString;
using Engine = LUpdateEngineInterface;

class Upload : public EngineFixture {
protected:
    // A device in its boot loader, found, with an image of the given bytes.
    void Prepare(const std::string& settings, const std::vector<std::uint8_t>& image,
                 const std::string& name = "image.bin")
    {
        UseDevice(settings);
        MakeScannedEngine();
        ASSERT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
        mImagePath = WriteImage(image, name);
        ASSERT_EQ(mEngine->SetFirmwareFile(WString(mImagePath.c_str())), S_OK);
    }

    // Prepare with a device that, after the finish, is away for the rescan's
    // first probe and back, with version 6.2, for its second.
    void PrepareLateRestart()
    {
        const auto restarted = Step("restart-after-finish-on");
        Prepare("mode=update;new-version=6.2;" + restarted.Setting(), Pattern(48));
        mEngine->mBeforeProbeAfterUpdate = [restarted](int probe) {
            if (probe == 2) {
                restarted.Take();
            }
        };
    }

    // Runs the upload on the worker and waits until the worker reported its
    // end (the rescan after a successful upload included).
    void Run()
    {
        ASSERT_EQ(mEngine->StartUpdate(), S_OK);
        ASSERT_TRUE(mEngine->WaitForCompletion(mSucceeded));
        EXPECT_EQ(mEngine->WaitForUpdate(60000), S_OK);
    }

    // A 64-byte image that changed during the upload: every block went out,
    // and the device is not told to take them.
    void ExpectNotFinishedForAChangedImage()
    {
        const auto counters = mDevice->GetCounters();
        EXPECT_EQ(counters.blocks, 4u);
        EXPECT_EQ(counters.finishes, 0u);
        EXPECT_FALSE(mSucceeded);
        EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultFailed);
        EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateCannotUpdate);
        EXPECT_EQ(Reason(), Engine::CannotUpdateFileAccessFailure);
        EXPECT_EQ(mEngine->GetUpdateFailure().ToNarrow().GetString(),
                  std::string("the firmware image file changed during the upload"));
    }

    std::int32_t Reason()
    {
        std::int32_t reason = -1;
        mEngine->GetCannotUpdateReason(reason);
        return reason;
    }

    std::string mImagePath;
    bool mSucceeded = false;
};

// Once the device confirmed the finish, a signal waits only for the device to
// be found again: its line no longer says that the upload runs.
TEST_F(Upload, OnceTheFinishIsConfirmedTheHeldWorkIsTheSearchForTheDevice)
{
    PrepareLateRestart();
    const std::function<void(int)> restart = mEngine->mBeforeProbeAfterUpdate;
    std::vector<std::string> named;
    mEngine->mBeforeProbeAfterUpdate = [&](int probe) {
        named.push_back(ZEK::Platform::GetDeferredWork());
        restart(probe);
    };
    Run();
    EXPECT_TRUE(mSucceeded);
    EXPECT_EQ(named,
              (std::vector<std::string>{"the search for the updated device", "the search for the updated device"}));
    EXPECT_EQ(ZEK::Platform::GetDeferredWork(), "");
}

struct LayoutCase {
    std::size_t size;
    std::vector<double> progress;
};

TEST_F(Upload, SendsTheImageInPaddedBlocksWithProgress)
{
    const LayoutCase cases[] = {
        {40, {0.0, 1.0 / 3, 2.0 / 3}}, // 16, 16 and 8 bytes, the last padded
        {32, {0.0, 0.5}},              // two full blocks
        {64, {0.0, 0.25, 0.5, 0.75}},  // no 1.0 from the upload itself
        {1, {0.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const auto image = Pattern(c.size);
        Prepare("mode=update", image);
        Run();
        auto expected = image;
        expected.resize((c.size + 15) / 16 * 16, 0);
        EXPECT_EQ(mDevice->ReceivedImage(), expected);
        const auto counters = mDevice->GetCounters();
        EXPECT_EQ(counters.blocks, (c.size + 15) / 16);
        EXPECT_EQ(counters.refusals, 0u);
        EXPECT_EQ(counters.finishes, 1u);
        const auto progress = mEngine->Progress();
        ASSERT_EQ(progress.size(), c.progress.size());
        for (std::size_t i = 0; i < progress.size(); ++i) {
            EXPECT_DOUBLE_EQ(progress[i], c.progress[i]);
        }
        // The device restarted into its firmware and answers over MIDI again.
        EXPECT_TRUE(mSucceeded);
        EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultSucceeded);
        EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateNotInUpdateMode);
        TearDown();
        SetUp();
    }
}

TEST_F(Upload, BlockNumbersWrapAfterSixtyFourBlocks)
{
    // The device refuses a block whose number or offset is wrong.
    const auto image = Pattern(66 * 16 + 5);
    Prepare("mode=update", image);
    Run();
    EXPECT_EQ(mDevice->GetCounters().blocks, 67u);
    EXPECT_EQ(mDevice->GetCounters().refusals, 0u);
    auto expected = image;
    expected.resize(67 * 16, 0);
    EXPECT_EQ(mDevice->ReceivedImage(), expected);
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultSucceeded);
}

TEST_F(Upload, TheNewVersionIsReadAfterTheRestart)
{
    // The engine probes again until it finds the device.
    PrepareLateRestart();
    Run();
    EXPECT_GE(mEngine->mProbesAfterUpdate.load(), 2);
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultSucceeded);
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateNotInUpdateMode);
    WString text;
    ASSERT_EQ(mEngine->GetDeviceVersionText(text), S_OK);
    EXPECT_STREQ(text.ToNarrow().GetString(), "00.62");
}

TEST_F(Upload, WaitingForTheUpdateWaitsForTheRescanAfterIt)
{
    // The result is final a probe and a pause before the worker has found
    // the device again.
    PrepareLateRestart();
    ASSERT_EQ(mEngine->StartUpdate(), S_OK);
    ASSERT_TRUE(
        ZEK::Test::Eventually([this] { return mEngine->GetUpdateResult(false) == Engine::UpdateResultSucceeded; }));
    EXPECT_EQ(mEngine->WaitForUpdate(60000), S_OK);
    // Nothing of the task is left running: the rescan has set the final state.
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateNotInUpdateMode);
    WString text;
    ASSERT_EQ(mEngine->GetDeviceVersionText(text), S_OK);
    EXPECT_STREQ(text.ToNarrow().GetString(), "00.62");
    ASSERT_TRUE(mEngine->WaitForCompletion(mSucceeded));
    EXPECT_TRUE(mSucceeded);
}

TEST_F(Upload, ADeviceThatNeverComesBackCannotBeUpdated)
{
    Prepare("mode=update;restart-after-finish=600000", Pattern(20));
    Run();
    // The image went out; the device stayed away for all ten probes.
    EXPECT_EQ(mDevice->GetCounters().finishes, 1u);
    EXPECT_EQ(mEngine->mProbesAfterUpdate.load(), 10);
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultSucceeded);
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateCannotUpdate);
    EXPECT_EQ(Reason(), Engine::CannotUpdateDeviceAccessFailure);
}

// The simulated device's backend with the engine's reports tapped: every
// time-out the engine hands to the HID layer recorded beside the command of
// the report it belongs to, a hook called as each command has gone out, and
// the reply to one command lost on its way back.
class ReportTap final : public ZEK::Platform::DeviceBackend {
public:
    struct Exchange {
        std::uint8_t command;
        int writeTimeoutMs;
        int readTimeoutMs;
    };

    explicit ReportTap(std::shared_ptr<ZEK::Platform::DeviceBackend> inner) : mInner(std::move(inner)) {}

    // Called on the worker once a command has gone out, with the command and
    // how many of it went out so far (this one included).
    std::function<void(std::uint8_t command, int count)> afterCommand;
    // The device's reply to this command is read, then lost: the engine's
    // read times out.
    std::optional<std::uint8_t> loseReplyTo;

    std::vector<Exchange> Exchanges()
    {
        std::lock_guard lock(mMutex);
        return mExchanges;
    }

    bool IsHidAvailable() override { return mInner->IsHidAvailable(); }
    ZEKRESULT EnumerateUsbDevices(std::vector<ZEK::Platform::UsbInterfaceInfo>& devices) override
    {
        return mInner->EnumerateUsbDevices(devices);
    }
    ZEKRESULT EnumerateHidInterfaces(std::vector<ZEK::Platform::UsbInterfaceInfo>& interfaces) override
    {
        return mInner->EnumerateHidInterfaces(interfaces);
    }
    std::unique_ptr<ZEK::Platform::HidDevice> OpenHidDevice(const std::string& path,
                                                            ZEK::Platform::HidOpenFailure& why) override
    {
        auto device = mInner->OpenHidDevice(path, why);
        if (!device) {
            return nullptr;
        }
        return std::make_unique<Device>(*this, std::move(device));
    }
    std::vector<ZEK::Platform::MidiDeviceInfo> ListMidiInputDevices() override
    {
        return mInner->ListMidiInputDevices();
    }
    std::vector<ZEK::Platform::MidiDeviceInfo> ListMidiOutputDevices() override
    {
        return mInner->ListMidiOutputDevices();
    }
    std::unique_ptr<ZEK::Platform::MidiInputPort> OpenMidiInput(const ZEK::Platform::MidiDeviceInfo& device,
                                                                ZEK::Platform::MidiCaptureCallback callback) override
    {
        return mInner->OpenMidiInput(device, std::move(callback));
    }
    std::unique_ptr<ZEK::Platform::MidiOutputPort> OpenMidiOutput(const ZEK::Platform::MidiDeviceInfo& device) override
    {
        return mInner->OpenMidiOutput(device);
    }

private:
    class Device final : public ZEK::Platform::HidDevice {
    public:
        Device(ReportTap& owner, std::unique_ptr<ZEK::Platform::HidDevice> inner)
            : mOwner(owner), mInner(std::move(inner))
        {
        }
        ZEKRESULT WriteOutputReport(std::span<const std::uint8_t, ZEK::Platform::kHidOutputReportSize> report,
                                    int timeoutMs) override
        {
            // Report id 0, then the packet: "U", "O", the command.
            const std::uint8_t command = report[3];
            int count = 0;
            {
                std::lock_guard lock(mOwner.mMutex);
                mOwner.mExchanges.push_back({command, timeoutMs, -1});
                count = static_cast<int>(std::count_if(mOwner.mExchanges.begin(), mOwner.mExchanges.end(),
                                                       [command](const Exchange& e) { return e.command == command; }));
            }
            const ZEKRESULT written = mInner->WriteOutputReport(report, timeoutMs);
            if (mOwner.afterCommand) {
                mOwner.afterCommand(command, count);
            }
            return written;
        }
        ZEKRESULT ReadInputReport(std::span<std::uint8_t, ZEK::Platform::kHidInputReportSize> report,
                                  int timeoutMs) override
        {
            std::optional<std::uint8_t> command;
            {
                std::lock_guard lock(mOwner.mMutex);
                if (!mOwner.mExchanges.empty()) {
                    mOwner.mExchanges.back().readTimeoutMs = timeoutMs;
                    command = mOwner.mExchanges.back().command;
                }
            }
            const ZEKRESULT read = mInner->ReadInputReport(report, timeoutMs);
            if (SUCCEEDED(read) && command && command == mOwner.loseReplyTo) {
                return ZEK::Platform::kResultTimedOut;
            }
            return read;
        }

    private:
        ReportTap& mOwner;
        const std::unique_ptr<ZEK::Platform::HidDevice> mInner;
    };

    const std::shared_ptr<ZEK::Platform::DeviceBackend> mInner;
    std::mutex mMutex;
    std::vector<Exchange> mExchanges;
};

TEST_F(Upload, EachCommandWaitsForItsReplyAsLongAsItsOwnTimeOut)
{
    UseDevice("mode=update");
    const auto recorder = std::make_shared<ReportTap>(ZEK::Platform::GetDeviceBackend());
    ZEK::Platform::SetDeviceBackend(recorder);
    MakeScannedEngine();
    ASSERT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
    mImagePath = WriteImage(Pattern(40));
    ASSERT_EQ(mEngine->SetFirmwareFile(WString(mImagePath.c_str())), S_OK);
    Run();
    ASSERT_TRUE(mSucceeded);

    // The probe's query, then the upload: query, start, three blocks, query, finish.
    const std::uint8_t query = 0xC4, start = 0xC1, block = 0xC2, finish = 0xC3;
    const ReportTap::Exchange expected[] = {
        {query, 10000, 10000}, {query, 10000, 10000}, {start, 10000, 10000}, {block, 2000, 2000},
        {block, 2000, 2000},   {block, 2000, 2000},   {query, 10000, 10000}, {finish, 2000, 2000},
    };
    const auto exchanges = recorder->Exchanges();
    ASSERT_EQ(exchanges.size(), std::size(expected));
    for (std::size_t i = 0; i < exchanges.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(exchanges[i].command, expected[i].command);
        EXPECT_EQ(exchanges[i].writeTimeoutMs, expected[i].writeTimeoutMs);
        EXPECT_EQ(exchanges[i].readTimeoutMs, expected[i].readTimeoutMs);
    }
}

struct FaultCase {
    const char* settings;
    std::uint32_t blocksAccepted;
    // What the failure text says (100 bytes make 7 blocks).
    const char* failure;
    // The same in kinds, and what it leaves of the device's firmware.
    Engine::UploadFault fault;
    Engine::FirmwareCondition firmware;
};

TEST_F(Upload, EveryReplyFaultEndsInTheFailurePath)
{
    using Kind = Engine::UploadFault::Kind;
    using Step = Engine::UploadFault::Step;
    const FaultCase cases[] = {
        {"mode=update;fault=timeout@2",
         2,
         "block 3 of 7: no reply from the device within 2000 ms",
         {Kind::NoReply, Step::Block, 3, 7, 2000},
         Engine::FirmwareCondition::Incomplete},
        {"mode=update;fault=garble@1",
         1,
         "block 2 of 7: the reply is garbled",
         {Kind::GarbledReply, Step::Block, 2, 7, 2000},
         Engine::FirmwareCondition::Incomplete},
        {"mode=update;fault=vanish@3",
         3,
         "block 4 of 7: the device is gone",
         {Kind::DeviceGone, Step::Block, 4, 7, 2000},
         Engine::FirmwareCondition::Incomplete},
        // Refused, the start took nothing: the firmware is as it was.
        {"mode=update;fault=nak-start",
         0,
         "the device refused to start the upload, so it took nothing and its firmware is untouched",
         {Kind::StartRefused, Step::Start},
         Engine::FirmwareCondition::Untouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        Prepare(c.settings, Pattern(100));
        Run();
        const auto counters = mDevice->GetCounters();
        EXPECT_EQ(counters.blocks, c.blocksAccepted);
        EXPECT_EQ(counters.finishes, 0u);
        EXPECT_FALSE(mSucceeded);
        EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultFailed);
        EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateCannotUpdate);
        EXPECT_EQ(Reason(), Engine::CannotUpdateDeviceAccessFailure);
        EXPECT_EQ(mEngine->GetUpdateFailure().ToNarrow().GetString(), std::string(c.failure));
        const Engine::UploadOutcome outcome = mEngine->GetUploadOutcome();
        EXPECT_EQ(outcome.result, Engine::UpdateResultFailed);
        EXPECT_EQ(outcome.fault, c.fault);
        EXPECT_EQ(outcome.failure.ToNarrow().GetString(), std::string(c.failure));
        EXPECT_EQ(outcome.firmware, c.firmware);
        EXPECT_EQ(outcome.progress, (Engine::UploadProgress{c.blocksAccepted, c.blocksAccepted > 0 ? 7u : 0u}));
        // The failed result is reported once.
        EXPECT_EQ(mEngine->GetUpdateResult(true), Engine::UpdateResultFailed);
        EXPECT_EQ(mEngine->GetUpdateResult(true), Engine::UpdateResultNone);
        TearDown();
        SetUp();
    }
}

TEST_F(Upload, AbortBetweenBlocksSendsNoFinish)
{
    Prepare("mode=update", Pattern(160));
    mEngine->mAbortAfterBlock = 2;
    Run();
    const auto counters = mDevice->GetCounters();
    EXPECT_EQ(counters.blocks, 3u);
    EXPECT_EQ(counters.finishes, 0u);
    EXPECT_FALSE(mSucceeded);
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultAborted);
    EXPECT_EQ(mEngine->GetUpdateFailure().ToNarrow().GetString(), std::string("the upload was aborted"));
    // The boot loader still runs, and a rescan still finds it there.
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
    EXPECT_EQ(mEngine->RescanSelectedDevice(), S_OK);
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
}

struct StopCase {
    const char* what;
    // The stop is asked for as this command goes out for the count-th time
    // in the upload; whether the device's reply to it is then lost.
    std::uint8_t command;
    int count;
    bool replyLost;
    std::uint32_t starts;
    std::uint32_t finishes;
    Engine::UploadStage stage;
    std::int32_t result;
    std::int32_t state;
    // The failure text; empty for an update that was made.
    const char* failure;
    Engine::FirmwareCondition firmware;
};

TEST_F(Upload, AStopEndsTheUploadOnlyUntilTheFinishIsSent)
{
    constexpr std::uint8_t query = 0xC4, finish = 0xC3;
    using Stage = Engine::UploadStage;
    const StopCase cases[] = {
        // The image was read whole, then the boot loader asked.
        {"while the boot loader is asked before the start", query, 1, false, 0, 0, Stage::Preparing,
         Engine::UpdateResultAborted, Engine::DeviceStateInUpdateMode,
         "the upload was aborted before the device was told to start; the device got nothing, so its firmware is "
         "untouched",
         Engine::FirmwareCondition::Untouched},
        {"while the boot loader is asked after the last block", query, 2, false, 1, 0, Stage::Sending,
         Engine::UpdateResultAborted, Engine::DeviceStateInUpdateMode, "the upload was aborted",
         Engine::FirmwareCondition::NotFinished},
        // The device restarts into its new firmware.
        {"while the finish is answered", finish, 1, false, 1, 1, Stage::Finishing, Engine::UpdateResultSucceeded,
         Engine::DeviceStateNotInUpdateMode, "", Engine::FirmwareCondition::Updated},
        {"while the finish is answered, and the answer is lost", finish, 1, true, 1, 1, Stage::Finishing,
         Engine::UpdateResultFailed, Engine::DeviceStateCannotUpdate,
         "finish command: no reply from the device within 2000 ms", Engine::FirmwareCondition::FinishNotConfirmed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare("mode=update", Pattern(64));
        const auto tap = std::make_shared<ReportTap>(ZEK::Platform::GetDeviceBackend());
        ZEK::Platform::SetDeviceBackend(tap);
        tap->afterCommand = [this, &c](std::uint8_t command, int count) {
            if (command == c.command && count == c.count) {
                EXPECT_EQ(mEngine->AbortUpdate(), S_OK);
            }
        };
        if (c.replyLost) {
            tap->loseReplyTo = c.command;
        }
        Run();
        const auto counters = mDevice->GetCounters();
        EXPECT_EQ(counters.starts, c.starts);
        EXPECT_EQ(counters.blocks, 4u * c.starts);
        EXPECT_EQ(counters.finishes, c.finishes);
        EXPECT_EQ(mEngine->GetUploadStage(), c.stage);
        EXPECT_EQ(mEngine->GetImageBytesRead(), 64u);
        const std::uint32_t blocks = 4 * c.starts;
        EXPECT_EQ(mEngine->GetUploadProgress(), (Engine::UploadProgress{blocks, blocks}));
        EXPECT_EQ(mSucceeded, c.result == Engine::UpdateResultSucceeded);
        EXPECT_EQ(mEngine->GetUpdateResult(false), c.result);
        EXPECT_EQ(mEngine->GetDeviceState(), c.state);
        EXPECT_EQ(mEngine->GetUpdateFailure().ToNarrow().GetString(), std::string(c.failure));
        EXPECT_EQ(mEngine->GetUploadOutcome().firmware, c.firmware);
        // A stop that stopped nothing does not linger to make later probes
        // of the boot loader give up.
        EXPECT_FALSE(mEngine->IsAbortRequested());
        if (c.finishes > 0) {
            EXPECT_EQ(mDevice->ReceivedImage(), Pattern(64));
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Upload, AMissingImageFileFailsTheUploadInsteadOfTheProcess)
{
    // A line break in the name stays on the failure's one line.
    Prepare("mode=update", Pattern(64), "fw\nimage.bin");
    std::filesystem::remove(mImagePath);
    Run();
    EXPECT_EQ(mDevice->GetCounters().starts, 0u);
    EXPECT_EQ(mDevice->GetCounters().blocks, 0u);
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultFailed);
    EXPECT_EQ(mEngine->GetUpdateFailure().ToNarrow().GetString(),
              "the firmware image \"" + (mFolder / "fw\\x0Aimage.bin").string() +
                  "\" cannot be read: it does not exist; nothing was sent to the device");
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateCannotUpdate);
    // The file failed, not the device: nobody is sent to replug it.
    EXPECT_EQ(Reason(), Engine::CannotUpdateFileAccessFailure);
}

struct ChangedImageCase {
    const char* name;
    // Changes the chosen image before the upload starts.
    void (*before)(const std::filesystem::path& image);
    // Cuts the image to this many bytes once two blocks went out; -1: never.
    int cutAfterTwoBlocks;
    std::uint32_t blocksAccepted;
    // What the failure says is wrong with the file.
    const char* problem;
};

TEST_F(Upload, AnImageChangedSinceItWasChosenFailsLikeAnUnreadableOne)
{
    const ChangedImageCase cases[] = {
        {"emptied", [](const std::filesystem::path& image) { std::filesystem::resize_file(image, 0); }, -1, 0,
         "it is empty; nothing was sent to the device"},
        {"replaced by a pipe",
         [](const std::filesystem::path& image) {
             std::filesystem::remove(image);
             ASSERT_EQ(::mkfifo(image.c_str(), 0600), 0);
         },
         -1, 0, "it is not a regular file; nothing was sent to the device"},
        // Blocks went out: the line says how many the device got.
        {"shortened during the upload", nullptr, 20, 2, "it could not be read to its end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare("mode=update", Pattern(64));
        if (c.before) {
            c.before(mImagePath);
        }
        if (c.cutAfterTwoBlocks >= 0) {
            const std::string path = mImagePath;
            const auto size = static_cast<std::uintmax_t>(c.cutAfterTwoBlocks);
            mEngine->mAfterProgress = [path, size](std::size_t count) {
                if (count == 2) {
                    std::filesystem::resize_file(path, size);
                }
            };
        }
        Run();
        // A reader blocked in the pipe's open lets a writer in: one that gets
        // in shows the fault and lets the worker go.
        if (std::filesystem::is_fifo(mImagePath)) {
            const int descriptor = ::open(mImagePath.c_str(), O_WRONLY | O_NONBLOCK);
            EXPECT_LT(descriptor, 0) << "the upload opened the pipe";
            if (descriptor >= 0) {
                ::close(descriptor);
            }
        }
        const auto counters = mDevice->GetCounters();
        EXPECT_EQ(counters.blocks, c.blocksAccepted);
        EXPECT_EQ(counters.finishes, 0u);
        // The boot loader is not even started for an image found unusable at once.
        EXPECT_EQ(counters.starts, c.blocksAccepted == 0 ? 0u : 1u);
        EXPECT_FALSE(mSucceeded);
        EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultFailed);
        EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateCannotUpdate);
        EXPECT_EQ(Reason(), Engine::CannotUpdateFileAccessFailure);
        EXPECT_EQ(mEngine->GetUpdateFailure().ToNarrow().GetString(),
                  "the firmware image \"" + mImagePath + "\" cannot be read: " + c.problem);
        TearDown();
        SetUp();
    }
}

struct RewrittenImageCase {
    const char* name;
    // Changes the image at path while the upload runs.
    void (*change)(const std::filesystem::path& path);
};

TEST_F(Upload, AnImageRewrittenDuringTheUploadIsNotFinished)
{
    const RewrittenImageCase cases[] = {
        {"written over in place, its size kept",
         [](const std::filesystem::path& path) {
             std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
             file.seekp(48);
             file.write("sixteen new byte", 16);
         }},
        {"replaced by a copy of itself",
         [](const std::filesystem::path& path) {
             const std::filesystem::path copy = path.string() + ".new";
             std::filesystem::copy_file(path, copy);
             std::filesystem::rename(copy, path);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare("mode=update", Pattern(64));
        // An old write time: a write in place within the clock's same tick
        // still shows as a change.
        std::filesystem::last_write_time(mImagePath,
                                         std::filesystem::last_write_time(mImagePath) - std::chrono::hours(24));
        const std::string path = mImagePath;
        const auto change = c.change;
        mEngine->mAfterProgress = [path, change](std::size_t count) {
            if (count == 2) {
                change(path);
            }
        };
        Run();
        ExpectNotFinishedForAChangedImage();
        TearDown();
        SetUp();
    }
}

TEST_F(Upload, AnImageWrittenThroughASharedMappingDuringTheUploadIsNotFinished)
{
    if (!ZEK::Testing::SharedMapping::Available()) {
        GTEST_SKIP() << ZEK::Testing::SharedMapping::kFolder << " is not tmpfs here";
    }
    Prepare("mode=update", Pattern(64));
    ZEK::Testing::SharedMapping image("upload-test-" + std::to_string(::getpid()) + ".bin", Pattern(64));
    ASSERT_TRUE(image.IsMapped());
    ASSERT_EQ(mEngine->SetFirmwareFile(WString(image.Path().c_str())), S_OK);
    // The third block's bytes change once two blocks went out; the file's
    // status does not show it.
    std::atomic<bool> unseen{false};
    mEngine->mAfterProgress = [&image, &unseen](std::size_t count) {
        if (count == 2) {
            unseen = image.WriteUnseen(32, 16, 0xA5);
        }
    };
    Run();
    ASSERT_TRUE(unseen) << "the write through the mapping changed the file's status";
    ExpectNotFinishedForAChangedImage();
}

TEST_F(Upload, AnImageGrownPastWhatTheBlocksAddressIsNotSent)
{
    Prepare("mode=update", Pattern(64));
    // Sparse: no disk space is taken.
    std::filesystem::resize_file(mImagePath, (std::uintmax_t{1} << 32) + 16);
    Run();
    const auto counters = mDevice->GetCounters();
    EXPECT_EQ(counters.starts, 0u);
    EXPECT_EQ(counters.blocks, 0u);
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultFailed);
    EXPECT_EQ(mEngine->GetUpdateFailure().ToNarrow().GetString(),
              std::string("the firmware image is too large: the device takes at most 4 GiB (4294967296 bytes)"));
    EXPECT_EQ(Reason(), Engine::CannotUpdateFileAccessFailure);
}

TEST_F(Upload, ABootLoaderAnotherProgramHoldsIsNotTalkedToUntilItLetsGo)
{
    // Another program (another instance, another user's) has the boot
    // loader's node open: from the scan on, or from the start of the upload.
    for (const bool fromTheScan : {true, false}) {
        SCOPED_TRACE(fromTheScan ? "held from the scan on" : "held as the upload starts");
        const std::string node = (mFolder / "hidraw").string();
        const int other = ::open(node.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(other, 0);
        const auto hold = [other] { ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0); };
        if (fromTheScan) {
            hold();
            UseDevice("mode=update;node=" + node);
            MakeScannedEngine();
            // Found, in use: not offered as a device in its boot loader.
            EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateCannotUpdate);
            EXPECT_EQ(Reason(), Engine::CannotUpdateDeviceAccessFailure);
            const Engine::DeviceAccessProblem problem = mEngine->GetDeviceAccessProblem();
            EXPECT_EQ(problem.kind, Engine::DeviceAccessProblem::Kind::NodeInUse);
            EXPECT_EQ(problem.where, node);
            EXPECT_EQ(mEngine->StartUpdate(), E_FAIL);
        } else {
            Prepare("mode=update;node=" + node, Pattern(64));
            hold();
            Run();
            EXPECT_FALSE(mSucceeded);
            EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultFailed);
            EXPECT_EQ(mEngine->GetUpdateFailure().ToNarrow().GetString(),
                      std::string("the device's boot loader (its HID interface) is in use by another program, which "
                                  "may be updating it; nothing was sent to the device"));
            EXPECT_EQ(mEngine->GetUploadOutcome().firmware, Engine::FirmwareCondition::Untouched);
            EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateCannotUpdate);
            EXPECT_EQ(mEngine->GetDeviceAccessProblem().kind, Engine::DeviceAccessProblem::Kind::NodeInUse);
        }
        const auto counters = mDevice->GetCounters();
        EXPECT_EQ(counters.queries, fromTheScan ? 0u : 1u);
        EXPECT_EQ(counters.starts, 0u);
        EXPECT_EQ(counters.blocks, 0u);

        // Once it lets go, the device is found in its boot loader and updated.
        ::close(other);
        ASSERT_EQ(mEngine->RescanSelectedDevice(), S_OK);
        ASSERT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
        if (fromTheScan) {
            mImagePath = WriteImage(Pattern(64));
            ASSERT_EQ(mEngine->SetFirmwareFile(WString(mImagePath.c_str())), S_OK);
        }
        Run();
        EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultSucceeded);
        EXPECT_EQ(mDevice->ReceivedImage(), Pattern(64));
        TearDown();
        SetUp();
    }
}

TEST_F(Upload, ADeviceInNormalModeIsNotUpdated)
{
    UseDevice("mode=normal");
    MakeScannedEngine();
    const auto path = WriteImage(Pattern(16));
    ASSERT_EQ(mEngine->SetFirmwareFile(WString(path.c_str())), S_OK);
    EXPECT_EQ(mEngine->StartUpdate(), E_FAIL);
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateNotInUpdateMode);
}

} // namespace
} // namespace EngineTest
