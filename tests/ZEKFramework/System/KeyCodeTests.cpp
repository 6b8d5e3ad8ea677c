/*
 * Checks how key texts, packed key codes and commands map to one another. KeyCode::FromString
 * turns a text into a code, and GetBindingText and GetAcceleratorText turn a code into its table
 * spelling and its menu spelling; two tables written out here supply the expected names for every
 * virtual key. LKeyBindingMap then stores parsed keys under commands, either one at a time or from
 * the entries of a string table, and finds a command by the code of a key. A code keeps its flags
 * in the top byte, a virtual key in bits 16 to 23 and a character in the low 16 bits.
 */
#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/System/KeyBindingMap.h"
#include "ZEKFramework/System/KeyCode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace ZEK;

namespace {

using ZEK::Testing::Narrow;

// Codes are compared as hex text so that a failure shows which flag or key byte differs. The
// longest result, such as "0x24730000", takes 11 bytes with its terminator and fits the buffer.
std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", value);
    return text;
}

// Every key name with its virtual key, as string tables spell them.
std::map<std::string, std::uint8_t> AllKeyNames()
{
    // Keyed by name, because several names may share a key: VKEY_KANA, VKEY_HANGEUL and
    // VKEY_HANGUL are all 0x15. The sorted order of std::map matters too, as
    // EveryKeyNameParsesToItsKey takes the first name of each key from it.
    std::map<std::string, std::uint8_t> names = {
        {"VKEY_BACK", 0x08},
        {"VKEY_TAB", 0x09},
        {"VKEY_CLEAR", 0x0C},
        {"VKEY_RETURN", 0x0D},
        {"VKEY_SHIFT", 0x10},
        {"VKEY_CONTROL", 0x11},
        {"VKEY_MENU", 0x12},
        {"VKEY_PAUSE", 0x13},
        {"VKEY_CAPITAL", 0x14},
        {"VKEY_KANA", 0x15},
        {"VKEY_HANGEUL", 0x15},
        {"VKEY_HANGUL", 0x15},
        {"VKEY_JUNJA", 0x17},
        {"VKEY_FINAL", 0x18},
        {"VKEY_HANJA", 0x19},
        {"VKEY_KANJI", 0x19},
        {"VKEY_ESCAPE", 0x1B},
        {"VKEY_CONVERT", 0x1C},
        {"VKEY_NONCONVERT", 0x1D},
        {"VKEY_ACCEPT", 0x1E},
        {"VKEY_MODECHANGE", 0x1F},
        {"VKEY_SPACE", 0x20},
        {"VKEY_PAGEUP", 0x21},
        {"VKEY_PAGEDN", 0x22},
        {"VKEY_END", 0x23},
        {"VKEY_HOME", 0x24},
        {"VKEY_LEFT", 0x25},
        {"VKEY_UP", 0x26},
        {"VKEY_RIGHT", 0x27},
        {"VKEY_DOWN", 0x28},
        {"VKEY_SELECT", 0x29},
        {"VKEY_PRINT", 0x2A},
        {"VKEY_EXECUTE", 0x2B},
        {"VKEY_SNAPSHOT", 0x2C},
        {"VKEY_INSERT", 0x2D},
        {"VKEY_DELETE", 0x2E},
        {"VKEY_HELP", 0x2F},
        {"VKEY_LWIN", 0x5B},
        {"VKEY_RWIN", 0x5C},
        {"VKEY_APPS", 0x5D},
        {"VKEY_SLEEP", 0x5F},
        {"VKEY_MULTIPLY", 0x6A},
        {"VKEY_ADD", 0x6B},
        {"VKEY_SEPARATOR", 0x6C},
        {"VKEY_SUBTRACT", 0x6D},
        {"VKEY_DECIMAL", 0x6E},
        {"VKEY_DIVIDE", 0x6F},
        {"VKEY_NUMLOCK", 0x90},
        {"VKEY_SCROLL", 0x91},
        {"VKEY_OEM_NEC_EQUAL", 0x92},
        {"VKEY_OEM_FJ_JISHO", 0x92},
        {"VKEY_OEM_FJ_MASSHOU", 0x93},
        {"VKEY_OEM_FJ_TOUROKU", 0x94},
        {"VKEY_OEM_FJ_LOYA", 0x95},
        {"VKEY_OEM_FJ_ROYA", 0x96},
        {"VKEY_LSHIFT", 0xA0},
        {"VKEY_RSHIFT", 0xA1},
        {"VKEY_LCONTROL", 0xA2},
        {"VKEY_RCONTROL", 0xA3},
        {"VKEY_LMENU", 0xA4},
        {"VKEY_RMENU", 0xA5},
        {"VKEY_BROWSER_BACK", 0xA6},
        {"VKEY_BROWSER_FORWARD", 0xA7},
        {"VKEY_BROWSER_REFRESH", 0xA8},
        {"VKEY_BROWSER_STOP", 0xA9},
        {"VKEY_BROWSER_SEARCH", 0xAA},
        {"VKEY_BROWSER_FAVORITES", 0xAB},
        {"VKEY_BROWSER_HOME", 0xAC},
        {"VKEY_VOLUME_MUTE", 0xAD},
        {"VKEY_VOLUME_DOWN", 0xAE},
        {"VKEY_VOLUME_UP", 0xAF},
        {"VKEY_MEDIA_NEXT_TRACK", 0xB0},
        {"VKEY_MEDIA_PREV_TRACK", 0xB1},
        {"VKEY_MEDIA_STOP", 0xB2},
        {"VKEY_MEDIA_PLAY_PAUSE", 0xB3},
        {"VKEY_LAUNCH_MAIL", 0xB4},
        {"VKEY_LAUNCH_MEDIA_SELECT", 0xB5},
        {"VKEY_LAUNCH_APP1", 0xB6},
        {"VKEY_LAUNCH_APP2", 0xB7},
    };
    // Digit keys equal their ASCII codes, so VKEY_7 is 0x37, while the number pad has its own
    // block, where VKEY_NUMPAD7 is 0x67.
    for (int i = 0; i < 10; ++i) {
        names["VKEY_" + std::to_string(i)] = static_cast<std::uint8_t>(0x30 + i);
        names["VKEY_NUMPAD" + std::to_string(i)] = static_cast<std::uint8_t>(0x60 + i);
    }
    for (int i = 0; i < 26; ++i) {
        names[std::string("VKEY_") + static_cast<char>('A' + i)] = static_cast<std::uint8_t>(0x41 + i);
    }
    // The base is 0x6F because the count starts at 1: F1 is 0x70, F4 is 0x73 and F24 is 0x87.
    for (int i = 1; i <= 24; ++i) {
        names["VKEY_F" + std::to_string(i)] = static_cast<std::uint8_t>(0x6F + i);
    }
    return names;
}

// The menu text of every virtual key that has one.
std::map<std::uint8_t, std::string> AllDisplayNames()
{
    // Keyed by virtual key, so names that share a key collapse into one text. Back (0x08) and Tab
    // (0x09) have names but no display text and are left out on purpose: the tests expect an empty
    // key part for them.
    std::map<std::uint8_t, std::string> names = {
        {0x0C, "Clear"},
        {0x0D, "Return"},
        {0x10, "Shift"},
        {0x11, "Control"},
        {0x12, "Menu"},
        {0x13, "Pause"},
        {0x14, "Capital"},
        {0x15, "Kana"},
        {0x17, "Junja"},
        {0x18, "Final"},
        {0x19, "Hanja"},
        {0x1B, "Escape"},
        {0x1C, "Convert"},
        {0x1D, "Non-convert"},
        {0x1E, "Accept"},
        {0x1F, "Mode Change"},
        {0x20, "Space"},
        {0x21, "Page Up"},
        {0x22, "Page Down"},
        {0x23, "End"},
        {0x24, "Home"},
        {0x25, "Left Arrow"},
        {0x26, "Up Arrow"},
        {0x27, "Right Arrow"},
        {0x28, "Down Arrow"},
        {0x29, "Select"},
        {0x2A, "Print"},
        {0x2B, "Execute"},
        {0x2C, "Snapshot"},
        {0x2D, "Insert"},
        {0x2E, "Del"},
        {0x2F, "Help"},
        {0x5B, "Left Win"},
        {0x5C, "Right Win"},
        {0x5D, "Apps"},
        {0x5F, "Sleep"},
        {0x6A, "*"},
        {0x6B, "+"},
        {0x6C, "Separator"},
        {0x6D, "-"},
        {0x6E, "."},
        {0x6F, "/"},
        {0x90, "Numlock"},
        {0x91, "Scroll"},
        {0x92, "NEC Equal"},
        {0x93, "Masshou"},
        {0x94, "Touroku"},
        {0x95, "Loya"},
        {0x96, "Roya"},
        {0xA0, "Left Shift"},
        {0xA1, "Right Shift"},
        {0xA2, "Left Control"},
        {0xA3, "Right Control"},
        {0xA4, "Left Menu"},
        {0xA5, "Right Menu"},
        {0xA6, "Browser Back"},
        {0xA7, "Browser Forward"},
        {0xA8, "Browser Refresh"},
        {0xA9, "Browser Stop"},
        {0xAA, "Browser Search"},
        {0xAB, "Browser Favorites"},
        {0xAC, "Browser Home"},
        {0xAD, "Volume Mute"},
        {0xAE, "Volume Down"},
        {0xAF, "Volume Up"},
        {0xB0, "Media Next Track"},
        {0xB1, "Media Prev Track"},
        {0xB2, "Media Stop"},
        {0xB3, "Media Play Pause"},
        {0xB4, "Launch Mail"},
        {0xB5, "Launch Media Select"},
        {0xB6, "Launch App 1"},
        {0xB7, "Launch App 2"},
    };
    for (int i = 0; i < 10; ++i) {
        names[static_cast<std::uint8_t>(0x30 + i)] = std::to_string(i);
        // The prefix keeps the pad's digits apart from the main ones: 0x35 shows "5" and 0x65
        // shows "Numpad 5".
        names[static_cast<std::uint8_t>(0x60 + i)] = "Numpad " + std::to_string(i);
    }
    for (int i = 0; i < 26; ++i) {
        names[static_cast<std::uint8_t>(0x41 + i)] = std::string(1, static_cast<char>('A' + i));
    }
    for (int i = 1; i <= 24; ++i) {
        names[static_cast<std::uint8_t>(0x6F + i)] = "F" + std::to_string(i);
    }
    return names;
}

} // namespace

TEST(KeyCode, TextsParseToCodesAndCodesWriteTheirTexts)
{
    // Alt+VKEY_F4 is 0x24730000: 0x20 for pressed, 0x04 for Alt and 0x73 for the key. Characters
    // have no pressed bit, so Alt+x is 0x04000078. A bracketed number is cut to 16 bits: 65601 is
    // 0x10041 and leaves 0x0041. The huge numbers give what clamping to a signed 32-bit value
    // before that cut would give, 0xFFFF from 0x7FFFFFFF and 0 from 0x80000000.
    const struct {
        std::u16string text;
        std::uint32_t code;
        const char* bindingText;
        // Control characters 1 to 26 show as Ctrl and a letter, found by adding 0x40: 13 becomes
        // 0x4D, "Ctrl+M". Character 27 lies past that range and shows nothing, as do the space and
        // characters beyond "~".
        const char* acceleratorText;
        // Whether the binding text parses back to the code.
        bool roundTrip;
    } cases[] = {
        {u"Alt+VKEY_F4", 0x24730000, "Alt+VKEY_F4", "Alt+F4", true},
        {u"alt+vkey_f4", 0x24730000, "Alt+VKEY_F4", "Alt+F4", true},
        {u"shift+CTRL+vkey_s", 0x23530000, "Ctrl+Shift+VKEY_S", "Ctrl+Shift+S", true},
        {u"Ctrl+Alt+Shift+VKEY_DELETE", 0x272E0000, "Ctrl+Alt+Shift+VKEY_DELETE", "Ctrl+Alt+Shift+Del", true},
        // The name itself sets Shift.
        {u"VKEY_LSHIFT", 0x22A00000, "Shift+VKEY_LSHIFT", "Shift+Left Shift", true},
        {u"VKEY_PAGEUP", 0x20210000, "VKEY_PAGEUP", "Page Up", true},
        {u"VKEY_PAGEDN", 0x20220000, "VKEY_PAGEDN", "Page Down", true},
        // Keys of several names write the first name in name order.
        {u"VKEY_KANA", 0x20150000, "VKEY_HANGEUL", "Kana", true},
        {u"VKEY_KANJI", 0x20190000, "VKEY_HANJA", "Hanja", true},
        {u"VKEY_OEM_NEC_EQUAL", 0x20920000, "VKEY_OEM_FJ_JISHO", "NEC Equal", true},
        // Keys without a display name.
        {u"Ctrl+VKEY_TAB", 0x21090000, "Ctrl+VKEY_TAB", "Ctrl+", true},
        {u"VKEY_BACK", 0x20080000, "VKEY_BACK", "", true},
        // Command is read as "COMMAND" and written as "Cmd+".
        {u"Command+VKEY_A", 0x28410000, "Cmd+VKEY_A", "Cmd+A", false},
        // An unknown name is virtual key 0, which writes as character 0.
        {u"Ctrl+VKEY_NOSUCHKEY", 0x21000000, "Ctrl+[0]", "Ctrl+", false},
        {u"VKEY_F4 ", 0x20000000, "[0]", "", false},
        // Characters: only Alt counts outside "VKEY_" texts.
        {u"Alt+x", 0x04000078, "Alt+[120]", "Alt+x", true},
        {u"Ctrl+x", 0x00000078, "[120]", "x", true},
        {u"Shift+a", 0x00000061, "[97]", "a", true},
        {u"Alt+\u00e9", 0x040000E9, "Alt+[233]", "Alt+", true},
        {u" ", 0x00000020, "[32]", "", true},
        {u"~", 0x0000007E, "[126]", "~", true},
        {u"[127]", 0x0000007F, "[127]", "", true},
        {u"[13]", 0x0000000D, "[13]", "Ctrl+M", true},
        {u"[1]", 0x00000001, "[1]", "Ctrl+A", true},
        {u"[27]", 0x0000001B, "[27]", "", true},
        {u"Alt+[65]", 0x04000041, "Alt+[65]", "Alt+A", true},
        {u"[ +7x]", 0x00000007, "[7]", "Ctrl+G", true},
        // A key number is one UTF-16 code unit: it never reaches the
        // virtual-key, modifier or no-key bits.
        {u"[65601]", 0x00000041, "[65]", "A", true},
        {u"[-1]", 0x0000FFFF, "[65535]", "", true},
        {u"[99999999999]", 0x0000FFFF, "[65535]", "", true},
        {u"[-99999999999]", 0x00000000, "[0]", "", true},
        // Malformed texts.
        {u"]5[", 0x00000000, "[0]", "", true},
        {u"[]", 0x00000000, "[0]", "", true},
        {u"[", 0x20000000, "[0]", "", false},
        {u"Alt+[13", 0x20000000, "[0]", "", false},
        {u"", 0x20000000, "[0]", "", false},
    };
    for (const auto& c : cases) {
        const WString text(std::u16string_view(c.text));
        SCOPED_TRACE(Narrow(text));
        const KeyCode key = KeyCode::FromString(text);
        EXPECT_EQ(Hex(key.code), Hex(c.code));
        // A text can name neither a side nor a previous state, so both stay zero, even for
        // VKEY_LSHIFT.
        EXPECT_EQ(key.sides, 0u);
        EXPECT_EQ(key.previousState, 0);
        // The writers get the expected code rather than the parsed one, so a parsing error cannot
        // also upset these two checks.
        EXPECT_EQ(Narrow(KeyCode::GetBindingText(c.code)), c.bindingText);
        EXPECT_EQ(Narrow(KeyCode::GetAcceleratorText(c.code)), c.acceleratorText);
        // A code need not survive the trip. The unclosed "[" gives 0x20000000, virtual key 0
        // pressed; that is written as "[0]", which reads back as character 0, code 0x00000000.
        if (c.roundTrip) {
            EXPECT_EQ(Hex(KeyCode::FromString(WString(c.bindingText)).code), Hex(c.code));
        }
    }
}

TEST(KeyCode, NoKeyCodesWriteThePrefixesAlone)
{
    // The code carries F4 and the pressed bit as well, to show that kNoKey suppresses the key part
    // while the modifiers are still written, in the fixed order Ctrl, Alt, Shift, Cmd.
    const std::uint32_t code = KeyCode::kNoKey | KeyCode::kCtrl | KeyCode::kAlt | KeyCode::kShift | KeyCode::kCommand |
                               KeyCode::kDown | 0x00730000;
    EXPECT_EQ(Narrow(KeyCode::GetBindingText(code)), "Ctrl+Alt+Shift+Cmd+");
    EXPECT_EQ(Narrow(KeyCode::GetAcceleratorText(code)), "Ctrl+Alt+Shift+Cmd+");
    // A character in the low bits is suppressed in the same way, and without modifiers nothing is
    // left to write.
    EXPECT_EQ(Narrow(KeyCode::GetBindingText(KeyCode::kNoKey | 'a')), "");
}

TEST(KeyCode, EveryKeyNameParsesToItsKey)
{
    const auto names = AllKeyNames();
    // Guards the expected table itself, since a std::map silently drops a repeated name. The sum
    // is 79 listed names, 20 digits, 26 letters and 24 function keys.
    ASSERT_EQ(names.size(), 149u);
    std::map<std::uint8_t, std::string> firstName;
    for (const auto& [name, virtualKey] : names) {
        SCOPED_TRACE(name);
        // "SHIFT" is found anywhere in the text, so VKEY_SHIFT, VKEY_LSHIFT and VKEY_RSHIFT set
        // the modifier by their own name. The control and menu keys do not, as their names contain
        // neither "CTRL" nor "ALT".
        const std::uint32_t shift = name.find("SHIFT") != std::string::npos ? KeyCode::kShift : 0;
        EXPECT_EQ(Hex(KeyCode::FromString(WString(name.c_str())).code),
                  Hex(KeyCode::kDown | shift | (static_cast<std::uint32_t>(virtualKey) << 16)));
        // emplace leaves an existing entry alone, so 0x15 keeps VKEY_HANGEUL and ignores the later
        // VKEY_HANGUL and VKEY_KANA.
        firstName.emplace(virtualKey, name); // the map visits names in order
    }
    // Runs over all byte values so that keys without a name are checked too. The counter is an int
    // because a std::uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int vk = 0; vk < 256; ++vk) {
        SCOPED_TRACE(vk);
        const auto found = firstName.find(static_cast<std::uint8_t>(vk));
        const char* name = KeyCode::GetKeyName(static_cast<std::uint8_t>(vk));
        // GetKeyName gives null for an unnamed key, and a std::string must not be built from null,
        // so both sides use "(none)" for that case.
        EXPECT_EQ(name ? std::string(name) : std::string("(none)"),
                  found == firstName.end() ? std::string("(none)") : found->second);
    }
}

TEST(KeyCode, EveryKeyWithADisplayNameShowsIt)
{
    const auto names = AllDisplayNames();
    // The 149 names cover 145 different keys; without Back and Tab, 143 have a display text.
    ASSERT_EQ(names.size(), 143u);
    for (int vk = 0; vk < 256; ++vk) {
        SCOPED_TRACE(vk);
        const auto found = names.find(static_cast<std::uint8_t>(vk));
        const char* name = KeyCode::GetDisplayName(static_cast<std::uint8_t>(vk));
        const std::string expected = found == names.end() ? std::string() : found->second;
        // A null name and an empty one count as equal here; what matters is that no text is shown.
        EXPECT_EQ(name ? std::string(name) : std::string(), expected);
        // With the pressed bit as the only flag no prefix is written, so the accelerator text has
        // to be exactly the display name, or empty for a key without one.
        EXPECT_EQ(Narrow(KeyCode::GetAcceleratorText(KeyCode::kDown | (static_cast<std::uint32_t>(vk) << 16))),
                  vk == 0 ? "" : expected);
    }
}

// The tables are filled before any text form is asked for, so a key
// parameter's text is right before anything was parsed. Runs in a fresh
// process, where nothing has been parsed yet.
TEST(KeyCodeDeathTest, TextFormsNeedNoParseBeforeThem)
{
    // The threadsafe style starts the test program anew for the child process. The fast style
    // would fork this process instead, and the child would inherit tables that earlier tests had
    // already caused to be filled.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports its result through the exit status alone; the empty pattern accepts
    // whatever it writes to stderr.
    EXPECT_EXIT(
        {
            const bool right = KeyCode::GetBindingText(0x24730000) == WString("Alt+VKEY_F4") &&
                               KeyCode::GetAcceleratorText(0x24730000) == WString("Alt+F4");
            std::exit(right ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(KeyCode, ConstructorsPackKeyModifiersAndSides)
{
    // Sides are kept outside the code: left Shift is 0x01, right Shift 0x02, right Ctrl 0x08 and
    // left Alt 0x10. A side counts only with its general flag, so kLeftCtrl alone leaves the code
    // at 0x20410000 and the sides at 0. A release lacks the 0x20 bit, which makes right Ctrl+A
    // 0x01410000, whereas the two-argument virtual-key form sets it as for a press.
    const struct {
        const char* name;
        KeyCode key;
        std::uint32_t code;
        std::uint32_t sides;
        std::int32_t previousState;
    } cases[] = {
        {"press of Alt+F4 with the left Alt", KeyCode(std::uint8_t{0x73}, true, 0, Modifier::kAlt | Modifier::kLeftAlt),
         0x24730000, 0x10, 0},
        {"release of right Ctrl+A", KeyCode(std::uint8_t{0x41}, false, 1, Modifier::kCtrl | Modifier::kRightCtrl),
         0x01410000, 0x08, 1},
        {"a side flag without its general flag", KeyCode(std::uint8_t{0x41}, true, 0, Modifier::kLeftCtrl), 0x20410000,
         0x00, 0},
        {"every flag", KeyCode(std::uint8_t{0x41}, true, 0, 0x1FFF), 0x3F410000, 0xFF, 0},
        {"character with the left Shift", KeyCode(u'a', Modifier::kShift | Modifier::kLeftShift), 0x02000061, 0x01, 0},
        {"character with the Windows keys", KeyCode(u'a', Modifier::kWindows | 0xC00), 0x08000061, 0xC0, 0},
        {"virtual key alone", KeyCode(std::uint8_t{0x0D}, 0), 0x200D0000, 0x00, 0},
        {"virtual key alone with the right Shift",
         KeyCode(std::uint8_t{0x0D}, Modifier::kShift | Modifier::kRightShift), 0x220D0000, 0x02, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hex(c.key.code), Hex(c.code));
        EXPECT_EQ(c.key.sides, c.sides);
        EXPECT_EQ(c.key.previousState, c.previousState);
    }
}

TEST(KeyBindingMap, BoundKeysMatchPressesAndCharactersAsTheRulesSay)
{
    LKeyBindingMap map;
    // One binding of each kind: a virtual key, a character without Alt and a character with Alt.
    // They are asserted because the cases below mean nothing if one of them is absent.
    ASSERT_EQ(map.AddBinding(KeyCode::FromString(WString("Ctrl+VKEY_C")), WString("NID_TEST_COPY")), S_OK);
    ASSERT_EQ(map.AddBinding(KeyCode::FromString(WString("[1]")), WString("NID_TEST_SELECT_ALL")), S_OK);
    ASSERT_EQ(map.AddBinding(KeyCode::FromString(WString("Alt+x")), WString("NID_TEST_EXIT")), S_OK);

    // Virtual keys must agree in all their modifiers: Ctrl+Shift+C is 0x23430000 and misses the
    // bound 0x21430000. For characters Alt alone decides. The last case shows that the two kinds
    // do not mix: the X key with Alt is 0x24580000, while the bound character is 0x04000078.
    const struct {
        const char* name;
        KeyCode key;
        const char* command;
    } cases[] = {
        {"press of Ctrl+C", KeyCode(std::uint8_t{0x43}, true, 0, Modifier::kCtrl | Modifier::kLeftCtrl),
         "NID_TEST_COPY"},
        {"auto-repeated press of Ctrl+C", KeyCode(std::uint8_t{0x43}, true, 1, Modifier::kCtrl), "NID_TEST_COPY"},
        {"release of Ctrl+C", KeyCode(std::uint8_t{0x43}, false, 1, Modifier::kCtrl), ""},
        {"press of Ctrl+Shift+C", KeyCode(std::uint8_t{0x43}, true, 0, Modifier::kCtrl | Modifier::kShift), ""},
        {"character of Ctrl+A", KeyCode(u'\x01', Modifier::kCtrl), "NID_TEST_SELECT_ALL"},
        {"character 1 with Shift", KeyCode(u'\x01', Modifier::kShift), "NID_TEST_SELECT_ALL"},
        {"character of Alt+Ctrl+A", KeyCode(u'\x01', Modifier::kCtrl | Modifier::kAlt), ""},
        {"character x with Alt", KeyCode(u'x', Modifier::kAlt), "NID_TEST_EXIT"},
        {"character x with Alt and Ctrl", KeyCode(u'x', Modifier::kAlt | Modifier::kCtrl), "NID_TEST_EXIT"},
        {"character x alone", KeyCode(u'x', 0), ""},
        {"virtual key of X with Alt", KeyCode(std::uint8_t{0x58}, Modifier::kAlt), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the code is passed on, so neither the side of a modifier nor the previous state can
        // affect the match; that is why an auto-repeat finds its command.
        EXPECT_EQ(Narrow(map.FindCommand(c.key.code)), c.command);
    }

    // No-key codes match only themselves.
    EXPECT_TRUE(LKeyBindingMap::KeysMatch(KeyCode::kNoKey | 1, KeyCode::kNoKey | 1));
    // Ctrl is ignored between characters but not here, where the codes have to be equal in full.
    EXPECT_FALSE(LKeyBindingMap::KeysMatch(KeyCode::kNoKey | 1, KeyCode::kNoKey | KeyCode::kCtrl | 1));
    // The same low bits are not enough: character 1 and no-key 1 stay different keys.
    EXPECT_FALSE(LKeyBindingMap::KeysMatch(1, KeyCode::kNoKey | 1));
}

TEST(KeyBindingMap, AKeyIsBoundToOneCommandAtMost)
{
    LKeyBindingMap map;
    const KeyCode f5 = KeyCode::FromString(WString("VKEY_F5"));
    KeyCode f6 = KeyCode::FromString(WString("VKEY_F6"));
    // A bit above the low byte is set on purpose, so that the cut from 0x101 to 0x01 can be seen
    // further down.
    f6.previousState = 0x101;
    f6.sides = 0x04;
    EXPECT_EQ(map.AddBinding(f5, WString("NID_TEST_REFRESH")), S_OK);
    // The limit works one way: a command may have several keys, but a key has a single command.
    EXPECT_EQ(map.AddBinding(f6, WString("NID_TEST_REFRESH")), S_OK);

    EXPECT_EQ(map.AddBinding(f5, WString("NID_TEST_OTHER")), E_INVALIDARG);
    // Binding a key again is refused even for the command it already has, so a repeated call is an
    // error and not a silent success.
    EXPECT_EQ(map.AddBinding(f5, WString("NID_TEST_REFRESH")), E_INVALIDARG);
    // Ctrl and Shift do not tell characters apart.
    EXPECT_EQ(map.AddBinding(KeyCode(u'q', 0), WString("NID_TEST_QUIT")), S_OK);
    // The two codes differ by the Shift flag alone, which character matching ignores, so this is
    // the same key as the plain q.
    EXPECT_EQ(map.AddBinding(KeyCode(u'q', Modifier::kShift), WString("NID_TEST_OTHER")), E_INVALIDARG);
    // An empty command is refused because FindCommand returns an empty text for "not bound"; the
    // two could not be told apart.
    EXPECT_EQ(map.AddBinding(KeyCode::FromString(WString("VKEY_F7")), WString()), E_INVALIDARG);

    // The refused calls above must have left nothing behind, neither their command nor, in the
    // check of F7, their key.
    EXPECT_FALSE(map.HasCommand(WString("NID_TEST_OTHER")));
    EXPECT_FALSE(map.HasCommand(WString()));
    EXPECT_EQ(Narrow(map.FindCommand(KeyCode::FromString(WString("VKEY_F7")).code)), "");

    // The keys of a command in the order they were bound, the whole key
    // kept but only the low byte of its previous state.
    auto keys = map.GetKeyCodes(WString("NID_TEST_REFRESH"));
    // Asserted because the next lines index into the data.
    ASSERT_EQ(keys.GetCount(), 2u);
    EXPECT_EQ(keys.GetData()[0], f5);
    EXPECT_EQ(keys.GetData()[1].code, f6.code);
    EXPECT_EQ(keys.GetData()[1].sides, 0x04u);
    EXPECT_EQ(keys.GetData()[1].previousState, 0x01);
    // A copy: changing it leaves the map alone.
    keys.SetCount(0);
    EXPECT_EQ(map.GetKeyCodes(WString("NID_TEST_REFRESH")).GetCount(), 2u);
    EXPECT_EQ(map.GetKeyCodes(WString("NID_TEST_UNBOUND")).GetCount(), 0u);
    EXPECT_EQ(map.GetKeyCodes(WString()).GetCount(), 0u);
    // The count of the same keys.
    EXPECT_EQ(map.GetCommandKeyCount(WString("NID_TEST_REFRESH")), 2u);
    EXPECT_EQ(map.GetCommandKeyCount(WString("NID_TEST_QUIT")), 1u);
    EXPECT_EQ(map.GetCommandKeyCount(WString("NID_TEST_UNBOUND")), 0u);
    EXPECT_EQ(map.GetCommandKeyCount(WString()), 0u);

    // Clearing must also remove the lookup by key, not just the lists of the commands.
    map.RemoveAll();
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(Narrow(map.FindCommand(f5.code)), "");
}

TEST(KeyBindingMap, TablesBindTheEntriesOfTheirPrefix)
{
    LStringTable::EntryMap entries;
    const auto add = [&entries](const char* id, const char* text) {
        entries[WString(id)].texts[LStringTable::kEnglish] = WString(text);
    };
    // The command is the text after the last dot, so the next entry, with "Menu.File" in between,
    // binds plain NID_TEST_OPEN.
    add("GHK.NID_TEST_APP_EXIT", "Alt+VKEY_F4");
    add("GHK.Menu.File.NID_TEST_OPEN", "Ctrl+VKEY_O");
    // After NID_TEST_APP_EXIT in id order: the key stays with the first command.
    add("GHK.NID_TEST_DUPLICATE", "alt+vkey_f4");
    add("GHK.NID_TEST_SAVE", "Ctrl+VKEY_S");
    // The same letter with one more modifier is a different virtual-key code, 0x27 and 0x23 style
    // flags aside from 0x21, so both commands can be bound.
    add("GHK.NID_TEST_SAVE_AGAIN", "Ctrl+Shift+VKEY_S");
    // This entry and the next three are near misses: no command after the dot, no dot at all, a
    // longer first part, and the prefix in the middle of the id instead of at its start.
    add("GHK.", "VKEY_F9");
    add("GHK", "VKEY_F7");
    add("GHKX.NID_TEST_NEAR", "VKEY_F8");
    add("X.GHK.NID_TEST_INSIDE", "VKEY_F5");
    add("LHK.NID_TEST_LOCAL", "VKEY_F6");
    const ConstRCPtr<LStringTable> table = LStringTable::Create(entries);

    LKeyBindingMap map;
    // The answer is S_OK although the table holds a duplicate key and an entry without a command;
    // such entries are skipped and do not fail the call.
    EXPECT_EQ(map.AddTable(table, WString("GHK")), S_OK);
    // Looks a key up the way it was bound, by parsing its text; an empty result means that nothing
    // is bound.
    const auto commandOf = [&map](const char* text) {
        return Narrow(map.FindCommand(KeyCode::FromString(WString(text)).code));
    };
    EXPECT_EQ(commandOf("Alt+VKEY_F4"), "NID_TEST_APP_EXIT");
    EXPECT_EQ(commandOf("Ctrl+VKEY_O"), "NID_TEST_OPEN");
    EXPECT_EQ(commandOf("Ctrl+VKEY_S"), "NID_TEST_SAVE");
    EXPECT_EQ(commandOf("Ctrl+Shift+VKEY_S"), "NID_TEST_SAVE_AGAIN");
    for (const char* unbound : {"VKEY_F5", "VKEY_F6", "VKEY_F7", "VKEY_F8", "VKEY_F9"}) {
        EXPECT_EQ(commandOf(unbound), "") << unbound;
    }
    // A command whose only key was already taken is not known to the map at all.
    EXPECT_FALSE(map.HasCommand(WString("NID_TEST_DUPLICATE")));
    EXPECT_FALSE(map.HasCommand(WString("NID_TEST_LOCAL")));

    // The same map can take another prefix of the same table, which now binds the F6 that was
    // unbound above.
    EXPECT_EQ(map.AddTable(table, WString("LHK")), S_OK);
    EXPECT_EQ(commandOf("VKEY_F6"), "NID_TEST_LOCAL");
    EXPECT_EQ(map.AddTable(nullptr, WString("GHK")), E_INVALIDARG);
}
