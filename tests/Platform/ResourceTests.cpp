/*
 * Exercises three small services: lookup of embedded resources, memory blocks with a lock count,
 * and the version texts of the program. Registered resources and the allocation function are state
 * of the whole process. The registration test therefore uses a type name of its own, and the
 * allocation test puts the previous function back before it goes on.
 */
#include "Platform/Resource.h"
#include "Platform/ResourceMemory.h"
#include "Platform/Version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace ZEK::Platform;

namespace {

std::string AsText(std::span<const unsigned char> data)
{
    return std::string(data.begin(), data.end());
}

// The test program embeds hello.txt, bytes.bin (0..255) and empty.bin as
// resources of type ZEKTEST.
TEST(PlatformResourceTest, EmbeddedFilesAreFoundByTypeAndNameIgnoringCase)
{
    std::span<const unsigned char> data;
    ASSERT_TRUE(FindResource("ZEKTEST", "HELLO_TXT", data));
    EXPECT_EQ(AsText(data), "Hello, resources!\n");

    std::span<const unsigned char> again;
    ASSERT_TRUE(FindResource("zektest", "hello_txt", again));
    // The same address shows that the spelling in lower case finds the very same bytes, not a
    // copy.
    EXPECT_EQ(again.data(), data.data());

    ASSERT_TRUE(FindResource("ZEKTEST", "BYTES_BIN", data));
    ASSERT_EQ(data.size(), 256u);
    for (std::size_t i = 0; i < data.size(); ++i) {
        ASSERT_EQ(data[i], i);
    }

    ASSERT_TRUE(FindResource("ZEKTEST", "EMPTY_BIN", data));
    EXPECT_TRUE(data.empty());
}

TEST(PlatformResourceTest, UnknownTypeOrNameIsNotFound)
{
    std::span<const unsigned char> data;
    EXPECT_FALSE(FindResource("ZEKJSON", "HELLO_TXT", data));
    EXPECT_FALSE(FindResource("ZEKTEST", "HELLO", data));
    EXPECT_FALSE(FindResource("ZEKTEST", "", data));
}

TEST(PlatformResourceTest, FirstRegistrationOfANameWins)
{
    static const unsigned char first[] = "first";
    static const unsigned char second[] = "second";
    // The two entries differ only in case, so they compete for one name. The lengths 5 and 6 leave
    // out the zero that ends each literal.
    const ResourceEntry entries[] = {{"ZEKREG", "ITEM", first, 5}, {"zekreg", "item", second, 6}};
    RegisterResources(entries);
    std::span<const unsigned char> data;
    ASSERT_TRUE(FindResource("ZEKREG", "ITEM", data));
    EXPECT_EQ(AsText(data), "first");
}

TEST(PlatformGlobalMemoryTest, BlocksKeepSizeAndCountLocks)
{
    GlobalHandle block = GlobalAlloc(16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 16u);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[15], 0);
    std::memcpy(bytes, "0123456789abcdef", 16);
    // This second lock raises the count to two. The first unlock leaves one and returns true, the
    // second reaches zero and returns false, and the third finds nothing to release and returns
    // false as well.
    EXPECT_EQ(GlobalLock(block), bytes);
    EXPECT_TRUE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(std::memcmp(GlobalLock(block), "0123456789abcdef", 16), 0);
    EXPECT_EQ(GlobalFree(block), nullptr);

    GlobalHandle empty = GlobalAlloc(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GlobalSize(empty), 0u);
    // A block of size zero still locks to an address that is not null, so callers can tell it from
    // a failed lock, but there is no byte to read there.
    EXPECT_NE(GlobalLock(empty), nullptr);
    GlobalFree(empty);

    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    EXPECT_EQ(GlobalSize(nullptr), 0u);
    EXPECT_FALSE(GlobalUnlock(nullptr));
}

TEST(PlatformGlobalMemoryTest, AllocationCanBeMadeToFail)
{
    const GlobalAllocFunction previous = SetGlobalAllocFunction([](std::size_t) -> GlobalHandle { return nullptr; });
    EXPECT_EQ(GlobalAlloc(8), nullptr);
    // The function is put back before the next allocation, which shows that the failure does not
    // outlast the replacement.
    SetGlobalAllocFunction(previous);
    GlobalHandle block = GlobalAlloc(8);
    EXPECT_NE(block, nullptr);
    GlobalFree(block);
}

TEST(PlatformVersionTest, VersionBlockHoldsTheProjectSettings)
{
    const VersionInfo& info = GetVersionInfo();
    EXPECT_FALSE(info.productName.empty());
    EXPECT_FALSE(info.companyName.empty());
    EXPECT_FALSE(info.productVersion.empty());
    EXPECT_EQ(GetVersionString("ProductName"), info.productName);
    EXPECT_EQ(GetVersionString("CompanyName"), info.companyName);
    EXPECT_EQ(GetVersionString("ProductVersion"), info.productVersion);
    // A name without a value gives an empty text, not an error.
    EXPECT_EQ(GetVersionString("FileDescription"), "");
}

} // namespace
