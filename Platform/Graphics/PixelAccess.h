// Reading and writing one 32-bit pixel at any byte address of a pixel buffer.
// Internal to the graphics layer.
#pragma once

#include <cstdint>
#include <cstring>

namespace ZEK::Platform::Gdi {

inline std::uint32_t ReadPixel(const std::uint8_t* at)
{
    std::uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

inline void WritePixel(std::uint8_t* at, std::uint32_t v)
{
    std::memcpy(at, &v, 4);
}

} // namespace ZEK::Platform::Gdi
