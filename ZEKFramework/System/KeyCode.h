// Keys as the framework carries them: KeyCode packs a Windows virtual key or a
// UTF-16 character, the held modifiers and a down flag into one 32-bit word,
// so that a key is compared with a bound key by one integer comparison. Two
// text forms go with it: the accelerator text that menus show ("Alt+F4") and
// the binding text of string tables and key parameters ("Alt+VKEY_F4"), which
// FromString reads back.
//
// Keys keep the Windows virtual-key numbering ("VKEY_RETURN" is 0x0D); the
// window layer translates the platform's keys into it.
#pragma once

#include "ZEKFramework/ObjectBase/Types.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

// Modifier flags of input records: a general flag per modifier and one flag
// per side, set together with the general one.
namespace Modifier {
constexpr std::int32_t kCtrl = 0x1;
constexpr std::int32_t kLeftCtrl = 0x2;
constexpr std::int32_t kRightCtrl = 0x4;
constexpr std::int32_t kShift = 0x8;
constexpr std::int32_t kLeftShift = 0x10;
constexpr std::int32_t kRightShift = 0x20;
constexpr std::int32_t kAlt = 0x40;
constexpr std::int32_t kLeftAlt = 0x80;
constexpr std::int32_t kRightAlt = 0x100;
constexpr std::int32_t kWindows = 0x200;
constexpr std::int32_t kLeftWindows = 0x400;
constexpr std::int32_t kRightWindows = 0x800;
// Carried into the code word (bit 28); no input source sets it.
constexpr std::int32_t kExtra = 0x1000;
} // namespace Modifier

struct KeyCode {
    // Bits of code.
    static constexpr std::uint32_t kCharacterMask = 0x0000FFFF;
    static constexpr std::uint32_t kVirtualKeyMask = 0x00FF0000;
    static constexpr std::uint32_t kCtrl = 0x01000000;
    static constexpr std::uint32_t kShift = 0x02000000;
    static constexpr std::uint32_t kAlt = 0x04000000;
    static constexpr std::uint32_t kCommand = 0x08000000;
    static constexpr std::uint32_t kExtra = 0x10000000;
    static constexpr std::uint32_t kDown = 0x20000000;
    // No key: a code with this bit stands for no binding.
    static constexpr std::uint32_t kNoKey = 0x80000000;

    // Bits of sides: the physical modifier keys held.
    static constexpr std::uint32_t kLeftShiftSide = 0x01;
    static constexpr std::uint32_t kRightShiftSide = 0x02;
    static constexpr std::uint32_t kLeftCtrlSide = 0x04;
    static constexpr std::uint32_t kRightCtrlSide = 0x08;
    static constexpr std::uint32_t kLeftAltSide = 0x10;
    static constexpr std::uint32_t kRightAltSide = 0x20;
    static constexpr std::uint32_t kLeftWindowsSide = 0x40;
    static constexpr std::uint32_t kRightWindowsSide = 0x80;

    // The packed key: character (bits 0-15) or virtual key (bits 16-23),
    // modifiers and the down bit.
    std::uint32_t code = 0;
    // Which physical modifier keys are held.
    std::uint32_t sides = 0;
    // 1 for an auto-repeated press and for every release, else 0; only the
    // low byte is significant.
    std::int32_t previousState = 0;

    constexpr KeyCode() = default;
    // A key message: the virtual key in bits 16-23, the down bit when down.
    KeyCode(std::uint8_t virtualKey, bool down, std::int32_t previousState, std::int32_t modifierFlags);
    // A character message: the character in bits 0-15, no down bit.
    KeyCode(WChar character, std::int32_t modifierFlags);
    // A virtual key alone, always with the down bit: what bindings and
    // fixed-key comparisons use.
    KeyCode(std::uint8_t virtualKey, std::int32_t modifierFlags);

    bool operator==(const KeyCode&) const = default;

    // The virtual key of a code word; 0 for a character code.
    static constexpr std::uint8_t GetVirtualKey(std::uint32_t code) { return static_cast<std::uint8_t>(code >> 16); }
    static constexpr bool IsCharacterCode(std::uint32_t code) { return (code & kVirtualKeyMask) == 0; }

    // Parses a binding text:
    //  - with "VKEY_" in it: the key named from there to the end ("VKEY_F4";
    //    an unknown name gives virtual key 0), with the modifiers whose words
    //    "CTRL", "ALT", "SHIFT", "COMMAND" occur anywhere in the text;
    //  - else with "[" and "]": the character whose number stands between
    //    them ("[13]"), taken as a UTF-16 code unit, with Alt when "ALT"
    //    occurs;
    //  - else the text's last character, with Alt when "ALT" occurs.
    // Words and names are compared upper-cased. A text with "[" and no "]",
    // and the empty text, give the down bit alone (0x20000000), which no key
    // message produces.
    static KeyCode FromString(const WString& text);

    // Menu text: "Ctrl+", "Alt+", "Shift+", "Cmd+" as held, then the key's
    // display name ("Page Up"), the character for a printable ASCII character,
    // or "Ctrl+" and the letter for a control character from 1 to 26. A code
    // with the no-key bit gives the prefixes alone.
    static WString GetAcceleratorText(std::uint32_t code);
    // The text form of a key: the same prefixes, then the key's name
    // ("VKEY_F4") or the character's number in brackets ("[97]").
    static WString GetBindingText(std::uint32_t code);

    // The "VKEY_" name of a virtual key (the first in name order where a key
    // has several), or null when it has none.
    static const char* GetKeyName(std::uint8_t virtualKey);
    // The menu name of a virtual key, or null when it has none.
    static const char* GetDisplayName(std::uint8_t virtualKey);
};

} // namespace ZEK
