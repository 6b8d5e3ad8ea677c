/*
 * Checks how the engine judges a chosen firmware file: whether it is usable, which version it
 * carries and whether a device needs it. The file handling under test is in the engine's base
 * class; FakeEngine only supplies the devices that a scan finds. Files are made in a folder of the
 * test's own, handed to the engine by path, and the resulting state, version and notifications are
 * read back. Table-driven tests take a fresh engine for each case, since state, path and version
 * stay in the engine between calls.
 */
#include "FakeEngine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <utility>

namespace {

using Engine = LUpdateEngineInterface;

// A scratch folder holding image files, removed afterwards.
class FirmwareFileTest : public ::testing::Test {
protected:
    // The process id and test name keep test processes that run side by side out of each other's
    // folders.
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("engine_file_" + std::to_string(::getpid()) + "_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // With 0 bytes the file is created empty, ready to be resized. The stream closes on return, so
    // the content is on file before the caller uses the path.
    ZEK::WString MakeFile(const std::string& name, std::size_t bytes = 48)
    {
        std::ofstream out(folder / name, std::ios::binary);
        for (std::size_t i = 0; i < bytes; ++i) {
            out.put('x');
        }
        return Path(name);
    }
    // Only joins the names, so it also serves for files that do not exist.
    ZEK::WString Path(const std::string& name) const { return ZEK::WString((folder / name).string().c_str()); }

    // The text is independent of the four numbers; tests that compare only numbers pass a dummy
    // such as "x".
    static Engine::FirmwareVersion Version(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                                           const char16_t* text)
    {
        Engine::FirmwareVersion v;
        v.Major = a;
        v.Minor = b;
        v.Third = c;
        v.Fourth = d;
        v.Text = text;
        return v;
    }

    std::filesystem::path folder;
    ZEK::RCPtr<FakeEngine> engine{new FakeEngine()};
};

// The name here would read as 2.0.7, but SetFirmwareFile does not take the version from it: the
// parts are 5, 3, 0, 0 and the text is "00.53".
TEST_F(FirmwareFileTest, ExistingFileAlwaysCarriesTheBuiltInVersion)
{
    ASSERT_EQ(engine->SetFirmwareFile(MakeFile("FW_V2_07.bin")), S_OK);
    EXPECT_EQ(engine->GetFirmwareFileState(), Engine::FileStateFoundVersionKnown);
    ZEK::WString text;
    EXPECT_EQ(engine->GetFirmwareFileVersionText(text), S_OK);
    EXPECT_TRUE(text == u"00.53");
    Engine::FirmwareVersion v;
    EXPECT_EQ(engine->GetFirmwareFileVersion(v), S_OK);
    EXPECT_EQ(v.Major, 5u);
    EXPECT_EQ(v.Minor, 3u);
    EXPECT_EQ(v.Third, 0u);
    EXPECT_EQ(v.Fourth, 0u);
}

// Opens the pipe for writing once, which lets a reader blocked in its open go on.
void ReleasePipeReader(const std::filesystem::path& pipe)
{
    // O_NONBLOCK makes the open fail at once when nobody is reading, instead of blocking this
    // thread too. When a reader is waiting, the open succeeds and the close then gives it end of
    // file.
    const int descriptor = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (descriptor >= 0) {
        ::close(descriptor);
    }
}

// A refused file gives E_FAIL, a reason in words and the invalid state, yet its path stays stored.
TEST_F(FirmwareFileTest, UnusablePathsAreInvalidButKept)
{
    MakeFile("empty.bin", 0);
    // Sparse files: one byte more than the blocks address, and just that much.
    std::filesystem::resize_file(MakeFile("huge.bin", 0).ToNarrow().GetString(), (std::uintmax_t{1} << 32) + 1);
    // Exactly 4294967296 bytes, the largest size accepted; huge.bin is one byte above it. Resizing
    // leaves a hole, so neither file needs that much disk space where sparse files are supported.
    std::filesystem::resize_file(MakeFile("largest.bin", 0).ToNarrow().GetString(), std::uintmax_t{1} << 32);
    const std::filesystem::path pipe = folder / "pipe.bin";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        ZEK::WString path;
        const char* problem;
    };
    // The name of 300 characters exceeds the usual limit of 255 for one name, and the path of 5001
    // exceeds Linux's 4096 for a whole path.
    const Case cases[] = {
        {Path("missing.bin"), "it does not exist"},
        {ZEK::WString(folder.string().c_str()), "it is a folder"},
        {Path("empty.bin"), "it is empty"},
        {Path("huge.bin"), "it is too large: the device takes at most 4 GiB (4294967296 bytes)"},
        // Neither may be opened: a pipe waits for a writer, a device may never end.
        {Path("pipe.bin"), "it is not a regular file"},
        {ZEK::WString(u"/dev/zero"), "it is not a regular file"},
        // Too long for the system: a name, and a whole path.
        {Path(std::string(300, 'n').c_str()), "its path is longer than the system allows"},
        {ZEK::WString(("/" + std::string(5000, 'p')).c_str()), "its path is longer than the system allows"},
        {ZEK::WString(), "no file is named"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.ToNarrow().GetString());
        // A fresh engine, so the invalid state cannot be left over from the case before.
        auto fresh = ZEK::RCPtr<FakeEngine>(new FakeEngine());
        // Runs on its own thread so that a blocked open shows up as a timeout instead of hanging
        // the test. The lambda refers to locals of this loop, which is sound because get() below
        // waits for it to end.
        auto chosen = std::async(std::launch::async, [&] {
            const ZEKRESULT result = fresh->SetFirmwareFile(c.path);
            return std::make_pair(result, Engine::GetFirmwareImageProblem(c.path));
        });
        // After a timeout the failure is noted, but the thread must still finish. Both calls in it
        // could open the pipe, and one release frees only a reader waiting at that moment, so it
        // is repeated every 100 ms.
        if (chosen.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "choosing the file blocked";
            while (chosen.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
                ReleasePipeReader(pipe);
            }
        }
        const auto [result, problem] = chosen.get();
        EXPECT_EQ(result, E_FAIL);
        EXPECT_STREQ(problem.ToNarrow().GetString(), c.problem);
        EXPECT_EQ(fresh->GetFirmwareFileState(), Engine::FileStateInvalid);
        ZEK::WString stored;
        // The result is not checked, since the getter reports failure in the invalid state
        // although it fills in the path.
        fresh->GetFirmwareFilePath(stored);
        EXPECT_TRUE(stored == c.path);
    }
    // A link to an image is the image.
    std::filesystem::create_symlink(folder / "image.bin", folder / "link.bin");
    // The link was made before its target, which is allowed; the target only has to exist by the
    // time the engine looks.
    MakeFile("image.bin");
    EXPECT_EQ(engine->SetFirmwareFile(Path("link.bin")), S_OK);
    EXPECT_STREQ(Engine::GetFirmwareImageProblem(Path("link.bin")).ToNarrow().GetString(), "");
    EXPECT_EQ(engine->SetFirmwareFile(Path("largest.bin")), S_OK);
}

// The second call leaves the state as it was, so nothing more is posted.
TEST_F(FirmwareFileTest, ChoosingTheSameFileTwicePostsOneChange)
{
    RecorderScope scope;
    const ZEK::WString path = MakeFile("image.bin");
    engine->SetFirmwareFile(path);
    engine->SetFirmwareFile(path);
    // Refers to the recorder's own list, so scope must outlive it.
    const auto& entries = scope.Drain();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].id, std::u16string(NID_FIRMWARE_FILE_STATE_CHANGE));
    auto data = ZEK::ConstRCPtr<ZEK::LFirmwareFileStateChangeNotificationData>::DynamicCast(entries[0].data);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->GetNewState(), Engine::FileStateFoundVersionKnown);
    EXPECT_EQ(data->GetOldState(), Engine::FileStateNoFileDefined);
}

// The version is stored even when the file is refused: the numbers can be read back while the
// calls return E_FAIL and the text reads "N/A". A usable file given to the same engine afterwards
// clears the invalid state.
TEST_F(FirmwareFileTest, FileWithVersionStoresTheGivenVersion)
{
    EXPECT_EQ(engine->SetFirmwareFileWithVersion(ZEK::WString(), Version(1, 2, 3, 4, u"1.2.3")), E_FAIL);
    EXPECT_EQ(engine->GetFirmwareFileState(), Engine::FileStateInvalid);
    ZEK::WString text;
    EXPECT_EQ(engine->GetFirmwareFileVersionText(text), E_FAIL);
    EXPECT_TRUE(text == u"N/A");
    Engine::FirmwareVersion v;
    EXPECT_EQ(engine->GetFirmwareFileVersion(v), E_FAIL);
    EXPECT_EQ(v.Major, 1u); // the stored parts are copied in every state
    EXPECT_EQ(v.Fourth, 4u);
    ZEK::WString path;
    EXPECT_EQ(engine->GetFirmwareFilePath(path), E_FAIL);

    EXPECT_EQ(engine->SetFirmwareFileWithVersion(MakeFile("a.bin"), Version(1, 2, 3, 4, u"1.2.3")), S_OK);
    EXPECT_EQ(engine->GetFirmwareFileVersionText(text), S_OK);
    EXPECT_TRUE(text == u"1.2.3");
}

// The digits before the underscore are the major part, and the two after it are one part each:
// V12_34 gives 12, 3, 4. The marker matches in either case. One digit after the underscore or
// three before it is refused.
TEST_F(FirmwareFileTest, VersionFromFileName)
{
    struct Case {
        const char* name;
        bool parsed;
        std::uint32_t major, minor, third;
        const char16_t* text;
    };
    const Case cases[] = {
        {"FW_V1_23.bin", true, 1, 2, 3, u"1.2.3"},    {"FW_V12_34.bin", true, 12, 3, 4, u"12.3.4"},
        {"fw_v2_05.bin", true, 2, 0, 5, u"2.0.5"},    {"FW_V1_2.bin", false, 7, 7, 7, u"7.7.7"},
        {"FW_V123_45.bin", false, 7, 7, 7, u"7.7.7"}, {"FW_X1_23.bin", false, 7, 7, 7, u"7.7.7"},
        {"FW_V", false, 7, 7, 7, u"7.7.7"},           {"FW_V1_2", false, 7, 7, 7, u"7.7.7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = ZEK::RCPtr<FakeEngine>(new FakeEngine());
        // The folder part holds a marker of its own; only the file name counts.
        const ZEK::WString path = ZEK::WString(u"/images/X_V9_99/") + ZEK::WString(c.name);
        // The result is ignored because the file need not exist: path and version are stored
        // anyway. The 7s show that a failed parse leaves the old version untouched.
        fresh->SetFirmwareFileWithVersion(path, Version(7, 7, 7, 7, u"7.7.7"));
        EXPECT_EQ(fresh->ParseVersionFromFileName(), c.parsed);
        Engine::FirmwareVersion v;
        fresh->GetFirmwareFileVersion(v);
        EXPECT_EQ(v.Major, c.major);
        EXPECT_EQ(v.Minor, c.minor);
        EXPECT_EQ(v.Third, c.third);
        EXPECT_TRUE(v.Text == c.text);
    }
    auto empty = ZEK::RCPtr<FakeEngine>(new FakeEngine());
    // With no path set there is nothing to parse.
    EXPECT_FALSE(empty->ParseVersionFromFileName());
}

TEST_F(FirmwareFileTest, UpdateNeededComparesPartsInOrder)
{
    struct Case {
        std::uint32_t device[4];
        std::uint32_t file[4];
        bool needed;
    };
    const Case cases[] = {
        {{0, 53, 0, 0}, {0, 53, 0, 0}, false},        {{5, 3, 0, 0}, {5, 4, 0, 0}, true},
        {{6, 0, 0, 0}, {5, 9, 9, 9}, false},          {{0, 0, 0, 0}, {0, 0, 0, 1}, true},
        {{1, 0, 0, 0}, {0x80000000u, 0, 0, 0}, true},
    };
    const ZEK::WString path = MakeFile("image.bin");
    for (const Case& c : cases) {
        auto fresh = ZEK::RCPtr<FakeEngine>(new FakeEngine());
        ZEK::Array<Engine::DeviceDefinition> definitions;
        definitions.Add(Engine::DeviceDefinition());
        fresh->SetDeviceDefinitions(definitions);
        FakeEngine::Device d;
        std::copy(std::begin(c.device), std::end(c.device), d.version);
        // The fake takes over this list when it scans, so it must be filled first. A lone device
        // is selected by the scan itself, hence no SelectDevice here.
        fresh->present = {d};
        fresh->ScanForDevices();
        fresh->SetFirmwareFileWithVersion(path, Version(c.file[0], c.file[1], c.file[2], c.file[3], u"x"));
        EXPECT_EQ(fresh->IsUpdateNeeded(), c.needed);
    }
}

TEST_F(FirmwareFileTest, UpdateNeededRequiresAKnownFileAndASelectedDevice)
{
    ZEK::Array<Engine::DeviceDefinition> definitions;
    definitions.Add(Engine::DeviceDefinition());
    engine->SetDeviceDefinitions(definitions);
    engine->present = {FakeEngine::Device(), FakeEngine::Device()};
    engine->ScanForDevices();
    engine->SetFirmwareFileWithVersion(MakeFile("image.bin"), Version(9, 9, 9, 9, u"x"));
    EXPECT_FALSE(engine->IsUpdateNeeded()); // two devices, none selected
    engine->SelectDevice(1);
    EXPECT_TRUE(engine->IsUpdateNeeded());
    // Device 1 is still selected and the version is the same; only the file's state has changed.
    engine->SetFirmwareFileWithVersion(Path("missing.bin"), Version(9, 9, 9, 9, u"x"));
    EXPECT_FALSE(engine->IsUpdateNeeded());
}

} // namespace
