/*
 * Converts a colour of four floats from and to packed 32-bit form and hexadecimal text, with two
 * conversions that differ: packing rounds and limits each channel, while printing truncates and
 * does not limit.
 */
#include "ZEKFramework/Utilities/Color.h"

#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdio>
#include <cstring>

namespace ZEK {

namespace {

constexpr float kByteToUnit = 0.003921569f;

// Channel times 255 rounded half away from zero, held to 0..255.
std::uint32_t PackChannel(float c)
{
    float v = c * 255.0f;
    // The half is added away from zero so that the cast below rounds: 0.5 gives 127.5, then 128.0,
    // and packs as 128.
    v = v < 0 ? v - 0.5f : v + 0.5f;
    if (!(v > 0.0f)) { // negative, or not a number
        return 0;
    }
    if (v >= 255.0f) {
        return 255;
    }
    return static_cast<std::uint32_t>(v);
}

// Channel times 255 truncated toward zero, not limited; values the integer
// cannot hold (and not-a-number) are held to its range.
int TruncateChannel(float c)
{
    const float v = c * 255.0f;
    if (!(v > -2147483648.0f)) {
        return v != v ? 0 : INT32_MIN;
    }
    // The bound is 2 to the power 31, which a float holds exactly; INT32_MAX has no exact float.
    if (v >= 2147483648.0f) {
        return INT32_MAX;
    }
    return static_cast<int>(v);
}

} // namespace

ColorT<float>::ColorT(std::uint32_t argb)
    : r(static_cast<float>((argb >> 16) & 0xFF) * kByteToUnit), g(static_cast<float>((argb >> 8) & 0xFF) * kByteToUnit),
      b(static_cast<float>(argb & 0xFF) * kByteToUnit), a(static_cast<float>((argb >> 24) & 0xFF) * kByteToUnit)
{
}

void ColorT<float>::FromString(const char* text)
{
    if (!text) {
        return;
    }
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text += 2;
    }
    const std::size_t length = std::strlen(text);
    if (length != 2 && length != 6 && length != 8) {
        return;
    }
    unsigned long value = 0;
    // Parsing stops at the first character that is no hexadecimal digit, so "12zz56" yields 0x12;
    // text without a leading digit counts as 0.
    if (std::sscanf(text, "%8lx", &value) != 1) {
        value = 0;
    }
    const auto packed = static_cast<std::uint32_t>(value);
    if (length == 2) {
        a = static_cast<float>(packed & 0xFF) / 255.0f;
        return;
    }
    const ColorT parsed(packed);
    r = parsed.r;
    g = parsed.g;
    b = parsed.b;
    // Six digits leave the top byte 0, so parsed.a is copied for eight digits alone and the former
    // alpha survives otherwise.
    if (length == 8) {
        a = parsed.a;
    }
}

std::uint32_t ColorT<float>::ToARGB() const
{
    return (PackChannel(a) << 24) | (PackChannel(r) << 16) | (PackChannel(g) << 8) | PackChannel(b);
}

WString ColorT<float>::ToString() const
{
    char text[64];
    // Two digits are a minimum: a channel of 2.0 prints as 1fe, and a negative one takes eight
    // digits. Four such channels still fit in text.
    std::snprintf(text, sizeof text, "0x%02x%02x%02x%02x", static_cast<unsigned>(TruncateChannel(a)),
                  static_cast<unsigned>(TruncateChannel(r)), static_cast<unsigned>(TruncateChannel(g)),
                  static_cast<unsigned>(TruncateChannel(b)));
    return WString(text);
}

} // namespace ZEK
