// Movable global memory blocks, the form in which image bytes are handed to an
// image stream: a block is allocated by size, locked to reach its bytes,
// unlocked and freed through its handle.
#pragma once

#include <cstddef>

namespace ZEK::Platform {

struct GlobalBlock;
// Identifies one block; null is no block.
using GlobalHandle = GlobalBlock*;

// A new block of size bytes (zero-filled); null when it cannot be allocated.
GlobalHandle GlobalAlloc(std::size_t size);
// The address of the block's bytes, counting one lock; null for no block.
void* GlobalLock(GlobalHandle block);
// Counts one lock off; true while the block stays locked.
bool GlobalUnlock(GlobalHandle block);
// The size in bytes the block was allocated with; 0 for no block.
std::size_t GlobalSize(GlobalHandle block);
// Frees the block (locked or not); returns null.
GlobalHandle GlobalFree(GlobalHandle block);

// Replaces how GlobalAlloc makes blocks (tests use it to make allocation
// fail); null restores the normal allocation. Returns the previous function.
using GlobalAllocFunction = GlobalHandle (*)(std::size_t size);
GlobalAllocFunction SetGlobalAllocFunction(GlobalAllocFunction function);

} // namespace ZEK::Platform
