// A test fixture with a fresh folder of its own under the system's temporary
// folder, removed with everything in it after each test.
#pragma once

#include "Support/TextFile.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace ZEK::Testing {

class TempFolderTest : public ::testing::Test {
protected:
    // The folder is named <prefix>-XXXXXX, which tells whose it is when one
    // is left behind.
    explicit TempFolderTest(std::string prefix) : mPrefix(std::move(prefix)) {}

    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (mPrefix + "-XXXXXX")).string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        mRoot = pattern;
    }
    void TearDown() override
    {
        if (!mRoot.empty()) {
            std::filesystem::remove_all(mRoot);
        }
    }

    // A path below the folder.
    std::string Path(const std::string& relative) const { return (mRoot / relative).string(); }

    static std::string ReadAll(const std::string& path) { return ReadTextFile(path); }
    static void WriteAll(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string ReadText(const std::string& relative) const { return ReadAll(Path(relative)); }
    void WriteText(const std::string& relative, const std::string& text) const { WriteAll(Path(relative), text); }

    std::filesystem::path mRoot;

private:
    std::string mPrefix;
};

} // namespace ZEK::Testing
