// The virtual keys that controls and windows name in code, in the Windows
// virtual-key numbering that KeyCode carries (KeyCode.h); the names follow the
// binding texts ("VKEY_RETURN" is kReturn).
#pragma once

#include <cstdint>

namespace ZEK::VirtualKey {

inline constexpr std::uint8_t kLeftButton = 0x01;
inline constexpr std::uint8_t kRightButton = 0x02;
inline constexpr std::uint8_t kMiddleButton = 0x04;
inline constexpr std::uint8_t kBack = 0x08;
inline constexpr std::uint8_t kTab = 0x09;
inline constexpr std::uint8_t kReturn = 0x0D;
inline constexpr std::uint8_t kShift = 0x10;
inline constexpr std::uint8_t kControl = 0x11;
// Alt ("VKEY_MENU").
inline constexpr std::uint8_t kMenu = 0x12;
inline constexpr std::uint8_t kEscape = 0x1B;
inline constexpr std::uint8_t kSpace = 0x20;
inline constexpr std::uint8_t kPageUp = 0x21;
inline constexpr std::uint8_t kPageDown = 0x22;
inline constexpr std::uint8_t kEnd = 0x23;
inline constexpr std::uint8_t kHome = 0x24;
inline constexpr std::uint8_t kLeft = 0x25;
inline constexpr std::uint8_t kUp = 0x26;
inline constexpr std::uint8_t kRight = 0x27;
inline constexpr std::uint8_t kDown = 0x28;
inline constexpr std::uint8_t kDelete = 0x2E;

} // namespace ZEK::VirtualKey
