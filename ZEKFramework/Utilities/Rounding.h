// Rounding of layout and pointer coordinates to whole pixels.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ZEK {

// Rounded half away from zero and held to the signed 32-bit range; NaN gives 0.
inline std::int32_t RoundToInt(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<std::int32_t>(std::clamp(std::round(value), -2147483648.0, 2147483647.0));
}

} // namespace ZEK
