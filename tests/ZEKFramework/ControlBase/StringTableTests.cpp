/*
 * Exercises a table that maps string ids to entries holding one help text and one text per locale
 * number. Tests build an entry map with MakeEntry, hand it to a table made by Create or by the
 * constructor, then read through the look-ups and compare narrowed text. A look-up first finds the
 * id and then picks a locale, so an id can be found and still yield an empty text. One state
 * outlives the tables: the list of known ids, which is shared by the whole process, so the last
 * test gives its ids a prefix of their own.
 */
#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/StringTable.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace ZEK;

namespace {

using Entry = LStringTable::StringEntry;

// Texts go in by assignment, so if a locale is listed twice the later text wins. Without a second
// argument the help text is empty.
Entry MakeEntry(std::initializer_list<std::pair<std::uint32_t, const char*>> texts, const char* help = "")
{
    Entry entry;
    entry.help = help;
    for (const auto& [locale, text] : texts) {
        entry.texts[locale] = WString(text);
    }
    return entry;
}

using ZEK::Testing::Narrow;

// Turns the array into standard strings so that a whole result is compared with one EXPECT_EQ. The
// order is kept as it is, which lets callers check sorting as well as content.
std::vector<std::pair<std::string, std::string>> Pairs(const LStringTable::StringPairArray& array)
{
    std::vector<std::pair<std::string, std::string>> result;
    for (std::uint32_t i = 0; i < array.GetCount(); ++i) {
        result.emplace_back(Narrow(array.GetAt(i)->first), Narrow(array.GetAt(i)->second));
    }
    return result;
}

} // namespace

// A fresh table has current locale 0 and secondary locale 9. The entry has no text for 0, so the
// GetString call below gets "Label" through the secondary locale.
TEST(StringTable, StartsWithTheGivenEntriesAndDefaultLocales)
{
    LStringTable::EntryMap entries;
    entries[WString("LABEL")] = MakeEntry({{9, "Label"}}, "the label");
    ConstRCPtr<LStringTable> table = LStringTable::Create(entries);
    EXPECT_EQ(table->GetRefCount(), 1);
    EXPECT_EQ(table->GetCurrentLocale(), 0u);
    EXPECT_EQ(table->GetSecondaryLocale(), 9u);

    // A copy: changing the source map afterwards does not reach the table.
    entries.clear();
    WString text;
    EXPECT_TRUE(table->GetString(u"LABEL", text));
    EXPECT_EQ(Narrow(text), "Label");
    WString help;
    EXPECT_TRUE(table->GetHelpText(u"LABEL", help));
    EXPECT_EQ(Narrow(help), "the label");
}

// The text is chosen in the order current, secondary, 9. With 7/10 and texts for 10 and 9 the
// result is "es"; with a text for 9 alone the search goes one step further and gives "en".
TEST(StringTable, LookupFallsBackFromCurrentToSecondaryToEnglish)
{
    const struct {
        std::uint32_t current;
        std::uint32_t secondary;
        Entry entry;
        const char* expected;
    } cases[] = {
        {7, 9, MakeEntry({{9, "en"}, {7, "de"}}), "de"},
        {7, 9, MakeEntry({{9, "en"}}), "en"},
        {7, 10, MakeEntry({{10, "es"}, {9, "en"}}), "es"},
        {7, 10, MakeEntry({{17, "ja"}}), ""},
        {7, 10, MakeEntry({{9, "en"}}), "en"},
        {9, 10, MakeEntry({{10, "es"}}), ""}, // English current: no fallback at all
        {9, 10, MakeEntry({{9, "en"}, {10, "es"}}), "en"},
        {7, 9, MakeEntry({{7, ""}, {9, "en"}}), ""}, // an empty current text is used
        {7, 7, MakeEntry({{9, "en"}}), "en"},
        {0, 9, MakeEntry({{9, "en"}, {0, "neutral"}}), "neutral"},
    };
    for (const auto& c : cases) {
        LStringTable::EntryMap entries;
        entries[WString("ID")] = c.entry;
        // A new table for each row keeps the locales set for one row from reaching the next.
        LStringTable table(entries);
        table.SetCurrentLocale(c.current);
        table.SetSecondaryLocale(c.secondary);
        // The starting value tells an output set to empty from one never written. For 7/10 with a
        // text for 17 alone, the id is found, so GetString returns true and must replace
        // "unchanged" with an empty text.
        WString text("unchanged");
        EXPECT_TRUE(table.GetString(u"ID", text)) << c.current << "/" << c.secondary;
        EXPECT_EQ(Narrow(text), c.expected) << c.current << "/" << c.secondary;
    }
}

// When the id is not found the call returns false and the caller's output keeps its old content.
// An empty id and a null id count as not found.
TEST(StringTable, AbsentIdsLeaveOutputsUnchanged)
{
    LStringTable::EntryMap entries;
    entries[WString("LABEL")] = MakeEntry({{9, "Label"}}, "help");
    LStringTable table(entries);

    WString text("before");
    EXPECT_FALSE(table.GetString(u"label", text)); // ids are case-sensitive
    EXPECT_FALSE(table.GetString(u"", text));
    EXPECT_FALSE(table.GetString(nullptr, text));
    EXPECT_EQ(Narrow(text), "before");

    // The output entry is filled beforehand, with a help text and one locale, so that a failed
    // call that cleared or partly overwrote it would show.
    Entry entry = MakeEntry({{1, "x"}}, "old");
    EXPECT_FALSE(table.GetEntry(u"MISSING", entry));
    EXPECT_EQ(Narrow(entry.help), "old");
    EXPECT_EQ(entry.texts.size(), 1u);

    WString help("before");
    EXPECT_FALSE(table.GetHelpText(u"MISSING", help));
    EXPECT_EQ(Narrow(help), "before");
}

TEST(StringTable, GetEntryCopiesTheWholeEntry)
{
    LStringTable::EntryMap entries;
    entries[WString("ID")] = MakeEntry({{9, "en"}, {7, "de"}}, "help");
    LStringTable table(entries);
    Entry entry;
    ASSERT_TRUE(table.GetEntry(u"ID", entry));
    EXPECT_EQ(Narrow(entry.help), "help");
    ASSERT_EQ(entry.texts.size(), 2u);
    EXPECT_EQ(Narrow(entry.texts[7]), "de");
    // Changes the caller's copy only. The look-up below must still give "de", which shows that the
    // entry shares no text with the table.
    entry.texts[7] = WString("changed");
    WString text;
    // Without this the look-up would give the text for 9, "en", and would say nothing about the
    // text for 7 that was changed in the copy.
    table.SetCurrentLocale(7);
    table.GetString(u"ID", text);
    EXPECT_EQ(Narrow(text), "de");
}

// The prefix is compared with case and includes the dot, so "menu_label.c" and "MENU_LABELX" both
// stay out. Ordinal order puts capitals before small letters: 'B' is 0x42 and 'a' is 0x61, hence
// B, a, b.
TEST(StringTable, GetStringsWithPrefixReturnsMatchingIdsInOrdinalOrder)
{
    LStringTable::EntryMap entries;
    for (const char* id : {"MENU_LABEL.b", "MENU_LABEL.a", "menu_label.c", "MENU_LABELX", "LABEL", "MENU_LABEL.B"}) {
        entries[WString(id)] = MakeEntry({{9, id}});
    }
    LStringTable table(entries);

    LStringTable::StringPairArray pairs;
    // The call must replace the array's content, not append to it; otherwise this pair would turn
    // up in the comparison.
    pairs.Add(Pair<WString, WString>(WString("stale"), WString("stale")));
    EXPECT_EQ(table.GetStringsWithPrefix(WString("MENU_LABEL."), pairs), S_OK);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"MENU_LABEL.B", "MENU_LABEL.B"}, {"MENU_LABEL.a", "MENU_LABEL.a"}, {"MENU_LABEL.b", "MENU_LABEL.b"}};
    EXPECT_EQ(Pairs(pairs), expected);

    // An empty prefix matches every id, so all six entries come back.
    EXPECT_EQ(table.GetStringsWithPrefix(WString(), pairs), S_OK);
    EXPECT_EQ(pairs.GetCount(), 6u);

    // A prefix longer than the id "MENU_LABEL.a" does not match it. Finding nothing is still S_OK,
    // with the array emptied.
    EXPECT_EQ(table.GetStringsWithPrefix(WString("MENU_LABEL.a.longer"), pairs), S_OK);
    EXPECT_EQ(pairs.GetCount(), 0u);
}

// Each id is resolved on its own: B has a text for the current locale 7, A falls back to 9, and C
// has neither. C is still listed, with an empty text, so the result has one pair per id.
TEST(StringTable, GetAllStringsUsesTheBestLocaleForEveryId)
{
    LStringTable::EntryMap entries;
    entries[WString("B")] = MakeEntry({{9, "b-en"}, {7, "b-de"}});
    entries[WString("A")] = MakeEntry({{9, "a-en"}});
    entries[WString("C")] = MakeEntry({{17, "c-ja"}});
    LStringTable table(entries);
    table.SetCurrentLocale(7);
    LStringTable::StringPairArray pairs;
    EXPECT_EQ(table.GetAllStrings(pairs), S_OK);
    const std::vector<std::pair<std::string, std::string>> expected = {{"A", "a-en"}, {"B", "b-de"}, {"C", ""}};
    EXPECT_EQ(Pairs(pairs), expected);
}

TEST(StringTable, SetAndRemoveEntries)
{
    // Create returns a pointer to a const table, so the const has to be cast away before entries
    // can be set or removed.
    RCPtr<LStringTable> table(ConstCastRCPtr(LStringTable::Create({})));
    EXPECT_EQ(table->SetEntry(u"NEW", MakeEntry({{9, "first"}}, "h1")), S_OK);
    // The result tells the two successes apart: S_OK for a new id, 1 for one that replaced an
    // existing entry. A caller that tests for S_OK alone would take a replacement for a failure.
    EXPECT_EQ(table->SetEntry(u"NEW", MakeEntry({{7, "zweite"}}, "h2")), 1);

    // Replacing takes over the help and the whole text map.
    Entry entry;
    ASSERT_TRUE(table->GetEntry(u"NEW", entry));
    EXPECT_EQ(Narrow(entry.help), "h2");
    // One text and not two: the text for 9 from the first call is gone, as the maps are not
    // merged.
    ASSERT_EQ(entry.texts.size(), 1u);
    EXPECT_EQ(Narrow(entry.texts.begin()->second), "zweite");

    Entry removed;
    // The removed entry is handed to the caller, help and texts included.
    EXPECT_EQ(table->RemoveEntry(u"NEW", removed), S_OK);
    EXPECT_EQ(Narrow(removed.help), "h2");
    EXPECT_EQ(Narrow(removed.texts[7]), "zweite");
    WString text;
    EXPECT_FALSE(table->GetString(u"NEW", text));
    Entry again = MakeEntry({}, "untouched");
    // Removing an id that is no longer there is an error, and the output entry is left alone.
    EXPECT_EQ(table->RemoveEntry(u"NEW", again), E_INVALIDARG);
    EXPECT_EQ(Narrow(again.help), "untouched");

    EXPECT_EQ(table->SetEntry(u"", MakeEntry({{9, "x"}})), E_INVALIDARG);
    EXPECT_EQ(table->SetEntry(nullptr, MakeEntry({{9, "x"}})), E_INVALIDARG);
    EXPECT_EQ(table->RemoveEntry(u"", removed), E_INVALIDARG);
    EXPECT_TRUE(table->GetEntries().empty());
}

namespace {

// The list also holds ids from other tables of the process, so it is filtered by prefix. The
// list's own order is kept, which is what lets the test check sorting. rfind with position 0 can
// match only at the start of the id.
std::vector<std::string> KnownIdsStartingWith(const std::string& prefix)
{
    std::vector<std::string> ids;
    const WStringArray& known = LStringTable::GetKnownIds();
    for (std::uint32_t i = 0; i < known.GetCount(); ++i) {
        const std::string id = Narrow(*known.GetAt(i));
        if (id.rfind(prefix, 0) == 0) {
            ids.push_back(id);
        }
    }
    return ids;
}

TEST(StringTableKnownIds, TablesMadeOrGivenEntriesEnterTheirIdsOnceInSortedOrder)
{
    // The known ids are process-wide and only grow: each run of this test
    // uses ids of its own, so a repeated run starts from none of them.
    static int run = 0;
    const std::string prefix = "KNOWN_TEST_" + std::to_string(run++) + "_";
    // Returns a temporary WString. The pointer from GetString in the calls below therefore lasts
    // just until the end of the statement it is used in.
    const auto id = [&](const char* name) { return WString((prefix + name).c_str()); };
    const auto ids = [&](std::initializer_list<const char*> names) {
        std::vector<std::string> out;
        for (const char* name : names) {
            out.push_back(prefix + name);
        }
        return out;
    };

    LStringTable::EntryMap entries;
    entries[id("B")] = MakeEntry({{9, "b"}});
    entries[id("D")] = MakeEntry({{9, "d"}});
    const ConstRCPtr<LStringTable> table = LStringTable::Create(entries);
    // Creating the table is enough to enter its ids; no look-up has to happen first.
    EXPECT_EQ(KnownIdsStartingWith(prefix), ids({"B", "D"}));

    // A plain pointer beside the owning one, so table must stay alive for as long as editable is
    // used.
    LStringTable* editable = ConstCastRawPointer(table);
    EXPECT_EQ(editable->SetEntry(id("A").GetString(), MakeEntry({{9, "a"}})), S_OK);
    // Replaces the entry for D. The final list must still hold D once, and A, added last, must
    // stand before B.
    EXPECT_EQ(editable->SetEntry(id("D").GetString(), MakeEntry({{9, "d2"}})), 1);
    EXPECT_EQ(editable->SetEntry(u"", MakeEntry({{9, "none"}})), E_INVALIDARG);
    Entry removed;
    EXPECT_EQ(editable->RemoveEntry(id("B").GetString(), removed), S_OK);
    // The list only grows: a removed id stays known.
    EXPECT_EQ(KnownIdsStartingWith(prefix), ids({"A", "B", "D"}));
}

} // namespace
