/*
 * Builds the boot loader's command packets and the MIDI identity reply as fixed-size arrays that
 * start zeroed, so a byte no line sets goes out as 0, and multi-byte fields are written high byte
 * first.
 */
#include "DeviceSimulator/UpdateProtocol.h"

#include <algorithm>

namespace ZEK::DeviceSimulator {

Packet MakeCommand(std::uint8_t command)
{
    Packet packet{};
    packet[0] = kMagic;
    packet[1] = kCommandMark;
    packet[2] = command;
    return packet;
}

Packet MakeDataBlock(std::uint32_t offset, std::uint32_t blockIndex, std::span<const std::uint8_t> data)
{
    Packet packet = MakeCommand(kCommandDataBlock);
    packet[kBlockOffsetAt] = static_cast<std::uint8_t>(offset >> 24);
    packet[kBlockOffsetAt + 1] = static_cast<std::uint8_t>(offset >> 16);
    packet[kBlockOffsetAt + 2] = static_cast<std::uint8_t>(offset >> 8);
    packet[kBlockOffsetAt + 3] = static_cast<std::uint8_t>(offset);
    // The number wraps while the offset does not: index 63 is sent as 63, 64 as 0 and 70 as 6, so
    // the high byte stays 0.
    const std::uint32_t number = blockIndex % 64;
    packet[kBlockNumberAt] = static_cast<std::uint8_t>(number >> 8);
    packet[kBlockNumberAt + 1] = static_cast<std::uint8_t>(number);
    // Data beyond 16 bytes is cut off; shorter data leaves zeros, which add nothing to the sum.
    // The sum is taken from the packet, so it covers exactly the bytes sent.
    std::copy_n(data.begin(), std::min(data.size(), kBlockSize), packet.begin() + kBlockDataAt);
    const std::uint16_t sum =
        BlockSum(std::span<const std::uint8_t, kBlockSize>(packet.data() + kBlockDataAt, kBlockSize));
    packet[kBlockSumAt] = static_cast<std::uint8_t>(sum >> 8);
    packet[kBlockSumAt + 1] = static_cast<std::uint8_t>(sum);
    return packet;
}

std::uint16_t BlockSum(std::span<const std::uint8_t, kBlockSize> data)
{
    // Sixteen bytes add up to at most 16 * 255 = 4080, so the cast loses nothing.
    unsigned sum = 0;
    for (std::uint8_t byte : data) {
        sum += byte;
    }
    return static_cast<std::uint16_t>(sum);
}

std::array<std::uint8_t, kIdentityReplySize> MakeIdentityReply(std::uint8_t major, std::uint8_t minor)
{
    std::array<std::uint8_t, kIdentityReplySize> reply{};
    reply[0] = 0xF0;
    reply[1] = 0x7E;
    reply[2] = 0x7F; // device id: all
    reply[3] = 0x06; // general information
    reply[4] = 0x02; // identity reply
    reply[5] = 0x7D; // manufacturer: non-commercial
    reply[7] = 0x01; // family
    reply[9] = 0x01; // model
    // Bytes inside a system-exclusive message must stay below 0x80, so a version of 130 would go
    // out as 2.
    reply[kIdentityVersionAt] = static_cast<std::uint8_t>(major & 0x7F);
    reply[kIdentityVersionAt + 1] = static_cast<std::uint8_t>(minor & 0x7F);
    reply[kIdentityReplySize - 1] = 0xF7;
    return reply;
}

} // namespace ZEK::DeviceSimulator
