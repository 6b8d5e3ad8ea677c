// The allocator interface and the one system allocator over the C heap.
#pragma once

#include <cstddef>

namespace ZEK {

class IAllocator {
public:
    virtual void* Alloc(std::size_t size) = 0;
    virtual void* AllocZeroed(std::size_t count, std::size_t size) = 0;
    virtual void* Realloc(void* block, std::size_t size) = 0;
    virtual void Free(void* block) = 0;

protected:
    ~IAllocator() = default;
};

class SystemAllocator final : public IAllocator {
public:
    void* Alloc(std::size_t size) override;
    void* AllocZeroed(std::size_t count, std::size_t size) override;
    void* Realloc(void* block, std::size_t size) override;
    void Free(void* block) override;
};

// Never null.
IAllocator* GetSystemAllocator();

namespace Detail {
// For tests: while switched on for a thread, every allocation the system
// allocator makes for that thread fails (null), as when memory runs out.
void FailSystemAllocations(bool fail);
} // namespace Detail

} // namespace ZEK
