// The simulated device's flash: the blocks received since the last start of
// an upload. Their bytes live in an unnamed temporary file, as a real device
// keeps them on itself and not in the host's memory, so that a large image
// does not grow the process that runs the simulator; a bitmap tells which
// blocks arrived. Not synchronised: the device guards it.
#pragma once

#include "DeviceSimulator/UpdateProtocol.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

namespace ZEK::DeviceSimulator {

class FlashStore {
public:
    // Throws std::runtime_error when no temporary file can be made.
    FlashStore();
    ~FlashStore();
    FlashStore(const FlashStore&) = delete;
    FlashStore& operator=(const FlashStore&) = delete;

    // Forgets every block.
    void Clear();
    // Stores the block at offset (a multiple of kBlockSize), replacing one
    // received there before.
    void Put(std::uint32_t offset, std::span<const std::uint8_t, kBlockSize> data);
    // The number of blocks received.
    std::size_t GetCount() const { return mCount; }
    // The received blocks in offset order, gaps left out.
    std::vector<std::uint8_t> ReadAll() const;

private:
    std::FILE* mFile;
    // By offset / kBlockSize.
    std::vector<bool> mReceived;
    std::size_t mCount = 0;
};

} // namespace ZEK::DeviceSimulator
