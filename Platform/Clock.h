// A monotonic millisecond tick.
#pragma once

#include <cstdint>

namespace ZEK::Platform {

// Milliseconds since an arbitrary start; wraps around after 2^32 ms.
std::uint32_t GetTickCount();

} // namespace ZEK::Platform
