/*
 * Draws small frames with the GDI+ renderer and compares the pixels they leave. Except where
 * drawing without a current context is the point, a test makes an offscreen context, draws between
 * RenderStart and RenderFinish through Frame, and reads the surface once the frame has ended.
 * Whole pictures suit transparent and the five opaque colours of the legend; other values, such as
 * translucent ones, are read pixel by pixel. Point lists carry state from one draw to the next:
 * their changed flag and the renderer's path cache together decide whether a path is built again,
 * so the order of the draws matters there.
 */
#include "GDIRendererTestSupport.h"

#include "ZEKFramework/Renderer/Font.h"

#include <gtest/gtest.h>

#include <climits>

namespace ZEK::Test {
namespace {

TEST_F(GdiRendererTest, FillRectDrawsInTheOriginsCoordinatesWithinTheClip)
{
    const auto context = MakeContext(8, 4);
    Frame(context, [](LGDIRenderer& r) {
        // The clip also moves the origin to (2, 1). The red rectangle therefore starts at (1, 0)
        // on the surface and keeps only columns 2 and 3 of rows 1 and 2.
        r.PushClip({2, 1, 4, 2}, {2, 1, 4, 2}, nullptr, true);
        r.FillRect({-1, -1, 3, 10}, Color(kRed), true);
        // Translations add up: the origin is now (4, 1), so the blue rectangle starts at column 5,
        // the last one inside the clip.
        r.PushTranslation({2, 0});
        r.FillRect({1, 0, 5, 1}, Color(kBlue), true);
        r.PopState();
        r.PopState();
        // With both states popped, (7, 3) counts from the surface's corner again and lies outside
        // the former clip.
        r.FillRect({7, 3, 1, 1}, Color(kGreen), true);
    });
    EXPECT_EQ(Picture(context), "........\n"
                                "..rr.b..\n"
                                "..rr....\n"
                                ".......g\n");
}

TEST_F(GdiRendererTest, FillRectWithoutBlendingWritesSurfacePixelsOutsideOriginAndClip)
{
    const auto context = MakeContext(60, 60);
    Frame(context, [](LGDIRenderer& r) {
        r.FillRect({0, 0, 60, 60}, Color(kRed), true);
        r.PushClip({50, 50, 5, 5}, {50, 50, 5, 5}, nullptr, true);
        // Had the origin (50, 50) applied, this would land at (60, 60), off the surface; had the
        // clip applied, nothing would be written at (10, 10).
        r.FillRect({10, 10, 2, 1}, Color(0x80FFFFFF), false);
        // Cut to the surface, this leaves columns 58 and 59 of rows 0 and 1, hence the red
        // neighbours checked at (57, 1) and (59, 2).
        r.FillRect({58, -3, 100, 5}, Color(kBlue), false);
        // The right and bottom edges come to INT32_MIN + INT32_MAX = -1, so the rectangle ends
        // before the surface and no pixel may turn green.
        r.FillRect({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, Color(kGreen), false);
        r.PopState();
    });
    EXPECT_EQ(PixelAt(context, 10, 10), 0x80FFFFFFu) << "the colour replaces the pixel, alpha included";
    EXPECT_EQ(PixelAt(context, 11, 10), 0x80FFFFFFu);
    EXPECT_EQ(PixelAt(context, 60 - 1, 1), kBlue) << "the part inside the surface is written";
    EXPECT_EQ(PixelAt(context, 57, 1), kRed);
    EXPECT_EQ(PixelAt(context, 59, 2), kRed);
    EXPECT_EQ(PixelAt(context, 0, 0), kRed);
}

TEST_F(GdiRendererTest, FramesAndLinesUseThePensWidth)
{
    const auto context = MakeContext(8, 8);
    Frame(context, [](LGDIRenderer& r) {
        // A frame's far edges lie at x + width and y + height, so a 4 x 3 frame covers 5 x 4
        // pixels: columns 1 to 5, rows 1 to 4.
        r.FrameRect({1, 1, 4, 3}, Color(kRed), 1.0f);
        // Both end points are drawn: six pixels from x = 1 to x = 6.
        r.DrawLine({1, 6}, {6, 6}, Color(kBlue), 1.0f);
        // The fill colour comes before the frame colour. With a transparent frame only the 2 x 2
        // fill shows; in the next call the fill is transparent and the 1 x 1 frame covers 2 x 2
        // pixels.
        r.FillAndFrameRect({6, 0, 2, 2}, Color(kGreen), Color(0x00FF0000), 1.0f);
        r.FillAndFrameRect({6, 3, 1, 1}, Color(0x00FF0000), Color(kYellow), 1.0f);
    });
    EXPECT_EQ(Picture(context), "......gg\n"
                                ".rrrrrgg\n"
                                ".r...r..\n"
                                ".r...ryy\n"
                                ".rrrrryy\n"
                                "........\n"
                                ".bbbbbb.\n"
                                "........\n");
}

TEST_F(GdiRendererTest, ColourRectangleListsAreScaledRoundedAndDrawnLastFirst)
{
    const auto context = MakeContext(10, 4);
    ColorRectListT<float> list;
    // After scaling and rounding, the origin (1, 1) puts the first rectangle on columns 1 to 4 of
    // row 1 and the second on columns 1 to 8. Red is drawn after blue, so blue shows only in
    // columns 5 to 8.
    list.rects = {{0, 0, 2, 1}, {0, 0, 3.9f, 1}, {1.2f, 1.5f, 1, 1}};
    list.colors = {kRed, kBlue, kGreen};
    list.scaleX = 2.0f;
    list.scaleY = 1.0f;
    Frame(context, [&](LGDIRenderer& r) {
        r.DrawColorRectList(list, {1, 1}, false);
        r.FillRect({0, 0, 1, 1}, Color(kYellow), true);
    });
    // (2.4, 1.5, 2, 1) rounds to (2, 2, 2, 1); (0, 0, 7.8, 1) to (0, 0, 8, 1).
    EXPECT_EQ(Picture(context), "y.........\n"
                                ".rrrrbbbb.\n"
                                "..........\n"
                                "...gg.....\n")
        << "the origin is back at (0, 0) afterwards";
}

TEST_F(GdiRendererTest, PointListsDrawAsSegmentsPolylinesAndPolygons)
{
    const auto context = MakeContext(9, 9);
    PolylineT<float> segments;
    segments.points = {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 8}};
    PolylineT<float> polyline;
    polyline.points = {{0, 2}, {3, 2}, {3, 4}};
    PolylineT<float> outline;
    // Four points suffice for a closed outline: the polygon draws the edge from (5, 4) back to (5,
    // 2) itself, while the polyline above stays open.
    outline.points = {{5, 2}, {8, 2}, {8, 4}, {5, 4}};
    PolylineT<float> filled;
    filled.points = {{0, 6}, {9, 6}, {9, 9}, {0, 9}};
    const PointFloat none{0, 0};
    const PointFloat unscaled{1, 1};
    Frame(context, [&](LGDIRenderer& r) {
        r.DrawSegments(segments, Color(kRed), none, unscaled, true);
        r.DrawPolyline(polyline, Color(kBlue), none, unscaled, true);
        r.DrawPolygon(outline, Color(kGreen), none, unscaled, true);
        // The offset moves the fill down to rows 7 to 9, of which row 9 is off the surface. Unlike
        // an outline, a fill stops before its right edge at x = 9.
        r.FillPolygon(filled, Color(kYellow), {0, 1}, unscaled, true);
    });
    EXPECT_EQ(Picture(context), "rrr.rrr..\n"
                                ".........\n"
                                "bbbb.gggg\n"
                                "...b.g..g\n"
                                "...b.gggg\n"
                                ".........\n"
                                ".........\n"
                                "yyyyyyyyy\n"
                                "yyyyyyyyy\n")
        << "the odd last point of the segments is ignored";
    EXPECT_FALSE(segments.changed) << "drawing clears the changed flag";
    // One path is kept for each of the four lists, as each was drawn with true as its last
    // argument.
    EXPECT_EQ(renderer->GetPathCache().GetCount(), 4u);
}

TEST_F(GdiRendererTest, APathIsRebuiltOnlyWhenItsListChangedOrWasNotKept)
{
    const auto context = MakeContext(4, 3);
    PolylineT<float> line;
    line.points = {{0, 0}, {3, 0}};
    const PointFloat none{0, 0};
    const PointFloat unscaled{1, 1};
    Frame(context, [&](LGDIRenderer& r) {
        r.DrawPolyline(line, Color(kRed), none, unscaled, true);
        line.points = {{0, 1}, {3, 1}}; // not flagged: the cached path is drawn
        // The stale path still runs along row 0, so blue covers the red line and row 1 stays
        // empty. Passing false drops the path after this draw.
        r.DrawPolyline(line, Color(kBlue), none, unscaled, false);
        line.points = {{0, 2}, {3, 2}}; // the path was not kept: built anew
        r.DrawPolyline(line, Color(kGreen), none, unscaled, true);
    });
    EXPECT_EQ(Picture(context), "bbbb\n"
                                "....\n"
                                "gggg\n");

    line.points = {{0, 1}, {3, 1}};
    // The green draw kept its path, so without the flag the yellow line would land on row 2. Rows
    // 0 and 2 still show the first frame, since a new frame does not clear the surface.
    line.changed = true;
    Frame(context, [&](LGDIRenderer& r) { r.DrawPolyline(line, Color(kYellow), none, unscaled, true); });
    EXPECT_EQ(Picture(context), "bbbb\n"
                                "yyyy\n"
                                "gggg\n");
}

TEST_F(GdiRendererTest, AScaleWithinSinglePrecisionOfOneDrawsTheCachedPathUnscaled)
{
    const auto context = MakeContext(30, 1);
    PolylineT<float> line;
    line.points = {{1000010, 0}, {1000010, 1}};
    // The offset brings x = 1000010 to 10; a scale of 1.000001 would move it
    // to 11, one of 1.00001 moves it to 20.
    const PointFloat offset{-1000000, 0};
    Frame(context, [&](LGDIRenderer& r) {
        r.DrawSegments(line, Color(kRed), offset, {1.000001f, 1}, true);
        r.DrawSegments(line, Color(kBlue), offset, {1.00001f, 1}, true);
        // If the scaled draw before had altered the cached path itself, this line would not come
        // out at column 10.
        r.DrawSegments(line, Color(kGreen), offset, {1, 1}, true);
    });
    EXPECT_EQ(PixelAt(context, 10, 0), kGreen);
    // Green covers whatever red left at column 10, so this empty pixel is what shows that the
    // first scale was ignored.
    EXPECT_EQ(PixelAt(context, 11, 0), 0u);
    EXPECT_EQ(PixelAt(context, 20, 0), kBlue);
}

TEST_F(GdiRendererTest, DrawingWithoutACurrentContextDoesNothing)
{
    PolylineT<float> line;
    line.points = {{0, 0}, {3, 0}};
    ColorRectListT<float> list;
    list.rects = {{0, 0, 1, 1}};
    list.colors = {kRed};
    renderer->FillRect({0, 0, 1, 1}, Color(kRed), true);
    renderer->FillRect({0, 0, 1, 1}, Color(kRed), false);
    renderer->FrameRect({0, 0, 1, 1}, Color(kRed), 1.0f);
    renderer->DrawLine({0, 0}, {1, 1}, Color(kRed), 1.0f);
    renderer->DrawColorRectList(list, {0, 0}, false);
    renderer->DrawPolyline(line, Color(kRed), {0, 0}, {1, 1}, true);
    renderer->DrawText(WString(u"x"), nullptr, {0, 0}, Color(kRed));
    // A new list starts out flagged as changed. The flag must survive a draw that built no path,
    // or a later draw would take the list as up to date.
    EXPECT_TRUE(line.changed);
    EXPECT_EQ(renderer->GetPathCache().GetCount(), 0u);
}

} // namespace
} // namespace ZEK::Test

namespace ZEK::Test {
namespace {

// Text through the renderer: measured with the font's metrics, drawn inside
// the measured box below the given position's line, in the given colour, and
// clipped like every other drawing.
TEST_F(GdiRendererTest, TextDrawsInsideItsMeasuredBoxAndTheClip)
{
    const ConstRCPtr<LFont> font = LFont::GetFont(WString(u"DejaVu Sans"), 12.0f, 0);
    // Measuring needs no current context: none has been made yet.
    const RectFloat box = renderer->MeasureText(WString(u"Hello"), font);
    ASSERT_GT(box.width, 20.0f);
    ASSERT_GT(box.height, 10.0f);
    ASSERT_LT(box.y, 0.0f) << "y is the ascent offset";

    const RCPtr<LRenderContextInfo> context = MakeContext(120, 60);
    Frame(context, [&](LGDIRenderer& r) {
        r.FillRect({0, 0, 120, 60}, Color(kWhite), true);
        r.DrawText(WString(u"Hello"), font, {10, 20}, Color(0xFF000000));
        r.PushState();
        r.PushClip({0, 40, 30, 20}, {0, 40, 30, 20}, nullptr, true);
        // The position counts from the clip's origin, so this text starts at row 40, apart from
        // the black one.
        r.DrawText(WString(u"Hello"), font, {0, 0}, Color(kRed));
        r.PopState();
    });

    int inked = 0;
    int inkedOutsideTheBox = 0;
    int redOutsideTheClip = 0;
    for (std::int32_t y = 0; y < 60; ++y) {
        for (std::int32_t x = 0; x < 120; ++x) {
            const std::uint32_t pixel = PixelAt(context, x, y);
            // Glyph edges are smoothed, so only pixels more than about half covered count. Black
            // at 60% over white gives channels of about 102, below 0x80; red ink keeps its red
            // channel at 255 and lowers only the others.
            const bool dark = (pixel & 0xFF) < 0x80 && ((pixel >> 16) & 0xFF) < 0x80;
            const bool red = ((pixel >> 16) & 0xFF) > 0x80 && (pixel & 0xFF) < 0x80;
            if (y < 40 && dark) {
                ++inked;
                // The box's top is taken at the position passed to DrawText, with one row of
                // tolerance above it; the negative box.y is not added.
                const bool inBox = x >= 10 && x < 10 + box.width && y >= 19 && y < 19 + box.height;
                inkedOutsideTheBox += inBox ? 0 : 1;
            }
            if (red && (x >= 30 || y < 40)) {
                ++redOutsideTheClip;
            }
        }
    }
    // Without this minimum, a text that drew nothing would also pass the check for ink outside the
    // box.
    EXPECT_GT(inked, 30);
    EXPECT_EQ(inkedOutsideTheBox, 0);
    EXPECT_EQ(redOutsideTheClip, 0);
}

} // namespace
} // namespace ZEK::Test
