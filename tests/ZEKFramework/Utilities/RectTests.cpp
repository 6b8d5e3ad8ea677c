/*
 * Checks how rectangles and points turn floating-point coordinates into 32-bit integers, and
 * integers into doubles. A table pins down the rounding and the limits for a single value, and the
 * rectangle and point tests then repeat the edge cases to show that the same rules reach their
 * members.
 */
#include "ZEKFramework/Utilities/Point.h"
#include "ZEKFramework/Utilities/Rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace ZEK;

TEST(Rect, DefaultsToZero)
{
    const RectT<float> r;
    EXPECT_EQ(r, (RectT<float>(0, 0, 0, 0)));
}

TEST(Rect, CoordinateConversionRoundsHalvesAwayFromZeroAndHoldsTheRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The table covers halves of both signs, values just inside and outside each limit, infinities
    // and NaN. NaN has no nearest integer, so its result of INT32_MIN is a fixed rule that callers
    // can meet.
    const struct {
        double v;
        std::int32_t expected;
    } cases[] = {
        {0.0, 0},
        {0.49, 0},
        {0.5, 1},
        {2.5, 3},
        {-2.5, -3},
        {-0.49, 0},
        {-1.5, -2},
        {2147483647.0, INT32_MAX},
        {2147483647.4, INT32_MAX},
        {2147483648.0, INT32_MAX},
        {1e10, INT32_MAX},
        {inf, INT32_MAX},
        {-2147483648.0, INT32_MIN},
        {-2147483648.4, INT32_MIN},
        {-2147483649.0, INT32_MIN},
        {-inf, INT32_MIN},
        {nan, INT32_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToLongCoordinate(c.v), c.expected) << c.v;
    }
}

TEST(Rect, ToRectLongConvertsEachValue)
{
    // Width and height are rounded by themselves, not derived from rounded edges: 2.49 becomes 2
    // whatever x is.
    EXPECT_EQ((RectT<double>(1.5, -1.5, 2.49, 1e10).ToRectLong()), (RectT<std::int32_t>(2, -2, 2, INT32_MAX)));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ((RectT<double>(nan, 0, 0, 0).ToRectLong().x), INT32_MIN);
}

TEST(Rect, ToRectDoubleKeepsEveryIntegerValue)
{
    // A double has 53 bits of precision, so both 32-bit limits convert exactly.
    const RectT<std::int32_t> r(INT32_MIN, INT32_MAX, -1, 7);
    EXPECT_EQ(r.ToRectDouble(), (RectT<double>(-2147483648.0, 2147483647.0, -1.0, 7.0)));
}

TEST(Point, ToPointLongForDoublesAndFloats)
{
    EXPECT_EQ((PointT<double>(2.5, -2.5).ToPointLong()), (PointT<std::int32_t>(3, -3)));
    EXPECT_EQ((PointT<float>(2.5f, -0.4f).ToPointLong()), (PointT<std::int32_t>(3, 0)));
    EXPECT_EQ((PointT<float>(3e9f, -3e9f).ToPointLong()), (PointT<std::int32_t>(INT32_MAX, INT32_MIN)));
    // 2^31 is the first float above the integer range.
    EXPECT_EQ((PointT<float>(2147483648.0f, -2147483648.0f).ToPointLong()),
              (PointT<std::int32_t>(INT32_MAX, INT32_MIN)));
    EXPECT_EQ((PointT<float>(std::numeric_limits<float>::quiet_NaN(), 0).ToPointLong().x), INT32_MIN);
}
