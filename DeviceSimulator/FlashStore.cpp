/*
 * Keeps upload blocks in a temporary file at their own offsets and marks in mReceived which slots
 * hold data; Put and ReadAll share one file position, so calls must not overlap.
 */
#include "DeviceSimulator/FlashStore.h"

#include <stdexcept>

namespace ZEK::DeviceSimulator {

FlashStore::FlashStore() : mFile(std::tmpfile())
{
    if (!mFile) {
        throw std::runtime_error("device simulator: no temporary file for the device's flash");
    }
}

FlashStore::~FlashStore()
{
    std::fclose(mFile);
}

// The file keeps its old bytes; with no slot marked, ReadAll skips them.
void FlashStore::Clear()
{
    mReceived.clear();
    mCount = 0;
}

void FlashStore::Put(std::uint32_t offset, std::span<const std::uint8_t, kBlockSize> data)
{
    const std::size_t index = offset / kBlockSize;
    if (index >= mReceived.size()) {
        mReceived.resize(index + 1, false);
    }
    // A block sent twice is written again but counted once, so mCount stays the number of marked
    // slots.
    if (!mReceived[index]) {
        mReceived[index] = true;
        ++mCount;
    }
    if (std::fseek(mFile, static_cast<long>(offset), SEEK_SET) != 0 ||
        std::fwrite(data.data(), 1, data.size(), mFile) != data.size()) {
        throw std::runtime_error("device simulator: cannot write the device's flash");
    }
}

std::vector<std::uint8_t> FlashStore::ReadAll() const
{
    std::vector<std::uint8_t> image;
    image.reserve(mCount * kBlockSize);
    std::uint8_t block[kBlockSize];
    for (std::size_t index = 0; index < mReceived.size(); ++index) {
        if (!mReceived[index]) {
            continue;
        }
        // C also requires a positioning call between a write and a read on the same stream.
        if (std::fseek(mFile, static_cast<long>(index * kBlockSize), SEEK_SET) != 0 ||
            std::fread(block, 1, kBlockSize, mFile) != kBlockSize) {
            throw std::runtime_error("device simulator: cannot read the device's flash");
        }
        image.insert(image.end(), block, block + kBlockSize);
    }
    return image;
}

} // namespace ZEK::DeviceSimulator
