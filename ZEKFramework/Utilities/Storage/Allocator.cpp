/*
 * Passes requests to the C heap through one shared object, unless the calling thread's switch
 * makes allocations return null.
 */
#include "ZEKFramework/Utilities/Storage/Allocator.h"

#include <cstdlib>

namespace ZEK {

namespace {
SystemAllocator gSystemAllocator;
thread_local bool tFailAllocations = false;
} // namespace

void* SystemAllocator::Alloc(std::size_t size)
{
    return tFailAllocations ? nullptr : std::malloc(size);
}
void* SystemAllocator::AllocZeroed(std::size_t count, std::size_t size)
{
    return tFailAllocations ? nullptr : std::calloc(count, size);
}
void* SystemAllocator::Realloc(void* block, std::size_t size)
{
    // On a forced failure block is untouched and still belongs to the caller.
    return tFailAllocations ? nullptr : std::realloc(block, size);
}
void SystemAllocator::Free(void* block)
{
    // Ignores the switch, so blocks can be released while allocations fail.
    std::free(block);
}

void Detail::FailSystemAllocations(bool fail)
{
    tFailAllocations = fail;
}

IAllocator* GetSystemAllocator()
{
    return &gSystemAllocator;
}

} // namespace ZEK
