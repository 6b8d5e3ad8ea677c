// The bound, in milliseconds, of a wait in the threading tests that only a
// fault makes time out.
#pragma once

#include <cstdint>

namespace ZEK::Testing {

inline constexpr std::uint32_t kLongWait = 10000;

} // namespace ZEK::Testing
