// Numbers typed into number fields and shown in them, for a locale that
// writes "2.5", one that writes "2,5" and groups with "." (German), and one
// that writes "2,5" and groups with a narrow space (French).
#include "ZEKFramework/Controls/NumberText.h"

#include "Support/Narrow.h"

#include <gtest/gtest.h>

#include <string>

namespace ZEK {
namespace {

using Testing::Narrow;

const NumberText::Separators kPoint{u'.', u','};
const NumberText::Separators kGerman{u',', u'.'};
const NumberText::Separators kFrench{u',', 0x202F};

TEST(NumberText, TypedTextIsReadAsTheLocaleWritesItOrWithAPoint)
{
    struct Case {
        const char* typed;
        NumberText::Separators separators;
        bool wholeOnly;
        double value;      // when taken
        const char* start; // of the reason when refused; null when taken
    };
    const Case cases[] = {
        {"2,5", kGerman, false, 2.5, nullptr},
        {"2.5", kGerman, false, 2.5, nullptr},
        {"-0,25", kGerman, false, -0.25, nullptr},
        {" +12 ", kGerman, false, 12, nullptr},
        {",5", kGerman, false, 0.5, nullptr},
        {"0.125", kGerman, false, 0.125, nullptr}, // a group never starts with 0
        {"2.50", kGerman, false, 2.5, nullptr},
        {"1.000", kGerman, false, 0, "\"1.000\" could be read two ways: type \"1,000\" for decimals, or \"1000\""},
        {"1.000", kFrench, false, 1, nullptr}, // "." groups nothing there
        {"1,5,0", kGerman, false, 0, "\"1,5,0\" is not a number: type digits, with \",\" (or \".\")"},
        {"1.5,0", kGerman, false, 0, "\"1.5,0\" is not a number"},
        {"2,5", kPoint, false, 0, "\"2,5\" is not a number: type digits, with \".\" before the decimals."},
        {"2.5", kPoint, false, 2.5, nullptr},
        {"2x5", kPoint, false, 0, "\"2x5\" is not a number"},
        {"1e3", kPoint, false, 0, "\"1e3\" is not a number"},
        {"--1", kPoint, false, 0, "\"--1\" is not a number"},
        {"-", kPoint, false, 0, "\"-\" is not a number"},
        {",", kGerman, false, 0, "\",\" is not a number"},
        {"2,5", kGerman, true, 0, "\"2,5\" is not a whole number"},
        {"2,00", kGerman, true, 2, nullptr},
        // A field of whole numbers says so, whatever the locale's separator.
        {"6x4", kPoint, true, 0, "\"6x4\" is not a number: this field takes whole numbers; type digits only."},
        {"6x4", kGerman, true, 0, "\"6x4\" is not a number: this field takes whole numbers; type digits only."},
        {"7", kGerman, true, 7, nullptr},
    };
    for (const Case& c : cases) {
        const NumberText::Reading reading = NumberText::Parse(WString(c.typed), c.separators, c.wholeOnly);
        if (c.start) {
            EXPECT_FALSE(reading.value) << c.typed;
            EXPECT_EQ(Narrow(reading.reason).rfind(c.start, 0), 0u) << c.typed << ": " << Narrow(reading.reason);
        } else {
            ASSERT_TRUE(reading.value) << c.typed << ": " << Narrow(reading.reason);
            EXPECT_EQ(*reading.value, c.value) << c.typed;
        }
    }
    // Nothing typed: neither a number nor a reason.
    const NumberText::Reading empty = NumberText::Parse(WString(u"  "), kGerman, false);
    EXPECT_FALSE(empty.value);
    EXPECT_TRUE(empty.reason.IsEmpty());
}

TEST(NumberText, ValuesAreShownWithTheLocalesDecimalSeparator)
{
    EXPECT_EQ(Narrow(NumberText::Format(2.5, 2, kGerman)), "2,50");
    EXPECT_EQ(Narrow(NumberText::Format(-1234.5, 1, kGerman)), "-1234,5") << "no grouping";
    EXPECT_EQ(Narrow(NumberText::Format(2.5, 2, kPoint)), "2.50");
    EXPECT_EQ(Narrow(NumberText::Format(2.5, 0, kGerman)), "2") << "rounded as printf rounds";
    // What is shown reads back as the same value.
    const NumberText::Reading back = NumberText::Parse(NumberText::Format(8.25, 2, kFrench), kFrench, false);
    ASSERT_TRUE(back.value);
    EXPECT_EQ(*back.value, 8.25);
}

} // namespace
} // namespace ZEK
