/*
 * Packs keys into 32-bit code words and converts those words to and from text. The constructors
 * move input-record flags into the code and side words through ModifierBits and SideBits.
 * FromString finds a key by name in the sorted name list, while the two text methods go the other
 * way through arrays indexed by virtual key. All of these look-ups share one KeyTables object,
 * reached through GetKeyTables. A code whose virtual-key bits are zero is treated as a character
 * throughout.
 */
#include "ZEKFramework/System/KeyCode.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ZEK {

namespace {

// One row of either table below: the name is a "VKEY_" name in kNamedKeys and menu text in
// kDisplayNames.
struct NamedKey {
    const char* name;
    std::uint8_t virtualKey;
};

// Every key name with its Windows virtual key. Three keys have several names.
constexpr NamedKey kNamedKeys[] = {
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
    {"VKEY_0", 0x30},
    {"VKEY_1", 0x31},
    {"VKEY_2", 0x32},
    {"VKEY_3", 0x33},
    {"VKEY_4", 0x34},
    {"VKEY_5", 0x35},
    {"VKEY_6", 0x36},
    {"VKEY_7", 0x37},
    {"VKEY_8", 0x38},
    {"VKEY_9", 0x39},
    {"VKEY_A", 0x41},
    {"VKEY_B", 0x42},
    {"VKEY_C", 0x43},
    {"VKEY_D", 0x44},
    {"VKEY_E", 0x45},
    {"VKEY_F", 0x46},
    {"VKEY_G", 0x47},
    {"VKEY_H", 0x48},
    {"VKEY_I", 0x49},
    {"VKEY_J", 0x4A},
    {"VKEY_K", 0x4B},
    {"VKEY_L", 0x4C},
    {"VKEY_M", 0x4D},
    {"VKEY_N", 0x4E},
    {"VKEY_O", 0x4F},
    {"VKEY_P", 0x50},
    {"VKEY_Q", 0x51},
    {"VKEY_R", 0x52},
    {"VKEY_S", 0x53},
    {"VKEY_T", 0x54},
    {"VKEY_U", 0x55},
    {"VKEY_V", 0x56},
    {"VKEY_W", 0x57},
    {"VKEY_X", 0x58},
    {"VKEY_Y", 0x59},
    {"VKEY_Z", 0x5A},
    {"VKEY_LWIN", 0x5B},
    {"VKEY_RWIN", 0x5C},
    {"VKEY_APPS", 0x5D},
    {"VKEY_SLEEP", 0x5F},
    {"VKEY_NUMPAD0", 0x60},
    {"VKEY_NUMPAD1", 0x61},
    {"VKEY_NUMPAD2", 0x62},
    {"VKEY_NUMPAD3", 0x63},
    {"VKEY_NUMPAD4", 0x64},
    {"VKEY_NUMPAD5", 0x65},
    {"VKEY_NUMPAD6", 0x66},
    {"VKEY_NUMPAD7", 0x67},
    {"VKEY_NUMPAD8", 0x68},
    {"VKEY_NUMPAD9", 0x69},
    {"VKEY_MULTIPLY", 0x6A},
    {"VKEY_ADD", 0x6B},
    {"VKEY_SEPARATOR", 0x6C},
    {"VKEY_SUBTRACT", 0x6D},
    {"VKEY_DECIMAL", 0x6E},
    {"VKEY_DIVIDE", 0x6F},
    {"VKEY_F1", 0x70},
    {"VKEY_F2", 0x71},
    {"VKEY_F3", 0x72},
    {"VKEY_F4", 0x73},
    {"VKEY_F5", 0x74},
    {"VKEY_F6", 0x75},
    {"VKEY_F7", 0x76},
    {"VKEY_F8", 0x77},
    {"VKEY_F9", 0x78},
    {"VKEY_F10", 0x79},
    {"VKEY_F11", 0x7A},
    {"VKEY_F12", 0x7B},
    {"VKEY_F13", 0x7C},
    {"VKEY_F14", 0x7D},
    {"VKEY_F15", 0x7E},
    {"VKEY_F16", 0x7F},
    {"VKEY_F17", 0x80},
    {"VKEY_F18", 0x81},
    {"VKEY_F19", 0x82},
    {"VKEY_F20", 0x83},
    {"VKEY_F21", 0x84},
    {"VKEY_F22", 0x85},
    {"VKEY_F23", 0x86},
    {"VKEY_F24", 0x87},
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
// Adding or removing a row stops the build until this count is changed too, which catches a row
// lost by accident.
static_assert(std::size(kNamedKeys) == 149);

// The text menus show per virtual key. 0x08 and 0x09 have none; where a key
// has several names, the first one's display name counts.
constexpr NamedKey kDisplayNames[] = {
    {"Clear", 0x0C},
    {"Return", 0x0D},
    {"Shift", 0x10},
    {"Control", 0x11},
    {"Menu", 0x12},
    {"Pause", 0x13},
    {"Capital", 0x14},
    {"Kana", 0x15},
    {"Junja", 0x17},
    {"Final", 0x18},
    {"Hanja", 0x19},
    {"Escape", 0x1B},
    {"Convert", 0x1C},
    {"Non-convert", 0x1D},
    {"Accept", 0x1E},
    {"Mode Change", 0x1F},
    {"Space", 0x20},
    {"Page Up", 0x21},
    {"Page Down", 0x22},
    {"End", 0x23},
    {"Home", 0x24},
    {"Left Arrow", 0x25},
    {"Up Arrow", 0x26},
    {"Right Arrow", 0x27},
    {"Down Arrow", 0x28},
    {"Select", 0x29},
    {"Print", 0x2A},
    {"Execute", 0x2B},
    {"Snapshot", 0x2C},
    {"Insert", 0x2D},
    {"Del", 0x2E},
    {"Help", 0x2F},
    {"0", 0x30},
    {"1", 0x31},
    {"2", 0x32},
    {"3", 0x33},
    {"4", 0x34},
    {"5", 0x35},
    {"6", 0x36},
    {"7", 0x37},
    {"8", 0x38},
    {"9", 0x39},
    {"A", 0x41},
    {"B", 0x42},
    {"C", 0x43},
    {"D", 0x44},
    {"E", 0x45},
    {"F", 0x46},
    {"G", 0x47},
    {"H", 0x48},
    {"I", 0x49},
    {"J", 0x4A},
    {"K", 0x4B},
    {"L", 0x4C},
    {"M", 0x4D},
    {"N", 0x4E},
    {"O", 0x4F},
    {"P", 0x50},
    {"Q", 0x51},
    {"R", 0x52},
    {"S", 0x53},
    {"T", 0x54},
    {"U", 0x55},
    {"V", 0x56},
    {"W", 0x57},
    {"X", 0x58},
    {"Y", 0x59},
    {"Z", 0x5A},
    {"Left Win", 0x5B},
    {"Right Win", 0x5C},
    {"Apps", 0x5D},
    {"Sleep", 0x5F},
    {"Numpad 0", 0x60},
    {"Numpad 1", 0x61},
    {"Numpad 2", 0x62},
    {"Numpad 3", 0x63},
    {"Numpad 4", 0x64},
    {"Numpad 5", 0x65},
    {"Numpad 6", 0x66},
    {"Numpad 7", 0x67},
    {"Numpad 8", 0x68},
    {"Numpad 9", 0x69},
    {"*", 0x6A},
    {"+", 0x6B},
    {"Separator", 0x6C},
    {"-", 0x6D},
    {".", 0x6E},
    {"/", 0x6F},
    {"F1", 0x70},
    {"F2", 0x71},
    {"F3", 0x72},
    {"F4", 0x73},
    {"F5", 0x74},
    {"F6", 0x75},
    {"F7", 0x76},
    {"F8", 0x77},
    {"F9", 0x78},
    {"F10", 0x79},
    {"F11", 0x7A},
    {"F12", 0x7B},
    {"F13", 0x7C},
    {"F14", 0x7D},
    {"F15", 0x7E},
    {"F16", 0x7F},
    {"F17", 0x80},
    {"F18", 0x81},
    {"F19", 0x82},
    {"F20", 0x83},
    {"F21", 0x84},
    {"F22", 0x85},
    {"F23", 0x86},
    {"F24", 0x87},
    {"Numlock", 0x90},
    {"Scroll", 0x91},
    {"NEC Equal", 0x92},
    {"Masshou", 0x93},
    {"Touroku", 0x94},
    {"Loya", 0x95},
    {"Roya", 0x96},
    {"Left Shift", 0xA0},
    {"Right Shift", 0xA1},
    {"Left Control", 0xA2},
    {"Right Control", 0xA3},
    {"Left Menu", 0xA4},
    {"Right Menu", 0xA5},
    {"Browser Back", 0xA6},
    {"Browser Forward", 0xA7},
    {"Browser Refresh", 0xA8},
    {"Browser Stop", 0xA9},
    {"Browser Search", 0xAA},
    {"Browser Favorites", 0xAB},
    {"Browser Home", 0xAC},
    {"Volume Mute", 0xAD},
    {"Volume Down", 0xAE},
    {"Volume Up", 0xAF},
    {"Media Next Track", 0xB0},
    {"Media Prev Track", 0xB1},
    {"Media Stop", 0xB2},
    {"Media Play Pause", 0xB3},
    {"Launch Mail", 0xB4},
    {"Launch Media Select", 0xB5},
    {"Launch App 1", 0xB6},
    {"Launch App 2", 0xB7},
};
// The two counts fit together: 149 names less 4 extra names for keys that have several leaves 145
// keys, and 0x08 and 0x09 have no menu text, which leaves 143.
static_assert(std::size(kDisplayNames) == 143);
static_assert(sizeof(KeyCode) == 12, "a key record is three 32-bit words");

// The name tables, built once on first use by any operation (the text forms
// as much as the parser) and never changed afterwards; the build is
// thread-safe and the tables are read-only from then on.
struct KeyTables {
    // Key names in code-unit order, for the look-up by name.
    std::vector<NamedKey> byName;
    // Per virtual key: its first name in that order, and its display name.
    std::array<const char*, 256> keyName{};
    // With 256 slots any std::uint8_t is a valid index, so the look-ups need no range check. The
    // empty initialiser leaves null for keys without a name, and callers have to test for it.
    std::array<const char*, 256> displayName{};

    KeyTables() : byName(std::begin(kNamedKeys), std::end(kNamedKeys))
    {
        // The names are ASCII, so byte order is code-unit order.
        std::sort(byName.begin(), byName.end(), [](const NamedKey& a, const NamedKey& b) {
            return std::string_view(a.name) < std::string_view(b.name);
        });
        // This must run after the sort, since the first name met wins. Virtual key 0x15 therefore
        // gets "VKEY_HANGEUL", which sorts before "VKEY_HANGUL" and "VKEY_KANA", although
        // "VKEY_KANA" comes first in the source table.
        for (const NamedKey& key : byName) {
            if (!keyName[key.virtualKey]) {
                keyName[key.virtualKey] = key.name;
            }
        }
        for (const NamedKey& key : kDisplayNames) {
            if (!displayName[key.virtualKey]) {
                displayName[key.virtualKey] = key.name;
            }
        }
    }

    // The virtual key of a name given as UTF-16 code units; 0 when unknown.
    std::uint8_t Find(const WChar* name, int length) const
    {
        // Only ASCII can match; anything else gives an impossible name.
        std::string narrow;
        narrow.reserve(static_cast<std::size_t>(length));
        for (int i = 0; i < length; ++i) {
            // Without this test the cast below would cut a wide character down to an ASCII one:
            // 0x0141 would become 0x41 and pass for "A".
            if (name[i] >= 0x80) {
                return 0;
            }
            narrow.push_back(static_cast<char>(name[i]));
        }
        // The comparison has to order names exactly as the constructor's sort did, or the binary
        // search would miss names that are present.
        const auto found =
            std::lower_bound(byName.begin(), byName.end(), narrow, [](const NamedKey& key, const std::string& wanted) {
                return std::string_view(key.name) < wanted;
            });
        // The search yields the first name not less than the wanted one, so equality must be
        // checked: "VKEY_F25" lands on "VKEY_F3" and is rejected. 0 can stand for unknown because
        // the lowest virtual key in the table is 0x08.
        return found != byName.end() && narrow == found->name ? found->virtualKey : 0;
    }
};

const KeyTables& GetKeyTables()
{
    static const KeyTables tables;
    return tables;
}

// The code bits and the side bits of input-record modifier flags.
std::uint32_t ModifierBits(std::int32_t flags)
{
    // The flags are laid out differently from the code word, so each is translated by itself
    // instead of being shifted as a group. For example, kCtrl with kAlt is 0x41 and becomes
    // 0x05000000. The left and right flags add nothing here.
    std::uint32_t bits = 0;
    if (flags & Modifier::kCtrl) {
        bits |= KeyCode::kCtrl;
    }
    if (flags & Modifier::kShift) {
        bits |= KeyCode::kShift;
    }
    if (flags & Modifier::kAlt) {
        bits |= KeyCode::kAlt;
    }
    if (flags & Modifier::kWindows) {
        bits |= KeyCode::kCommand;
    }
    if (flags & Modifier::kExtra) {
        bits |= KeyCode::kExtra;
    }
    return bits;
}

// Gives the value for KeyCode::sides, which is kept apart from the code word so that the side held
// does not affect key matching. Flags 0x3 (kCtrl and kLeftCtrl) give 0x04, while 0x2 alone gives
// 0.
std::uint32_t SideBits(std::int32_t flags)
{
    // A side counts only together with its general flag.
    struct Side {
        std::int32_t general;
        std::int32_t side;
        std::uint32_t bit;
    };
    // Each row ties a general flag and a side flag to the result bit. Shift comes first in the
    // side bits but Ctrl comes first in the flags, so the bits cannot simply be copied.
    static constexpr Side kSides[] = {
        {Modifier::kShift, Modifier::kLeftShift, KeyCode::kLeftShiftSide},
        {Modifier::kShift, Modifier::kRightShift, KeyCode::kRightShiftSide},
        {Modifier::kCtrl, Modifier::kLeftCtrl, KeyCode::kLeftCtrlSide},
        {Modifier::kCtrl, Modifier::kRightCtrl, KeyCode::kRightCtrlSide},
        {Modifier::kAlt, Modifier::kLeftAlt, KeyCode::kLeftAltSide},
        {Modifier::kAlt, Modifier::kRightAlt, KeyCode::kRightAltSide},
        {Modifier::kWindows, Modifier::kLeftWindows, KeyCode::kLeftWindowsSide},
        {Modifier::kWindows, Modifier::kRightWindows, KeyCode::kRightWindowsSide},
    };
    std::uint32_t bits = 0;
    for (const Side& side : kSides) {
        if ((flags & side.general) && (flags & side.side)) {
            bits |= side.bit;
        }
    }
    return bits;
}

// "Ctrl+", "Alt+", "Shift+", "Cmd+" for the modifier bits of code, in that order.
std::string ModifierPrefixes(std::uint32_t code)
{
    // The order is fixed, so equal modifier bits always give the same text. The extra and down
    // bits produce no text.
    std::string text;
    if (code & KeyCode::kCtrl) {
        text += "Ctrl+";
    }
    if (code & KeyCode::kAlt) {
        text += "Alt+";
    }
    if (code & KeyCode::kShift) {
        text += "Shift+";
    }
    if (code & KeyCode::kCommand) {
        text += "Cmd+";
    }
    return text;
}

} // namespace

// Pressing virtual key 0x73 with Alt packs to 0x00730000, 0x20000000 and 0x04000000, together
// 0x24730000. Its release lacks the down bit and gives 0x04730000, so it does not match a binding
// made for the press.
KeyCode::KeyCode(std::uint8_t virtualKey, bool down, std::int32_t previous, std::int32_t modifierFlags)
    : code((static_cast<std::uint32_t>(virtualKey) << 16) | (down ? kDown : 0) | ModifierBits(modifierFlags)),
      sides(SideBits(modifierFlags)), previousState(previous)
{
}

// The static type of the first argument chooses between this constructor and the virtual-key one:
// 0x41 as a WChar packs to 0x00000041, but as a std::uint8_t to 0x20410000. Callers must therefore
// keep the type exact.
KeyCode::KeyCode(WChar character, std::int32_t modifierFlags)
    : code(static_cast<std::uint32_t>(character) | ModifierBits(modifierFlags)), sides(SideBits(modifierFlags))
{
}

// Setting the down bit makes the word equal to that of a press message with the same key and
// modifiers, which the exact comparison of virtual-key codes in KeysMatch requires.
KeyCode::KeyCode(std::uint8_t virtualKey, std::int32_t modifierFlags)
    : code((static_cast<std::uint32_t>(virtualKey) << 16) | kDown | ModifierBits(modifierFlags)),
      sides(SideBits(modifierFlags))
{
}

// "Alt+VKEY_F4" finds the name at position 4, looks up its 7 characters as 0x73, and with Alt and
// the down bit becomes 0x24730000. No failure is reported; callers get a code word for any text.
KeyCode KeyCode::FromString(const WString& text)
{
    KeyCode result;
    // This is the fallback for a text that names no key; every other path builds a fresh KeyCode.
    result.code = kDown;

    // Only the words and key names are sought in the upper-cased copy. The bracket and
    // last-character forms read the original text, so a character keeps its case.
    const WString upper = text.ToUpper();
    const bool ctrl = upper.Find(WString("CTRL")) >= 0;
    const bool alt = upper.Find(WString("ALT")) >= 0;
    const bool shift = upper.Find(WString("SHIFT")) >= 0;
    const bool command = upper.Find(WString("COMMAND")) >= 0;

    const int namePosition = upper.Find(WString("VKEY_"));
    if (namePosition >= 0) {
        // The name runs to the end of the text, so modifiers have to stand in front of it:
        // "VKEY_F4+Alt" would look up "VKEY_F4+ALT", which is no known name.
        const std::uint8_t virtualKey =
            GetKeyTables().Find(upper.GetString() + namePosition, upper.GetLength() - namePosition);
        const std::int32_t flags = (ctrl ? Modifier::kCtrl : 0) | (alt ? Modifier::kAlt : 0) |
                                   (shift ? Modifier::kShift : 0) | (command ? Modifier::kWindows : 0);
        return KeyCode(virtualKey, flags);
    }

    // Ctrl and Shift are left out for characters. That does not change which keys match, since
    // KeysMatch ignores both when it compares two character codes.
    const std::int32_t flags = alt ? Modifier::kAlt : 0;
    const int open = text.Find('[', 0);
    if (open < 0) {
        const int length = text.GetLength();
        if (length == 0) {
            return result;
        }
        // "Alt+x" takes "x" (0x78) and gives 0x04000078, without a down bit, like a character
        // message.
        return KeyCode(text.GetAt(length - 1), flags);
    }
    const int close = text.Find(']', 0);
    if (close < 0) {
        return result;
    }
    // The number between the brackets; a "]" before the "[" leaves nothing
    // between them. The number is cut to one UTF-16 code unit, so that it can
    // never reach the virtual-key or modifier bits.
    const WString number = close > open ? text.Mid(open + 1, static_cast<std::uint32_t>(close - open - 1)) : WString();
    // "[13]" gives 0x0000000D. "[65549]" is 0x1000D and is cut to the same 0x000D; uncut, its bit
    // 16 would read as virtual key 1. The cast to WChar also selects the character constructor.
    return KeyCode(static_cast<WChar>(static_cast<std::uint32_t>(number.ToInt()) & kCharacterMask), flags);
}

// 0x24730000 gives "Alt+F4". The text is meant for display: FromString looks for "VKEY_" names, so
// it would read this one as the character "4" with Alt.
WString KeyCode::GetAcceleratorText(std::uint32_t code)
{
    std::string text = ModifierPrefixes(code);
    if (!(code & kNoKey)) {
        const std::uint8_t virtualKey = GetVirtualKey(code);
        if (virtualKey != 0) {
            // A key without menu text, such as 0x08, leaves just the modifier prefixes.
            if (const char* name = GetKeyTables().displayName[virtualKey]) {
                text += name;
            }
        } else {
            const std::uint32_t character = code & kCharacterMask;
            // Adding 64 moves a control code to its capital letter: 3 becomes 67, so the word
            // 0x00000003 reads "Ctrl+C".
            if (character >= 1 && character <= 26) {
                text += "Ctrl+";
                text += static_cast<char>(character + 64);
            } else if (character >= 33 && character <= 126) {
                text += static_cast<char>(character);
            }
        }
    }
    return WString(text.c_str());
}

// 0x24730000 gives "Alt+VKEY_F4", which FromString turns back into the same word. The down bit is
// not written, so the release 0x04730000 gives the same text.
WString KeyCode::GetBindingText(std::uint32_t code)
{
    std::string text = ModifierPrefixes(code);
    if (!(code & kNoKey)) {
        const std::uint8_t virtualKey = GetVirtualKey(code);
        if (virtualKey != 0) {
            if (const char* name = GetKeyTables().keyName[virtualKey]) {
                text += name;
            }
        } else {
            // A number can carry any UTF-16 code unit in ASCII text, even one that has a meaning
            // to the parser: "[" is written as "[91]", whereas a bare "[" would be read as an
            // unclosed bracket.
            text += "[" + std::to_string(code & kCharacterMask) + "]";
        }
    }
    return WString(text.c_str());
}

// The result points to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* KeyCode::GetKeyName(std::uint8_t virtualKey)
{
    return GetKeyTables().keyName[virtualKey];
}

// Null here does not mean that the key is unknown: 0x08 has no menu text, yet GetKeyName returns
// "VKEY_BACK" for it.
const char* KeyCode::GetDisplayName(std::uint8_t virtualKey)
{
    return GetKeyTables().displayName[virtualKey];
}

} // namespace ZEK
