// Writing a frame image as a PNG file, for tools and for keeping the picture
// of a failed drawing test.
#pragma once

#include "Platform/Graphics/GdiImage.h"

#include <cstdint>
#include <string>

namespace ZEK::Platform::Gdi {

// Writes width x height premultiplied ARGB pixels (in memory blue, green, red,
// alpha; rows stride bytes apart) to the file at path (UTF-8, used as given).
// InvalidParameter for an empty image or a stride below width x 4,
// GenericError when the file cannot be written.
Status WritePng(const std::uint8_t* pixels, std::int32_t stride, std::int32_t width, std::int32_t height,
                const std::string& path);

} // namespace ZEK::Platform::Gdi
