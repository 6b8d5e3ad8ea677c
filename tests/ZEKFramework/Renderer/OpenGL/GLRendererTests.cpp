// The OpenGL renderer drawing offscreen through one GL renderer shared by the
// whole program (headless: EGL on Mesa's surfaceless platform), its pictures
// read back.
#include "Platform/Graphics/GdiImage.h"
#include "Platform/Graphics/WindowTarget.h"
#include "Platform/OpenGL/GL.h"
#include "ZEKFramework/Renderer/Font.h"
#include "ZEKFramework/Renderer/OpenGL/GLRenderer.h"
#include "ZEKFramework/Renderer/OpenGL/GLTexture.h"
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ZEK {
namespace {

LGLRenderer& Shared()
{
    static const RCPtr<LRenderer> renderer = LRenderer::Create(kRendererOpenGL, {0, 0, 64, 64}, nullptr);
    return dynamic_cast<LGLRenderer&>(*renderer);
}

constexpr std::uint32_t kClear = 0x00000000;
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;

struct Picture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(std::int32_t x, std::int32_t y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

RCPtr<LRenderContextInfo> MakeContext(std::int32_t w, std::int32_t h, WindowHandle window = nullptr)
{
    RCPtr<LRenderContextInfo> context;
    EXPECT_EQ(Shared().InitRenderContextInfo({0, 0, w, h}, window, window == nullptr, context), S_OK);
    return context;
}

Picture Read(const RCPtr<LRenderContextInfo>& context)
{
    Picture picture;
    EXPECT_TRUE(Shared().ReadContextPixels(*context, picture.pixels, picture.width, picture.height));
    return picture;
}

// One frame of w x h drawn by draw, read back.
Picture Draw(std::int32_t w, std::int32_t h, const std::function<void(LGLRenderer&)>& draw)
{
    const RCPtr<LRenderContextInfo> context = MakeContext(w, h);
    Shared().RenderFrame(context, [&] { draw(Shared()); });
    return Read(context);
}

ColorT<float> Colour(std::uint32_t argb)
{
    return ColorT<float>(argb);
}

// Mostly covered in blue: the smoothed lines and glyphs cover their pixels
// in part.
bool Bluish(std::uint32_t argb)
{
    return (argb >> 24) >= 0x80 && (argb & 0xFF) >= 0x80 && ((argb >> 8) & 0xFF) < 0x40 && ((argb >> 16) & 0xFF) < 0x40;
}

TEST(GLRenderer, FillsAndFramesLandOnThePixelsTheyName)
{
    const Picture p = Draw(24, 24, [](LGLRenderer& r) {
        r.FillRect({2, 2, 4, 3}, Colour(kRed), true);
        r.FrameRect({10, 10, 5, 5}, Colour(kBlue), 1.0f);
    });
    EXPECT_EQ(p.At(2, 2), kRed);
    EXPECT_EQ(p.At(5, 4), kRed);
    EXPECT_EQ(p.At(6, 2), kClear);
    EXPECT_EQ(p.At(2, 5), kClear);
    EXPECT_TRUE(Bluish(p.At(10, 10)));
    EXPECT_TRUE(Bluish(p.At(15, 12)));
    EXPECT_TRUE(Bluish(p.At(12, 15)));
    EXPECT_EQ(p.At(12, 12), kClear);
    EXPECT_EQ(p.At(16, 12), kClear);
}

// The clip becomes the scissor box in GL's upward rows; a clip outside the
// viewport draws nothing.
TEST(GLRenderer, TheClipCutsDrawingAtItsEdges)
{
    const struct {
        const char* clip;
        RectDouble rect;
        std::int32_t inX;
        std::int32_t inY;
        std::int32_t outX;
        std::int32_t outY;
    } cases[] = {
        {"inside", {4, 6, 5, 3}, 4, 6, 9, 6},
        {"partly left of the viewport", {-5, 0, 8, 4}, 2, 3, 3, 3},
        {"partly above the viewport", {0, -2, 4, 5}, 0, 2, 0, 3},
    };
    for (const auto& c : cases) {
        const Picture p = Draw(16, 16, [&](LGLRenderer& r) {
            r.SetClipRect(c.rect);
            r.FillRect({0, 0, 16, 16}, Colour(kGreen), true);
        });
        EXPECT_EQ(p.At(c.inX, c.inY), kGreen) << c.clip;
        EXPECT_EQ(p.At(c.outX, c.outY), kClear) << c.clip;
    }
    for (const RectDouble& nowhere : {RectDouble{-20, 0, 10, 10}, RectDouble{0, 30, 10, 10}}) {
        const Picture p = Draw(16, 16, [&](LGLRenderer& r) {
            r.SetClipRect(nowhere);
            r.FillRect({0, 0, 16, 16}, Colour(kGreen), true);
            GLint box[4] = {};
            glGetIntegerv(GL_SCISSOR_BOX, box);
            EXPECT_EQ(box[0], 16);
            EXPECT_EQ(box[1], 0);
            EXPECT_EQ(box[2], 1);
            EXPECT_EQ(box[3], 1);
        });
        for (std::uint32_t pixel : p.pixels) {
            ASSERT_EQ(pixel, kClear);
        }
    }
}

// Drawing that lies inside its clip may draw without the clip's scissor;
// whatever was drawn before, drawing that crosses its clip is still cut at it,
// and drawing inside a clip is not cut by an earlier clip's box.
TEST(GLRenderer, TheClipCutsDrawingWhateverWasDrawnInsideItBefore)
{
    const ConstRCPtr<LFont> font = LFont::GetFont(WString(u"DejaVu Sans"), 12.0f, 1);
    const ConstRCPtr<LBitmap> bitmap = LBitmap::CreateFilledBitmap(32, 32, Colour(kBlue));
    ColorRectListT<float> list;
    list.rects = {{0, 0, 32, 32}};
    list.colors = {kBlue};
    PolylineT<float> square;
    square.points = {{0, 0}, {32, 0}, {32, 32}, {0, 32}};
    const RectDouble clip{8, 8, 16, 16};
    const struct {
        const char* name;
        std::function<void(LGLRenderer&)> cross;
    } cases[] = {
        {"fill", [](LGLRenderer& r) { r.FillRect({0, 0, 32, 32}, Colour(kBlue), true); }},
        {"text", [&](LGLRenderer& r) { r.DrawText(WString(u"HHHHHH"), font, {12, 21}, Colour(kBlue)); }},
        {"rectangle list", [&](LGLRenderer& r) { r.DrawColorRectList(list, {0, 0}, true); }},
        {"polygon", [&](LGLRenderer& r) { r.FillPolygon(square, Colour(kBlue), {0, 0}, {1, 1}, true); }},
        {"bitmap", [&](LGLRenderer& r) { r.DrawBitmap(bitmap, {0, 0, 32, 32}, 0); }},
        {"frame", [](LGLRenderer& r) { r.FrameRect({12, 12, 28, 28}, Colour(kBlue), 1.0f); }},
        {"line", [](LGLRenderer& r) { r.DrawLine({0, 16}, {31, 16}, Colour(kBlue), 1.0f); }},
    };
    for (const auto& c : cases) {
        const Picture p = Draw(32, 32, [&](LGLRenderer& r) {
            r.SetClipRect(clip);
            r.DrawText(WString(u"H"), font, {10, 21}, Colour(kGreen));
            r.FillRect({10, 10, 4, 4}, Colour(kGreen), true);
            c.cross(r);
        });
        bool drewInside = false;
        for (std::int32_t y = 0; y < 32; ++y) {
            for (std::int32_t x = 0; x < 32; ++x) {
                const bool inside = x >= 8 && x < 24 && y >= 8 && y < 24;
                if (!inside) {
                    ASSERT_EQ(p.At(x, y), kClear) << c.name << " at " << x << ", " << y;
                } else {
                    drewInside |= Bluish(p.At(x, y));
                }
            }
        }
        EXPECT_TRUE(drewInside) << c.name;
    }
    // A small clip's box in GL does not cut a later clip's drawing. Texts are
    // placed by their baseline: an "H" at (10, 21) stands on rows 9 to 20.
    const Picture p = Draw(32, 32, [&](LGLRenderer& r) {
        r.SetClipRect({0, 0, 4, 4});
        r.FillRect({0, 0, 32, 32}, Colour(kRed), true);
        r.SetClipRect(clip);
        r.FillRect({20, 20, 3, 3}, Colour(kGreen), true);
        r.DrawText(WString(u"H"), font, {10, 21}, Colour(kBlue));
    });
    EXPECT_EQ(p.At(3, 3), kRed);
    EXPECT_EQ(p.At(5, 5), kClear);
    EXPECT_EQ(p.At(21, 21), kGreen);
    int inked = 0;
    for (std::uint32_t pixel : p.pixels) {
        inked += Bluish(pixel);
    }
    // Two stems and a bar.
    EXPECT_GT(inked, 20);
}

TEST(GLRenderer, TranslationMovesTheDrawingAndAZeroMoveChangesNothing)
{
    const Picture p = Draw(16, 16, [](LGLRenderer& r) {
        r.Translate({5, 3});
        GLfloat before[16] = {};
        glGetFloatv(GL_MODELVIEW_MATRIX, before);
        r.Translate({0, 0});
        GLfloat after[16] = {};
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        EXPECT_EQ(std::vector<GLfloat>(before, before + 16), std::vector<GLfloat>(after, after + 16));
        r.FillRect({0, 0, 2, 2}, Colour(kRed), true);
        r.Translate({-5, -3});
    });
    EXPECT_EQ(p.At(5, 3), kRed);
    EXPECT_EQ(p.At(6, 4), kRed);
    EXPECT_EQ(p.At(4, 3), kClear);
    EXPECT_EQ(p.At(0, 0), kClear);
}

// A polygon outline stays open; a concave fill leaves its notch.
TEST(GLRenderer, OutlinesStayOpenAndConcaveFillsLeaveTheirNotch)
{
    PolylineT<float> triangle;
    triangle.points = {{2, 2}, {20, 2}, {2, 20}};
    PolylineT<float> ell;
    ell.points = {{0, 0}, {10, 0}, {10, 20}, {20, 20}, {20, 30}, {0, 30}};
    const Picture outline =
        Draw(32, 32, [&](LGLRenderer& r) { r.DrawPolygon(triangle, Colour(kBlue), {0, 0}, {1, 1}, false); });
    EXPECT_TRUE(Bluish(outline.At(10, 2)));
    EXPECT_TRUE(Bluish(outline.At(11, 11)));
    // The closing edge from (2, 20) back to (2, 2) is not drawn.
    EXPECT_EQ(outline.At(2, 10), kClear);
    const Picture fill =
        Draw(32, 32, [&](LGLRenderer& r) { r.FillPolygon(ell, Colour(kGreen), {1, 1}, {1, 1}, false); });
    EXPECT_EQ(fill.At(5, 10), kGreen);
    EXPECT_EQ(fill.At(16, 25), kGreen);
    EXPECT_EQ(fill.At(16, 10), kClear);
}

// Cached drawing compiles a display list once and replays it; the changed
// flag rebuilds it, and a changed outline drops the fill's list too.
TEST(GLRenderer, CachedPointListsCompileOnceAndRebuildWhenChanged)
{
    PolylineT<float> shape;
    shape.points = {{1, 1}, {9, 1}, {9, 9}, {1, 9}};
    auto listOf = [&](const LGLRenderer::PolylineCache& cache) {
        for (const auto& entry : cache.GetEntries()) {
            if (entry.inUse && entry.key == shape.GetHandle()) {
                return entry.object;
            }
        }
        return RCPtr<LGLDisplayList>();
    };
    RCPtr<LGLDisplayList> first;
    const Picture p = Draw(12, 12, [&](LGLRenderer& r) {
        r.FillPolygon(shape, Colour(kRed), {0, 0}, {1, 1}, true);
        first = listOf(r.GetFillCache());
        ASSERT_TRUE(first);
        EXPECT_FALSE(shape.changed);
        r.FillPolygon(shape, Colour(kRed), {0, 0}, {1, 1}, true);
        EXPECT_EQ(listOf(r.GetFillCache()).Get(), first.Get());
        r.DrawPolygon(shape, Colour(kBlue), {0, 0}, {1, 1}, true);
        ASSERT_TRUE(listOf(r.GetOutlineCache()));

        shape.points[2] = {10, 10};
        shape.changed = true;
        r.DrawPolygon(shape, Colour(kBlue), {0, 0}, {1, 1}, true);
        EXPECT_FALSE(listOf(r.GetFillCache()));
        r.FillPolygon(shape, Colour(kRed), {0, 0}, {1, 1}, true);
        EXPECT_NE(listOf(r.GetFillCache()).Get(), first.Get());
    });
    // The replayed fill drew as the compiled one did.
    EXPECT_EQ(p.At(5, 5), kRed);
}

// Opaque fills draw without blending; whatever follows them blends again:
// over an opaque picture, blended drawing leaves every pixel opaque, while
// translucent colour written without blending would not.
TEST(GLRenderer, DrawingAfterOpaqueFillsBlendsAgain)
{
    constexpr std::uint32_t kHalfBlue = 0x800000FF;
    const ConstRCPtr<LFont> font = LFont::GetFont(WString(u"DejaVu Sans"), 12.0f, 1);
    const ConstRCPtr<LBitmap> bitmap = LBitmap::CreateFilledBitmap(8, 8, Colour(kHalfBlue));
    ColorRectListT<float> list;
    list.rects = {{4, 4, 10, 10}};
    list.colors = {kHalfBlue};
    const struct {
        const char* name;
        std::function<void(LGLRenderer&)> draw;
    } cases[] = {
        {"fill", [](LGLRenderer& r) { r.FillRect({4, 4, 10, 10}, Colour(kHalfBlue), true); }},
        {"rectangle list", [&](LGLRenderer& r) { r.DrawColorRectList(list, {0, 0}, true); }},
        {"text", [&](LGLRenderer& r) { r.DrawText(WString(u"HH"), font, {2, 16}, Colour(kBlue)); }},
        {"bitmap", [&](LGLRenderer& r) { r.DrawBitmap(bitmap, {4, 4, 8, 8}, 0); }},
        {"line", [](LGLRenderer& r) { r.DrawLine({0, 8}, {15, 8}, Colour(kHalfBlue), 1.0f); }},
    };
    for (const auto& c : cases) {
        const Picture p = Draw(16, 16, [&](LGLRenderer& r) {
            r.FillRect({0, 0, 16, 16}, Colour(kRed), true);
            r.FillRect({0, 0, 2, 2}, Colour(kGreen), true);
            c.draw(r);
        });
        bool changed = false;
        for (std::uint32_t pixel : p.pixels) {
            ASSERT_EQ(pixel >> 24, 0xFFu) << c.name << std::hex << " " << pixel;
            changed |= (pixel & 0xFF) != 0;
        }
        EXPECT_TRUE(changed) << c.name;
    }
}

TEST(GLRenderer, RectangleListsDrawFromTheLastSoTheFirstLiesOnTop)
{
    ColorRectListT<float> list;
    list.rects = {{0, 0, 4, 4}, {2, 2, 4, 4}};
    list.colors = {kRed, kBlue};
    list.scaleX = 2;
    list.scaleY = 2;
    const Picture p = Draw(16, 16, [&](LGLRenderer& r) { r.DrawColorRectList(list, {1, 1}, true); });
    EXPECT_EQ(p.At(6, 6), kRed);
    EXPECT_EQ(p.At(10, 10), kBlue);
    EXPECT_EQ(p.At(0, 0), kClear);
}

// Without blending a rectangle is cleared to transparent whatever the
// colour, and the clip is the scissor box again afterwards.
TEST(GLRenderer, FillingWithoutBlendingClearsAndKeepsTheClip)
{
    const Picture p = Draw(16, 16, [](LGLRenderer& r) {
        r.FillRect({0, 0, 16, 16}, Colour(kRed), true);
        r.SetClipRect({0, 0, 12, 12});
        r.FillRect({2, 2, 4, 4}, Colour(kBlue), false);
        GLint box[4] = {};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{0, 0, 12, 12}));
    });
    EXPECT_EQ(p.At(3, 3), kClear);
    EXPECT_EQ(p.At(6, 6), kRed);
}

TEST(GLRenderer, BitmapsStretchTileAndCentre)
{
    const ConstRCPtr<LBitmap> tile = LBitmap::CreateFilledBitmap(10, 10, Colour(kGreen));
    const Picture p = Draw(64, 64, [&](LGLRenderer& r) {
        // Tiles are drawn whole: the last column and row reach 30.
        r.DrawBitmap(tile, {0, 0, 25, 25}, 1);
        r.DrawBitmap(tile, {32, 0, 20, 20}, 2);
        r.DrawBitmap(tile, {0, 40, 20, 6}, 0);
        // A target of the bitmap's size ignores the type.
        r.DrawBitmap(tile, {40, 40, 10, 10}, 7);
    });
    EXPECT_EQ(p.At(29, 29), kGreen);
    EXPECT_EQ(p.At(30, 30), kClear);
    EXPECT_EQ(p.At(37, 5), kGreen);
    EXPECT_EQ(p.At(36, 4), kClear);
    EXPECT_EQ(p.At(19, 45), kGreen);
    EXPECT_EQ(p.At(19, 46), kClear);
    EXPECT_EQ(p.At(45, 45), kGreen);

    std::string invalid;
    std::string missing;
    Draw(8, 8, [&](LGLRenderer& r) {
        try {
            r.DrawBitmap(tile, {0, 0, 20, 20}, 7);
        } catch (const std::logic_error& e) {
            invalid = e.what();
        }
        try {
            r.DrawBitmap(nullptr, {0, 0, 20, 20}, 0);
        } catch (const std::exception& e) {
            missing = e.what();
        }
    });
    EXPECT_TRUE(invalid.starts_with("Logic Error : Invalid ResizeType passed to DrawBitmap!")) << invalid;
    EXPECT_TRUE(missing.starts_with("Failed Result : ZEKRESULT = 80070057")) << missing;
}

// A bitmap of the straight ARGB pixels given row by row.
ConstRCPtr<LBitmap> MakeBitmap(std::int32_t width, std::int32_t height, const std::vector<std::uint32_t>& argb)
{
    const ConstRCPtr<LBitmap> bitmap = LBitmap::CreateFilledBitmap(width, height, Colour(kClear));
    Platform::Gdi::Bitmap* image = bitmap->GetGdiplusBitmap();
    Platform::Gdi::BitmapData data;
    EXPECT_EQ(image->LockBits({0, 0, width, height}, Platform::Gdi::ImageLockModeWrite,
                              Platform::Gdi::PixelFormat32bppARGB, data),
              Platform::Gdi::Status::Ok);
    for (std::int32_t y = 0; y < height; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride,
                    argb.data() + static_cast<std::ptrdiff_t>(y) * width, static_cast<std::size_t>(width) * 4);
    }
    image->UnlockBits(data);
    return bitmap;
}

int Channel(std::uint32_t argb, int shift)
{
    return static_cast<int>((argb >> shift) & 0xFF);
}

// Stretched bitmaps are filtered linearly, as the Cairo renderer stretches
// them: a red and a blue pixel stretched four times keep their colours at the
// ends and blend in between (nearest texels would leave a hard edge).
TEST(GLRenderer, StretchedBitmapsBlendNeighbouringPixels)
{
    const ConstRCPtr<LBitmap> halves = MakeBitmap(2, 1, {kRed, kBlue});
    const Picture p = Draw(8, 2, [&](LGLRenderer& r) { r.DrawBitmap(halves, {0, 0, 8, 2}, 0); });
    EXPECT_EQ(p.At(0, 0), kRed);
    EXPECT_EQ(p.At(7, 1), kBlue);
    // Column 3's centre lies 3/8 of the way from the red texel's centre to the
    // blue one's, column 4's 5/8.
    for (const auto& [x, red] : {std::pair{3, 0.625}, std::pair{4, 0.375}}) {
        const std::uint32_t blended = p.At(x, 1);
        EXPECT_EQ(blended >> 24, 0xFFu) << x;
        EXPECT_NEAR(Channel(blended, 16), red * 255, 4) << x;
        EXPECT_NEAR(Channel(blended, 0), (1 - red) * 255, 4) << x;
    }
}

// A stretched bitmap keeps its own colour up to its edges: the edge texels
// are not blended with a border colour, nor with the unused part of a
// power-of-two texture that the image does not fill.
TEST(GLRenderer, StretchedBitmapsKeepTheirColourToTheirEdges)
{
    const struct {
        std::int32_t width;
        std::int32_t height;
        std::int32_t targetWidth;
        std::int32_t targetHeight;
    } cases[] = {
        {4, 4, 8, 8}, // fills its texture
        {3, 5, 7, 9}, // in the corner of a 4 x 8 texture
        {1, 1, 5, 3},
        {6, 3, 9, 4},
    };
    for (const auto& c : cases) {
        const ConstRCPtr<LBitmap> bitmap = MakeBitmap(
            c.width, c.height, std::vector<std::uint32_t>(static_cast<std::size_t>(c.width) * c.height, kGreen));
        const Picture p = Draw(c.targetWidth, c.targetHeight,
                               [&](LGLRenderer& r) { r.DrawBitmap(bitmap, {0, 0, c.targetWidth, c.targetHeight}, 0); });
        int other = 0;
        for (const std::uint32_t pixel : p.pixels) {
            other += pixel != kGreen;
        }
        EXPECT_EQ(other, 0) << c.width << " x " << c.height << " into " << c.targetWidth << " x " << c.targetHeight
                            << ": " << std::hex << p.At(0, 0) << " " << p.At(c.targetWidth - 1, c.targetHeight - 1);
    }
}

// Tiling far from the origin, where a float no longer counts single pixels,
// still ends (one tile a pixel wide, three columns and rows).
TEST(GLRenderer, TilingFarFromTheOriginEnds)
{
    const ConstRCPtr<LBitmap> dot = LBitmap::CreateFilledBitmap(1, 1, Colour(kGreen));
    const Picture p = Draw(8, 8, [&](LGLRenderer& r) {
        r.DrawBitmap(dot, {1 << 25, 0, 3, 3}, 1);
        r.DrawBitmap(dot, {1, 1, 3, 3}, 1);
    });
    EXPECT_EQ(p.At(3, 3), kGreen);
    EXPECT_EQ(p.At(4, 4), kClear);
}

// Scrolling an offscreen context moves its pixels as they are, whatever
// texture the drawing before left bound and with texturing switched on again
// by a new context's fixed state.
TEST(GLRenderer, ScrollingMovesThePixelsAsTheyAre)
{
    const RCPtr<LRenderContextInfo> context = MakeContext(8, 8);
    const ConstRCPtr<LBitmap> blue = LBitmap::CreateFilledBitmap(4, 4, Colour(kBlue));
    Shared().RenderFrame(context, [&] {
        Shared().FillRect({0, 0, 8, 4}, Colour(kRed), true);
        Shared().DrawBitmap(blue, {0, 4, 4, 4}, 0);
    });
    MakeContext(2, 2);
    ASSERT_EQ(Shared().ScrollRenderContext(context, {2, 1}), S_OK);
    const Picture p = Read(context);
    EXPECT_EQ(p.At(2, 1), kRed);
    EXPECT_EQ(p.At(7, 4), kRed);
    EXPECT_EQ(p.At(2, 5), kBlue);
    EXPECT_EQ(p.At(6, 6), kClear);
    EXPECT_EQ(p.At(1, 1), kClear);
}

TEST(GLRenderer, TextDrawsGlyphsFromTheAtlasAndAnEmptyTextNothing)
{
    const ConstRCPtr<LFont> font = LFont::GetFont(WString(u"DejaVu Sans"), 12.0f, 1);
    PointDouble originAfterEmpty{1, 1};
    const Picture p = Draw(60, 24, [&](LGLRenderer& r) {
        r.DrawText(WString(), font, {5, 5}, Colour(kRed));
        originAfterEmpty = r.GetCurrentContext()->state.origin;
        r.DrawText(WString(u"HH"), font, {2, 2}, Colour(kBlue));
    });
    EXPECT_EQ(originAfterEmpty, PointDouble(0, 0));
    int inked = 0;
    for (std::uint32_t pixel : p.pixels) {
        inked += Bluish(pixel);
    }
    // The stems of the two H's, most of a font height tall each.
    EXPECT_GT(inked, 20);
    EXPECT_EQ(p.At(40, 12), kClear);
}

// A window context copies the rectangles it is to repaint to its window, each
// with the frame's pixels at its place, and reads no more of the framebuffer
// than the box around them.
TEST(GLRenderer, AWindowContextPresentsItsInvalidRectangles)
{
    static constexpr std::int32_t kSide = 20;
    static constexpr std::uint32_t kUnread = 0x12345678;
    struct Window : Platform::Gdi::WindowTarget {
        std::int32_t GetDpiX() const override { return 96; }
        void CopyFromFrame(const std::uint8_t* pixels, std::int32_t stride, std::int32_t, std::int32_t, std::int32_t x,
                           std::int32_t y, std::int32_t w, std::int32_t h) override
        {
            rects.push_back({x, y, w, h});
            frame = pixels;
            frameStride = stride;
            for (std::int32_t row = y; row < y + h; ++row) {
                std::memcpy(&screen[static_cast<std::size_t>(row) * kSide + x],
                            pixels + static_cast<std::ptrdiff_t>(row) * stride + x * 4,
                            static_cast<std::size_t>(w) * 4);
            }
        }
        std::uint32_t FrameAt(std::int32_t x, std::int32_t y) const
        {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, frame + static_cast<std::ptrdiff_t>(y) * frameStride + x * 4, 4);
            return pixel;
        }
        std::vector<RectLong> rects;
        std::vector<std::uint32_t> screen = std::vector<std::uint32_t>(kSide * kSide, kUnread);
        const std::uint8_t* frame = nullptr;
        std::int32_t frameStride = 0;
    } window;
    const RCPtr<LRenderContextInfo> context = MakeContext(kSide, kSide, &window);
    // Red on the left, blue on the right; the second rectangle runs past the
    // framebuffer's right edge and is cut to it.
    context->invalidRegion.AddRect({3, 4, 8, 9});
    context->invalidRegion.AddRect({12, 10, 25, 14});
    Shared().RenderFrame(context, [] {
        Shared().FillRect({0, 0, kSide / 2, kSide}, Colour(kRed), true);
        Shared().FillRect({kSide / 2, 0, kSide / 2, kSide}, Colour(kBlue), true);
    });
    std::sort(window.rects.begin(), window.rects.end(), [](const RectLong& a, const RectLong& b) { return a.x < b.x; });
    EXPECT_EQ(window.rects, (std::vector<RectLong>{{3, 4, 5, 5}, {12, 10, 8, 4}}));
    for (std::int32_t y = 0; y < kSide; ++y) {
        for (std::int32_t x = 0; x < kSide; ++x) {
            const bool first = x >= 3 && x < 8 && y >= 4 && y < 9;
            const bool second = x >= 12 && y >= 10 && y < 14;
            const std::uint32_t expected = first ? kRed : second ? kBlue : kUnread;
            EXPECT_EQ(window.screen[static_cast<std::size_t>(y) * kSide + x], expected) << x << ", " << y;
        }
    }
    // Pixels outside the box (3, 4) to (20, 14) around them were not read.
    EXPECT_EQ(window.FrameAt(3, 4), kRed);
    EXPECT_EQ(window.FrameAt(19, 13), kBlue);
    EXPECT_EQ(window.FrameAt(0, 0), 0u);
    EXPECT_EQ(window.FrameAt(19, 15), 0u);
}

// A frame inside a frame draws into its own context; the outer one goes on
// where it was.
TEST(GLRenderer, ANestedFrameRestoresTheOuterContext)
{
    const RCPtr<LRenderContextInfo> outer = MakeContext(16, 16);
    const RCPtr<LRenderContextInfo> inner = MakeContext(8, 8);
    LGLRenderer& r = Shared();
    r.RenderFrame(outer, [&] {
        r.FillRect({0, 0, 4, 4}, Colour(kRed), true);
        r.RenderFrame(inner, [&] { r.FillRect({0, 0, 8, 8}, Colour(kBlue), true); });
        r.FillRect({8, 8, 4, 4}, Colour(kGreen), true);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], 16);
    });
    const Picture o = Read(outer);
    const Picture i = Read(inner);
    EXPECT_EQ(o.At(1, 1), kRed);
    EXPECT_EQ(o.At(9, 9), kGreen);
    EXPECT_EQ(o.At(6, 6), kClear);
    EXPECT_EQ(i.At(6, 6), kBlue);
}

TEST(GLTexture, SidesArePowersOfTwoUpToTheLargest)
{
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 0},     {1, 1},      {3, 4},        {300, 512},
                                                           {512, 512}, {513, 1024}, {20000, 16384}};
    for (const auto& [n, side] : cases) {
        EXPECT_EQ(LGLTexture::NextTextureSide(n), side) << n;
    }
}

TEST(GLTexture, AlphaConversionTurnsBlackOpaqueAndWhiteClear)
{
    const std::pair<std::uint32_t, std::uint8_t> cases[] = {
        {0xFFFFFFFF, 0}, {0xFF000000, 255}, {0x00000000, 0}, {0x00FFFFFF, 0}, {0xFF808080, 128}};
    for (const auto& [pixel, alpha] : cases) {
        std::uint32_t data = pixel;
        TextureImage image;
        image.Set(reinterpret_cast<std::uint8_t*>(&data), 4, 4, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE);
        image.ConvertToAlpha();
        EXPECT_EQ(image.data[0], alpha) << std::hex << pixel;
    }
}

// An image goes unscaled into the top-left corner of its power-of-two
// texture, or resampled to it when the texture repeats.
TEST(GLTexture, ImagesFillTheCornerOfTheirTextureUnlessRepeated)
{
    std::vector<std::uint32_t> pixels(300 * 200, kGreen);
    Draw(4, 4, [&](LGLRenderer&) {
        for (const std::uint32_t flags : {0u, LGLTexture::kRepeat}) {
            TextureImage image;
            image.Set(reinterpret_cast<std::uint8_t*>(pixels.data()), 1200, 4, 300, 200, GL_BGRA, GL_UNSIGNED_BYTE);
            const RCPtr<LGLTexture> texture(new LGLTexture());
            texture->Load(image, GL_RGBA8, flags);
            EXPECT_EQ(texture->GetTextureWidth(), 512);
            EXPECT_EQ(texture->GetTextureHeight(), 256);
            EXPECT_EQ(texture->GetImageWidth(), flags ? 512 : 300);
            EXPECT_EQ(texture->GetImageHeight(), flags ? 256 : 200);
            EXPECT_TRUE(texture->IsLoaded());
        }
    });
}

} // namespace
} // namespace ZEK
