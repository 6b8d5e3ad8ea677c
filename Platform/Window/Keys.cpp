/*
 * Translates between SDL key codes and one-byte virtual keys, derives from a virtual key what a
 * key message carries and which character it types, and converts text between UTF-8 and UTF-16.
 * The key lookups in both directions come from one constant table: the forward one scans its rows,
 * the backward one indexes an array built from them at compile time. The remaining functions work
 * from their arguments alone, so nothing here changes at run time and no call depends on an
 * earlier one.
 */
#include "Platform/Window/Keys.h"

#include "Platform/Window/Events.h"

#include <SDL2/SDL_keycode.h>

#include <array>

namespace ZEK::Platform::Window {

namespace {

// Row order matters where two rows share a virtual key: Return stands before the keypad's Enter,
// so 0x0D maps back to SDLK_RETURN. Shift, Ctrl and Alt are listed only by side (0xA0 to 0xA5);
// their general codes 0x10 to 0x12 have no row.
constexpr KeyMapping kKeyTable[] = {
    {SDLK_CANCEL, 0x03},
    {SDLK_BACKSPACE, 0x08},
    {SDLK_TAB, 0x09},
    {SDLK_CLEAR, 0x0C},
    {SDLK_RETURN, 0x0D},
    {SDLK_KP_ENTER, 0x0D},
    {SDLK_PAUSE, 0x13},
    {SDLK_CAPSLOCK, 0x14},
    {SDLK_ESCAPE, 0x1B},
    {SDLK_SPACE, 0x20},
    {SDLK_PAGEUP, 0x21},
    {SDLK_PAGEDOWN, 0x22},
    {SDLK_END, 0x23},
    {SDLK_HOME, 0x24},
    {SDLK_LEFT, 0x25},
    {SDLK_UP, 0x26},
    {SDLK_RIGHT, 0x27},
    {SDLK_DOWN, 0x28},
    {SDLK_SELECT, 0x29},
    {SDLK_EXECUTE, 0x2B},
    {SDLK_PRINTSCREEN, 0x2C},
    {SDLK_INSERT, 0x2D},
    {SDLK_DELETE, 0x2E},
    {SDLK_HELP, 0x2F},
    {SDLK_0, 0x30},
    {SDLK_1, 0x31},
    {SDLK_2, 0x32},
    {SDLK_3, 0x33},
    {SDLK_4, 0x34},
    {SDLK_5, 0x35},
    {SDLK_6, 0x36},
    {SDLK_7, 0x37},
    {SDLK_8, 0x38},
    {SDLK_9, 0x39},
    {SDLK_a, 0x41},
    {SDLK_b, 0x42},
    {SDLK_c, 0x43},
    {SDLK_d, 0x44},
    {SDLK_e, 0x45},
    {SDLK_f, 0x46},
    {SDLK_g, 0x47},
    {SDLK_h, 0x48},
    {SDLK_i, 0x49},
    {SDLK_j, 0x4A},
    {SDLK_k, 0x4B},
    {SDLK_l, 0x4C},
    {SDLK_m, 0x4D},
    {SDLK_n, 0x4E},
    {SDLK_o, 0x4F},
    {SDLK_p, 0x50},
    {SDLK_q, 0x51},
    {SDLK_r, 0x52},
    {SDLK_s, 0x53},
    {SDLK_t, 0x54},
    {SDLK_u, 0x55},
    {SDLK_v, 0x56},
    {SDLK_w, 0x57},
    {SDLK_x, 0x58},
    {SDLK_y, 0x59},
    {SDLK_z, 0x5A},
    {SDLK_LGUI, 0x5B},
    {SDLK_RGUI, 0x5C},
    {SDLK_APPLICATION, 0x5D},
    {SDLK_SLEEP, 0x5F},
    {SDLK_KP_0, 0x60},
    {SDLK_KP_1, 0x61},
    {SDLK_KP_2, 0x62},
    {SDLK_KP_3, 0x63},
    {SDLK_KP_4, 0x64},
    {SDLK_KP_5, 0x65},
    {SDLK_KP_6, 0x66},
    {SDLK_KP_7, 0x67},
    {SDLK_KP_8, 0x68},
    {SDLK_KP_9, 0x69},
    {SDLK_KP_MULTIPLY, 0x6A},
    {SDLK_KP_PLUS, 0x6B},
    {SDLK_KP_COMMA, 0x6C},
    {SDLK_KP_MINUS, 0x6D},
    {SDLK_KP_PERIOD, 0x6E},
    {SDLK_KP_DIVIDE, 0x6F},
    {SDLK_F1, 0x70},
    {SDLK_F2, 0x71},
    {SDLK_F3, 0x72},
    {SDLK_F4, 0x73},
    {SDLK_F5, 0x74},
    {SDLK_F6, 0x75},
    {SDLK_F7, 0x76},
    {SDLK_F8, 0x77},
    {SDLK_F9, 0x78},
    {SDLK_F10, 0x79},
    {SDLK_F11, 0x7A},
    {SDLK_F12, 0x7B},
    {SDLK_F13, 0x7C},
    {SDLK_F14, 0x7D},
    {SDLK_F15, 0x7E},
    {SDLK_F16, 0x7F},
    {SDLK_F17, 0x80},
    {SDLK_F18, 0x81},
    {SDLK_F19, 0x82},
    {SDLK_F20, 0x83},
    {SDLK_F21, 0x84},
    {SDLK_F22, 0x85},
    {SDLK_F23, 0x86},
    {SDLK_F24, 0x87},
    {SDLK_NUMLOCKCLEAR, 0x90},
    {SDLK_SCROLLLOCK, 0x91},
    {SDLK_LSHIFT, 0xA0},
    {SDLK_RSHIFT, 0xA1},
    {SDLK_LCTRL, 0xA2},
    {SDLK_RCTRL, 0xA3},
    {SDLK_LALT, 0xA4},
    {SDLK_RALT, 0xA5},
    {SDLK_AC_BACK, 0xA6},
    {SDLK_AC_FORWARD, 0xA7},
    {SDLK_AC_REFRESH, 0xA8},
    {SDLK_AC_STOP, 0xA9},
    {SDLK_AC_SEARCH, 0xAA},
    {SDLK_AC_BOOKMARKS, 0xAB},
    {SDLK_AC_HOME, 0xAC},
    {SDLK_MUTE, 0xAD},
    {SDLK_VOLUMEDOWN, 0xAE},
    {SDLK_VOLUMEUP, 0xAF},
    {SDLK_AUDIONEXT, 0xB0},
    {SDLK_AUDIOPREV, 0xB1},
    {SDLK_AUDIOSTOP, 0xB2},
    {SDLK_AUDIOPLAY, 0xB3},
    {SDLK_MAIL, 0xB4},
    {SDLK_MEDIASELECT, 0xB5},
    {SDLK_COMPUTER, 0xB6},
    {SDLK_CALCULATOR, 0xB7},
    {SDLK_SEMICOLON, 0xBA},
    {SDLK_EQUALS, 0xBB},
    {SDLK_COMMA, 0xBC},
    {SDLK_MINUS, 0xBD},
    {SDLK_PERIOD, 0xBE},
    {SDLK_SLASH, 0xBF},
    {SDLK_BACKQUOTE, 0xC0},
    {SDLK_LEFTBRACKET, 0xDB},
    {SDLK_BACKSLASH, 0xDC},
    {SDLK_RIGHTBRACKET, 0xDD},
    {SDLK_QUOTE, 0xDE},
    {SDLK_LESS, 0xE2},
};

// Virtual key to the first library key of its rows.
constexpr std::array<std::int32_t, 256> MakeReverse()
{
    std::array<std::int32_t, 256> reverse{};
    for (const KeyMapping& m : kKeyTable) {
        // Zero marks a slot not yet filled, so a later row cannot replace an earlier one. A row
        // whose library key were 0 would look like no row at all.
        if (reverse[m.virtualKey] == 0) {
            reverse[m.virtualKey] = m.libraryKey;
        }
    }
    return reverse;
}
// Has to follow the table and MakeReverse, since it is evaluated during compilation.
constexpr std::array<std::int32_t, 256> kReverse = MakeReverse();

constexpr char16_t kReplacement = 0xFFFD;

} // namespace

std::span<const KeyMapping> GetKeyTable()
{
    // The span views an array of static lifetime, so callers may keep it.
    return kKeyTable;
}

std::uint8_t VirtualKeyFromLibraryKey(std::int32_t libraryKey)
{
    // A linear scan: library key codes are spread too widely to index an array with them, as many
    // carry a high marker bit.
    for (const KeyMapping& m : kKeyTable) {
        if (m.libraryKey == libraryKey) {
            return m.virtualKey;
        }
    }
    return 0;
}

std::int32_t LibraryKeyFromVirtualKey(std::uint8_t virtualKey)
{
    // No range check is needed: a std::uint8_t cannot exceed the last of the 256 slots.
    return kReverse[virtualKey];
}

// The folding goes one way. LibraryKeyFromVirtualKey gives 0 for 0x10, 0x11 and 0x12, so look up
// the library key from the sided code before folding it.
std::uint8_t MessageVirtualKey(std::uint8_t virtualKey)
{
    switch (virtualKey) {
    case 0xA0:
    case 0xA1:
        return 0x10;
    case 0xA2:
    case 0xA3:
        return 0x11;
    case 0xA4:
    case 0xA5:
        return 0x12;
    default:
        return virtualKey;
    }
}

char16_t TranslatedCharacter(std::uint8_t virtualKey, std::uint32_t modifiers)
{
    // These four keys are settled before the modifiers are looked at, so they give the same
    // character whatever is held.
    switch (virtualKey) {
    case 0x08:
        return 8;
    case 0x09:
        return 9;
    case 0x0D:
        return 13;
    case 0x1B:
        return 27;
    default:
        break;
    }
    // Ctrl with a letter types a control character, unless Alt is held too
    // (Ctrl+Alt is how some layouts type their third-level characters).
    if (virtualKey >= 0x41 && virtualKey <= 0x5A && (modifiers & Modifiers::kCtrl) != 0 &&
        (modifiers & Modifiers::kAlt) == 0) {
        // The letters' virtual keys start at 0x41, so C (0x43) gives 3 and Z (0x5A) gives 26.
        return static_cast<char16_t>(virtualKey - 0x40);
    }
    return 0;
}

bool IsKeyCombinationText(std::u16string_view text, std::uint32_t modifiers, std::int32_t keyCharacter)
{
    if ((modifiers & (Modifiers::kCtrl | Modifiers::kLeftAlt)) != 0) {
        return true;
    }
    // Reached only without Ctrl and left Alt. The size counts UTF-16 units, so empty text, a
    // surrogate pair or several characters typed with the right Alt stay text.
    if ((modifiers & Modifiers::kRightAlt) == 0 || text.size() != 1) {
        return false;
    }
    const char32_t c = text[0];
    // Library key codes of letters are lower case: a typed "A" matches the key code of 'a' through
    // this folding, while "@" typed on the Q key matches neither form and stays text.
    const char32_t lower = c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
    return static_cast<std::int32_t>(c) == keyCharacter || static_cast<std::int32_t>(lower) == keyCharacter;
}

std::u16string Utf16FromUtf8(std::string_view text)
{
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::uint32_t code = 0;
        std::size_t length = 0;
        // The smallest code point that needs a sequence of this length; anything below it is an
        // overlong form and is refused further down.
        std::uint32_t least = 0;
        if (c < 0x80) {
            code = c;
            length = 1;
        } else if ((c & 0xE0) == 0xC0) {
            code = c & 0x1F;
            length = 2;
            least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            code = c & 0x0F;
            length = 3;
            least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            code = c & 0x07;
            length = 4;
            least = 0x10000;
        } else {
            // A continuation byte without a lead, or a byte from 0xF8 up, starts no sequence.
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // Checked before the loop, which then never reads past the end when a sequence is cut off.
        bool valid = i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
            } else {
                // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
                code = (code << 6) | (next & 0x3F);
            }
        }
        // Refuses broken, overlong and too large sequences as well as encoded surrogates, which
        // would otherwise put unpaired halves into the result. Only the lead byte is skipped, so a
        // valid character right after it is still read; a cut-off E2 82 therefore gives two
        // replacement characters.
        if (!valid || code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            // The 20 bits left after the subtraction are split into two halves of ten: U+1F600
            // leaves 0xF600 and becomes D83D DE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return out;
}

std::string Utf8FromUtf16(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t code = text[i];
        // The index test comes before the look at the next unit, so a high surrogate at the very
        // end falls through to the replacement branch.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // The low half is used up here; without this step the loop would meet it again and
            // write a replacement character for it.
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = kReplacement;
        }
        // The length follows from the code's size, with six bits in each byte after the first:
        // 0xE9 becomes C3 A9. A replaced surrogate takes the three-byte branch.
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

} // namespace ZEK::Platform::Window
