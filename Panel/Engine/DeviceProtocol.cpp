/*
 * Builds fixed-size command packets and recognises the replies to them. Data block packets extend
 * the plain command packet with an offset, a number, one block and its sum, each multi-byte field
 * written high byte first. Bytes not set stay zero.
 */
#include "Panel/Engine/DeviceProtocol.h"

#include <algorithm>

namespace DeviceProtocol {

Packet MakeCommandPacket(std::uint8_t command)
{
    Packet packet{};
    packet[0] = kCommandMagic;
    packet[1] = kCommandMark;
    packet[2] = command;
    return packet;
}

Packet MakeDataBlockPacket(std::uint32_t offset, std::uint32_t blockNumber, std::span<const std::uint8_t> data)
{
    Packet packet = MakeCommandPacket(kCommandDataBlock);
    packet[kBlockOffsetAt + 0] = static_cast<std::uint8_t>(offset >> 24);
    packet[kBlockOffsetAt + 1] = static_cast<std::uint8_t>(offset >> 16);
    packet[kBlockOffsetAt + 2] = static_cast<std::uint8_t>(offset >> 8);
    packet[kBlockOffsetAt + 3] = static_cast<std::uint8_t>(offset);
    // The number wraps within 0 to 63, so block 70 is sent as 6 and the high byte is 0.
    const std::uint32_t number = blockNumber % 64;
    packet[kBlockNumberAt + 0] = static_cast<std::uint8_t>(number >> 8);
    packet[kBlockNumberAt + 1] = static_cast<std::uint8_t>(number);
    std::array<std::uint8_t, kBlockSize> block{};
    // Short data is padded with zeros and long data cut; the sum covers the padded block.
    std::copy_n(data.begin(), std::min(data.size(), kBlockSize), block.begin());
    std::copy(block.begin(), block.end(), packet.begin() + kBlockDataAt);
    const std::uint16_t sum = BlockSum(block);
    packet[kBlockSumAt + 0] = static_cast<std::uint8_t>(sum >> 8);
    packet[kBlockSumAt + 1] = static_cast<std::uint8_t>(sum);
    return packet;
}

std::uint16_t BlockSum(std::span<const std::uint8_t, kBlockSize> data)
{
    std::uint16_t sum = 0;
    for (const std::uint8_t b : data) {
        // The cast keeps the sum modulo 65536.
        sum = static_cast<std::uint16_t>(sum + b);
    }
    return sum;
}

bool IsReplyTo(std::uint8_t command, std::span<const std::uint8_t, kPacketSize> reply)
{
    // The addition is done in int, so the cast wraps it back to one byte before comparing.
    return reply[0] == kCommandMagic && reply[1] == kReplyMark &&
           reply[2] == static_cast<std::uint8_t>(command + kReplyOffset);
}

} // namespace DeviceProtocol
