#include "EngineTestSupport.h"

#include "Support/Eventually.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace EngineTest {
namespace {

using ZEK::WString;
using Engine = LUpdateEngineInterface;

class Upload : public EngineFixture {
protected:
    // A device in its boot loader, found, with an image of the given bytes.
    void Prepare(const std::string& settings, const std::vector<std::uint8_t>& image)
    {
        UseDevice(settings);
        MakeScannedEngine();
        ASSERT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
        mImagePath = WriteImage(image);
        ASSERT_EQ(mEngine->SetFirmwareFile(WString(mImagePath.c_str())), S_OK);
    }

    // Runs the upload on the worker and waits until the worker reported its
    // end (the rescan after a successful upload included).
    void Run()
    {
        ASSERT_EQ(mEngine->StartUpdate(), S_OK);
        ASSERT_TRUE(mEngine->WaitForCompletion(mSucceeded));
        EXPECT_EQ(mEngine->WaitForUpdate(60000), S_OK);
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

struct LayoutCase {
    std::size_t size;
    std::vector<double> progress;
};

TEST_F(Upload, SendsTheImageInPaddedBlocksWithProgress)
{
    const LayoutCase cases[] = {
        {40, {0.0, 1.0 / 3, 2.0 / 3}},  // 16, 16 and 8 bytes, the last padded
        {32, {0.0, 0.5}},               // two full blocks
        {64, {0.0, 0.25, 0.5, 0.75}},   // no 1.0 from the upload itself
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
        for (std::size_t i = 0; i < progress.size(); ++i)
            EXPECT_DOUBLE_EQ(progress[i], c.progress[i]);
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
    Prepare("mode=update;new-version=6.2;restart-after-finish=1500", Pattern(48));
    Run();
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultSucceeded);
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateNotInUpdateMode);
    WString text;
    ASSERT_EQ(mEngine->GetDeviceVersionText(text), S_OK);
    EXPECT_STREQ(text.ToNarrow().GetString(), "00.62");
}

TEST_F(Upload, WaitingForTheUpdateWaitsForTheRescanAfterIt)
{
    // The device restarts 1.5 s after the finish: the result is final well
    // before the worker has found the device again.
    Prepare("mode=update;new-version=6.2;restart-after-finish=1500", Pattern(48));
    ASSERT_EQ(mEngine->StartUpdate(), S_OK);
    ASSERT_TRUE(ZEK::Test::Eventually(
        [this] { return mEngine->GetUpdateResult(false) == Engine::UpdateResultSucceeded; }));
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
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultSucceeded);
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateCannotUpdate);
    EXPECT_EQ(Reason(), Engine::CannotUpdateDeviceAccessFailure);
}

struct FaultCase {
    const char* settings;
    std::uint32_t blocksAccepted;
};

TEST_F(Upload, EveryReplyFaultEndsInTheFailurePath)
{
    const FaultCase cases[] = {
        {"mode=update;fault=timeout@2", 2},
        {"mode=update;fault=garble@1", 1},
        {"mode=update;fault=vanish@3", 3},
        {"mode=update;fault=nak-start", 0},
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
    // The boot loader still runs, and a rescan still finds it there.
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
    EXPECT_EQ(mEngine->RescanSelectedDevice(), S_OK);
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateInUpdateMode);
}

TEST_F(Upload, AMissingImageFileFailsTheUploadInsteadOfTheProcess)
{
    Prepare("mode=update", Pattern(64));
    std::filesystem::remove(mImagePath);
    Run();
    EXPECT_EQ(mDevice->GetCounters().blocks, 0u);
    EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultFailed);
    EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateCannotUpdate);
    EXPECT_EQ(Reason(), Engine::CannotUpdateDeviceAccessFailure);
}

struct ChangedImageCase {
    const char* name;
    // Changes the chosen image before the upload starts.
    void (*before)(const std::filesystem::path& image);
    // Cuts the image to this many bytes once two blocks went out; -1: never.
    int cutAfterTwoBlocks;
    std::uint32_t blocksAccepted;
};

TEST_F(Upload, AnImageChangedSinceItWasChosenFailsLikeAnUnreadableOne)
{
    const ChangedImageCase cases[] = {
        {"emptied", [](const std::filesystem::path& image) { std::filesystem::resize_file(image, 0); }, -1, 0},
        {"replaced by a pipe",
         [](const std::filesystem::path& image) {
             std::filesystem::remove(image);
             ASSERT_EQ(::mkfifo(image.c_str(), 0600), 0);
         },
         -1, 0},
        {"shortened during the upload", nullptr, 20, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare("mode=update", Pattern(64));
        if (c.before)
            c.before(mImagePath);
        if (c.cutAfterTwoBlocks >= 0) {
            const std::string path = mImagePath;
            const auto size = static_cast<std::uintmax_t>(c.cutAfterTwoBlocks);
            mEngine->mAfterProgress = [path, size](std::size_t count) {
                if (count == 2)
                    std::filesystem::resize_file(path, size);
            };
        }
        Run();
        // A reader blocked in the pipe's open lets a writer in: one that gets
        // in shows the fault and lets the worker go.
        if (std::filesystem::is_fifo(mImagePath)) {
            const int descriptor = ::open(mImagePath.c_str(), O_WRONLY | O_NONBLOCK);
            EXPECT_LT(descriptor, 0) << "the upload opened the pipe";
            if (descriptor >= 0)
                ::close(descriptor);
        }
        const auto counters = mDevice->GetCounters();
        EXPECT_EQ(counters.blocks, c.blocksAccepted);
        EXPECT_EQ(counters.finishes, 0u);
        // The boot loader is not even started for an image found unusable at once.
        EXPECT_EQ(counters.starts, c.blocksAccepted == 0 ? 0u : 1u);
        EXPECT_FALSE(mSucceeded);
        EXPECT_EQ(mEngine->GetUpdateResult(false), Engine::UpdateResultFailed);
        EXPECT_EQ(mEngine->GetDeviceState(), Engine::DeviceStateCannotUpdate);
        EXPECT_EQ(Reason(), Engine::CannotUpdateDeviceAccessFailure);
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
