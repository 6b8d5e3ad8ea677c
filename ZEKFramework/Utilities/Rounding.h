// Rounding of layout and pointer coordinates to whole pixels, and the range
// in which doubles still count them.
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

// Doubles count every whole number up to 2^52 in magnitude, so coordinates
// are held to that range.
inline constexpr double kExactRangeLimit = 4503599627370496.0; // 2^52

// Held to +-2^52, which keeps every 32-bit value unchanged; NaN stays NaN.
constexpr double ClampToExactRange(double value)
{
    return value < -kExactRangeLimit ? -kExactRangeLimit : (value > kExactRangeLimit ? kExactRangeLimit : value);
}

} // namespace ZEK
