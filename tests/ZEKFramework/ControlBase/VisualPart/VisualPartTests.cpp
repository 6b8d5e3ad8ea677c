// Visual parts: how they are made from descriptors, how they draw through the
// renderer, the colour they show at a point, and how a part and the
// descriptor that keeps it let each other go.
#include "ZEKFramework/ControlBase/VisualPart/VisualPart.h"

#include "Support/ExceptionTextCheck.h"
#include "Support/FakeRenderer.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"
#include "ZEKFramework/Utilities/Graphics/PngFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ZEK {
namespace {

using ZEK::Test::ThrownText;

using Testing::FakeRenderer;
using Testing::RecordedCall;
using PartPtr = ConstRCPtr<LVisualPart>;

constexpr ColorT<float> kVisualPartNone{};
constexpr std::uint32_t kNoColor = LVisualPart::kNoColor;
// Expected inside the exception texts as the place of the throw, so it has to follow if the
// throwing functions move to another source file.
constexpr const char* kPartPath = "ZEKFramework/ControlBase/VisualPart/VisualPart.cpp";

ConstRCPtr<LColorizer> VisualPartSolid(const ColorT<float>& color)
{
    return LColorizer::GetGenerated(color, LColorizer::kSolid, kVisualPartNone, 0, 0, 0, 0);
}

// Used where a test needs a colorizer that is not one plain colour: without an image a gradient
// becomes a bitmap of the part's size, while a solid colour is filled directly.
ConstRCPtr<LColorizer> Linear(const ColorT<float>& start, const ColorT<float>& end)
{
    return LColorizer::GetGenerated(start, LColorizer::kLinearGradient, end, 0, 0, 1, 0);
}

LImageLocation Location(const std::string& name, std::int32_t x, std::int32_t y, std::int32_t width,
                        std::int32_t height)
{
    LImageLocation location;
    location.name = WString(name.c_str());
    location.x = x;
    location.y = y;
    location.width = width;
    location.height = height;
    return location;
}

// The sprite sheet compiled into the program: pixel (x, y) is opaque with
// red x mod 256, green y and blue 0x80, so a colour names its pixel.
constexpr const char* kSheet = "::spritesheet.png";

// Pixel (6, 3) gives 0xFF060380. The value holds for y up to 255 only, since a larger y would run
// into the red byte.
std::uint32_t SheetPixel(std::int32_t x, std::int32_t y)
{
    return 0xFF000080u | static_cast<std::uint32_t>(x % 256) << 16 | static_cast<std::uint32_t>(y) << 8;
}

// A part showing the sheet's rectangle (0, 0, width, height).
PartPtr SheetPart(std::int32_t width, std::int32_t height, std::int32_t resizeType)
{
    // Width and height are passed to the part as 0, because with a bitmap the size comes from the
    // bitmap, here the region cut from the sheet.
    const ConstRCPtr<LBitmap> sheet = LBitmap::Load(WString(kSheet));
    return PartPtr(new LVisualPart(WString(u"sheet"), sheet->CreateRegion(0, 0, width, height), resizeType, nullptr, 0,
                                   0, 1.0f, nullptr));
}

// No bitmap is given, so the width and height passed here are the part's own size, which the
// center type and questions in the part's own pixels depend on.
PartPtr ColorPart(const ConstRCPtr<LColorizer>& colorizer, std::int32_t width, std::int32_t height,
                  std::int32_t resizeType, float alphaModifier = 1.0f)
{
    return PartPtr(
        new LVisualPart(WString(u"fill"), nullptr, resizeType, colorizer, width, height, alphaModifier, nullptr));
}

// One question to a sheet part: its own size and resize type, the point asked, the size it is
// shown at, and the colour expected there.
struct ColorCase {
    const char* name;
    std::int32_t width;
    std::int32_t height;
    std::int32_t resizeType;
    PointFloat point;
    PointFloat size;
    std::uint32_t expected;
};

// The answer has to agree with what drawing would put at that point, so each resize type has its
// own way back from the target to the source pixel. Points outside the target, or beside the image
// inside it, answer kNoColor.
TEST(VisualPartColorTest, PointsMapToThePixelTheResizeTypeDrawsThere)
{
    // The rows worked out: tile takes 70 mod 64 = 6 and 5 mod 3 = 2. Center places 10 pixels in 30
    // at offset 10, so 15 becomes 5 and 2 falls outside. Stretch takes 19.5 * 10 / 20 = 9.75 and
    // drops the fraction. Fit centres an image 50 high in 100 at offset 25, so y = 30 becomes 5
    // and y = 10 lies above it. At the part's own size the point is rounded instead, 2.5 to 3.
    const ColorCase cases[] = {
        {"own size: the rounded point", 10, 10, kResizeStretch, {2.5f, 0.4f}, {10, 10}, SheetPixel(3, 0)},
        {"own size: rounding comes before the target test",
         10,
         10,
         kResizeStretch,
         {-0.4f, 0},
         {10, 10},
         SheetPixel(0, 0)},
        {"own size: x = W", 10, 10, kResizeStretch, {10, 0}, {10, 10}, kNoColor},
        {"x = W", 10, 10, kResizeStretch, {20, 0}, {20, 20}, kNoColor},
        {"y below 0", 10, 10, kResizeTile, {5, -0.5f}, {20, 20}, kNoColor},
        {"tile", 64, 3, kResizeTile, {70, 5}, {200, 100}, SheetPixel(6, 2)},
        {"center", 10, 10, kResizeCenter, {15, 15}, {30, 30}, SheetPixel(5, 5)},
        {"center: beside the part", 10, 10, kResizeCenter, {2, 2}, {30, 30}, kNoColor},
        {"stretch enlarged", 10, 10, kResizeStretch, {19.5f, 0}, {20, 20}, SheetPixel(9, 0)},
        {"fit: scale 1, offset 25 down", 100, 50, kResizeFit, {10, 30}, {100, 100}, SheetPixel(10, 5)},
        {"fit: above the image", 100, 50, kResizeFit, {10, 10}, {100, 100}, kNoColor},
        {"fit: same aspect ratio stretches", 10, 10, kResizeFit, {19.5f, 0}, {20, 20}, SheetPixel(9, 0)},
    };
    for (const ColorCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SheetPart(c.width, c.height, c.resizeType)->GetColorAtPoint(c.point, c.size), c.expected);
    }
}

// When the part is shown smaller than it is, one target pixel stands for a block of source pixels.
// The search runs down each column before it goes to the next, so (3, 7) is met before (5, 2).
TEST(VisualPartColorTest, AShrunkPartAnswersTheFirstColouredPixelOfTheBlockColumnByColumn)
{
    // 100 x 100, transparent but for (5, 2) and (3, 7): a row-by-row search
    // would meet (5, 2) first.
    constexpr std::uint32_t kClear = 0x00123456u;
    std::vector<std::uint32_t> pixels(100 * 100, kClear);
    // The index is y * 100 + x, so this is pixel (5, 2) and the next line sets (3, 7).
    pixels[2 * 100 + 5] = 0xFF00FF00u;
    pixels[7 * 100 + 3] = 0xFFFF0000u;
    const TestPng::TempFolder folder;
    const std::string path = folder.Write("block.png", TestPng::Encode(TestPng::FromArgb(100, 100, pixels)));
    const ConstRCPtr<LBitmap> image = LBitmap::Load(WString(path.c_str()));
    ASSERT_TRUE(image);

    const PartPtr stretched(new LVisualPart(WString(), image, kResizeStretch, nullptr, 0, 0, 1.0f, nullptr));
    // At 10 x 10 the point (0, 0) covers source columns 0 to 9 and rows 0 to 9, which holds both
    // coloured pixels.
    EXPECT_EQ(stretched->GetColorAtPoint(PointFloat(0, 0), PointFloat(10, 10)), 0xFFFF0000u);
    // A block without colour answers its last pixel, transparent.
    EXPECT_EQ(stretched->GetColorAtPoint(PointFloat(5, 5), PointFloat(10, 10)), kClear);
    // Shrunk in one direction only: blocks of 10 x 1.
    EXPECT_EQ(stretched->GetColorAtPoint(PointFloat(0, 2), PointFloat(10, 100)), 0xFF00FF00u);

    // Fit into 10 x 20: scale 10, the image 5 pixels down.
    const PartPtr fitted(new LVisualPart(WString(), image, kResizeFit, nullptr, 0, 0, 1.0f, nullptr));
    EXPECT_EQ(fitted->GetColorAtPoint(PointFloat(0, 5), PointFloat(10, 20)), 0xFFFF0000u);
    // The image covers rows 5 to 14 of the 20, so row 2 lies in the empty band above it.
    EXPECT_EQ(fitted->GetColorAtPoint(PointFloat(0, 2), PointFloat(10, 20)), kNoColor);
}

// The alpha is multiplied by the modifier: 0x80 is 128, half of it is 64, or 0x40, and the colour
// channels stay as they are. The part is 4 wide, so x = 3 is its last column and x = 4 is outside.
// Asked with a target size, the limit is the target instead, and (50, 50) in 100 x 100 has the
// colour.
TEST(VisualPartColorTest, AColourPartAnswersItsColourWithTheAlphaModifierInsideItsOwnSize)
{
    const PartPtr part = ColorPart(VisualPartSolid(ColorT<float>(0x80FF0000u)), 4, 2, kResizeStretch, 0.5f);
    EXPECT_EQ(part->GetColorAtPoint(PointLong(3, 1)), 0x40FF0000u);
    EXPECT_EQ(part->GetColorAtPoint(PointLong(4, 1)), kNoColor);
    EXPECT_EQ(part->GetColorAtPoint(PointFloat(50, 50), PointFloat(100, 100)), 0x40FF0000u);
    // A part of size 0 shows nothing where it is asked at its own pixels.
    EXPECT_EQ(
        ColorPart(VisualPartSolid(ColorT<float>(0xFFFFFFFFu)), 0, 0, kResizeStretch)->GetColorAtPoint(PointLong(0, 0)),
        kNoColor);
}

// A part with nothing to show, or with a resize type outside the known ones, raises an exception
// rather than answering kNoColor, which would look like an ordinary point outside the part.
TEST(VisualPartColorTest, MisuseRaisesRuntimeErrors)
{
    const PartPtr bare(new LVisualPart(WString(), nullptr, kResizeStretch, nullptr, 4, 4, 1.0f, nullptr));
    EXPECT_TRUE(ZEK::Test::IsExceptionText(ThrownText([&] { bare->GetColorAtPoint(PointLong(1, 1)); }), "Runtime Error",
                                           {}, "ZEK::LVisualPart::GetColorAtPoint", kPartPath));
    // The target is twice the part's own 4 x 4, so the answer depends on the resize type, and 7 is
    // none of those the other tests use.
    EXPECT_TRUE(ZEK::Test::IsExceptionText(
        ThrownText([&] { SheetPart(4, 4, 7)->GetColorAtPoint(PointFloat(1, 1), PointFloat(8, 8)); }), "Runtime Error",
        {}, "ZEK::LVisualPart::GetColorAtPoint", kPartPath));
}

// Tiling maps a point by its remainder modulo the part's size, and a remainder by 0 does not
// exist. Either side being 0 must therefore be handled before the mapping. Drawing such a part
// succeeds without a single call to the renderer.
TEST(VisualPartColorTest, ATiledPartOfWidthOrHeightZeroShowsNothing)
{
    const RCPtr<FakeRenderer> renderer(new FakeRenderer());
    for (const auto& [width, height] : {std::pair{0, 5}, std::pair{5, 0}}) {
        const PartPtr part = ColorPart(VisualPartSolid(ColorT<float>(0xFF00FF00u)), width, height, kResizeTile);
        EXPECT_EQ(part->GetColorAtPoint(PointFloat(3, 3), PointFloat(20, 20)), kNoColor);
        EXPECT_EQ(part->Draw(renderer, PointFloat(20, 20)), S_OK);
    }
    EXPECT_TRUE(renderer->calls.empty());
}

class VisualPartDrawTest : public ::testing::Test {
protected:
    VisualPartDrawTest() : mRenderer(new FakeRenderer()) {}

    RCPtr<FakeRenderer> mRenderer;
};

// The target size is rounded to whole pixels, 20.5 to 21 and 9.4 to 9. The resize type is passed
// on to the renderer, so the part does no tiling of its own.
TEST_F(VisualPartDrawTest, ABitmapPartDrawsItsBitmapIntoTheRoundedTarget)
{
    const PartPtr part = SheetPart(8, 4, kResizeTile);
    EXPECT_EQ(part->Draw(mRenderer, PointFloat(20.5f, 9.4f)), S_OK);
    ASSERT_EQ(mRenderer->calls.size(), 1u);
    const RecordedCall& call = mRenderer->calls[0];
    EXPECT_EQ(call.op, "DrawBitmap");
    EXPECT_EQ(call.bitmap.Get(), part->GetBitmap().Get());
    EXPECT_EQ(call.rect, RectLong(0, 0, 21, 9));
    EXPECT_EQ(call.resizeType, kResizeTile);
}

TEST_F(VisualPartDrawTest, AColourPartFillsBlendedCentredAtItsOwnSizeForTheCenterType)
{
    struct Case {
        std::int32_t resizeType;
        PointFloat size;
        RectLong rect;
    };
    // Rectangles are x, y, width, height. Center keeps the part's 10 x 12 and halves the space
    // left over, dropping the fraction towards zero: (15 - 10) / 2 = 2 and (9 - 12) / 2 = -1, so a
    // part larger than the target starts outside it. The other types fill the whole rounded
    // target, and fit does not keep the aspect ratio of a plain colour.
    const Case cases[] = {
        {kResizeCenter, {15, 9}, {2, -1, 10, 12}},
        {kResizeCenter, {5, 30}, {-2, 9, 10, 12}},
        {kResizeStretch, {15, 9}, {0, 0, 15, 9}},
        {kResizeFit, {15.5f, 9}, {0, 0, 16, 9}},
    };
    for (const Case& c : cases) {
        // The renderer is shared by all rows and collects its calls, so it is emptied before each
        // of them.
        mRenderer->calls.clear();
        ColorPart(VisualPartSolid(ColorT<float>(0xFF204080u)), 10, 12, c.resizeType, 0.5f)->Draw(mRenderer, c.size);
        ASSERT_EQ(mRenderer->calls.size(), 1u);
        const RecordedCall& call = mRenderer->calls[0];
        EXPECT_EQ(call.op, "FillRect");
        EXPECT_EQ(call.rect, c.rect);
        // The modifier halves the alpha 255 to 127.5, which rounds up to 0x80. Since the result is
        // translucent, the fill has to be blended.
        EXPECT_EQ(call.color.ToARGB(), 0x80204080u);
        EXPECT_TRUE(call.blend);
    }
}

// The alpha can vanish in two ways, through the colour itself or through a modifier of 0, and both
// must spare the renderer the call.
TEST_F(VisualPartDrawTest, AColourPartWithoutAlphaDrawsNothing)
{
    ColorPart(VisualPartSolid(ColorT<float>(0x00FFFFFFu)), 10, 10, kResizeStretch)->Draw(mRenderer, PointFloat(10, 10));
    ColorPart(VisualPartSolid(ColorT<float>(0xFFFFFFFFu)), 10, 10, kResizeStretch, 0.0f)
        ->Draw(mRenderer, PointFloat(10, 10));
    EXPECT_TRUE(mRenderer->calls.empty());
}

// Built by the constructor with neither source of pixels, unlike a part whose image failed to
// load, which draws nothing and reports success.
TEST_F(VisualPartDrawTest, APartWithNeitherBitmapNorColorizerCannotDraw)
{
    const PartPtr bare(new LVisualPart(WString(), nullptr, kResizeStretch, nullptr, 4, 4, 1.0f, nullptr));
    EXPECT_TRUE(ZEK::Test::IsExceptionText(ThrownText([&] { bare->Draw(mRenderer, PointFloat(4, 4)); }),
                                           "Runtime Error", {}, "ZEK::LVisualPart::Draw", kPartPath));
}

class VisualPartCreateTest : public ::testing::Test {
protected:
    // Returns the full path of the file written, ready for a location. The files belong to the
    // fixture's folder, so they last for the whole test body.
    std::string WriteSolid(const std::string& name, std::uint32_t width, std::uint32_t height, std::uint32_t argb)
    {
        return mFolder.Write(
            name, TestPng::Encode(TestPng::FromArgb(width, height, std::vector<std::uint32_t>(width * height, argb))));
    }

    static ConstRCPtr<LVisualPartDescriptor> Descriptor(const LImageLocation& image,
                                                        const ConstRCPtr<LColorizer>& colorizer,
                                                        const LImageLocation& mask, std::int32_t width = 0,
                                                        std::int32_t height = 0)
    {
        // Made by the constructor and not by a factory, so equal descriptors in different tests
        // stay separate objects and no cached bitmap is carried over. With an image the size comes
        // from the location, and the width and height passed here count only without one.
        return new LVisualPartDescriptor(WString(u"test"), image, kResizeStretch, colorizer, width, height, 1.0f, mask);
    }

    TestPng::TempFolder mFolder;
};

TEST_F(VisualPartCreateTest, ImagesAreLoadedOnceIntoTheDescriptor)
{
    EXPECT_FALSE(LVisualPart::Create(nullptr));
    // The descriptor starts without a bitmap. Creating the part loads the rectangle and leaves it
    // in the descriptor, where the later Create call finds the same object.
    const ConstRCPtr<LVisualPartDescriptor> descriptor = Descriptor(Location(kSheet, 6, 3, 64, 3), nullptr, {});
    const PartPtr first = LVisualPart::Create(descriptor);
    ASSERT_TRUE(descriptor->GetBitmap());
    EXPECT_EQ(first->GetBitmap().Get(), descriptor->GetBitmap().Get());
    EXPECT_EQ(first->GetWidth(), 64);
    EXPECT_EQ(first->GetHeight(), 3);
    // The part's own (0, 0) is the location's corner, so it shows sheet pixel (6, 3).
    EXPECT_EQ(first->GetColorAtPoint(PointLong(0, 0)), SheetPixel(6, 3));
    EXPECT_EQ(first->GetDescriptor().Get(), descriptor.Get());
    EXPECT_EQ(LVisualPart::Create(descriptor)->GetBitmap().Get(), first->GetBitmap().Get());
}

TEST_F(VisualPartCreateTest, AColorizerTintsTheImageOrTheMaskOnce)
{
    // A location of size 0 x 0 stands for the whole file, which is why pixel (1, 1) of this 2 x 2
    // image can be asked for below.
    const LImageLocation image = Location(WriteSolid("image.png", 2, 2, 0xFF000000u), 0, 0, 0, 0);
    const LImageLocation mask = Location(WriteSolid("mask.png", 3, 1, 0x80000000u), 0, 0, 0, 0);
    const ConstRCPtr<LColorizer> white = VisualPartSolid(ColorT<float>(0xFFFFFFFFu));

    // Image and colorizer: a tinted copy, drawn as a bitmap.
    const PartPtr tinted = LVisualPart::Create(Descriptor(image, white, {}));
    ASSERT_TRUE(tinted->GetBitmap());
    // The tinted copy belongs to the part, while the descriptor keeps the image as loaded. Tinting
    // the shared bitmap in place would change it for other users and tint it again the next time.
    EXPECT_NE(tinted->GetBitmap().Get(), tinted->GetDescriptor()->GetBitmap().Get());
    EXPECT_EQ(tinted->GetColorAtPoint(PointLong(1, 1)), 0xFFFFFFFFu);

    // Mask and colorizer: the tinted mask is the bitmap.
    const PartPtr masked = LVisualPart::Create(Descriptor({}, white, mask, 3, 1));
    ASSERT_TRUE(masked->GetBitmap());
    // The tint sets the colour and leaves the alpha of the mask, so black at alpha 0x80 becomes
    // white at alpha 0x80.
    EXPECT_EQ(masked->GetColorAtPoint(PointLong(2, 0)), 0x80FFFFFFu);

    // Image and mask without colorizer: the image untinted; the mask is kept but not used.
    const PartPtr plain = LVisualPart::Create(Descriptor(image, nullptr, mask));
    EXPECT_EQ(plain->GetBitmap().Get(), plain->GetDescriptor()->GetBitmap().Get());
    EXPECT_TRUE(plain->GetMask());
    EXPECT_EQ(plain->GetColorAtPoint(PointLong(1, 1)), 0xFF000000u);

    // A gradient without image becomes a fill bitmap of the part's size.
    const PartPtr gradient =
        LVisualPart::Create(Descriptor({}, Linear(ColorT<float>(0xFF000000u), ColorT<float>(0xFFFFFFFFu)), {}, 8, 2));
    ASSERT_TRUE(gradient->GetBitmap());
    std::int32_t width = 0;
    std::int32_t height = 0;
    gradient->GetBitmap()->GetSize(width, height);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 2);

    // Image, mask and colorizer together cannot be tinted. Nothing is kept:
    // asked again, the descriptor tries again.
    const ConstRCPtr<LVisualPartDescriptor> both = Descriptor(image, white, mask);
    EXPECT_THROW(both->GetVisualPart(), std::domain_error);
    EXPECT_THROW(both->GetVisualPart(), std::domain_error);
}

// A tinted mask or a gradient is a bitmap of the part's size: one beyond the
// bitmap limits is refused naming the part, its size and the limits, never
// by memory running out; a plain colour fill of any size is no bitmap.
TEST_F(VisualPartCreateTest, APartTooLargeForItsBitmapIsRefusedByNameAndSize)
{
    // The file has just 8 x 8 pixels, while the locations below name far larger sizes. What is
    // measured against the limits is the size of the part, not that of the file.
    const std::string corner = WriteSolid("corner.png", 8, 8, 0x80000000u);
    const ConstRCPtr<LColorizer> white = VisualPartSolid(ColorT<float>(0xFFFFFFFFu));
    const ConstRCPtr<LColorizer> gradient = Linear(ColorT<float>(0xFF000000u), ColorT<float>(0xFFFFFFFFu));
    const std::string limits = ", and a part drawn from an image, a mask or a gradient may have at most 16384 pixels a "
                               "side and 16777216 in all";
    // The rows test each limit by itself. 16384 on a side is still accepted and 16385 is not. 5000
    // x 5000 keeps both sides within the limit but has 25000000 pixels, more than the 16777216
    // allowed. 100000 x 100000 makes 10000000000, which a 32-bit product could not hold.
    const struct {
        const char* what;
        ConstRCPtr<LColorizer> colorizer;
        bool masked;
        std::int32_t width, height;
        std::string refusal; // empty: made
    } cases[] = {
        {"a masked part", white, true, 100000, 100000, "is 100000 x 100000 pixels" + limits},
        {"a masked part at the limit", white, true, 16384, 2, ""},
        {"a gradient", gradient, false, 16385, 1, "is 16385 x 1 pixels" + limits},
        {"a gradient of more pixels than the limit", gradient, false, 5000, 5000, "is 5000 x 5000 pixels" + limits},
        {"a colour fill", white, false, 100000, 100000, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The stored mask location has the part's size.
        const LImageLocation mask = c.masked ? Location(corner, 0, 0, c.width, c.height) : LImageLocation();
        const ConstRCPtr<LVisualPartDescriptor> descriptor = Descriptor({}, c.colorizer, mask, c.width, c.height);
        const std::string thrown = ThrownText([&] { LVisualPart::Create(descriptor); });
        if (c.refusal.empty()) {
            EXPECT_EQ(thrown, "(nothing thrown)");
        } else {
            // The whole message is compared, so the part's name, its size and the limits must all
            // be there in this wording.
            EXPECT_EQ(thrown, "the part \"" + ToUtf8(descriptor->GetName()) + "\" " + c.refusal);
        }
    }
}

TEST_F(VisualPartCreateTest, AnImageThatDoesNotLoadLeavesAColourPartOrNothing)
{
    const std::string missing = (mFolder.GetPath() / "missing.png").string();
    const ConstRCPtr<LColorizer> red = VisualPartSolid(ColorT<float>(0xFFFF0000u));

    // The location's 4 x 4 still gives the part its size although the file is missing, so (1, 1)
    // is inside and answers the plain colour.
    const PartPtr colored = LVisualPart::Create(Descriptor(Location(missing, 0, 0, 4, 4), red, {}));
    EXPECT_FALSE(colored->GetBitmap());
    EXPECT_EQ(colored->GetColorAtPoint(PointLong(1, 1)), 0xFFFF0000u);
    const RCPtr<FakeRenderer> renderer(new FakeRenderer());
    colored->Draw(renderer, PointFloat(4, 4));
    ASSERT_EQ(renderer->calls.size(), 1u);
    EXPECT_EQ(renderer->calls[0].op, "FillRect");

    // Without colorizer such a part shows nothing instead of failing.
    renderer->calls.clear();
    const PartPtr empty = LVisualPart::Create(Descriptor(Location(missing, 0, 0, 4, 4), nullptr, {}));
    EXPECT_FALSE(empty->GetBitmap());
    // A missing file is reported as success with nothing drawn, so one absent image does not stop
    // the drawing of the rest.
    EXPECT_EQ(empty->Draw(renderer, PointFloat(4, 4)), S_OK);
    EXPECT_EQ(empty->GetColorAtPoint(PointLong(1, 1)), kNoColor);
    EXPECT_EQ(empty->GetColorAtPoint(PointFloat(1, 1), PointFloat(8, 8)), kNoColor);
    EXPECT_TRUE(renderer->calls.empty());

    // A mask that does not load leaves no mask: a plain colour part.
    const PartPtr unmasked = LVisualPart::Create(Descriptor({}, red, Location(missing, 0, 0, 4, 4), 4, 4));
    EXPECT_FALSE(unmasked->GetMask());
    EXPECT_FALSE(unmasked->GetBitmap());
}

// A descriptor outside the registry that counts its destruction.
class CountedDescriptor : public LVisualPartDescriptor {
public:
    // Takes the counter by reference, so the counter must outlive the descriptor. The tests
    // declare it first, which makes it the last to go.
    explicit CountedDescriptor(int& destroyed)
        : LVisualPartDescriptor(WString(u"counted"), LImageLocation(), kResizeStretch,
                                VisualPartSolid(ColorT<float>(0xFF010203u)), 4, 4, 1.0f, LImageLocation()),
          mDestroyed(destroyed)
    {
    }
    ~CountedDescriptor() override { ++mDestroyed; }

private:
    int& mDestroyed;
};

// Part and descriptor refer to each other, which with plain counting would keep both alive for
// good. The counter shows that the pair lasts as long as either is held from outside and goes when
// the last outside handle does.
TEST(VisualPartLifetimeTest, TheDescriptorKeepsOnePartWhileItIsHeld)
{
    int destroyed = 0;
    ConstRCPtr<LVisualPartDescriptor> descriptor(new CountedDescriptor(destroyed));
    PartPtr part = descriptor->GetVisualPart();
    ASSERT_TRUE(part);
    // The second request gives the same part because the first one is still held; the descriptor
    // does not build one for each question.
    EXPECT_EQ(descriptor->GetVisualPart().Get(), part.Get());

    // The part keeps its descriptor alive.
    descriptor.Reset();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(part->GetDescriptor()->GetVisualPart().Get(), part.Get());

    part.Reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(VisualPartLifetimeTest, APartNobodyHoldsGoesWithItsDescriptor)
{
    int destroyed = 0;
    ConstRCPtr<LVisualPartDescriptor> descriptor(new CountedDescriptor(destroyed));
    // The part is held only by the temporary inside this check, so afterwards the descriptor alone
    // is left holding it.
    ASSERT_TRUE(descriptor->GetVisualPart());
    descriptor.Reset();
    EXPECT_EQ(destroyed, 1);

    // The same for a registered descriptor: it leaves the registry.
    const std::uint32_t before = LVisualPartDescriptor::GetRegistryCount();
    ConstRCPtr<LVisualPartDescriptor> registered = LVisualPartDescriptor::GetGeneratedForFill(
        VisualPartSolid(ColorT<float>(0xFF0A0B0Cu)), 3, 5, kResizeStretch, 1.0f, LImageLocation());
    ASSERT_TRUE(registered->GetVisualPart());
    EXPECT_EQ(LVisualPartDescriptor::GetRegistryCount(), before + 1);
    // The part made above must not keep the descriptor registered: with no outside handle on
    // either, the entry goes and the count returns to its start.
    registered.Reset();
    EXPECT_EQ(LVisualPartDescriptor::GetRegistryCount(), before);
}

TEST(VisualPartLifetimeTest, ARegisteredDescriptorStaysWhileItsPartIsHeld)
{
    const std::uint32_t before = LVisualPartDescriptor::GetRegistryCount();
    ConstRCPtr<LVisualPartDescriptor> registered = LVisualPartDescriptor::GetGeneratedForFill(
        VisualPartSolid(ColorT<float>(0xFF0D0E0Fu)), 3, 5, kResizeStretch, 1.0f, LImageLocation());
    PartPtr part = registered->GetVisualPart();
    // No outside handle to the descriptor is left, but the part still refers to it, and that is
    // enough to keep the entry in the registry.
    registered.Reset();
    EXPECT_EQ(LVisualPartDescriptor::GetRegistryCount(), before + 1);

    // Asked for again, the registry gives the same descriptor with the same part.
    const ConstRCPtr<LVisualPartDescriptor> again = LVisualPartDescriptor::GetGeneratedForFill(
        VisualPartSolid(ColorT<float>(0xFF0D0E0Fu)), 3, 5, kResizeStretch, 1.0f, LImageLocation());
    EXPECT_EQ(again->GetVisualPart().Get(), part.Get());
    EXPECT_EQ(again.Get(), part->GetDescriptor().Get());
}

TEST(VisualPartLifetimeTest, TheLastHolderOfAPartFreesItAndItsDescriptor)
{
    const std::uint32_t before = LVisualPartDescriptor::GetRegistryCount();
    // The descriptor's handle is a temporary that ends with this statement, so the part is the
    // only thing held from outside.
    PartPtr part = LVisualPartDescriptor::GetGeneratedForFill(VisualPartSolid(ColorT<float>(0xFF102030u)), 3, 5,
                                                              kResizeStretch, 1.0f, LImageLocation())
                       ->GetVisualPart();
    EXPECT_EQ(LVisualPartDescriptor::GetRegistryCount(), before + 1);
    // Releasing the part must also release the descriptor it keeps, and with it the registry
    // entry. Otherwise each part obtained this way would leave an entry behind.
    part.Reset();
    EXPECT_EQ(LVisualPartDescriptor::GetRegistryCount(), before);
}

} // namespace
} // namespace ZEK
