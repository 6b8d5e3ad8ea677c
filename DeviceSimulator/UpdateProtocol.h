// The device's update protocol as its boot loader speaks it, and its MIDI
// identity exchange in normal operation.
//
// Commands are 32-byte packets "U" "O" command data..., carried in the first
// 32 bytes of a 64-byte output report; replies are 32-byte packets "U" "I"
// (command + 0x30) data... in the first 32 bytes of a 64-byte input report.
// A command the boot loader refuses is answered with (command + 0x20) in
// place of (command + 0x30).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ZEK::DeviceSimulator {

inline constexpr std::size_t kPacketSize = 32;
inline constexpr std::size_t kReportSize = 64;
inline constexpr std::size_t kBlockSize = 16;

inline constexpr std::uint8_t kMagic = 0x55;       // "U"
inline constexpr std::uint8_t kCommandMark = 0x4F; // "O"
inline constexpr std::uint8_t kReplyMark = 0x49;   // "I"

inline constexpr std::uint8_t kCommandStart = 0xC1;
inline constexpr std::uint8_t kCommandDataBlock = 0xC2;
inline constexpr std::uint8_t kCommandFinish = 0xC3;
inline constexpr std::uint8_t kCommandQuery = 0xC4;

inline constexpr std::uint8_t kReplyOffset = 0x30;
inline constexpr std::uint8_t kRefusalOffset = 0x20;

// Data block layout.
inline constexpr std::size_t kBlockOffsetAt = 3; // 4 bytes, most significant first
inline constexpr std::size_t kBlockNumberAt = 7; // 2 bytes: block number modulo 64
inline constexpr std::size_t kBlockDataAt = 9;   // 16 bytes
inline constexpr std::size_t kBlockSumAt = 30;   // 2 bytes: sum of the 16 data bytes

// The boot loader's own version, reported in bytes 4 and 6 of the query
// reply as two nibbles each: 1.0.0.0.
inline constexpr std::uint8_t kBootLoaderVersionHigh = 0x10;
inline constexpr std::uint8_t kBootLoaderVersionLow = 0x00;

using Packet = std::array<std::uint8_t, kPacketSize>;

// A command packet without data.
Packet MakeCommand(std::uint8_t command);

// A data block command: offset in the image, block index (sent modulo 64) and
// up to 16 data bytes, zero-filled.
Packet MakeDataBlock(std::uint32_t offset, std::uint32_t blockIndex, std::span<const std::uint8_t> data);

// The 16-bit sum of 16 data bytes.
std::uint16_t BlockSum(std::span<const std::uint8_t, kBlockSize> data);

// MIDI universal non-real-time identity request, and the length of the
// device's identity reply; reply bytes 13 and 14 carry its version.
inline constexpr std::array<std::uint8_t, 6> kIdentityRequest = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
inline constexpr std::size_t kIdentityReplySize = 37;
inline constexpr std::size_t kIdentityVersionAt = 13;

std::array<std::uint8_t, kIdentityReplySize> MakeIdentityReply(std::uint8_t major, std::uint8_t minor);

} // namespace ZEK::DeviceSimulator
