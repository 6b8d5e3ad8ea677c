// Test support for the GDI+ renderer: an in-memory window that records what
// frames copy to it, bitmaps of given pixels, and pictures of surfaces drawn
// as characters so that a whole small surface compares in one assertion.
#pragma once

#include "Platform/Graphics/WindowTarget.h"
#include "ZEKFramework/Renderer/Gdi/GDIRenderer.h"
#include "ZEKFramework/Renderer/RendererServices.h"
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ZEK::Test {

namespace Gdi = Platform::Gdi;

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kYellow = 0xFFFFFF00;

inline ColorT<float> Color(std::uint32_t argb)
{
    return ColorT<float>(argb);
}

// A window of width x height pixels: frames copied to it land in its screen,
// and every copied rectangle is recorded.
class TestWindow : public Gdi::WindowTarget {
public:
    TestWindow(std::int32_t width, std::int32_t height, std::int32_t dpi = 96)
        : mWidth(width), mHeight(height), mDpi(dpi), screen(static_cast<std::size_t>(width * height), 0)
    {
    }

    std::int32_t GetDpiX() const override { return mDpi; }
    // As when the window moves to a screen of another resolution.
    void SetDpi(std::int32_t dpi) { mDpi = dpi; }

    void CopyFromFrame(const std::uint8_t* pixels, std::int32_t stride, std::int32_t width, std::int32_t height,
                       std::int32_t x, std::int32_t y, std::int32_t rectWidth, std::int32_t rectHeight) override
    {
        copies.push_back({x, y, rectWidth, rectHeight});
        EXPECT_TRUE(x >= 0 && y >= 0 && rectWidth > 0 && rectHeight > 0 && x + rectWidth <= width &&
                    y + rectHeight <= height)
            << "a copied rectangle lies inside the frame";
        for (std::int32_t row = y; row < y + rectHeight && row < mHeight; ++row) {
            for (std::int32_t column = x; column < x + rectWidth && column < mWidth; ++column) {
                std::uint32_t v;
                std::memcpy(&v, pixels + static_cast<std::ptrdiff_t>(row) * stride + column * 4, 4);
                screen[static_cast<std::size_t>(row * mWidth + column)] = Gdi::UnpremultiplyArgb(v);
            }
        }
    }

    std::uint32_t ScreenPixel(std::int32_t x, std::int32_t y) const
    {
        return screen[static_cast<std::size_t>(y * mWidth + x)];
    }

    std::int32_t mWidth;
    std::int32_t mHeight;
    std::int32_t mDpi;
    std::vector<std::uint32_t> screen;
    std::vector<Gdi::Rect> copies;
};

// A bitmap of width x height whose pixel (x, y) is pixel(x, y) (straight ARGB).
inline ConstRCPtr<LBitmap> MakeBitmap(std::int32_t width, std::int32_t height,
                                      const std::function<std::uint32_t(std::int32_t, std::int32_t)>& pixel)
{
    ConstRCPtr<LBitmap> bitmap = LBitmap::CreateFilledBitmap(width, height, ColorT<float>(0, 0, 0, 0));
    Gdi::Bitmap* image = bitmap->GetGdiplusBitmap();
    Gdi::BitmapData data;
    EXPECT_EQ(image->LockBits({0, 0, width, height}, Gdi::ImageLockModeWrite, Gdi::PixelFormat32bppARGB, data),
              Gdi::Status::Ok);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t v = pixel(x, y);
            std::memcpy(static_cast<std::uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride + x * 4,
                        &v, 4);
        }
    }
    image->UnlockBits(data);
    return bitmap;
}

inline ConstRCPtr<LBitmap> SolidBitmap(std::int32_t width, std::int32_t height, std::uint32_t argb)
{
    return MakeBitmap(width, height, [argb](std::int32_t, std::int32_t) { return argb; });
}

inline Gdi::Surface* SurfaceOf(const RCPtr<LRenderContextInfo>& context)
{
    return dynamic_cast<LGDIRenderContextInfo&>(*context.Get()).GetBitmap();
}

inline std::uint32_t PixelAt(const RCPtr<LRenderContextInfo>& context, std::int32_t x, std::int32_t y)
{
    std::uint32_t color = 0xDEADBEEF;
    EXPECT_EQ(SurfaceOf(context)->GetPixel(x, y, color), Gdi::Status::Ok) << x << ", " << y;
    return color;
}

// Rows of characters: '.' transparent, 'r', 'g', 'b', 'w', 'y' for the
// opaque colours above, '?' for anything else.
inline std::string PictureOf(const Gdi::Surface& surface)
{
    static const std::map<std::uint32_t, char> legend = {{0u, '.'},    {kRed, 'r'},   {kGreen, 'g'},
                                                         {kBlue, 'b'}, {kWhite, 'w'}, {kYellow, 'y'}};
    std::string picture;
    for (std::int32_t y = 0; y < surface.GetHeight(); ++y) {
        for (std::int32_t x = 0; x < surface.GetWidth(); ++x) {
            std::uint32_t c = 0;
            surface.GetPixel(x, y, c);
            const auto found = legend.find(c);
            picture += found == legend.end() ? '?' : found->second;
        }
        picture += '\n';
    }
    return picture;
}

inline std::string Picture(const RCPtr<LRenderContextInfo>& context)
{
    return PictureOf(*SurfaceOf(context));
}

// A renderer with an offscreen context of the size, and a clock the test
// moves; the application's time source is restored at the end.
class GdiRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RendererServices::SetTimeSource([this] { return now; });
        renderer = RCPtr<LGDIRenderer>(new LGDIRenderer());
    }
    void TearDown() override { RendererServices::SetTimeSource({}); }

    RCPtr<LRenderContextInfo> MakeContext(std::int32_t width, std::int32_t height, bool offscreen = true,
                                          WindowHandle window = nullptr)
    {
        RCPtr<LRenderContextInfo> context;
        EXPECT_EQ(renderer->InitRenderContextInfo({0, 0, width, height}, window, offscreen, context), S_OK);
        return context;
    }

    // Draws one frame of the context.
    void Frame(const RCPtr<LRenderContextInfo>& context, const std::function<void(LGDIRenderer&)>& draw)
    {
        renderer->RenderStart(context);
        draw(*renderer);
        renderer->RenderFinish(context);
    }

    std::uint32_t now = 1000;
    RCPtr<LGDIRenderer> renderer;
};

} // namespace ZEK::Test
