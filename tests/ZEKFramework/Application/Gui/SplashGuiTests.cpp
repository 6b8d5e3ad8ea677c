// The splash window on the program's own X server (no compositor, so the
// image stands over its edge colour): shown centred while its thread runs,
// its image read on that thread while the caller goes on, its bar stepping
// by itself as its clock runs and set from the user-interface thread,
// coloured by the bar-colour message, closed by Stop, started once however
// often it is asked, and started, driven and stopped over and over without a
// race.
#include "ZEKFramework/Application/SplashWindow.h"

#include "Platform/Graphics/PngEncoder.h"
#include "Support/Eventually.h"
#include "Support/Gui/Pixels.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/Xvfb.h"
#include "Support/LongWait.h"
#include "Support/ScopedVariable.h"
#include "Support/TempFolderTest.h"

#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <future>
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
constexpr std::uint32_t kBarEmpty = 0xE6E6E6;

bool In(const PixelRect& r, std::int32_t x, std::int32_t y)
{
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

class SplashGuiTest : public TempFolderTest {
protected:
    SplashGuiTest() : TempFolderTest("zek-splash") {}

    // The image, premultiplied.
    static std::vector<std::uint32_t> ImagePixels()
    {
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
        return pixels;
    }

    // The image beside a program in the test's folder.
    std::string WriteImage()
    {
        // Premultiplied, as the encoder takes it.
        const std::vector<std::uint32_t> pixels = ImagePixels();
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

    // A kWidth x kHeight image of kInside, as a reader gives it.
    static Platform::Window::SplashImage SolidImage()
    {
        Platform::Window::SplashImage image;
        image.width = kWidth;
        image.height = kHeight;
        image.argb.assign(static_cast<std::size_t>(kWidth) * kHeight, 0xFF000000 | kInside);
        return image;
    }

    ZEK::Test::XConnection mX;
};

// A clock that stands still until the test moves it.
class TestClock {
public:
    LSplashWindow::Clock Get()
    {
        return [this] { return mNow.load(); };
    }
    void Advance(std::int64_t milliseconds) { mNow += milliseconds; }

private:
    std::atomic<std::int64_t> mNow{1000};
};

TEST_F(SplashGuiTest, TheImageStandsCentredOverItsEdgeColourWithItsBarUntilStopped)
{
    std::unique_ptr<LSplashWindow> splash;
    LSplashWindow::StartSplash(WriteImage(), splash);
    ASSERT_TRUE(splash);
    ASSERT_TRUE(Eventually([&] { return splash->GetState().shown; }));
    const LSplashWindow::State shown = splash->GetState();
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

TEST_F(SplashGuiTest, ASecondStartStartsNothingWhileASplashExists)
{
    const std::string path = WriteImage();
    std::unique_ptr<LSplashWindow> splash;
    LSplashWindow::StartSplash(path, splash);
    ASSERT_TRUE(splash);
    ASSERT_TRUE(Eventually([&] { return splash->GetState().shown; }));
    const LSplashWindow* first = splash.get();
    const std::uint64_t window = splash->GetState().windowId;

    LSplashWindow::StartSplash(path, splash);
    EXPECT_EQ(splash.get(), first);
    EXPECT_EQ(splash->GetState().windowId, window);
    EXPECT_TRUE(IsOnScreen(window));

    LSplashWindow::StopSplash(splash);
    LSplashWindow::StopSplash(splash);
    EXPECT_FALSE(IsOnScreen(window));
    // Stopped, it may be started anew.
    LSplashWindow::StartSplash(path, splash);
    EXPECT_TRUE(splash);
    LSplashWindow::StopSplash(splash);
}

// The bar steps by 3 every 250 ms of its clock, 32 times, and stays at 96:
// the clock here moves only when the test moves it.
TEST_F(SplashGuiTest, TheBarStepsByItselfAsItsClockRunsAndStopsAt96)
{
    TestClock clock;
    LSplashWindow splash(clock.Get());
    ASSERT_TRUE(splash.SetImageReader([](Platform::Window::SplashImage& image) {
        image = SolidImage();
        return true;
    }));
    splash.Start();
    splash.AnimateProgress(0, 100, 8);
    ASSERT_TRUE(Eventually([&] { return splash.GetState().shown && splash.GetState().progress == 0; }));

    // Has the thread take a message after it has looked at the clock: the
    // state it then publishes shows where the bar stands at that time.
    std::uint32_t marker = 0x000001;
    const auto settled = [&] {
        splash.Wake();
        splash.SetBarColor(++marker);
        EXPECT_TRUE(Eventually([&] { return splash.GetState().barColor == marker; }));
        return splash.GetState().progress;
    };
    clock.Advance(249);
    EXPECT_EQ(settled(), 0) << "a step before its 250 ms";
    for (std::int32_t step = 1; step <= 32; ++step) {
        clock.Advance(step == 1 ? 1 : 250);
        EXPECT_EQ(settled(), 3 * step) << "step " << step;
    }
    clock.Advance(10000);
    EXPECT_EQ(settled(), 96) << "the bar steps no further";

    splash.SetProgress(100);
    EXPECT_TRUE(Eventually([&] { return splash.GetState().progress == 100; }));
    splash.Stop();
}

// The bar-colour message shows a bar at 0 where none was, and the bar's
// filled part in that colour.
TEST_F(SplashGuiTest, TheBarColourMessageShowsTheBarInThatColour)
{
    LSplashWindow splash;
    ASSERT_TRUE(splash.SetImageReader([](Platform::Window::SplashImage& image) {
        image = SolidImage();
        return true;
    }));
    splash.Start();
    ASSERT_TRUE(Eventually([&] { return splash.GetState().shown; }));
    EXPECT_EQ(splash.GetState().progress, -1);
    EXPECT_TRUE(Shows(kBarInside, kInside));

    constexpr std::uint32_t kBlue = 0x2040E0;
    splash.SetBarColor(kBlue);
    EXPECT_TRUE(Eventually([&] { return splash.GetState().barColor == kBlue; }));
    EXPECT_EQ(splash.GetState().progress, 0);
    EXPECT_TRUE(Eventually([&] { return static_cast<bool>(Shows(kBarInside, kBarEmpty)); }));

    splash.SetProgress(100);
    EXPECT_TRUE(Eventually([&] { return static_cast<bool>(Shows(kBarInside, kBlue)); }));
    splash.Stop();
}

// The caller goes on while the image is read; a splash stopped before its
// image is read never shows a window.
TEST_F(SplashGuiTest, StartDoesNotWaitForTheImageAndAStopBeforeItIsReadShowsNoWindow)
{
    // A reader that gives the image once released, nothing after kLongWait.
    const auto readerReleasedBy = [](std::shared_future<void> released, std::shared_ptr<std::atomic<bool>> read) {
        return [released, read](Platform::Window::SplashImage& image) {
            if (released.wait_for(std::chrono::milliseconds(kLongWait)) != std::future_status::ready) {
                return false;
            }
            image = SolidImage();
            *read = true;
            return true;
        };
    };
    {
        std::promise<void> release;
        const auto read = std::make_shared<std::atomic<bool>>(false);
        LSplashWindow splash;
        ASSERT_TRUE(splash.SetImageReader(readerReleasedBy(release.get_future().share(), read)));
        splash.Start();
        splash.AnimateProgress(0, 100, 8);
        EXPECT_FALSE(*read);
        EXPECT_TRUE(splash.GetState().running);
        EXPECT_FALSE(splash.GetState().shown);
        release.set_value();
        EXPECT_TRUE(Eventually([&] { return splash.GetState().shown; }));
        EXPECT_TRUE(*read);
    }

    // Every window made on the screen from here on is reported to the test.
    XSelectInput(mX, mX.Root(), SubstructureNotifyMask);
    XSync(mX, False);
    std::promise<void> release;
    const auto read = std::make_shared<std::atomic<bool>>(false);
    LSplashWindow splash;
    ASSERT_TRUE(splash.SetImageReader(readerReleasedBy(release.get_future().share(), read)));
    splash.Start();
    // The main window shows while the image is still read: the stop gives
    // up waiting for the thread, which ends by itself once it has the image.
    splash.Stop();
    release.set_value();
    EXPECT_TRUE(Eventually([&] { return !splash.GetState().running; }));
    EXPECT_TRUE(*read);
    XSync(mX, False);
    bool created = false;
    while (XPending(mX) > 0) {
        XEvent event;
        XNextEvent(mX, &event);
        created = created || event.type == CreateNotify;
    }
    EXPECT_FALSE(created) << "a window showed after the stop";
}

TEST_F(SplashGuiTest, NoImageOrOneThatDoesNotLoadShowsNothing)
{
    EXPECT_EQ(LSplashWindow::GetImagePath(Path("")), "");
    std::unique_ptr<LSplashWindow> splash;
    LSplashWindow::StartSplash("", splash);
    EXPECT_FALSE(splash);
    std::ofstream(Path(LSplashWindow::kImageName)) << "not a picture";
    const std::string path = LSplashWindow::GetImagePath(Path(""));
    EXPECT_EQ(path, Path(LSplashWindow::kImageName));
    LSplashWindow::StartSplash(path, splash);
    ASSERT_TRUE(splash);
    // The thread ends without a window.
    EXPECT_TRUE(Eventually([&] { return !splash->GetState().running; }));
    EXPECT_FALSE(splash->GetState().shown);
    LSplashWindow::StopSplash(splash);
    // Stopping none does nothing.
    LSplashWindow::StopSplash(splash);
}

TEST_F(SplashGuiTest, WithoutADisplayTheThreadEndsWithoutAWindow)
{
    const std::string path = WriteImage();
    const ScopedVariable noDisplay("DISPLAY", std::nullopt);
    std::unique_ptr<LSplashWindow> splash;
    LSplashWindow::StartSplash(path, splash);
    ASSERT_TRUE(splash);
    EXPECT_TRUE(Eventually([&] { return !splash->GetState().running; }));
    EXPECT_FALSE(splash->GetState().shown);
    LSplashWindow::StopSplash(splash);
}

TEST_F(SplashGuiTest, StartingDrivingAndStoppingAgainAndAgainLeavesNoThreadBehind)
{
    const std::string path = WriteImage();
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        std::unique_ptr<LSplashWindow> splash;
        LSplashWindow::StartSplash(path, splash);
        ASSERT_TRUE(splash);
        // A second start starts nothing new.
        splash->Start();
        for (std::int32_t position = 0; position <= 100; position += 10) {
            splash->SetProgress(position);
            splash->AnimateProgress(position, 100, 1);
            splash->SetBarColor(static_cast<std::uint32_t>(position) * 0x010203);
        }
        if (round % 3 == 0) {
            ASSERT_TRUE(Eventually([&] { return splash->GetState().shown; }));
        }
        const std::uint64_t id = splash->GetState().windowId;
        if (round % 2 == 0) {
            LSplashWindow::StopSplash(splash);
        } else {
            // Freed without a stop: the destructor stops it first.
            splash.reset();
        }
        EXPECT_FALSE(id != 0 && IsOnScreen(id));
    }
}

} // namespace
} // namespace ZEK::Testing
