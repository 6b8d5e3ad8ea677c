// How long the updater executable waits for the identity reply of a device
// in normal mode: the program's own second, or the number of milliseconds
// UPDATER_IDENTITY_REPLY_MS gives, as the tests' runs get it. The simulated
// device's reply is held back by its latency, past the program's own wait.
#include <gtest/gtest.h>

#include "Support/UpdaterRun.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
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

    // The exit code of a -RETURN_UPDATE_MODE_STATUS run against an older
    // device in normal mode whose reply takes latencyMs, with the
    // environment given; its standard error in error.
    int ReturnStatus(int latencyMs, const std::vector<std::string>& environment, std::string& error) const
    {
        ZEK::Testing::UpdaterRun run(
            mFolder, "run", "mode=normal;version=5.2;latency=" + std::to_string(latencyMs),
            {"-RETURN_UPDATE_MODE_STATUS", "-ABSOLUTE_FIRMWARE_FILE_PATH=" + (mFolder / "image.bin").string()}, false,
            {}, environment);
        const int code = run.WaitForExit(std::chrono::minutes(1));
        error = run.ErrorOutput();
        return code;
    }

    fs::path mFolder;
};

TEST_F(IdentityReplyWait, AReplyLaterThanTheProgramsOwnSecondCountsOnlyWhenTheWaitIsLengthened)
{
    struct Case {
        const char* name;
        int latencyMs;
        std::vector<std::string> environment;
        // 5: found in normal mode, update needed; 1: not found.
        int exitCode;
    };
    const Case cases[] = {
        // The tests' runs: the reply that comes after a second and a half is
        // waited for.
        {"the runner's wait", 1500, {}, 5},
        {"a wait set for the run", 1500, {"UPDATER_IDENTITY_REPLY_MS=5000"}, 5},
        // A person's run keeps its second: the reply comes far too late.
        {"the program's own wait", 10000, {"UPDATER_IDENTITY_REPLY_MS"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(ReturnStatus(c.latencyMs, c.environment, error), c.exitCode) << error;
        EXPECT_EQ(error.find("UPDATER_IDENTITY_REPLY_MS"), std::string::npos) << error;
    }
}

TEST_F(IdentityReplyWait, ABadValueIsNamedOnceAndTheProgramsOwnSecondIsUsed)
{
    // A reply ten seconds late: a wait taken from a bad value that is too
    // long would see it.
    for (const std::string value : {"", "0", "60001", "4294967297", "2000ms"}) {
        SCOPED_TRACE(value);
        std::string error;
        EXPECT_EQ(ReturnStatus(10000, {"UPDATER_IDENTITY_REPLY_MS=" + value}, error), 1) << error;
        const std::string line =
            "UPDATER_IDENTITY_REPLY_MS=" + value + ": not a number of milliseconds from 1 to 60000; 1000 is used\n";
        const std::size_t at = error.find(line);
        EXPECT_NE(at, std::string::npos) << error;
        EXPECT_EQ(error.find(line, at + 1), std::string::npos) << error;
    }
}

} // namespace
