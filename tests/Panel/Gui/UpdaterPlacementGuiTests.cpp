// Where the updater's window lies under a window manager that decorates it
// (openbox on the test's own X server, started by each test; twm, which says
// nothing of its frames, where named): on a first start, with no settings
// yet, the whole window, title bar included, lies in the work area (below a
// desktop's panel too) at the skin's place, its top-left corner; a place the
// window was moved to comes back exactly in the next run, and in every run
// after. (The program's Xvfb is registered by UpdaterGuiTests.cpp.)
#include <gtest/gtest.h>

#include "Support/Eventually.h"
#include "Support/Gui/ManagedWindow.h"
#include "Support/Gui/Pixels.h"
#include "Support/Gui/WindowManager.h"
#include "Support/Gui/XConnection.h"
#include "Support/UpdaterRun.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

// Xlib last: its macros (None, Bool, Status, True) break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace ZEK::Testing {
namespace {

namespace fs = std::filesystem;
namespace Gui = ZEK::Test;

constexpr std::chrono::seconds kDeadline{60};
// The window's size (the skin's main control) and the header's colour, which
// tells the window painted.
constexpr int kWidth = 800;
constexpr int kHeight = 630;
constexpr Gui::PixelRect kHeader{600, 6, 150, 50};
constexpr std::uint32_t kHeaderColour = 0x1F3A5F;

class UpdaterPlacementGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFolder = fs::temp_directory_path() / ("updater-placement-gui-" + std::to_string(::getpid()));
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        mX = std::make_unique<Gui::XConnection>();
        ASSERT_EQ(mManager.Start(), "");
    }
    void TearDown() override
    {
        mManager.Stop();
        mX.reset();
        fs::remove_all(mFolder);
    }

    // A run against a device in its normal mode, with the settings folder
    // of the test's folder (empty until a run has ended).
    std::unique_ptr<UpdaterRun> Start(const std::string& name)
    {
        return std::make_unique<UpdaterRun>(mFolder, name, "mode=normal;version=5.2", std::vector<std::string>{}, true);
    }

    // Waits for the run's window, framed and painted, and until the program
    // and the window manager have done every move asked for meanwhile.
    ::testing::AssertionResult WaitForSettledWindow(UpdaterRun& run)
    {
        const bool shown = run.WaitFor(
            [&] {
                Gui::XErrorTrap trap(*mX);
                mWindow = FindClient(run.Pid());
                return mWindow != 0 && Gui::IsSolidColour(*mX, mWindow, kHeader, Gui::Rgb::FromHex(kHeaderColour));
            },
            kDeadline);
        if (!shown) {
            return ::testing::AssertionFailure() << "no window; the program says:\n" << run.ErrorOutput();
        }
        if (!Gui::WaitUntilSettled(mWindow)) {
            return ::testing::AssertionFailure() << "the program or the window manager did not answer";
        }
        return ::testing::AssertionSuccess();
    }

    // The viewable client window of the process (the one the window
    // manager framed: it carries WM_STATE) of the main window's size; 0 for
    // none.
    Gui::XWindowId FindClient(pid_t pid)
    {
        Display* x = *mX;
        return Gui::FindWindowBelow(x, mX->Root(), [&](Gui::XWindowId candidate) {
            const auto owner = Gui::ReadProperty(x, candidate, "_NET_WM_PID");
            XWindowAttributes attributes{};
            return owner && !owner->values.empty() && static_cast<pid_t>(owner->values.front()) == pid &&
                   Gui::ReadProperty(x, candidate, "WM_STATE").has_value() &&
                   XGetWindowAttributes(x, candidate, &attributes) && attributes.map_state == IsViewable &&
                   attributes.width == kWidth && attributes.height == kHeight;
        });
    }

    // Shows a panel of height pixels along the top of the screen as a
    // desktop's panel is: a dock window that reserves its strip of the
    // screen, which the window manager then leaves out of its work area.
    ::Window ShowPanelAlongTheTop(int height)
    {
        Display* x = *mX;
        const int width = DisplayWidth(x, DefaultScreen(x));
        const ::Window panel = XCreateSimpleWindow(x, mX->Root(), 0, 0, static_cast<unsigned>(width),
                                                   static_cast<unsigned>(height), 0, 0, 0);
        const Atom dock = XInternAtom(x, "_NET_WM_WINDOW_TYPE_DOCK", False);
        XChangeProperty(x, panel, XInternAtom(x, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&dock), 1);
        // Left, right, top, bottom, then the start and end of each strip.
        const long strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, width - 1, 0, 0};
        XChangeProperty(x, panel, XInternAtom(x, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(strut), 12);
        XMapWindow(x, panel);
        XSync(x, False);
        return panel;
    }

    // Waits until the work area begins at top.
    bool WaitForWorkAreaTop(int top)
    {
        return Gui::Eventually([&] { return Gui::WorkArea(*mX).y == top; });
    }

    void CloseAndExpectExit(UpdaterRun& run)
    {
        Gui::SendWindowManagerProtocol(*mX, mWindow, "WM_DELETE_WINDOW");
        XSync(*mX, False);
        EXPECT_EQ(run.WaitForExit(kDeadline), 0) << run.ErrorOutput();
    }

    fs::path mFolder;
    std::unique_ptr<Gui::XConnection> mX;
    Gui::WindowManager mManager;
    Gui::XWindowId mWindow = 0;
};

TEST_F(UpdaterPlacementGui, AFirstStartShowsTheWholeWindowAtTheWorkAreasCorner)
{
    // Without a panel, and with one along the top of the screen that the
    // window manager keeps out of its work area.
    for (const int panel : {0, 32}) {
        SCOPED_TRACE(panel);
        fs::remove_all(mFolder / "config");
        const ::Window dock = panel > 0 ? ShowPanelAlongTheTop(panel) : 0;
        ASSERT_TRUE(WaitForWorkAreaTop(panel)) << Gui::WorkArea(*mX);
        const Gui::PixelRect work = Gui::WorkArea(*mX);
        auto run = Start("first");
        ASSERT_TRUE(WaitForSettledWindow(*run));
        const Gui::PixelRect frame = Gui::FrameArea(*mX, mWindow);
        const Gui::PixelRect client = Gui::ClientArea(*mX, mWindow);
        // The window manager drew a title bar above the client area.
        ASSERT_GT(client.y - frame.y, 0) << frame;
        // The title bar is on the screen, the frame's corner at the skin's
        // (0, 0) of the work area.
        EXPECT_TRUE(Gui::LiesInside(frame, work)) << frame << " in " << work;
        EXPECT_EQ(frame.x, work.x) << frame;
        EXPECT_EQ(frame.y, work.y) << frame;
        CloseAndExpectExit(*run);
        if (dock != 0) {
            XDestroyWindow(*mX, dock);
            XSync(*mX, False);
        }
    }
}

TEST_F(UpdaterPlacementGui, APlaceTheWindowWasMovedToComesBackExactly)
{
    // Where the frame's corner is moved to (NorthWest gravity: a move of the
    // client window places the frame): inside the screen, and against the
    // top, where the title bar touches the screen's edge.
    const struct {
        const char* name;
        int x;
        int y;
    } cases[] = {{"inside", 137, 71}, {"against the top", 100, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(mFolder / "config");
        auto first = Start("first");
        ASSERT_TRUE(WaitForSettledWindow(*first));
        const Gui::PixelRect before = Gui::ClientArea(*mX, mWindow);
        XMoveWindow(*mX, mWindow, c.x, c.y);
        XSync(*mX, False);
        ASSERT_TRUE(first->WaitFor([&] { return Gui::ClientArea(*mX, mWindow) != before; }, kDeadline))
            << first->ErrorOutput();
        ASSERT_TRUE(Gui::WaitUntilSettled(mWindow));
        const Gui::PixelRect moved = Gui::ClientArea(*mX, mWindow);
        CloseAndExpectExit(*first);

        auto second = Start("second");
        ASSERT_TRUE(WaitForSettledWindow(*second));
        EXPECT_EQ(Gui::ClientArea(*mX, mWindow), moved);
        EXPECT_TRUE(Gui::LiesInside(Gui::FrameArea(*mX, mWindow), Gui::WorkArea(*mX)));
        CloseAndExpectExit(*second);
    }
}

TEST_F(UpdaterPlacementGui, EveryStartPutsTheWindowWhereTheLastLeftItUnderEachWindowManager)
{
    // twm says nothing of its frame: the place stored and the place asked
    // for must still be the same point of the same thing.
    const struct {
        const char* name;
        Gui::WindowManagerKind kind;
    } managers[] = {{"openbox", Gui::WindowManagerKind::kOpenbox}, {"twm", Gui::WindowManagerKind::kTwm}};
    for (const auto& manager : managers) {
        SCOPED_TRACE(manager.name);
        mManager.Stop();
        ASSERT_EQ(mManager.Start(manager.kind), "");
        // From the first start's place, and from a place the window was
        // moved to.
        for (const bool moved : {false, true}) {
            SCOPED_TRACE(moved ? "moved" : "first place");
            fs::remove_all(mFolder / "config");
            std::optional<Gui::PixelRect> place;
            for (int start = 1; start <= 5; ++start) {
                SCOPED_TRACE(start);
                auto run = Start("run" + std::to_string(start));
                ASSERT_TRUE(WaitForSettledWindow(*run));
                // The frame, title bar included, comes to lie on the screen:
                // under twm the program learns the frame only once it is
                // mapped, and moves the window then, which can reach the
                // window manager after it answered the settling question.
                EXPECT_TRUE(run->WaitFor(
                    [&] { return Gui::LiesInside(Gui::FrameArea(*mX, mWindow), Gui::WorkArea(*mX)); }, kDeadline))
                    << Gui::FrameArea(*mX, mWindow);
                ASSERT_TRUE(Gui::WaitUntilSettled(mWindow));
                const Gui::PixelRect client = Gui::ClientArea(*mX, mWindow);
                if (place) {
                    EXPECT_EQ(client, *place);
                } else if (moved) {
                    XMoveWindow(*mX, mWindow, client.x + 137, client.y + 71);
                    XSync(*mX, False);
                    ASSERT_TRUE(run->WaitFor([&] { return Gui::ClientArea(*mX, mWindow) != client; }, kDeadline))
                        << run->ErrorOutput();
                    ASSERT_TRUE(Gui::WaitUntilSettled(mWindow));
                }
                place = Gui::ClientArea(*mX, mWindow);
                CloseAndExpectExit(*run);
            }
        }
    }
}

} // namespace
} // namespace ZEK::Testing
