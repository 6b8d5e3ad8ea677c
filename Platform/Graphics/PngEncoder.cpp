/*
 * Wraps the caller's pixels in a temporary Cairo image surface, without copying them, and has
 * Cairo write that surface to the path as a PNG.
 */
#include "Platform/Graphics/PngEncoder.h"

#include <cairo.h>

namespace ZEK::Platform::Gdi {

Status WritePng(const std::uint8_t* pixels, std::int32_t stride, std::int32_t width, std::int32_t height,
                const std::string& path)
{
    // Rows must hold whole 4-byte pixels: for width 10, strides 40 and 44 pass, 36 and 42 are
    // refused.
    if (!pixels || width <= 0 || height <= 0 || stride < width * 4 || stride % 4 != 0) {
        return Status::InvalidParameter;
    }
    // Cairo reads the pixels in place; it writes nothing to them.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(pixels),
                                                                   CAIRO_FORMAT_ARGB32, width, height, stride);
    const cairo_status_t status = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS
                                      ? cairo_surface_write_to_png(surface, path.c_str())
                                      : cairo_surface_status(surface);
    // Frees only Cairo's wrapper; the pixels stay with the caller.
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS ? Status::Ok : Status::GenericError;
}

} // namespace ZEK::Platform::Gdi
