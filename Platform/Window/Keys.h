// The one table between the display library's key codes and the Windows
// virtual keys the framework carries, and the other key and text
// conversions of the window layer's edge.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ZEK::Platform::Window {

struct KeyMapping {
    // The library's key code (layout-dependent, as virtual keys are).
    std::int32_t libraryKey;
    std::uint8_t virtualKey;
};

// Every key both ways. A virtual key appears once; a library key may appear
// twice (the keypad's Enter is the Return key), the first row being the one
// a virtual key maps back to.
std::span<const KeyMapping> GetKeyTable();

// 0 for a key without a virtual key.
std::uint8_t VirtualKeyFromLibraryKey(std::int32_t libraryKey);
// 0 for a virtual key without a library key.
std::int32_t LibraryKeyFromVirtualKey(std::uint8_t virtualKey);

// The virtual key a key message carries: the sided modifier keys folded to
// their general key (left or right Shift 0x10, Ctrl 0x11, Alt 0x12); other
// keys unchanged.
std::uint8_t MessageVirtualKey(std::uint8_t virtualKey);

// The character a key press also types, as the system's key translation
// gives it (Backspace 8, Tab 9, Return 13, Escape 27, Ctrl with a letter 1 to
// 26); 0 for none.
char16_t TranslatedCharacter(std::uint8_t virtualKey, std::uint32_t modifiers);

// Whether text that a key press typed is a key combination rather than text
// to type: Ctrl or the left Alt was held, or the right Alt and the text is the
// key's own character (keyCharacter, the library's key code of a character
// key; either case of a letter) - the right Alt key then acts as Alt, while
// on a layout where it is AltGr it types other characters, which are text.
bool IsKeyCombinationText(std::u16string_view text, std::uint32_t modifiers, std::int32_t keyCharacter);

// UTF-8 to UTF-16; malformed sequences become U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

} // namespace ZEK::Platform::Window
