/*
 * Checks how ColorT<float> converts between a packed 32-bit value, float channels and text. The
 * packed value holds alpha in its top byte, then red, green and blue. The two ways out differ:
 * ToARGB rounds and limits each channel to a byte, while ToString truncates and lets large
 * channels grow.
 */
#include "ZEKFramework/Utilities/Color.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace ZEK;

namespace {

std::string Text(const ColorT<float>& color)
{
    return std::string(color.ToString().ToNarrow().GetString());
}

} // namespace

TEST(Color, FromPackedValueAndBack)
{
    const ColorT<float> color(0x80FF0000u);
    // 0x80 is 128, and 128 / 255 is about 0.50196.
    EXPECT_NEAR(color.a, 0.502f, 0.001f);
    EXPECT_FLOAT_EQ(color.r, 1.0f);
    EXPECT_EQ(color.g, 0.0f);
    EXPECT_EQ(color.b, 0.0f);
    EXPECT_EQ(color.ToARGB(), 0x80FF0000u);
    EXPECT_EQ(Text(color), "0x80ff0000");
}

TEST(Color, EveryByteSurvivesTheRoundTrip)
{
    for (std::uint32_t v = 0; v < 256; ++v) {
        // Over the loop each channel takes all 256 values; v = 1, for example, packs to
        // 0x01FE015B.
        const std::uint32_t packed = (v << 24) | ((255 - v) << 16) | (v << 8) | (v ^ 0x5A);
        ASSERT_EQ(ColorT<float>(packed).ToARGB(), packed) << v;
    }
}

TEST(Color, ToARGBRoundsAndHoldsEachChannel)
{
    // 0.5 * 255 = 127.5 rounds up to 128, and 0.498 * 255 = 126.99 gives 127 where truncation
    // would give 126. NaN ends as 0.
    const struct {
        float channel;
        std::uint32_t expected;
    } cases[] = {
        {1.5f, 0xFF},
        {-0.2f, 0},
        {0.5f, 128},
        {0.498f, 127},
        {1.0f, 255},
        {0.0f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColorT<float>(c.channel, 0, 0, 0).ToARGB(), c.expected << 16) << c.channel;
        EXPECT_EQ(ColorT<float>(0, 0, 0, c.channel).ToARGB(), c.expected << 24) << c.channel;
    }
}

TEST(Color, ToStringTruncatesWithoutLimiting)
{
    EXPECT_EQ(Text(ColorT<float>(0x00000000u)), "0x00000000");
    EXPECT_EQ(Text(ColorT<float>(0xFF102030u)), "0xff102030");
    // 0.999 * 255 = 254.7, truncated to fe.
    EXPECT_EQ(Text(ColorT<float>(0.999f, 0, 0, 1.0f)), "0xfffe0000");
    // Channels above 1 are not limited: 1.5 * 255 = 382.5 gives 17e.
    EXPECT_EQ(Text(ColorT<float>(1.5f, 0, 0, 1.0f)), "0xff17e0000");
}

TEST(Color, FromStringByLength)
{
    // Four different bytes, so that each result shows which channels were kept. Text that does not
    // parse still counts by its length: "zz" clears alpha alone, "zzzzzz" clears red, green and
    // blue.
    const ColorT<float> start(0x11223344u);
    const struct {
        const char* text;
        std::uint32_t expected;
    } cases[] = {
        {"0x7F", 0x7F223344u},                                   // alpha only
        {"7f", 0x7F223344u},        {"0XAABBCC", 0x11AABBCCu},   // red, green, blue; alpha kept
        {"AABBCC", 0x11AABBCCu},    {"0x80FF0000", 0x80FF0000u}, // all four
        {"deadbeef", 0xDEADBEEFu},  {"12345", 0x11223344u},      // other lengths change nothing
        {"0x", 0x11223344u},        {"", 0x11223344u},
        {"123456789", 0x11223344u}, {"zzzzzz", 0x11000000u}, // does not parse: the value is 0
        {"zz", 0x00223344u},
    };
    for (const auto& c : cases) {
        ColorT<float> color = start;
        color.FromString(c.text);
        EXPECT_EQ(color.ToARGB(), c.expected) << c.text;
    }
    ColorT<float> color = start;
    color.FromString(nullptr);
    EXPECT_EQ(color, start);
}
