/*
 * Exercises pixel buffers, locked views of bitmap data and LBitmap itself, from loading and
 * caching to regions, tints and generated fills. Most tests make a bitmap from a PNG written by
 * the fixture, from an embedded sheet or from a fill, then read it back as 0xAARRGGBB values and
 * compare them with values worked out by hand. The bitmap cache is shared by the whole program, so
 * tests take its count first and compare against that, not against a fixed number. A region refers
 * to its root bitmap and keeps it cached, so the order in which handles are released matters.
 * Tests of refused images capture standard error, because the report made there is part of the
 * behaviour.
 */
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"

#include "PngFixture.h"
#include "Support/DebugCapture.h"
#include "Support/Narrow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ZEK {
namespace {

using BitmapPtr = ConstRCPtr<LBitmap>;
namespace Gdi = Platform::Gdi;

constexpr ColorT<float> kBitmapNone{};

using ZEK::Testing::Narrow;

WString Wide(const std::string& text)
{
    return WString(text.c_str());
}

ConstRCPtr<LColorizer> BitmapSolid(const ColorT<float>& color)
{
    return LColorizer::GetGenerated(color, LColorizer::kSolid, kBitmapNone, 0, 0, 0, 0);
}

// The points are fractions of the bitmap's size, not pixels: (0, 0) to (0, 1) runs from the top to
// the bottom whatever the height.
ConstRCPtr<LColorizer> Linear(const ColorT<float>& start, const ColorT<float>& end, float sx, float sy, float ex,
                              float ey)
{
    return LColorizer::GetGenerated(start, LColorizer::kLinearGradient, end, sx, sy, ex, ey);
}

// The pixel (x, y) of a bitmap's region as 0xAARRGGBB, read through its
// colour (exact: every byte survives / 255 and * 255).
std::uint32_t Pixel(const BitmapPtr& bitmap, std::int32_t x, std::int32_t y)
{
    return bitmap->GetPixelColor(x, y).ToARGB();
}

// Reads row by row from the top and leaves out any row padding, so pixel (x, y) is at index y *
// width + x. For a region, the size is the region's and not the root's.
std::vector<std::uint32_t> AllPixels(const BitmapPtr& bitmap)
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    bitmap->GetSize(width, height);
    std::vector<std::uint32_t> pixels;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            pixels.push_back(Pixel(bitmap, x, y));
        }
    }
    return pixels;
}

// Supplies a folder of its own to each test and writes the PNG images into it. The pixels of a
// grid image differ from place to place, so a read at the wrong offset shows.
class BitmapTest : public ::testing::Test {
protected:
    // A width x height image whose pixel (x, y) is opaque with red 10 x + 1,
    // green 10 y + 2 and blue 3.
    std::string WriteGrid(const std::string& name, std::uint32_t width, std::uint32_t height)
    {
        std::vector<std::uint32_t> argb;
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                argb.push_back(GridPixel(x, y));
            }
        }
        return mFolder.Write(name, TestPng::Encode(TestPng::FromArgb(width, height, argb)));
    }

    // Writing to a name already in use replaces the file, which the cache and tint tests rely on.
    std::string WriteSolid(const std::string& name, std::uint32_t width, std::uint32_t height, std::uint32_t argb)
    {
        return mFolder.Write(
            name, TestPng::Encode(TestPng::FromArgb(width, height, std::vector<std::uint32_t>(width * height, argb))));
    }

    // Pixel (2, 1) has red 21, green 12 and blue 3, so it is 0xFF150C03. Coordinates must stay at
    // 25 or below: at 26 the sum passes 255 and spills into the neighbouring channel.
    static std::uint32_t GridPixel(std::uint32_t x, std::uint32_t y)
    {
        return 0xFF000000u | (10 * x + 1) << 16 | (10 * y + 2) << 8 | 3;
    }

    TestPng::TempFolder mFolder;
};

TEST(PixelBufferTest, StridesAndSizes)
{
    struct Case {
        std::int32_t width, height, stride;
        std::int32_t expectedStride;
        std::uint32_t expectedSize;
    };
    // A stride of 0 asks for one to be worked out: 3 pixels take 12 bytes, rounded up to 16, and 5
    // pixels take 20, rounded up to 32. A stride that is given is kept, so 40 by 2 rows makes 80
    // bytes. A width of zero or less gives an empty buffer.
    const Case cases[] = {
        {3, 2, 0, 16, 32}, {4, 1, 0, 16, 16}, {5, 1, 0, 32, 32}, {0, 3, 0, 0, 0}, {2, 2, 40, 40, 80}, {-1, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        LPixelBuffer<Pixel32> buffer(c.width, c.height, c.stride, nullptr);
        EXPECT_EQ(buffer.GetStride(), c.expectedStride) << c.width;
        EXPECT_EQ(buffer.GetSize(), c.expectedSize) << c.width;
        // Walks the whole buffer, padding included, by letting x run past the width in row 0: a
        // 32-byte buffer is read at x 0 to 7. This works because GetPixels checks against the size
        // of the buffer and not the end of the row.
        for (std::uint32_t i = 0; i < c.expectedSize / 4; ++i) {
            EXPECT_EQ(*buffer.GetPixels(static_cast<std::int32_t>(i), 0), 0u);
        }
    }
    // The rounding is done in bytes, so 17 one-byte pixels also take 32.
    LPixelBuffer<unsigned char> glyphs(17, 1, 0, nullptr);
    EXPECT_EQ(glyphs.GetStride(), 32);
}

TEST(PixelBufferTest, GivenPixelsAreCopiedWithTheirStride)
{
    const std::uint32_t source[] = {1, 2, 3, 4, 5, 6};
    // A 12-byte stride holds two pixels and one padding value per row. Row 1 thus starts at the
    // fourth source value, 4, and its second pixel is 5. The buffer copies all 24 bytes, so source
    // need not outlive it.
    LPixelBuffer<Pixel32> buffer(2, 2, 12, source);
    EXPECT_EQ(buffer.GetStride(), 12);
    EXPECT_EQ(buffer.GetSize(), 24u);
    EXPECT_NE(buffer.GetPixels(0, 0), source);
    EXPECT_EQ(*buffer.GetPixels(0, 1), 4u);
    EXPECT_EQ(*buffer.GetPixels(1, 1), 5u);

    // When pixels are given, a stride of 0 is taken as it is and not worked out, so the buffer is
    // empty and has no pixel to point at.
    LPixelBuffer<Pixel32> zeroStride(2, 2, 0, source);
    EXPECT_EQ(zeroStride.GetStride(), 0);
    EXPECT_EQ(zeroStride.GetSize(), 0u);
    EXPECT_EQ(zeroStride.GetPixels(0, 0), nullptr);
}

TEST(PixelBufferTest, PixelsOutsideTheBufferAreNull)
{
    LPixelBuffer<Pixel32> buffer(3, 2, 0, nullptr); // 16-byte rows, 32 bytes
    const IPixelBuffer<Pixel32>& view = buffer;
    EXPECT_EQ(view.GetPixels(0, 0), buffer.GetPixels(0, 0));
    EXPECT_NE(buffer.GetPixels(3, 1), nullptr); // the last four bytes (row padding)
    // (4, 1) is at byte 16 + 16 = 32, the first one past the end, as is (0, 2). The huge
    // coordinates make sure that the offset does not wrap round to a valid one.
    const std::int32_t outside[][2] = {{4, 1}, {0, 2}, {-1, 0}, {0, -1}, {0x7FFFFFFF, 0x7FFFFFFF}, {-0x7FFFFFFF, 1}};
    for (const auto& at : outside) {
        EXPECT_EQ(buffer.GetPixels(at[0], at[1]), nullptr) << at[0] << "," << at[1];
    }

    const RCPtr<LBitmapData> data = LBitmapData::Create(3, 2, 0);
    EXPECT_EQ(data->GetStride(), 16);
    EXPECT_EQ(data->GetWidth(), 3);
    EXPECT_EQ(data->GetPixels(0, 2), nullptr);
    EXPECT_NE(data->GetPixels(2, 1), nullptr);
}

TEST_F(BitmapTest, LoadSharesTheBitmapOfOneFileWhileItIsHeld)
{
    const std::string path = WriteGrid("grid.png", 4, 3);
    // Other tests may have left bitmaps cached, so only the difference from this count means
    // anything.
    const std::uint32_t cached = LBitmap::GetCacheCount();
    const BitmapPtr first = LBitmap::Load(Wide(path));
    ASSERT_TRUE(first);
    EXPECT_EQ(LBitmap::GetCacheCount(), cached + 1);
    EXPECT_EQ(first->GetRegion(), RectT<std::int32_t>(0, 0, 4, 3));
    EXPECT_EQ(Narrow(first->GetPath()), path);
    EXPECT_EQ(Narrow(first->ToString()), path);
    EXPECT_EQ(Pixel(first, 2, 1), GridPixel(2, 1));

    // Other spellings of the same file share the entry.
    const std::string folder = mFolder.GetPath().string();
    const std::string viaParent = folder + "/../" + mFolder.GetPath().filename().string() + "/grid.png";
    for (const std::string& spelling : {path, folder + "/./grid.png", viaParent}) {
        // Comparing pointers shows that the same object is handed out, not merely an equal image.
        EXPECT_EQ(LBitmap::Load(Wide(spelling)).Get(), first.Get()) << spelling;
    }
    // On a case-sensitive file system another case is another (here missing) file.
    EXPECT_FALSE(LBitmap::Load(Wide(folder + "/GRID.PNG")));
    EXPECT_EQ(LBitmap::GetCacheCount(), cached + 1);
}

TEST_F(BitmapTest, MissingFileGivesNullAndLeavesTheCacheAlone)
{
    const std::uint32_t cached = LBitmap::GetCacheCount();
    const WString missing = Wide((mFolder.GetPath() / "missing.png").string());
    EXPECT_FALSE(LBitmap::Load(missing));
    // The repeated call checks that a failure adds no entry and is not turned into a success the
    // second time.
    EXPECT_FALSE(LBitmap::Load(missing));
    EXPECT_FALSE(LBitmap::Load(WString(u"relative/missing.png")));
    EXPECT_FALSE(LBitmap::Load(WString()));
    EXPECT_FALSE(LBitmap::Load(WString(u"::NoSuchImage.png")));
    EXPECT_EQ(LBitmap::GetCacheCount(), cached);

    // Once the file exists a later Load tries again.
    WriteSolid("missing.png", 1, 1, 0xFF123456u);
    const BitmapPtr loaded = LBitmap::Load(missing);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Pixel(loaded, 0, 0), 0xFF123456u);
}

TEST_F(BitmapTest, ReleasedBitmapLeavesTheCacheAndIsDecodedAnew)
{
    const std::string path = WriteSolid("changing.png", 2, 2, 0xFF0000FFu);
    const std::uint32_t cached = LBitmap::GetCacheCount();
    BitmapPtr loaded = LBitmap::Load(Wide(path));
    ASSERT_TRUE(loaded);
    // The region is taken before the only direct handle is dropped, so from then on it alone keeps
    // the root alive.
    BitmapPtr region = loaded->CreateRegion(1, 1, 1, 1);
    loaded.Reset();

    // The region keeps its root cached; the file is not read again meanwhile.
    WriteSolid("changing.png", 2, 2, 0xFF00FF00u);
    EXPECT_EQ(LBitmap::GetCacheCount(), cached + 1);
    loaded = LBitmap::Load(Wide(path));
    // The cached object is returned although the file has changed: while an entry is held, its
    // pixels stay those of the first read.
    EXPECT_EQ(loaded.Get(), region->GetParent().Get());
    EXPECT_EQ(Pixel(loaded, 0, 0), 0xFF0000FFu);

    // Both handles have to go before the entry does, as either one would keep the old pixels in
    // use.
    loaded.Reset();
    region.Reset();
    EXPECT_EQ(LBitmap::GetCacheCount(), cached);
    loaded = LBitmap::Load(Wide(path));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Pixel(loaded, 0, 0), 0xFF00FF00u);
    EXPECT_EQ(loaded->GetRefCount(), 2);
    EXPECT_EQ(loaded->GetInternalRefCount(), 1);
}

TEST_F(BitmapTest, ResourcePathsShareOneBitmapWhateverTheirCase)
{
    const BitmapPtr sheet = LBitmap::Load(WString(u"::SpriteSheet.png"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(LBitmap::Load(WString(u"::spritesheet.PNG")).Get(), sheet.Get());
    // The key is the path in upper case, which is what makes the two spellings meet; the path
    // itself keeps the spelling of the first load.
    EXPECT_EQ(Narrow(sheet->GetKey()), "::SPRITESHEET.PNG");
    EXPECT_EQ(sheet->GetRegion(), RectT<std::int32_t>(0, 0, 370, 166));
    EXPECT_EQ(Pixel(sheet, 300, 100), 0xFF2C6480u); // red 300 mod 256, green 100, blue 0x80

    // A width or height of 0 or less means the whole image.
    const BitmapPtr whole = sheet->CreateRegion(0, 0, 0, 10);
    EXPECT_EQ(whole->GetRegion(), RectT<std::int32_t>(0, 0, 370, 166));
    EXPECT_EQ(whole->GetParent().Get(), sheet.Get());
    // A region has no path of its own, yet its text still names the image it was cut from.
    EXPECT_TRUE(whole->GetPath().IsEmpty());
    EXPECT_EQ(Narrow(whole->ToString()), "::SpriteSheet.png");
}

TEST_F(BitmapTest, RegionsAreInTheRootsCoordinatesAndPointAtTheRoot)
{
    const BitmapPtr root = LBitmap::Load(Wide(WriteGrid("grid.png", 8, 8)));
    ASSERT_TRUE(root);
    // The root is only 8 x 8, so this region lies wholly outside it. Regions are not clipped when
    // they are made; clipping happens when pixels are read or viewed.
    const BitmapPtr outer = root->CreateRegion(20, 30, 50, 50);
    // The offsets add up to 20 + 5 and 30 + 6. The parent is the root and not the outer region, so
    // nested regions do not form a chain.
    const BitmapPtr inner = outer->CreateRegion(5, 6, 10, 10);
    EXPECT_EQ(inner->GetRegion(), RectT<std::int32_t>(25, 36, 10, 10));
    EXPECT_EQ(inner->GetParent().Get(), root.Get());
    // With a width below 1 the result is the outer region unchanged: the offsets of 3 and the
    // height of 4 are ignored.
    EXPECT_EQ(outer->CreateRegion(3, 3, -1, 4)->GetRegion(), RectT<std::int32_t>(20, 30, 50, 50));
    std::int32_t width = 0;
    std::int32_t height = 0;
    inner->GetSize(width, height);
    EXPECT_EQ(width, 10);
    EXPECT_EQ(height, 10);
    EXPECT_EQ(inner->GetGdiplusBitmap(), root->GetGdiplusBitmap());

    // Offsets that would overflow are held to the coordinate range.
    const BitmapPtr far = root->CreateRegion(0x7FFFFFF0, 0, 4, 4)->CreateRegion(0x7FFFFFF0, -5, 4, 4);
    EXPECT_EQ(far->GetRegion(), RectT<std::int32_t>(0x7FFFFFFF, -5, 4, 4));

    const BitmapPtr sprite = root->CreateRegion(2, 3, 2, 2);
    EXPECT_EQ(Pixel(sprite, 0, 0), GridPixel(2, 3));
    EXPECT_EQ(Pixel(sprite, 1, 1), GridPixel(3, 4));
    // Reads are not limited to the region, only to the image.
    EXPECT_EQ(Pixel(sprite, 4, 0), GridPixel(6, 3));
}

TEST_F(BitmapTest, PixelAccessOutsideTheImageIsClipped)
{
    const BitmapPtr root = LBitmap::Load(Wide(WriteGrid("grid.png", 4, 4)));
    ASSERT_TRUE(root);
    // Only region columns 2 and 3 and rows 0 to 2 fall on the 4 x 4 image, and they show the
    // root's columns 0 and 1 and rows 1 to 3.
    const BitmapPtr partly = root->CreateRegion(-2, 1, 4, 6); // columns -2..1, rows 1..6

    EXPECT_EQ(Pixel(partly, 0, 0), 0u);
    EXPECT_EQ(Pixel(partly, 2, 0), GridPixel(0, 1));
    EXPECT_EQ(Pixel(partly, 3, 5), 0u);
    // The status is that of the last operation on the root's bitmap, so this check has to follow
    // straight after a read outside the image.
    EXPECT_EQ(root->GetGdiplusBitmap()->GetLastStatus(), Gdi::Status::InvalidParameter);
    EXPECT_EQ(Pixel(partly, 0x7FFFFFFF, 0), 0u);

    // The copy has the region's size, starts at (0, 0) and has no parent. Places the image does
    // not cover become fully transparent pixels.
    const BitmapPtr copy = partly->GetWriteable();
    EXPECT_EQ(copy->GetRegion(), RectT<std::int32_t>(0, 0, 4, 6));
    EXPECT_FALSE(copy->GetParent());
    const std::vector<std::uint32_t> pixels = AllPixels(copy);
    for (std::int32_t y = 0; y < 6; ++y) {
        for (std::int32_t x = 0; x < 4; ++x) {
            // For example, (2, 0) is inside and shows the root's (0, 1), while (2, 3) would be row
            // 4 of the root and is transparent.
            const bool inside = x >= 2 && y <= 2;
            EXPECT_EQ(pixels[static_cast<std::size_t>(y * 4 + x)],
                      inside ? GridPixel(static_cast<std::uint32_t>(x - 2), static_cast<std::uint32_t>(y + 1)) : 0u)
                << x << "," << y;
        }
    }

    // A view of a region covers the part inside the image and nothing beyond.
    const ConstRCPtr<LBitmapData> view(new LBitmapData(partly, LBitmapData::kLockRead, nullptr));
    EXPECT_EQ(view->GetWidth(), 2);
    EXPECT_EQ(view->GetHeight(), 3);
    EXPECT_EQ(*view->GetPixels(0, 0), GridPixel(0, 1));
    EXPECT_EQ(view->GetPixels(2, 0), nullptr);
    EXPECT_EQ(view->GetPixels(0, 3), nullptr);
    EXPECT_EQ(view->GetPixels(-1, 0), nullptr);

    // Wholly outside: a transparent copy and an empty view.
    const BitmapPtr away = root->CreateRegion(100, -100, 3, 2);
    EXPECT_EQ(AllPixels(away->GetWriteable()), std::vector<std::uint32_t>(6, 0u));
    const ConstRCPtr<LBitmapData> none(new LBitmapData(away, LBitmapData::kLockRead, nullptr));
    EXPECT_EQ(none->GetWidth(), 0);
    EXPECT_EQ(none->GetPixels(0, 0), nullptr);

    // Tinting such a region touches only its own copy.
    const BitmapPtr tinted = LBitmap::ApplyColorizer(BitmapSolid({1, 0, 0, 1}), 1.0f, 0, 0, partly, nullptr);
    EXPECT_EQ(Pixel(tinted, 2, 0), 0xFFFF0000u);
    // A tint changes colour but keeps alpha, so a transparent pixel stays invisible although its
    // red byte is now 255.
    EXPECT_EQ(Pixel(tinted, 0, 0), 0x00FF0000u);
    EXPECT_EQ(Pixel(root, 0, 1), GridPixel(0, 1));
}

TEST_F(BitmapTest, BitmapDataOfARegionViewsTheWholeRoot)
{
    const BitmapPtr root = LBitmap::Load(Wide(WriteGrid("grid.png", 5, 3)));
    ASSERT_TRUE(root);
    // The region is a temporary and is gone after this statement, but the data refers to the root
    // and remains usable.
    const ConstRCPtr<LBitmapData> data = root->CreateRegion(1, 1, 2, 2)->GetBitmapData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->GetBitmap().Get(), root.Get());
    EXPECT_EQ(data->GetWidth(), 5);
    EXPECT_EQ(data->GetHeight(), 3);
    // Five pixels of four bytes make 20: rows of a loaded bitmap are not padded to 16 bytes as
    // those of a fresh pixel buffer are.
    EXPECT_EQ(data->GetStride(), 20);
    EXPECT_EQ(*data->GetPixels(4, 2), GridPixel(4, 2));
    EXPECT_EQ(data->GetPixels(5, 0), nullptr);
    // Views may overlap; each holds its own lock.
    const ConstRCPtr<LBitmapData> second = root->GetBitmapData();
    // Equal addresses show that both views look at the bitmap's own memory and not at copies.
    EXPECT_EQ(second->GetPixels(0, 0), data->GetPixels(0, 0));
}

// An image that cannot be had loads nothing and is named with why: in a
// line on standard error the first time it fails so, or to a caller that asks
// for the reason (who tells it then); every later failure alike is silent,
// however many parts load it.
TEST_F(BitmapTest, DamagedAndOversizedImagesLoadNothingAndAreNamedOnceWithWhy)
{
    const std::vector<std::uint8_t> good =
        TestPng::Encode(TestPng::FromArgb(2, 2, std::vector<std::uint32_t>(4, 0xFF445566u)));
    const std::size_t idat = TestPng::FindChunk(good, "IDAT");
    std::vector<std::uint8_t> corrupt = good;
    // Inverts one byte inside the chunk that holds the pixel data. The header stays readable, so
    // the damage is met only when the pixels are decoded.
    corrupt[idat + 9] ^= 0xFF;
    const std::uint32_t cached = LBitmap::GetCacheCount();
    const std::string limits = "; an image may have at most 16384 pixels a side and 16777216 in all";
    std::filesystem::create_directory(mFolder.GetPath() / "folder.png");
    // Each case gives the reason as a caller would receive it, without the image's name or the
    // final full stop. The 16384 x 16384 image has legal sides but far too many pixels in all, and
    // the cut at 40 bytes leaves the 8-byte signature and the 25-byte header chunk whole.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string why;
    } cases[] = {
        {"corrupt.png", corrupt, "its PNG data is damaged or cut short"},
        {"oversized.png", TestPng::WithHeaderSize(good, 100000, 2), "it has 100000 x 2 pixels" + limits},
        {"huge.png", TestPng::WithHeaderSize(good, 16384, 16384), "it has 16384 x 16384 pixels" + limits},
        {"truncated.png", std::vector<std::uint8_t>(good.begin(), good.begin() + 40),
         "its PNG data is damaged or cut short"},
        {"half.png", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2),
         "its PNG data is damaged or cut short"},
        {"text.png", {'h', 'e', 'l', 'l', 'o'}, "it is no PNG image"},
        {"empty.png", {}, "its file is empty"},
        {"folder.png", {}, "it is a folder, not an image file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder was created above and must not be written as a file; the other cases are
        // written here.
        const std::string path = std::string(c.name) == "folder.png" ? (mFolder.GetPath() / c.name).string()
                                                                     : mFolder.Write(c.name, c.bytes);
        ZEK::Test::StderrCapture capture;
        for (int load = 0; load < 3; ++load) {
            EXPECT_FALSE(LBitmap::Load(Wide(path)));
        }
        // Three loads have run by now, so an exact match also proves that only one line was
        // written.
        EXPECT_EQ(capture.Text(), "The image " + path + " is not loaded: " + c.why + ".\n");
        std::string problem;
        // The reason is still given to a caller that asks, even after the line has been written.
        EXPECT_FALSE(LBitmap::Load(Wide(path), &problem));
        EXPECT_EQ(problem, c.why);
    }
    EXPECT_EQ(LBitmap::GetCacheCount(), cached);

    // Asked first, the reason is the caller's to tell: no line, then or later.
    const std::string asked = mFolder.Write("asked.png", {'x'});
    // Starts before the first load of this image, so that a line from either of the two loads
    // below would be caught.
    ZEK::Test::StderrCapture capture;
    std::string problem;
    EXPECT_FALSE(LBitmap::Load(Wide(asked), &problem));
    EXPECT_EQ(problem, "it is no PNG image");
    EXPECT_FALSE(LBitmap::Load(Wide(asked)));
    EXPECT_EQ(capture.Text(), "");
}

// An image beyond the limits costs neither the reading of its file nor the
// decoding of its pixels: the file's size is looked at before it is read and
// the size the header declares before anything is decoded, and a line names
// the image and the limit. Images up to the limits load.
TEST_F(BitmapTest, ImagesBeyondTheLimitsAreRefusedBeforeTheyAreReadWithALine)
{
    const std::vector<std::uint8_t> good =
        TestPng::Encode(TestPng::FromArgb(2, 2, std::vector<std::uint32_t>(4, 0xFF445566u)));
    // A sound image followed by zeros up to bytes in all: a sparse file.
    const auto padded = [&](const std::string& name, std::uint64_t bytes) {
        const std::string path = mFolder.Write(name, good);
        std::filesystem::resize_file(path, bytes);
        return path;
    };
    // These images hold all the pixels they declare, so they show that a side of exactly 16384
    // really loads and is not merely let through by the size check.
    const auto stripe = [](std::uint32_t width, std::uint32_t height) {
        return TestPng::Encode(
            TestPng::FromArgb(width, height, std::vector<std::uint32_t>(width * height, 0xFF00FF00u)));
    };
    const std::string kPixelsLine = " pixels; an image may have at most 16384 pixels a side and 16777216 in all.\n";
    const std::string kFileLine = " bytes; an image file may hold at most 134217728.\n";
    struct Case {
        std::string path;
        bool loads;
        std::string line;
    };
    // 16384 x 4096 keeps to the side limit but comes to 67108864 pixels. 16384 x 1024 is exactly
    // 16777216, so it passes the size check and fails later for want of data. The padded files
    // show that both limits are inclusive and that zeros after the end of the image do no harm.
    const Case cases[] = {
        {mFolder.Write("splash.png", TestPng::WithHeaderSize(good, 16384, 4096)), false,
         "it has 16384 x 4096" + kPixelsLine},
        {mFolder.Write("wide.png", TestPng::WithHeaderSize(good, 16385, 1)), false, "it has 16385 x 1" + kPixelsLine},
        {mFolder.Write("tall.png", TestPng::WithHeaderSize(good, 2, 0x7FFFFFFF)), false,
         "it has 2 x 2147483647" + kPixelsLine},
        // Within the limits, but the pixels it declares are not there.
        {mFolder.Write("declared.png", TestPng::WithHeaderSize(good, 16384, 1024)), false,
         "its PNG data is damaged or cut short.\n"},
        {mFolder.Write("row.png", stripe(16384, 1)), true, ""},
        {mFolder.Write("column.png", stripe(1, 16384)), true, ""},
        {padded("at-the-limit.png", Gdi::kMaxImageFileBytes), true, ""},
        {padded("one-byte-over.png", Gdi::kMaxImageFileBytes + 1), false, "its file holds 134217729" + kFileLine},
        {padded("sparse.png", 1900000000), false, "its file holds 1900000000" + kFileLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ZEK::Test::StderrCapture capture;
        const BitmapPtr loaded = LBitmap::Load(Wide(c.path));
        const std::string written = capture.Text();
        EXPECT_EQ(static_cast<bool>(loaded), c.loads);
        EXPECT_EQ(written, c.line.empty() ? "" : "The image " + c.path + " is not loaded: " + c.line);
    }
}

// A bitmap the program would make beyond the limits of images is refused
// with its size and the limits, never by memory running out.
TEST_F(BitmapTest, ABitmapBeyondTheLimitsIsRefusedWithItsSize)
{
    const std::string limits = " pixels cannot be made: a bitmap may have at most 16384 pixels a side and 16777216 "
                               "in all";
    // The three sizes break the rules in different ways: both at once, one side by a single pixel,
    // and only the total, as 5000 x 5000 is 25000000 pixels with legal sides.
    for (const auto& [width, height] : {std::pair{100000, 100000}, std::pair{16385, 1}, std::pair{5000, 5000}}) {
        try {
            LBitmap::CreateFilledBitmap(width, height, {0, 1, 0, 1});
            ADD_FAILURE() << width << " x " << height << " was made";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "a bitmap of " + std::to_string(width) + " x " + std::to_string(height) + limits);
        }
    }
    EXPECT_TRUE(LBitmap::CreateFilledBitmap(16384, 1, {0, 1, 0, 1}));
}

TEST_F(BitmapTest, SolidTintBlendsTheColourIntoEveryPixelInPlace)
{
    struct Case {
        ColorT<float> color;
        float alphaModifier;
        std::uint32_t before;
        std::uint32_t after;
    };
    // The weight is the colour's alpha times the modifier, held to 0 to 1, and each colour byte
    // moves that share of the way to the new one. At half weight towards white, 0 becomes 127.5,
    // rounded to 128 (0x80). The image's own alpha is kept throughout.
    const Case cases[] = {
        {{1, 0, 0, 1}, 1.0f, 0xC80A141Eu, 0xC8FF0000u},    // r 10, g 20, b 30, a 200: the colour replaces
        {{1, 1, 1, 1}, 0.5f, 0x8000FF00u, 0x8080FF80u},    // half white: 0 becomes 128, 255 stays 255
        {{1, 1, 1, 0.5f}, 1.0f, 0xFF00FF00u, 0xFF80FF80u}, // the colour's alpha weighs the same
        {{0, 0, 0, 1}, 0.0f, 0xFF0A141Eu, 0xFF0A141Eu},    // no weight: unchanged
        // A weight above 1 counts as 1: no byte wraps or inverts.
        {{0.5f, 0.5f, 0.5f, 1}, 2.0f, 0xFF0A14F0u, 0xFF808080u},
        {{1, 1, 1, 1}, 3.0f, 0x7F000000u, 0x7FFFFFFFu},
        {{1, 0, 0, 1}, -1.0f, 0xFF0A141Eu, 0xFF0A141Eu},
    };
    for (const Case& c : cases) {
        // Each round writes the same file name. That works only because the bitmap of the previous
        // round is released when the loop body ends; if it were still held, the cache would hand
        // back the old pixels.
        const BitmapPtr source = LBitmap::Load(Wide(WriteSolid("tint.png", 2, 1, c.before)));
        ASSERT_TRUE(source);
        const ConstRCPtr<LColorizer> colorizer = BitmapSolid(c.color);
        // The size of 99 x 99 is ignored when there is an image to tint; the result takes the
        // image's size.
        const BitmapPtr tinted = LBitmap::ApplyColorizer(colorizer, c.alphaModifier, 99, 99, source, nullptr);
        EXPECT_EQ(tinted->GetRegion(), RectT<std::int32_t>(0, 0, 2, 1));
        EXPECT_EQ(tinted->GetColorizer().Get(), colorizer.Get());
        EXPECT_EQ(AllPixels(tinted), std::vector<std::uint32_t>(2, c.after)) << std::hex << c.before;
        // The tint is applied to a copy, so the cached source, which others may share, is
        // unchanged.
        EXPECT_EQ(Pixel(source, 0, 0), c.before);
    }
}

TEST_F(BitmapTest, MaskAloneIsTintedLikeABitmap)
{
    const BitmapPtr mask = LBitmap::Load(Wide(WriteSolid("mask.png", 3, 2, 0x40000000u)));
    ASSERT_TRUE(mask);
    // With no bitmap, the mask takes its place: its alpha of 0x40 is kept and its black turns
    // blue.
    const BitmapPtr tinted = LBitmap::ApplyColorizer(BitmapSolid({0, 0, 1, 1}), 1.0f, 0, 0, nullptr, mask);
    EXPECT_EQ(AllPixels(tinted), std::vector<std::uint32_t>(6, 0x400000FFu));
    EXPECT_EQ(Narrow(tinted->ToString()), "*0:0xff0000ff");
}

TEST(BitmapMakerTest, FillsWithoutBitmapOrMask)
{
    const ConstRCPtr<LColorizer> white = BitmapSolid({1, 1, 1, 1});
    // With nothing to tint, the size arguments count and the modifier goes into the alpha of the
    // fill: 0.5 * 255 is rounded to 0x80. The text checked below shows the colorizer's own colour,
    // without the modifier.
    const BitmapPtr fill = LBitmap::ApplyColorizer(white, 0.5f, 3, 2, nullptr, nullptr);
    EXPECT_EQ(fill->GetRegion(), RectT<std::int32_t>(0, 0, 3, 2));
    EXPECT_FALSE(fill->GetParent());
    EXPECT_EQ(fill->GetColorizer().Get(), white.Get());
    EXPECT_EQ(AllPixels(fill), std::vector<std::uint32_t>(6, 0x80FFFFFFu));
    EXPECT_EQ(Narrow(fill->ToString()), "*0:0xffffffff");

    const BitmapPtr plain = LBitmap::CreateFilledBitmap(2, 2, {0, 1, 0, 1});
    EXPECT_EQ(AllPixels(plain), std::vector<std::uint32_t>(4, 0xFF00FF00u));
    EXPECT_FALSE(plain->GetColorizer());
    EXPECT_TRUE(plain->ToString().IsEmpty());

    // A writeable copy owns its pixels.
    const BitmapPtr copy = plain->GetWriteable();
    EXPECT_NE(copy.Get(), plain.Get());
    // Different addresses prove that writing to the copy cannot reach the original.
    EXPECT_NE(copy->GetBitmapData()->GetPixels(0, 0), plain->GetBitmapData()->GetPixels(0, 0));
    EXPECT_EQ(AllPixels(copy), AllPixels(plain));
}

TEST(BitmapMakerTest, GradientWithEqualColoursIsSolid)
{
    const ColorT<float> teal(0.0f, 0.5f, 0.5f, 0.75f);
    // Checked against both a real solid fill and the converted colour, so that the two routes
    // cannot drift apart together unnoticed.
    const BitmapPtr gradient = LBitmap::CreateColorizedBitmap(Linear(teal, teal, 0, 0, 1, 1), 1.0f, 4, 3);
    const BitmapPtr solid = LBitmap::CreateColorizedBitmap(BitmapSolid(teal), 1.0f, 4, 3);
    EXPECT_EQ(AllPixels(gradient), AllPixels(solid));
    EXPECT_EQ(AllPixels(gradient), std::vector<std::uint32_t>(12, teal.ToARGB()));

    // A radial colorizer with equal colours is solid too, so it is no error.
    const BitmapPtr radial = LBitmap::CreateColorizedBitmap(
        LColorizer::GetGenerated(teal, LColorizer::kRadialGradient, teal, 0, 0, 1, 1), 1.0f, 2, 2);
    EXPECT_EQ(AllPixels(radial), std::vector<std::uint32_t>(4, teal.ToARGB()));
}

TEST(BitmapMakerTest, GradientWithoutLengthFillsWithTheStartColour)
{
    const ColorT<float> red(1, 0, 0, 1);
    const ColorT<float> blue(0, 0, 1, 1);
    // Both points are the same, so there is no direction along which to blend.
    const ConstRCPtr<LColorizer> colorizer = Linear(red, blue, 0, 0, 0, 0);
    const BitmapPtr filled = LBitmap::CreateColorizedBitmap(colorizer, 1.0f, 5, 4);
    EXPECT_EQ(AllPixels(filled), std::vector<std::uint32_t>(20, 0xFFFF0000u));
    EXPECT_EQ(filled->GetColorizer().Get(), colorizer.Get());
    // The failed fill is only recorded.
    EXPECT_NE(filled->GetGdiplusBitmap()->GetLastStatus(), Gdi::Status::Ok);
}

TEST(BitmapMakerTest, LinearGradientRunsBetweenItsPoints)
{
    // Opaque black at the top to opaque white at the bottom.
    const ConstRCPtr<LColorizer> colorizer = Linear({0, 0, 0, 1}, {1, 1, 1, 1}, 0, 0, 0, 1);
    const BitmapPtr filled = LBitmap::CreateColorizedBitmap(colorizer, 1.0f, 2, 64);
    EXPECT_EQ(Pixel(filled, 0, 0), 0xFF000000u);
    std::uint32_t previous = 0;
    for (std::int32_t y = 0; y < 64; ++y) {
        const std::uint32_t v = Pixel(filled, 1, y);
        EXPECT_EQ(v, Pixel(filled, 0, y));
        EXPECT_EQ(v >> 24, 0xFFu);
        EXPECT_EQ((v >> 16) & 255, v & 255);
        // Row y should be about y * 255 / 64, so row 32 is near 127.5; the tolerance of 2 leaves
        // room for rounding and for where in the row the colour is sampled.
        EXPECT_NEAR(static_cast<double>(v & 255), y * 255.0 / 64.0, 2.0) << y;
        // The tolerance alone would let a row be slightly darker than the one above, so the order
        // is checked separately.
        EXPECT_GE(v & 255, previous);
        previous = v & 255;
    }

    // Tinting an opaque image with an opaque gradient shows the gradient.
    const BitmapPtr image = LBitmap::CreateFilledBitmap(2, 64, {0, 1, 0, 1});
    const BitmapPtr tinted = LBitmap::ApplyColorizer(colorizer, 1.0f, 0, 0, image, nullptr);
    // At full weight on an opaque image nothing of the old colour is left, so the tint must equal
    // the plain gradient fill pixel for pixel.
    EXPECT_EQ(AllPixels(tinted), AllPixels(filled));
    EXPECT_EQ(Pixel(image, 0, 0), 0xFF00FF00u);
}

TEST(BitmapMakerTest, ErrorsAreRaisedAsFrameworkExceptions)
{
    const ConstRCPtr<LColorizer> solid = BitmapSolid({1, 0, 0, 1});
    const ConstRCPtr<LColorizer> radial =
        LColorizer::GetGenerated({1, 0, 0, 1}, LColorizer::kRadialGradient, {0, 0, 1, 1}, 0, 0, 1, 1);
    const BitmapPtr image = LBitmap::CreateFilledBitmap(2, 2, {0, 0, 0, 1});
    // The kind is the text the message must begin with, and it also decides which standard
    // exception type is expected.
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* kind;
    };
    // A request for something not supported, such as a radial gradient or a bitmap together with a
    // mask, is a domain error; a missing colorizer or an unusable size is a runtime error.
    const Case cases[] = {
        {"radial gradient", [&] { LBitmap::CreateColorizedBitmap(radial, 1.0f, 4, 4); }, "Domain Error"},
        {"radial flag", [&] { LBitmap::CreateGradientFilledBitmap(4, 4, {}, {}, {0, 0}, {1, 1}, true); },
         "Domain Error"},
        {"width 0", [&] { LBitmap::CreateColorizedBitmap(solid, 1.0f, 0, 4); }, "Runtime Error"},
        {"no colorizer", [&] { LBitmap::CreateColorizedBitmap(nullptr, 1.0f, 4, 4); }, "Runtime Error"},
        {"fill height 0", [&] { LBitmap::CreateFilledBitmap(4, -1, {}); }, "Runtime Error"},
        {"bitmap and mask", [&] { LBitmap::ApplyColorizer(solid, 1.0f, 4, 4, image, image); }, "Domain Error"},
        {"tint without colorizer", [&] { LBitmap::ApplyColorizer(nullptr, 1.0f, 4, 4, image, nullptr); },
         "Runtime Error"},
        {"fill without colorizer", [&] { LBitmap::ApplyColorizer(nullptr, 1.0f, 4, 4, nullptr, nullptr); },
         "Runtime Error"},
        {"view with a buffer",
         [&] {
             // A view that locks a bitmap has its pixels from there, so being given a buffer as
             // well is refused.
             const ConstRCPtr<LPixelBuffer<Pixel32>> buffer(new LPixelBuffer<Pixel32>(1, 1, 0, nullptr));
             const ConstRCPtr<LBitmapData> view(new LBitmapData(image, LBitmapData::kLockRead, buffer));
         },
         "Domain Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const std::exception& e) {
            const bool domain = std::string(c.kind) == "Domain Error";
            // Both types are tested in both directions, so an exception of the wrong family fails
            // even when its message is right.
            EXPECT_EQ(dynamic_cast<const std::domain_error*>(&e) != nullptr, domain);
            EXPECT_EQ(dynamic_cast<const std::runtime_error*>(&e) != nullptr, !domain);
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a prefix test; the rest of the message is free to change.
            EXPECT_EQ(std::string(e.what()).rfind(c.kind, 0), 0u) << e.what();
        }
    }
}

} // namespace
} // namespace ZEK
