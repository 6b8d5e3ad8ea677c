// Decoding of PNG bytes into 8-bit straight-alpha pixels, B, G, R, A in
// memory, rows packed (width x 4 bytes apart). Internal to the imaging layer.
#pragma once

#include "Platform/Graphics/GdiImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ZEK::Platform::Gdi {

// Ok with the pixels and size; UnknownImageFormat for data that is no PNG, is
// damaged or truncated (a chunk declaring more bytes than follow it among
// them: refused before libpng reads it), or whose header declares a size
// beyond the decode limits (refused before libpng reads it); OutOfMemory when
// the pixels cannot be allocated.
Status DecodePng(const void* data, std::size_t size, std::vector<std::uint8_t>& pixels, std::uint32_t& width,
                 std::uint32_t& height);

} // namespace ZEK::Platform::Gdi
