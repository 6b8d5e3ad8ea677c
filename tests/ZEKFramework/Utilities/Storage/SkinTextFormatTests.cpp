/*
 * Checks that skin text is filled in by matching placeholders to typed arguments in order, and
 * that a placeholder without a fitting argument is left in the text as written.
 */
#include "Support/Narrow.h"
#include "ZEKFramework/Utilities/Storage/SkinTextFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ZEK::FormatSkinText;
using ZEK::WString;

using ZEK::Testing::Narrow;

TEST(SkinTextFormat, OnlyTheExpectedPlaceholdersTakeArgumentsAndEveryOtherPercentStands)
{
    struct Case {
        const char16_t* format;
        const char* expected;
    };
    // One text argument "1.2".
    const Case withText[] = {
        {u"Updater: %s", "Updater: 1.2"},
        {u"no placeholder", "no placeholder"},
        {u"%s and %s", "1.2 and %s"},              // no argument left for the second
        {u"%d%% of %s", "%d% of 1.2"},             // a number placeholder given a text stands
        {u"%n %x %5s %ls %S", "%n %x %5s %ls %S"}, // other conversions are never read
        {u"ends with %", "ends with %"},
        {u"", ""},
    };
    // In "%d%% of %s" the %d meets a text and stands without using it up, %% becomes one percent
    // sign, and %s then takes "1.2".
    for (const Case& c : withText) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Narrow(FormatSkinText(WString(c.format), {WString(u"1.2")})), c.expected);
    }
    // Three arguments fill three placeholders; the fourth finds none left and stands.
    EXPECT_EQ(Narrow(FormatSkinText(WString(u"%s: %d of %d, %d"), {u"Block", std::int64_t{3}, 4})),
              "Block: 3 of 4, %d");
    EXPECT_EQ(Narrow(FormatSkinText(WString(u"%d"), {std::int64_t{-9000000000}})), "-9000000000");
    EXPECT_EQ(Narrow(FormatSkinText(WString(u"100%"), {})), "100%");
}

} // namespace
