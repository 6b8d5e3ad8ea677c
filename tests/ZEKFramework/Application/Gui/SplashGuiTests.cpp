// The splash window on the program's own X server (no compositor, so the
// image stands over its edge colour): shown centred while its thread runs,
// its bar set from the user-interface thread, closed by Stop, and its
// thread started, driven and stopped over and over without a race.
#include "ZEKFramework/Application/SplashWindow.h"

#include "Platform/Graphics/PngEncoder.h"
#include "Support/Eventually.h"
#include "Support/Gui/Pixels.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/Xvfb.h"
#include "Support/ScopedVariable.h"
#include "Support/TempFolderTest.h"

#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

ZEK_GUI_TEST_XVFB_ENVIRONMENT();

namespace ZEK::Testing {
namespace {

using ZEK::Test::Eventually;
using ZEK::Test::IsSolidColour;
using ZEK::Test::PixelRect;
using ZEK::Test::Rgb;

// A 50 x 40 image: an edge of 0x3060A0, inside it green, a transparent
// patch and a half-transparent red one.
constexpr std::int32_t kWidth = 50;
constexpr std::int32_t kHeight = 40;
constexpr std::uint32_t kEdge = 0x3060A0;
constexpr std::uint32_t kInside = 0x20C020;
constexpr PixelRect kClearPatch{5, 5, 15, 10};
constexpr PixelRect kHalfRedPatch{25, 5, 20, 10};
// Half red over the edge colour.
constexpr std::uint32_t kHalfRedOverEdge = 0x983050;
// Inside the bar's frame at the bottom: 50 / 25 = 2 in from each side, 20 up.
constexpr PixelRect kBarInside{3, 21, 44, 14};
constexpr std::uint32_t kBarFilled = 0x06B025;

bool In(const PixelRect& r, std::int32_t x, std::int32_t y)
{
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

class SplashGuiTest : public TempFolderTest {
protected:
    SplashGuiTest() : TempFolderTest("zek-splash") {}

    // The image beside a program in the test's folder.
    std::string WriteImage()
    {
        // Premultiplied, as the encoder takes it.
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
        for (std::int32_t y = 0; y < kHeight; ++y) {
            for (std::int32_t x = 0; x < kWidth; ++x) {
                std::uint32_t p = 0xFF000000 | kInside;
                if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1) {
                    p = 0xFF000000 | kEdge;
                } else if (In(kClearPatch, x, y)) {
                    p = 0;
                } else if (In(kHalfRedPatch, x, y)) {
                    p = 0x80800000;
                }
                pixels[static_cast<std::size_t>(y) * kWidth + x] = p;
            }
        }
        const std::string path = Path(LSplashWindow::kImageName);
        // Ok is 0 (Xlib's headers take the name of the status type).
        EXPECT_EQ(static_cast<int>(Platform::Gdi::WritePng(reinterpret_cast<const std::uint8_t*>(pixels.data()),
                                                           kWidth * 4, kWidth, kHeight, path)),
                  0);
        return path;
    }

    // area of the splash (image coordinates) on the screen: centred on the
    // 1024 x 768 screen.
    static PixelRect OnScreen(PixelRect area)
    {
        return {(1024 - kWidth) / 2 + area.x, (768 - kHeight) / 2 + area.y, area.width, area.height};
    }

    ::testing::AssertionResult Shows(PixelRect area, std::uint32_t rgb, int tolerance = 0)
    {
        return IsSolidColour(mX, mX.Root(), OnScreen(area), Rgb::FromHex(rgb), tolerance);
    }

    // Whether a window of that id is a child of the root window.
    bool IsOnScreen(std::uint64_t id)
    {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        bool found = false;
        if (XQueryTree(mX, mX.Root(), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                found = found || children[i] == id;
            }
            XFree(children);
        }
        return found;
    }

    ZEK::Test::XConnection mX;
};

TEST_F(SplashGuiTest, TheImageStandsCentredOverItsEdgeColourWithItsBarUntilStopped)
{
    std::unique_ptr<LSplashWindow> splash = LSplashWindow::StartSplash(WriteImage());
    ASSERT_TRUE(splash);
    const LSplashWindow::State shown = splash->GetState();
    ASSERT_TRUE(shown.shown);
    EXPECT_FALSE(shown.transparent) << "Xvfb has no compositor";
    EXPECT_TRUE(IsOnScreen(shown.windowId));
    // The bar starts at 0 as it animates; the picture above it is the image.
    EXPECT_TRUE(Eventually([&] { return splash->GetState().progress >= 0; }));
    EXPECT_TRUE(Shows({1, 1, kWidth - 2, 3}, kInside));
    EXPECT_TRUE(Shows({0, 0, kWidth, 1}, kEdge));
    EXPECT_TRUE(Shows(kClearPatch, kEdge));
    EXPECT_TRUE(Shows(kHalfRedPatch, kHalfRedOverEdge, 2));

    splash->SetProgress(100);
    EXPECT_TRUE(Eventually([&] { return splash->GetState().progress == 100; }));
    EXPECT_TRUE(Eventually([&] { return static_cast<bool>(Shows(kBarInside, kBarFilled)); }));

    LSplashWindow::StopSplash(splash);
    EXPECT_FALSE(splash);
    EXPECT_FALSE(IsOnScreen(shown.windowId));
}

TEST_F(SplashGuiTest, NoImageOrOneThatDoesNotLoadShowsNothing)
{
    EXPECT_EQ(LSplashWindow::GetImagePath(Path("")), "");
    EXPECT_FALSE(LSplashWindow::StartSplash(""));
    std::ofstream(Path(LSplashWindow::kImageName)) << "not a picture";
    const std::string path = LSplashWindow::GetImagePath(Path(""));
    EXPECT_EQ(path, Path(LSplashWindow::kImageName));
    EXPECT_FALSE(LSplashWindow::StartSplash(path));
    // Stopping none does nothing.
    std::unique_ptr<LSplashWindow> none;
    LSplashWindow::StopSplash(none);
}

TEST_F(SplashGuiTest, WithoutADisplayTheThreadEndsAndStartDoesNotWaitForIt)
{
    const std::string path = WriteImage();
    const ScopedVariable noDisplay("DISPLAY", std::nullopt);
    std::unique_ptr<LSplashWindow> splash = LSplashWindow::StartSplash(path);
    ASSERT_TRUE(splash);
    EXPECT_FALSE(splash->GetState().shown);
    EXPECT_FALSE(splash->GetState().running);
    LSplashWindow::StopSplash(splash);
}

TEST_F(SplashGuiTest, StartingDrivingAndStoppingAgainAndAgainLeavesNoThreadBehind)
{
    const std::string path = WriteImage();
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        std::unique_ptr<LSplashWindow> splash = LSplashWindow::StartSplash(path);
        ASSERT_TRUE(splash);
        // A second start starts nothing new.
        splash->Start();
        for (std::int32_t position = 0; position <= 100; position += 10) {
            splash->SetProgress(position);
            splash->AnimateProgress(position, 100, 1);
        }
        const std::uint64_t id = splash->GetState().windowId;
        if (round % 2 == 0) {
            LSplashWindow::StopSplash(splash);
        } else {
            // Freed without a stop: the destructor stops it first.
            splash.reset();
        }
        EXPECT_FALSE(IsOnScreen(id));
    }
}

} // namespace
} // namespace ZEK::Testing
