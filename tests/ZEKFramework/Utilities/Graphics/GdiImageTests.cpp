/*
 * Checks PNG decoding, bitmaps over caller memory, gradient fills and image drawing by comparing
 * 0xAARRGGBB pixels with values worked out by hand. The decoding tests build PNG bytes with
 * TestPng, pass them through Decode and read the result with PixelAt. The drawing tests wrap a
 * std::vector of pixels in a Bitmap, draw through a Graphics on it and then look at the vector
 * itself, so the vector must outlive the bitmap and keep its size. Reading GetLastStatus also
 * resets it, so the order of the status checks matters.
 */
#include "Platform/Graphics/GdiImage.h"

#include "PngFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZEK::Platform::Gdi {
namespace {

std::unique_ptr<Bitmap> Decode(const std::vector<std::uint8_t>& bytes, Status& status)
{
    std::unique_ptr<Bitmap> bitmap;
    status = Bitmap::FromPngMemory(bytes.data(), bytes.size(), bitmap);
    return bitmap;
}

// The odd start value makes the caller's comparison fail too if GetPixel reports an error without
// writing a colour. EXPECT is used because ASSERT cannot return from a function with a result.
ARGB PixelAt(Bitmap& bitmap, std::int32_t x, std::int32_t y)
{
    ARGB v = 0xDEADBEEF;
    EXPECT_EQ(bitmap.GetPixel(x, y, v), Status::Ok);
    return v;
}

TEST(GdiImageTest, EveryColourTypeDecodesToStraightArgb)
{
    struct Case {
        const char* name;
        TestPng::Image image;
        std::vector<ARGB> expected;
    };
    std::vector<Case> cases;
    {
        TestPng::Image image = TestPng::FromArgb(2, 1, {0xC80A141Eu, 0x00FFFFFFu});
        cases.push_back({"rgba8", image, {0xC80A141Eu, 0x00FFFFFFu}});
    }
    {
        TestPng::Image image;
        image.width = 2;
        image.height = 1;
        image.colorType = PNG_COLOR_TYPE_RGB;
        image.rows = {10, 20, 30, 40, 50, 60};
        cases.push_back({"rgb8", image, {0xFF0A141Eu, 0xFF28323Cu}});
        // The case above already holds its own copy of the image, so changing it here is harmless.
        // The key equals the second pixel (40, 50, 60), which must get alpha 0 but keep its
        // colour: 0x0028323C.
        image.hasColorKey = true;
        image.colorKey.red = 40;
        image.colorKey.green = 50;
        image.colorKey.blue = 60;
        cases.push_back({"rgb8 colour key", image, {0xFF0A141Eu, 0x0028323Cu}});
    }
    {
        TestPng::Image image;
        image.width = 2;
        image.height = 1;
        image.colorType = PNG_COLOR_TYPE_GRAY;
        image.rows = {77, 255};
        cases.push_back({"gray8", image, {0xFF4D4D4Du, 0xFFFFFFFFu}});
    }
    {
        TestPng::Image image;
        image.width = 2;
        image.height = 1;
        image.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
        image.rows = {77, 128, 0, 255};
        cases.push_back({"gray-alpha8", image, {0x804D4D4Du, 0xFF000000u}});
    }
    {
        TestPng::Image image;
        image.width = 3;
        image.height = 1;
        image.colorType = PNG_COLOR_TYPE_GRAY;
        image.bitDepth = 1;
        // One bit per pixel with the leftmost pixel in the highest bit: 1, 0, 1 become white,
        // black, white. The other five bits only pad the row to a whole byte.
        image.rows = {0b10100000};
        cases.push_back({"gray1", image, {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu}});
    }
    {
        TestPng::Image image;
        image.width = 2;
        image.height = 1;
        image.colorType = PNG_COLOR_TYPE_PALETTE;
        image.bitDepth = 4;
        image.palette = {{200, 100, 50}, {1, 2, 3}};
        image.paletteAlpha = {255, 50};
        // Two 4-bit indices, the left pixel in the high half: index 0 gives (200, 100, 50) with
        // alpha 255, index 1 gives (1, 2, 3) with alpha 50, which is 0x32.
        image.rows = {0x01};
        cases.push_back({"palette4 with alpha", image, {0xFFC86432u, 0x32010203u}});
    }
    {
        TestPng::Image image;
        image.width = 1;
        image.height = 1;
        image.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        image.bitDepth = 16;
        // Both bytes of each 16-bit sample are equal, so dropping the low byte and dividing by 257
        // agree: 0x0A0A becomes 0x0A either way.
        image.rows = {0x0A, 0x0A, 0x14, 0x14, 0x1E, 0x1E, 0xC8, 0xC8};
        cases.push_back({"rgba16", image, {0xC80A141Eu}});
    }
    {
        std::vector<ARGB> argb;
        // Each pixel gets its own colour, so one put in the wrong place shows up. Five by five is
        // the smallest size at which none of the seven Adam7 passes is empty.
        for (ARGB i = 0; i < 25; ++i) {
            argb.push_back(0xFF000000u | (i << 16) | (2 * i));
        }
        TestPng::Image image = TestPng::FromArgb(5, 5, argb);
        image.interlaced = true;
        cases.push_back({"interlaced", image, argb});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Status status = Status::GenericError;
        std::unique_ptr<Bitmap> bitmap = Decode(TestPng::Encode(c.image), status);
        // These checks must stop the test: a null bitmap would be dereferenced below, and a wrong
        // size would make the coordinates meaningless.
        ASSERT_EQ(status, Status::Ok);
        ASSERT_TRUE(bitmap);
        ASSERT_EQ(bitmap->GetWidth(), c.image.width);
        ASSERT_EQ(bitmap->GetHeight(), c.image.height);
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(PixelAt(*bitmap, static_cast<std::int32_t>(i % c.image.width),
                              static_cast<std::int32_t>(i / c.image.width)),
                      c.expected[i])
                << "pixel " << i;
        }
    }
}

TEST(GdiImageTest, DamagedOrOversizedDataGivesNoBitmap)
{
    const std::vector<std::uint8_t> good = TestPng::Encode(TestPng::FromArgb(4, 4, std::vector<ARGB>(16, 0xFF102030u)));
    const std::size_t idat = TestPng::FindChunk(good, "IDAT");
    ASSERT_GT(idat, 0u);

    std::vector<std::uint8_t> badCrc = good;
    // A chunk is a 4-byte length, a 4-byte type, the data and a CRC, so the data starts at idat +
    // 8. This changes its second byte and leaves the stored CRC as it was.
    badCrc[idat + 9] ^= 0x55;
    std::vector<std::uint8_t> badHeaderCrc = good;
    // Turns the width from 4 into 5 without recomputing the CRC, unlike WithHeaderSize, so the
    // size itself stays acceptable.
    badHeaderCrc[16 + 3] ^= 0x01;
    const std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(idat + 10));
    std::vector<std::uint8_t> garbledData = good;
    // Scramble the compressed stream and fix its CRC: only inflate can object.
    for (std::size_t i = idat + 10; i + 4 < idat + 8 + garbledData[idat + 3]; ++i) {
        garbledData[i] = static_cast<std::uint8_t>(garbledData[i] * 7 + 3);
    }
    const std::uint32_t length = garbledData[idat + 3];
    // The CRC covers the type and the data but not the length field, hence the start at idat + 4
    // and the size length + 4.
    TestPng::PutBigEndian(&garbledData[idat + 8 + length], TestPng::Crc32(&garbledData[idat + 4], length + 4));

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // In the case with too many pixels each side is exactly at its limit, so it is the product of
    // the two that has to be refused.
    const Case cases[] = {
        {"empty", {}},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}},
        {"signature only", std::vector<std::uint8_t>(good.begin(), good.begin() + 8)},
        {"truncated in the data", truncated},
        {"data CRC wrong", badCrc},
        {"header CRC wrong", badHeaderCrc},
        {"garbled compressed data", garbledData},
        {"wider than the limit", TestPng::WithHeaderSize(good, kMaxDecodedSide + 1, 4)},
        {"taller than the limit", TestPng::WithHeaderSize(good, 4, 0x7FFFFFFF)},
        {"too many pixels in all", TestPng::WithHeaderSize(good, kMaxDecodedSide, kMaxDecodedSide)},
        {"zero width", TestPng::WithHeaderSize(good, 0, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Status status = Status::Ok;
        EXPECT_FALSE(Decode(c.bytes, status));
        EXPECT_NE(status, Status::Ok);
    }
    // The undamaged bytes must decode, otherwise the refusals above would prove nothing about the
    // damage.
    Status status = Status::GenericError;
    EXPECT_TRUE(Decode(good, status));
}

TEST(GdiImageTest, Scan0BitmapShowsLaterWritesAndChecksItsBounds)
{
    // Rows are four pixels (16 bytes) apart although the bitmap is three wide, so pixel (x, y)
    // lies at index y * 4 + x and code that takes the width for the stride gets caught.
    std::vector<std::uint32_t> pixels(4 * 3, 0);
    Bitmap bitmap(3, 3, 16, PixelFormat32bppARGB, pixels.data());
    ASSERT_EQ(bitmap.GetWidth(), 3u);
    pixels[1 * 4 + 2] = 0x80FF0000u;
    EXPECT_EQ(PixelAt(bitmap, 2, 1), 0x80FF0000u);

    BitmapData data;
    // Locking a part gives a pointer into the caller's memory, here index 5 for (1, 1), and the
    // stride remains that of the whole bitmap.
    ASSERT_EQ(bitmap.LockBits({1, 1, 2, 2}, ImageLockModeRead, PixelFormat32bppARGB, data), Status::Ok);
    EXPECT_EQ(data.Stride, 16);
    EXPECT_EQ(data.Scan0, static_cast<void*>(&pixels[1 * 4 + 1]));
    EXPECT_EQ(bitmap.UnlockBits(data), Status::Ok);
    EXPECT_EQ(bitmap.UnlockBits(data), Status::WrongState);
    EXPECT_EQ(bitmap.GetLastStatus(), Status::WrongState);
    EXPECT_EQ(bitmap.GetLastStatus(), Status::Ok);

    // In turn: a negative start, a right edge at 2 + 2 = 4 beyond the width 3, an empty width, and
    // a y plus height that overflows 32 bits if added without care.
    const Rect outside[] = {{-1, 0, 2, 2}, {2, 2, 2, 1}, {0, 0, 0, 1}, {0, 0x7FFFFFFF, 1, 0x7FFFFFFF}};
    for (const Rect& rect : outside) {
        EXPECT_EQ(bitmap.LockBits(rect, ImageLockModeRead, PixelFormat32bppARGB, data), Status::InvalidParameter);
    }
    ARGB v = 0;
    EXPECT_EQ(bitmap.GetPixel(3, 0, v), Status::InvalidParameter);
    EXPECT_EQ(bitmap.GetPixel(0, -1, v), Status::InvalidParameter);
    EXPECT_EQ(bitmap.GetLastStatus(), Status::InvalidParameter);

    // Three pixels need 12 bytes but the stride is 8. A constructor has no result to return, so
    // the refusal shows as width 0 and in the status.
    Bitmap narrowStride(3, 3, 8, PixelFormat32bppARGB, pixels.data());
    EXPECT_EQ(narrowStride.GetWidth(), 0u);
    EXPECT_EQ(narrowStride.GetLastStatus(), Status::InvalidParameter);
}

TEST(GdiImageTest, GradientFillRunsFromStartToEndColourAndTiles)
{
    std::vector<std::uint32_t> pixels(8, 0xFF00FF00u);
    Bitmap bitmap(8, 1, 32, PixelFormat32bppARGB, pixels.data());
    Graphics graphics(&bitmap);
    // The gradient spans four pixels, so the eight-pixel row holds two tiles.
    LinearGradientBrush brush({0, 0}, {4, 0}, 0xFF000000u, 0xFFFFFFFFu);
    ASSERT_TRUE(brush.IsValid());
    EXPECT_EQ(brush.SetWrapMode(WrapMode::Tile), Status::Ok);
    ASSERT_EQ(graphics.FillRectangle(&brush, {0, 0, 8, 1}), Status::Ok);
    EXPECT_EQ(pixels[0], 0xFF000000u);
    EXPECT_EQ(pixels[4], 0xFF000000u); // the second tile starts again
    for (int x : {1, 2, 3}) {
        const std::uint32_t level = pixels[x] & 255;
        // Colours are taken at the pixel's left edge, not its centre: x = 1 is a quarter of the
        // way, 255 / 4 = 63.75, and x = 3 gives 191.25, both within 2 of 64 * x.
        EXPECT_NEAR(level, 64 * x, 2) << x;
        EXPECT_EQ(pixels[x], 0xFF000000u | level << 16 | level << 8 | level);
        EXPECT_EQ(pixels[x + 4], pixels[x]);
    }

    // A translucent gradient blends over what is there.
    std::fill(pixels.begin(), pixels.end(), 0xFF0000FFu);
    // Equal end colours make the expected result the same everywhere: alpha 128 of 255 leaves red
    // at 128 and the blue below at 127, on a target that stays opaque.
    LinearGradientBrush translucent({0, 0}, {8, 0}, 0x80FF0000u, 0x80FF0000u);
    ASSERT_EQ(graphics.FillRectangle(&translucent, {0, 0, 8, 1}), Status::Ok);
    for (std::uint32_t v : pixels) {
        EXPECT_EQ(v >> 24, 0xFFu);
        EXPECT_NEAR((v >> 16) & 255, 128, 1);
        EXPECT_EQ((v >> 8) & 255, 0u);
        EXPECT_NEAR(v & 255, 127, 1);
    }
}

TEST(GdiImageTest, NoBrushForEqualPointsAndTheFillFailsWithoutDrawing)
{
    std::vector<std::uint32_t> pixels(4, 0x11223344u);
    Bitmap bitmap(2, 2, 8, PixelFormat32bppARGB, pixels.data());
    Graphics graphics(&bitmap);
    LinearGradientBrush brush({1, 1}, {1, 1}, 0xFF000000u, 0xFFFFFFFFu);
    EXPECT_FALSE(brush.IsValid());
    EXPECT_NE(brush.GetLastStatus(), Status::Ok);
    EXPECT_EQ(graphics.FillRectangle(&brush, {0, 0, 2, 2}), Status::InvalidParameter);
    EXPECT_EQ(graphics.FillRectangle(nullptr, {0, 0, 2, 2}), Status::InvalidParameter);
    EXPECT_EQ(graphics.GetLastStatus(), Status::InvalidParameter);
    // A failed draw is recorded on the target bitmap as well, and reading the status of the
    // Graphics first does not clear it there.
    EXPECT_EQ(bitmap.GetLastStatus(), Status::InvalidParameter);
    EXPECT_EQ(pixels, std::vector<std::uint32_t>(4, 0x11223344u));
}

TEST(GdiImageTest, DrawImageComposesSourceOverAndKeepsUntouchedPixelsExact)
{
    // A nearly transparent target pixel would lose its colour in a round trip
    // through premultiplied form; a fully transparent source leaves it exact.
    std::vector<std::uint32_t> target = {0x01ABCDEFu, 0xFF102030u, 0x80FFFFFFu, 0xFF000000u};
    Bitmap targetBitmap(2, 2, 8, PixelFormat32bppARGB, target.data());
    std::vector<std::uint32_t> source = {0x00000000u, 0xFF00FF00u, 0x00FFFFFFu, 0x80FF0000u};
    Bitmap sourceBitmap(2, 2, 8, PixelFormat32bppARGB, source.data());
    Graphics graphics(&targetBitmap);
    graphics.SetInterpolationMode(InterpolationMode::HighQualityBicubic);
    // Source and target have the same size, so even the bicubic mode must reproduce the source
    // pixels without blurring neighbours into them.
    ASSERT_EQ(graphics.DrawImage(&sourceBitmap, {0, 0, 2, 2}), Status::Ok);
    EXPECT_EQ(target[0], 0x01ABCDEFu);
    EXPECT_EQ(target[1], 0xFF00FF00u);
    EXPECT_EQ(target[2], 0x80FFFFFFu);
    EXPECT_EQ(target[3] >> 24, 0xFFu);
    // Half-transparent red over opaque black: 255 * 128 / 255 = 128, with full alpha.
    EXPECT_NEAR((target[3] >> 16) & 255, 128, 1);
    EXPECT_EQ(target[3] & 0xFFFFu, 0u);

    // Drawing partly outside the target touches only the pixels inside.
    std::vector<std::uint32_t> small(1, 0xFF000000u);
    Bitmap smallBitmap(1, 1, 4, PixelFormat32bppARGB, small.data());
    Graphics smallGraphics(&smallBitmap);
    // Shifted left by one, the source's pixel (1, 0), opaque green, lands on the single target
    // pixel.
    ASSERT_EQ(smallGraphics.DrawImage(&sourceBitmap, {-1, 0, 2, 2}), Status::Ok);
    EXPECT_EQ(small[0], 0xFF00FF00u);
}

} // namespace
} // namespace ZEK::Platform::Gdi
