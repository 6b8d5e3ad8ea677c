// The boot loader's command protocol: 32-byte "UO" command packets carried in
// HID output reports and 32-byte "UI" replies in input reports.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace DeviceProtocol {

inline constexpr std::size_t kPacketSize = 32;
inline constexpr std::size_t kBlockSize = 16;
// The largest image the blocks can carry: a block's offset is 32 bits wide,
// so the last block starts at 4 GiB - 16 at most.
inline constexpr std::uint64_t kLargestImage = std::uint64_t{1} << 32;
// That size for a person.
inline constexpr const char* kLargestImageText = "4 GiB (4294967296 bytes)";

inline constexpr std::uint8_t kCommandMagic = 0x55; // "U"
inline constexpr std::uint8_t kCommandMark = 0x4F;  // "O"
inline constexpr std::uint8_t kReplyMark = 0x49;    // "I"
inline constexpr std::uint8_t kReplyOffset = 0x30;  // reply code = command + 0x30

inline constexpr std::uint8_t kCommandStart = 0xC1;
inline constexpr std::uint8_t kCommandDataBlock = 0xC2;
inline constexpr std::uint8_t kCommandFinish = 0xC3;
inline constexpr std::uint8_t kCommandQuery = 0xC4;

inline constexpr int kQueryTimeoutMs = 10000;
inline constexpr int kStartTimeoutMs = 10000;
inline constexpr int kDataBlockTimeoutMs = 2000;
inline constexpr int kFinishTimeoutMs = 2000;

// Data block layout.
inline constexpr std::size_t kBlockOffsetAt = 3; // 4 bytes, most significant first
inline constexpr std::size_t kBlockNumberAt = 7; // 2 bytes, most significant first
inline constexpr std::size_t kBlockDataAt = 9;   // 16 bytes
inline constexpr std::size_t kBlockSumAt = 30;   // 2 bytes, most significant first

// Query reply bytes that carry the boot loader's version (two nibbles each).
inline constexpr std::size_t kQueryVersionHighAt = 4;
inline constexpr std::size_t kQueryVersionLowAt = 6;

using Packet = std::array<std::uint8_t, kPacketSize>;

// A command packet without data.
Packet MakeCommandPacket(std::uint8_t command);

// A data block: the block's byte offset in the image, its number (sent modulo
// 64) and up to 16 data bytes; a shorter block is filled up with zeros.
Packet MakeDataBlockPacket(std::uint32_t offset, std::uint32_t blockNumber, std::span<const std::uint8_t> data);

// The 16-bit sum of the 16 data bytes of a block.
std::uint16_t BlockSum(std::span<const std::uint8_t, kBlockSize> data);

// True when reply starts "U" "I" (command + 0x30).
bool IsReplyTo(std::uint8_t command, std::span<const std::uint8_t, kPacketSize> reply);

} // namespace DeviceProtocol
