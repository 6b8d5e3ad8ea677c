/*
 * Checks that a FlashStore keeps one block per offset, hands the blocks back joined in offset
 * order and forgets them on Clear. Block and Blocks build the expected bytes, each block filled
 * with a single value, so a wrong order or a stale block shows up in the comparison.
 */
#include "DeviceSimulator/FlashStore.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using ZEK::DeviceSimulator::FlashStore;
using ZEK::DeviceSimulator::kBlockSize;

std::array<std::uint8_t, kBlockSize> Block(std::uint8_t value)
{
    std::array<std::uint8_t, kBlockSize> block;
    block.fill(value);
    return block;
}

std::vector<std::uint8_t> Blocks(std::initializer_list<std::uint8_t> values)
{
    std::vector<std::uint8_t> bytes;
    for (const std::uint8_t value : values) {
        const auto block = Block(value);
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    return bytes;
}

TEST(FlashStore, ReadsBlocksInOffsetOrderWithGapsLeftOutAndRewritesInPlace)
{
    FlashStore flash;
    EXPECT_TRUE(flash.ReadAll().empty());
    flash.Put(3 * kBlockSize, Block(3));
    flash.Put(0, Block(1));
    flash.Put(5 * kBlockSize, Block(5));
    // The second Put at this offset replaces the block of 3s, so the count stays 3 and a 4 is
    // read.
    flash.Put(3 * kBlockSize, Block(4));
    EXPECT_EQ(flash.GetCount(), 3u);
    EXPECT_EQ(flash.ReadAll(), Blocks({1, 4, 5}));

    // A new upload starts empty, also where old blocks lie further out.
    flash.Clear();
    EXPECT_EQ(flash.GetCount(), 0u);
    flash.Put(kBlockSize, Block(9));
    EXPECT_EQ(flash.ReadAll(), Blocks({9}));
}

} // namespace
