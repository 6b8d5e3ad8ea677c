/*
 * Checks the pixel surface that drawing goes to: which sizes it accepts, how it stores colours,
 * how fills and copies are clipped, and how its memory starts out. Colours go in and come out with
 * straight alpha but are stored premultiplied, so some tests read the raw pixel as well as the
 * converted one. Coordinates near the ends of the 32-bit range appear throughout, because sums of
 * position and size must not wrap round into the surface. The screen resolution is state outside
 * any surface, and its test leaves it at the default.
 */
#include "Platform/Graphics/Surface.h"

#include "Platform/Graphics/Canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace ZEK::Platform::Gdi {
namespace {

ARGB SurfacePixelAt(const Surface& surface, std::int32_t x, std::int32_t y)
{
    // A start value that no test here expects, so a read that leaves it untouched also fails the
    // caller's comparison.
    ARGB color = 0xDEADBEEF;
    EXPECT_EQ(surface.GetPixel(x, y, color), Status::Ok) << x << ", " << y;
    return color;
}

TEST(SurfaceTest, CreateRefusesSidesOutsideTheRange)
{
    struct Case {
        std::int32_t width;
        std::int32_t height;
        bool made;
    };
    // The limit itself is allowed and one more is refused, so the range for a side is 1 to
    // kMaxSide inclusive.
    const Case cases[] = {
        {1, 1, true},
        {0, 5, false},
        {5, 0, false},
        {-3, 5, false},
        {Surface::kMaxSide + 1, 1, false},
        {1, INT32_MAX, false},
        {Surface::kMaxSide, 1, true},
    };
    for (const Case& c : cases) {
        const auto surface = Surface::Create(c.width, c.height);
        EXPECT_EQ(surface != nullptr, c.made) << c.width << " x " << c.height;
        // The refused sizes give a null pointer, so there is nothing to query for them.
        if (surface) {
            EXPECT_EQ(surface->GetWidth(), c.width);
            EXPECT_EQ(surface->GetHeight(), c.height);
            EXPECT_EQ(SurfacePixelAt(*surface, 0, 0), 0u) << "a new surface is transparent black";
        }
    }
}

TEST(SurfaceTest, ResolutionDefaultsTo96)
{
    EXPECT_EQ(Surface::Create(2, 2)->GetDpiX(), 96);
    // An explicit 0 means the default, the same as leaving the argument out.
    EXPECT_EQ(Surface::Create(2, 2, 0)->GetDpiX(), 96);
    EXPECT_EQ(Surface::Create(2, 2, 144)->GetDpiX(), 144);
}

TEST(SurfaceTest, PixelsAreWrittenAndReadStraightAndStoredPremultiplied)
{
    const auto surface = Surface::Create(4, 4);
    ASSERT_EQ(surface->SetPixel(1, 2, 0x80FF0000), Status::Ok);
    // Red is stored as 0xFF * 0x80 / 255 = 0x80, and reading divides the alpha out again to give
    // 0xFF.
    EXPECT_EQ(surface->GetRawPixel(1, 2), 0x80800000u);
    EXPECT_EQ(SurfacePixelAt(*surface, 1, 2), 0x80FF0000u);
    ASSERT_EQ(surface->SetPixel(3, 3, 0xFF123456), Status::Ok);
    EXPECT_EQ(SurfacePixelAt(*surface, 3, 3), 0xFF123456u);
    ASSERT_EQ(surface->SetPixel(0, 0, 0x00FFFFFF), Status::Ok);
    EXPECT_EQ(SurfacePixelAt(*surface, 0, 0), 0u) << "a transparent pixel keeps no colour";

    ARGB color = 0;
    // Columns and rows run from 0 to 3, so 4 is the first index past the end.
    EXPECT_EQ(surface->SetPixel(4, 0, 0xFFFFFFFF), Status::InvalidParameter);
    EXPECT_EQ(surface->SetPixel(0, -1, 0xFFFFFFFF), Status::InvalidParameter);
    EXPECT_EQ(surface->GetPixel(0, 4, color), Status::InvalidParameter);
}

TEST(SurfaceTest, FillPixelsWritesOnlyThePartInsideTheSurface)
{
    const auto surface = Surface::Create(6, 4);
    // The rectangle is position and size: columns -3 to 1 and rows 2 to 101, of which columns 0
    // and 1 in rows 2 and 3 lie on the surface.
    surface->FillPixels({-3, 2, 5, 100}, 0xFF00FF00);
    for (std::int32_t y = 0; y < 4; ++y) {
        for (std::int32_t x = 0; x < 6; ++x) {
            EXPECT_EQ(SurfacePixelAt(*surface, x, y), (x < 2 && y >= 2) ? 0xFF00FF00u : 0u) << x << ", " << y;
        }
    }
    // Extreme edges do not overflow into the surface.
    surface->FillPixels({INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, 0xFFFF0000);
    // The right and bottom edges are INT32_MIN + INT32_MAX = -1, just short of the surface, so
    // nothing is painted.
    surface->FillPixels({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 0xFFFF0000);
    EXPECT_EQ(SurfacePixelAt(*surface, 5, 0), 0u);
    // Here the far edges are -10 + INT32_MAX, well past both sides, so the fill must reach the
    // last pixel.
    surface->FillPixels({-10, -10, INT32_MAX, INT32_MAX}, 0xFF0000FF);
    EXPECT_EQ(SurfacePixelAt(*surface, 5, 3), 0xFF0000FFu);
}

TEST(SurfaceTest, FromBitmapCopiesTheRegionAndLeavesWhatLiesOutsideTheImageTransparent)
{
    // A 3 x 2 image: pixel (x, y) is opaque red x, green y; (2, 1) is half transparent white.
    std::vector<std::uint32_t> pixels = {0xFF000000, 0xFF010000, 0xFF020000, 0xFF000100, 0xFF010100, 0x80FFFFFF};
    Bitmap image(3, 2, 12, PixelFormat32bppARGB, pixels.data());

    // Region pixel (0, 0) is image pixel (1, 1) and (1, 0) is (2, 1); the other ten pixels have no
    // image behind them.
    const auto region = Surface::FromBitmap(image, {1, 1, 4, 3});
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->GetWidth(), 4);
    EXPECT_EQ(region->GetHeight(), 3);
    EXPECT_EQ(SurfacePixelAt(*region, 0, 0), 0xFF010100u);
    // White at alpha 0x80 is stored as 0xFF * 0x80 / 255 = 0x80 in each channel.
    EXPECT_EQ(region->GetRawPixel(1, 0), 0x80808080u);
    for (std::int32_t x = 2; x < 4; ++x) {
        EXPECT_EQ(SurfacePixelAt(*region, x, 0), 0u);
    }
    for (std::int32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(SurfacePixelAt(*region, x, 1), 0u);
        EXPECT_EQ(SurfacePixelAt(*region, x, 2), 0u);
    }

    EXPECT_EQ(Surface::FromBitmap(image, {0, 0, 0, 2}), nullptr);
    EXPECT_EQ(Surface::FromBitmap(image, {0, 0, INT32_MAX, 2}), nullptr) << "too large: nothing is allocated";
    // A region wholly beside the image still has a valid size, so it gives a transparent surface
    // and not null.
    const auto outside = Surface::FromBitmap(image, {INT32_MAX - 1, 0, 1, 1});
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(SurfacePixelAt(*outside, 0, 0), 0u);
}

TEST(SurfaceTest, ScreenResolutionIs96UntilSetAndAValueOfZeroOrLessRestoresIt)
{
    EXPECT_EQ(GetScreenDpiX(), 96);
    SetScreenDpiX(120);
    EXPECT_EQ(GetScreenDpiX(), 120);
    // The test ends on the default too, so that later tests in the process do not see a changed
    // resolution.
    SetScreenDpiX(0);
    EXPECT_EQ(GetScreenDpiX(), 96);
    // Moving away from 96 first matters: otherwise the -5 could be ignored and the check would
    // still pass.
    SetScreenDpiX(144);
    SetScreenDpiX(-5);
    EXPECT_EQ(GetScreenDpiX(), 96);
}

TEST(SurfaceTest, PremultipliedFormRoundTripsOpaqueAndTransparentColours)
{
    EXPECT_EQ(PremultiplyArgb(0xFF336699), 0xFF336699u);
    EXPECT_EQ(PremultiplyArgb(0x00336699), 0u);
    // 0xFF becomes 0x80, and 0x80 becomes 128 * 128 / 255 = 64.25, kept as 0x40. The way back
    // gives 64 * 255 / 128 = 127.5, which must round up to 0x80.
    EXPECT_EQ(PremultiplyArgb(0x80FF8000), 0x80804000u);
    EXPECT_EQ(UnpremultiplyArgb(0x80804000), 0x80FF8000u);
    // With an alpha of zero there is nothing to divide by, and the colour is dropped.
    EXPECT_EQ(UnpremultiplyArgb(0x00112233), 0u);
}

// Whether every pixel of the surface is transparent black.
bool AllTransparent(const Surface& surface)
{
    const std::uint8_t* data = surface.GetData();
    for (std::int32_t row = 0; row < surface.GetHeight(); ++row) {
        // Rows are a stride apart, and only the 4 * width bytes of pixels in each are looked at,
        // not what may follow them.
        const std::uint8_t* line = data + static_cast<std::ptrdiff_t>(row) * surface.GetStride();
        if (std::any_of(line, line + 4 * surface.GetWidth(), [](std::uint8_t byte) { return byte != 0; })) {
            return false;
        }
    }
    return true;
}

// Window-sized surfaces keep their pixels in memory of their own: one that
// fills a large page, one just above it, one whose rounding up would waste
// much, and one of several large pages.
TEST(SurfaceTest, LargeSurfacesStartTransparentAndDrawToTheirLastPixel)
{
    struct Case {
        std::int32_t width;
        std::int32_t height;
    };
    // At 4 bytes a pixel these take 2016000, 2098620, 1228800 and 4000000 bytes, against 2097152
    // in a large page of 2 MiB.
    const Case cases[] = {{800, 630}, {801, 655}, {1024, 300}, {1000, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        for (int round = 0; round < 2; ++round) {
            // The second surface may get the first one's memory back: it
            // must not show its pixels.
            const auto surface = Surface::Create(c.width, c.height);
            ASSERT_TRUE(surface);
            EXPECT_TRUE(AllTransparent(*surface));
            Canvas canvas(*surface);
            ASSERT_EQ(canvas.FillRectangle(0xFF102030, {0, 0, c.width, c.height}), Status::Ok);
            // The checks below read the surface and not the canvas, so the drawing has to be
            // flushed to it first.
            canvas.Flush();
            EXPECT_EQ(SurfacePixelAt(*surface, 0, 0), 0xFF102030u);
            EXPECT_EQ(SurfacePixelAt(*surface, c.width - 1, c.height - 1), 0xFF102030u);
        }
    }
    // The window's frame lies on a large-page boundary, where the system can
    // back it with one page.
    const auto frame = Surface::Create(800, 630);
    // The divisor is 2 shifted left by 20, or 2097152 bytes.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(frame->GetData()) % (std::uintptr_t{2} << 20), 0u);
}

} // namespace
} // namespace ZEK::Platform::Gdi
