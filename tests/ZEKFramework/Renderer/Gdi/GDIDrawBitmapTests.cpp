/*
 * Draws small bitmaps into off-screen contexts and compares the resulting pixels, either as text
 * with one letter per colour or as exact values. A draw looks up a rendering by bitmap, target
 * size and resize type, makes one if the cache has none, and copies it to the target; the tests
 * therefore check both the picture and the cache entries. Resize types are passed as bare numbers:
 * 0 stretches, 1 tiles, 2 centres and 3 fits with the proportions kept. Drawing needs a current
 * context, and old renderings are purged when a frame finishes, on a clock the tests set by hand.
 */
#include "GDIRendererTestSupport.h"

#include "Support/ExceptionTextCheck.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace ZEK::Test {
namespace {

using DrawBitmapTest = GdiRendererTest;

// The expected exception texts name the source file that throws, so this must change if the
// drawing code moves.
constexpr const char* kSource = "ZEKFramework/Renderer/Gdi/GDIRenderer.cpp";

// A 16 x 16 bitmap in quadrants: red, green / blue, yellow.
ConstRCPtr<LBitmap> Quadrants(std::int32_t size = 16)
{
    // The halves meet at size / 2, so an even size gives equal quadrants: size 4 reads "rrgg" in
    // rows 0 and 1 and "bbyy" in rows 2 and 3.
    return MakeBitmap(size, size, [size](std::int32_t x, std::int32_t y) {
        const bool left = x < size / 2;
        return y < size / 2 ? (left ? kRed : kGreen) : (left ? kBlue : kYellow);
    });
}

// One row of a context's picture.
std::string Row(const RCPtr<LRenderContextInfo>& context, std::int32_t y)
{
    // The picture holds one line per row, each ended by a line feed, so row y starts at y * (width
    // + 1). The row must lie within the picture.
    const std::string picture = Picture(context);
    const std::size_t width = picture.find('\n');
    return picture.substr(y * (width + 1), width);
}

// The cache entry of a key, or null.
const LGDIRenderer::BitmapCache::Entry* FindEntry(const LGDIRenderer& renderer, const ConstRCPtr<LBitmap>& bitmap,
                                                  std::int32_t width, std::int32_t height, std::int32_t resizeType)
{
    for (const auto& entry : renderer.GetBitmapCache().GetEntries()) {
        // The cache can hold slots that are not in use, whose keys must not count. The pointer
        // returned leads into the cache itself, so tests can watch an entry across later frames.
        if (entry.inUse && entry.key == LGDIRenderer::BitmapKey{bitmap, width, height, resizeType}) {
            return &entry;
        }
    }
    return nullptr;
}

TEST_F(DrawBitmapTest, WithoutACurrentContextItThrows)
{
    // No frame has been started, so the renderer has no context to draw into.
    try {
        renderer->DrawBitmap(Quadrants(), {0, 0, 16, 16}, 0);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(IsExceptionText(e.what(), "Runtime Error", {}, "ZEK::LGDIRenderer::DrawBitmap", kSource));
    }
}

TEST_F(DrawBitmapTest, ARegionOfItsOwnSizeIsCopiedExactlyAtTheTarget)
{
    // White columns surround the two that the region covers, so a copy that starts one column off
    // shows up in the picture.
    const auto sheet = MakeBitmap(4, 2, [](std::int32_t x, std::int32_t y) {
        static const std::uint32_t pixels[2][4] = {{kWhite, kRed, kGreen, kWhite}, {kWhite, kBlue, 0x80FFFF00, kWhite}};
        return pixels[y][x];
    });
    const auto context = MakeContext(6, 4);
    Frame(context, [&](LGDIRenderer& r) {
        // The clip also moves the origin to (1, 0): a target at (2, 1) lands at (3, 1). It covers
        // columns 1 to 5 and rows 0 to 2, so the second copy, at (1, 2), loses its lower row.
        r.PushClip({1, 0, 5, 3}, {1, 0, 5, 3}, nullptr, true);
        r.DrawBitmap(sheet->CreateRegion(1, 0, 2, 2), {2, 1, 2, 2}, 1);
        r.DrawBitmap(sheet->CreateRegion(1, 0, 2, 2), {0, 2, 2, 2}, 1);
        r.PopState();
    });
    EXPECT_EQ(Picture(context), "......\n"
                                "...rg.\n"
                                ".rgb?.\n"
                                "......\n")
        << "drawn in the origin's coordinates, cut by the clip";
    // The half-transparent pixel arrives with its exact value, which a scaling or blending step
    // could have altered.
    EXPECT_EQ(PixelAt(context, 4, 2), 0x80FFFF00u);
}

TEST_F(DrawBitmapTest, TilingDrawsCopiesBelowRatioThreeAndATextureFillFromIt)
{
    const auto tile = Quadrants();
    // Two tiles and three tiles lie on either side of the switch between the two methods, and both
    // must give the same pattern.
    const auto twice = MakeContext(32, 16);
    const auto thrice = MakeContext(48, 16);
    const auto partly = MakeContext(40, 20);
    Frame(twice, [&](LGDIRenderer& r) { r.DrawBitmap(tile, {0, 0, 32, 16}, 1); });
    Frame(thrice, [&](LGDIRenderer& r) { r.DrawBitmap(tile, {0, 0, 48, 16}, 1); });
    Frame(partly, [&](LGDIRenderer& r) { r.DrawBitmap(tile, {0, 0, 40, 20}, 1); });

    const std::string top(8, 'r');
    const std::string topRight(8, 'g');
    const std::string bottom(8, 'b');
    const std::string bottomRight(8, 'y');
    EXPECT_EQ(Row(twice, 0), top + topRight + top + topRight);
    EXPECT_EQ(Row(twice, 15), bottom + bottomRight + bottom + bottomRight);
    EXPECT_EQ(Row(thrice, 0), top + topRight + top + topRight + top + topRight);
    EXPECT_EQ(Row(thrice, 8), bottom + bottomRight + bottom + bottomRight + bottom + bottomRight);
    // 40 columns hold two tiles of 16 and the left half of a third, so the row ends in red.
    EXPECT_EQ(Row(partly, 0), top + topRight + top + topRight + top) << "the last column is cut";
    // Row 19 is row 3 of the second row of tiles, still in its upper half, and so looks like row
    // 0.
    EXPECT_EQ(Row(partly, 19), Row(partly, 0)) << "the last row is cut";
}

TEST_F(DrawBitmapTest, ATextureFillStartsItsTilesAtTheRenderingsCorner)
{
    const auto tile = Quadrants(4);
    const auto context = MakeContext(14, 14);
    // The target starts at (1, 1). Tiles counted from the context's corner would begin with their
    // second column, giving "rgg" where "rrgg" is expected.
    Frame(context, [&](LGDIRenderer& r) { r.DrawBitmap(tile, {1, 1, 12, 12}, 1); });
    EXPECT_EQ(Row(context, 1), ".rrggrrggrrgg.");
    EXPECT_EQ(Row(context, 3), ".bbyybbyybbyy.");
    // Row 12 is the target's row 11, the last row of the third tile. Row 13 lies just below the
    // target and stays empty.
    EXPECT_EQ(Row(context, 12), ".bbyybbyybbyy.");
    EXPECT_EQ(Row(context, 13), "..............");
}

TEST_F(DrawBitmapTest, FitKeepsTheProportionsAndCentres)
{
    const auto halves = MakeBitmap(20, 10, [](std::int32_t x, std::int32_t) { return x < 10 ? kRed : kBlue; });
    const auto tall = MakeContext(40, 40);
    const auto wide = MakeContext(40, 10);
    // The smaller of the two scales wins: 40 / 20 = 2 against 40 / 10 = 4 gives 40 x 20, centred
    // with 10 empty rows above and below. In the wide context the height limits the scale to 1,
    // which leaves 10 empty columns on either side.
    Frame(tall, [&](LGDIRenderer& r) { r.DrawBitmap(halves, {0, 0, 40, 40}, 3); });
    Frame(wide, [&](LGDIRenderer& r) { r.DrawBitmap(halves, {0, 0, 40, 10}, 3); });

    // 40 x 20 at (0, 10): scaled, so only the middle columns blend.
    EXPECT_EQ(PixelAt(tall, 0, 9), 0u);
    EXPECT_EQ(PixelAt(tall, 0, 10), kRed);
    // Columns 18 and 21 are checked instead of 19 and 20, as the two colours blend where they
    // meet.
    EXPECT_EQ(PixelAt(tall, 18, 29), kRed);
    EXPECT_EQ(PixelAt(tall, 21, 10), kBlue);
    EXPECT_EQ(PixelAt(tall, 39, 29), kBlue);
    EXPECT_EQ(PixelAt(tall, 39, 30), 0u);
    // 20 x 10 at (10, 0): unscaled.
    for (std::int32_t y = 0; y < 10; ++y) {
        EXPECT_EQ(Row(wide, y),
                  std::string(10, '.') + std::string(10, 'r') + std::string(10, 'b') + std::string(10, '.'));
    }
}

TEST_F(DrawBitmapTest, CenterAndStretch)
{
    const auto small = SolidBitmap(4, 4, kRed);
    const auto large = Quadrants(6);
    const auto halves = MakeBitmap(2, 1, [](std::int32_t x, std::int32_t) { return x == 0 ? kRed : kBlue; });
    const auto context = MakeContext(20, 6);
    Frame(context, [&](LGDIRenderer& r) {
        // The free space is halved on both axes: (8 - 4) / 2 = 2 and (6 - 4) / 2 = 1, so the
        // square fills rows 1 to 4.
        r.DrawBitmap(small, {0, 0, 8, 6}, 2);
        // A bitmap larger than its target is cut evenly, not shrunk: one pixel goes on each side,
        // and columns 1 to 4 of the six show as "rrgg".
        r.DrawBitmap(large, {8, 0, 4, 4}, 2);
        r.DrawBitmap(halves, {12, 0, 8, 2}, 0);
    });
    EXPECT_EQ(Row(context, 0).substr(0, 12), "........rrgg");
    EXPECT_EQ(Row(context, 1).substr(0, 12), "..rrrr..rrgg");
    EXPECT_EQ(Row(context, 3).substr(0, 12), "..rrrr..bbyy");
    EXPECT_EQ(Row(context, 4).substr(0, 12), "..rrrr......");
    EXPECT_EQ(Row(context, 5).substr(0, 12), "............");
    // Stretched 2 x 1 into 8 x 2: the outer columns keep their colours;
    // those between blend (bilinear), opaque.
    EXPECT_EQ(PixelAt(context, 12, 0), kRed);
    EXPECT_EQ(PixelAt(context, 13, 1), kRed);
    EXPECT_EQ(PixelAt(context, 18, 0), kBlue);
    EXPECT_EQ(PixelAt(context, 19, 1), kBlue);
    const std::uint32_t between = PixelAt(context, 15, 0);
    EXPECT_EQ(between >> 24, 0xFFu);
    // As one colour fades the other grows by the same amount, so red and blue add up to 255, give
    // or take rounding.
    EXPECT_NEAR(static_cast<int>((between >> 16) & 255) + static_cast<int>(between & 255), 255, 2);
    EXPECT_GT((between >> 16) & 255, between & 255) << "column 15 lies nearer the red half";
}

TEST_F(DrawBitmapTest, AnUnknownResizeTypeIsRefusedOnlyWhenTheSizesDiffer)
{
    const auto bitmap = SolidBitmap(4, 4, kRed);
    const auto context = MakeContext(12, 4);
    // The frame is opened by hand so that the exception can be caught inside it and RenderFinish
    // still runs. For the same reason a missing exception is reported with ADD_FAILURE, which does
    // not leave the test.
    renderer->RenderStart(context);
    // Source and target are both 4 x 4, so nothing is resized and the unknown type is not looked
    // at.
    renderer->DrawBitmap(bitmap, {0, 0, 4, 4}, 7);
    try {
        renderer->DrawBitmap(bitmap, {4, 0, 8, 4}, 7);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_TRUE(IsExceptionText(e.what(), "Invalid Argument", {"Invalid ResizeType passed to DrawBitmap."},
                                    "ZEK::LGDIRenderer::DrawBitmap", kSource));
    }
    renderer->RenderFinish(context);
    EXPECT_EQ(Row(context, 0), "rrrr........");
    // The entry is made before the rendering is attempted, so the key is in the cache even though
    // the draw threw.
    const auto* refused = FindEntry(*renderer, bitmap, 8, 4, 7);
    ASSERT_NE(refused, nullptr);
    EXPECT_FALSE(refused->object) << "the entry stays without a rendering";
}

TEST_F(DrawBitmapTest, OneBitmapAtOneSizeKeepsARenderingPerResizeType)
{
    const auto small = SolidBitmap(2, 2, kRed);
    const auto context = MakeContext(8, 4);
    Frame(context, [&](LGDIRenderer& r) {
        // Bitmap and target size are the same in both draws, so only the resize type in the key
        // keeps the centred rendering from being reused for the stretched one.
        r.DrawBitmap(small, {0, 0, 4, 4}, 2);
        r.DrawBitmap(small, {4, 0, 4, 4}, 0);
    });
    EXPECT_EQ(Picture(context), "....rrrr\n"
                                ".rr.rrrr\n"
                                ".rr.rrrr\n"
                                "....rrrr\n");
    EXPECT_EQ(renderer->GetBitmapCache().GetCount(), 2u);
}

TEST_F(DrawBitmapTest, ARepeatedDrawUsesTheCachedRendering)
{
    const auto bitmap = Quadrants(4);
    const auto context = MakeContext(8, 4);
    Frame(context, [&](LGDIRenderer& r) { r.DrawBitmap(bitmap, {0, 0, 4, 4}, 0); });
    const auto* entry = FindEntry(*renderer, bitmap, 4, 4, 0);
    ASSERT_NE(entry, nullptr);
    const LGDIRenderer::LCachedBitmap* rendering = entry->object.Get();
    // The target has moved four columns to the right, but the position is not part of the key, so
    // the same rendering is used a second time.
    Frame(context, [&](LGDIRenderer& r) { r.DrawBitmap(bitmap, {4, 0, 4, 4}, 0); });
    EXPECT_EQ(entry->object.Get(), rendering);
    EXPECT_EQ(entry->useCount, 2u);
    EXPECT_EQ(Row(context, 0), "rrggrrgg");
}

TEST_F(DrawBitmapTest, ARegionOfWidthOrHeightZeroRendersNothing)
{
    const auto bitmap = Quadrants();
    Gdi::Bitmap* image = bitmap->GetGdiplusBitmap();
    const PointLong largest{4096, 4096};
    // RenderRegion is called directly, without a context or the cache, and has to give null for an
    // empty or negative region under each of the four resize types.
    for (std::int32_t type = 0; type <= 3; ++type) {
        EXPECT_EQ(LGDIRenderer::RenderRegion(image, {0, 0, 0, 16}, 32, 16, type, largest, 96), nullptr) << type;
        EXPECT_EQ(LGDIRenderer::RenderRegion(image, {0, 0, 16, 0}, 16, 48, type, largest, 96), nullptr) << type;
        EXPECT_EQ(LGDIRenderer::RenderRegion(image, {0, 0, -16, 16}, 32, 16, type, largest, 96), nullptr) << type;
    }
    EXPECT_EQ(LGDIRenderer::RenderRegion(nullptr, {0, 0, 16, 16}, 32, 16, 0, largest, 96), nullptr);
    EXPECT_EQ(LGDIRenderer::RenderRegion(image, {100, 0, 16, 16}, 32, 16, 0, largest, 96), nullptr)
        << "a region wholly outside its image";
    // The same image with a proper region does give a rendering, so the nulls above come from the
    // regions and not from the image.
    EXPECT_NE(LGDIRenderer::RenderRegion(image, {0, 0, 16, 16}, 32, 16, 1, largest, 96), nullptr);
}

TEST_F(DrawBitmapTest, ARegionReachingOutsideItsImageShowsOnlyTheImagesPixels)
{
    const auto image = SolidBitmap(4, 4, kRed);
    // The region begins four columns left of the image, so its left half has no pixels behind it.
    const auto region = image->CreateRegion(-4, 0, 8, 4);
    const auto context = MakeContext(24, 4);
    Frame(context, [&](LGDIRenderer& r) {
        r.DrawBitmap(region, {0, 0, 8, 4}, 0);
        // At double width the empty half takes columns 8 to 15 and the red half 16 to 23. The edge
        // stays sharp: the missing pixels are neither filled from the image's border nor blended
        // with it.
        r.DrawBitmap(region, {8, 0, 16, 4}, 0);
    });
    EXPECT_EQ(Row(context, 0), "....rrrr........rrrrrrrr");
    EXPECT_EQ(Row(context, 3), "....rrrr........rrrrrrrr");
}

TEST_F(DrawBitmapTest, TargetsOfSizeZeroOrBeyondTheLargestViewportDrawNothing)
{
    const auto bitmap = Quadrants();
    const auto context = MakeContext(4, 4);
    Frame(context, [&](LGDIRenderer& r) {
        r.DrawBitmap(bitmap, {0, 0, 0, 16}, 0);
        r.DrawBitmap(bitmap, {0, 0, 1000000000, 1000000000}, 1);
        // One pixel wider than 4096. The target starts at -2000 and would cover the whole context,
        // so a rendering made by mistake would be seen.
        r.DrawBitmap(bitmap, {-2000, 0, 4097, 4}, 0);
        // Repeats the first draw, which now finds its entry in the cache and must cope with a
        // rendering that has no image.
        r.DrawBitmap(bitmap, {0, 0, 0, 16}, 0);
    });
    EXPECT_EQ(Picture(context), "....\n....\n....\n....\n");
    struct Key {
        std::int32_t width;
        std::int32_t height;
        std::int32_t resizeType;
    };
    for (const Key& key : {Key{0, 16, 0}, Key{1000000000, 1000000000, 1}, Key{4097, 4, 0}}) {
        const auto* entry = FindEntry(*renderer, bitmap, key.width, key.height, key.resizeType);
        ASSERT_NE(entry, nullptr) << key.width;
        ASSERT_TRUE(entry->object) << "a rendering that holds no image, so the size is not tried again";
        // This differs from a refused resize type, whose entry has no rendering object: here the
        // object exists and only its surface is null.
        EXPECT_EQ(entry->object->GetCachedBitmap()->GetSurface(), nullptr);
    }
}

TEST_F(DrawBitmapTest, RenderFinishPurgesRenderingsUnusedSinceThePreviousPurgeEvery300000Ms)
{
    const auto a = SolidBitmap(2, 2, kRed);
    const auto b = SolidBitmap(2, 2, kBlue);
    const auto context = MakeContext(4, 2);
    auto drawA = [&](LGDIRenderer& r) { r.DrawBitmap(a, {0, 0, 2, 2}, 0); };
    Frame(context, [&](LGDIRenderer& r) {
        drawA(r);
        r.DrawBitmap(b, {2, 0, 2, 2}, 0);
    });
    // The renderer was made at time 1000, which counts as its first purge. This frame ends at
    // 301000, exactly 300000 later, and the interval has to be exceeded.
    now += 300000;
    Frame(context, [](LGDIRenderer&) {});
    EXPECT_EQ(renderer->GetLastPurgeTime(), 1000u) << "300000 ms are not more than 300000";
    now += 1;
    Frame(context, drawA);
    EXPECT_EQ(renderer->GetLastPurgeTime(), now);
    // Both bitmaps were drawn after time 1000, so at the first purge both still count as used.
    EXPECT_TRUE(FindEntry(*renderer, b, 2, 2, 0)->object) << "the first purge drops nothing";

    // The next purge falls at 601002. The first bitmap is drawn again in this very frame, before
    // RenderFinish purges, while the second has not been used since the purge at 301001.
    now += 300001;
    Frame(context, drawA);
    const auto* entryB = FindEntry(*renderer, b, 2, 2, 0);
    ASSERT_NE(entryB, nullptr) << "the key stays";
    EXPECT_FALSE(entryB->object);
    EXPECT_TRUE(FindEntry(*renderer, a, 2, 2, 0)->object);

    Frame(context, [&](LGDIRenderer& r) {
        // The context keeps its picture from frame to frame, so the red left by earlier frames is
        // overwritten with transparent pixels first.
        r.FillRect({0, 0, 4, 2}, Color(0), false);
        r.DrawBitmap(b, {2, 0, 2, 2}, 0);
    });
    EXPECT_EQ(FindEntry(*renderer, b, 2, 2, 0), entryB) << "rendered again into the same entry";
    EXPECT_TRUE(entryB->object);
    EXPECT_EQ(Picture(context), "..bb\n..bb\n");
}

TEST_F(DrawBitmapTest, ThePurgeIntervalIsMeasuredAcrossTheClocksWrap)
{
    // 256 ms before the 32-bit clock wraps. The renderer is made anew after the clock is set,
    // because it takes its first purge time when it is created.
    now = 0xFFFFFF00u;
    renderer = RCPtr<LGDIRenderer>(new LGDIRenderer());
    const auto context = MakeContext(2, 2);
    // The sum wraps to 299744, a smaller number than the start. Only an unsigned difference still
    // gives 300000; comparing the two times directly would see the clock run backwards.
    now = 0xFFFFFF00u + 300000u;
    Frame(context, [](LGDIRenderer&) {});
    EXPECT_EQ(renderer->GetLastPurgeTime(), 0xFFFFFF00u);
    // One millisecond more makes the difference 300001, and the purge runs.
    now = 0xFFFFFF00u + 300001u;
    Frame(context, [](LGDIRenderer&) {});
    EXPECT_EQ(renderer->GetLastPurgeTime(), now);
}

} // namespace
} // namespace ZEK::Test
