/*
 * Exercises the tab-separated sheet that carries an application's string tables out to translators
 * and back. The fixture loads an application from JSON, MakeLocalisationSpreadsheet writes it as
 * UTF-8 with a byte order mark, and ImportLocalisationSpreadsheet merges a sheet's bytes into that
 * same application and counts its rows. Values takes plain copies of the tables, so most tests
 * compare a snapshot from before an import with one from after it. Row parsing and the replace
 * function of WString are also tested alone, without an application.
 */
#include "ZEKFramework/Controls/SkinEditor/LocalisationSpreadsheet.h"

#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlIdentifier.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace ZEK {
namespace {

const std::filesystem::path kSheetFixture = std::filesystem::path(ZEK_SKIN_EDITOR_FIXTURES) / "Spreadsheet";

// The sheet as a spreadsheet program saves it: UTF-16 little-endian, with a
// byte order mark and CR LF line ends when asked.
std::string AsUtf16(const std::string& utf8, bool mark, bool crlf)
{
    // The text passes as a C string and so ends at its first NUL. A sheet that needs a NUL is
    // joined from separate pieces instead.
    std::u16string text = WString(utf8.c_str()).GetString();
    if (crlf) {
        // Each line feed gets a return, also one inside a quoted cell, as the sheet's structure is
        // not looked at here.
        std::u16string withReturns;
        for (const char16_t c : text) {
            if (c == u'\n') {
                withReturns += u'\r';
            }
            withReturns += c;
        }
        text = withReturns;
    }
    if (mark) {
        // Inserted as a code unit after the line ends are done; the loop below turns 0xFEFF into
        // the bytes FF FE.
        text.insert(text.begin(), 0xFEFF);
    }
    std::string bytes;
    for (const char16_t c : text) {
        // Low byte first: 'A' (0x0041) becomes 41 00 and the euro sign (0x20AC) becomes AC 20.
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// Every table's entries by identifier text, as plain values.
using TableValues =
    std::map<std::string, std::map<std::string, std::pair<std::string, std::map<std::uint32_t, std::string>>>>;

// The result holds copies and no descriptors, so a snapshot stays as it was when an import changes
// the application.
TableValues Values(const LApplicationDescriptor& application)
{
    StringTableMap tables;
    const_cast<LApplicationDescriptor&>(application).CollectDescriptors(tables, false);
    TableValues values;
    for (const auto& [identifier, table] : tables) {
        // Looking the key up creates it, so a table without entries still counts when two
        // snapshots are compared.
        auto& entries = values[Testing::Narrow(identifier->GetText())];
        for (const auto& [id, entry] : table->GetEntries()) {
            auto& value = entries[Testing::Narrow(id)];
            value.first = Testing::Narrow(entry.help);
            for (const auto& [locale, text] : entry.texts) {
                // A locale with an empty text keeps its key and so differs from a locale that has
                // no text. The merge tests depend on this difference.
                value.second[locale] = Testing::Narrow(text);
            }
        }
    }
    return values;
}

// GoogleTest makes a new fixture for each test, so each one loads the application again and may
// change it by importing.
class LocalisationSpreadsheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        JsonSkinStorage::ControlDictionary controls;
        ASSERT_EQ(JsonSkinStorage::LoadApplicationFile(mApplication, controls, WString(kSheetFixture.string().c_str()),
                                                       u"Application.dsc"),
                  S_OK);
    }

    ConstRCPtr<LApplicationDescriptor> mApplication;
};

// The first three bytes are the UTF-8 byte order mark, which tests cut off with substr(3) before
// they convert a sheet to UTF-16. Locale columns are named in hexadecimal: 0407 is the key 1031 in
// the tables and 040C is 1036.
const char kHeader[] = "\xEF\xBB\xBF"
                       "APP\tCONTROL\tSKIN\tSTRING_ID\tHINT\tLOCALE 0009\tLOCALE 0407\tLOCALE 040C\n";

TEST_F(LocalisationSpreadsheet, ExportWritesOneQuotedAndEscapedRowPerEntryOutsideTheEditorsSkin)
{
    const std::string expected =
        std::string(kHeader) + "Demo\t-App-:-Root-\tSkin1\tLABEL_OK\t\"A \\\\ b\\nc\\td \"\"q\"\"\"\t\"OK\"\t\"Gut\"\t"
                               "\"D'accord\"\n"
                               "Demo\t-App-:-Root-\tSkin1\tNO_ENGLISH\t\"\"\t\"\"\t\t\"Seulement\"\n"
                               "Demo\t-App-:main\tSkin1\tCAPTION\t\"\"\t\"Main\"\t\t\n"
                               "Demo\t-App-:-Root-\tframework.skinning\tSHOWN\t\"\"\t\"exported\"\t\t\n"
                               "Demo\tDemo.Main:title\tStd\tTEXT\t\"\"\t\"Say \"\"hi\"\"\\tnow \\\\n\"\t\t"
                               "\"Dis \xC2\xAB salut \xC2\xBB\"\n";
    EXPECT_EQ(MakeLocalisationSpreadsheet(*mApplication), expected);
}

TEST_F(LocalisationSpreadsheet, ImportOfAnUnchangedSheetChangesNothingWhateverTheEncodingAndLineEnds)
{
    const TableValues before = Values(*mApplication);
    const std::string sheet = MakeLocalisationSpreadsheet(*mApplication);
    std::string crlfSheet;
    for (const char c : sheet) {
        // Working byte by byte is sound for UTF-8, since the value of a line feed never occurs
        // inside a longer sequence.
        crlfSheet += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    const std::pair<const char*, std::string> forms[] = {
        {"UTF-16", AsUtf16(sheet.substr(3), false, false)},
        {"UTF-16, CR LF", AsUtf16(sheet.substr(3), false, true)},
        {"UTF-16 with its mark", AsUtf16(sheet.substr(3), true, false)},
        {"UTF-16 with its mark, CR LF", AsUtf16(sheet.substr(3), true, true)},
        // The export itself, and UTF-8 as spreadsheet programs save it.
        {"UTF-8 with its mark", sheet},
        {"UTF-8 with its mark, CR LF", crlfSheet},
    };
    // The forms go into the same application one after another. Each must leave it as it was, so
    // one snapshot serves for all of them.
    for (const auto& [form, bytes] : forms) {
        SpreadsheetImportResult result;
        ASSERT_EQ(ImportLocalisationSpreadsheet(*mApplication, bytes, result), S_OK) << form;
        // Rows count as taken when their entry is found, even if no text changes.
        EXPECT_EQ(result.taken, 5u) << form;
        EXPECT_EQ(result.skipped, 0u) << form;
        EXPECT_EQ(Values(*mApplication), before) << form;
    }
}

TEST_F(LocalisationSpreadsheet, AUtf8SheetWithItsMarkImportsItsTranslations)
{
    // There is no German column, and the French cell holds a two-byte and a three-byte sequence,
    // which would come out garbled if the bytes were not decoded as UTF-8.
    const std::string sheet = "\xEF\xBB\xBF"
                              "APP\tCONTROL\tSKIN\tSTRING_ID\tHINT\tLOCALE 0009\tLOCALE 040C\n"
                              "Demo\t-App-:-Root-\tSkin1\tLABEL_OK\t\"\"\t\"OK\"\t\"Tr\xC3\xA8s bien \xE2\x82\xAC\"\n";
    SpreadsheetImportResult result;
    ASSERT_EQ(ImportLocalisationSpreadsheet(*mApplication, sheet, result), S_OK);
    EXPECT_EQ(result.taken, 1u);
    // The identifier text puts the SKIN cell between the halves of the CONTROL cell: -App-:-Root-
    // with Skin1 becomes -App-:Skin1:-Root-.
    EXPECT_EQ(Values(*mApplication).at("-App-:Skin1:-Root-").at("LABEL_OK").second.at(0x040C),
              "Tr\xC3\xA8s bien \xE2\x82\xAC");
}

TEST_F(LocalisationSpreadsheet, ASheetWithANulIsRefusedWholeAndTheLineNamed)
{
    const TableValues before = Values(*mApplication);
    // The sheet is split inside the LABEL_OK cell, where the NUL goes. The rows before and after
    // it would both change a text if they were applied, so an unchanged application shows that the
    // import stops before it writes anything.
    const std::string head = "APP\tCONTROL\tSKIN\tSTRING_ID\tHINT\tLOCALE 0009\n"
                             "Demo\t-App-:main\tSkin1\tCAPTION\t\"\"\t\"changed\"\n"
                             "Demo\t-App-:-Root-\tSkin1\tLABEL_OK\t\"\"\t\"O";
    const std::string tail = "K\"\nDemo\tDemo.Main:title\tStd\tTEXT\t\"\"\t\"changed\"\n";
    // A NUL is two zero bytes in UTF-16 and one in UTF-8. Only the head carries the mark, because
    // the tail continues the same stream.
    const std::pair<const char*, std::string> forms[] = {
        {"UTF-16", AsUtf16(head, true, false) + std::string(2, '\0') + AsUtf16(tail, false, false)},
        {"UTF-8", "\xEF\xBB\xBF" + head + std::string(1, '\0') + tail},
    };
    for (const auto& [form, bytes] : forms) {
        SpreadsheetImportResult result;
        EXPECT_EQ(ImportLocalisationSpreadsheet(*mApplication, bytes, result), E_INVALIDARG) << form;
        EXPECT_EQ(result.nulLine, 3u) << form;
        EXPECT_EQ(result.taken, 0u) << form;
        EXPECT_EQ(Values(*mApplication), before) << form;
    }
}

TEST_F(LocalisationSpreadsheet, ImportMergesTranslationsIntoEntriesThatExistAndCountsWhatItPassedOver)
{
    // Taken before the import to show that looking up the unknown control No.Such:thing registers
    // no new identifier.
    const std::uint32_t identifiers = LControlIdentifier::GetRegistryCount();
    const std::string sheet = "APP\tCONTROL\tSKIN\tSTRING_ID\tHINT\tLOCALE 0009\tLOCALE 040C\tLOCALE 0410\n"
                              // French changed, Italian added, German (no column) kept.
                              "Demo\t-App-:-Root-\tSkin1\tLABEL_OK\t\"new \\\\help\"\t\"OK\"\t\"Bien\"\t\"Va bene\"\n"
                              // The emptied French cell empties the French text, the empty Italian one
                              // adds none; an escaped line feed and quotes come back.
                              "Demo\tDemo.Main:title\tStd\tTEXT\t\"\"\t\"two\\nlines \"\"q\"\"\"\t\t\n"
                              // Passed over: unknown id, unknown control, no control name, too few cells.
                              "Demo\t-App-:-Root-\tSkin1\tNOT_THERE\t\"\"\t\"x\"\t\t\n"
                              "Demo\tNo.Such:thing\tStd\tTEXT\t\"\"\t\"x\"\t\t\n"
                              "Demo\t-App-:\tSkin1\tCAPTION\t\"\"\t\"x\"\t\t\n"
                              "Demo\t-App-:main\tSkin1\tCAPTION\t\"\"\n"
                              // Another application's row, and the name in another case.
                              "Other\t-App-:main\tSkin1\tCAPTION\t\"\"\t\"x\"\t\t\n"
                              "demo\t-App-:main\tSkin1\tCAPTION\t\"\"\t\"x\"\t\t\n";
    SpreadsheetImportResult result;
    ASSERT_EQ(ImportLocalisationSpreadsheet(*mApplication, AsUtf16(sheet, false, false), result), S_OK);
    // The eight data rows divide into two taken, four skipped and two foreign. The row for "demo"
    // is among the foreign ones, so application names are compared with regard to case.
    EXPECT_EQ(result.taken, 2u);
    EXPECT_EQ(result.skipped, 4u);
    EXPECT_EQ(result.foreign, 2u);
    EXPECT_EQ(LControlIdentifier::GetRegistryCount(), identifiers);

    const TableValues values = Values(*mApplication);
    const auto& ok = values.at("-App-:Skin1:-Root-").at("LABEL_OK");
    EXPECT_EQ(ok.first, "new \\help");
    // The German text stays because a locale without a column is not touched, while Italian is
    // added under 0x0410, which is 1040.
    EXPECT_EQ(ok.second,
              (std::map<std::uint32_t, std::string>{{9, "OK"}, {1031, "Gut"}, {1036, "Bien"}, {1040, "Va bene"}}));
    const auto& title = values.at("Demo.Main:Std:title").at("TEXT");
    // French had a text and keeps its key with an empty value; Italian had none and gets no key.
    EXPECT_EQ(title.second, (std::map<std::uint32_t, std::string>{{9, "two\nlines \"q\""}, {1036, ""}}));
    // Three rows tried to set this text to "x": one with too few cells and two for other
    // applications.
    EXPECT_EQ(values.at("-App-:Skin1:main").at("CAPTION").second.at(9), "Main");
}

// The export opened in a spreadsheet program, translated and saved as
// "Unicode text": UTF-16 with a byte order mark and CR LF line ends, and
// double quotes only around cells that hold a quote, a TAB or a line break.
// The German text got a line break typed in its cell, the French one a TAB;
// the French text of TEXT was emptied and CAPTION got one.
const char kSavedBySpreadsheet[] =
    "APP\tCONTROL\tSKIN\tSTRING_ID\tHINT\tLOCALE 0009\tLOCALE 0407\tLOCALE 040C\n"
    "Demo\t-App-:-Root-\tSkin1\tLABEL_OK\t\"A \\\\ b\\nc\\td \"\"q\"\"\"\tOK\t\"Gut\nso\"\t\"D'ac\tcord\"\n"
    "Demo\t-App-:-Root-\tSkin1\tNO_ENGLISH\t\t\t\tSeulement\n"
    "Demo\t-App-:main\tSkin1\tCAPTION\t\tMain\t\tPrincipal\n"
    "Demo\t-App-:-Root-\tframework.skinning\tSHOWN\t\texported\t\t\n"
    "Demo\tDemo.Main:title\tStd\tTEXT\t\t\"Say \"\"hi\"\"\\tnow \\\\n\"\t\t\n";

TEST_F(LocalisationSpreadsheet, ASheetSavedByASpreadsheetProgramIsReadAsItsCellsAndExportedAgain)
{
    SpreadsheetImportResult result;
    // The CR LF option also puts a return before the line break typed in the German cell. The text
    // is expected back with a plain line feed, so the import folds the pair into one.
    ASSERT_EQ(ImportLocalisationSpreadsheet(*mApplication, AsUtf16(kSavedBySpreadsheet, true, true), result), S_OK);
    EXPECT_EQ(result.taken, 5u);
    EXPECT_EQ(result.skipped, 0u);
    EXPECT_EQ(result.foreign, 0u);

    using Texts = std::map<std::uint32_t, std::string>;
    const TableValues values = Values(*mApplication);
    const auto& ok = values.at("-App-:Skin1:-Root-").at("LABEL_OK");
    EXPECT_EQ(ok.first, "A \\ b\nc\td \"q\"");
    EXPECT_EQ(ok.second, (Texts{{9, "OK"}, {1031, "Gut\nso"}, {1036, "D'ac\tcord"}}));
    EXPECT_EQ(values.at("-App-:Skin1:-Root-").at("NO_ENGLISH").second, (Texts{{1036, "Seulement"}}));
    EXPECT_EQ(values.at("-App-:Skin1:main").at("CAPTION").second, (Texts{{9, "Main"}, {1036, "Principal"}}));
    EXPECT_EQ(values.at("Demo.Main:Std:title").at("TEXT").second, (Texts{{9, "Say \"hi\"\tnow \\n"}, {1036, ""}}));

    // What came in goes out in the export's own form and back unchanged.
    const std::string sheet = MakeLocalisationSpreadsheet(*mApplication);
    // The line break and the TAB arrived as raw characters in quoted cells and now leave as the
    // escapes \n and \t.
    EXPECT_NE(sheet.find("\tLABEL_OK\t\"A \\\\ b\\nc\\td \"\"q\"\"\"\t\"OK\"\t\"Gut\\nso\"\t\"D'ac\\tcord\"\n"),
              std::string::npos)
        << sheet;
    ASSERT_EQ(ImportLocalisationSpreadsheet(*mApplication, AsUtf16(sheet.substr(3), false, false), result), S_OK);
    // The same result object is used again, so 5 and not 10 shows that an import starts its counts
    // anew.
    EXPECT_EQ(result.taken, 5u);
    EXPECT_EQ(Values(*mApplication), values);
}

TEST_F(LocalisationSpreadsheet, ANameThatBeginsWithAQuoteIsQuotedAndReadBack)
{
    // Shares the fixture's skins under another name, so the five rows are the same apart from
    // their APP cell.
    const ConstRCPtr<LApplicationDescriptor> quoted =
        LApplicationDescriptor::Create(WString(u"\"Q\" Demo"), mApplication->GetAppSkins());
    const std::string sheet = MakeLocalisationSpreadsheet(*quoted);
    // Left bare, the name would look like the start of a quoted cell. It is written with its
    // quotes doubled inside an outer pair, and a foreign count of 0 below shows it reads back as
    // the same name.
    EXPECT_NE(sheet.find("\n\"\"\"Q\"\" Demo\"\t-App-:-Root-\tSkin1\tLABEL_OK\t"), std::string::npos) << sheet;
    const TableValues before = Values(*quoted);
    SpreadsheetImportResult result;
    ASSERT_EQ(ImportLocalisationSpreadsheet(*quoted, AsUtf16(sheet.substr(3), true, true), result), S_OK);
    EXPECT_EQ(result.taken, 5u);
    EXPECT_EQ(result.foreign, 0u);
    EXPECT_EQ(Values(*quoted), before);
}

TEST(SpreadsheetRow, CellsAreReadAsSpreadsheetProgramsWriteThem)
{
    struct Case {
        const char16_t* cells; // HINT, then the English and French cells
        const char* help;
        const char* english;
        const char* french;
    };
    // A quote opens a cell only as its first character and only if a closing one follows: say "hi"
    // and "open stay as typed, while "ab"cd gives abcd. A return before a line feed or at the end
    // of the row is dropped. Escapes are resolved after that, so a\\nb yields a backslash and an
    // n, not a line feed.
    const Case cases[] = {
        {u"plain\tOK\tBien", "plain", "OK", "Bien"},
        {u"\"\"\t\"OK\"\t", "", "OK", ""},
        {u"\"a\tb\"\t\"\"\"\"\t\"x\"\"y\"", "a\tb", "\"", "x\"y"},
        {u"\"l1\nl2\"\t\"l1\r\nl2\"\tend\r", "l1\nl2", "l1\nl2", "end"},
        {u"say \"hi\"\t\"ab\"cd\t\"open", "say \"hi\"", "abcd", "\"open"},
        {u"a\\nb\ta\\tb\ta\\\\nb", "a\nb", "a\tb", "a\\nb"},
    };
    for (const Case& c : cases) {
        SpreadsheetRow row;
        const WString line = WString(u"Demo\t-App-:-Root-\tSkin1\tLABEL\t") + WString(c.cells);
        // The locale list stands for the header's columns and sets how many text cells the row
        // must have.
        ASSERT_EQ(ParseSpreadsheetRow(line, {9, 1036}, row), S_OK) << Testing::Narrow(line);
        EXPECT_TRUE(row.root);
        EXPECT_EQ(Testing::Narrow(row.help), c.help);
        // An empty cell still yields a text, so the list keeps one place for each locale; the
        // import decides what an empty text does.
        ASSERT_EQ(row.texts.size(), 2u);
        EXPECT_EQ(Testing::Narrow(row.texts[0].second), c.english) << Testing::Narrow(line);
        EXPECT_EQ(Testing::Narrow(row.texts[1].second), c.french) << Testing::Narrow(line);
    }
    // A TAB inside quotes is no cell boundary: one cell too few.
    SpreadsheetRow row;
    EXPECT_EQ(ParseSpreadsheetRow(WString(u"Demo\t-App-:-Root-\tSkin1\tLABEL\t\"\"\t\"OK\tBien\""), {9, 1036}, row),
              E_FAIL);
}

TEST_F(LocalisationSpreadsheet, SheetsThatCannotBeReadAreRefusedWhole)
{
    const TableValues before = Values(*mApplication);
    SpreadsheetImportResult result;
    // UTF-8 without its mark, read as UTF-16, has no TAB.
    EXPECT_EQ(
        ImportLocalisationSpreadsheet(*mApplication, MakeLocalisationSpreadsheet(*mApplication).substr(3), result),
        E_INVALIDARG);
    EXPECT_EQ(ImportLocalisationSpreadsheet(*mApplication, AsUtf16("APP\tCONTROL\tSKIN\n", false, false), result),
              E_INVALIDARG);
    EXPECT_EQ(ImportLocalisationSpreadsheet(
                  *mApplication, AsUtf16("APP\tCONTROL\tSKIN\tID\tHINT\tLOCALE 00G9\n", false, false), result),
              E_INVALIDARG);
    // Exceeds the size limit by one UTF-16 unit.
    EXPECT_EQ(ImportLocalisationSpreadsheet(*mApplication, std::string(kMaxSpreadsheetBytes + 2, 'A'), result),
              E_INVALIDARG);
    EXPECT_EQ(Values(*mApplication), before);
}

TEST_F(LocalisationSpreadsheet, UnpairedSurrogatesBecomeReplacementCharacters)
{
    std::string sheet = AsUtf16("APP\tCONTROL\tSKIN\tSTRING_ID\tHINT\tLOCALE 0009\n"
                                "Demo\t-App-:main\tSkin1\tCAPTION\t\"\"\t\"a",
                                false, false);
    // The unit 0xD800 in little-endian order. The length is given because the first byte is zero
    // and would otherwise end the string.
    sheet += std::string("\x00\xD8", 2); // a high surrogate alone
    sheet += AsUtf16("b\"\n", false, false);
    SpreadsheetImportResult result;
    ASSERT_EQ(ImportLocalisationSpreadsheet(*mApplication, sheet, result), S_OK);
    EXPECT_EQ(result.taken, 1u);
    // The literal is split because a hexadecimal escape takes in all hex digits that follow, and b
    // is one.
    EXPECT_EQ(Values(*mApplication).at("-App-:Skin1:main").at("CAPTION").second.at(9), "a\xEF\xBF\xBD"
                                                                                       "b");
}

TEST(WideReplace, ReplacesFromLeftToRightWithoutSearchingWhatItInserted)
{
    // A count of -1 sets no limit, and made is the number of replacements returned.
    struct Case {
        const char16_t* text;
        const char16_t* find;
        const char16_t* replacement;
        int count;
        const char16_t* expected;
        int made;
    };
    // Doubling backslashes must give exactly two for each one found. Replacing ab by abab makes
    // two replacements in abab and stops; searching the inserted text would find ab again without
    // end. An empty search text or an empty replacement leaves the text alone and returns 0.
    const Case cases[] = {
        {u"a\\b\\", u"\\", u"\\\\", -1, u"a\\\\b\\\\", 2},
        {u"aaa", u"a", u"b", 2, u"bba", 2},
        {u"aaa", u"a", u"b", 0, u"aaa", 0},
        {u"aaa", u"", u"b", -1, u"aaa", 0},
        {u"aaa", u"a", u"", -1, u"aaa", 0},
        {u"abab", u"ab", u"abab", -1, u"abababab", 2},
    };
    for (const Case& c : cases) {
        WString text(c.text);
        EXPECT_EQ(text.Replace(WString(c.find), WString(c.replacement), c.count), c.made);
        EXPECT_EQ(Testing::Narrow(text), Testing::Narrow(WString(c.expected)));
    }
}

} // namespace
} // namespace ZEK
