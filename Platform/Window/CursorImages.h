// The images of the program's own cursors, drawn here so that every backend
// makes the same pointer: the arrow over a dashed box (a drop that moves) and
// the same with a plus sign in a box (a drop that copies).
#pragma once

#include "Platform/Window/Window.h"

#include <cstdint>
#include <vector>

namespace ZEK::Platform::Window {

struct CursorImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    // The pixel that points.
    std::int32_t hotX = 0;
    std::int32_t hotY = 0;
    // 0xAARRGGBB with straight alpha, rows from the top; width * height.
    std::vector<std::uint32_t> pixels;

    bool IsEmpty() const { return pixels.empty(); }
    std::uint32_t At(std::int32_t x, std::int32_t y) const
    {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

// The image of one of the layer's own shapes (DropMove, DropCopy); empty for
// the display server's standard shapes.
CursorImage GetCursorImage(Cursor shape);

} // namespace ZEK::Platform::Window
