// The settings file: where it lives, values by section and name, refused
// names, malformed values, whole-file replacement on every write, files and
// folders made for their owner only, and files that cannot be used left
// alone.
#include "Platform/Settings.h"

#include "Support/DebugCapture.h"
#include "Support/FileAccess.h"
#include "Support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ZEK::Platform::Settings {
namespace {

namespace fs = std::filesystem;

using Testing::ScopedVariable;

// Each test gets a fresh temporary folder and, in mPath, a settings path two folders deep in it.
// Neither folder exists until a test or a write makes it.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder of its own each time: a file left alone is reported once
        // per path and process.
        std::string pattern = (fs::temp_directory_path() / "zek-settings-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X in pattern itself, so mFolder may be taken
        // from it only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;
        mPath = (mFolder / "config" / "app" / "settings").string();
    }
    void TearDown() override { fs::remove_all(mFolder); }

    // A file that cannot be opened reads as empty text.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path mFolder;
    std::string mPath;
};

TEST_F(SettingsTest, TheFileLivesUnderTheConfigurationFolder)
{
    {
        // The slash at the end of the variable must not be doubled in the result.
        ScopedVariable config("XDG_CONFIG_HOME", "/x/config/");
        ScopedVariable home("HOME", "/home/u");
        EXPECT_EQ(GetSettingsPath("Updater"), "/x/config/Updater/settings");
    }
    // An unset variable and a relative one are treated alike: both fall back to .config under
    // HOME.
    for (const std::optional<std::string>& config : {std::optional<std::string>(), std::optional<std::string>("rel")}) {
        ScopedVariable variable("XDG_CONFIG_HOME", config);
        ScopedVariable home("HOME", "/home/u");
        EXPECT_EQ(GetSettingsPath("Updater"), "/home/u/.config/Updater/settings");
    }
    ScopedVariable config("XDG_CONFIG_HOME", "/x");
    // The configuration folder is valid here, so an empty result comes from the name alone.
    for (const char* bad : {"", ".", "..", "a/b", "a\nb", "a=b"}) {
        EXPECT_EQ(GetSettingsPath(bad), "") << bad;
    }
}

TEST_F(SettingsTest, ValuesRoundTripBySectionAndName)
{
    const std::vector<std::uint8_t> first = {0x00, 0x7F, 0x80, 0xFF};
    const std::vector<std::uint8_t> second = {1, 2, 3};
    EXPECT_FALSE(ReadBinary(mPath, "A", "WP"));
    ASSERT_TRUE(WriteBinary(mPath, "A", "WP", first));
    ASSERT_TRUE(WriteBinary(mPath, "B", "WP", second));
    // An empty value is stored as "Other=" and reads back as an empty vector, which differs from
    // the missing result of an unknown name.
    ASSERT_TRUE(WriteBinary(mPath, "A", "Other", {}));
    EXPECT_EQ(ReadBinary(mPath, "A", "WP"), first);
    EXPECT_EQ(ReadBinary(mPath, "B", "WP"), second);
    EXPECT_EQ(ReadBinary(mPath, "A", "Other"), std::vector<std::uint8_t>());
    EXPECT_FALSE(ReadBinary(mPath, "C", "WP"));
    // W is only the beginning of the stored name WP; names have to match whole.
    EXPECT_FALSE(ReadBinary(mPath, "A", "W"));
    // Replaced where it stands.
    ASSERT_TRUE(WriteBinary(mPath, "A", "WP", second));
    EXPECT_EQ(ReadBinary(mPath, "A", "WP"), second);
    // Bytes are two hex digits each, so {1, 2, 3} becomes 010203. Other stands under [A] although
    // [B] was already in the file when it was written.
    EXPECT_EQ(Read(mPath), "[A]\nWP=010203\nOther=\n[B]\nWP=010203\n");
    // The folders were made private.
    struct stat status{};
    ASSERT_EQ(::stat((mFolder / "config" / "app").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(SettingsTest, BadNamesAreRefusedAndMalformedValuesIgnored)
{
    for (const auto& [section, name] : {std::pair{"", "WP"}, std::pair{"A", ""}, std::pair{"A]", "WP"},
                                        std::pair{"A", "W=P"}, std::pair{"A\n[B", "WP"}, std::pair{"A", "W\tP"}}) {
        EXPECT_FALSE(WriteBinary(mPath, section, name, std::vector<std::uint8_t>{1})) << section << "/" << name;
    }
    EXPECT_FALSE(fs::exists(mPath));
    fs::create_directories(fs::path(mPath).parent_path());
    // 123 has an odd number of digits and zz is not hex, so both read as missing without spoiling
    // Good beside them. Lower-case digits count: 0a gives 0x0A.
    std::ofstream(mPath) << "[A]\nOdd=123\nBad=zz\nGood=0a\n";
    EXPECT_FALSE(ReadBinary(mPath, "A", "Odd"));
    EXPECT_FALSE(ReadBinary(mPath, "A", "Bad"));
    EXPECT_EQ(ReadBinary(mPath, "A", "Good"), std::vector<std::uint8_t>{0x0A});
}

TEST_F(SettingsTest, AWriteReplacesTheWholeFile)
{
    ASSERT_TRUE(WriteBinary(mPath, "A", "WP", std::vector<std::uint8_t>{1}));
    // A second name of the old file keeps its old content: the new content
    // went to a new file renamed into place, never into the old one.
    const std::string link = (mFolder / "old").string();
    // The hard link lies outside the folder of the settings file, so the listing below does not
    // see it.
    ASSERT_EQ(::link(mPath.c_str(), link.c_str()), 0);
    ASSERT_TRUE(WriteBinary(mPath, "A", "WP", std::vector<std::uint8_t>{2}));
    EXPECT_EQ(Read(link), "[A]\nWP=01\n");
    EXPECT_EQ(Read(mPath), "[A]\nWP=02\n");
    // No temporary file is left behind.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(mPath).parent_path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"settings"});
}

TEST_F(SettingsTest, NewFilesAndFoldersAreTheOwnersOnlyWhateverTheUmask)
{
    // A umask takes bits away from the mode given at creation. Under 0277 a plain 0700 would
    // shrink to 0500 and 0600 to 0400, so the exact modes expected below show that the mask does
    // not decide the result.
    for (const char* mask : {"0", "022", "0277"}) {
        SCOPED_TRACE(std::string("umask ") + mask);
        const fs::path config = mFolder / (std::string("config-") + mask);
        const std::string path = (config / "app" / "settings").string();
        {
            // The masks are octal text: base 8 turns "022" into 18. The umask belongs to the whole
            // process, so its scope holds just the write.
            Testing::ScopedUmask umask(static_cast<mode_t>(std::stoi(mask, nullptr, 8)));
            ASSERT_TRUE(WriteBinary(path, "A", "WP", std::vector<std::uint8_t>{1}));
        }
        for (const fs::path& made : {config, config / "app", fs::path(path)}) {
            struct stat status{};
            ASSERT_EQ(::stat(made.c_str(), &status), 0) << made;
            EXPECT_EQ(status.st_mode & 07777, S_ISDIR(status.st_mode) ? 0700u : 0600u) << made;
        }
    }
}

TEST_F(SettingsTest, AFileThatCannotBeUsedIsLeftAloneAndReportedOnce)
{
    for (const Testing::UnusableFile& c : Testing::UnusableFiles("[A]\nWP=01\n[Other]\nKept=02\n", 1024 * 1024)) {
        SCOPED_TRACE(c.what);
        const fs::path folder = mFolder / c.what;
        fs::create_directories(folder);
        const std::string path = (folder / "settings").string();
        c.make(path);
        // Taken once the file is unusable and before the first call, so the comparison at the end
        // covers the read as well as the writes.
        const std::vector<std::string> before = Testing::FolderSnapshot(folder);

        ZEK::Test::StderrCapture capture;
        {
            Testing::FilePermissionsBind bound;
            EXPECT_FALSE(ReadBinary(path, "A", "WP"));
            EXPECT_FALSE(WriteBinary(path, "A", "WP", std::vector<std::uint8_t>{2}));
            EXPECT_FALSE(WriteBinary(path, "B", "WP", std::vector<std::uint8_t>{3}));
        }
        const std::string message = capture.Text();
        // Three calls were refused, but the whole captured text has to equal one line, so a second
        // report would fail here.
        EXPECT_EQ(message, path + ": the settings file " + c.problem +
                               "; it is left as it is, and this run's settings are not stored in it\n");

        EXPECT_EQ(Testing::FolderSnapshot(folder), before);
    }
}

} // namespace
} // namespace ZEK::Platform::Settings
