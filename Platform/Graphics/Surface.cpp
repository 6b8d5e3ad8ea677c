#include "Platform/Graphics/Surface.h"
#include "Platform/Graphics/PixelAccess.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace ZEK::Platform::Gdi {

namespace {

std::atomic<std::int32_t> gScreenDpiX{kDefaultDpi};

} // namespace

std::int32_t GetScreenDpiX()
{
    return gScreenDpiX.load(std::memory_order_relaxed);
}

void SetScreenDpiX(std::int32_t dpi)
{
    gScreenDpiX.store(dpi > 0 ? dpi : kDefaultDpi, std::memory_order_relaxed);
}

Surface::Surface(cairo_surface_t* surface, std::int32_t width, std::int32_t height, std::int32_t dpiX)
    : mSurface(surface), mWidth(width), mHeight(height), mDpiX(dpiX > 0 ? dpiX : kDefaultDpi)
{
}

Surface::~Surface()
{
    cairo_surface_destroy(mSurface);
}

std::unique_ptr<Surface> Surface::Create(std::int32_t width, std::int32_t height, std::int32_t dpiX)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    std::unique_ptr<Surface> made(new (std::nothrow) Surface(surface, width, height, dpiX));
    if (!made) {
        cairo_surface_destroy(surface);
    }
    return made;
}

std::unique_ptr<Surface> Surface::FromBitmap(const Bitmap& image, const Rect& region, std::int32_t dpiX)
{
    if (!image.GetScan0()) {
        return nullptr;
    }
    std::unique_ptr<Surface> made = Create(region.Width, region.Height, dpiX);
    if (!made) {
        return nullptr;
    }
    Rect inside;
    if (!IntersectWithArea(region, image.GetWidth(), image.GetHeight(), inside)) {
        return made;
    }
    cairo_surface_flush(made->mSurface);
    std::uint8_t* data = cairo_image_surface_get_data(made->mSurface);
    const std::int32_t stride = made->GetStride();
    for (std::int32_t row = 0; row < inside.Height; ++row) {
        const std::uint8_t* from = image.GetScan0() + static_cast<std::ptrdiff_t>(inside.Y + row) * image.GetStride() +
                                   static_cast<std::ptrdiff_t>(inside.X) * 4;
        std::uint8_t* to = data + static_cast<std::ptrdiff_t>(inside.Y - region.Y + row) * stride +
                           static_cast<std::ptrdiff_t>(inside.X - region.X) * 4;
        for (std::int32_t column = 0; column < inside.Width; ++column) {
            WritePixel(to + 4 * column, PremultiplyArgb(ReadPixel(from + 4 * column)));
        }
    }
    cairo_surface_mark_dirty(made->mSurface);
    return made;
}

std::int32_t Surface::GetStride() const
{
    return cairo_image_surface_get_stride(mSurface);
}

const std::uint8_t* Surface::GetData() const
{
    cairo_surface_flush(mSurface);
    return cairo_image_surface_get_data(mSurface);
}

void Surface::Flush() const
{
    cairo_surface_flush(mSurface);
}

std::uint32_t Surface::GetRawPixel(std::int32_t x, std::int32_t y) const
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) {
        return 0;
    }
    return ReadPixel(GetData() + static_cast<std::ptrdiff_t>(y) * GetStride() + static_cast<std::ptrdiff_t>(x) * 4);
}

Status Surface::GetPixel(std::int32_t x, std::int32_t y, ARGB& color) const
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) {
        return Status::InvalidParameter;
    }
    color = UnpremultiplyArgb(GetRawPixel(x, y));
    return Status::Ok;
}

Status Surface::SetPixel(std::int32_t x, std::int32_t y, ARGB color)
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) {
        return Status::InvalidParameter;
    }
    FillPixels({x, y, 1, 1}, color);
    return Status::Ok;
}

void Surface::FillPixels(const Rect& rect, ARGB color)
{
    Rect area;
    if (!IntersectWithArea(rect, mWidth, mHeight, area)) {
        return;
    }
    cairo_surface_flush(mSurface);
    std::uint8_t* data = cairo_image_surface_get_data(mSurface);
    const std::int32_t stride = GetStride();
    const std::uint32_t value = PremultiplyArgb(color);
    for (std::int32_t row = 0; row < area.Height; ++row) {
        std::uint8_t* to =
            data + static_cast<std::ptrdiff_t>(area.Y + row) * stride + static_cast<std::ptrdiff_t>(area.X) * 4;
        for (std::int32_t column = 0; column < area.Width; ++column) {
            WritePixel(to + 4 * column, value);
        }
    }
    cairo_surface_mark_dirty_rectangle(mSurface, area.X, area.Y, area.Width, area.Height);
}

} // namespace ZEK::Platform::Gdi
