/*
 * Checks how a GDI renderer creates, paints, copies and scrolls its render contexts, each of which
 * holds a pair of surfaces. A test makes a context, marks parts of its invalid region, runs a
 * drawing callback as a frame and then compares pixels, surface addresses or the rectangles copied
 * to a window. Frames nest, so the explicit RenderStart and RenderFinish calls have to pair up,
 * innermost first. Invalid rectangles are given as left, top, right, bottom, while viewports and
 * fills are x, y, width, height, so the same four numbers mean different areas in the two.
 */
#include "GDIRendererTestSupport.h"

#include "Support/ExceptionTextCheck.h"
#include "ZEKFramework/Renderer/D3D9Renderer.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ZEK::Test {
namespace {

using GdiRenderContextTest = GdiRendererTest;

// The cast to a reference throws std::bad_cast for a context of another renderer, so a wrong type
// ends the test instead of yielding null. The result is borrowed and lives only as long as
// something holds the context. Names such as Gdi::Surface still resolve beside this function,
// because lookup before :: ignores functions.
LGDIRenderContextInfo& Gdi(const RCPtr<LRenderContextInfo>& context)
{
    return dynamic_cast<LGDIRenderContextInfo&>(*context.Get());
}

TEST_F(GdiRenderContextTest, ContextsHaveTwoSurfacesOfTheViewportSizeWithinTheLargestViewport)
{
    EXPECT_EQ(renderer->GetRendererType(), 1);
    struct Case {
        std::int32_t width;
        std::int32_t height;
        PointLong size;
    };
    // Surface sizes are clamped to 1 through 4096 on each axis: width 0 or -4 gives 1, and 5000
    // gives 4096. The viewport itself keeps the requested numbers, so code that needs the pixel
    // size must ask the surface.
    const Case cases[] = {{30, 20, {30, 20}}, {0, 5, {1, 5}}, {-4, 0, {1, 1}}, {5000, 3, {4096, 3}}};
    for (const Case& c : cases) {
        const auto context = MakeContext(c.width, c.height);
        EXPECT_EQ(Gdi(context).GetSurface()->GetSize(), c.size) << c.width << " x " << c.height;
        EXPECT_EQ(Gdi(context).GetSecondSurface()->GetSize(), c.size);
        EXPECT_EQ(context->GetMaxViewportSize(), (PointLong{4096, 4096}));
        EXPECT_EQ(context->viewport, (RectLong{0, 0, c.width, c.height}));
    }
}

TEST_F(GdiRenderContextTest, AWholeViewportRepaintClearsTheSurfaceAndASizeChangeMakesThemAnew)
{
    TestWindow window(10, 10);
    RCPtr<LRenderContextInfo> context;
    // The viewport starts at (5, 5) so that window coordinates and surface coordinates differ; the
    // invalid region is in the former, PixelAt in the latter.
    renderer->InitRenderContextInfo({5, 5, 10, 10}, &window, false, context);
    auto fill = [](LGDIRenderer& r) { r.FillRect({0, 0, 10, 10}, Color(kRed), true); };
    auto nothing = [](LGDIRenderer&) {};

    Frame(context, fill);
    context->invalidRegion.AddRect({2, 2, 4, 4});
    Frame(context, nothing);
    EXPECT_EQ(PixelAt(context, 0, 0), kRed) << "a repaint of one control keeps the rest";

    context->invalidRegion.Clear();
    // This has the viewport's size but not its place: it reaches only to 10, while the viewport
    // spans 5 to 15 on both axes. Comparing sizes alone would wrongly clear the surface here.
    context->invalidRegion.AddRect({0, 0, 10, 10});
    Frame(context, nothing);
    EXPECT_EQ(PixelAt(context, 0, 0), kRed) << "the viewport lies at (5, 5): this is not all of it";

    context->invalidRegion.Clear();
    context->invalidRegion.AddRect({5, 5, 15, 15});
    const Gdi::Surface* kept = SurfaceOf(context);
    Frame(context, nothing);
    EXPECT_EQ(PixelAt(context, 0, 0), 0u) << "a repaint of the whole viewport starts from a cleared surface";
    EXPECT_EQ(SurfaceOf(context), kept) << "at an unchanged size the pixel memory is kept";

    window.SetDpi(192);
    context->invalidRegion.Clear();
    context->invalidRegion.AddRect({5, 5, 15, 15});
    Frame(context, nothing);
    EXPECT_EQ(SurfaceOf(context)->GetDpiX(), 192) << "a whole repaint takes the window's new resolution";
    EXPECT_EQ(Gdi(context).GetSecondSurface()->GetBitmap()->GetDpiX(), 192);
    window.SetDpi(96);

    // With the region empty, the new surface below can only come from the changed width, 10 to 12,
    // and not from a whole repaint.
    context->invalidRegion.Clear();
    Frame(context, fill);
    context->viewport = {5, 5, 12, 10};
    Frame(context, nothing);
    EXPECT_EQ(SurfaceOf(context)->GetWidth(), 12);
    EXPECT_EQ(PixelAt(context, 0, 0), 0u);

    // The surface is 1 wide for a viewport 0 wide. The size check has to compare against the
    // clamped width; comparing 0 with 1 would make new surfaces in each frame and lose the red
    // pixel.
    context->viewport = {0, 0, 0, 10};
    Frame(context, fill);
    const Gdi::Surface* made = SurfaceOf(context);
    Frame(context, nothing);
    EXPECT_EQ(SurfaceOf(context), made) << "a viewport of width 0 keeps its surfaces of width 1";
    EXPECT_EQ(PixelAt(context, 0, 0), kRed);
}

// The whole surface is painted red, so the window shows exactly what was copied. {1, 1, 3, 3}
// covers columns 1 and 2 of rows 1 and 2, as right and bottom are exclusive; {6, -5, 12, 1} is cut
// to columns 6 and 7 of row 0.
TEST_F(GdiRenderContextTest, AFrameCopiesOnlyTheInvalidRectanglesToTheWindow)
{
    TestWindow window(8, 4);
    const auto context = MakeContext(8, 4, false, &window);
    context->invalidRegion.AddRect({1, 1, 3, 3});
    context->invalidRegion.AddRect({6, -5, 12, 1});
    Frame(context, [](LGDIRenderer& r) { r.FillRect({0, 0, 8, 4}, Color(kRed), true); });

    ASSERT_EQ(window.copies.size(), 2u);
    std::string screen;
    for (std::int32_t y = 0; y < 4; ++y) {
        for (std::int32_t x = 0; x < 8; ++x) {
            screen += window.ScreenPixel(x, y) == kRed ? 'r' : '.';
        }
        screen += '\n';
    }
    EXPECT_EQ(screen, "......rr\n"
                      ".rr.....\n"
                      ".rr.....\n"
                      "........\n")
        << "a rectangle reaching outside the surface is cut to it";
}

// The third argument makes the context offscreen. It has both a window and an invalid rectangle,
// so the offscreen flag alone must hold back the copy, while the drawing still lands in the
// surface.
TEST_F(GdiRenderContextTest, AnOffscreenContextIsNeverCopiedToAWindow)
{
    TestWindow window(4, 4);
    const auto context = MakeContext(4, 4, true, &window);
    context->invalidRegion.AddRect({0, 0, 2, 2});
    Frame(context, [](LGDIRenderer& r) { r.FillRect({0, 0, 4, 4}, Color(kRed), true); });
    EXPECT_TRUE(window.copies.empty());
    EXPECT_EQ(PixelAt(context, 1, 1), kRed);
}

// RenderStart sets the scale to 96 divided by the window's DPI, so 192 gives 0.5. A context
// without a window gives 1 again, which shows that the scale of the previous frame does not
// linger.
TEST_F(GdiRenderContextTest, TheScaleFollowsTheWindowsResolutionAndMeasuringTheScreens)
{
    TestWindow window(4, 4, 192);
    const auto hiDpi = MakeContext(4, 4, false, &window);
    EXPECT_EQ(renderer->GetScale(), 1.0f);
    renderer->RenderStart(hiDpi);
    EXPECT_EQ(renderer->GetScale(), 0.5f);
    renderer->RenderFinish(hiDpi);
    const auto plain = MakeContext(4, 4);
    renderer->RenderStart(plain);
    EXPECT_EQ(renderer->GetScale(), 1.0f);
    renderer->RenderFinish(plain);

    EXPECT_EQ(renderer->GetScreenDpi(), 96);
    Gdi::SetScreenDpiX(120);
    // A new renderer is needed to see 120, and the setting outlives it, so it is put back to 96
    // for the tests that run later.
    EXPECT_EQ(RCPtr<LGDIRenderer>(new LGDIRenderer())->GetScreenDpi(), 120);
    Gdi::SetScreenDpiX(96);
}

// A refused call must leave the nesting of frames untouched. Had the second start of the outer
// context been recorded, finishing it once would leave it current instead of null at the end. The
// two fills show where drawing goes at each level: red to the inner context, then blue to the
// outer one.
TEST_F(GdiRenderContextTest, FrameProtocolErrorsKeepTheStartedContextsCurrent)
{
    const auto outer = MakeContext(4, 1);
    const auto inner = MakeContext(4, 1);
    try {
        renderer->RenderStart(nullptr);
        FAIL() << "a null context is refused";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(IsExceptionText(e.what(), "Runtime Error", {"Render context is NULL"},
                                    "ZEK::LRenderer::RenderStart", "ZEKFramework/Renderer/Renderer.cpp"));
    }
    renderer->RenderStart(outer);
    EXPECT_THROW(renderer->RenderStart(outer), std::runtime_error);
    renderer->RenderStart(inner);
    try {
        renderer->RenderFinish(outer);
        FAIL() << "finishing out of order is refused";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(IsExceptionText(e.what(), "Runtime Error",
                                    {"RenderFinish context does not match RenderStart context"},
                                    "ZEK::LRenderer::RenderFinish", "ZEKFramework/Renderer/Renderer.cpp"));
    }
    EXPECT_EQ(renderer->GetCurrentGdiContext(), &Gdi(inner));
    renderer->FillRect({0, 0, 1, 1}, Color(kRed), true);
    renderer->RenderFinish(inner);
    EXPECT_EQ(renderer->GetCurrentGdiContext(), &Gdi(outer)) << "the outer frame is current again";
    renderer->FillRect({1, 0, 1, 1}, Color(kBlue), true);
    renderer->RenderFinish(outer);
    EXPECT_EQ(renderer->GetCurrentGdiContext(), nullptr);
    EXPECT_EQ(Picture(inner), "r...\n");
    EXPECT_EQ(Picture(outer), ".b..\n");
}

// The origin belongs to the context and has to be applied afresh in each frame. If the surface
// kept the first frame's shift, the second would add (2, 3) again and blue would land at (5, 6),
// the pixel checked last, instead of (3, 3).
TEST_F(GdiRenderContextTest, AKeptSurfaceIsNotMovedTwiceByTheContextsOrigin)
{
    const auto context = MakeContext(8, 8);
    context->state.origin = {2, 3};
    Frame(context, [](LGDIRenderer& r) { r.FillRect({0, 0, 1, 1}, Color(kRed), true); });
    Frame(context, [](LGDIRenderer& r) { r.FillRect({1, 0, 1, 1}, Color(kBlue), true); });
    EXPECT_EQ(PixelAt(context, 2, 3), kRed);
    EXPECT_EQ(PixelAt(context, 3, 3), kBlue);
    EXPECT_EQ(PixelAt(context, 5, 6), 0u);
}

TEST_F(GdiRenderContextTest, DrawRenderContextCopiesFromOffscreenContextsOnly)
{
    const auto source = MakeContext(4, 2);
    Frame(source, [](LGDIRenderer& r) {
        r.FillRect({0, 0, 2, 2}, Color(kRed), true);
        r.FillRect({2, 0, 2, 2}, Color(kBlue), true);
    });
    const auto window = MakeContext(4, 2, false);
    const auto target = MakeContext(6, 3);
    RCPtr<LRenderContextInfo> foreign;
    // The temporary renderer is destroyed at the end of this statement; the context it made is
    // held by foreign and is refused below for its type, although it is offscreen.
    LD3D9Renderer().InitRenderContextInfo({0, 0, 4, 2}, nullptr, true, foreign);

    renderer->RenderStart(target);
    EXPECT_EQ(renderer->DrawRenderContext(window, {0, 0}, {0, 0, 4, 2}), E_INVALIDARG);
    EXPECT_EQ(renderer->DrawRenderContext(foreign, {0, 0}, {0, 0, 4, 2}), E_INVALIDARG);
    // The arguments are the target position and then the source rectangle. Columns 1 and 2 of
    // source row 0, one red and one blue, arrive at (2, 1) and (3, 1).
    EXPECT_EQ(renderer->DrawRenderContext(source, {2, 1}, {1, 0, 2, 1}), S_OK);
    // Reaching outside the source: only its inside part is copied, in place.
    EXPECT_EQ(renderer->DrawRenderContext(source, {-1, 2}, {-2, 1, 1000000, 1000000}), S_OK);
    // A rectangle wholly outside the source succeeds and copies nothing, whereas one of width 0 is
    // an error.
    EXPECT_EQ(renderer->DrawRenderContext(source, {0, 0}, {10, 10, 2, 2}), S_OK);
    EXPECT_EQ(renderer->DrawRenderContext(source, {0, 0}, {0, 0, 0, 2}), E_FAIL);
    renderer->RenderFinish(target);
    // The last row comes from the oversized copy. Source (-2, 1) maps to (-1, 2), a shift of (1,
    // 1), so source row 1 lands in columns 1 to 4 of row 2; clipping the source without moving the
    // target position would put it in the wrong column.
    EXPECT_EQ(Picture(target), "......\n"
                               "..rb..\n"
                               ".rrbb.\n");
}

// Scrolling by (1, 1) moves the blue corner from (0, 0) to (1, 1), drops what leaves the surface
// and leaves the uncovered row and column blank. The address check shows that the moved image is
// in the other surface, so a surface pointer taken before a scroll no longer names the current
// one.
TEST_F(GdiRenderContextTest, ScrollingMovesTheWholeImageOfAnOffscreenContext)
{
    const auto context = MakeContext(4, 3);
    Frame(context, [](LGDIRenderer& r) {
        r.FillRect({0, 0, 4, 3}, Color(kRed), true);
        r.FillRect({0, 0, 1, 1}, Color(kBlue), true);
    });
    const auto* before = SurfaceOf(context);
    EXPECT_EQ(renderer->ScrollRenderContext(context, {1, 1}), S_OK) << "no frame is needed";
    EXPECT_NE(SurfaceOf(context), before) << "the surfaces were exchanged";
    EXPECT_EQ(Picture(context), "....\n"
                                ".brr\n"
                                ".rrr\n");
    EXPECT_EQ(renderer->ScrollRenderContext(MakeContext(4, 3, false), {1, 1}), E_INVALIDARG);
}

TEST_F(GdiRenderContextTest, NoStalePixelShowsAfterAResizeAScrollAndAPartialRepaint)
{
    // Every step leaves pixels in one of the two surfaces that the next one
    // must not show: the old size's red, the blue the scroll left in the
    // second surface, the blue a whole repaint cleared.
    const auto context = MakeContext(4, 3);
    // Turns the viewport into edges and reads it at the time of the call, so after a resize the
    // new viewport must be set first.
    auto whole = [&context] {
        context->invalidRegion.Clear();
        context->invalidRegion.AddRect({context->viewport.x, context->viewport.y,
                                        context->viewport.x + context->viewport.width,
                                        context->viewport.y + context->viewport.height});
    };
    whole();
    Frame(context, [](LGDIRenderer& r) { r.FillRect({0, 0, 4, 3}, Color(kRed), true); });

    context->viewport = {0, 0, 5, 3};
    whole();
    Frame(context, [](LGDIRenderer& r) { r.FillRect({0, 0, 1, 1}, Color(kBlue), true); });
    EXPECT_EQ(Picture(context), "b....\n"
                                ".....\n"
                                ".....\n")
        << "after a resize";

    ASSERT_EQ(renderer->ScrollRenderContext(context, {1, 0}), S_OK);
    EXPECT_EQ(Picture(context), ".b...\n"
                                ".....\n"
                                ".....\n")
        << "after a scroll";

    whole();
    Frame(context, [](LGDIRenderer& r) { r.FillRect({4, 2, 1, 1}, Color(kYellow), true); });
    EXPECT_EQ(Picture(context), ".....\n"
                                ".....\n"
                                "....y\n")
        << "a whole repaint after a scroll";

    // Yellow moves from (4, 2) to (3, 1). The surface that receives it last held blue at (0, 0),
    // so that pixel must be blank afterwards.
    ASSERT_EQ(renderer->ScrollRenderContext(context, {-1, -1}), S_OK);
    EXPECT_EQ(Picture(context), ".....\n"
                                "...y.\n"
                                ".....\n")
        << "a scroll onto the surface the first scroll left";

    context->invalidRegion.Clear();
    // Covers columns 0 and 1 of row 2 only, so the yellow pixel at (3, 1) lies outside and has to
    // survive the frame.
    context->invalidRegion.AddRect({0, 2, 2, 3});
    Frame(context, [](LGDIRenderer& r) { r.FillRect({0, 2, 1, 1}, Color(kGreen), true); });
    EXPECT_EQ(Picture(context), ".....\n"
                                "...y.\n"
                                "g....\n")
        << "a partial repaint keeps the rest";

    whole();
    Frame(context, [](LGDIRenderer&) {});
    EXPECT_EQ(Picture(context), ".....\n"
                                ".....\n"
                                ".....\n")
        << "a whole repaint that draws nothing";
}

TEST_F(GdiRenderContextTest, DrawingAfterAScrollInsideAFrameKeepsTheFramesTransformAndClip)
{
    const auto context = MakeContext(6, 2);
    renderer->RenderStart(context);
    renderer->PushClip({1, 0, 4, 2}, {1, 0, 4, 2}, nullptr, true); // origin (1, 0), clip columns 1 to 4
    // A scroll by (0, 0) leaves the picture in place, so the result depends on the state that
    // drawing finds after it.
    renderer->ScrollRenderContext(context, {0, 0});
    // With the origin at (1, 0) this spans columns 0 to 9, and the clip cuts it to 1 to 4. Were
    // the clip lost in the scroll, columns 0 and 5 would turn red too.
    renderer->FillRect({-1, 0, 10, 1}, Color(kRed), true);
    renderer->PopState();
    renderer->RenderFinish(context);
    EXPECT_EQ(Picture(context), ".rrrr.\n"
                                "......\n");
}

} // namespace
} // namespace ZEK::Test
