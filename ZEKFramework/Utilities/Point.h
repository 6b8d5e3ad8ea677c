// Point record (x, y) of 32-bit integers, floats or doubles.
#pragma once

#include "ZEKFramework/Utilities/Rect.h"

#include <cstdint>
#include <type_traits>

namespace ZEK {

template <class T>
struct PointT {
    static_assert(std::is_same_v<T, std::int32_t> || std::is_same_v<T, float> || std::is_same_v<T, double>,
                  "PointT holds 32-bit integers, floats or doubles");

    T x{};
    T y{};

    constexpr PointT() = default;
    constexpr PointT(T x_, T y_) : x(x_), y(y_) {}

    constexpr bool operator==(const PointT&) const = default;

    // Both coordinates converted to integers by ToLongCoordinate. A float is
    // widened first; every float outside the 32-bit range stays outside it, so
    // the result is the same as comparing the float itself against +-2^31, and
    // 2^31 exactly is held to the largest integer instead of overflowing.
    constexpr PointT<std::int32_t> ToPointLong() const
        requires std::is_floating_point_v<T>
    {
        return {ToLongCoordinate(static_cast<double>(x)), ToLongCoordinate(static_cast<double>(y))};
    }
};

using PointLong = PointT<std::int32_t>;
using PointFloat = PointT<float>;
using PointDouble = PointT<double>;

// The coordinate of p along axis 0 (x) or 1 (y).
template <class T>
constexpr T& Axis(PointT<T>& p, int axis)
{
    return axis == 0 ? p.x : p.y;
}
template <class T>
constexpr T Axis(const PointT<T>& p, int axis)
{
    return axis == 0 ? p.x : p.y;
}

} // namespace ZEK
