#include "Support/Gui/Pixels.h"

#include "Support/Eventually.h"
#include "TestWindow.h"

namespace ZEK::Test {
namespace {

constexpr unsigned long kBlue = 0x3366cc;
constexpr unsigned long kOrange = 0xff8000;

class PixelsTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.Exposed());
        window.Fill(10, 10, 20, 10, kOrange);
    }

    XConnection reader;
    TestWindow window{20, 30, 60, 40, kBlue};
};

TEST_F(PixelsTests, WindowAndRootShowTheDrawnColours)
{
    EXPECT_TRUE(IsSolidColour(reader, window.Id(), {0, 0, 60, 10}, Rgb::FromHex(kBlue)));
    EXPECT_TRUE(IsSolidColour(reader, window.Id(), {10, 10, 20, 10}, Rgb::FromHex(kOrange)));
    EXPECT_TRUE(IsSolidColour(reader, window.Id(), {0, 20, 60, 20}, Rgb::FromHex(kBlue)));
    EXPECT_EQ(PixelAt(reader, window.Id(), 29, 19), Rgb::FromHex(kOrange));
    EXPECT_EQ(PixelAt(reader, window.Id(), 30, 19), Rgb::FromHex(kBlue));
    // The same pixels through the root, at the window's place.
    EXPECT_EQ(PixelAt(reader, reader.Root(), 20 + 10, 30 + 10), Rgb::FromHex(kOrange));
    EXPECT_TRUE(IsSolidColour(reader, reader.Root(), {20, 30, 60, 10}, Rgb::FromHex(kBlue)));
}

TEST_F(PixelsTests, OtherPixelIsNamedWithItsPlaceAndColour)
{
    const auto result = IsSolidColour(reader, window.Id(), {0, 0, 60, 40}, Rgb::FromHex(kBlue));
    EXPECT_FALSE(result);
    EXPECT_STREQ(result.message(), "pixel (10, 10) is #ff8000, not #3366cc (tolerance 0)");
    // Within a tolerance that covers the difference, the area counts as solid.
    EXPECT_FALSE(IsSolidColour(reader, window.Id(), {9, 9, 2, 2}, Rgb::FromHex(0xff8000), 0xcc - 0x80 - 1));
    EXPECT_TRUE(IsSolidColour(reader, window.Id(), {9, 9, 2, 2}, Rgb::FromHex(0xff8000), 0xcc));
}

// A cover shows its colour above the windows below it until it is
// destroyed; then the window below shows again.
TEST_F(PixelsTests, ACoverWindowHidesTheScreenBelowItUntilItIsDestroyed)
{
    const PixelRect area{25, 35, 30, 20};
    const XWindowId cover = MapCoverWindow(reader, area, 0x00ff00);
    EXPECT_TRUE(Eventually(
        [&] { return static_cast<bool>(IsSolidColour(reader, reader.Root(), area, Rgb::FromHex(0x00ff00))); }));
    const auto state = WindowState(reader, cover);
    ASSERT_TRUE(state);
    EXPECT_EQ((PixelRect{state->x, state->y, state->width, state->height}), area);
    EXPECT_EQ(ChildWindows(reader, reader.Root()).back(), cover);
    DestroyWindow(reader, cover);
    EXPECT_TRUE(Eventually(
        [&] { return static_cast<bool>(IsSolidColour(reader, reader.Root(), {25, 35, 30, 5}, Rgb::FromHex(kBlue))); }));
}

// A window that cannot be read is an empty answer, not the end of the process
// (Xlib's default handler exits on the error).
TEST_F(PixelsTests, UnreadableDrawableGivesNoPixels)
{
    TestWindow unmapped(100, 100, 10, 10, kBlue, false);
    EXPECT_EQ(PixelAt(reader, unmapped.Id(), 0, 0), std::nullopt);
    EXPECT_EQ(PixelAt(reader, 0x7ffffff0, 0, 0), std::nullopt);
    EXPECT_FALSE(PixelImage::Read(reader, window.Id(), {50, 30, 20, 20}));
    EXPECT_FALSE(IsSolidColour(reader, window.Id(), {0, 0, 0, 5}, Rgb::FromHex(kBlue)));
    // The connection still works.
    EXPECT_EQ(PixelAt(reader, window.Id(), 0, 0), Rgb::FromHex(kBlue));
}

} // namespace
} // namespace ZEK::Test
