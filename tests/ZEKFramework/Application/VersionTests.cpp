/*
 * Checks that a default-made Version gives the same product, company and version strings as the
 * platform's version block, and an empty text for names the block does not hold.
 */
#include "ZEKFramework/Application/Version.h"

#include "Platform/Version.h"

#include <gtest/gtest.h>

#include <string>

namespace ZEK {
namespace {

TEST(Version, ReadsTheStringsOfTheBlockByName)
{
    const Platform::VersionInfo& block = Platform::GetVersionInfo();
    const Version version;
    EXPECT_EQ(ToUtf8(version.GetProductName()), block.productName);
    EXPECT_EQ(ToUtf8(version.GetString("ProductName")), block.productName);
    EXPECT_EQ(ToUtf8(version.GetString("CompanyName")), block.companyName);
    EXPECT_EQ(ToUtf8(version.GetString("ProductVersion")), block.productVersion);
    EXPECT_FALSE(version.GetProductName().IsEmpty());
}

TEST(Version, GivesAnEmptyTextForANameTheBlockDoesNotHold)
{
    const Version version;
    // The match is exact: a name in lower case or with a trailing space misses.
    for (const char* name : {"", "FileDescription", "productname", "ProductName "}) {
        EXPECT_TRUE(version.GetString(name).IsEmpty()) << name;
    }
}

} // namespace
} // namespace ZEK
