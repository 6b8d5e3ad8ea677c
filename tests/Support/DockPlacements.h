// A docked part's placement in one call: edge bits (1 left, 2 top, 4 right,
// 8 bottom), the four offsets and an optional width and height.
#pragma once

#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"

#include <cstdint>
#include <optional>

namespace ZEK::Test {

inline DockPlacement Placement(std::int32_t edges, std::int32_t left = 0, std::int32_t top = 0, std::int32_t right = 0,
                               std::int32_t bottom = 0, std::optional<std::int32_t> width = std::nullopt,
                               std::optional<std::int32_t> height = std::nullopt)
{
    DockPlacement placement;
    placement.edges = edges;
    placement.offsetLeft = left;
    placement.offsetTop = top;
    placement.offsetRight = right;
    placement.offsetBottom = bottom;
    placement.width = width;
    placement.height = height;
    return placement;
}

} // namespace ZEK::Test
