#include "Support/Narrow.h"
#include "ZEKFramework/Controls/SkinEditor/EditorText.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using ZEK::FormatEditorText;
using ZEK::WString;
using ZEK::Testing::Narrow;

TEST(EditorText, FillsOnlyTextAndWholeNumberPlaceholdersAndPrintsEveryOtherPercent)
{
    struct Case {
        const char16_t* format;
        const char* expected;
    };
    // Arguments: the text "Look", the number 3, the text "Std".
    const Case cases[] = {
        {u"%s has %u of %s", "Look has 3 of Std"},
        {u"%s has %d of %s", "Look has 3 of Std"},
        {u"%s has %i of %s", "Look has 3 of Std"},
        {u"%s %s", "Look %s"},                // the second argument is a number
        {u"%u", "%u"},                        // the first argument is a text
        {u"%s %u%% %s %s", "Look 3% Std %s"}, // no argument left for the last
        {u"%s %x %s", "Look %x %s"},          // %x takes nothing, then %s meets the number
        {u"%s %02u %d", "Look %02u 3"},       // widths are not read
        {u"%s %n %p %f %ls %S %c", "Look %n %p %f %ls %S %c"},
        {u"100% %s", "100% Look"},
        {u"%s ends in %", "Look ends in %"},
        {u"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Narrow(FormatEditorText(WString(c.format), {u"Look", std::uint32_t{3}, u"Std"})), c.expected);
    }
}

TEST(EditorText, NumbersKeepTheirSignAndRangeAndAnUnsignedPlaceholderRefusesANegative)
{
    EXPECT_EQ(Narrow(FormatEditorText(WString(u"%d"), {-5})), "-5");
    EXPECT_EQ(Narrow(FormatEditorText(WString(u"%u"), {-5})), "%u");
    EXPECT_EQ(Narrow(FormatEditorText(WString(u"%u"), {std::uint32_t{4294967295u}})), "4294967295");
    EXPECT_EQ(Narrow(FormatEditorText(WString(u"(*%u) "), {std::uint32_t{12}})), "(*12) ");
}

} // namespace
