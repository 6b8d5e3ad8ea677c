// What a render target needs of a window: its resolution, and a place to which
// the repainted rectangles of a finished frame are copied. The window layer
// implements it over its window surface; tests use an in-memory one.
#pragma once

#include <cstdint>

namespace ZEK::Platform::Gdi {

class WindowTarget {
public:
    virtual ~WindowTarget() = default;

    // Horizontal dots per inch of the window's display; 96 when unknown.
    virtual std::int32_t GetDpiX() const = 0;

    // Copies the rectangle (x, y, width, height) of a frame image to the same
    // position of the window. The image is width x height premultiplied ARGB
    // pixels (in memory blue, green, red, alpha), rows stride bytes apart; the
    // rectangle lies inside it.
    virtual void CopyFromFrame(const std::uint8_t* pixels, std::int32_t stride, std::int32_t width, std::int32_t height,
                               std::int32_t x, std::int32_t y, std::int32_t rectWidth, std::int32_t rectHeight) = 0;
};

} // namespace ZEK::Platform::Gdi
