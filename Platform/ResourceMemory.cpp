/*
 * Implements memory blocks reached through a handle that points to a small heap record of bytes,
 * size and lock count. Allocation goes through a replaceable function pointer, while locking,
 * sizing and freeing work directly on the record. The lock count is bookkeeping only: the bytes do
 * not move, and freeing does not consult it.
 */
#include "Platform/ResourceMemory.h"

#include <atomic>
#include <memory>
#include <new>

namespace ZEK::Platform {

struct GlobalBlock {
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t size = 0;
    std::atomic<int> locks{0};
};

namespace {

GlobalHandle AllocateBlock(std::size_t size)
{
    auto* block = new (std::nothrow) GlobalBlock;
    if (!block) {
        return nullptr;
    }
    // At least one byte, so that a block of size 0 still has an address.
    block->bytes.reset(new (std::nothrow) unsigned char[size ? size : 1]());
    if (!block->bytes) {
        delete block;
        return nullptr;
    }
    block->size = size;
    return block;
}

std::atomic<GlobalAllocFunction> g_allocate{&AllocateBlock};

} // namespace

GlobalHandle GlobalAlloc(std::size_t size)
{
    return g_allocate.load(std::memory_order_acquire)(size);
}

void* GlobalLock(GlobalHandle block)
{
    if (!block) {
        return nullptr;
    }
    block->locks.fetch_add(1, std::memory_order_acq_rel);
    return block->bytes.get();
}

bool GlobalUnlock(GlobalHandle block)
{
    if (!block) {
        return false;
    }
    int locks = block->locks.load(std::memory_order_acquire);
    // A failed exchange reloads locks, so the loop retries with the current count and never goes
    // below 0. Afterwards locks holds the count before the decrement: 2 gives true with one lock
    // left, 1 or 0 gives false.
    while (locks > 0 && !block->locks.compare_exchange_weak(locks, locks - 1, std::memory_order_acq_rel)) {
    }
    return locks > 1;
}

std::size_t GlobalSize(GlobalHandle block)
{
    return block ? block->size : 0;
}

GlobalHandle GlobalFree(GlobalHandle block)
{
    delete block;
    return nullptr;
}

GlobalAllocFunction SetGlobalAllocFunction(GlobalAllocFunction function)
{
    // A null argument is replaced before the exchange, so GlobalAlloc always has a function to
    // call.
    return g_allocate.exchange(function ? function : &AllocateBlock, std::memory_order_acq_rel);
}

} // namespace ZEK::Platform
