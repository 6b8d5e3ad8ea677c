/*
 * Checks how POSIX locale names and the locale variables of the environment become Windows locale
 * ids and number separators. The first test passes names straight to the mapping, while the other
 * two set environment variables and ask for the user's defaults. The environment belongs to the
 * whole process, so both put the earlier values back, one by hand and one through scoped objects.
 */
#include "Platform/Locale.h"

#include "Support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace ZEK::Platform;

TEST(Locale, NamesMapToWindowsLocaleIds)
{
    struct Case {
        const char* name;
        std::uint32_t lcid;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", 0x0407}, // language default country
        {"de_AT.UTF-8", 0x0C07}, // a country of its own
        {"de", 0x0407},          // language alone
        {"fr_CA@euro", 0x0C0C},  // modifier dropped
        {"JA_jp.eucJP", 0x0411}, // case of the parts does not matter
        {"en_GB", 0x0809},       {"pt_BR.UTF-8", 0x0416}, {"C", kDefaultLcid},
        {"POSIX", kDefaultLcid}, {"xx_YY", kDefaultLcid}, // unknown language
        {"", kDefaultLcid},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LcidFromLocaleName(c.name), c.lcid) << c.name;
    }
}

TEST(Locale, TheFirstSetVariableDecides)
{
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string saved[3];
    bool had[3];
    // The text is copied because a later setenv or unsetenv may invalidate the pointer from
    // getenv. The flag tells a variable that was unset from one that was set to an empty value.
    for (int i = 0; i < 3; ++i) {
        const char* value = std::getenv(names[i]);
        had[i] = value != nullptr;
        if (value) {
            saved[i] = value;
        }
    }

    ::setenv("LC_ALL", "", 1);
    ::setenv("LC_MESSAGES", "it_IT.UTF-8", 1);
    ::setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(GetUserDefaultLcid(), 0x0410u); // an empty LC_ALL counts as unset
    ::unsetenv("LC_MESSAGES");
    EXPECT_EQ(GetUserDefaultLcid(), 0x0407u);
    ::unsetenv("LANG");
    ::unsetenv("LC_ALL");
    EXPECT_EQ(GetUserDefaultLcid(), kDefaultLcid);

    // The checks above are EXPECT, which carry on after a failure, so this restore runs even then.
    for (int i = 0; i < 3; ++i) {
        if (had[i]) {
            ::setenv(names[i], saved[i].c_str(), 1);
        } else {
            ::unsetenv(names[i]);
        }
    }
}

TEST(Locale, NumbersAreWrittenAsTheLocaleTheLibraryFindsWritesThem)
{
    // The numeric locale as the C library chooses it: LC_ALL, then
    // LC_NUMERIC, then LANG. A locale that is not installed writes as "C".
    struct Case {
        const char* all;
        const char* numeric;
        const char* lang;
        NumberSeparators separators;
    };
    // A grouping of 0 means that digits are not grouped. The German rows need de_DE.UTF-8
    // installed on the machine that runs the test.
    const Case cases[] = {
        {"de_DE.UTF-8", "", "", {U',', U'.'}},
        {"", "de_DE.UTF-8", "C", {U',', U'.'}},
        {"", "", "de_DE.UTF-8", {U',', U'.'}},
        {"C", "de_DE.UTF-8", "", {U'.', 0}},
        {"", "", "", {U'.', 0}},
        {"xx_YY.UTF-8", "", "", {U'.', 0}},
    };
    const char* names[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
    for (const Case& c : cases) {
        const char* values[] = {c.all, c.numeric, c.lang};
        std::optional<ZEK::Testing::ScopedVariable> scoped[3];
        for (int i = 0; i < 3; ++i) {
            // An empty text in the table stands for an unset variable. The scoped objects end with
            // each pass of the loop, so no row sees the values of the one before.
            scoped[i].emplace(names[i], *values[i] ? std::optional<std::string>(values[i]) : std::nullopt);
        }
        const NumberSeparators found = GetUserNumberSeparators();
        EXPECT_EQ(static_cast<std::uint32_t>(found.decimal), static_cast<std::uint32_t>(c.separators.decimal))
            << c.all << "|" << c.numeric << "|" << c.lang;
        EXPECT_EQ(static_cast<std::uint32_t>(found.grouping), static_cast<std::uint32_t>(c.separators.grouping))
            << c.all << "|" << c.numeric << "|" << c.lang;
    }
}
