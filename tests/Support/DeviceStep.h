// A step of the simulated device that a test takes when it chooses, instead
// of one on the simulator's clock: the simulator's setting names a file
// (switch-to-update-on, restart-after-finish-on, slow-until, hold-until), and
// creating the file takes the step. The device follows the next time it is
// used; it removes the file of a switch or a restart as it takes it, so Take
// takes such a step again.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace ZEK::Testing {

class DeviceStep {
public:
    // key: the simulator's key; file: a path in the test's own folder that
    // does not exist yet.
    DeviceStep(std::string key, std::filesystem::path file) : mKey(std::move(key)), mFile(std::move(file)) {}

    // "key=file", one entry of the simulator's settings.
    std::string Setting() const { return mKey + "=" + mFile.string(); }

    void Take() const
    {
        // The device may already have taken the step and removed the file.
        std::ofstream file(mFile);
        file.close();
        EXPECT_FALSE(file.fail()) << "the step " << Setting() << " could not be taken";
    }

private:
    std::string mKey;
    std::filesystem::path mFile;
};

} // namespace ZEK::Testing
