// Drawing surfaces of the GDI+-shaped layer: images of premultiplied 32-bit
// ARGB pixels (Cairo's ARGB32: 0xAARRGGBB with each colour already multiplied
// by alpha; in memory blue, green, red, alpha) that a Canvas draws into, and
// the "cached bitmaps" drawn unscaled from them. Pixels are read and written
// here in the straight 0xAARRGGBB form of the rest of the program.
#pragma once

#include "Platform/Graphics/GdiImage.h"

#include <cstdint>
#include <memory>

typedef struct _cairo_surface cairo_surface_t;

namespace ZEK::Platform::Gdi {

struct PointF {
    float X = 0.0f;
    float Y = 0.0f;
};

// The resolution assumed where no window gives one.
constexpr std::int32_t kDefaultDpi = 96;

// The horizontal dots per inch of the screen: 96 until the window layer
// reports the display's (SetScreenDpiX); a value of 0 or less restores 96.
std::int32_t GetScreenDpiX();
void SetScreenDpiX(std::int32_t dpi);

class Surface {
public:
    // The largest width and height a surface can have (the image backend's).
    static constexpr std::int32_t kMaxSide = 32767;

    // A surface of width x height transparent black pixels with the given
    // resolution (0 or less means 96). Null for a side of 0 or less or above
    // kMaxSide, or when the pixels cannot be allocated.
    static std::unique_ptr<Surface> Create(std::int32_t width, std::int32_t height, std::int32_t dpiX = kDefaultDpi);
    // A premultiplied copy of the region (x, y, width, height) of a
    // straight-alpha image, of the region's size; the parts of the region
    // outside the image are transparent. Null as Create, and for an image
    // without pixels.
    static std::unique_ptr<Surface> FromBitmap(const Bitmap& image, const Rect& region,
                                               std::int32_t dpiX = kDefaultDpi);

    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface();

    std::int32_t GetWidth() const { return mWidth; }
    std::int32_t GetHeight() const { return mHeight; }
    std::int32_t GetDpiX() const { return mDpiX; }
    // Bytes from one row to the next.
    std::int32_t GetStride() const;
    // The premultiplied pixels, first row first, after drawing still pending
    // has been completed.
    const std::uint8_t* GetData() const;
    // Completes pending drawing (the graphics' Flush).
    void Flush() const;

    // The pixel at (x, y) in straight form; InvalidParameter outside.
    Status GetPixel(std::int32_t x, std::int32_t y, ARGB& color) const;
    // Replaces the pixel at (x, y), alpha included, by a straight colour;
    // InvalidParameter outside.
    Status SetPixel(std::int32_t x, std::int32_t y, ARGB color);
    // SetPixel for every pixel of rect that lies inside the surface; the rest
    // of rect is ignored.
    void FillPixels(const Rect& rect, ARGB color);
    // The premultiplied pixel at (x, y); 0 outside.
    std::uint32_t GetRawPixel(std::int32_t x, std::int32_t y) const;

    // For the drawing code of this layer.
    cairo_surface_t* GetCairoSurface() const { return mSurface; }

private:
    Surface(cairo_surface_t* surface, std::int32_t width, std::int32_t height, std::int32_t dpiX);

    cairo_surface_t* mSurface;
    std::int32_t mWidth;
    std::int32_t mHeight;
    std::int32_t mDpiX;
};

// A prepared image drawn without scaling at whole-pixel positions
// (Canvas::DrawCachedBitmap).
class CachedBitmap {
public:
    explicit CachedBitmap(std::unique_ptr<Surface> surface) : mSurface(std::move(surface)) {}

    // Null when it holds no image.
    const Surface* GetSurface() const { return mSurface.get(); }

private:
    std::unique_ptr<Surface> mSurface;
};

} // namespace ZEK::Platform::Gdi
