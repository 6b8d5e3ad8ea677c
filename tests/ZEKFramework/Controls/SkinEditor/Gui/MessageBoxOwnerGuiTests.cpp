// A box the editor shows, for real under a window manager (openbox on the
// program's own X server): it belongs to the window that was active when it
// was asked for, the application editor here rather than the first window;
// a click on that window leaves the box above it; and the window keeps
// painting while the box is open. The box runs the window's modal loop on
// this thread, so the person is a thread of the test's own with its own
// connection.

#include "AppEditDlgGuiTest.h"

#include "Platform/Window/MessageBox.h"
#include "Support/Eventually.h"
#include "Support/Gui/ManagedWindow.h"
#include "Support/Gui/Pixels.h"
#include "Support/Gui/WindowManager.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/XTestInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include <X11/keysym.h>

namespace ZEK::Testing {
namespace {

namespace Gui = ZEK::Test;

constexpr const char* kCaption = "Export Error";
// The background of the library's box.
constexpr std::uint32_t kBoxBackground = 0x383635;

// The window of the root window that holds window (its frame).
Gui::XWindowId TopLevelOf(Gui::XConnection& x, Gui::XWindowId window)
{
    for (;;) {
        const Gui::XWindowId parent = Gui::ParentWindow(x, window);
        if (parent == 0 || parent == x.Root()) {
            return window;
        }
        window = parent;
    }
}

// Whether upper lies above lower among the root window's children.
bool IsAbove(Gui::XConnection& x, Gui::XWindowId upper, Gui::XWindowId lower)
{
    // From the bottom to the top.
    const std::vector<Gui::XWindowId> children = Gui::ChildWindows(x, x.Root());
    const auto up = std::find(children.begin(), children.end(), TopLevelOf(x, upper));
    const auto low = std::find(children.begin(), children.end(), TopLevelOf(x, lower));
    return up != children.end() && low != children.end() && up > low;
}

bool Overlap(const Gui::PixelRect& a, const Gui::PixelRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Whether every pixel of rect on the screen is as in image.
bool ShowsImage(Gui::XConnection& x, const Gui::PixelRect& rect, const Gui::PixelImage& image)
{
    const std::optional<Gui::PixelImage> now = Gui::PixelImage::Read(x, x.Root(), rect);
    if (!now) {
        return false;
    }
    for (int row = 0; row < rect.height; ++row) {
        for (int column = 0; column < rect.width; ++column) {
            if (!(now->At(column, row) == image.At(column, row))) {
                return false;
            }
        }
    }
    return true;
}

using MessageBoxOwnerGuiTest = AppEditDlgGuiTest;

TEST_F(MessageBoxOwnerGuiTest, ABoxStaysAboveTheWindowThatRaisedItAndThatWindowKeepsPainting)
{
    Gui::WindowManager manager;
    ASSERT_EQ(manager.Start(), "");
    // The boxes are the real ones.
    Platform::Window::SetMessageBoxPresenter(nullptr);
    ShowMainWindow(400, 300);
    OpenEditor();
    const Gui::XWindowId main = app->GetMainWindow()->GetSystemWindowId();
    const Gui::XWindowId owner = WindowOf(*editor)->GetSystemWindowId();
    ASSERT_TRUE(RunUntil([&] { return WindowOf(*editor)->IsActive(); }));

    std::atomic<bool> closed{false};
    std::thread person([&] {
        Gui::XConnection x;
        Gui::XTestInput input(x);
        // The box may go between a look-up and a request about it.
        const Gui::XErrorTrap trap(x);
        Gui::XWindowId box = 0;
        if (!Gui::Eventually([&] { return (box = Gui::FindViewableWindowNamed(x, kCaption)) != 0; })) {
            ADD_FAILURE() << "no box came";
            return;
        }
        const Gui::PixelRect boxArea = Gui::ClientArea(x, box);
        const Gui::PixelRect boxInside{boxArea.x + 2, boxArea.y + 2, 6, 6};
        EXPECT_TRUE(Gui::Eventually([&] {
            return static_cast<bool>(Gui::IsSolidColour(x, x.Root(), boxInside, Gui::Rgb::FromHex(kBoxBackground)));
        }));
        // It belongs to the editor that was active, not to the first window.
        const auto transient = Gui::ReadProperty(x, box, "WM_TRANSIENT_FOR");
        EXPECT_TRUE(transient && !transient->values.empty() && transient->values.front() == owner);

        // A click on the editor, away from the box: the box stays above it.
        const Gui::PixelRect editorArea = Gui::ClientArea(x, owner);
        const Gui::PixelRect clicked{editorArea.x + 8, editorArea.y + editorArea.height - 8, 1, 1};
        EXPECT_FALSE(Overlap(clicked, Gui::FrameArea(x, box)));
        input.MoveTo(clicked.x, clicked.y);
        input.Click();
        EXPECT_TRUE(Gui::WaitUntilSettled(owner)) << "the editor does not answer";
        EXPECT_TRUE(IsAbove(x, box, owner));
        EXPECT_TRUE(Gui::IsSolidColour(x, x.Root(), boxInside, Gui::Rgb::FromHex(kBoxBackground)));

        // A stretch of the editor uncovered again is painted again.
        const Gui::PixelRect stretch{editorArea.x + 20, editorArea.y + editorArea.height - 60, 60, 30};
        EXPECT_FALSE(Overlap(stretch, Gui::FrameArea(x, box)));
        const std::optional<Gui::PixelImage> before = Gui::PixelImage::Read(x, x.Root(), stretch);
        if (!before) {
            ADD_FAILURE() << "the editor cannot be read";
        } else {
            const Gui::XWindowId cover = Gui::MapCoverWindow(x, stretch, 0xFF00FF);
            EXPECT_TRUE(Gui::Eventually([&] {
                return static_cast<bool>(Gui::IsSolidColour(x, x.Root(), stretch, Gui::Rgb::FromHex(0xFF00FF)));
            }));
            Gui::DestroyWindow(x, cover);
            EXPECT_TRUE(Gui::Eventually([&] { return ShowsImage(x, stretch, *before); }))
                << "the editor was not painted again";
        }

        // Return closes the box.
        Gui::Eventually([&] {
            input.Focus(box);
            input.TapKey(XK_Return);
            Gui::Sync(x);
            const auto retry = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
            while (!closed && std::chrono::steady_clock::now() < retry) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return closed.load();
        });
    });
    EXPECT_EQ(app->ShowMessageBox(WString(u"The skin files could not be written."), WString(kCaption), 0x10),
              LApplicationBaseCore::kMessageBoxOk);
    closed = true;
    person.join();
    EXPECT_NE(owner, main);
}

} // namespace
} // namespace ZEK::Testing
