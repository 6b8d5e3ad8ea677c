/*
 * Exercises the loaders that turn a path into bytes: a path beginning with "::" names a resource
 * embedded in the program, and other paths name files on disk. The tests climb from the naming
 * rule through the raw resource lookup to the two loaders, one filling a vector and one filling a
 * global memory block kept in a holder. Files and pipes are made under the fixture's temporary
 * folder, while resource content is compared with what the program embeds. Beyond the happy path,
 * the checks pin down what is left in the caller's vector or holder when a load fails.
 */
#include "ZEKFramework/Utilities/FileOrResource.h"

#include "Platform/ResourceMemory.h"

#include <gtest/gtest.h>

#include "Support/TempFolderTest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;
using namespace ZEK;

namespace {

// This test program embeds application.dsc as ZEKJSON APPLICATION_DSC,
// bytes.bin (the bytes 0 to 255) as GDIPLUS SPLASH_PNG and an empty file as
// ZEKJSON EMPTY_DSC.
const std::string kDescription = "{\"application\":\"Test\",\"skins\":[]}\n";

// Builds the content expected from the embedded splash resource.
std::vector<std::uint8_t> AllBytes()
{
    std::vector<std::uint8_t> bytes(256);
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would not
    // end.
    for (int i = 0; i < 256; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    }
    return bytes;
}

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Copies the block's content out between one lock and one unlock, so the lock count is the same
// afterwards; the tests that check for a leftover lock depend on this. The handle must not be null
// and size must match the block, since size alone bounds the copy.
std::vector<std::uint8_t> BlockBytes(const GlobalMemoryHolder& holder)
{
    const auto* data = static_cast<const std::uint8_t*>(Platform::GlobalLock(holder.handle));
    std::vector<std::uint8_t> bytes(data, data + holder.size);
    Platform::GlobalUnlock(holder.handle);
    return bytes;
}

// Resets the holder after the free so that no stale handle or size remains in it. It is also
// called after refused loads, when the handle is null.
void FreeBlock(GlobalMemoryHolder& holder)
{
    Platform::GlobalFree(holder.handle);
    holder = {};
}

class FileOrResourceTest : public ZEK::Testing::TempFolderTest {
protected:
    FileOrResourceTest() : TempFolderTest("zek-load") {}
    WString WriteFile(const std::string& name, const std::string& content) const
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a caller can load it. Writing to a name already in use replaces the
        // old content.
        std::ofstream((mRoot / name).string(), std::ios::binary) << content;
        return WString((mRoot / name).string().c_str());
    }
};

struct NameCase {
    const char16_t* path;
    const char16_t* name;
};

TEST(ResourceNameTest, NameIsUpperCasedWithDotsAndBlanksAsUnderscores)
{
    // In "::my skin.v2.png" the prefix goes, the blank and both dots each become an underscore and
    // the digit stays, which gives MY_SKIN_V2_PNG. The bare prefix leaves an empty name.
    const NameCase cases[] = {
        {u"::Splash.png", u"SPLASH_PNG"},
        {u"::SPLASH PNG", u"SPLASH_PNG"},
        {u"::Application.dsc", u"APPLICATION_DSC"},
        {u"::my skin.v2.png", u"MY_SKIN_V2_PNG"},
        {u"::", u""},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(GetResourceName(WString(c.path)), WString(c.name));
    }
}

TEST(ResourceDataTest, ResourceIsFoundInPlace)
{
    const void* data = nullptr;
    std::uint32_t size = 0;
    // This has to be an ASSERT, because the next check reads through the pointer it fills in.
    ASSERT_EQ(LoadResourceData(WString(u"APPLICATION_DSC"), WString(u"ZEKJSON"), data, size), 0);
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), kDescription);

    const void* again = nullptr;
    // Name and type are matched whatever their case, and the same address comes back because the
    // caller is given the resource's own bytes and not a fresh copy.
    ASSERT_EQ(LoadResourceData(WString(u"application_dsc"), WString(u"zekjson"), again, size), 0);
    EXPECT_EQ(again, data);
}

TEST(ResourceDataTest, MissingWrongTypeOrEmptyResourceFails)
{
    const void* data = nullptr;
    std::uint32_t size = 0;
    EXPECT_EQ(LoadResourceData(WString(u"APPLICATION_DSC"), WString(u"ZEKXML"), data, size), E_FAIL);
    EXPECT_EQ(LoadResourceData(WString(u"NONE"), WString(u"ZEKJSON"), data, size), E_FAIL);
    // This resource exists but has no bytes, which counts as a failure here, whereas an empty file
    // loads successfully.
    EXPECT_EQ(LoadResourceData(WString(u"EMPTY_DSC"), WString(u"ZEKJSON"), data, size), E_FAIL);
    EXPECT_EQ(LoadResourceData(WString(), WString(u"ZEKJSON"), data, size), E_FAIL);
}

TEST_F(FileOrResourceTest, ResourcePathsLoadTheResource)
{
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(LoadFileOrResource(WString(u"::Application.dsc"), WString(u"ZEKJSON"), bytes), 0);
    EXPECT_EQ(bytes, Bytes(kDescription));
    // The vector still holds the description from the load above, so equality with the 256 bytes
    // also shows that content is replaced, not appended.
    ASSERT_EQ(LoadFileOrResource(WString(u"::splash png"), WString(u"GDIPLUS"), bytes), 0);
    EXPECT_EQ(bytes, AllBytes());
}

TEST_F(FileOrResourceTest, FailuresLeaveNoContent)
{
    // The vector is filled again before each call; otherwise the emptiness check would pass even
    // if the loader had not touched it.
    std::vector<std::uint8_t> bytes{1, 2, 3};
    EXPECT_EQ(LoadFileOrResource(WString(u"::"), WString(u"ZEKJSON"), bytes), E_FAIL);
    EXPECT_TRUE(bytes.empty());
    bytes = {1};
    EXPECT_EQ(LoadFileOrResource(WString(u"::Empty.dsc"), WString(u"ZEKJSON"), bytes), E_FAIL);
    EXPECT_TRUE(bytes.empty());
    bytes = {1};
    EXPECT_EQ(LoadFileOrResource(WString(u"::Application.dsc"), WString(u"GDIPLUS"), bytes), E_FAIL);
    EXPECT_TRUE(bytes.empty());
    bytes = {1};
    EXPECT_EQ(LoadFileOrResource(WString((mRoot / "none.json").string().c_str()), WString(u"ZEKJSON"), bytes), E_FAIL);
    EXPECT_TRUE(bytes.empty());
    bytes = {1};
    // The path is the temporary folder itself: it exists, but it is not a regular file.
    EXPECT_EQ(LoadFileOrResource(WString(mRoot.string().c_str()), WString(u"ZEKJSON"), bytes), E_FAIL);
    EXPECT_TRUE(bytes.empty());
}

// A pipe or a device node named where a file belongs is refused at once, by
// both loaders: a pipe would hold the reader until a writer came, a device
// might never end.
TEST_F(FileOrResourceTest, OnlyARegularFileIsReadAndNothingWaits)
{
    const fs::path pipe = mRoot / "Corners.png";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const fs::path& path : {pipe, fs::path("/dev/zero")}) {
        SCOPED_TRACE(path.string());
        const WString name(path.string().c_str());
        // The loads run on a second thread so that a blocked open shows up as a timeout here
        // instead of hanging the test program.
        auto loaded = std::async(std::launch::async, [&] {
            std::vector<std::uint8_t> bytes{1};
            GlobalMemoryHolder holder;
            const ZEKRESULT whole = LoadFileOrResource(name, WString(u"GDIPLUS"), bytes);
            const ZEKRESULT block = LoadFileOrResourceToHGlobal(name, WString(u"GDIPLUS"), holder);
            return std::make_tuple(whole, bytes.empty(), block, holder.handle == nullptr);
        });
        // Reporting the failure and leaving would not be enough: the future made by std::async
        // waits for its thread when it is destroyed, so a blocked reader has to be released first.
        if (loaded.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the load waits";
            // A writer that comes and goes lets a reader blocked in its open go on.
            while (loaded.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
                // With O_NONBLOCK a write-only open of a pipe fails at once while nobody has it
                // open for reading, so this side cannot block either; the loop simply tries again.
                const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) {
                    ::close(writer);
                }
            }
        }
        EXPECT_EQ(loaded.get(), std::make_tuple(E_FAIL, true, E_FAIL, true));
    }
}

TEST_F(FileOrResourceTest, FilesLoadWhole)
{
    std::string content(5000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) {
        // Since 7 and 256 share no factor, the bytes run through all 256 values: index 36 gives
        // 252 and index 37 gives 259, stored as 3. Zero bytes and line ends are therefore among
        // them, and a load that stopped at or changed one would be noticed.
        content[i] = static_cast<char>(i * 7);
    }
    const WString path = WriteFile("skin.json", content);
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(LoadFileOrResource(path, WString(u"ZEKJSON"), bytes), 0);
    EXPECT_EQ(bytes, Bytes(content));

    // A backslash is part of a file name, not a separator.
    const WString backslashForm = WString((mRoot.string() + "\\skin.json").c_str());
    // Taken literally, this names a file beside the temporary folder, which does not exist.
    EXPECT_EQ(LoadFileOrResource(backslashForm, WString(u"ZEKJSON"), bytes), E_FAIL);
    const WString backslashName = WriteFile("sk\\in.json", "named");
    ASSERT_EQ(LoadFileOrResource(backslashName, WString(u"ZEKJSON"), bytes), 0);
    EXPECT_EQ(bytes, Bytes("named"));
}

TEST_F(FileOrResourceTest, EmptyFileLoadsAsEmptyContent)
{
    const WString path = WriteFile("empty.json", "");
    std::vector<std::uint8_t> bytes{9, 9};
    EXPECT_EQ(LoadFileOrResource(path, WString(u"ZEKJSON"), bytes), 0);
    EXPECT_TRUE(bytes.empty());

    GlobalMemoryHolder holder;
    // Even zero bytes get a real handle, so a caller can tell an empty file from a failed load,
    // which leaves the handle null.
    EXPECT_EQ(LoadFileOrResourceToHGlobal(path, WString(u"GDIPLUS"), holder), 0);
    EXPECT_NE(holder.handle, nullptr);
    EXPECT_EQ(holder.size, 0u);
    FreeBlock(holder);
}

TEST_F(FileOrResourceTest, GlobalBlockHoldsTheContentUnlocked)
{
    GlobalMemoryHolder holder;
    ASSERT_EQ(LoadFileOrResourceToHGlobal(WString(u"::Splash.png"), WString(u"GDIPLUS"), holder), 0);
    ASSERT_NE(holder.handle, nullptr);
    EXPECT_EQ(holder.size, 256u);
    EXPECT_EQ(Platform::GlobalSize(holder.handle), 256u);
    EXPECT_EQ(BlockBytes(holder), AllBytes());
    // Left unlocked: one lock and one unlock leave no lock behind.
    Platform::GlobalLock(holder.handle);
    // GlobalUnlock returns false when the count drops to zero. Had the loader kept a lock, the
    // count would go from 2 to 1 and the result would be true.
    EXPECT_FALSE(Platform::GlobalUnlock(holder.handle));

    // A second load replaces the block (the first one is freed).
    const WString path = WriteFile("image.png", "PNG bytes");
    ASSERT_EQ(LoadFileOrResourceToHGlobal(path, WString(u"GDIPLUS"), holder), 0);
    EXPECT_EQ(holder.size, 9u);
    EXPECT_EQ(BlockBytes(holder), Bytes("PNG bytes"));
    Platform::GlobalLock(holder.handle);
    EXPECT_FALSE(Platform::GlobalUnlock(holder.handle));

    // A failed load leaves no block behind.
    EXPECT_EQ(LoadFileOrResourceToHGlobal(WString(u"::None.png"), WString(u"GDIPLUS"), holder), E_FAIL);
    EXPECT_EQ(holder.handle, nullptr);
    EXPECT_EQ(holder.size, 0u);
}

// Content larger than the limit is refused without a block; up to it, it
// loads. The file is measured before anything is read, so a file that grew
// since its size was last looked at costs no more than the limit either.
TEST_F(FileOrResourceTest, ContentBeyondTheLimitIsRefused)
{
    const WString path = WriteFile("image.png", "PNG bytes");
    struct Case {
        const char16_t* path;
        std::uint64_t maxBytes;
        ZEKRESULT expected;
    };
    // The limit is inclusive: 9 bytes pass with a limit of 9 and fail with 8, and the 256-byte
    // resource passes with 256 and fails with 255. A null path stands for the file written above.
    const Case cases[] = {
        {nullptr, 9, S_OK},
        {nullptr, 8, E_FAIL},
        {u"::Splash.png", 256, S_OK},
        {u"::Splash.png", 255, E_FAIL},
    };
    for (const Case& c : cases) {
        const WString loaded = c.path ? WString(c.path) : path;
        SCOPED_TRACE(loaded.ToNarrow().GetString());
        SCOPED_TRACE(c.maxBytes);
        GlobalMemoryHolder holder;
        EXPECT_EQ(LoadFileOrResourceToHGlobal(loaded, WString(u"GDIPLUS"), holder, c.maxBytes), c.expected);
        EXPECT_EQ(holder.handle != nullptr, c.expected == S_OK);
        FreeBlock(holder);
    }
}

TEST_F(FileOrResourceTest, BlockThatCannotBeAllocatedIsAFailure)
{
    const WString path = WriteFile("image.png", "PNG bytes");
    GlobalMemoryHolder holder;
    // Gives the holder a block first, so that the failing load below has something to clear.
    ASSERT_EQ(LoadFileOrResourceToHGlobal(path, WString(u"GDIPLUS"), holder), 0);

    // From here until the restore below, allocations made through this hook fail. The results are
    // kept in variables so that the old function is back in place before anything is checked.
    const Platform::GlobalAllocFunction previous =
        Platform::SetGlobalAllocFunction([](std::size_t) -> Platform::GlobalHandle { return nullptr; });
    const ZEKRESULT fromFile = LoadFileOrResourceToHGlobal(path, WString(u"GDIPLUS"), holder);
    // Must be taken before the next load, which writes to the same holder.
    const bool fileLeftNoBlock = holder.handle == nullptr && holder.size == 0;
    const ZEKRESULT fromResource = LoadFileOrResourceToHGlobal(WString(u"::Splash.png"), WString(u"GDIPLUS"), holder);
    Platform::SetGlobalAllocFunction(previous);

    EXPECT_EQ(fromFile, E_FAIL);
    EXPECT_TRUE(fileLeftNoBlock);
    EXPECT_EQ(fromResource, E_FAIL);
    EXPECT_EQ(holder.handle, nullptr);
    EXPECT_EQ(holder.size, 0u);
}

} // namespace
