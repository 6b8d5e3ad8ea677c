// The updater executable with its window on the program's own X server,
// against the simulated device, driven by real input through XTEST: an update
// from the first click to the image the device received, a close refused
// while the image is sent and accepted after, and a second start handing over
// to the running one. What the window shows is read from solid areas of its
// skin.
#include <gtest/gtest.h>

#include "Support/Gui/Pixels.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/XTestInput.h"
#include "Support/Gui/Xvfb.h"
#include "Support/UpdaterRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Xlib last: its macros (None, Bool, Status, True) break the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

ZEK_GUI_TEST_XVFB_ENVIRONMENT();

namespace {

namespace fs = std::filesystem;
namespace Gui = ZEK::Test;
using Clock = std::chrono::steady_clock;

// Bounds a fault (a window that never shows, a program that never ends);
// every wait returns as soon as its condition holds.
constexpr std::chrono::seconds kDeadline{60};

// Solid areas of the window (window coordinates), each a few pixels inside
// the area the skin paints in one colour.
struct Area {
    Gui::PixelRect rect;
    std::uint32_t rgb;
};
// The header right of its titles.
constexpr Area kHeader{{600, 6, 150, 50}, 0x1F3A5F};
constexpr Area kBackground{{6, 148, 5, 5}, 0xEEF1F5};
// The left ends of the buttons, clear of their captions.
constexpr Area kUpdateButton{{430, 592, 10, 22}, 0x1F6FD1};
constexpr Area kNextButton{{598, 390, 10, 22}, 0x1F6FD1};
constexpr Area kExitButton{{650, 592, 10, 22}, 0xE3E8EE};
constexpr Area kAbortButton{{598, 430, 10, 22}, 0xE3E8EE};
// The right end of the progress track (empty until the very end) and its
// left end, which the fill covers first.
constexpr Area kProgressTrack{{740, 504, 20, 12}, 0xDDE3EA};
constexpr Area kProgressFill{{34, 504, 3, 12}, 0x1F6FD1};
constexpr Area kProgressFillMiddle{{400, 504, 3, 12}, 0x1F6FD1};

using ZEK::Testing::ReadAll;
using ZEK::Testing::UpdaterRun;

class UpdaterGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFolder = fs::temp_directory_path() / ("updater-gui-" + std::to_string(::getpid()));
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        mImage = mFolder / "image.bin";
        mReceived = mFolder / "received.bin";
        ZEK::Testing::WriteTestImage(mImage);
        mX = std::make_unique<Gui::XConnection>();
        mInput = std::make_unique<Gui::XTestInput>(*mX);
    }
    void TearDown() override
    {
        mInput.reset();
        mX.reset();
        fs::remove_all(mFolder);
    }

    std::string FileOption() const { return "-ABSOLUTE_FIRMWARE_FILE_PATH=" + mImage.string(); }

    std::unique_ptr<UpdaterRun> Start(const std::string& name, const std::string& device)
    {
        return std::make_unique<UpdaterRun>(mFolder, name, device, std::vector<std::string>{FileOption()}, true);
    }

    // The largest viewable top-level window (the program keeps a small
    // helper window off the screen); 0 when there is none.
    Gui::XWindowId FindWindow()
    {
        Display* x = *mX;
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        Gui::XWindowId found = 0;
        int area = 0;
        if (XQueryTree(x, mX->Root(), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(x, children[i], &attributes) && attributes.map_state == IsViewable &&
                    attributes.width * attributes.height > area) {
                    found = children[i];
                    area = attributes.width * attributes.height;
                }
            }
        }
        if (children) {
            XFree(children);
        }
        return found;
    }

    bool Shows(const Area& area)
    {
        return mWindow && Gui::IsSolidColour(*mX, mWindow, area.rect, Gui::Rgb::FromHex(area.rgb));
    }

    // Polls until condition holds; false when the deadline passed or the
    // program ended meanwhile.
    template <class Condition>
    bool WaitUntil(UpdaterRun& run, Condition condition)
    {
        const auto deadline = Clock::now() + kDeadline;
        while (Clock::now() < deadline && run.Running()) {
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Waits for the window with its header and background painted.
    ::testing::AssertionResult WaitForWindow(UpdaterRun& run)
    {
        if (!run.Started()) {
            return ::testing::AssertionFailure() << "the program did not start";
        }
        const bool shown = WaitUntil(run, [&] {
            mWindow = FindWindow();
            // The errors of a window that goes away between the calls are
            // the test's own.
            Gui::XErrorTrap trap(*mX);
            return Shows(kHeader) && Shows(kBackground);
        });
        if (!shown) {
            return ::testing::AssertionFailure() << "no window; the program says:\n" << run.ErrorOutput();
        }
        return ::testing::AssertionSuccess();
    }

    void Click(const Area& area)
    {
        mInput->MoveTo(mWindow, area.rect.x + area.rect.width / 2, area.rect.y + area.rect.height / 2);
        mInput->Click();
        // Off the button again: under the pointer it shows its hover colour.
        mInput->MoveTo(mWindow, kBackground.rect.x, kBackground.rect.y);
    }

    // What the window manager sends when its close box is clicked.
    void SendDeleteWindow()
    {
        Display* x = *mX;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = mWindow;
        event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, mWindow, False, NoEventMask, &event);
        XSync(x, False);
    }

    // From the first click to the progress bar: the device is put into its
    // update mode by hand (the simulator's clock) and NEXT says it is.
    void StartUpdateThroughTheWindow(UpdaterRun& run, std::chrono::milliseconds switchAfter)
    {
        ASSERT_TRUE(WaitUntil(run, [&] { return Shows(kUpdateButton) && Shows(kExitButton); })) << run.ErrorOutput();
        // The device's clock starts after the process did: before this the
        // device is surely still in normal mode, as the person has not yet
        // switched it.
        ASSERT_LT(Clock::now(), run.StartTime() + switchAfter) << "the window came after the device switched";
        Click(kUpdateButton);
        ASSERT_TRUE(WaitUntil(run, [&] { return Shows(kNextButton) && Shows(kAbortButton); })) << run.ErrorOutput();
        EXPECT_FALSE(Shows(kUpdateButton));
        // The device switches once its clock, started with the process, has
        // run out. A click before that (the process may have started late)
        // finds it still in normal mode and leaves NEXT shown: it is clicked
        // again, a little later.
        ASSERT_TRUE(WaitUntil(run, [&] {
            if (Shows(kProgressTrack)) {
                return true;
            }
            if (Clock::now() >= run.StartTime() + switchAfter && Shows(kNextButton)) {
                Click(kNextButton);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            return false;
        })) << run.ErrorOutput();
    }

    // The received image equals the file, filled up to whole 16-byte blocks
    // with zeros.
    void ExpectDelivered() const
    {
        const std::vector<char> sent = ReadAll(mImage);
        std::vector<char> got = ReadAll(mReceived);
        ASSERT_EQ(got.size(), 1008u);
        for (std::size_t i = sent.size(); i < got.size(); ++i) {
            EXPECT_EQ(got[i], 0) << "fill byte " << i;
        }
        got.resize(sent.size());
        EXPECT_EQ(got, sent);
    }

    // Success as the window shows it: the progress bar and ABORT gone, EXIT
    // back; the device has written what it received.
    bool ShowsSuccess()
    {
        return !Shows(kProgressTrack) && !Shows(kAbortButton) && Shows(kExitButton) && !Shows(kUpdateButton) &&
               fs::exists(mReceived);
    }

    fs::path mFolder;
    fs::path mImage;
    fs::path mReceived;
    std::unique_ptr<Gui::XConnection> mX;
    std::unique_ptr<Gui::XTestInput> mInput;
    Gui::XWindowId mWindow = 0;
};

TEST_F(UpdaterGui, UpdatesTheDeviceThroughTheWindow)
{
    const auto switchAfter = std::chrono::milliseconds(5000);
    auto run = Start("first", "mode=normal;version=5.2;latency=10;switch-to-update-after=" +
                                  std::to_string(switchAfter.count()) + ";image-out=" + mReceived.string());
    ASSERT_TRUE(WaitForWindow(*run));
    StartUpdateThroughTheWindow(*run, switchAfter);
    if (HasFatalFailure()) {
        return;
    }
    EXPECT_TRUE(WaitUntil(*run, [&] { return Shows(kProgressFill); })) << run->ErrorOutput();
    ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsSuccess(); })) << run->ErrorOutput();

    SendDeleteWindow();
    EXPECT_EQ(run->WaitForExit(kDeadline), 0) << run->ErrorOutput();
    ExpectDelivered();
}

TEST_F(UpdaterGui, RefusesToCloseWhileTheImageIsSentAndClosesAfter)
{
    // About 70 replies of 80 ms each: the upload takes some five seconds.
    const auto switchAfter = std::chrono::milliseconds(5000);
    auto run = Start("first", "mode=normal;version=5.2;latency=80;switch-to-update-after=" +
                                  std::to_string(switchAfter.count()) + ";image-out=" + mReceived.string());
    ASSERT_TRUE(WaitForWindow(*run));
    StartUpdateThroughTheWindow(*run, switchAfter);
    if (HasFatalFailure()) {
        return;
    }
    // The window manager's close, then Alt+F4 on the focused window.
    SendDeleteWindow();
    mInput->Focus(mWindow);
    mInput->TapKey(XK_F4, Gui::kAlt);
    // Both reached the server while the upload had most of its time to go;
    // the program goes on and draws the fill growing past the middle.
    EXPECT_TRUE(Shows(kProgressTrack));
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kProgressFillMiddle); })) << run->ErrorOutput();

    ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsSuccess(); })) << run->ErrorOutput();
    // The refused close is not carried out later.
    EXPECT_TRUE(run->Running());
    SendDeleteWindow();
    EXPECT_EQ(run->WaitForExit(kDeadline), 0) << run->ErrorOutput();
    ExpectDelivered();
}

TEST_F(UpdaterGui, ASecondStartHandsOverToTheRunningWindow)
{
    auto first = Start("first", "mode=normal;version=5.2");
    ASSERT_TRUE(WaitForWindow(*first));
    ASSERT_TRUE(WaitUntil(*first, [&] { return Shows(kUpdateButton); })) << first->ErrorOutput();

    auto second = Start("second", "mode=normal;version=5.2");
    EXPECT_EQ(second->WaitForExit(std::chrono::seconds(20)), 0) << second->ErrorOutput();
    EXPECT_TRUE(first->Running());
    // The first one still answers: it closes when asked.
    EXPECT_TRUE(Shows(kHeader));
    SendDeleteWindow();
    EXPECT_EQ(first->WaitForExit(kDeadline), 0) << first->ErrorOutput();
}

} // namespace
