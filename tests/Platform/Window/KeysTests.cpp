// The key table between the display library's key codes and Windows virtual
// keys, both ways, and the other conversions at the window layer's edge.
#include "Platform/Window/Keys.h"

#include "Platform/Window/Events.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace ZEK::Platform::Window {
namespace {

// Library key codes as the library numbers them: printable keys are their
// character, the others scan code | 1 << 30.
constexpr std::int32_t kScanBit = 1 << 30;

// Only the library-to-virtual direction is one to one. Going back, several library keys may share
// a virtual key, and the first row of the table must win, so the order of rows is part of what the
// table promises.
TEST(KeyTableTest, EveryRowMapsBothWays)
{
    std::set<std::int32_t> libraryKeys;
    std::map<std::uint8_t, std::int32_t> firstRow;
    for (const KeyMapping& row : GetKeyTable()) {
        EXPECT_NE(row.virtualKey, 0);
        EXPECT_NE(row.libraryKey, 0);
        // A library key has one virtual key.
        EXPECT_TRUE(libraryKeys.insert(row.libraryKey).second) << row.libraryKey;
        // emplace leaves an entry already there, so firstRow keeps the earliest row of each
        // virtual key. Both '\r' and the keypad's Enter (scan code 88) give 0x0D, and '\r' has to
        // be the one kept.
        firstRow.emplace(row.virtualKey, row.libraryKey);
        EXPECT_EQ(VirtualKeyFromLibraryKey(row.libraryKey), row.virtualKey) << row.libraryKey;
    }
    // Goes through all 256 codes, not just those in the table, so a code without a row is checked
    // to give 0.
    for (int vk = 0; vk < 256; ++vk) {
        const auto found = firstRow.find(static_cast<std::uint8_t>(vk));
        const std::int32_t expected = found != firstRow.end() ? found->second : 0;
        EXPECT_EQ(LibraryKeyFromVirtualKey(static_cast<std::uint8_t>(vk)), expected) << vk;
        // 0 means no counterpart, so there is nothing to map back.
        if (expected != 0) {
            EXPECT_EQ(VirtualKeyFromLibraryKey(expected), vk);
        }
    }
}

// Pairs written out by hand, because a wrong row passes the test above as long as both directions
// read the same table.
TEST(KeyTableTest, KnownKeys)
{
    const struct {
        std::int32_t libraryKey;
        std::uint8_t virtualKey;
    } cases[] = {
        {'a', 0x41},
        {'z', 0x5A},
        {'0', 0x30},
        {'\r', 0x0D},
        {'\t', 0x09},
        {27, 0x1B},
        {' ', 0x20},
        {8, 0x08},
        {127, 0x2E},
        {kScanBit | 58, 0x70},
        {kScanBit | 61, 0x73},
        {kScanBit | 69, 0x7B},
        {kScanBit | 82, 0x26},
        {kScanBit | 80, 0x25},
        {kScanBit | 75, 0x21},
        {kScanBit | 78, 0x22},
        {kScanBit | 74, 0x24},
        {kScanBit | 77, 0x23},
        {kScanBit | 73, 0x2D},
        {kScanBit | 88, 0x0D},
        {kScanBit | 98, 0x60},
        {kScanBit | 225, 0xA0},
        {kScanBit | 229, 0xA1},
        {kScanBit | 224, 0xA2},
        {kScanBit | 228, 0xA3},
        {kScanBit | 226, 0xA4},
        {kScanBit | 230, 0xA5},
        {kScanBit | 227, 0x5B},
        {';', 0xBA},
        {'=', 0xBB},
        {',', 0xBC},
        {'-', 0xBD},
        {'.', 0xBE},
        {'/', 0xBF},
        {'`', 0xC0},
        {'[', 0xDB},
        {'\\', 0xDC},
        {']', 0xDD},
        {'\'', 0xDE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VirtualKeyFromLibraryKey(c.libraryKey), c.virtualKey) << c.libraryKey;
    }
    // The keypad's Enter is Return; Return maps back to the main key.
    EXPECT_EQ(LibraryKeyFromVirtualKey(0x0D), '\r');
    EXPECT_EQ(LibraryKeyFromVirtualKey(0x41), 'a');
    // Keys without a counterpart.
    EXPECT_EQ(VirtualKeyFromLibraryKey(0x00E4), 0);
    // A scan code with no row gives 0 even though the scan bit is set.
    EXPECT_EQ(VirtualKeyFromLibraryKey(kScanBit | 400), 0);
    EXPECT_EQ(LibraryKeyFromVirtualKey(0xFF), 0);
    // 0x10 is Shift without a side. The table knows the sided codes 0xA0 and 0xA1, so the general
    // code has no library key.
    EXPECT_EQ(LibraryKeyFromVirtualKey(0x10), 0);
}

// The sided codes fold in pairs: 0xA0 and 0xA1 to 0x10, 0xA2 and 0xA3 to 0x11, 0xA4 and 0xA5 to
// 0x12. Other codes pass unchanged, among them 0x5B, the left Windows key.
TEST(KeyTableTest, KeyMessagesCarryTheGeneralModifierKey)
{
    const std::pair<std::uint8_t, std::uint8_t> cases[] = {{0xA0, 0x10}, {0xA1, 0x10}, {0xA2, 0x11}, {0xA3, 0x11},
                                                           {0xA4, 0x12}, {0xA5, 0x12}, {0x5B, 0x5B}, {0x41, 0x41}};
    for (const auto& [sided, message] : cases) {
        EXPECT_EQ(MessageVirtualKey(sided), message) << int(sided);
    }
}

// With Ctrl a letter gives its place in the alphabet: 0x41 - 0x40 = 1 and 0x5A - 0x40 = 26. Adding
// Alt cancels that, and a plain letter, a digit with Ctrl or a function key gives 0, meaning no
// character.
TEST(KeyTableTest, KeyPressesTypeTheTranslatedCharacters)
{
    const struct {
        std::uint8_t virtualKey;
        std::uint32_t modifiers;
        char16_t character;
    } cases[] = {
        {0x08, 0, 8},
        {0x09, Modifiers::kShift, 9},
        {0x0D, 0, 13},
        {0x1B, 0, 27},
        {0x41, Modifiers::kCtrl | Modifiers::kLeftCtrl, 1},
        {0x5A, Modifiers::kCtrl, 26},
        {0x41, Modifiers::kCtrl | Modifiers::kAlt, 0},
        {0x41, 0, 0},
        {0x30, Modifiers::kCtrl, 0},
        {0x70, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TranslatedCharacter(c.virtualKey, c.modifiers), c.character) << int(c.virtualKey);
    }
}

// Right Alt is ambiguous: it may be a plain Alt or AltGr. The text decides. If it is the key's own
// character apart from case (x or X from 'x'), the press is a combination; if it differs (@ from
// 'q'), AltGr made it and it is typed text. Left Alt held as well makes it a combination again.
TEST(KeyTableTest, TextTypedWithCtrlOrAltIsAKeyCombination)
{
    // Each mask has the general bit and the sided bit, so the two Alt keys differ in the sided bit
    // alone.
    const std::uint32_t leftAlt = Modifiers::kAlt | Modifiers::kLeftAlt;
    const std::uint32_t rightAlt = Modifiers::kAlt | Modifiers::kRightAlt;
    const std::uint32_t leftCtrl = Modifiers::kCtrl | Modifiers::kLeftCtrl;
    const std::uint32_t leftShift = Modifiers::kShift | Modifiers::kLeftShift;
    const struct {
        const char* name;
        std::u16string text;
        std::uint32_t modifiers;
        // What the key gives without modifiers, to be compared with text.
        std::int32_t keyCharacter;
        bool combination;
    } cases[] = {
        {"plain", u"x", 0, 'x', false},
        {"Shift", u"X", leftShift, 'x', false},
        {"left Alt", u"x", leftAlt, 'x', true},
        {"left Alt and Shift", u"X", leftAlt | leftShift, 'x', true},
        {"Ctrl with a digit", u"1", leftCtrl, '1', true},
        {"right Alt as Alt", u"x", rightAlt, 'x', true},
        {"right Alt as Alt, with Shift", u"X", rightAlt | leftShift, 'x', true},
        {"AltGr", u"@", rightAlt, 'q', false},
        {"AltGr beyond ASCII", u"\u20AC", rightAlt, 'e', false},
        {"AltGr with the left Alt", u"@", rightAlt | leftAlt, 'q', true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsKeyCombinationText(c.text, c.modifiers, c.keyCharacter), c.combination) << c.name;
    }
}

TEST(TextConversionTest, Utf8ToUtf16AndBack)
{
    // One character of each UTF-8 length, 1 + 2 + 3 + 4 = 10 bytes, becomes five UTF-16 units,
    // since the last one, U+1F600, needs the surrogate pair D83D DE00.
    EXPECT_EQ(Utf16FromUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
              (std::u16string{u'a', 0xE9, 0x20AC, 0xD83D, 0xDE00}));
    EXPECT_EQ(Utf8FromUtf16(std::u16string{u'a', 0xE9, 0x20AC, 0xD83D, 0xDE00}),
              "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    // Malformed input becomes U+FFFD, one per bad byte, and never runs past the end.
    const struct {
        // The rows are a sequence cut short after one byte and after two, an overlong '/', an
        // encoded surrogate (U+D800), a value past U+10FFFF (F4 90 80 80 would be U+110000), and a
        // byte that can't start a sequence, after which the x must survive.
        std::string utf8;
        std::u16string utf16;
    } bad[] = {
        {"\xC3", u"\uFFFD"},
        {"\xE2\x82", u"\uFFFD\uFFFD"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xFFx", u"\uFFFDx"},
    };
    for (const auto& c : bad) {
        EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16) << c.utf8.size();
    }
    // A surrogate without its partner becomes U+FFFD and the unit after it is kept. In the literal
    // the x ends the hex escape; a hex digit there would be read as part of it.
    EXPECT_EQ(Utf8FromUtf16(std::u16string{0xD800, u'x'}), "\xEF\xBF\xBDx");
    EXPECT_EQ(Utf8FromUtf16(std::u16string{0xDC00}), "\xEF\xBF\xBD");
}

} // namespace
} // namespace ZEK::Platform::Window
