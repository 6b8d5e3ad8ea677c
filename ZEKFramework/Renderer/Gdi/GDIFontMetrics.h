// The whole-pixel line metrics and text widths of the GDI+ renderer, from a
// font's design metrics and measured extents, all in single precision as the
// renderer has always computed them.
#pragma once

#include <cstdint>

namespace ZEK::GdiFontMetrics {

// v - 0.5 truncated toward zero below 0, else v + 0.5 truncated; held to the
// 32-bit range (NaN gives 0).
std::int32_t Round(float v);

struct LineMetrics {
    std::int32_t height = 0;
    std::int32_t ascentOffset = 0;
    std::int32_t descent = 0;
};

// The line height, the ascent as a negative offset and the descent in pixels
// at 96 DPI of a font of size (in its own unit) whose family has the em
// height, cell ascent and cell descent in design units and whose line spacing
// at 72 DPI is lineSpacing72 pixels. Height and descent go up to the next
// whole pixel unless their fraction is 0.001 or less; the ascent offset goes
// away from zero the same way. All 0 without an em height.
LineMetrics ComputeLineMetrics(std::uint16_t emHeight, std::uint16_t cellAscent, std::uint16_t cellDescent, float size,
                               float lineSpacing72);

// The width MeasureText reports for a text whose measured right edge lies
// width pixels from its start on a screen of screenDpi: the edge converted to
// 96 DPI, rounded up to a whole pixel (a fraction of 0.0001 or less is
// dropped), plus 3 when that is above 0. A screen DPI of 0 or less counts as 96.
std::int32_t MeasuredTextWidth(float width, std::int32_t screenDpi);

} // namespace ZEK::GdiFontMetrics
