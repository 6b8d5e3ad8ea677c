/*
 * Checks splitting text into a string array, and copying, searching and keeping such an array
 * sorted. Contents are compared as narrow strings, while buffer addresses show where two strings
 * share storage instead of holding copies.
 */
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZEK;

namespace {

std::vector<std::string> Items(const WStringArray& array)
{
    std::vector<std::string> items;
    for (std::uint32_t i = 0; i < array.GetCount(); ++i) {
        items.emplace_back(array.GetAt(i)->ToNarrow().GetString());
    }
    return items;
}

using Fields = std::vector<std::string>;

} // namespace

TEST(StringArrayTest, SplitTable)
{
    struct Case {
        const char16_t* text;
        Fields fields;
    };
    const Case cases[] = {
        {u"a,b", {"a", "b"}}, {u"a,,b", {"a", "", "b"}}, {u",a", {"", "a"}},
        {u"a,", {"a", ""}},   {u",", {"", ""}},          {u"abc", {"abc"}},
        {u"", {""}},          {u"a,,", {"a", "", ""}},   {u"a;b,c", {"a", "b", "c"}},
    };
    // Either character of ",;" separates, and n separators give n + 1 fields, so neighbouring,
    // leading and trailing ones produce empty fields and an empty text gives one.
    for (const Case& c : cases) {
        const WString text(c.text);
        EXPECT_EQ(Items(text.Split(u",;")), c.fields) << text.ToNarrow().GetString();
    }
}

TEST(StringArrayTest, SplitIntoReplacesTheContentsAndSharesTheWholeText)
{
    WStringArray array;
    array.Add(WString(u"old1"));
    array.Add(WString(u"old2"));
    const WString text(u"x,y");
    // The result is the number of fields; the two old elements do not count towards it.
    EXPECT_EQ(text.SplitInto(array, u","), 2);
    EXPECT_EQ(Items(array), (Fields{"x", "y"}));

    const WString whole(u"no separator");
    EXPECT_EQ(whole.SplitInto(array, u","), 1);
    // Without a separator the single field uses the buffer of the source text itself.
    EXPECT_EQ(array.GetAt(0)->GetBuffer(), whole.GetBuffer());
}

TEST(StringArrayTest, CopyIsIndependent)
{
    WStringArray array;
    array.Add(WString(u"a"));
    WStringArray copy(array);
    // Copying the array shares the text buffers. The assignment below replaces one slot of the
    // copy only, so the original keeps its text.
    EXPECT_EQ(copy.GetAt(0)->GetBuffer(), array.GetAt(0)->GetBuffer());
    *copy.GetAt(0) = WString(u"b");
    EXPECT_EQ(Items(array), Fields{"a"});
    EXPECT_EQ(Items(copy), Fields{"b"});
}

TEST(StringArrayTest, Find)
{
    WStringArray array;
    array.Add(WString(u"Alpha"));
    array.Add(WString());
    array.Add(WString(u"alpha"));
    array.Add(WString(u"beta"));

    struct Case {
        const char16_t* text;
        bool exact;
        std::uint32_t start;
        int index;
    };
    const Case cases[] = {
        {u"alpha", true, 0, 2},   {u"alpha", false, 0, 0},  {u"ALPHA", false, 1, 2}, {u"ALPHA", true, 0, -1},
        {u"", true, 0, 1},        {u"", false, 0, 1},       {u"beta", true, 4, -1},  {u"beta", true, 3, 3},
        {u"gamma", false, 0, -1}, {u"beta", true, 100, -1},
    };
    // The start index is included: "beta" is found from 3 but not from 4, and a start far past the
    // end gives -1. Without exact, case is ignored, so "ALPHA" from 1 skips "Alpha" and finds
    // index 2.
    for (const Case& c : cases) {
        EXPECT_EQ(array.Find(WString(c.text), c.exact, c.start), c.index)
            << WString(c.text).ToNarrow().GetString() << " exact " << c.exact << " from " << c.start;
    }

    // The same buffer matches without comparing.
    const WString beta = *array.GetAt(3);
    EXPECT_EQ(array.Find(beta, true), 3);
}

TEST(StringArrayTest, SortedListKeepsOrdinalOrderWithoutDuplicates)
{
    WStringArray list;
    const char16_t* inserted[] = {u"m", u"b", u"z", u"B", u"m", u"a", u"\u00e9", u"", u"b", u"zz"};
    // Ten inserts with "m" and "b" repeated leave eight. Order goes by code unit, so "B" comes
    // before "a" and U+00E9 after "zz".
    for (const char16_t* text : inserted) {
        list.InsertSorted(WString(text));
    }
    EXPECT_EQ(Items(list), (Fields{"", "B", "a", "b", "m", "z", "zz", "\xc3\xa9"}));
    // A duplicate is not inserted; the index of the text already there comes back.
    EXPECT_EQ(list.InsertSorted(WString(u"m")), 4);
    EXPECT_EQ(list.GetCount(), 8u);
    // For a text that is absent the result is where it would go: "c" belongs between "b" at 3 and
    // "m" at 4. Past the largest text that is the count.
    EXPECT_EQ(list.FindSortedPosition(WString(u"c")), 4u);
    EXPECT_EQ(list.FindSortedPosition(WString(u"\uffff")), 8u);
    EXPECT_EQ(WStringArray().FindSortedPosition(WString(u"x")), 0u);
}
