// Rectangle record (x, y, width, height) of 32-bit integers, floats or doubles,
// and the one rule by which floating-point coordinates become integers.
#pragma once

#include "ZEKFramework/Utilities/Rounding.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

namespace ZEK {

// One coordinate to a signed 32-bit integer: halves away from zero, values
// outside the range (and not-a-number) held to its ends.
constexpr std::int32_t ToLongCoordinate(double v)
{
    if (!(v >= -2147483648.0)) {
        return INT32_MIN; // below the range, or not a number
    }
    if (v > 2147483647.0) {
        return INT32_MAX;
    }
    return static_cast<std::int32_t>(v < 0 ? v - 0.5 : v + 0.5);
}

// The largest whole number not above v, where a value within a relative
// 2^-52 below a whole number counts as that number.
inline double FloorNearWhole(double v)
{
    constexpr double kUlp = 2.220446049250313e-16;
    return v >= 0 ? std::trunc(v + v * kUlp) : std::trunc(v - (v * kUlp + 1.0));
}

template <class T>
struct RectT {
    static_assert(std::is_same_v<T, std::int32_t> || std::is_same_v<T, float> || std::is_same_v<T, double>,
                  "RectT holds 32-bit integers, floats or doubles");

    T x{};
    T y{};
    T width{};
    T height{};

    constexpr RectT() = default;
    constexpr RectT(T x_, T y_, T width_, T height_) : x(x_), y(y_), width(width_), height(height_) {}

    constexpr bool operator==(const RectT&) const = default;

    // Each value converted to an integer by ToLongCoordinate.
    constexpr RectT<std::int32_t> ToRectLong() const
        requires std::is_same_v<T, double>
    {
        return {ToLongCoordinate(x), ToLongCoordinate(y), ToLongCoordinate(width), ToLongCoordinate(height)};
    }

    // Normalises a negative width (height) by moving the left (top) edge by
    // it, then floors each of the four edges, a value within a relative
    // 2^-52 below a whole number counting as that number.
    void RoundToWholePixels()
        requires std::is_same_v<T, double>
    {
        if (width < 0) {
            x += width;
            width = -width;
        }
        if (height < 0) {
            y += height;
            height = -height;
        }
        const double left = FloorNearWhole(x);
        const double top = FloorNearWhole(y);
        const double right = FloorNearWhole(x + width);
        const double bottom = FloorNearWhole(y + height);
        x = left;
        y = top;
        width = right - left;
        height = bottom - top;
    }

    // Each value held to +-2^52, which keeps every 32-bit value unchanged.
    constexpr RectT<double> ToRectDouble() const
        requires std::is_same_v<T, std::int32_t>
    {
        return {ClampToExactRange(x), ClampToExactRange(y), ClampToExactRange(width), ClampToExactRange(height)};
    }
};

using RectLong = RectT<std::int32_t>;
using RectFloat = RectT<float>;
using RectDouble = RectT<double>;

} // namespace ZEK
