// The updater executable with its window on the program's own X server,
// against the simulated device, driven by real input through XTEST: a device
// found once it appears, an update from the first click to the image the
// device received, an update that starts by itself (and how such a run ends
// when its image cannot be used or its display is lost), abort, a device that
// vanishes mid-upload, a downgrade no longer allowed during the steps into
// update mode, a close refused while the image is sent and accepted after, a
// second start handing over to the running one (and bringing back its
// minimized window, under a window manager; or, when it was to work
// unattended, ending without doing anything), the window's title in the
// user's language, the signals that ask the program to end, the placement
// kept across runs and settings files that are not the program's. What the
// window shows is read from solid areas of its skin.
#include <gtest/gtest.h>

#include "Support/DeviceStep.h"
#include "Support/Eventually.h"
#include "Support/Gui/ManagedWindow.h"
#include "Support/Gui/Pixels.h"
#include "Support/Gui/WindowManager.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/XTestInput.h"
#include "Support/Gui/Xvfb.h"
#include "Support/ScopedVariable.h"
#include "Support/ScriptedProgram.h"
#include "Support/UpdaterRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

// Xlib last: its macros (None, Bool, Status, True) break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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
constexpr Area kAbortButtonHover{{598, 430, 10, 22}, 0xD5DCE5};
// The focus mark: a white strip inside a focused primary button above its
// bottom edge, an accent strip along the others' bottom edge.
constexpr Area kUpdateButtonFocused{{440, 613, 20, 2}, 0xFFFFFF};
constexpr Area kNextButtonFocused{{610, 409, 20, 2}, 0xFFFFFF};
constexpr Area kExitButtonFocused{{660, 618, 20, 2}, 0x1F6FD1};
constexpr Area kAbortButtonFocused{{610, 454, 20, 2}, 0x1F6FD1};
constexpr Area kScanButton{{598, 110, 10, 22}, 0xE3E8EE};
constexpr Area kSelectFileButton{{598, 282, 10, 22}, 0xE3E8EE};
constexpr Area kScanButtonFocused{{610, 134, 20, 2}, 0x1F6FD1};
constexpr Area kSelectFileButtonFocused{{610, 306, 20, 2}, 0x1F6FD1};
// The menu bar on the header: the entries' captions, and inside each menu's
// first row, left of its text: the white of the open menu (the header
// while it is closed) and the check mark of a checked item.
constexpr Gui::PixelRect kFileMenu{35, 6, 20, 12};
constexpr Gui::PixelRect kOptionsMenu{110, 6, 24, 12};
constexpr Area kFileMenuOpen{{12, 28, 6, 6}, 0xFFFFFF};
// The entries left and right of their captions, in the colours of their
// looks: closed on the header, under the pointer or focused, open.
constexpr Gui::PixelRect kFileEntry{10, 3, 6, 18};
constexpr Gui::PixelRect kOptionsEntry{86, 3, 6, 18};
constexpr std::uint32_t kEntryClosed = 0x1F3A5F;
constexpr std::uint32_t kEntryFocused = 0x2E5280;
constexpr std::uint32_t kEntryOpen = 0x1F6FD1;
// A menu title with the keyboard focus has a white frame 2 pixels wide
// inside its edges (bounds: the title's rectangle), which the pointer
// passing over it does not give.
struct MenuTitle {
    Gui::PixelRect entry;
    Gui::PixelRect bounds;
};
constexpr MenuTitle kFileTitle{kFileEntry, {8, 0, 76, 24}};
constexpr MenuTitle kOptionsTitle{kOptionsEntry, {84, 0, 76, 24}};
constexpr std::uint32_t kTitleFocusFrame = 0xFFFFFF;
constexpr Gui::PixelRect kSelectFileItem{60, 30, 40, 12};
constexpr Gui::PixelRect kDowngradeItem{140, 30, 40, 12};
constexpr Area kDowngradeChecked{{95, 35, 4, 4}, 0x1F6FD1};
constexpr Area kDowngradeUnchecked{{95, 35, 4, 4}, 0xFFFFFF};
// The rows of the open menus where no text is: left of the File menu's
// texts (an unchecked item's box is clear) and right of the Options menu's
// one text. White, or the accent on the row the pointer or the keys are on;
// there the check mark is white.
constexpr Gui::PixelRect kSelectFileRow{12, 30, 14, 14};
constexpr Gui::PixelRect kExitRow{12, 78, 14, 14};
constexpr Gui::PixelRect kDowngradeRow{198, 28, 10, 16};
constexpr std::uint32_t kRowPlain = 0xFFFFFF;
constexpr std::uint32_t kRowHighlighted = 0x1F6FD1;
constexpr Area kDowngradeCheckedHighlighted{{95, 35, 4, 4}, 0xFFFFFF};
// TRY AGAIN takes the update button's place.
constexpr Area kRetryButton{{430, 592, 10, 22}, 0xE3E8EE};
constexpr Area kRetryButtonFocused{{440, 618, 20, 2}, 0x1F6FD1};
// The device card's text lines, where the failure text is written in red.
constexpr Gui::PixelRect kDeviceText{30, 110, 530, 30};
// The update card's line below its first paragraph, where the end of an
// upload says what the device got.
constexpr Gui::PixelRect kUpdateFacts{30, 418, 530, 26};
// The right end of the progress track (empty until the very end) and its
// left end, which the fill covers first.
constexpr Area kProgressTrack{{740, 504, 20, 12}, 0xDDE3EA};
constexpr Area kProgressFill{{34, 504, 3, 12}, 0x1F6FD1};

using ZEK::Testing::DeviceStep;
using ZEK::Testing::ReadAll;
using ZEK::Testing::UpdaterRun;

// How often text occurs in output.
std::size_t Occurrences(const std::string& output, const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) {
        ++count;
    }
    return count;
}

// The last line the program wrote on standard error, with its line break.
// The sanitizers' lines, which they write as the process ends (lines that
// begin with "==PID==", and the leak checker's list of the suppressions it
// used), are no lines of the program's.
std::string LastLine(std::string error)
{
    const std::size_t report = error.find("-----------------------------------------------------\nSuppressions used:");
    if (report != std::string::npos) {
        error.resize(report);
    }
    while (!error.empty()) {
        const std::size_t end = error.size() - 1;
        const std::size_t before = error.rfind('\n', end - 1);
        const std::size_t start = before == std::string::npos || end == 0 ? 0 : before + 1;
        std::string line = error.substr(start);
        if (!line.starts_with("==")) {
            return line;
        }
        error.resize(start);
    }
    return error;
}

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

    // A step of the simulated device (key: the simulator's key) that the
    // test takes when it chooses.
    DeviceStep Step(const std::string& key) const { return DeviceStep(key, mFolder / key); }

    // A run with the image as its firmware file (none without withFile),
    // and mPath as its PATH when set.
    std::unique_ptr<UpdaterRun> Start(const std::string& name, const std::string& device,
                                      const std::vector<std::string>& options = {}, bool withFile = true)
    {
        std::vector<std::string> arguments;
        if (withFile) {
            arguments.push_back(FileOption());
        }
        arguments.insert(arguments.end(), options.begin(), options.end());
        return std::make_unique<UpdaterRun>(mFolder, name, device, arguments, true, mPath);
    }

    // The largest viewable top-level window (the program keeps a small
    // helper window off the screen); under a window manager the program's
    // window inside the frame. 0 when there is none.
    Gui::XWindowId FindWindow()
    {
        Display* x = *mX;
        // Windows come and go while the tree is walked (a closing program's
        // frame): a request on one already gone is no fault of the test.
        Gui::XErrorTrap trap(x);
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        Gui::XWindowId found = 0;
        int area = 0;
        if (XQueryTree(x, mX->Root(), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                const ::Window client = ClientWindow(children[i]);
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(x, client, &attributes) && attributes.map_state == IsViewable &&
                    attributes.width * attributes.height > area) {
                    found = client;
                    area = attributes.width * attributes.height;
                }
            }
        }
        if (children) {
            XFree(children);
        }
        return found;
    }

    // The program's window in a top-level window: the window itself, or
    // under a window manager the one inside the frame that carries WM_STATE.
    ::Window ClientWindow(::Window window)
    {
        Display* x = *mX;
        const ::Window client = Gui::FindWindowBelow(x, window, [&](Gui::XWindowId candidate) {
            return Gui::ReadProperty(x, candidate, "WM_STATE").has_value();
        });
        return client != 0 ? client : window;
    }

    // Whether the window is on the screen (not minimized).
    bool Viewable()
    {
        XWindowAttributes attributes{};
        return mWindow && XGetWindowAttributes(*mX, mWindow, &attributes) && attributes.map_state == IsViewable;
    }

    // The window's title (_NET_WM_NAME, UTF-8); empty when it has none.
    std::string Title()
    {
        const auto title = mWindow ? Gui::ReadProperty(*mX, mWindow, "_NET_WM_NAME") : std::nullopt;
        return title ? title->bytes : std::string();
    }

    bool Shows(const Area& area)
    {
        return mWindow && Gui::IsSolidColour(*mX, mWindow, area.rect, Gui::Rgb::FromHex(area.rgb));
    }
    // A primary button with its focus mark: the mark's white alone is also
    // the white of the card or the footer where the button is hidden.
    bool ShowsFocused(const Area& button, const Area& mark) { return Shows(button) && Shows(mark); }
    bool ShowsFocus(const MenuTitle& title)
    {
        const Gui::PixelRect& b = title.bounds;
        // Each side clear of the corners.
        const Gui::PixelRect sides[] = {{b.x + 4, b.y, b.width - 8, 2},
                                        {b.x + 4, b.y + b.height - 2, b.width - 8, 2},
                                        {b.x, b.y + 4, 2, b.height - 8},
                                        {b.x + b.width - 2, b.y + 4, 2, b.height - 8}};
        return std::all_of(std::begin(sides), std::end(sides),
                           [&](const Gui::PixelRect& side) { return Shows({side, kTitleFocusFrame}); }) &&
               Shows({title.entry, kEntryFocused});
    }
    bool ShowsOpen(const MenuTitle& title) { return Shows({title.entry, kEntryOpen}); }

    // Polls until condition holds; false when the deadline passed or the
    // program ended meanwhile.
    template <class Condition>
    bool WaitUntil(UpdaterRun& run, Condition condition)
    {
        return run.WaitFor(condition, kDeadline);
    }

    // Waits until the device has taken a block of the upload (progress: its
    // progress file).
    bool UploadUnderWay(UpdaterRun& run, const fs::path& progress)
    {
        return WaitUntil(run, [&] {
            int blocks = 0;
            std::ifstream(progress) >> blocks;
            return blocks > 0;
        });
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

    // Whether rect holds text of a colour: the glyphs are thin and smoothed,
    // so the pixels counted are those clearly of the colour, not those of
    // the exact colour; more than a stray pixel, the strokes of a few letters.
    template <class IsOfColour>
    bool ShowsTextIn(const Gui::PixelRect& rect, IsOfColour isOfColour)
    {
        const std::optional<Gui::PixelImage> image = Gui::PixelImage::Read(*mX, mWindow, rect);
        int count = 0;
        for (int y = 0; image && y < image->Height(); ++y) {
            for (int x = 0; x < image->Width(); ++x) {
                count += isOfColour(image->At(x, y));
            }
        }
        return count >= 20;
    }
    // Text in the skin's error red.
    bool ShowsErrorText(const Gui::PixelRect& rect)
    {
        return ShowsTextIn(rect, [](const Gui::Rgb& pixel) {
            return pixel.r >= 0x90 && pixel.r - std::max(pixel.g, pixel.b) >= 0x50;
        });
    }
    // Text in the skin's neutral dark text colour.
    bool ShowsNeutralText(const Gui::PixelRect& rect)
    {
        return ShowsTextIn(rect, [](const Gui::Rgb& pixel) { return std::max({pixel.r, pixel.g, pixel.b}) <= 0x60; });
    }

    // The window's top-left corner on the screen.
    std::pair<int, int> WindowPosition()
    {
        int x = 0;
        int y = 0;
        ::Window child = 0;
        XTranslateCoordinates(*mX, mWindow, mX->Root(), 0, 0, &x, &y, &child);
        return {x, y};
    }

    void Click(const Area& area) { Click(area.rect); }
    void Click(const Gui::PixelRect& rect)
    {
        mInput->MoveTo(mWindow, rect.x + rect.width / 2, rect.y + rect.height / 2);
        mInput->Click();
        // Off the button again: under the pointer it shows its hover colour.
        mInput->MoveTo(mWindow, kBackground.rect.x, kBackground.rect.y);
    }

    // What the window manager sends when its close box is clicked.
    void SendDeleteWindow()
    {
        Display* x = *mX;
        Gui::SendWindowManagerProtocol(x, mWindow, "WM_DELETE_WINDOW");
        XSync(x, False);
    }

    // From the first click to the progress bar: UPDATE FIRMWARE asks the
    // person to put the device into its update mode, the person does
    // (switched), and NEXT says it is done.
    void StartUpdateThroughTheWindow(UpdaterRun& run, const DeviceStep& switched)
    {
        ASSERT_TRUE(WaitForTheDevice(run));
        ASSERT_TRUE(WaitUntil(run, [&] { return Shows(kUpdateButton) && Shows(kExitButton); })) << run.ErrorOutput();
        Click(kUpdateButton);
        ASSERT_TRUE(WaitUntil(run, [&] { return Shows(kNextButton) && Shows(kAbortButton); })) << run.ErrorOutput();
        EXPECT_FALSE(Shows(kUpdateButton));
        switched.Take();
        Click(kNextButton);
        ASSERT_TRUE(WaitUntil(run, [&] { return Shows(kProgressTrack); })) << run.ErrorOutput();
    }

    // The whole update through the window: started, let go on (released:
    // the device answers slowly until then, so the progress bar surely shows
    // while the test looks), shown as a success, the window closed with exit
    // 0 and the image delivered.
    void UpdateThroughTheWindow(UpdaterRun& run, const DeviceStep& switched, const DeviceStep& released)
    {
        StartUpdateThroughTheWindow(run, switched);
        if (HasFatalFailure()) {
            return;
        }
        released.Take();
        ASSERT_TRUE(WaitUntil(run, [&] { return ShowsSuccess(); })) << run.ErrorOutput();
        CloseAndExpectExit(run);
        ExpectDelivered();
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

    // An upload that ended without success: the progress bar and ABORT
    // gone, TRY AGAIN and EXIT shown.
    bool ShowsUnfinishedUpload()
    {
        return !Shows(kProgressTrack) && !Shows(kAbortButton) && Shows(kRetryButton) && Shows(kExitButton);
    }

    // The box about the firmware file ("Select Firmware File"), once it is
    // drawn; 0 when none came before the deadline.
    Gui::XWindowId WaitForSelectFileBox(UpdaterRun& run);

    // File, Select Firmware File: the dialog is asked for from the menu.
    void SelectFileFromTheMenu(UpdaterRun& run)
    {
        Click(kFileMenu);
        ASSERT_TRUE(WaitUntil(run, [&] { return Shows(kFileMenuOpen); })) << run.ErrorOutput();
        Click(kSelectFileItem);
    }

    // Puts a dialog program of the test's own (a shell script body) first on
    // the runs' PATH, in place of the system's.
    void InstallDialogProgram(const std::string& body)
    {
        mPath = ZEK::Testing::InstallScriptedProgram(mFolder / "bin", "zenity", body);
    }

    // The files of a dialog program that stays open: it writes its process
    // id, then its arguments (one a line), and waits for its answer in a
    // FIFO: a path, or an empty line to cancel.
    struct HeldDialog {
        fs::path pid;
        fs::path arguments;
        fs::path answer;
    };
    HeldDialog InstallHeldDialogProgram()
    {
        const HeldDialog dialog{mFolder / "dialog-pid.txt", mFolder / "dialog-arguments.txt",
                                mFolder / "dialog-answer"};
        EXPECT_EQ(::mkfifo(dialog.answer.c_str(), 0600), 0);
        const std::string arguments = "'" + dialog.arguments.string() + "'";
        InstallDialogProgram("echo $$ > '" + dialog.pid.string() + "'\n" + "printf '%s\\n' \"$@\" > " + arguments +
                             ".new\n" + "mv " + arguments + ".new " + arguments + "\n" + "IFS= read -r answer < '" +
                             dialog.answer.string() + "'\n" + "[ -n \"$answer\" ] || exit 1\n" +
                             "printf '%s\\n' \"$answer\"\n");
        return dialog;
    }
    // Opens the dialog with SELECT FILE and waits until it runs.
    void OpenHeldDialog(UpdaterRun& run, const HeldDialog& dialog)
    {
        ASSERT_TRUE(WaitUntil(run, [&] { return Shows(kSelectFileButton); })) << run.ErrorOutput();
        Click(kSelectFileButton);
        ASSERT_TRUE(WaitUntil(run, [&] { return fs::exists(dialog.arguments); })) << run.ErrorOutput();
    }

    // Waits until the device that is there from the start shows UPDATE
    // FIRMWARE. The start-up scan waits a second for the device's identity
    // reply (it runs on the window's thread); on a machine too busy to
    // answer in that time the device is not found and SCAN shows, which a
    // person would click: the test does too.
    ::testing::AssertionResult WaitForTheDevice(UpdaterRun& run)
    {
        if (!WaitUntil(run, [&] { return Shows(kUpdateButton) || Shows(kScanButton); })) {
            return ::testing::AssertionFailure() << "neither UPDATE FIRMWARE nor SCAN shown; the program says:\n"
                                                 << run.ErrorOutput();
        }
        if (!Shows(kUpdateButton)) {
            Click(kScanButton);
        }
        if (!WaitUntil(run, [&] { return Shows(kUpdateButton); })) {
            return ::testing::AssertionFailure() << "UPDATE FIRMWARE not shown; the program says:\n"
                                                 << run.ErrorOutput();
        }
        return ::testing::AssertionSuccess();
    }

    // Closes the window as the window manager would and expects a clean end.
    void CloseAndExpectExit(UpdaterRun& run)
    {
        SendDeleteWindow();
        EXPECT_EQ(run.WaitForExit(kDeadline), 0) << run.ErrorOutput();
    }

    // Closes the window of a run whose automatic update (-START_UPDATE_AUTOMATICALLY)
    // did not succeed: it ends as an unattended update that was not made,
    // with 6 and one line that says why (it begins with why), written when
    // the window showed the failure or else as the run ends.
    void CloseAndExpectUpdateNotMade(UpdaterRun& run, const std::string& why)
    {
        SendDeleteWindow();
        EXPECT_EQ(run.WaitForExit(kDeadline), 6) << run.ErrorOutput();
        EXPECT_EQ(Occurrences(run.ErrorOutput(), "did not succeed: " + why), 1u) << run.ErrorOutput();
        EXPECT_EQ(Occurrences(run.ErrorOutput(), "did not succeed"), 1u) << run.ErrorOutput();
    }

    fs::path mFolder;
    std::string mPath;
    fs::path mImage;
    fs::path mReceived;
    std::unique_ptr<Gui::XConnection> mX;
    std::unique_ptr<Gui::XTestInput> mInput;
    Gui::XWindowId mWindow = 0;
};

TEST_F(UpdaterGui, UpdatesTheDeviceThroughTheWindow)
{
    // The device answers slowly until the test has seen the upload's
    // progress.
    const DeviceStep switched = Step("switch-to-update-on");
    const DeviceStep released = Step("slow-until");
    auto run = Start("first", "mode=normal;version=5.2;latency=10;" + switched.Setting() + ";" + released.Setting() +
                                  ";image-out=" + mReceived.string());
    ASSERT_TRUE(WaitForWindow(*run));
    StartUpdateThroughTheWindow(*run, switched);
    if (HasFatalFailure()) {
        return;
    }
    EXPECT_TRUE(WaitUntil(*run, [&] { return Shows(kProgressFill); })) << run->ErrorOutput();
    released.Take();
    ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsSuccess(); })) << run->ErrorOutput();

    SendDeleteWindow();
    EXPECT_EQ(run->WaitForExit(kDeadline), 0) << run->ErrorOutput();
    ExpectDelivered();
}

// ZEK_RENDERER=0 has the window drawn through OpenGL: the same window, texts
// included, and the same update through it.
TEST_F(UpdaterGui, TheOpenGLRendererDrawsTheWindowWhenTheEnvironmentAsksForIt)
{
    ASSERT_EQ(::setenv("ZEK_RENDERER", "0", 1), 0);
    const DeviceStep switched = Step("switch-to-update-on");
    const DeviceStep released = Step("slow-until");
    auto run = Start("first", "mode=normal;version=5.2;latency=10;" + switched.Setting() + ";" + released.Setting() +
                                  ";image-out=" + mReceived.string());
    ::unsetenv("ZEK_RENDERER");
    ASSERT_TRUE(WaitForWindow(*run));
    EXPECT_TRUE(WaitUntil(*run, [&] { return run->ErrorOutput().find("Renderer 0") != std::string::npos; }))
        << run->ErrorOutput();
    // The header's title in white on its dark blue.
    EXPECT_TRUE(WaitUntil(*run, [&] {
        return ShowsTextIn({20, 10, 400, 40},
                           [](const Gui::Rgb& pixel) { return std::min({pixel.r, pixel.g, pixel.b}) >= 0xC0; });
    })) << run->ErrorOutput();
    UpdateThroughTheWindow(*run, switched, released);
}

TEST_F(UpdaterGui, UpdatesTheDeviceWithTheKeyboardAlone)
{
    // The upload is held slow until the test releases it.
    const DeviceStep switched = Step("switch-to-update-on");
    const DeviceStep released = Step("slow-until");
    auto run = Start("first", "mode=normal;version=5.2;latency=10;" + switched.Setting() + ";" + released.Setting() +
                                  ";image-out=" + mReceived.string());
    ASSERT_TRUE(WaitForWindow(*run));
    ASSERT_TRUE(WaitForTheDevice(*run));
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kUpdateButton) && Shows(kExitButton); })) << run->ErrorOutput();
    mInput->MoveTo(mWindow, kBackground.rect.x, kBackground.rect.y);
    mInput->Focus(mWindow);
    // Each key goes where the focus is shown to be: first on UPDATE FIRMWARE,
    // though ABORT comes before it in the tab order.
    ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsFocused(kUpdateButton, kUpdateButtonFocused); }))
        << run->ErrorOutput();
    EXPECT_FALSE(Shows(kAbortButtonFocused));
    mInput->TapKey(XK_Return);
    // UPDATE FIRMWARE and EXIT go; the focus moves to NEXT, not to the menu.
    ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsFocused(kNextButton, kNextButtonFocused) && !Shows(kUpdateButton); }))
        << run->ErrorOutput();
    EXPECT_TRUE(Shows({kFileEntry, kEntryClosed}));
    EXPECT_FALSE(Shows(kAbortButtonFocused));

    // The person puts the device into its update mode; NEXT says so.
    switched.Take();
    mInput->TapKey(XK_Return);
    // While the image is sent ABORT is the only button, and it does not take
    // the focus: Enter opens the File menu instead of throwing the upload away.
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kProgressTrack) && Shows(kAbortButton) && ShowsFocus(kFileTitle); }))
        << run->ErrorOutput();
    EXPECT_FALSE(Shows(kAbortButtonFocused));
    mInput->TapKey(XK_Return);
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows({kExitRow, kRowHighlighted}); })) << run->ErrorOutput();
    mInput->TapKey(XK_Escape);
    ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsFocus(kFileTitle); })) << run->ErrorOutput();
    EXPECT_TRUE(Shows(kAbortButton));
    EXPECT_TRUE(Shows(kProgressTrack));
    released.Take();
    ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsSuccess(); })) << run->ErrorOutput();

    // The focus came to EXIT as ABORT went: Enter ends the program.
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kExitButtonFocused); })) << run->ErrorOutput();
    mInput->TapKey(XK_Return);
    EXPECT_EQ(run->WaitForExit(kDeadline), 0) << run->ErrorOutput();
    ExpectDelivered();
}

TEST_F(UpdaterGui, TheRowTheKeysSelectInAMenuIsHighlightedAsThePointersIs)
{
    auto run = Start("first", "mode=normal;version=5.2");
    ASSERT_TRUE(WaitForWindow(*run));
    ASSERT_TRUE(WaitForTheDevice(*run));
    mInput->MoveTo(mWindow, kBackground.rect.x, kBackground.rect.y);
    mInput->Focus(mWindow);
    ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsFocused(kUpdateButton, kUpdateButtonFocused); }))
        << run->ErrorOutput();
    const auto rows = [&](std::uint32_t selectFile, std::uint32_t exit) {
        return Shows({kSelectFileRow, selectFile}) && Shows({kExitRow, exit});
    };

    // UPDATE FIRMWARE, EXIT, then the File entry; Down opens its menu on its
    // first row and moves on, over the separator, to Exit.
    mInput->TapKey(XK_Tab);
    mInput->TapKey(XK_Tab);
    ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsFocus(kFileTitle); })) << run->ErrorOutput();
    mInput->TapKey(XK_Down);
    ASSERT_TRUE(WaitUntil(*run, [&] { return rows(kRowHighlighted, kRowPlain); })) << run->ErrorOutput();
    mInput->TapKey(XK_Down);
    ASSERT_TRUE(WaitUntil(*run, [&] { return rows(kRowPlain, kRowHighlighted); })) << run->ErrorOutput();
    // The pointer highlights the same way, and the keys take the highlight
    // away from the row it rests on.
    mInput->MoveTo(mWindow, kSelectFileItem.x, kSelectFileItem.y);
    ASSERT_TRUE(WaitUntil(*run, [&] { return rows(kRowHighlighted, kRowPlain); })) << run->ErrorOutput();
    mInput->TapKey(XK_Down);
    ASSERT_TRUE(WaitUntil(*run, [&] { return rows(kRowPlain, kRowHighlighted); })) << run->ErrorOutput();
    mInput->MoveTo(mWindow, kBackground.rect.x, kBackground.rect.y);
    mInput->TapKey(XK_Escape);
    ASSERT_TRUE(WaitUntil(*run, [&] { return !Shows(kFileMenuOpen) && ShowsFocus(kFileTitle); })) << run->ErrorOutput();

    // The Options menu's one item, allowed from the start: its check mark
    // stays in sight when the keys highlight its row.
    Click(kOptionsMenu);
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows({kDowngradeRow, kRowPlain}) && Shows(kDowngradeChecked); }))
        << run->ErrorOutput();
    mInput->TapKey(XK_Down);
    ASSERT_TRUE(WaitUntil(*run, [&] {
        return Shows({kDowngradeRow, kRowHighlighted}) && Shows(kDowngradeCheckedHighlighted);
    })) << run->ErrorOutput();
    mInput->TapKey(XK_Escape);
    CloseAndExpectExit(*run);
}

TEST_F(UpdaterGui, TheFileMenuSelectsTheFirmwareFileThroughTheDialog)
{
    // The dialog program answers with the image, as a person choosing it.
    InstallDialogProgram("printf '%s\\n' '" + mImage.string() + "'\n");

    auto run = Start("first", "mode=normal;version=5.2", {}, false);
    ASSERT_TRUE(WaitForWindow(*run));
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kSelectFileButton); })) << run->ErrorOutput();
    EXPECT_FALSE(Shows(kUpdateButton));
    EXPECT_FALSE(Shows(kFileMenuOpen));
    Click(kFileMenu);
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kFileMenuOpen); })) << run->ErrorOutput();
    Click(kSelectFileItem);
    // The file chosen is the one the device can take: UPDATE FIRMWARE shows.
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kUpdateButton) && !Shows(kFileMenuOpen); })) << run->ErrorOutput();
    CloseAndExpectExit(*run);
}

Gui::XWindowId FindBox(Gui::XConnection& x, const std::string& caption);
template <class Done>
bool PressReturnOn(Gui::XConnection& x, Gui::XTestInput& input, Gui::XWindowId box, Done done);

TEST_F(UpdaterGui, TheWindowGoesOnWhileTheFileDialogIsOpenAndDropsItsClicks)
{
    const HeldDialog dialog = InstallHeldDialogProgram();
    // The current file is missing: UPDATE FIRMWARE shows once the dialog
    // has chosen the image.
    const fs::path current = mFolder / "earlier" / "missing.bin";
    auto run = Start("first", "mode=normal;version=5.2", {"-ABSOLUTE_FIRMWARE_FILE_PATH=" + current.string()}, false);
    ASSERT_TRUE(WaitForWindow(*run));
    EXPECT_FALSE(Shows(kUpdateButton));
    // The box that says the named file is missing is closed first.
    Gui::XWindowId box = 0;
    ASSERT_TRUE(WaitUntil(*run, [&] { return (box = FindBox(*mX, "Select Firmware File")) != 0; }))
        << run->ErrorOutput();
    ASSERT_TRUE(PressReturnOn(*mX, *mInput, box, [&] { return FindBox(*mX, "Select Firmware File") == 0; }))
        << run->ErrorOutput();
    // The window hears input again once it has seen the box end, which may
    // come after the box left the screen: a click before that is dropped
    // with the rest the box's time, so SELECT FILE is clicked until the
    // dialog runs (a click while it runs is dropped too).
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kSelectFileButton); })) << run->ErrorOutput();
    const auto deadline = Clock::now() + kDeadline;
    while (!fs::exists(dialog.arguments) && Clock::now() < deadline) {
        Click(kSelectFileButton);
        run->WaitFor([&] { return fs::exists(dialog.arguments); }, std::chrono::milliseconds(500));
    }
    ASSERT_TRUE(fs::exists(dialog.arguments)) << run->ErrorOutput();

    // Tied to the window, opened in the current file's folder.
    const std::string given = ZEK::Testing::ReadText(dialog.arguments);
    EXPECT_NE(given.find("\n--attach=" + std::to_string(mWindow) + "\n"), std::string::npos) << given;
    EXPECT_NE(given.find("\n--filename=" + (mFolder / "earlier").string() + "/\n"), std::string::npos) << given;

    // The window manager's ping is answered (to the root window, where the
    // window manager listens).
    {
        Display* x = *mX;
        XSelectInput(x, mX->Root(), SubstructureNotifyMask);
        const Atom protocols = XInternAtom(x, "WM_PROTOCOLS", False);
        const Atom ping = XInternAtom(x, "_NET_WM_PING", False);
        Gui::SendWindowManagerProtocol(x, mWindow, "_NET_WM_PING");
        XSync(x, False);
        XEvent answer{};
        EXPECT_TRUE(Gui::NextEventWhere(
            x, answer,
            [&](const XEvent& e) {
                return e.type == ClientMessage && e.xclient.message_type == protocols &&
                       static_cast<Atom>(e.xclient.data.l[0]) == ping &&
                       static_cast<Gui::XWindowId>(e.xclient.data.l[2]) == mWindow;
            },
            kDeadline));
        XSelectInput(x, mX->Root(), NoEventMask);
    }

    // A window of another program over the header goes away: the header
    // is painted again while the dialog is open (the screen is read, where
    // the other window would leave its ghost).
    const auto [left, top] = WindowPosition();
    const Gui::PixelRect header{left + kHeader.rect.x, top + kHeader.rect.y, kHeader.rect.width, kHeader.rect.height};
    constexpr std::uint32_t kCoverColour = 0xFF00FF;
    Display* x = *mX;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = kCoverColour;
    const ::Window cover = XCreateWindow(x, mX->Root(), header.x, header.y, static_cast<unsigned>(header.width),
                                         static_cast<unsigned>(header.height), 0, CopyFromParent, InputOutput,
                                         CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(x, cover);
    XSync(x, False);
    ASSERT_TRUE(WaitUntil(*run, [&] {
        return Gui::IsSolidColour(*mX, mX->Root(), header, Gui::Rgb::FromHex(kCoverColour));
    })) << run->ErrorOutput();
    XDestroyWindow(x, cover);
    XSync(x, False);
    EXPECT_TRUE(WaitUntil(*run, [&] {
        return Gui::IsSolidColour(*mX, mX->Root(), header, Gui::Rgb::FromHex(kHeader.rgb));
    })) << run->ErrorOutput();

    // EXIT clicked while the dialog is open is not acted on, then or after.
    Click(kExitButton);
    const int fifo = ::open(dialog.answer.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifo, 0) << "the dialog program is not waiting for its answer";
    const std::string line = mImage.string() + "\n";
    ASSERT_EQ(::write(fifo, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    ::close(fifo);
    // The answer reached the window.
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kUpdateButton); })) << run->ErrorOutput();
    // Input after the dialog is handled: the click before it is behind.
    Click(kFileMenu);
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kFileMenuOpen); })) << run->ErrorOutput();
    EXPECT_TRUE(run->Running());
    mInput->TapKey(XK_Escape);
    ASSERT_TRUE(WaitUntil(*run, [&] { return !Shows(kFileMenuOpen); })) << run->ErrorOutput();
    CloseAndExpectExit(*run);
}

// The real file dialog under a window manager: it is tied to the window as
// its dialog (WM_TRANSIENT_FOR), so the window manager keeps it above the
// window, and a click on the window, which ignores input meanwhile, brings
// the dialog to the front with the keyboard focus.
TEST_F(UpdaterGui, TheFileDialogStaysAboveTheWindowAndAClickOnTheWindowRaisesIt)
{
    const char* searched = std::getenv("PATH");
    bool installed = false;
    for (std::string_view rest = searched ? searched : ""; !installed;) {
        const std::size_t colon = rest.find(':');
        installed = ::access((fs::path(rest.substr(0, colon)) / "zenity").c_str(), X_OK) == 0;
        if (colon == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(colon + 1);
    }
    if (!installed) {
        GTEST_SKIP() << "zenity is not installed";
    }
    Gui::WindowManager manager;
    ASSERT_EQ(manager.Start(), "");
    // zenity refuses to run in a locale that is not generated.
    const ZEK::Testing::ScopedVariable language("LC_ALL", "C.UTF-8");
    auto run = Start("first", "mode=normal;version=5.2", {}, false);
    ASSERT_TRUE(WaitForWindow(*run));
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kSelectFileButton); })) << run->ErrorOutput();
    Click(kSelectFileButton);
    Display* x = *mX;
    Gui::XWindowId dialog = 0;
    ASSERT_TRUE(WaitUntil(*run, [&] {
        const Gui::XErrorTrap trap(x);
        dialog = Gui::FindViewableWindowNamed(x, "Select Firmware File");
        return dialog != 0;
    })) << run->ErrorOutput();
    EXPECT_TRUE(WaitUntil(*run, [&] {
        const Gui::XErrorTrap trap(x);
        ::Window owner = 0;
        return XGetTransientForHint(x, dialog, &owner) && owner == mWindow;
    })) << run->ErrorOutput();

    // The window's frame and the dialog's, as the root window stacks them.
    const auto topLevel = [&](Gui::XWindowId window) {
        while (window != 0 && Gui::ParentWindow(x, window) != mX->Root()) {
            window = Gui::ParentWindow(x, window);
        }
        return window;
    };
    const auto dialogAbove = [&] {
        const Gui::XErrorTrap trap(x);
        const std::vector<Gui::XWindowId> stack = Gui::ChildWindows(x, mX->Root());
        const auto own = std::find(stack.begin(), stack.end(), topLevel(mWindow));
        const auto other = std::find(stack.begin(), stack.end(), topLevel(dialog));
        return own != stack.end() && other != stack.end() && other > own;
    };
    // The dialog, moved off the window's top left corner as a person would
    // move it, leaves that corner to be clicked.
    const auto [left, top] = WindowPosition();
    constexpr Gui::PixelRect kCorner{4, 60, 4, 4};
    XMoveWindow(x, dialog, left + 200, top + 200);
    XSync(x, False);
    ASSERT_TRUE(WaitUntil(*run, [&] {
        const Gui::XErrorTrap trap(x);
        XWindowAttributes frame{};
        return XGetWindowAttributes(x, topLevel(dialog), &frame) && frame.x > left + kCorner.x + kCorner.width &&
               frame.y > top + kCorner.y + kCorner.height;
    })) << run->ErrorOutput();
    // Focus elsewhere first: the click must bring the dialog back.
    XSetInputFocus(x, mWindow, RevertToParent, CurrentTime);
    XSync(x, False);
    Click(kCorner);
    EXPECT_TRUE(WaitUntil(*run, [&] {
        const Gui::XErrorTrap trap(x);
        return dialogAbove() && topLevel(Gui::FocusedWindow(x)) == topLevel(dialog);
    })) << run->ErrorOutput();

    // Closed by its close box, the dialog chose nothing; the window goes on.
    Gui::SendWindowManagerProtocol(x, dialog, "WM_DELETE_WINDOW");
    XSync(x, False);
    ASSERT_TRUE(WaitUntil(*run, [&] {
        const Gui::XErrorTrap trap(x);
        return Gui::FindViewableWindowNamed(x, "Select Firmware File") == 0;
    })) << run->ErrorOutput();
    CloseAndExpectExit(*run);
}

TEST_F(UpdaterGui, ClosingTheWindowWhileTheFileDialogIsOpenEndsBoth)
{
    const HeldDialog dialog = InstallHeldDialogProgram();
    auto run = Start("first", "mode=normal;version=5.2", {}, false);
    ASSERT_TRUE(WaitForWindow(*run));
    OpenHeldDialog(*run, dialog);
    if (HasFatalFailure()) {
        return;
    }
    const pid_t pid = std::stoi(ZEK::Testing::ReadText(dialog.pid));
    CloseAndExpectExit(*run);
    // The dialog went with the program, which reaped it.
    EXPECT_NE(::kill(pid, 0), 0);
    EXPECT_EQ(errno, ESRCH);
}

// A box the program shows: a viewable top-level window of another process
// whose title is caption; 0 while there is none.
Gui::XWindowId FindBox(Gui::XConnection& x, const std::string& caption)
{
    const Gui::XErrorTrap trap(x);
    return Gui::FindWindowBelow(x, x.Root(), [&](Gui::XWindowId window) {
        const auto name = Gui::ReadProperty(x, window, "WM_NAME");
        XWindowAttributes attributes{};
        return name && name->bytes == caption && XGetWindowAttributes(x, window, &attributes) != 0 &&
               attributes.map_state == IsViewable;
    });
}

// Whether the box shows something on its background: its text and button
// are more than a few pixels of other colours than its corner's.
bool ShowsInk(Gui::XConnection& x, Gui::XWindowId box)
{
    const Gui::XErrorTrap trap(x);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x, box, &attributes) == 0) {
        return false;
    }
    const std::optional<Gui::PixelImage> image =
        Gui::PixelImage::Read(x, box, {0, 0, attributes.width, attributes.height});
    if (!image) {
        return false;
    }
    const Gui::Rgb background = image->At(1, 1);
    int ink = 0;
    for (int y = 0; y < image->Height(); ++y) {
        for (int x = 0; x < image->Width(); ++x) {
            ink += image->At(x, y) != background;
        }
    }
    return ink >= 200;
}

Gui::XWindowId UpdaterGui::WaitForSelectFileBox(UpdaterRun& run)
{
    Gui::XWindowId box = 0;
    return WaitUntil(run, [&] { return (box = FindBox(*mX, "Select Firmware File")) != 0 && ShowsInk(*mX, box); }) ? box
                                                                                                                   : 0;
}

// Taps Return on the box until done holds, again while it has not: a key
// typed while the box is still being mapped may be lost. False when the
// deadline passed first.
template <class Done>
bool PressReturnOn(Gui::XConnection& x, Gui::XTestInput& input, Gui::XWindowId box, Done done)
{
    const auto deadline = Clock::now() + kDeadline;
    while (Clock::now() < deadline) {
        {
            // The box may go between the focus and the key.
            const Gui::XErrorTrap trap(x);
            input.Focus(box);
            input.TapKey(XK_Return);
            XSync(x, False);
        }
        const auto retry = Clock::now() + std::chrono::milliseconds(200);
        while (Clock::now() < retry) {
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return false;
}

TEST_F(UpdaterGui, AStartThatFailsSaysSoOnceAndInABoxThatWaitsForThePerson)
{
    // The description the program reads in place of its own: one that is
    // no JSON, and one without the main window's control.
    const fs::path corrupt = mFolder / "corrupt";
    fs::create_directories(corrupt);
    std::ofstream(corrupt / "Application.dsc") << "{ \"application\": [";
    const fs::path noMainControl = mFolder / "no-main-control";
    fs::copy(ZEK_UPDATER_SKIN_FOLDER, noMainControl, fs::copy_options::recursive);
    {
        std::string description = ZEK::Testing::ReadText(noMainControl / "Application.dsc");
        const std::string name = "\"name\": \"mainControl\"";
        ASSERT_NE(description.find(name), std::string::npos);
        description.replace(description.find(name), name.size(), "\"name\": \"renamedControl\"");
        std::ofstream(noMainControl / "Application.dsc", std::ios::trunc) << description;
    }
    struct Case {
        const char* what;
        fs::path folder;
        std::vector<std::string> options;
        // The box's caption: English until the description chose the
        // language; none for a run nobody attends.
        const char* caption;
        std::string line;
    };
    const Case cases[] = {
        {"a corrupt description",
         corrupt,
         {},
         "Error",
         "The application description in the folder \"" + corrupt.string() +
             "\" (ZEK_SKIN_SOURCE_FOLDER) could not be loaded: "},
        {"no main control",
         noMainControl,
         {},
         "Fehler",
         "The updater could not start: the skin \"Skin1\" of the description \"" +
             (noMainControl / "Application.dsc").string() +
             "\" has no top-level control \"mainControl\", which the main window is made from.\n"},
        {"unattended", corrupt, {"-SILENT"}, nullptr, "could not be loaded: "},
    };
    const ZEK::Testing::ScopedVariable language("LC_ALL", "de_DE.UTF-8");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZEK::Testing::ScopedVariable source("ZEK_SKIN_SOURCE_FOLDER", c.folder.string());
        auto run = Start("failing", "mode=absent", c.options, false);
        ASSERT_TRUE(run->Started());
        if (!c.caption) {
            EXPECT_EQ(run->WaitForExit(kDeadline), 100) << run->ErrorOutput();
            EXPECT_EQ(Occurrences(run->ErrorOutput(), c.line), 1u) << run->ErrorOutput();
            continue;
        }
        Gui::XWindowId box = 0;
        ASSERT_TRUE(WaitUntil(*run, [&] { return (box = FindBox(*mX, c.caption)) != 0 && ShowsInk(*mX, box); }))
            << run->ErrorOutput();
        // The reason is on standard error once, and the program waits for
        // the person.
        EXPECT_EQ(Occurrences(run->ErrorOutput(), c.line), 1u) << run->ErrorOutput();
        EXPECT_TRUE(run->Running());
        // Return closes the box, and the start ends.
        ASSERT_TRUE(PressReturnOn(*mX, *mInput, box, [&] { return !run->Running(); })) << run->ErrorOutput();
        EXPECT_EQ(run->WaitForExit(kDeadline), 100) << run->ErrorOutput();
        EXPECT_EQ(Occurrences(run->ErrorOutput(), c.line), 1u) << run->ErrorOutput();
    }
}

TEST_F(UpdaterGui, AFileDialogThatCannotOpenSaysSoInABox)
{
    struct Case {
        const char* what;
        // The dialog program's body; none: there is no dialog program.
        const char* dialog;
        std::string line;
        // Asked for from the File menu, which is off the screen while the
        // box is open; else by SELECT FILE.
        bool fromMenu = false;
    };
    const std::string missing = "Select Firmware File: The file dialog could not be opened: no file dialog program "
                                "is installed (\"zenity\" was not found).\n";
    const Case cases[] = {
        {"zenity fails", "echo 'This option is not available.' >&2\nexit 255\n",
         "Select Firmware File: The file dialog could not be opened: zenity ended with exit status 255.\n"},
        {"no zenity", nullptr, missing},
        {"no zenity, from the File menu", nullptr, missing, true},
    };
    // The dialog's title in English.
    const ZEK::Testing::ScopedVariable language("LC_ALL", "C.UTF-8");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(mFolder / "bin");
        if (c.dialog) {
            InstallDialogProgram(c.dialog);
        } else {
            fs::create_directories(mFolder / "bin");
            mPath = (mFolder / "bin").string();
        }
        auto run = Start("first", "mode=normal;version=5.2", {}, false);
        ASSERT_TRUE(WaitForWindow(*run));
        ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kSelectFileButton); })) << run->ErrorOutput();
        if (c.fromMenu) {
            SelectFileFromTheMenu(*run);
        } else {
            Click(kSelectFileButton);
        }
        const Gui::XWindowId box = WaitForSelectFileBox(*run);
        ASSERT_NE(box, 0u) << run->ErrorOutput();
        // The closed menu's place shows the header behind it.
        EXPECT_TRUE(Shows({kFileMenuOpen.rect, kHeader.rgb}));
        EXPECT_EQ(Occurrences(run->ErrorOutput(), c.line), 1u) << run->ErrorOutput();
        // That line alone tells the one failure.
        EXPECT_EQ(Occurrences(run->ErrorOutput(), "The file dialog could not be opened"), 1u) << run->ErrorOutput();
        EXPECT_EQ(Occurrences(run->ErrorOutput(), "zenity"), 1u) << run->ErrorOutput();
        // Return closes the box; the window goes on.
        ASSERT_TRUE(PressReturnOn(*mX, *mInput, box, [&] { return FindBox(*mX, "Select Firmware File") == 0; }))
            << run->ErrorOutput();
        ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kSelectFileButton); })) << run->ErrorOutput();
        CloseAndExpectExit(*run);
    }
}

// A firmware file that cannot be used, chosen from the File menu over a good
// image or named by the command line, is named with its reason in a box over
// the painted window and once on standard error; once the box is closed the
// window offers to select another file.
TEST_F(UpdaterGui, AFirmwareFileThatCannotBeUsedIsNamedWithItsReasonInABox)
{
    const fs::path empty = mFolder / "empty.bin";
    std::ofstream(empty).close();
    const fs::path fifo = mFolder / "pipe.bin";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* what;
        // The file the command line names, and the one the dialog answers
        // (none: the dialog is not used).
        fs::path named;
        std::optional<fs::path> chosen;
        std::string line;
    };
    const Case cases[] = {
        {"an empty file chosen", mImage, empty,
         "Select Firmware File: The firmware file \"" + empty.string() +
             "\" cannot be used: it is empty. No usable firmware file is selected now; choose another one.\n"},
        {"a FIFO named at the start", fifo, std::nullopt,
         "Select Firmware File: The firmware file \"" + fifo.string() +
             "\" cannot be used: it is not a regular file. No usable firmware file is selected now; choose another "
             "one.\n"},
        // As a script passes on a variable that is not set: no other file
        // stands in for it.
        {"the option without a value", fs::path(), std::nullopt,
         "Select Firmware File: The firmware file \"\" cannot be used: no file is named. No usable firmware file is "
         "selected now; choose another one.\n"},
    };
    const ZEK::Testing::ScopedVariable language("LC_ALL", "C.UTF-8");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.chosen) {
            InstallDialogProgram("printf '%s\\n' '" + c.chosen->string() + "'\n");
        }
        auto run =
            Start("first", "mode=normal;version=5.2", {"-ABSOLUTE_FIRMWARE_FILE_PATH=" + c.named.string()}, false);
        ASSERT_TRUE(WaitForWindow(*run));
        if (c.chosen) {
            ASSERT_TRUE(WaitForTheDevice(*run));
            SelectFileFromTheMenu(*run);
        }
        const Gui::XWindowId box = WaitForSelectFileBox(*run);
        ASSERT_NE(box, 0u) << run->ErrorOutput();
        // The window behind the box is drawn, the menu closed, and it shows
        // no file to update with, as the box says.
        EXPECT_TRUE(Shows(kHeader));
        EXPECT_TRUE(Shows({kFileMenuOpen.rect, kHeader.rgb}));
        EXPECT_FALSE(Shows(kUpdateButton));
        EXPECT_TRUE(Shows(kExitButton));
        EXPECT_EQ(Occurrences(run->ErrorOutput(), c.line), 1u) << run->ErrorOutput();
        EXPECT_EQ(Occurrences(run->ErrorOutput(), "cannot be used"), 1u) << run->ErrorOutput();
        ASSERT_TRUE(PressReturnOn(*mX, *mInput, box, [&] { return FindBox(*mX, "Select Firmware File") == 0; }))
            << run->ErrorOutput();
        ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kSelectFileButton) && !Shows(kUpdateButton); }))
            << run->ErrorOutput();
        CloseAndExpectExit(*run);
        EXPECT_EQ(Occurrences(run->ErrorOutput(), "cannot be used"), 1u) << run->ErrorOutput();
    }
}

TEST_F(UpdaterGui, TheOptionsMenuAllowsADowngradeWithItsCheckMarkInStep)
{
    // The device holds a newer firmware than the file: only an allowed
    // downgrade updates it, and the program allows it from the start.
    auto run = Start("first", "mode=normal;version=9.9");
    ASSERT_TRUE(WaitForWindow(*run));
    ASSERT_TRUE(WaitForTheDevice(*run));
    for (const bool allowed : {true, false, true}) {
        SCOPED_TRACE(allowed ? "allowed" : "not allowed");
        Click(kOptionsMenu);
        ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(allowed ? kDowngradeChecked : kDowngradeUnchecked); }))
            << run->ErrorOutput();
        Click(kDowngradeItem);
        ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kUpdateButton) != allowed && !Shows(kFileMenuOpen); }))
            << run->ErrorOutput();
        if (allowed) {
            // No downgrade now: the device card says the device is up to
            // date, which is no failure and is not written in red.
            ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsNeutralText(kDeviceText) || ShowsErrorText(kDeviceText); }))
                << run->ErrorOutput();
            EXPECT_FALSE(ShowsErrorText(kDeviceText));
            EXPECT_TRUE(ShowsNeutralText(kDeviceText));
        }
    }
    CloseAndExpectExit(*run);
}

// Allow Downgrade switched off while the steps into update mode show, for an
// image older than the device's firmware: the steps end as ABORT ends them,
// the device card says the device is up to date, and with the device in its
// boot loader a click where NEXT was sends nothing.
TEST_F(UpdaterGui, NoDowngradeChosenDuringTheStepsEndsThemAndSendsNothing)
{
    const DeviceStep switched = Step("switch-to-update-on");
    auto run =
        Start("first", "mode=normal;version=5.4;latency=10;" + switched.Setting() + ";image-out=" + mReceived.string());
    ASSERT_TRUE(WaitForWindow(*run));
    ASSERT_TRUE(WaitForTheDevice(*run));
    Click(kUpdateButton);
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kNextButton) && !Shows(kExitButton); })) << run->ErrorOutput();

    Click(kOptionsMenu);
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kDowngradeChecked); })) << run->ErrorOutput();
    Click(kDowngradeItem);
    ASSERT_TRUE(WaitUntil(*run, [&] { return !Shows(kNextButton) && Shows(kExitButton) && !Shows(kFileMenuOpen); }))
        << run->ErrorOutput();
    EXPECT_FALSE(Shows(kUpdateButton));
    ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsNeutralText(kDeviceText) || ShowsErrorText(kDeviceText); }))
        << run->ErrorOutput();
    EXPECT_FALSE(ShowsErrorText(kDeviceText));
    EXPECT_TRUE(ShowsNeutralText(kDeviceText));

    // The person puts the device into its boot loader and clicks where NEXT
    // was; the menu opened after it shows once that click has been handled.
    switched.Take();
    Click(kNextButton);
    Click(kOptionsMenu);
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kDowngradeUnchecked); })) << run->ErrorOutput();
    EXPECT_FALSE(Shows(kProgressTrack));
    mInput->TapKey(XK_Escape);
    CloseAndExpectExit(*run);
    EXPECT_FALSE(fs::exists(mReceived));
}

// Allow Downgrade switched off with the pointer where it takes away the
// button that had the focus (NEXT in the steps, UPDATE FIRMWARE when ready):
// the focus goes where the keys would have left it, on the Options title,
// not on EXIT, so the Return meant for the button that went opens the menu
// and ends nothing.
TEST_F(UpdaterGui, AMenuCommandByThePointerLeavesTheFocusOnItsTitleAsOneByTheKeys)
{
    struct Case {
        const char* name;
        std::string device;
        // The button with the focus before the command.
        Area button;
        Area focusMark;
        bool steps;
    };
    const Case cases[] = {
        {"in the steps into update mode", "mode=normal;version=5.4;latency=10", kNextButton, kNextButtonFocused, true},
        {"ready to update", "mode=normal;version=9.9", kUpdateButton, kUpdateButtonFocused, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = Start("first", c.device);
        ASSERT_TRUE(WaitForWindow(*run));
        mInput->MoveTo(mWindow, kBackground.rect.x, kBackground.rect.y);
        mInput->Focus(mWindow);
        ASSERT_TRUE(WaitForTheDevice(*run));
        if (c.steps) {
            ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsFocused(kUpdateButton, kUpdateButtonFocused); }))
                << run->ErrorOutput();
            mInput->TapKey(XK_Return);
        }
        ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsFocused(c.button, c.focusMark); })) << run->ErrorOutput();

        Click(kOptionsMenu);
        ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kDowngradeChecked); })) << run->ErrorOutput();
        Click(kDowngradeItem);
        ASSERT_TRUE(WaitUntil(*run, [&] { return !Shows(c.button) && Shows(kExitButton) && !Shows(kFileMenuOpen); }))
            << run->ErrorOutput();
        ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsFocus(kOptionsTitle); })) << run->ErrorOutput();
        EXPECT_FALSE(Shows(kExitButtonFocused));

        // The Return the person meant for the button opens the menu.
        mInput->TapKey(XK_Return);
        ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsOpen(kOptionsTitle); })) << run->ErrorOutput();
        mInput->TapKey(XK_Escape);
        ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsFocus(kOptionsTitle); })) << run->ErrorOutput();
        EXPECT_TRUE(run->Running());
        CloseAndExpectExit(*run);
    }
}

// An automatic run whose device is in normal mode opens with the steps into
// update mode, and the Return a person gives goes to NEXT: under a window
// manager, which gives the window the keyboard focus once it is mapped.
TEST_F(UpdaterGui, AnAutomaticRunInNormalModeOpensItsStepsWithTheFocusOnNext)
{
    Gui::WindowManager manager;
    ASSERT_EQ(manager.Start(), "");
    auto run = Start("first", "mode=normal;version=5.2;latency=10", {"-START_UPDATE_AUTOMATICALLY"});
    ASSERT_TRUE(WaitForWindow(*run));
    ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsFocused(kNextButton, kNextButtonFocused); })) << run->ErrorOutput();
    EXPECT_FALSE(ShowsFocus(kFileTitle));
    SendDeleteWindow();
    run->WaitForExit(kDeadline);
}

TEST_F(UpdaterGui, TheKeyboardAloneReachesTheMenuBarSeesItsFocusAndUsesItsMenus)
{
    // A newer firmware on the device than in the file: UPDATE FIRMWARE shows
    // while a downgrade is allowed, as it is from the start.
    auto run = Start("first", "mode=normal;version=9.9");
    ASSERT_TRUE(WaitForWindow(*run));
    ASSERT_TRUE(WaitForTheDevice(*run));
    mInput->MoveTo(mWindow, kBackground.rect.x, kBackground.rect.y);
    mInput->Focus(mWindow);
    const auto entries = [&](std::uint32_t file, std::uint32_t options) {
        return Shows({kFileEntry, file}) && Shows({kOptionsEntry, options});
    };
    const auto optionsFocused = [&] { return Shows({kFileEntry, kEntryClosed}) && ShowsFocus(kOptionsTitle); };
    ASSERT_TRUE(WaitUntil(*run, [&] {
        return entries(kEntryClosed, kEntryClosed) && ShowsFocused(kUpdateButton, kUpdateButtonFocused);
    })) << run->ErrorOutput();

    // Shift+Tab from UPDATE FIRMWARE passes ABORT, the first button, and
    // comes to the bar's last entry, which shows it has the focus; Tab
    // leaves the bar again.
    mInput->TapKey(XK_Tab, Gui::kShift);
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kAbortButtonFocused); })) << run->ErrorOutput();
    mInput->TapKey(XK_Tab, Gui::kShift);
    ASSERT_TRUE(WaitUntil(*run, optionsFocused)) << run->ErrorOutput();
    mInput->TapKey(XK_Tab);
    ASSERT_TRUE(WaitUntil(*run, [&] { return entries(kEntryClosed, kEntryClosed); })) << run->ErrorOutput();
    mInput->TapKey(XK_Tab, Gui::kShift);
    ASSERT_TRUE(WaitUntil(*run, optionsFocused)) << run->ErrorOutput();

    // Enter opens the menu, Escape closes it with the focus on the entry.
    mInput->TapKey(XK_Return);
    ASSERT_TRUE(WaitUntil(*run, [&] { return entries(kEntryClosed, kEntryOpen); })) << run->ErrorOutput();
    mInput->TapKey(XK_Escape);
    ASSERT_TRUE(WaitUntil(*run, optionsFocused)) << run->ErrorOutput();

    // Down opens it with its item selected and Enter takes the item: the
    // downgrade is no longer allowed, UPDATE FIRMWARE goes, and the focus
    // stays on the entry, where the keys were.
    mInput->TapKey(XK_Down);
    ASSERT_TRUE(WaitUntil(*run, [&] { return entries(kEntryClosed, kEntryOpen); })) << run->ErrorOutput();
    mInput->TapKey(XK_Return);
    ASSERT_TRUE(WaitUntil(*run, [&] { return !Shows(kUpdateButton) && optionsFocused(); })) << run->ErrorOutput();
    EXPECT_FALSE(Shows(kExitButtonFocused));

    // Space opens it too: allowed again, the focus still on the entry.
    mInput->TapKey(XK_space);
    ASSERT_TRUE(WaitUntil(*run, [&] { return entries(kEntryClosed, kEntryOpen); })) << run->ErrorOutput();
    mInput->TapKey(XK_Return);
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kUpdateButton) && optionsFocused(); })) << run->ErrorOutput();
    EXPECT_FALSE(Shows(kUpdateButtonFocused));
    CloseAndExpectExit(*run);
}

// Keys alone, under a window manager, in every state the window shows: the
// focus comes to the File title through the buttons (so the bar took it from
// a button), then each menu is opened and closed by Escape, each item is
// chosen (Exit refused while an upload runs), the file dialog is cancelled
// while the window has lost the keyboard to it, and a menu the pointer opens
// is closed by Escape. After each, the focus is marked on the title it was
// on and the next Enter opens that title's menu: nothing was aborted, the
// program runs and shows the same state. An upload then ends with the whole
// image delivered; elsewhere Exit, chosen, ends the program.
TEST_F(UpdaterGui, AfterAMenuOrTheFileDialogTheFocusStaysOnTheMenuTitleInEveryState)
{
    Gui::WindowManager manager;
    ASSERT_EQ(manager.Start(), "");
    const HeldDialog dialog = InstallHeldDialogProgram();
    const DeviceStep switched = Step("switch-to-update-on");
    const DeviceStep released = Step("slow-until");
    const std::string slow = "mode=update;" + released.Setting() + ";image-out=" + mReceived.string();
    const std::string image = "image-out=" + mReceived.string();
    using Keys = std::vector<std::pair<KeySym, unsigned>>;
    const Keys twoTabs = {{XK_Tab, 0}, {XK_Tab, 0}};
    const Keys threeTabs = {{XK_Tab, 0}, {XK_Tab, 0}, {XK_Tab, 0}};
    // From the File title during an upload to ABORT and back.
    const Keys viaAbort = {{XK_Tab, Gui::kShift}, {XK_Tab, 0}};
    struct State {
        const char* name;
        std::string device;
        std::vector<std::string> options;
        bool withFile;
        // Brings the window from its start to the state (none: the start
        // shows it).
        std::function<void(UpdaterRun&)> reach;
        // The state as the window shows it, and its focus when it came.
        std::function<bool()> shows;
        std::function<bool()> focused;
        // Keys from that focus to the File title.
        Keys toFile;
        bool uploading;
        // What shows once a downgrade is no longer allowed, when that
        // differs: the command has run.
        std::function<bool()> shownWithoutDowngrade = nullptr;
        // The exit code once Exit is chosen: 6 when the update the run
        // started by itself was not made.
        int exitCode = 0;
    };
    // Enter on UPDATE FIRMWARE, which has the focus.
    const auto pressUpdate = [&](UpdaterRun& run) {
        ASSERT_TRUE(WaitUntil(run, [&] { return ShowsFocused(kUpdateButton, kUpdateButtonFocused); }))
            << run.ErrorOutput();
        mInput->TapKey(XK_Return);
    };
    const auto uploading = [&] { return Shows(kProgressTrack) && Shows(kAbortButton); };
    const auto fileFocused = [&] { return ShowsFocus(kFileTitle); };
    // The device holds a newer firmware than the file where a downgrade
    // allowed or not changes the main button.
    const State states[] = {
        {"ready in normal mode",
         "mode=normal;version=9.9",
         {},
         true,
         nullptr,
         [&] { return Shows(kUpdateButton) && Shows(kExitButton); },
         [&] { return ShowsFocused(kUpdateButton, kUpdateButtonFocused); },
         twoTabs,
         false,
         [&] { return !Shows(kUpdateButton) && Shows(kExitButton); }},
        {"instructions",
         "mode=normal;version=5.2",
         {},
         true,
         pressUpdate,
         [&] { return Shows(kNextButton) && Shows(kAbortButton) && !Shows(kUpdateButton); },
         [&] { return ShowsFocused(kNextButton, kNextButtonFocused); },
         twoTabs,
         false},
        {"uploading, started by NEXT",
         "mode=normal;version=5.2;latency=10;" + switched.Setting() + ";" + released.Setting() + ";" + image,
         {},
         true,
         [&](UpdaterRun& run) {
             pressUpdate(run);
             ASSERT_TRUE(WaitUntil(run, [&] { return ShowsFocused(kNextButton, kNextButtonFocused); }))
                 << run.ErrorOutput();
             switched.Take();
             mInput->TapKey(XK_Return);
         },
         uploading,
         fileFocused,
         viaAbort,
         true},
        {"uploading, started by UPDATE FIRMWARE", slow, {}, true, pressUpdate, uploading, fileFocused, viaAbort, true},
        {"success",
         "mode=update;latency=10;" + image,
         {"-START_UPDATE_AUTOMATICALLY"},
         true,
         nullptr,
         [&] { return ShowsSuccess(); },
         [&] { return Shows(kExitButtonFocused); },
         {{XK_Tab, 0}},
         false},
        {"aborted",
         slow,
         {"-START_UPDATE_AUTOMATICALLY"},
         true,
         [&](UpdaterRun& run) {
             ASSERT_TRUE(WaitUntil(run, [&] { return Shows(kProgressFill) && Shows(kAbortButton); }))
                 << run.ErrorOutput();
             Click(kAbortButton);
         },
         [&] { return ShowsUnfinishedUpload() && !ShowsErrorText(kDeviceText); },
         [&] { return Shows(kRetryButtonFocused); },
         twoTabs,
         false,
         nullptr,
         6},
        {"failed",
         "mode=update;latency=10;fault=vanish@3;" + image,
         {"-START_UPDATE_AUTOMATICALLY"},
         true,
         nullptr,
         [&] { return ShowsUnfinishedUpload() && ShowsErrorText(kDeviceText); },
         [&] { return Shows(kRetryButtonFocused); },
         twoTabs,
         false,
         nullptr,
         6},
        {"no device",
         "mode=absent",
         {},
         true,
         nullptr,
         [&] { return Shows(kScanButton) && !Shows(kUpdateButton); },
         [&] { return Shows(kScanButtonFocused); },
         threeTabs,
         false},
        {"no image",
         "mode=normal;version=5.2",
         {},
         false,
         nullptr,
         [&] { return Shows(kSelectFileButton) && !Shows(kUpdateButton); },
         [&] { return Shows(kSelectFileButtonFocused); },
         threeTabs,
         false},
    };
    // A window of the test's own, in a corner of the screen, that takes the
    // keyboard as a dialog's window would.
    Display* x = *mX;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const ::Window dialogWindow = XCreateWindow(x, mX->Root(), 1000, 740, 20, 20, 0, CopyFromParent, InputOutput,
                                                CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(x, dialogWindow);
    XSync(x, False);
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        fs::remove(mReceived);
        fs::remove(mFolder / "slow-until");
        fs::remove(mFolder / "switch-to-update-on");
        auto run = Start("first", state.device, state.options, state.withFile);
        ASSERT_TRUE(WaitForWindow(*run));
        mInput->MoveTo(mWindow, kBackground.rect.x, kBackground.rect.y);
        mInput->Focus(mWindow);
        if (state.reach) {
            state.reach(*run);
            if (HasFatalFailure()) {
                return;
            }
        }
        ASSERT_TRUE(WaitUntil(*run, [&] { return state.shows() && state.focused(); })) << run->ErrorOutput();
        for (const auto& [key, modifiers] : state.toFile) {
            mInput->TapKey(key, modifiers);
        }
        ASSERT_TRUE(WaitUntil(*run, fileFocused)) << run->ErrorOutput();

        // After each sequence: the focus marked on the title, the next Enter
        // opens its menu (the keys are handled in order, so this Enter comes
        // after the keys of the sequence) and Escape closes it again.
        const auto expectOn = [&](const MenuTitle& title, const char* sequence, bool sameState = true) {
            SCOPED_TRACE(sequence);
            ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsFocus(title); })) << run->ErrorOutput();
            mInput->TapKey(XK_Return);
            ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsOpen(title); })) << run->ErrorOutput();
            mInput->TapKey(XK_Escape);
            ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsFocus(title) && (!sameState || state.shows()); }))
                << run->ErrorOutput();
        };
        ASSERT_NO_FATAL_FAILURE(expectOn(kFileTitle, "File opened and closed by Escape"));
        mInput->TapKey(XK_Tab);
        ASSERT_NO_FATAL_FAILURE(expectOn(kOptionsTitle, "Options opened and closed by Escape"));
        // Once the downgrade is allowed no more, once again: the state
        // shown in between may differ (UPDATE FIRMWARE gone).
        for (const bool again : {false, true}) {
            mInput->TapKey(XK_Return);
            mInput->TapKey(XK_Return);
            if (!again && state.shownWithoutDowngrade) {
                ASSERT_TRUE(WaitUntil(*run, state.shownWithoutDowngrade)) << run->ErrorOutput();
            }
            ASSERT_NO_FATAL_FAILURE(
                expectOn(kOptionsTitle, again ? "Allow Downgrade chosen again" : "Allow Downgrade chosen", again));
        }
        mInput->TapKey(XK_Tab, Gui::kShift);
        ASSERT_NO_FATAL_FAILURE(expectOn(kFileTitle, "back to File"));
        // The pointer opens Options; Escape gives the focus back to the
        // title that had it.
        Click(kOptionsMenu);
        ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsOpen(kOptionsTitle); })) << run->ErrorOutput();
        mInput->TapKey(XK_Escape);
        ASSERT_NO_FATAL_FAILURE(expectOn(kFileTitle, "Options opened by the pointer and closed by Escape"));
        if (!state.uploading) {
            // Select Firmware File, the first item: the dialog takes the
            // keyboard from the window (as a dialog window would) and is
            // cancelled, then the window has it back.
            fs::remove(dialog.arguments);
            mInput->TapKey(XK_Return);
            mInput->TapKey(XK_Return);
            ASSERT_TRUE(WaitUntil(*run, [&] { return fs::exists(dialog.arguments); })) << run->ErrorOutput();
            const pid_t pid = std::stoi(ZEK::Testing::ReadText(dialog.pid));
            mInput->Focus(dialogWindow);
            ASSERT_TRUE(WaitUntil(*run, [&] { return !ShowsFocus(kFileTitle); })) << run->ErrorOutput();
            // An empty answer, once the program reads its FIFO.
            int fifo = -1;
            ASSERT_TRUE(WaitUntil(*run, [&] {
                fifo = ::open(dialog.answer.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                return fifo >= 0;
            })) << "the dialog program does not wait for its answer";
            ASSERT_EQ(::write(fifo, "\n", 1), 1);
            ::close(fifo);
            // Gone and reaped: the window's wait for the dialog is over.
            ASSERT_TRUE(WaitUntil(*run, [&] { return ::kill(pid, 0) != 0 && errno == ESRCH; })) << run->ErrorOutput();
            mInput->Focus(mWindow);
            ASSERT_NO_FATAL_FAILURE(expectOn(kFileTitle, "the file dialog cancelled"));
        }
        // Exit, the last item (Select Firmware File is disabled during an
        // upload): refused during an upload, else the program ends.
        mInput->TapKey(XK_Return);
        mInput->TapKey(XK_Down);
        mInput->TapKey(XK_Return);
        if (state.uploading) {
            ASSERT_NO_FATAL_FAILURE(expectOn(kFileTitle, "Exit refused"));
            EXPECT_TRUE(uploading());
            released.Take();
            ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsSuccess(); })) << run->ErrorOutput();
            CloseAndExpectExit(*run);
            ExpectDelivered();
        } else {
            EXPECT_EQ(run->WaitForExit(kDeadline), state.exitCode) << run->ErrorOutput();
        }
        if (HasFatalFailure()) {
            return;
        }
    }
}

// While an upload runs no button takes the focus: the File title has it, and
// its white frame is drawn, by either renderer, where the header is dark.
TEST_F(UpdaterGui, DuringAnUploadTheFileTitleShowsTheFocusPlainlyWithEitherRenderer)
{
    const DeviceStep released = Step("slow-until");
    for (const char* renderer : {"", "0"}) {
        SCOPED_TRACE(*renderer ? "OpenGL" : "Cairo");
        fs::remove(mFolder / "slow-until");
        fs::remove(mReceived);
        if (*renderer) {
            ASSERT_EQ(::setenv("ZEK_RENDERER", renderer, 1), 0);
        }
        auto run = Start("first", "mode=update;" + released.Setting() + ";image-out=" + mReceived.string(),
                         {"-START_UPDATE_AUTOMATICALLY"});
        ::unsetenv("ZEK_RENDERER");
        ASSERT_TRUE(WaitForWindow(*run));
        mInput->MoveTo(mWindow, kBackground.rect.x, kBackground.rect.y);
        mInput->Focus(mWindow);
        ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kProgressTrack) && ShowsFocus(kFileTitle); }))
            << run->ErrorOutput();
        EXPECT_FALSE(Shows(kAbortButtonFocused));
        // Options, closed, has no frame: its left edge is the header's.
        EXPECT_TRUE(Shows({{kOptionsTitle.bounds.x, 4, 4, 16}, kEntryClosed}));
        released.Take();
        ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsSuccess(); })) << run->ErrorOutput();
        CloseAndExpectExit(*run);
    }
}

TEST_F(UpdaterGui, FindsTheDeviceOnceItIsConnectedAndScannedFor)
{
    // The device comes, in its boot loader, when the test connects it.
    const DeviceStep connected = Step("switch-to-update-on");
    auto run = Start("first", "mode=absent;" + connected.Setting());
    ASSERT_TRUE(WaitForWindow(*run));
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kScanButton); })) << run->ErrorOutput();
    EXPECT_FALSE(Shows(kUpdateButton));
    connected.Take();
    Click(kScanButton);
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kUpdateButton); })) << run->ErrorOutput();
    EXPECT_FALSE(Shows(kScanButton));
    CloseAndExpectExit(*run);
}

TEST_F(UpdaterGui, AnUpdateStartsByItselfOnADeviceInItsBootLoader)
{
    auto run =
        Start("first", "mode=update;latency=10;image-out=" + mReceived.string(), {"-START_UPDATE_AUTOMATICALLY"});
    ASSERT_TRUE(WaitForWindow(*run));
    // No click: the upload runs from the start and ends in success.
    ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsSuccess(); })) << run->ErrorOutput();
    CloseAndExpectExit(*run);
    ExpectDelivered();
}

TEST_F(UpdaterGui, AbortStopsTheUploadAndOffersToTryAgain)
{
    // The device answers slowly for the whole test: the upload would outlast
    // the test's deadline, so it surely runs when ABORT is clicked.
    auto run = Start("first", "mode=update;" + Step("slow-until").Setting() + ";image-out=" + mReceived.string(),
                     {"-START_UPDATE_AUTOMATICALLY"});
    ASSERT_TRUE(WaitForWindow(*run));
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kProgressFill) && Shows(kAbortButton); })) << run->ErrorOutput();
    Click(kAbortButton);
    ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsUnfinishedUpload(); })) << run->ErrorOutput();
    // Aborted, not failed: no failure text, and the device got no image.
    EXPECT_FALSE(ShowsErrorText(kDeviceText));
    // The update the run was started for was not made.
    CloseAndExpectUpdateNotMade(*run, "the upload was aborted");
    EXPECT_FALSE(fs::exists(mReceived));
}

// ABORT in the middle of an upload started in the window: the window and
// one line on standard error say how many blocks the device confirmed, and
// that its firmware is incomplete.
TEST_F(UpdaterGui, AbortSaysOnTheScreenAndInOneLineWhatTheDeviceConfirmed)
{
    // The device answers slowly for the whole test, so the upload surely
    // runs when ABORT is clicked.
    const fs::path progress = mFolder / "progress.txt";
    auto run = Start("first", "mode=update;" + Step("slow-until").Setting() + ";progress-out=" + progress.string() +
                                  ";image-out=" + mReceived.string());
    ASSERT_TRUE(WaitForWindow(*run));
    ASSERT_TRUE(WaitForTheDevice(*run));
    Click(kUpdateButton);
    ASSERT_TRUE(UploadUnderWay(*run, progress)) << run->ErrorOutput();
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kAbortButton); })) << run->ErrorOutput();
    Click(kAbortButton);
    ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsUnfinishedUpload(); })) << run->ErrorOutput();
    EXPECT_FALSE(ShowsErrorText(kDeviceText));
    EXPECT_TRUE(ShowsNeutralText(kUpdateFacts));
    // Every block the device took was confirmed before the upload stopped.
    int blocks = 0;
    std::ifstream(progress) >> blocks;
    ASSERT_GT(blocks, 0);
    ASSERT_LT(blocks, 63);
    const std::string line = "The firmware update did not succeed: the upload was aborted; the device confirmed " +
                             std::to_string(blocks) + " of 63 blocks, so its firmware is incomplete.\n";
    EXPECT_TRUE(WaitUntil(*run, [&] { return Occurrences(run->ErrorOutput(), line) == 1; })) << run->ErrorOutput();
    CloseAndExpectExit(*run);
    EXPECT_EQ(Occurrences(run->ErrorOutput(), "did not succeed"), 1u) << run->ErrorOutput();
    EXPECT_FALSE(fs::exists(mReceived));
}

// While TRY AGAIN looks for a device that answers late (its boot loader
// holds its reply until the test lets it go), the window goes on: it says
// that it looks for the device instead of the failure shown before, and its
// menu opens; then it shows the device found.
TEST_F(UpdaterGui, TheWindowGoesOnAndSaysItLooksWhileALateDeviceIsLookedFor)
{
    Gui::WindowManager manager;
    ASSERT_EQ(manager.Start(), "");
    const DeviceStep released = Step("hold-until");
    released.Take();
    auto run = Start("first", "mode=update;fault=garble@3;" + released.Setting());
    ASSERT_TRUE(WaitForWindow(*run));
    ASSERT_TRUE(WaitForTheDevice(*run));
    Click(kUpdateButton);
    ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsUnfinishedUpload() && ShowsErrorText(kDeviceText); }))
        << run->ErrorOutput();
    fs::remove(mFolder / "hold-until");

    Click(kRetryButton);
    ASSERT_TRUE(WaitUntil(*run, [&] {
        return !Shows(kRetryButton) && !Shows(kUpdateButton) && Shows(kExitButton) && !ShowsErrorText(kDeviceText) &&
               ShowsNeutralText(kDeviceText);
    })) << run->ErrorOutput();
    EXPECT_FALSE(Shows(kAbortButton));
    Click(kFileMenu);
    EXPECT_TRUE(WaitUntil(*run, [&] { return Shows(kFileMenuOpen); })) << run->ErrorOutput();
    mInput->TapKey(XK_Escape);
    EXPECT_TRUE(WaitUntil(*run, [&] { return !Shows(kFileMenuOpen); })) << run->ErrorOutput();
    // Still looking: the device has not answered.
    EXPECT_FALSE(Shows(kUpdateButton));
    EXPECT_TRUE(ShowsNeutralText(kDeviceText));

    released.Take();
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kUpdateButton); })) << run->ErrorOutput();
    EXPECT_FALSE(ShowsErrorText(kDeviceText));
    CloseAndExpectExit(*run);
}

// A device whose boot loader another program holds (it may be updating it)
// is said to be in use as the window opens: no update is offered, TRY AGAIN
// is, with the focus; once the other program lets go, TRY AGAIN finds the
// device free.
TEST_F(UpdaterGui, ADeviceAnotherProgramHoldsIsShownInUseFromTheStart)
{
    Gui::WindowManager manager;
    ASSERT_EQ(manager.Start(), "");
    const fs::path node = mFolder / "hidraw";
    const int holder = ::open(node.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    auto run = Start("first", "mode=update;node=" + node.string() + ";image-out=" + mReceived.string());
    ASSERT_TRUE(WaitForWindow(*run));
    mInput->MoveTo(mWindow, kBackground.rect.x, kBackground.rect.y);
    mInput->Focus(mWindow);
    ASSERT_TRUE(WaitUntil(*run, [&] {
        return ShowsErrorText(kDeviceText) && Shows(kRetryButton) && Shows(kRetryButtonFocused);
    })) << run->ErrorOutput();
    EXPECT_FALSE(Shows(kUpdateButton));
    EXPECT_FALSE(Shows(kAbortButtonFocused));
    ::close(holder);
    Click(kRetryButton);
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kUpdateButton) && !ShowsErrorText(kDeviceText); }))
        << run->ErrorOutput();
    CloseAndExpectExit(*run);
    EXPECT_FALSE(fs::exists(mReceived));
}

TEST_F(UpdaterGui, ADeviceThatVanishesMidUploadShowsTheFailure)
{
    auto run = Start("first", "mode=update;latency=10;fault=vanish@3;image-out=" + mReceived.string(),
                     {"-START_UPDATE_AUTOMATICALLY"});
    ASSERT_TRUE(WaitForWindow(*run));
    ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsUnfinishedUpload() && ShowsErrorText(kDeviceText); }))
        << run->ErrorOutput();
    // The failure's line on standard error, once: its cause and what the
    // device got.
    const std::string line =
        "The firmware update did not succeed: block 4 of 63: the device is gone; the device confirmed "
        "3 of 63 blocks, so its firmware is incomplete.\n";
    EXPECT_TRUE(WaitUntil(*run, [&] { return Occurrences(run->ErrorOutput(), line) == 1; })) << run->ErrorOutput();
    // The update the run was started for was not made: it ends as the same
    // run without a display, with 6, and the line already told why.
    SendDeleteWindow();
    EXPECT_EQ(run->WaitForExit(kDeadline), 6) << run->ErrorOutput();
    EXPECT_EQ(Occurrences(run->ErrorOutput(), "did not succeed"), 1u) << run->ErrorOutput();
    EXPECT_FALSE(fs::exists(mReceived));
}

TEST_F(UpdaterGui, AnAutomaticUpdateMadeOnTryAgainEndsWithALineThatSaysSo)
{
    // The device refuses the first start only: the update the run starts
    // fails, and TRY AGAIN makes it.
    auto run =
        Start("first", "mode=update;fault=nak-start;image-out=" + mReceived.string(), {"-START_UPDATE_AUTOMATICALLY"});
    ASSERT_TRUE(WaitForWindow(*run));
    const std::string failed = "The firmware update did not succeed: the device refused to start the upload, so it "
                               "took nothing and its firmware is untouched.\n";
    ASSERT_TRUE(WaitUntil(*run, [&] {
        return ShowsUnfinishedUpload() && Occurrences(run->ErrorOutput(), failed) == 1;
    })) << run->ErrorOutput();
    // TRY AGAIN looks for the device anew and offers the update.
    Click(kRetryButton);
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kUpdateButton); })) << run->ErrorOutput();
    Click(kUpdateButton);
    ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsSuccess(); })) << run->ErrorOutput();
    // The window shows the success while the device is looked for again
    // after the upload, when it refuses its close box; a signal closes it as
    // the close box does, once that look has ended.
    ASSERT_TRUE(run->Signal(SIGTERM));
    EXPECT_EQ(run->WaitForExit(kDeadline), 0) << run->ErrorOutput();
    ExpectDelivered();
    // The run ends with 0: its last line is not the failure, but that the
    // update was made.
    const std::string error = run->ErrorOutput();
    EXPECT_EQ(LastLine(error), "The firmware update was made after all: an upload in the window succeeded.\n") << error;
    EXPECT_EQ(Occurrences(error, failed), 1u) << error;
}

// zenity answers "(null)" for a chosen name it cannot give: no file is taken,
// and a box over the window says why and what can name the file.
TEST_F(UpdaterGui, ADialogThatCannotGiveTheChosenNameSaysSoInABox)
{
    InstallDialogProgram("printf '%s\\n' '(null)'\n");
    const ZEK::Testing::ScopedVariable language("LC_ALL", "C.UTF-8");
    auto run = Start("first", "mode=normal;version=5.2");
    ASSERT_TRUE(WaitForWindow(*run));
    ASSERT_TRUE(WaitForTheDevice(*run));
    SelectFileFromTheMenu(*run);
    const Gui::XWindowId box = WaitForSelectFileBox(*run);
    ASSERT_NE(box, 0u) << run->ErrorOutput();
    const std::string line =
        "Select Firmware File: The file dialog could not give the chosen file's name (it cannot give a name that is "
        "not UTF-8 text), so no file was taken. Rename the file and choose it again, or name it with "
        "-ABSOLUTE_FIRMWARE_FILE_PATH= when you start the updater.\n";
    EXPECT_EQ(Occurrences(run->ErrorOutput(), line), 1u) << run->ErrorOutput();
    // That line alone tells it.
    EXPECT_EQ(Occurrences(run->ErrorOutput(), "the chosen file"), 1u) << run->ErrorOutput();
    // The file chosen before stays: the update is offered behind the box.
    EXPECT_TRUE(Shows(kUpdateButton));
    ASSERT_TRUE(PressReturnOn(*mX, *mInput, box, [&] { return FindBox(*mX, "Select Firmware File") == 0; }))
        << run->ErrorOutput();
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kUpdateButton); })) << run->ErrorOutput();
    CloseAndExpectExit(*run);
}

TEST_F(UpdaterGui, RefusesToCloseWhileTheImageIsSentAndClosesAfter)
{
    // The device answers slowly until the test lets the upload go on.
    const DeviceStep switched = Step("switch-to-update-on");
    const DeviceStep released = Step("slow-until");
    auto run = Start("first", "mode=normal;version=5.2;latency=10;" + switched.Setting() + ";" + released.Setting() +
                                  ";image-out=" + mReceived.string());
    ASSERT_TRUE(WaitForWindow(*run));
    StartUpdateThroughTheWindow(*run, switched);
    if (HasFatalFailure()) {
        return;
    }
    // The window manager's close, then Alt+F4 on the focused window; then
    // the pointer onto ABORT. The program handles its events in order and
    // the exit requests they post before it paints: once ABORT shows its
    // hover colour, both closes have been refused.
    SendDeleteWindow();
    mInput->Focus(mWindow);
    mInput->TapKey(XK_F4, Gui::kAlt);
    mInput->MoveTo(mWindow, kAbortButton.rect.x + 2, kAbortButton.rect.y + 2);
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kAbortButtonHover); })) << run->ErrorOutput();
    EXPECT_TRUE(Shows(kProgressTrack));
    mInput->MoveTo(mWindow, kBackground.rect.x, kBackground.rect.y);

    // The upload goes on to its end.
    released.Take();
    ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsSuccess(); })) << run->ErrorOutput();
    // The refused close is not carried out later.
    EXPECT_TRUE(run->Running());
    SendDeleteWindow();
    EXPECT_EQ(run->WaitForExit(kDeadline), 0) << run->ErrorOutput();
    ExpectDelivered();
}

TEST_F(UpdaterGui, ASecondStartHandsOverToTheRunningWindowUnlessItWasToWorkUnattended)
{
    auto first = Start("first", "mode=normal;version=5.2");
    ASSERT_TRUE(WaitForWindow(*first));
    ASSERT_TRUE(WaitUntil(*first, [&] { return Shows(kUpdateButton); })) << first->ErrorOutput();

    // The second start's firmware file: the image, or a path that is not
    // UTF-8 (a file of that name exists).
    const fs::path unreadable = mFolder / "\xff\xfe.bin";
    ZEK::Testing::WriteTestImage(unreadable);
    struct Case {
        std::string option;
        bool unreadableFile;
        // 0: handed over; 100: a start-up that says why it did nothing; 7:
        // a firmware path the program cannot hold whole, refused before
        // anything is handed over, in a box too.
        int exitCode;
        std::string says;
    };
    const Case cases[] = {
        {"", false, 0,
         "The updater's window was open already and was brought to the front; this start's options "
         "(-ABSOLUTE_FIRMWARE_FILE_PATH=" +
             mImage.string() + ") were not taken: that window goes on with its own firmware file and device ids.\n"},
        {"-SILENT", false, 100, "is running with its window open"},
        {"-return_update_mode_status", false, 100, "is running with its window open"},
        {"-START_UPDATE_AUTOMATICALLY", false, 100, "is running with its window open"},
        {"", true, 7, "The firmware image \"" + (mFolder / "\\xFF\\xFE.bin").string() + "\" cannot be sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option + (c.unreadableFile ? " unreadable file" : ""));
        std::vector<std::string> options = {"-ABSOLUTE_FIRMWARE_FILE_PATH=" +
                                            (c.unreadableFile ? unreadable : mImage).string()};
        if (!c.option.empty()) {
            options.push_back(c.option);
        }
        auto second = Start("second", "mode=update", options, false);
        if (c.exitCode == 7) {
            Gui::XWindowId box = 0;
            ASSERT_TRUE(WaitUntil(*second, [&] { return (box = FindBox(*mX, "Error")) != 0; }))
                << second->ErrorOutput();
            ASSERT_TRUE(PressReturnOn(*mX, *mInput, box, [&] { return !second->Running(); })) << second->ErrorOutput();
        }
        EXPECT_EQ(second->WaitForExit(kDeadline), c.exitCode) << second->ErrorOutput();
        EXPECT_NE(second->ErrorOutput().find(c.says), std::string::npos) << second->ErrorOutput();
        if (c.exitCode == 0) {
            EXPECT_EQ(second->ErrorOutput().find("is running with its window open"), std::string::npos)
                << second->ErrorOutput();
        }
        EXPECT_TRUE(first->Running());
    }
    // The first one still answers: it closes when asked.
    EXPECT_TRUE(Shows(kHeader));
    SendDeleteWindow();
    EXPECT_EQ(first->WaitForExit(kDeadline), 0) << first->ErrorOutput();
}

TEST_F(UpdaterGui, ASignalDuringAnUploadThroughTheWindowWaitsForItsEnd)
{
    // The device answers slowly until the test lets the upload go on.
    const DeviceStep released = Step("slow-until");
    auto run = Start("first", "mode=update;" + released.Setting() + ";image-out=" + mReceived.string(),
                     {"-START_UPDATE_AUTOMATICALLY"});
    ASSERT_TRUE(WaitForWindow(*run));
    ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kProgressFill) && Shows(kAbortButton); })) << run->ErrorOutput();
    ASSERT_TRUE(run->Signal(SIGTERM));
    // Held: it is told of, and the program goes on with the upload.
    ASSERT_TRUE(WaitUntil(*run, [&] {
        return run->ErrorOutput().find("SIGTERM received while the firmware upload runs") != std::string::npos;
    })) << run->ErrorOutput();
    released.Take();
    // The upload ends by its own rules, then the window closes.
    EXPECT_EQ(run->WaitForExit(kDeadline), 0) << run->ErrorOutput();
    ExpectDelivered();
}

TEST_F(UpdaterGui, ASecondStartBringsBackTheMinimizedWindow)
{
    Gui::WindowManager manager;
    ASSERT_EQ(manager.Start(), "");
    auto first = Start("first", "mode=normal;version=5.2");
    ASSERT_TRUE(WaitForWindow(*first));
    // Minimized, as its title bar's button does.
    XIconifyWindow(*mX, mWindow, DefaultScreen(mX->Get()));
    XSync(*mX, False);
    ASSERT_TRUE(WaitUntil(*first, [&] { return !Viewable(); })) << first->ErrorOutput();

    auto second = Start("second", "mode=normal;version=5.2");
    EXPECT_EQ(second->WaitForExit(kDeadline), 0) << second->ErrorOutput();
    // On the screen again, painted, with the keyboard focus.
    EXPECT_TRUE(WaitUntil(*first, [&] {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(*mX, &focus, &revert);
        return Viewable() && Shows(kHeader) && focus == mWindow;
    })) << first->ErrorOutput();
    SendDeleteWindow();
    EXPECT_EQ(first->WaitForExit(kDeadline), 0) << first->ErrorOutput();
}

TEST_F(UpdaterGui, TheWindowsTitleIsTheMainControlsLabelInTheUsersLanguage)
{
    const struct {
        const char* locale;
        const char* title;
    } cases[] = {
        {"en_US.UTF-8", "TAVIK MORVEX DOVRA Firmware Updater"},
        {"de_DE.UTF-8", "TAVIK MORVEX DOVRA Firmware-Aktualisierung"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const ZEK::Testing::ScopedVariable language("LC_ALL", c.locale);
        auto run = Start("first", "mode=normal;version=5.2");
        ASSERT_TRUE(WaitForWindow(*run));
        EXPECT_TRUE(WaitUntil(*run, [&] { return Title() == c.title; })) << Title();
        CloseAndExpectExit(*run);
    }
}

TEST_F(UpdaterGui, TheWindowCarriesItsDesktopEntrysClassAndTheProgramsIcon)
{
    auto run = Start("first", "mode=normal;version=5.2");
    ASSERT_TRUE(WaitForWindow(*run));
    // WM_CLASS: the instance name (the executable's) and the class name, by
    // which a desktop finds the entry, each ended by a zero byte.
    const auto windowClass = Gui::ReadProperty(*mX, mWindow, "WM_CLASS");
    ASSERT_TRUE(windowClass.has_value());
    EXPECT_EQ(windowClass->bytes, fs::path(UPDATER_PROGRAM).filename().string() + '\0' + ZEK_DESKTOP_ID + '\0');
    // _NET_WM_ICON: width, height, then ARGB pixels row by row (the first
    // rows here): the corner outside the rounded tile is clear, the top of
    // the tile is the header's colour.
    const auto icon = Gui::ReadProperty(*mX, mWindow, "_NET_WM_ICON");
    ASSERT_TRUE(icon.has_value());
    ASSERT_GE(icon->values.size(), 2u + 64 * 8);
    EXPECT_EQ(icon->values[0], 64u);
    EXPECT_EQ(icon->values[1], 64u);
    auto pixel = [&](int x, int y) { return icon->values[2 + y * 64 + x] & 0xFFFFFFFFu; };
    EXPECT_EQ(pixel(0, 0) >> 24, 0u);
    EXPECT_EQ(pixel(32, 6), 0xFF1F3A5Fu);
    CloseAndExpectExit(*run);
}

// The settings files a run wrote, below the runs' configuration folder.
std::vector<fs::path> SettingsFiles(const fs::path& config)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(config)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    return files;
}

TEST_F(UpdaterGui, ThePlacementComesBackInTheNextRun)
{
    auto first = Start("first", "mode=normal;version=5.2");
    ASSERT_TRUE(WaitForWindow(*first));
    const std::pair<int, int> moved{137, 71};
    ASSERT_NE(WindowPosition(), moved);
    XMoveWindow(*mX, mWindow, moved.first, moved.second);
    XSync(*mX, False);
    ASSERT_TRUE(WaitUntil(*first, [&] { return WindowPosition() == moved; }));
    CloseAndExpectExit(*first);
    // The skin index is stored beside the placement.
    bool skinIndexStored = false;
    for (const fs::path& file : SettingsFiles(mFolder / "config")) {
        skinIndexStored |= ZEK::Testing::ReadText(file).find("CurrentSkinIndex") != std::string::npos;
    }
    EXPECT_TRUE(skinIndexStored);

    auto second = Start("second", "mode=normal;version=5.2");
    ASSERT_TRUE(WaitForWindow(*second));
    EXPECT_EQ(WindowPosition(), moved);
    CloseAndExpectExit(*second);
}

TEST_F(UpdaterGui, ASignalClosesTheWindowAsItsCloseBoxDoes)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        fs::remove_all(mFolder / "config");
        auto run = Start("first", "mode=normal;version=5.2");
        ASSERT_TRUE(WaitForWindow(*run));
        ASSERT_TRUE(WaitForTheDevice(*run));
        ASSERT_TRUE(run->Signal(signal));
        EXPECT_EQ(run->WaitForExit(kDeadline), 0) << run->ErrorOutput();
        // Written as at every close: the skin index and the placement.
        std::string settings;
        for (const fs::path& file : SettingsFiles(mFolder / "config")) {
            settings += ZEK::Testing::ReadText(file);
        }
        EXPECT_NE(settings.find("CurrentSkinIndex"), std::string::npos) << settings;
        EXPECT_NE(settings.find("WP="), std::string::npos) << settings;
    }
}

// Another program destroys the window of a run that waits for a device (or
// the window manager's frame around it): as the window is mapped, before it
// is drawn, or once it shows. A SIGTERM then ends the run as it ends one whose
// window was left alone: the same exit code, no end by an X error, within
// the deadline.
TEST_F(UpdaterGui, ASignalEndsTheRunByItsRulesAfterAnotherProgramDestroyedItsWindow)
{
    enum class Destroy { kNothing, kAtMap, kWindow, kFrame };
    struct Case {
        const char* name;
        bool underManager;
        Destroy destroy;
    };
    // Without a window manager the window mapped is the program's; under
    // one, the frame around it.
    const Case cases[] = {
        {"the window left alone", false, Destroy::kNothing},
        {"the window destroyed as it is mapped", false, Destroy::kAtMap},
        {"the window destroyed once drawn", false, Destroy::kWindow},
        {"the frame destroyed as it is mapped", true, Destroy::kAtMap},
        {"the frame destroyed once drawn", true, Destroy::kFrame},
        {"the window destroyed in its frame once drawn", true, Destroy::kWindow},
        {"the window left alone under a window manager", true, Destroy::kNothing},
    };
    Display* x = *mX;
    Gui::WindowManager manager;
    std::optional<int> leftAloneCode;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.underManager && !manager.Running()) {
            ASSERT_EQ(manager.Start(), "");
        }
        fs::remove_all(mFolder / "config");
        XSelectInput(x, mX->Root(), c.destroy == Destroy::kAtMap ? SubstructureNotifyMask : NoEventMask);
        XSync(x, False);
        auto run = Start("first", "mode=absent", {"-SILENT"});
        ASSERT_TRUE(run->Started());
        if (c.destroy == Destroy::kAtMap) {
            // The first top-level window of the program's size that is
            // mapped (the program's small helper window stays unmapped).
            ::Window mapped = 0;
            ASSERT_TRUE(WaitUntil(*run, [&] {
                while (mapped == 0 && XPending(x) > 0) {
                    XEvent event;
                    XNextEvent(x, &event);
                    Gui::XErrorTrap trap(x);
                    XWindowAttributes attributes{};
                    if (event.type == MapNotify && !event.xmap.override_redirect &&
                        XGetWindowAttributes(x, event.xmap.window, &attributes) && attributes.width >= 400) {
                        mapped = event.xmap.window;
                    }
                }
                return mapped != 0;
            })) << run->ErrorOutput();
            XSelectInput(x, mX->Root(), NoEventMask);
            Gui::XErrorTrap trap(x);
            XDestroyWindow(x, mapped);
            XSync(x, False);
            // The window's loop runs once a second start has handed its
            // command line over (the first listens from then on).
            auto second = Start("second", "mode=absent");
            EXPECT_EQ(second->WaitForExit(kDeadline), 0) << second->ErrorOutput();
        } else {
            ASSERT_TRUE(WaitForWindow(*run));
            if (c.destroy != Destroy::kNothing) {
                ::Window target = mWindow;
                while (c.destroy == Destroy::kFrame) {
                    ::Window root = 0;
                    ::Window parent = 0;
                    ::Window* children = nullptr;
                    unsigned count = 0;
                    ASSERT_TRUE(XQueryTree(x, target, &root, &parent, &children, &count));
                    if (children) {
                        XFree(children);
                    }
                    if (parent == root) {
                        break;
                    }
                    target = parent;
                }
                ASSERT_TRUE(c.destroy != Destroy::kFrame || target != mWindow) << "no frame";
                Gui::XErrorTrap trap(x);
                XDestroyWindow(x, target);
                XSync(x, False);
            }
        }
        ASSERT_TRUE(run->Signal(SIGTERM));
        const int code = run->WaitForExit(kDeadline);
        const std::string error = run->ErrorOutput();
        EXPECT_EQ(error.find("X Error"), std::string::npos) << error;
        EXPECT_EQ(error.find("AddressSanitizer"), std::string::npos) << error;
        // A window the program destroys itself is no window another
        // program destroyed: nothing about one is said.
        if (c.destroy == Destroy::kNothing) {
            EXPECT_EQ(error.find("Window: the X server refused"), std::string::npos) << error;
        }
        if (!leftAloneCode) {
            ASSERT_GE(code, 0) << error;
            leftAloneCode = code;
        } else {
            EXPECT_EQ(code, *leftAloneCode) << error;
        }
    }
}

TEST_F(UpdaterGui, ASignalWhileABoxIsOpenClosesTheBoxAndTheWindow)
{
    // Without a dialog program SELECT FILE… says so in a box, which waits
    // for the person.
    const ZEK::Testing::ScopedVariable language("LC_ALL", "C.UTF-8");
    fs::create_directories(mFolder / "bin");
    mPath = (mFolder / "bin").string();
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        fs::remove_all(mFolder / "config");
        auto run = Start("first", "mode=normal;version=5.2", {}, false);
        ASSERT_TRUE(WaitForWindow(*run));
        ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kSelectFileButton); })) << run->ErrorOutput();
        Click(kSelectFileButton);
        ASSERT_TRUE(WaitUntil(*run, [&] {
            const Gui::XWindowId box = FindBox(*mX, "Select Firmware File");
            return box != 0 && ShowsInk(*mX, box);
        })) << run->ErrorOutput();
        ASSERT_TRUE(run->Signal(signal));
        // The program ends as it would without the box, and the box goes.
        EXPECT_EQ(run->WaitForExit(kDeadline), 0) << run->ErrorOutput();
        EXPECT_TRUE(Gui::Eventually([&] { return FindBox(*mX, "Select Firmware File") == 0; }));
        std::string settings;
        for (const fs::path& file : SettingsFiles(mFolder / "config")) {
            settings += ZEK::Testing::ReadText(file);
        }
        EXPECT_NE(settings.find("WP="), std::string::npos) << settings;
    }
}

TEST_F(UpdaterGui, AFirmwarePathThatIsNotUtf8EndsTheStartInABoxThatFitsTheScreen)
{
    const ZEK::Testing::ScopedVariable language("LC_ALL", "C.UTF-8");
    const Gui::PixelRect screen{0, 0, DisplayWidth(mX->Get(), DefaultScreen(mX->Get())),
                                DisplayHeight(mX->Get(), DefaultScreen(mX->Get()))};
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"a short name", mFolder.string() + "/fw.bin\xff"},
        {"a name of 3,450 characters", "/" + std::string(3440, 'n') + "/fw\xff.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = Start("unusable", "mode=update", {"-ABSOLUTE_FIRMWARE_FILE_PATH=" + c.path}, false);
        Gui::XWindowId box = 0;
        ASSERT_TRUE(WaitUntil(*run, [&] { return (box = FindBox(*mX, "Error")) != 0; })) << run->ErrorOutput();
        // The whole box, its button included, lies on the screen.
        {
            const Gui::XErrorTrap trap(*mX);
            ASSERT_TRUE(Gui::LiesInside(Gui::ClientArea(*mX, box), screen)) << Gui::ClientArea(*mX, box);
        }
        ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsInk(*mX, box); })) << run->ErrorOutput();
        // The line on standard error too, once.
        EXPECT_EQ(Occurrences(run->ErrorOutput(), "\" cannot be sent: its path is not UTF-8 text"), 1u)
            << run->ErrorOutput();
        ASSERT_TRUE(PressReturnOn(*mX, *mInput, box, [&] { return !run->Running(); })) << run->ErrorOutput();
        EXPECT_EQ(run->WaitForExit(kDeadline), 7) << run->ErrorOutput();
    }
}

TEST_F(UpdaterGui, SettingsFilesThatAreNotTheProgramsGiveTheDefaults)
{
    // A first run writes the files and shows where the window starts.
    auto first = Start("first", "mode=normal;version=5.2");
    ASSERT_TRUE(WaitForWindow(*first));
    const std::pair<int, int> start = WindowPosition();
    XMoveWindow(*mX, mWindow, start.first + 40, start.second + 30);
    XSync(*mX, False);
    ASSERT_TRUE(WaitUntil(*first, [&] { return WindowPosition() != start; }));
    CloseAndExpectExit(*first);
    fs::path settings;
    fs::path placement;
    for (const fs::path& file : SettingsFiles(mFolder / "config")) {
        (file.extension() == ".ini" ? settings : placement) = file;
    }
    ASSERT_FALSE(settings.empty());
    ASSERT_FALSE(placement.empty());
    // "[section]" then "WP=<hex>": the record as stored, to be spoilt.
    const std::string stored = ZEK::Testing::ReadText(placement);
    const std::size_t record = stored.find("WP=");
    ASSERT_NE(record, std::string::npos) << stored;
    const std::string section = stored.substr(0, record);
    const std::string hex = stored.substr(record + 3, stored.find('\n', record) - record - 3);
    ASSERT_EQ(hex.size(), 88u) << stored;

    std::string deep = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < 5000; ++i) {
        deep += "<dict><key>k</key>";
    }
    const std::string junk = std::string("\x00\xff\xfe[\x01]=\n\x80", 9) + std::string(70000, 'x');
    struct Case {
        const char* name;
        std::string settings;
        std::string placement;
    };
    const std::vector<Case> cases = {
        {"a truncated file, a record a byte short",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>1_0_0</key><dict><key>CurrentSkin",
         section + "WP=" + hex.substr(0, hex.size() - 2) + "\n"},
        // The normal rectangle far off every display.
        {"nesting beyond any limit, a window off the screen", deep,
         section + "WP=" + hex.substr(0, 56) + "a0860100a0860100c089010016890100\n"},
        {"skin indexes out of range, a record that is not hex",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>1_0_0</key><dict><key>CurrentSkinIndex</key>"
         "<integer>2147483647</integer><key>CurrentSkinIndex</key><integer>-5</integer></dict></dict></plist>",
         section + "WP=" + std::string(88, 'z') + "\n"},
        {"bytes that are not text", junk, junk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(settings, std::ios::binary | std::ios::trunc) << c.settings;
        std::ofstream(placement, std::ios::binary | std::ios::trunc) << c.placement;
        auto run = Start("hostile", "mode=normal;version=5.2");
        ASSERT_TRUE(WaitForWindow(*run));
        EXPECT_TRUE(WaitForTheDevice(*run));
        EXPECT_EQ(WindowPosition(), start);
        CloseAndExpectExit(*run);
    }
}

TEST_F(UpdaterGui, ABootLoaderWithAProductIdOfItsOwnIsUpdatedThroughTheWindow)
{
    // Product id 5 in normal mode, 77 once the person has switched the device.
    const DeviceStep switched = Step("switch-to-update-on");
    const DeviceStep released = Step("slow-until");
    auto run = Start("first",
                     "mode=normal;version=5.2;latency=10;pid=5;bootpid=77;" + switched.Setting() + ";" +
                         released.Setting() + ";image-out=" + mReceived.string(),
                     {"-DEVICE_PID=5", "-DEVICE_BOOTLOADER_PID=77"});
    ASSERT_TRUE(WaitForWindow(*run));
    UpdateThroughTheWindow(*run, switched, released);
}

TEST_F(UpdaterGui, AnImageRewrittenDuringAnUploadThroughTheWindowShowsTheFailure)
{
    // The device answers slowly until the test lets the upload go on.
    const DeviceStep released = Step("slow-until");
    const fs::path progress = mFolder / "blocks.txt";
    auto run = Start("first",
                     "mode=update;" + released.Setting() + ";image-out=" + mReceived.string() +
                         ";progress-out=" + progress.string(),
                     {"-START_UPDATE_AUTOMATICALLY"});
    ASSERT_TRUE(WaitForWindow(*run));
    ASSERT_TRUE(UploadUnderWay(*run, progress)) << run->ErrorOutput();
    // Another image of the same size written over it.
    {
        std::fstream image(mImage, std::ios::binary | std::ios::in | std::ios::out);
        image.write(std::string(1000, '\x5A').data(), 1000);
    }
    released.Take();
    ASSERT_TRUE(WaitUntil(*run, [&] { return ShowsUnfinishedUpload() && ShowsErrorText(kDeviceText); }))
        << run->ErrorOutput();
    CloseAndExpectUpdateNotMade(
        *run, "the firmware image file changed during the upload; the device confirmed all 63 blocks, but was not "
              "told to finish the update.\n");
    EXPECT_FALSE(fs::exists(mReceived));
}

// A display of a run's own, which the test takes away as a crashed X server
// goes; the test's own connection to the program's display waits meanwhile
// and is put back at the end.
class OwnDisplay {
public:
    explicit OwnDisplay(std::unique_ptr<Gui::XConnection>& connection)
        : mConnection(connection), mSaved(std::move(connection))
    {
    }
    ~OwnDisplay() { mConnection = std::move(mSaved); }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    // Starts the server (DISPLAY names it) and connects the test to it: ""
    // or what went wrong.
    std::string Start()
    {
        const std::string error = mServer.Start();
        if (error.empty()) {
            mConnection = std::make_unique<Gui::XConnection>();
        }
        return error;
    }
    // The test's connection is closed while its server is there; then the
    // server is killed.
    bool Lose()
    {
        mConnection.reset();
        const bool killed = ::kill(mServer.Pid(), SIGKILL) == 0;
        mServer.Stop();
        return killed;
    }

private:
    std::unique_ptr<Gui::XConnection>& mConnection;
    std::unique_ptr<Gui::XConnection> mSaved;
    Gui::XvfbServer mServer;
};

TEST_F(UpdaterGui, ADisplayThatGoesAwayMidUploadLetsTheUploadEndByItsOwnRules)
{
    const fs::path progress = mFolder / "blocks.txt";
    struct Case {
        const char* name;
        // The simulator's settings beside the slow replies, the image and
        // the progress.
        const char* device;
        // ZEK_RENDERER; none for the default renderer.
        std::optional<std::string> renderer;
        int exitCode;
        // The line after the one that says the display was lost: the outcome's.
        const char* line;
    };
    const char* made = "The firmware update was made: the device reports firmware 00.53, the image's version.\n";
    const Case cases[] = {
        {"the device takes the whole image", "", std::nullopt, 0, made},
        {"the device takes it with the OpenGL renderer", "", "0", 0, made},
        {"the device goes at block 41", ";fault=vanish@40", std::nullopt, 6,
         "The display was lost during the firmware upload, and the update did not succeed: block 41 of 63: the "
         "device is gone; the device confirmed 40 of 63 blocks, so its firmware is incomplete.\n"},
    };
    const std::string lost = "The connection to the display was lost while the firmware update runs: it goes on to "
                             "its end, then the program ends.\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(mReceived);
        fs::remove(progress);
        fs::remove(mFolder / "slow-until");
        const ZEK::Testing::ScopedVariable renderer("ZEK_RENDERER", c.renderer);
        OwnDisplay display(mX);
        ASSERT_EQ(display.Start(), "");
        // The device answers slowly until the test lets the upload go on.
        const DeviceStep released = Step("slow-until");
        auto run = Start("first",
                         "mode=update;" + released.Setting() + ";image-out=" + mReceived.string() +
                             ";progress-out=" + progress.string() + c.device,
                         {"-START_UPDATE_AUTOMATICALLY"});
        ASSERT_TRUE(WaitForWindow(*run));
        ASSERT_TRUE(UploadUnderWay(*run, progress)) << run->ErrorOutput();
        ASSERT_TRUE(display.Lose());
        ASSERT_TRUE(WaitUntil(*run, [&] { return run->ErrorOutput().find(lost) != std::string::npos; }))
            << run->ErrorOutput();
        released.Take();
        EXPECT_EQ(run->WaitForExit(kDeadline), c.exitCode) << run->ErrorOutput();
        const std::string error = run->ErrorOutput();
        EXPECT_EQ(error.substr(error.find(lost) + lost.size()), c.line) << error;
        if (c.exitCode == 0) {
            ExpectDelivered();
        } else {
            EXPECT_FALSE(fs::exists(mReceived));
        }
    }
}

TEST_F(UpdaterGui, ADisplayLostOutsideAnUploadEndsAnAutomaticRunWithItsOutcome)
{
    const DeviceStep restarted = Step("restart-after-finish-on");
    struct Case {
        const char* name;
        std::string device;
        // The firmware option (none: the test's image).
        std::optional<std::string> file;
        // The line that shows the moment has come: the outcome's, which
        // the run then must not write again; empty: the device has taken
        // the image and restarts, and the window waits for it to come back.
        std::string outcome;
        int exitCode;
    };
    const Case cases[] = {
        {"the update made, the device restarting", "mode=update;" + restarted.Setting(), std::nullopt, "", 0},
        {"the update failed", "mode=update;fault=nak-start", std::nullopt,
         "The firmware update did not succeed: the device refused to start the upload, so it took nothing and its "
         "firmware is untouched.\n",
         6},
        {"the image cannot be used", "mode=update", "-ABSOLUTE_FIRMWARE_FILE_PATH=",
         "The firmware image cannot be sent: -ABSOLUTE_FIRMWARE_FILE_PATH= is given without a value, so it names no "
         "file (no other image is sent in its place)\n",
         6},
    };
    const std::string lost = "The connection to the display was lost";
    const ZEK::Testing::ScopedVariable language("LC_ALL", "C.UTF-8");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(mReceived);
        OwnDisplay display(mX);
        ASSERT_EQ(display.Start(), "");
        std::vector<std::string> options = {"-START_UPDATE_AUTOMATICALLY"};
        if (c.file) {
            options.push_back(*c.file);
        }
        auto run = Start("first", c.device + ";image-out=" + mReceived.string(), options, !c.file);
        ASSERT_TRUE(WaitForWindow(*run));
        ASSERT_TRUE(WaitUntil(*run, [&] {
            return c.outcome.empty() ? fs::exists(mReceived) : run->ErrorOutput().find(c.outcome) != std::string::npos;
        })) << run->ErrorOutput();
        ASSERT_TRUE(display.Lose());
        // A restart still awaited is waited for, as a part of the upload:
        // the device comes back once the run has said that the display is
        // lost (or has ended).
        static_cast<void>(WaitUntil(*run, [&] { return run->ErrorOutput().find(lost) != std::string::npos; }));
        restarted.Take();
        EXPECT_EQ(run->WaitForExit(kDeadline), c.exitCode) << run->ErrorOutput();
        const std::string error = run->ErrorOutput();
        EXPECT_EQ(Occurrences(error, lost), 1u) << error;
        // Not the display library's own end, which says nothing of the
        // outcome.
        EXPECT_EQ(error.find("X connection"), std::string::npos) << error;
        if (c.outcome.empty()) {
            EXPECT_EQ(Occurrences(error, "did not succeed") + Occurrences(error, "cannot be"), 0u) << error;
            ExpectDelivered();
            continue;
        }
        // The outcome's line, as the window met it, and again as the run's
        // last line, after the display's: no other cause is told.
        EXPECT_EQ(Occurrences(error, "did not succeed") + Occurrences(error, "cannot be"), 2u) << error;
        EXPECT_EQ(Occurrences(error, c.outcome), 2u) << error;
        EXPECT_EQ(LastLine(error), c.outcome) << error;
        EXPECT_LT(error.find(lost), error.rfind(c.outcome)) << error;
    }
}

TEST_F(UpdaterGui, AnAutomaticUpdateWhoseImageCannotBeUsedEndsWithSixWhenTheWindowCloses)
{
    const fs::path defaultImage = fs::path(UPDATER_PROGRAM).parent_path() / "VX31_Update_0053_0003.bin";
    ASSERT_FALSE(fs::exists(defaultImage)) << defaultImage;
    struct Case {
        const char* name;
        // The firmware option; none: the default image, which is not there.
        std::optional<std::string> file;
        // The one line that says why, as a run without the window says it
        // (for its caller, with no advice meant for the window): written as
        // the window starts for a file an option names, else as the run
        // ends.
        std::string line;
        bool bySignal;
    };
    const Case cases[] = {
        {"the option without a value, closed by its close box", "-ABSOLUTE_FIRMWARE_FILE_PATH=",
         "The firmware image cannot be sent: -ABSOLUTE_FIRMWARE_FILE_PATH= is given without a value, so it names no "
         "file (no other image is sent in its place)\n",
         false},
        {"a missing file, ended by SIGTERM", "-ABSOLUTE_FIRMWARE_FILE_PATH=" + (mFolder / "gone.bin").string(),
         "The firmware image \"" + (mFolder / "gone.bin").string() + "\" cannot be sent: it does not exist\n", true},
        {"the default image missing, closed by its close box", std::nullopt,
         "The firmware image \"" + defaultImage.string() + "\" cannot be sent: it does not exist\n", false},
    };
    const ZEK::Testing::ScopedVariable language("LC_ALL", "C.UTF-8");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> options = {"-START_UPDATE_AUTOMATICALLY"};
        if (c.file) {
            options.push_back(*c.file);
        }
        auto run = Start("first", "mode=update;image-out=" + mReceived.string(), options, false);
        ASSERT_TRUE(WaitForWindow(*run));
        if (c.file) {
            ASSERT_TRUE(WaitUntil(*run, [&] { return run->ErrorOutput().find(c.line) != std::string::npos; }))
                << run->ErrorOutput();
        }
        if (c.bySignal) {
            ASSERT_TRUE(run->Signal(SIGTERM));
        } else {
            SendDeleteWindow();
        }
        EXPECT_EQ(run->WaitForExit(kDeadline), 6) << run->ErrorOutput();
        const std::string error = run->ErrorOutput();
        EXPECT_EQ(Occurrences(error, c.line), 1u) << error;
        EXPECT_EQ(Occurrences(error, "cannot be"), 1u) << error;
        EXPECT_EQ(Occurrences(error, "did not succeed"), 0u) << error;
        EXPECT_EQ(Occurrences(error, "Select Firmware File"), 0u) << error;
        EXPECT_FALSE(fs::exists(mReceived));
    }
}

// A run asked to update that finds no device has made no update, however its
// window ends: closed, told to end by a signal, or its display lost. It ends
// with 6 and one line that says no device was found, where it was looked for
// and by which identifiers.
TEST_F(UpdaterGui, ARunAskedToUpdateThatFindsNoDeviceEndsWithSixHoweverItsWindowEnds)
{
    enum class Ending { kCloseBox, kSignal, kDisplayLost };
    struct Case {
        const char* option;
        Ending ending;
    };
    const Case cases[] = {
        {"-START_UPDATE_AUTOMATICALLY", Ending::kCloseBox},
        {"-START_UPDATE_AUTOMATICALLY", Ending::kSignal},
        {"-START_UPDATE_AUTOMATICALLY", Ending::kDisplayLost},
        {"-SILENT", Ending::kCloseBox},
        {"-SILENT", Ending::kSignal},
        {"-SILENT", Ending::kDisplayLost},
    };
    const std::string line =
        "The unattended firmware update did not succeed: no device was found: no USB device with vendor id 0x1209 "
        "and product id 0x0001 (normal mode and boot loader) is present (a device found by them is asked for its "
        "version through its MIDI port \"TAVIK Morvex DOVRA\" in normal mode, or through its boot loader's HID "
        "interface).\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + std::to_string(static_cast<int>(c.ending)));
        OwnDisplay display(mX);
        ASSERT_EQ(display.Start(), "");
        auto run = Start("first", "mode=absent;image-out=" + mReceived.string(), {c.option});
        ASSERT_TRUE(WaitForWindow(*run));
        // The window shows that no device was found.
        ASSERT_TRUE(WaitUntil(*run, [&] { return Shows(kScanButton); })) << run->ErrorOutput();
        switch (c.ending) {
        case Ending::kCloseBox:
            SendDeleteWindow();
            break;
        case Ending::kSignal:
            ASSERT_TRUE(run->Signal(SIGTERM));
            break;
        case Ending::kDisplayLost:
            ASSERT_TRUE(display.Lose());
            break;
        }
        EXPECT_EQ(run->WaitForExit(kDeadline), 6) << run->ErrorOutput();
        const std::string error = run->ErrorOutput();
        EXPECT_EQ(Occurrences(error, line), 1u) << error;
        EXPECT_EQ(Occurrences(error, "did not succeed"), 1u) << error;
        EXPECT_FALSE(fs::exists(mReceived));
    }
}

} // namespace
