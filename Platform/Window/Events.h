// The event records of the window layer, and the hooks its event pump calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ZEK::Platform::Window {

// Modifier flags of events: a general flag per modifier and one per side,
// set together with the general one.
namespace Modifiers {
constexpr std::uint32_t kCtrl = 0x001;
constexpr std::uint32_t kLeftCtrl = 0x002;
constexpr std::uint32_t kRightCtrl = 0x004;
constexpr std::uint32_t kShift = 0x008;
constexpr std::uint32_t kLeftShift = 0x010;
constexpr std::uint32_t kRightShift = 0x020;
constexpr std::uint32_t kAlt = 0x040;
constexpr std::uint32_t kLeftAlt = 0x080;
constexpr std::uint32_t kRightAlt = 0x100;
constexpr std::uint32_t kWindows = 0x200;
constexpr std::uint32_t kLeftWindows = 0x400;
constexpr std::uint32_t kRightWindows = 0x800;
} // namespace Modifiers

// Mouse buttons.
constexpr std::int32_t kButtonLeft = 1;
constexpr std::int32_t kButtonMiddle = 2;
constexpr std::int32_t kButtonRight = 4;

// One wheel notch.
constexpr std::int32_t kWheelDelta = 120;

enum class EventType : std::uint8_t {
    None,
    // x, y: the pointer in client coordinates; buttons.
    PointerMove,
    // button, clicks (2 for the second press of a double click), x, y.
    ButtonDown,
    ButtonUp,
    // wheelX, wheelY in 1/120 notches (y up, x right positive); x, y.
    Wheel,
    // virtualKey (the key's Windows virtual key, sides folded: both Shift keys
    // give 0x10), down, repeat, modifiers.
    Key,
    // text: UTF-16 characters typed; modifiers.
    Text,
    FocusIn,
    FocusOut,
    // A part of the window needs repainting (its whole client area).
    Expose,
    // x, y: the new client size.
    Resize,
    // x, y: the new client origin on the screen.
    Move,
    // The user asks to close the window.
    Close,
    // paths: the files dropped together, each path whole, UTF-8; x, y where
    // they landed.
    DropFile,
    // Another program took the clipboard (window 0).
    ClipboardUpdate,
    // Backend::Wake was called (window 0).
    Wake,
    // The displays changed (window 0), or the window moved to another one.
    DisplayChanged,
    // The application is asked to quit (window 0).
    Quit,
};

struct Event {
    EventType type = EventType::None;
    // The window's id; 0 for events of the whole application.
    std::uint32_t window = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t button = 0;
    std::int32_t clicks = 0;
    std::uint32_t buttons = 0;
    std::int32_t wheelX = 0;
    std::int32_t wheelY = 0;
    std::uint8_t virtualKey = 0;
    bool down = false;
    bool repeat = false;
    std::uint32_t modifiers = 0;
    std::u16string text;
    std::vector<std::string> paths;
};

} // namespace ZEK::Platform::Window
