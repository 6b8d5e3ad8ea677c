// RGBA colour of four floats from 0 (none) to 1 (full), converted from and to
// the packed form 0xAARRGGBB and the hexadecimal text skins store colours in.
#pragma once

#include "ZEKFramework/ObjectBase/Types.h"

#include <cstdint>

namespace ZEK {

template <class T>
struct ColorT;

template <>
struct ColorT<float> {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr ColorT() = default;
    constexpr ColorT(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
    // From 0xAARRGGBB, each byte times 1/255.
    explicit ColorT(std::uint32_t argb);

    bool operator==(const ColorT&) const = default;

    // Sets the colour from "[0x]AA", "[0x]RRGGBB" or "[0x]AARRGGBB": two
    // digits set alpha only, six red, green and blue, eight all four. Null
    // text and other lengths change nothing.
    void FromString(const char* text);
    // Packs the channels, each rounded half away from zero and held to 0..255.
    std::uint32_t ToARGB() const;
    // "0x" and alpha, red, green, blue as two hexadecimal digits each
    // (channel times 255, truncated).
    WString ToString() const;
};

using Color = ColorT<float>;

} // namespace ZEK
