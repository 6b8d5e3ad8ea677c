// The updater executable under a long run of random input made from a seed:
// its window on the program's own X server with a window manager (openbox),
// the simulated device switched into its boot loader and restarted by the
// run, so that uploads start, fail and finish on the way. Every action is
// followed by a _NET_WM_PING that the window must answer; a program that
// ends is checked (exit code 0, no sanitizer report) and started again with
// the same settings folder. After the input the window must still repaint an
// area uncovered and close cleanly.
//
// The seed is printed first and named by every failure; the variable
// UPDATER_RANDOM_INPUT_SEED replays a run's actions.
#include <gtest/gtest.h>

#include "Panel/RandomInput/RandomActions.h"
#include "Support/DeviceStep.h"
#include "Support/Gui/Pixels.h"
#include "Support/Gui/WindowManager.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/XTestInput.h"
#include "Support/Gui/Xvfb.h"
#include "Support/ScriptedProgram.h"
#include "Support/UpdaterRun.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

// Xlib last: its macros (None, Bool, Status, True) break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

ZEK_GUI_TEST_XVFB_ENVIRONMENT();

namespace {

namespace fs = std::filesystem;
namespace Gui = ZEK::Test;
using ZEK::Testing::RandomAction;
using ZEK::Testing::UpdaterRun;
using Clock = std::chrono::steady_clock;
using Kind = RandomAction::Kind;

// About a minute of input on a quiet machine, each action paced by the
// window's answer to a ping.
constexpr int kActionCount = 2000;
constexpr const char* kSeedVariable = "UPDATER_RANDOM_INPUT_SEED";
// Bounds a fault (a window that never shows or never answers, a program that
// never ends); every wait returns as soon as its condition holds.
constexpr std::chrono::seconds kDeadline{60};
// The image sent: 500 blocks of 16 bytes, long enough for input to reach the
// window while it is sent.
constexpr int kImageBlocks = 500;
// What the run's cover is painted with: a colour the skin never uses.
constexpr std::uint32_t kCoverColour = 0xFF00FF;
// The markers of a sanitizer's report on standard error.
constexpr const char* kSanitizerReports[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                             "runtime error:", "WARNING: AddressSanitizer", "ThreadSanitizer"};

std::uint64_t ChooseSeed()
{
    if (const char* given = std::getenv(kSeedVariable); given && *given) {
        return std::strtoull(given, nullptr, 10);
    }
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) | device();
}

// "" when a program's standard error holds no sanitizer report, else the report.
std::string SanitizerReport(const std::string& errors)
{
    for (const char* marker : kSanitizerReports) {
        if (const std::size_t at = errors.find(marker); at != std::string::npos) {
            return errors.substr(at >= 2000 ? at - 2000 : 0);
        }
    }
    return {};
}

// The last part of a long text, for a failure message.
std::string Tail(const std::string& text)
{
    constexpr std::size_t kKept = 20000;
    return text.size() > kKept ? "..." + text.substr(text.size() - kKept) : text;
}

class RandomInputRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFolder = fs::temp_directory_path() / ("updater-random-input-" + std::to_string(::getpid()));
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        mImage = mFolder / "image.bin";
        mSwitched = ZEK::Testing::DeviceStep("switch-to-update-on", mFolder / "switch");
        mRestarted = ZEK::Testing::DeviceStep("restart-after-finish-on", mFolder / "restart");
        {
            std::ofstream image(mImage, std::ios::binary);
            for (int i = 0; i < kImageBlocks * 16; ++i) {
                image.put(static_cast<char>((i * 13 + 5) & 0xFF));
            }
        }
        MakeDialogAndOpener();
        ASSERT_EQ(mWindowManager.Start(), "");
        mX = std::make_unique<Gui::XConnection>();
        mInput = std::make_unique<Gui::XTestInput>(*mX);
        Display* x = *mX;
        mProtocols = XInternAtom(x, "WM_PROTOCOLS", False);
        mPing = XInternAtom(x, "_NET_WM_PING", False);
        // The window's answers to pings go to the root window.
        XSelectInput(x, mX->Root(), SubstructureNotifyMask);
        MakeShield();
        XSync(x, False);
    }
    void TearDown() override
    {
        mRun.reset();
        mInput.reset();
        mX.reset();
        mWindowManager.Stop();
        fs::remove_all(mFolder);
    }

    // zenity answers the file dialog in turn with the image, a cancel, and
    // the image after a while (the dialog stays open while input goes on);
    // xdg-open opens nothing.
    void MakeDialogAndOpener()
    {
        const std::string counter = (mFolder / "dialogs").string();
        mPath = ZEK::Testing::InstallScriptedProgram(mFolder / "bin", "zenity",
                                                     "n=$(cat '" + counter +
                                                         "' 2>/dev/null || echo 0)\n"
                                                         "echo $((n + 1)) > '" +
                                                         counter +
                                                         "'\n"
                                                         "case $((n % 3)) in\n"
                                                         "1) exit 1 ;;\n"
                                                         "2) sleep 2 ;;\n"
                                                         "esac\n"
                                                         "printf '%s\\n' '" +
                                                         mImage.string() + "'\n");
        ZEK::Testing::InstallScriptedProgram(mFolder / "bin", "xdg-open", "exit 0\n");
    }

    // A window of ours below every other that takes the clicks that miss
    // the program's windows: on the bare root window they would open the
    // window manager's menus or switch its desktops.
    void MakeShield()
    {
        Display* x = *mX;
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.event_mask = ButtonPressMask | ButtonReleaseMask;
        attributes.do_not_propagate_mask = ButtonPressMask | ButtonReleaseMask;
        const Window shield =
            XCreateWindow(x, mX->Root(), 0, 0, static_cast<unsigned>(DisplayWidth(x, 0)),
                          static_cast<unsigned>(DisplayHeight(x, 0)), 0, CopyFromParent, InputOnly, CopyFromParent,
                          CWOverrideRedirect | CWEventMask | CWDontPropagate, &attributes);
        XMapWindow(x, shield);
        XLowerWindow(x, shield);
    }

    std::string DeviceSettings(int start) const
    {
        std::string settings = "mode=normal;version=5.2;latency=2;" + mSwitched.Setting() + ";" + mRestarted.Setting() +
                               ";image-out=" + (mFolder / "received.bin").string();
        const std::string fault = ZEK::Testing::MakeDeviceFault(mSeed, start, kImageBlocks);
        return fault.empty() ? settings : settings + ";" + fault;
    }

    // Starts the program (again) and waits for its window.
    ::testing::AssertionResult Start()
    {
        const int start = mStarts++;
        mRun = std::make_unique<UpdaterRun>(mFolder, "run-" + std::to_string(start), DeviceSettings(start),
                                            std::vector<std::string>{"-ABSOLUTE_FIRMWARE_FILE_PATH=" + mImage.string()},
                                            true, mPath);
        mClient = 0;
        if (!mRun->Started()) {
            return ::testing::AssertionFailure() << "the program did not start";
        }
        const auto deadline = Clock::now() + kDeadline;
        while (!(mClient = FindClient()) && mRun->Running() && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!mClient) {
            return ::testing::AssertionFailure() << "start " << start << " showed no window; the program says:\n"
                                                 << Tail(mRun->ErrorOutput());
        }
        return ::testing::AssertionSuccess();
    }

    // The program's main window: managed by the window manager, shown, and
    // marked with the program's process id. 0 when there is none.
    Gui::XWindowId FindClient()
    {
        Display* x = *mX;
        const Gui::XErrorTrap trap(x);
        const unsigned long pid = static_cast<unsigned long>(mRun->Pid());
        return Gui::FindWindowBelow(x, mX->Root(), [&](Gui::XWindowId window) {
            const auto owner = Gui::ReadProperty(x, window, "_NET_WM_PID");
            XWindowAttributes attributes{};
            return owner && owner->values.size() == 1 && owner->values[0] == pid &&
                   Gui::ReadProperty(x, window, "WM_STATE") && XGetWindowAttributes(x, window, &attributes) &&
                   attributes.map_state == IsViewable;
        });
    }

    // The part of the client area on the screen, in root coordinates; empty
    // when the window is gone.
    std::optional<Gui::PixelRect> ClientOnScreen()
    {
        Display* x = *mX;
        Gui::XErrorTrap trap(x);
        XWindowAttributes attributes{};
        int left = 0;
        int top = 0;
        Window child = 0;
        if (!XGetWindowAttributes(x, mClient, &attributes) ||
            !XTranslateCoordinates(x, mClient, mX->Root(), 0, 0, &left, &top, &child) || trap.Sync() != 0) {
            return std::nullopt;
        }
        const int right = std::min(left + attributes.width, DisplayWidth(x, 0));
        const int bottom = std::min(top + attributes.height, DisplayHeight(x, 0));
        left = std::max(left, 0);
        top = std::max(top, 0);
        if (right <= left || bottom <= top) {
            return std::nullopt;
        }
        return Gui::PixelRect{left, top, right - left, bottom - top};
    }

    void MovePointer(const Gui::PixelRect& area, double fx, double fy)
    {
        Display* x = *mX;
        const int px = area.x + static_cast<int>(fx * area.width);
        const int py = area.y + static_cast<int>(fy * area.height);
        mInput->MoveTo(std::clamp(px, 0, DisplayWidth(x, 0) - 1), std::clamp(py, 0, DisplayHeight(x, 0) - 1));
    }

    static unsigned long ModifierKey(RandomAction::Modifier modifier)
    {
        switch (modifier) {
        case RandomAction::Modifier::Shift:
            return XK_Shift_L;
        case RandomAction::Modifier::Control:
            return XK_Control_L;
        case RandomAction::Modifier::Alt:
            return XK_Alt_L;
        case RandomAction::Modifier::Plain:
            break;
        }
        return 0;
    }

    // Asks the window manager to toggle the window's maximized state.
    void ToggleMaximized()
    {
        Display* x = *mX;
        Gui::RequestMaximized(x, mClient, 2, 1);
    }

    // Carries out one action on the program's window (a step of the device
    // on the device).
    void Perform(const RandomAction& action)
    {
        Display* x = *mX;
        // The program may end or replace its windows at any moment: errors
        // about windows that are gone are expected.
        const Gui::XErrorTrap trap(x);
        if (action.kind == Kind::SwitchDevice) {
            mSwitched.Take();
            return;
        }
        if (action.kind == Kind::RestartDevice) {
            mRestarted.Take();
            return;
        }
        const std::optional<Gui::PixelRect> area = ClientOnScreen();
        if (!area) {
            return;
        }
        const unsigned long modifier = ModifierKey(action.modifier);
        switch (action.kind) {
        case Kind::Click:
        case Kind::DoubleClick:
        case Kind::Drag:
            MovePointer(*area, action.x, action.y);
            if (modifier) {
                mInput->PressKey(modifier);
            }
            if (action.kind == Kind::Drag) {
                mInput->Press(1);
                for (int step = 1; step <= action.steps; ++step) {
                    const double t = static_cast<double>(step) / action.steps;
                    MovePointer(*area, action.x + (action.toX - action.x) * t, action.y + (action.toY - action.y) * t);
                }
                mInput->Release(1);
            } else {
                mInput->Click(action.button);
                if (action.kind == Kind::DoubleClick) {
                    mInput->Click(action.button);
                }
            }
            if (modifier) {
                mInput->ReleaseKey(modifier);
            }
            break;
        case Kind::Wheel:
            MovePointer(*area, action.x, action.y);
            mInput->Scroll(static_cast<Gui::Wheel>(action.button), action.steps);
            break;
        case Kind::Key:
            if (modifier) {
                mInput->PressKey(modifier);
            }
            mInput->TapKey(action.key);
            if (modifier) {
                mInput->ReleaseKey(modifier);
            }
            break;
        case Kind::Text:
            for (const char c : action.text) {
                const bool capital = c >= 'A' && c <= 'Z';
                mInput->TapKey(static_cast<unsigned long>(capital ? c - 'A' + 'a' : c),
                               capital ? Gui::kShift : Gui::kNoModifier);
            }
            break;
        case Kind::Close:
            Gui::SendWindowManagerProtocol(x, mClient, "WM_DELETE_WINDOW");
            break;
        case Kind::Resize:
            XMoveResizeWindow(x, mClient, action.left, action.top, static_cast<unsigned>(action.width),
                              static_cast<unsigned>(action.height));
            break;
        case Kind::Maximize:
            ToggleMaximized();
            break;
        case Kind::Update:
            // The second page shows once the first click is taken; a
            // silent window is reported by the ping after the action.
            MovePointer(*area, action.x, action.y);
            mInput->Click(1);
            Ping(kDeadline);
            mSwitched.Take();
            MovePointer(*area, action.toX, action.toY);
            mInput->Click(1);
            break;
        case Kind::SwitchDevice:
        case Kind::RestartDevice:
            break;
        }
        XSync(x, False);
    }

    enum class Answer { Answered, Ended, Silent };

    // Pings the window and waits up to deadline for its answer (which the
    // program's event loop gives once it has taken every event before).
    Answer Ping(std::chrono::milliseconds deadline)
    {
        Display* x = *mX;
        const long stamp = ++mPings;
        {
            const Gui::XErrorTrap trap(x);
            Gui::SendWindowManagerProtocol(*mX, mClient, "_NET_WM_PING", stamp);
        }
        const auto end = Clock::now() + deadline;
        while (Clock::now() < end) {
            if (!mRun->Running()) {
                return Answer::Ended;
            }
            XEvent event{};
            if (Gui::NextEventWhere(
                    x, event,
                    [&](const XEvent& e) {
                        return e.type == ClientMessage && e.xclient.message_type == mProtocols &&
                               static_cast<Atom>(e.xclient.data.l[0]) == mPing && e.xclient.data.l[1] == stamp;
                    },
                    std::chrono::milliseconds(100))) {
                return Answer::Answered;
            }
        }
        return mRun->Running() ? Answer::Silent : Answer::Ended;
    }

    // Covers the window with a window of ours, takes the cover away and
    // waits up to deadline until the program has painted all of the area
    // again.
    bool RepaintsWhenUncovered(std::chrono::milliseconds deadline)
    {
        Display* x = *mX;
        const std::optional<Gui::PixelRect> area = ClientOnScreen();
        if (!area) {
            return false;
        }
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = kCoverColour;
        const Window cover = XCreateWindow(x, mX->Root(), area->x, area->y, static_cast<unsigned>(area->width),
                                           static_cast<unsigned>(area->height), 0, CopyFromParent, InputOutput,
                                           CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(x, cover);
        XSync(x, False);
        const Gui::Rgb coverColour = Gui::Rgb::FromHex(kCoverColour);
        const auto covered = [&] {
            const auto image = Gui::PixelImage::Read(x, mX->Root(), *area);
            int count = 0;
            for (int py = 0; image && py < image->Height(); ++py) {
                for (int px = 0; px < image->Width(); ++px) {
                    count += image->At(px, py) == coverColour;
                }
            }
            return count;
        };
        const auto end = Clock::now() + deadline;
        // The cover is drawn by the server itself.
        while (covered() < area->width * area->height && Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        XDestroyWindow(x, cover);
        XSync(x, False);
        while (Clock::now() < end) {
            if (covered() == 0) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // An end of the program as it should be: exit code 0 and no sanitizer
    // report.
    ::testing::AssertionResult EndedCleanly(int code)
    {
        const std::string errors = mRun->ErrorOutput();
        if (const std::string report = SanitizerReport(errors); !report.empty()) {
            return ::testing::AssertionFailure() << "a sanitizer reported:\n" << Tail(report);
        }
        if (code != 0) {
            return ::testing::AssertionFailure()
                   << "the program ended with " << code << " (-1: by a signal); it says:\n"
                   << Tail(errors);
        }
        return ::testing::AssertionSuccess();
    }

    // The actions that led to a failure.
    std::string Recent() const
    {
        std::string text = "the last actions:";
        for (const std::string& line : mRecent) {
            text += "\n  " + line;
        }
        return text;
    }

    fs::path mFolder;
    fs::path mImage;
    std::string mPath;
    std::uint64_t mSeed = 0;
    Gui::WindowManager mWindowManager;
    std::unique_ptr<Gui::XConnection> mX;
    std::unique_ptr<Gui::XTestInput> mInput;
    Atom mProtocols = 0;
    Atom mPing = 0;
    long mPings = 0;
    // The person's steps of the device, made in the run's folder.
    ZEK::Testing::DeviceStep mSwitched{"switch-to-update-on", {}};
    ZEK::Testing::DeviceStep mRestarted{"restart-after-finish-on", {}};
    std::unique_ptr<UpdaterRun> mRun;
    int mStarts = 0;
    Gui::XWindowId mClient = 0;
    std::deque<std::string> mRecent;
};

TEST_F(RandomInputRun, TheWindowLivesThroughASeededRunOfRandomInput)
{
    mSeed = ChooseSeed();
    std::printf("Random input from seed %llu: replay with %s=%llu\n", static_cast<unsigned long long>(mSeed),
                kSeedVariable, static_cast<unsigned long long>(mSeed));
    std::fflush(stdout);
    SCOPED_TRACE(std::string("seed ") + std::to_string(mSeed) + " (replay with " + kSeedVariable + "=" +
                 std::to_string(mSeed) + ")");
    const std::vector<RandomAction> actions = ZEK::Testing::MakeRandomActions(mSeed, kActionCount);
    ASSERT_TRUE(Start());

    int uploads = 0;
    const fs::path received = mFolder / "received.bin";
    for (int i = 0; i < kActionCount; ++i) {
        const RandomAction& action = actions[static_cast<std::size_t>(i)];
        mRecent.push_back(std::to_string(i) + ": " + ZEK::Testing::Describe(action));
        if (mRecent.size() > 12) {
            mRecent.pop_front();
        }
        if (!mRun->Running()) {
            // Ended by an exit the input asked for: the same again.
            ASSERT_TRUE(EndedCleanly(mRun->WaitForExit(kDeadline))) << Recent();
            ASSERT_TRUE(Start()) << Recent();
        }
        if (fs::exists(received)) {
            ++uploads;
            fs::remove(received);
        }
        Perform(action);
        if (action.kind == Kind::SwitchDevice || action.kind == Kind::RestartDevice) {
            continue;
        }
        ASSERT_NE(Ping(kDeadline), Answer::Silent)
            << "the window did not answer a ping within " << kDeadline.count() << " s\n"
            << Recent() << "\nthe program says:\n"
            << Tail(mRun->ErrorOutput());
    }
    std::printf("%d starts of the program, %d uploads finished\n", mStarts, uploads);

    // The last input may have left a menu or a button pressed: Escape, then
    // the window must answer and paint. An exit the last actions asked for
    // may still be under way: the program is then started again.
    Answer answer = Answer::Ended;
    for (int start = 0; start < 3 && answer == Answer::Ended; ++start) {
        if (!mRun->Running()) {
            ASSERT_TRUE(EndedCleanly(mRun->WaitForExit(kDeadline))) << Recent();
            ASSERT_TRUE(Start());
        }
        mInput->TapKey(XK_Escape);
        answer = Ping(kDeadline);
    }
    ASSERT_EQ(answer, Answer::Answered) << Recent() << "\n" << Tail(mRun->ErrorOutput());
    EXPECT_TRUE(RepaintsWhenUncovered(kDeadline)) << Recent() << "\n" << Tail(mRun->ErrorOutput());

    // Closed as the window manager closes it; a close is refused while an
    // image is sent, so it is asked again until the program ends.
    const auto end = Clock::now() + 2 * kDeadline;
    while (mRun->Running() && Clock::now() < end) {
        {
            const Gui::XErrorTrap trap(*mX);
            Gui::SendWindowManagerProtocol(*mX, mClient, "WM_DELETE_WINDOW");
        }
        XSync(*mX, False);
        for (int wait = 0; wait < 20 && mRun->Running(); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    EXPECT_TRUE(EndedCleanly(mRun->WaitForExit(kDeadline))) << Recent();
}

// The checks of the run catch a program that stops answering: a stopped
// process neither answers a ping nor paints what is uncovered.
TEST_F(RandomInputRun, AStoppedProgramNeitherAnswersNorRepaints)
{
    ASSERT_TRUE(Start());
    ASSERT_EQ(Ping(kDeadline), Answer::Answered) << Tail(mRun->ErrorOutput());
    ASSERT_TRUE(RepaintsWhenUncovered(kDeadline)) << Tail(mRun->ErrorOutput());
    ASSERT_EQ(::kill(mRun->Pid(), SIGSTOP), 0);
    EXPECT_EQ(Ping(std::chrono::seconds(1)), Answer::Silent);
    EXPECT_FALSE(RepaintsWhenUncovered(std::chrono::seconds(1)));
    ::kill(mRun->Pid(), SIGCONT);
    Gui::SendWindowManagerProtocol(*mX, mClient, "WM_DELETE_WINDOW");
    XSync(*mX, False);
    EXPECT_TRUE(EndedCleanly(mRun->WaitForExit(kDeadline)));
}

// The same seed makes the same actions; another seed makes others.
TEST(RandomActions, ASeedGivesOneSequence)
{
    const auto describe = [](std::uint64_t seed) {
        std::vector<std::string> lines;
        for (const RandomAction& action : ZEK::Testing::MakeRandomActions(seed, 200)) {
            lines.push_back(ZEK::Testing::Describe(action));
        }
        return lines;
    };
    EXPECT_EQ(describe(42), describe(42));
    EXPECT_NE(describe(42), describe(43));
}

// No action reaches the window manager's own key bindings (desktops, window
// cycling, its menus), and every pointer action starts on the window.
TEST(RandomActions, StayOnTheWindowAndOffTheWindowManagersKeys)
{
    const std::vector<RandomAction> actions = ZEK::Testing::MakeRandomActions(7, 20000);
    for (const RandomAction& action : actions) {
        SCOPED_TRACE(ZEK::Testing::Describe(action));
        if (action.modifier == RandomAction::Modifier::Alt) {
            EXPECT_EQ(action.kind, Kind::Key);
            EXPECT_TRUE((action.key >= XK_a && action.key <= XK_z) || (action.key >= XK_0 && action.key <= XK_9) ||
                        action.key == XK_F4);
        }
        if (action.kind == Kind::Click || action.kind == Kind::DoubleClick || action.kind == Kind::Drag ||
            action.kind == Kind::Wheel) {
            EXPECT_TRUE(action.x >= 0 && action.x < 1 && action.y >= 0 && action.y < 1);
        }
    }
}

} // namespace
