// Runs the updater executable against the simulated device, the way an
// installer would: the exit codes of the unattended options and an unattended
// update whose received image equals the file.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the program with the simulator configured by `device` and returns its
// exit code (-1 when it did not exit normally).
int RunUpdater(const std::string& device, const std::vector<std::string>& arguments)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("UPDATER_SIMULATED_DEVICE", device.c_str(), 1);
        std::vector<char*> argv;
        std::string program = UPDATER_PROGRAM;
        argv.push_back(program.data());
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        // Keep the test's output readable: the program's report is not checked.
        std::freopen("/dev/null", "w", stdout);
        ::execv(UPDATER_PROGRAM, argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::vector<char> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class UpdaterProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFolder = fs::temp_directory_path() / ("updater-program-" + std::to_string(::getpid()));
        fs::create_directories(mFolder);
        mImage = mFolder / "image.bin";
        // 1000 bytes: not a multiple of the 16-byte block, so the last block is filled.
        std::ofstream out(mImage, std::ios::binary);
        for (int i = 0; i < 1000; ++i)
            out.put(static_cast<char>((i * 7 + 3) & 0xFF));
    }
    void TearDown() override { fs::remove_all(mFolder); }

    std::string FileOption() const { return "-ABSOLUTE_FIRMWARE_FILE_PATH=" + mImage.string(); }

    fs::path mFolder;
    fs::path mImage;
};

TEST_F(UpdaterProgram, ReturnsTheDeviceStateAsExitCode)
{
    struct Case {
        const char* device;
        int exitCode;
    };
    const Case cases[] = {
        {"mode=absent", 1},
        {"mode=update", 3},
        {"mode=normal;version=5.3", 4},
        {"mode=normal;version=5.2", 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunUpdater(c.device, {"-RETURN_UPDATE_MODE_STATUS", FileOption()}), c.exitCode) << c.device;
}

TEST_F(UpdaterProgram, SilentUpdateDeliversTheImageByteForByte)
{
    const fs::path received = mFolder / "received.bin";
    ASSERT_EQ(RunUpdater("mode=update;image-out=" + received.string(), {"-SILENT", FileOption()}), 0);

    const std::vector<char> sent = ReadAll(mImage);
    std::vector<char> got = ReadAll(received);
    ASSERT_EQ(got.size(), 1008u); // whole 16-byte blocks
    for (std::size_t i = sent.size(); i < got.size(); ++i)
        EXPECT_EQ(got[i], 0) << "fill byte " << i;
    got.resize(sent.size());
    EXPECT_EQ(got, sent);
}

TEST_F(UpdaterProgram, SilentUpdateThatDoesNotHappenEndsWithCodeSix)
{
    // The device stays in normal mode, or vanishes in the middle of the upload.
    EXPECT_EQ(RunUpdater("mode=normal;version=5.2", {"-SILENT", FileOption()}), 6);
    EXPECT_EQ(RunUpdater("mode=update;fault=vanish@3", {"-SILENT", FileOption()}), 6);
}

TEST_F(UpdaterProgram, NothingToDoWhenTheDeviceIsUpToDate)
{
    EXPECT_EQ(RunUpdater("mode=normal;version=5.3", {"-SILENT_IF_UPDATE_NOT_NEEDED", FileOption()}), 0);
}

} // namespace
