/*
 * Draws small scenes through a canvas and compares the surface, pixel by pixel, with pictures
 * written as text. Drawing calls go through the canvas's transform, clip and mode settings into
 * the surface, which is then read back directly, without the canvas. That canvas state lasts from
 * one call to the next within a test, so the order of the calls is part of what is tested. Other
 * tests check path geometry, returned statuses and drawing shared with a cairo context.
 */
#include "Platform/Graphics/Canvas.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

namespace ZEK::Platform::Gdi {
namespace {

// Fully opaque, so drawing one over another replaces the whole value and an exact comparison is
// enough to tell them apart.
constexpr ARGB kRed = 0xFFFF0000;
constexpr ARGB kGreen = 0xFF00FF00;
constexpr ARGB kBlue = 0xFF0000FF;

// Uses EXPECT because ASSERT can only be used in a function returning void; a failed read is
// recorded and the test goes on.
ARGB PixelAt(const Surface& surface, std::int32_t x, std::int32_t y)
{
    ARGB color = 0;
    EXPECT_EQ(surface.GetPixel(x, y, color), Status::Ok);
    return color;
}

// The surface as rows of characters: '.' for transparent, else the letter
// the legend gives the pixel's colour ('?' for any other).
std::string Picture(const Surface& surface)
{
    std::string picture;
    for (std::int32_t y = 0; y < surface.GetHeight(); ++y) {
        for (std::int32_t x = 0; x < surface.GetWidth(); ++x) {
            // Only the exact value 0 is transparent: a faint 0x01000000 left at a blended edge
            // shows as '?' and fails the comparison.
            const ARGB c = PixelAt(surface, x, y);
            picture += c == 0 ? '.' : c == kRed ? 'r' : c == kGreen ? 'g' : c == kBlue ? 'b' : '?';
        }
        // The last row ends with a newline too, so expected pictures need one after each row.
        picture += '\n';
    }
    return picture;
}

// A canvas on a new surface, set up as the renderer sets up a frame.
struct FrameCanvas {
    explicit FrameCanvas(std::int32_t width, std::int32_t height)
        : surface(Surface::Create(width, height)), canvas(*surface)
    {
        // The defaults are anti-aliased and bilinear; the blended colours they can give would show
        // as '?' in a picture.
        canvas.SetSmoothingMode(SmoothingMode::HighSpeed);
        canvas.SetInterpolationMode(InterpolationMode::NearestNeighbor);
        canvas.SetPixelOffsetMode(PixelOffsetMode::HighSpeed);
        canvas.SetCompositingMode(CompositingMode::SourceOver);
    }

    // Must stay declared before the canvas: members are built in this order, and the canvas is
    // built from the surface. It also makes the surface outlive the canvas.
    std::unique_ptr<Surface> surface;
    Canvas canvas;
};

TEST(CanvasTest, FillRectangleCoversExactlyItsPixelsInWorldCoordinates)
{
    FrameCanvas f(8, 6);
    f.canvas.TranslateWorldTransform(2, 1);
    // Position (1, 1) moved by (2, 1) is device (3, 2), so 3 x 2 pixels cover columns 3 to 5 and
    // rows 2 to 3.
    EXPECT_EQ(f.canvas.FillRectangle(kRed, {1, 1, 3, 2}), Status::Ok);
    EXPECT_EQ(f.canvas.FillRectangle(kGreen, {0, 0, 0, 5}), Status::Ok) << "an empty rectangle draws nothing";
    EXPECT_EQ(Picture(*f.surface), "........\n"
                                   "........\n"
                                   "...rrr..\n"
                                   "...rrr..\n"
                                   "........\n"
                                   "........\n");
}

TEST(CanvasTest, TheClipStaysWhereItWasSetWhenTheTransformMoves)
{
    FrameCanvas f(8, 4);
    f.canvas.TranslateWorldTransform(1, 0);
    f.canvas.SetClipRect({1, 0, 3, 4}); // device columns 2 to 4
    // A clip that followed the transform would now move to device columns 4 to 6; the picture
    // shows it still at 2 to 4.
    f.canvas.ResetWorldTransform();
    f.canvas.TranslateWorldTransform(3, 0);
    f.canvas.FillRectangle(kRed, {-3, 1, 8, 1}); // device columns 0 to 7
    EXPECT_EQ(Picture(*f.surface), "........\n"
                                   "..rrr...\n"
                                   "........\n"
                                   "........\n");

    // Pixel (3, 0) lies inside the previous clip, so it would turn green if the empty clip were
    // ignored or taken as no clip.
    f.canvas.SetClipRect({0, 0, 0, 4});
    f.canvas.FillRectangle(kGreen, {-3, 0, 8, 4});
    EXPECT_EQ(PixelAt(*f.surface, 3, 0), 0u) << "a clip of width 0 clips everything away";

    f.canvas.ResetClip();
    f.canvas.FillRectangle(kGreen, {-3, 3, 8, 1});
    EXPECT_EQ(Picture(*f.surface), "........\n"
                                   "..rrr...\n"
                                   "........\n"
                                   "gggggggg\n");
}

TEST(CanvasTest, ClearHonoursTheClipAndReplacesAlpha)
{
    FrameCanvas f(4, 2);
    f.canvas.FillRectangle(kRed, {0, 0, 4, 2});
    f.canvas.SetClipRect({1, 0, 2, 2});
    // Filling with transparent by source-over would leave the red as it was; Clear has to
    // overwrite, here in columns 1 and 2 only.
    f.canvas.Clear(0);
    EXPECT_EQ(Picture(*f.surface), "r..r\n"
                                   "r..r\n");
}

TEST(CanvasTest, ThinPensCoverWholePixelsAndBothEnds)
{
    FrameCanvas f(8, 7);
    // The outline includes the far edges at 1 + 4 = 5 and 1 + 3 = 4, so it is 5 x 4 pixels, one
    // more each way than a fill of the same rectangle.
    EXPECT_EQ(f.canvas.DrawRectangle(kRed, 1.0f, {1, 1, 4, 3}), Status::Ok);
    EXPECT_EQ(f.canvas.DrawLine(kBlue, 0.0f, {1, 6}, {6, 6}), Status::Ok) << "width 0 draws one pixel wide";
    EXPECT_EQ(Picture(*f.surface), "........\n"
                                   ".rrrrr..\n"
                                   ".r...r..\n"
                                   ".r...r..\n"
                                   ".rrrrr..\n"
                                   "........\n"
                                   ".bbbbbb.\n");
}

TEST(CanvasTest, CoordinatesFarOutsideTheSurfaceDrawTheirVisiblePart)
{
    FrameCanvas f(6, 4);
    f.canvas.DrawLine(kRed, 1.0f, {-1e9f, 1}, {1e9f, 1});
    // The right edge is INT32_MIN + INT32_MAX = -1, left of the surface, so nothing shows. The
    // next fill starts at -1 and supplies the green row.
    f.canvas.FillRectangle(kGreen, {INT32_MIN, 2, INT32_MAX, 1});
    f.canvas.FillRectangle(kGreen, {-1, 2, INT32_MAX, 1});
    // The sides lie at x = -1000000000 and 1000000000 and the bottom at y = 1003, so only the top
    // edge crosses the surface.
    f.canvas.DrawRectangle(kBlue, 1.0f, {-1000000000, 3, 2000000000, 1000});
    EXPECT_EQ(Picture(*f.surface), "......\n"
                                   "rrrrrr\n"
                                   "gggggg\n"
                                   "bbbbbb\n");
}

TEST(CanvasTest, PathsStrokeEachFigureAndFillByTheEvenOddRule)
{
    FrameCanvas f(9, 9);
    GraphicsPath outlines;
    outlines.StartFigure();
    outlines.AddLine(0, 0, 3, 0);
    // Without a new figure the line would join (3, 0) to (5, 0) and paint column 4.
    outlines.StartFigure();
    outlines.AddLine(5, 0, 8, 0);
    f.canvas.DrawPath(kRed, 1.0f, outlines);

    // Both squares run in the same direction, so a non-zero winding rule would fill the inner one;
    // even-odd leaves columns 3 to 5 of rows 4 to 6 open.
    const PointF outer[] = {{0, 2}, {9, 2}, {9, 9}, {0, 9}};
    const PointF inner[] = {{3, 4}, {6, 4}, {6, 7}, {3, 7}};
    GraphicsPath squares;
    squares.AddPolygon(outer, 4);
    squares.AddPolygon(inner, 4);
    f.canvas.FillPath(kGreen, squares);
    EXPECT_EQ(Picture(*f.surface), "rrrr.rrrr\n"
                                   ".........\n"
                                   "ggggggggg\n"
                                   "ggggggggg\n"
                                   "ggg...ggg\n"
                                   "ggg...ggg\n"
                                   "ggg...ggg\n"
                                   "ggggggggg\n"
                                   "ggggggggg\n");
}

TEST(CanvasTest, PathFiguresJoinUntilANewFigureStarts)
{
    GraphicsPath path;
    path.AddLine(0, 0, 1, 0);
    path.AddLine(2, 0, 3, 0);
    EXPECT_EQ(path.GetFigures().size(), 1u);
    path.StartFigure();
    path.AddLine(0, 1, 1, 1);
    const PointF one[] = {{0, 0}};
    // A single point is refused and adds neither a figure nor a point: the count stays at 4 points
    // in the first figure plus 2 in the second.
    EXPECT_EQ(path.AddLines(one, 1), Status::InvalidParameter);
    EXPECT_EQ(path.AddPolygon(one, 1), Status::InvalidParameter);
    ASSERT_EQ(path.GetFigures().size(), 2u);
    EXPECT_EQ(path.GetPointCount(), 6u);

    const auto scaled = path.CloneScaled(2.0f, 3.0f);
    EXPECT_EQ(scaled->GetFigures()[1].points[1].X, 2.0f);
    EXPECT_EQ(scaled->GetFigures()[1].points[1].Y, 3.0f);
    EXPECT_EQ(path.GetFigures()[1].points[1].X, 1.0f) << "the original stays unscaled";
}

// A 2 x 2 source: red, green / blue, transparent.
std::unique_ptr<Surface> Quad()
{
    // Pixel (1, 1) is never set and keeps the transparent value of a new surface.
    auto source = Surface::Create(2, 2);
    source->SetPixel(0, 0, kRed);
    source->SetPixel(1, 0, kGreen);
    source->SetPixel(0, 1, kBlue);
    return source;
}

TEST(CanvasTest, NearestNeighbourImageDrawsCopyAndScaleWholePixels)
{
    const auto quad = Quad();
    FrameCanvas f(7, 4);
    // Drawn before the translation, so this is device column 6. It stays red, which shows that
    // neither image reaches past column 5.
    f.canvas.FillRectangle(kRed, {6, 0, 1, 4});
    f.canvas.TranslateWorldTransform(1, 0);
    EXPECT_EQ(f.canvas.DrawImage(*quad, {0, 0, 2, 2}, RectF{0, 0, 4, 4}), Status::Ok);
    // Takes the right column of the source alone: green lands at device (5, 0), and the
    // transparent pixel below it changes nothing.
    EXPECT_EQ(f.canvas.DrawImage(*quad, {1, 0, 1, 2}, 4, 0), Status::Ok);
    EXPECT_EQ(Picture(*f.surface), ".rrgggr\n"
                                   ".rrgg.r\n"
                                   ".bb...r\n"
                                   ".bb...r\n")
        << "the transparent pixel leaves what was below";
}

TEST(CanvasTest, ASourceRectangleReachingOutsideTheImageDrawsOnlyItsInsidePartInPlace)
{
    const auto quad = Quad();
    FrameCanvas f(8, 2);
    // The scale is 8 / 4 = 2. Source columns -2 and -1 would fill device columns 0 to 3 and stay
    // empty; red keeps its place at 4 to 5 rather than being stretched over the gap.
    EXPECT_EQ(f.canvas.DrawImage(*quad, {-2, 0, 4, 1}, RectF{0, 0, 8, 2}), Status::Ok);
    EXPECT_EQ(Picture(*f.surface), "....rrgg\n"
                                   "....rrgg\n");
    EXPECT_EQ(f.canvas.DrawImage(*quad, {5, 5, 2, 2}, 0, 0), Status::InvalidParameter);
    EXPECT_EQ(f.canvas.DrawImage(*quad, {0, 0, 0, 2}, 0, 0), Status::InvalidParameter);
    // Reading the last status also resets it, so the second read gives Ok.
    EXPECT_EQ(f.canvas.GetLastStatus(), Status::InvalidParameter);
    EXPECT_EQ(f.canvas.GetLastStatus(), Status::Ok);
}

TEST(CanvasTest, BilinearScalingKeepsTheInsideOfASolidImageExact)
{
    auto solid = Surface::Create(3, 3);
    Canvas(*solid).FillRectangle(0xFF336699, {0, 0, 3, 3});
    const auto target = Surface::Create(20, 20);
    Canvas work(*target); // default settings: anti-aliased, bilinear
    // Spans x from 2 to 15.5 and y from 2 to 11, so (14, 10) is the last fully covered pixel and
    // column 15 is covered by half.
    work.DrawImage(*solid, {0, 0, 3, 3}, RectF{2, 2, 13.5f, 9});
    EXPECT_EQ(PixelAt(*target, 2, 2), 0xFF336699u) << "edges are padded, not faded";
    EXPECT_EQ(PixelAt(*target, 8, 6), 0xFF336699u);
    EXPECT_EQ(PixelAt(*target, 14, 10), 0xFF336699u);
    EXPECT_EQ(PixelAt(*target, 1, 5), 0u);
    EXPECT_EQ(PixelAt(*target, 16, 5), 0u);
    // Column 15 is half covered: half alpha within a step.
    ARGB edge = PixelAt(*target, 15, 5);
    EXPECT_NEAR(static_cast<int>(edge >> 24), 128, 2);
}

TEST(CanvasTest, DrawingASurfaceIntoItselfReadsTheOldPixels)
{
    FrameCanvas f(5, 1);
    f.surface->SetPixel(0, 0, kRed);
    f.surface->SetPixel(1, 0, kGreen);
    f.surface->SetPixel(2, 0, kBlue);
    // Source and target overlap in column 2. Copying in place from left to right would overwrite
    // the blue with red before it was read, giving "rgrgr".
    EXPECT_EQ(f.canvas.DrawImage(*f.surface, {0, 0, 3, 1}, 2, 0), Status::Ok);
    EXPECT_EQ(Picture(*f.surface), "rgrgb\n");
}

TEST(CanvasTest, TextureFillsLineUpOnTheWorldOrigin)
{
    const auto quad = Quad();
    FrameCanvas f(5, 3);
    f.canvas.TranslateWorldTransform(1, 0);
    // The tile repeats from world x = 0, so world columns 1 to 3 are green, red, green. Starting
    // it at the rectangle's own edge would give red, green, red.
    EXPECT_EQ(f.canvas.FillRectangleTexture(*quad, {0, 0, 2, 1}, RectF{1, 0, 3, 3}), Status::Ok);
    EXPECT_EQ(Picture(*f.surface), "..grg\n"
                                   "..grg\n"
                                   "..grg\n");
}

TEST(CanvasTest, CachedBitmapsDrawUnscaledAtTheirPosition)
{
    FrameCanvas f(5, 3);
    f.canvas.TranslateWorldTransform(-1, 1);
    EXPECT_EQ(f.canvas.DrawCachedBitmap(CachedBitmap(Quad()), 2, 0), Status::Ok);
    EXPECT_EQ(f.canvas.DrawCachedBitmap(CachedBitmap(nullptr), 0, 0), Status::Ok);
    // The translated x is INT32_MAX - 1, and adding the width of 2 goes past 32 bits; the call
    // must still succeed and draw nothing visible.
    EXPECT_EQ(f.canvas.DrawCachedBitmap(CachedBitmap(Quad()), INT32_MAX, INT32_MIN), Status::Ok);
    EXPECT_EQ(Picture(*f.surface), ".....\n"
                                   ".rg..\n"
                                   ".b...\n");
}

TEST(CanvasTest, TheCairoContextCarriesTheTransformAndTheClip)
{
    FrameCanvas f(6, 2);
    f.canvas.SetClipRect({0, 0, 3, 2});
    f.canvas.TranslateWorldTransform(1, 0);
    cairo_t* cr = f.canvas.GetCairoContext();
    cairo_set_source_rgb(cr, 1, 0, 0);
    // Plain cairo calls: the translation moves the left edge to device column 1 and the clip ends
    // after column 2, so two of the ten columns remain.
    cairo_rectangle(cr, 0, 0, 10, 1);
    cairo_fill(cr);
    EXPECT_EQ(Picture(*f.surface), ".rr...\n"
                                   "......\n");
}

TEST(CanvasTest, ACanvasOnACairoContextDrawsThroughIt)
{
    const auto surface = Surface::Create(3, 1);
    cairo_t* cr = cairo_create(surface->GetCairoSurface());
    {
        // The inner block ends the canvas before the test destroys the context it draws through.
        // Default anti-aliasing does no harm here, as the edges lie on whole pixels.
        Canvas canvas(cr);
        EXPECT_EQ(canvas.GetDpiX(), 96);
        EXPECT_EQ(canvas.GetSurface(), nullptr);
        canvas.FillRectangle(kBlue, {1, 0, 5, 1});
    }
    cairo_destroy(cr);
    EXPECT_EQ(Picture(*surface), ".bb\n");
}

TEST(CanvasTest, SettingsOutsideTheOfferedOnesAreRefused)
{
    FrameCanvas f(1, 1);
    EXPECT_EQ(f.canvas.SetSmoothingMode(static_cast<SmoothingMode>(9)), Status::InvalidParameter);
    EXPECT_EQ(f.canvas.SetInterpolationMode(static_cast<InterpolationMode>(9)), Status::InvalidParameter);
    EXPECT_EQ(f.canvas.SetCompositingMode(static_cast<CompositingMode>(1)), Status::NotImplemented);
    // The refused calls must leave the modes set by FrameCanvas in force.
    EXPECT_EQ(f.canvas.GetSmoothingMode(), SmoothingMode::HighSpeed);
    EXPECT_EQ(f.canvas.GetInterpolationMode(), InterpolationMode::NearestNeighbor);
}

} // namespace
} // namespace ZEK::Platform::Gdi
