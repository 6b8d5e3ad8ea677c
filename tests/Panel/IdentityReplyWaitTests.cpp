// How long the updater executable waits for the identity reply of a device
// in normal mode: the program's own second, or the number of milliseconds
// UPDATER_IDENTITY_REPLY_MS gives, as the tests' runs get it. The simulated
// device's reply is held back by its latency, past the program's own wait.
#include <gtest/gtest.h>

#include "Support/UpdaterRun.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class IdentityReplyWait : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFolder = fs::temp_directory_path() / ("identity-reply-wait-" + std::to_string(::getpid()));
        fs::create_directories(mFolder);
        ZEK::Testing::WriteTestImage(mFolder / "image.bin");
    }
    void TearDown() override { fs::remove_all(mFolder); }

    // A -RETURN_UPDATE_MODE_STATUS run against an older device in normal
    // mode whose reply takes latencyMs, with the environment given, in a
    // folder of its own (name): runs started together do not meet.
    std::unique_ptr<ZEK::Testing::UpdaterRun> Start(const std::string& name, int latencyMs,
                                                    const std::vector<std::string>& environment) const
    {
        return std::make_unique<ZEK::Testing::UpdaterRun>(
            mFolder / name, "run", "mode=normal;version=5.2;latency=" + std::to_string(latencyMs),
            std::vector<std::string>{"-RETURN_UPDATE_MODE_STATUS",
                                     "-ABSOLUTE_FIRMWARE_FILE_PATH=" + (mFolder / "image.bin").string()},
            false, std::string(), environment);
    }

    fs::path mFolder;
};

TEST_F(IdentityReplyWait, AReplyLaterThanTheProgramsOwnSecondCountsOnlyWhenTheWaitIsLengthened)
{
    struct Case {
        const char* name;
        int latencyMs;
        std::vector<std::string> environment;
        // 5: found in normal mode, update needed; 8: found, and it did not
        // answer within the wait.
        int exitCode;
    };
    const Case cases[] = {
        // The tests' runs, and a run given a wait of its own: the reply that
        // comes after a second and a half is waited for (each wait is long
        // enough that only a fault runs it out).
        {"the runner's wait", 1500, {}, 5},
        {"a wait set for the run", 1500, {"UPDATER_IDENTITY_REPLY_MS=20000"}, 5},
        // A person's run keeps its second: the reply comes far too late.
        {"the program's own wait", 10000, {"UPDATER_IDENTITY_REPLY_MS"}, 8},
    };
    std::vector<std::unique_ptr<ZEK::Testing::UpdaterRun>> runs;
    for (const Case& c : cases) {
        runs.push_back(Start(c.name, c.latencyMs, c.environment));
    }
    for (std::size_t k = 0; k < runs.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        EXPECT_EQ(runs[k]->WaitForExit(std::chrono::minutes(1)), cases[k].exitCode) << runs[k]->ErrorOutput();
        EXPECT_EQ(runs[k]->ErrorOutput().find("UPDATER_IDENTITY_REPLY_MS"), std::string::npos)
            << runs[k]->ErrorOutput();
    }
}

TEST_F(IdentityReplyWait, ABadValueIsNamedOnceAndTheProgramsOwnSecondIsUsed)
{
    // Read as the upload's no-progress limit is read: digits alone.
    const std::string values[] = {"", "0", "60001", "4294967297", "2000ms", " 500", "+500"};
    // A reply ten seconds late: a wait taken from a bad value that is too
    // long would see it.
    std::vector<std::unique_ptr<ZEK::Testing::UpdaterRun>> runs;
    for (std::size_t k = 0; k < std::size(values); ++k) {
        runs.push_back(Start("run-" + std::to_string(k), 10000, {"UPDATER_IDENTITY_REPLY_MS=" + values[k]}));
    }
    for (std::size_t k = 0; k < runs.size(); ++k) {
        SCOPED_TRACE(values[k]);
        const int code = runs[k]->WaitForExit(std::chrono::minutes(1));
        const std::string error = runs[k]->ErrorOutput();
        EXPECT_EQ(code, 8) << error;
        const std::string line =
            "UPDATER_IDENTITY_REPLY_MS=" + values[k] + ": not a number of milliseconds from 1 to 60000; 1000 is used\n";
        const std::size_t at = error.find(line);
        EXPECT_NE(at, std::string::npos) << error;
        EXPECT_EQ(error.find(line, at + 1), std::string::npos) << error;
    }
}

} // namespace
