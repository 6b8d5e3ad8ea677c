// A small transparent in-memory surface with a canvas on it, for the text
// tests: pixels read back as premultiplied 0xAARRGGBB, and the box of every
// pixel that text has inked.
#pragma once

#include "Platform/Graphics/Canvas.h"

#include <cairo.h>

#include <cstdint>

namespace ZEK::Test {

class TextTestSurface {
public:
    struct Box {
        int left = 0;
        int top = 0;
        int right = 0;  // past the last inked column
        int bottom = 0; // past the last inked row
        bool IsEmpty() const { return right <= left || bottom <= top; }
    };

    TextTestSurface(int width, int height)
        : mSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), mContext(cairo_create(mSurface)),
          mCanvas(mContext)
    {
    }
    TextTestSurface(const TextTestSurface&) = delete;
    TextTestSurface& operator=(const TextTestSurface&) = delete;
    ~TextTestSurface()
    {
        cairo_destroy(mContext);
        cairo_surface_destroy(mSurface);
    }

    Platform::Gdi::Canvas& GetCanvas() { return mCanvas; }
    cairo_t* GetContext() const { return mContext; }
    int GetWidth() const { return cairo_image_surface_get_width(mSurface); }
    int GetHeight() const { return cairo_image_surface_get_height(mSurface); }

    void Clear()
    {
        cairo_save(mContext);
        cairo_set_operator(mContext, CAIRO_OPERATOR_CLEAR);
        cairo_paint(mContext);
        cairo_restore(mContext);
    }

    std::uint32_t Pixel(int x, int y) const
    {
        cairo_surface_flush(mSurface);
        return Stored(x, y);
    }

    // The box of the pixels whose alpha is above 0.
    Box InkBox() const
    {
        cairo_surface_flush(mSurface);
        Box box{GetWidth(), GetHeight(), 0, 0};
        for (int y = 0; y < GetHeight(); ++y) {
            for (int x = 0; x < GetWidth(); ++x) {
                if ((Stored(x, y) >> 24) != 0) {
                    box.left = x < box.left ? x : box.left;
                    box.top = y < box.top ? y : box.top;
                    box.right = x + 1 > box.right ? x + 1 : box.right;
                    box.bottom = y + 1 > box.bottom ? y + 1 : box.bottom;
                }
            }
        }
        return box;
    }

    // The number of pixels whose alpha is above 0.
    int InkCount() const
    {
        cairo_surface_flush(mSurface);
        int count = 0;
        for (int y = 0; y < GetHeight(); ++y) {
            for (int x = 0; x < GetWidth(); ++x) {
                count += (Stored(x, y) >> 24) != 0 ? 1 : 0;
            }
        }
        return count;
    }

private:
    std::uint32_t Stored(int x, int y) const
    {
        const unsigned char* row = cairo_image_surface_get_data(mSurface) +
                                   static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(mSurface);
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    }

    cairo_surface_t* mSurface;
    cairo_t* mContext;
    Platform::Gdi::Canvas mCanvas;
};

} // namespace ZEK::Test
