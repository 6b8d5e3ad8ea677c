/*
 * Checks the framework's built-in string table: that one table is shared by all callers, which ids
 * and locales it holds, how a lookup picks a locale, and that translations keep what the code
 * formatting them relies on. Content tests walk GetEntries directly, while lookup tests go through
 * an LStringTable. The table from GetTable is shared state, so a test that changes its locale must
 * put it back, and a test that needs many locale pairs makes a table of its own. Placeholders and
 * KeptWords reduce a message to the parts that must survive translation.
 */
#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/FrameworkStrings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace ZEK;

namespace {

using ZEK::Testing::Narrow;

// The printf placeholders of text, in order ("%d%s" for "... %d: %s.").
std::string Placeholders(const std::string& text)
{
    std::string result;
    // Stopping one short of the end leaves out a lone '%' in last place, which has no conversion
    // character to pair with.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '%') {
            result += text.substr(i, 2);
            // Steps over the conversion character, so "%%d" gives "%%" and its second '%' does not
            // start a false "%d".
            ++i;
        }
    }
    return result;
}

// The words of an English message that translations keep as they are: the
// bracketed prefix and names of functions (with underscores or in camel case,
// together with a call's quoted argument).
std::vector<std::string> KeptWords(const std::string& english)
{
    std::vector<std::string> kept;
    std::istringstream words(english);
    std::string word;
    // Words are split at white space alone, so a call stays whole with its quoted argument as long
    // as that has no space: open_x("rb"), becomes open_x("rb") once the comma is gone.
    while (words >> word) {
        // Punctuation is stripped repeatedly because a translation may end the sentence elsewhere
        // or with another mark. The emptiness check guards back() for a word made of nothing but
        // such marks.
        while (!word.empty() && (word.back() == '.' || word.back() == ':' || word.back() == ',')) {
            word.pop_back();
        }
        bool camel = false;
        for (std::size_t i = 1; i < word.size(); ++i) {
            // A lower-case letter directly followed by an upper-case one counts, so "OpenGL" is
            // kept (n, G) while "PNG" and "The" are not. The casts are needed because islower and
            // isupper are undefined for negative char values, which UTF-8 bytes can be.
            camel = camel || (std::islower(static_cast<unsigned char>(word[i - 1])) &&
                              std::isupper(static_cast<unsigned char>(word[i])));
        }
        if (word.starts_with("[") || word.find('_') != std::string::npos || camel) {
            kept.push_back(word);
        }
    }
    return kept;
}

const LStringTable::StringEntry& EntryOf(const char* id)
{
    // at() rejects an unknown id, so a mistyped one stops the test instead of yielding an empty
    // entry.
    return FrameworkStrings::GetEntries().at(WString(id));
}

} // namespace

TEST(FrameworkStrings, EveryCallReturnsTheSameTableWithOneMoreReference)
{
    ConstRCPtr<LStringTable> first = FrameworkStrings::GetTable();
    ASSERT_NE(first.Get(), nullptr);
    // The starting count is read, not assumed, since the holders behind GetTable count as well.
    // The inner scope then shows that a further call adds one reference and gives it back on
    // leaving.
    const auto count = first->GetRefCount();
    {
        ConstRCPtr<LStringTable> second = FrameworkStrings::GetTable();
        EXPECT_EQ(second.Get(), first.Get());
        EXPECT_EQ(first->GetRefCount(), count + 1);
    }
    EXPECT_EQ(first->GetRefCount(), count);
    // Its current locale is that of the description loaded last (SelectLocale).
    EXPECT_EQ(first->GetSecondaryLocale(), 9u);
    EXPECT_EQ(first->GetEntries().size(), FrameworkStrings::GetEntries().size());
}

TEST(FrameworkStrings, ConcurrentFirstCallsShareOneTable)
{
    // One slot for each thread, sized before the threads start, so the threads write to different
    // elements and need no lock. The raw pointers are compared as addresses after the joins and
    // never followed.
    std::vector<const LStringTable*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = FrameworkStrings::GetTable().Get(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const LStringTable* table : seen) {
        EXPECT_EQ(table, FrameworkStrings::GetTable().Get());
    }
}

TEST(FrameworkStrings, HoldsTheFrameworkIdsEachWithNineTextsAndNoHelp)
{
    // Kept in the table's own sorted order, because the whole list is compared at the end: a
    // missing, additional or misplaced id fails there. A new framework text needs its id here and
    // the count below raised.
    const std::vector<std::string> ids = {"EDIT_COPY",
                                          "EDIT_CUT",
                                          "EDIT_DELETE",
                                          "EDIT_PASTE",
                                          "ERRORPNG_END_OF_WRITE",
                                          "ERRORPNG_INFO_STRUCT_READ",
                                          "ERRORPNG_INFO_STRUCT_WRITE",
                                          "ERRORPNG_INIT_IO",
                                          "ERRORPNG_NOT_PNG",
                                          "ERRORPNG_OPEN",
                                          "ERRORPNG_OPEN_FOR_WRITING",
                                          "ERRORPNG_READ_IMAGE",
                                          "ERRORPNG_READ_STRUCT",
                                          "ERRORPNG_WRITE_BYTES",
                                          "ERRORPNG_WRITE_HEADER",
                                          "ERRORPNG_WRITE_STRUCT",
                                          "EXCEPTION_ID",
                                          "FILE_DIALOG_CANNOT_OPEN",
                                          "FILE_DIALOG_CAPTION",
                                          "FILE_DIALOG_ENDED_ABNORMALLY",
                                          "FILE_DIALOG_EXIT_STATUS",
                                          "FILE_DIALOG_PATH_NOT_UTF8",
                                          "FILE_DIALOG_PROGRAM_MISSING",
                                          "FILE_DIALOG_REPLACE",
                                          "GL_ERROR_CAPTION",
                                          "GL_ERROR_MESSAGE_CHOOSE_PIXEL_FORMAT",
                                          "GL_ERROR_MESSAGE_CREATE_CONTEXT",
                                          "GL_ERROR_MESSAGE_GET_PROC_ADDRESS",
                                          "GL_ERROR_MESSAGE_MAKE_CONTEXT_CURRENT",
                                          "GL_ERROR_MESSAGE_SET_PIXEL_FORMAT",
                                          "GL_ERROR_UPDATE_DRIVER",
                                          "HOURS_PLURAL",
                                          "HOURS_SINGULAR",
                                          "MINUTES_PLURAL",
                                          "MINUTES_SINGULAR",
                                          "REDO_IN_PROGRESS",
                                          "REMAINING",
                                          "SECONDS_PLURAL",
                                          "SECONDS_SINGULAR",
                                          "STARTUP_ERROR",
                                          "STARTUP_ERROR_CAPTION",
                                          "UNDO_IN_PROGRESS",
                                          "UNEXPECTED_ERROR"};
    ASSERT_EQ(ids.size(), 43u);

    const auto& entries = FrameworkStrings::GetTable()->GetEntries();
    std::vector<std::string> actual;
    for (const auto& [id, entry] : entries) {
        actual.push_back(Narrow(id));
        EXPECT_TRUE(entry.help.IsEmpty()) << Narrow(id);
        // An assertion, so the test stops at the first id with a wrong number of texts. The
        // lookups below then name the locale that is absent.
        ASSERT_EQ(entry.texts.size(), 9u) << Narrow(id);
        for (std::uint32_t locale : FrameworkStrings::kLocales) {
            auto text = entry.texts.find(locale);
            // Must stop the test, since the next line follows the iterator.
            ASSERT_NE(text, entry.texts.end()) << Narrow(id) << " locale " << locale;
            EXPECT_FALSE(text->second.IsEmpty()) << Narrow(id) << " locale " << locale;
        }
    }
    EXPECT_EQ(actual, ids);
}

TEST(FrameworkStrings, LookupFollowsTheTableLocales)
{
    // The current locale is tried first and the secondary one after it. Matching is by exact
    // number: 0x0407 finds nothing, so the result comes from 9 ("Copy") or 12 ("Copier"), although
    // 7 would have German. Reducing a full language id to its language is the work of LocaleFor,
    // not of the lookup.
    const struct {
        std::uint32_t current;
        std::uint32_t secondary;
        const char* id;
        const char* expected;
    } cases[] = {
        {7, 9, "EDIT_COPY", "Kopieren"},
        {0x0407, 9, "EDIT_COPY", "Copy"},    // a full language id has no texts of its own
        {0x0407, 12, "EDIT_COPY", "Copier"}, // ... but the secondary locale is used
        {0x7C04, 9, "HOURS_SINGULAR", "小時"},
        {4, 9, "HOURS_SINGULAR", "小时"},
        {0, 9, "STARTUP_ERROR_CAPTION", "Error"},
        {16, 9, "STARTUP_ERROR_CAPTION", "Errore"},
        {18, 9, "STARTUP_ERROR", "어플리케이션 시작 도중에 오류가 발생하여 종료됩니다. "},
        {17, 9, "EXCEPTION_ID",
         "アプリケーションでエラーID %d が発生しました。  Kestro テクニカル サポートにご連絡ください。"},
        {9, 9, "EXCEPTION_ID",
         "The application has encountered Error ID %d.  Please contact Kestro Technical Support."},
        {9, 9, "GL_ERROR_MESSAGE_GET_PROC_ADDRESS", "OpenGL is not available: %s failed (%s)."},
        {7, 9, "GL_ERROR_MESSAGE_CREATE_CONTEXT",
         "Es konnte kein OpenGL-Kontext erstellt werden: %s ist fehlgeschlagen (%s)."},
        {10, 9, "REMAINING", "restantes"},
    };
    // A table of its own, so the shared table's locales stay as they are.
    ConstRCPtr<LStringTable> constTable = LStringTable::Create(FrameworkStrings::GetEntries());
    // Create returns a pointer to const, and the locale setters need a mutable one. Both pointers
    // refer to the same private table.
    RCPtr<LStringTable> table(ConstCastRCPtr(constTable));
    for (const auto& c : cases) {
        table->SetCurrentLocale(c.current);
        table->SetSecondaryLocale(c.secondary);
        // Declared inside the loop, so a text left by the previous row cannot pass for the result
        // of this one.
        WString text;
        ASSERT_TRUE(table->GetString(WString(c.id).GetString(), text)) << c.id;
        EXPECT_EQ(Narrow(text), c.expected) << c.id << " current " << c.current << " secondary " << c.secondary;
    }
    WString untouched(u"kept");
    // An unknown id reports false and leaves the caller's string as it was, so a caller may put a
    // fallback text in beforehand.
    EXPECT_FALSE(table->GetString(u"NO_SUCH_ID", untouched));
    EXPECT_EQ(Narrow(untouched), "kept");
}

TEST(FrameworkStrings, AWindowsLocaleSelectsTheTextsOfItsLanguage)
{
    // The low ten bits of a Windows language id are the language: 0x0C07 & 0x3FF = 7, so Austria
    // gets the German texts. Chinese needs more than that, since 0x0404, 0x0804, 0x0C04 and 0x1004
    // all reduce to 4 and the region has to decide the script. A language without texts, such as
    // 0x0419 (25), and 0 both fall back to English.
    const struct {
        std::uint32_t locale;
        std::uint32_t selected;
        const char* hour;
    } cases[] = {
        {0x0407, 7, "Stunde"},    // German (Germany)
        {0x0C07, 7, "Stunde"},    // German (Austria)
        {7, 7, "Stunde"},         // the language alone
        {0x0409, 9, "Hour"},      // English (United States)
        {0x0809, 9, "Hour"},      // English (United Kingdom)
        {0x040C, 12, "heure"},    // French
        {0x0C0A, 10, "hora"},     // Spanish (Spain)
        {0x0411, 17, "時間"},     // Japanese
        {0x0404, 0x7C04, "小時"}, // Chinese (Taiwan): traditional script
        {0x0C04, 0x7C04, "小時"}, // Chinese (Hong Kong): traditional script
        {0x7C04, 0x7C04, "小時"}, // Chinese, traditional script
        {0x0804, 4, "小时"},      // Chinese (China): simplified script
        {0x1004, 4, "小时"},      // Chinese (Singapore): simplified script
        {0x0419, 9, "Hour"},      // Russian: no texts of its own
        {0, 9, "Hour"},
    };
    // Fetched once before the loop, so the rows also show that SelectLocale acts on a table a
    // caller already holds.
    const ConstRCPtr<LStringTable> table = FrameworkStrings::GetTable();
    for (const auto& c : cases) {
        EXPECT_EQ(FrameworkStrings::LocaleFor(c.locale), c.selected) << std::hex << c.locale;
        FrameworkStrings::SelectLocale(c.locale);
        WString text;
        ASSERT_TRUE(table->GetString(u"HOURS_SINGULAR", text));
        EXPECT_EQ(Narrow(text), c.hour) << std::hex << c.locale;
    }
    // The shared table lives on after this test, so its locale goes back to English for the tests
    // that follow.
    FrameworkStrings::SelectLocale(LStringTable::kEnglish);
}

TEST(FrameworkStrings, OnlyTheFrenchRedoEndsWithAnEllipsisCharacter)
{
    for (const char* id : {"UNDO_IN_PROGRESS", "REDO_IN_PROGRESS"}) {
        for (const auto& [locale, text] : EntryOf(id).texts) {
            const WString& t = text;
            // The last UTF-16 unit. The ellipsis character is a single unit, so one comparison is
            // enough to recognise it.
            const char16_t last = t.GetAt(t.GetLength() - 1);
            if (locale == 12 && std::string(id) == "REDO_IN_PROGRESS") {
                EXPECT_EQ(last, u'\u2026');
                // Rules out a full stop followed by the ellipsis character.
                EXPECT_NE(t.GetAt(t.GetLength() - 2), u'.');
            } else {
                // Guards the subtraction below, which would wrap around for a shorter text. UTF-8
                // never needs fewer bytes than UTF-16 has units, so three units here mean at least
                // three bytes there.
                ASSERT_GE(t.GetLength(), 3) << id << " " << locale;
                EXPECT_EQ(Narrow(t).substr(Narrow(t).size() - 3), "...") << id << " " << locale;
            }
        }
    }
}

// The English text of an id is the reference for its texts in every locale, English itself
// included. Kept words are searched as substrings, because a translation may attach particles or
// punctuation to a name or write without spaces.
TEST(FrameworkStrings, TranslatedErrorMessagesKeepPrefixNamesAndPlaceholders)
{
    int checked = 0;
    for (const auto& [id, entry] : FrameworkStrings::GetEntries()) {
        const std::string name = Narrow(id);
        // rfind with position 0 can match at the very start alone, so this is a prefix test. It
        // leaves the GL caption and the driver hint out.
        if (name.rfind("ERRORPNG_", 0) != 0 && name.rfind("GL_ERROR_MESSAGE_", 0) != 0) {
            continue;
        }
        const std::string english = Narrow(entry.texts.at(9));
        const std::vector<std::string> kept = KeptWords(english);
        // Each PNG message names its function; an OpenGL message names the
        // call that failed through a placeholder, and perhaps OpenGL.
        ASSERT_TRUE(!kept.empty() || name.starts_with("GL_ERROR_MESSAGE_")) << name;
        for (const auto& [locale, text] : entry.texts) {
            const std::string translated = Narrow(text);
            // Order matters as well as kind: the arguments are passed by position, so a
            // translation that swapped %d and %s would read the wrong argument.
            EXPECT_EQ(Placeholders(translated), Placeholders(english)) << name << " " << locale;
            for (const std::string& word : kept) {
                EXPECT_NE(translated.find(word), std::string::npos) << name << " " << locale << " lacks " << word;
            }
            if (english[0] == '[') {
                // The first word of such a message starts with '[', which KeptWords always keeps,
                // so front() exists and is the prefix. The translation has to begin with it, not
                // just contain it.
                EXPECT_EQ(translated.rfind(kept.front(), 0), 0u) << name << " " << locale;
            }
            ++checked;
        }
    }
    // 12 PNG ids and 5 OpenGL message ids in nine locales make 153. The total keeps the test from
    // passing because the name filter matched too little.
    EXPECT_EQ(checked, 17 * 9);
}

// The OpenGL start-up texts name no call of another platform: the message
// names the call that failed through its first placeholder and the reason
// through its second.
TEST(FrameworkStrings, TheOpenGLTextsNameTheFailedCallThroughTheirPlaceholders)
{
    int checked = 0;
    for (const auto& [id, entry] : FrameworkStrings::GetEntries()) {
        const std::string name = Narrow(id);
        // A wider filter than in the test above: it takes in the caption and the driver hint too,
        // hence 7 * 9 = 63 texts at the end.
        if (!name.starts_with("GL_ERROR_")) {
            continue;
        }
        for (const auto& [locale, text] : entry.texts) {
            const std::string shown = Narrow(text);
            // Searched as case-sensitive fragments, so "PixelFormat" catches both
            // ChoosePixelFormat and SetPixelFormat.
            for (const char* windowsCall : {"wgl", "PixelFormat", "GetLastError", "FormatMessage"}) {
                EXPECT_EQ(shown.find(windowsCall), std::string::npos) << name << " " << locale << ": " << shown;
            }
            // The caption and the driver hint are left out, as the two-placeholder rule is for the
            // messages that report a failed call.
            if (name.starts_with("GL_ERROR_MESSAGE_")) {
                EXPECT_EQ(Placeholders(shown), "%s%s") << name << " " << locale;
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, 7 * 9);
}
