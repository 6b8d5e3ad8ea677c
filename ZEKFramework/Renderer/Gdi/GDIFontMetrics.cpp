/*
 * Converts font design units and measured extents into whole pixels at 96 DPI. Values pass through
 * Truncate, which holds them to the 32-bit range, so the small biases added beforehand decide
 * which way a fraction goes.
 */
#include "ZEKFramework/Renderer/Gdi/GDIFontMetrics.h"

#include <cmath>
#include <limits>

namespace ZEK::GdiFontMetrics {

namespace {

// Truncated toward zero and held to the 32-bit range; NaN gives 0.
std::int32_t Truncate(float v)
{
    if (std::isnan(v)) {
        return 0;
    }
    if (v <= -2147483648.0f) {
        return std::numeric_limits<std::int32_t>::min();
    }
    // The largest 32-bit integer has no exact float, so the test is against 2^31; casting a value
    // from there up would be undefined.
    if (v >= 2147483648.0f) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(v);
}

} // namespace

std::int32_t Round(float v)
{
    return Truncate(v < 0.0f ? v - 0.5f : v + 0.5f);
}

LineMetrics ComputeLineMetrics(std::uint16_t emHeight, std::uint16_t cellAscent, std::uint16_t cellDescent, float size,
                               float lineSpacing72)
{
    if (emHeight == 0) {
        return {};
    }
    const float em = static_cast<float>(emHeight);
    LineMetrics metrics;
    metrics.height = Round(lineSpacing72 * 96.0f / 72.0f + 0.499f);
    // An exact ascent of -14.2 becomes -14.699 here and -15.199 inside Round, which truncates to
    // -15.
    metrics.ascentOffset = Round(static_cast<float>(cellAscent) * 96.0f * -size / (em * 72.0f) - 0.499f);
    metrics.descent = Round(static_cast<float>(cellDescent) * 96.0f * size / (em * 72.0f) + 0.499f);
    return metrics;
}

std::int32_t MeasuredTextWidth(float width, std::int32_t screenDpi)
{
    float w = width;
    if (screenDpi > 0 && screenDpi != 96) {
        // At 120 DPI a right edge of 100 becomes 80, and the result is 83.
        w = 9600.0f / static_cast<float>(screenDpi) * w / 100.0f;
    }
    const std::int32_t whole = Truncate(w + 0.9999f);
    if (whole <= 0) {
        return whole;
    }
    return whole > std::numeric_limits<std::int32_t>::max() - 3 ? std::numeric_limits<std::int32_t>::max() : whole + 3;
}

} // namespace ZEK::GdiFontMetrics
