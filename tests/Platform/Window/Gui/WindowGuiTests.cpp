// The system window on a real X server (the program's own Xvfb) with real
// input injected through XTEST: a click on a solid control clicks it, also
// right after the pointer jumped onto it, expose and resize repaint (solid
// areas read back from the screen), the window manager's close asks the
// application to exit, a file dropped from an XDND source reaches the
// control under it with its long path whole, and the main window's placement
// comes back in the next window. Under a window manager (openbox): the
// pointer resting on the window takes no grab, so another program's grab and
// its window lying over ours get their own input, and the placement keeps
// its size, position and maximized state run after run.
#include "ZEKFramework/ControlBase/OSWindow.h"

#include <gtest/gtest.h>

#include "Support/DockPlacements.h"
#include "Support/Gui/Pixels.h"
#include "Support/Gui/WindowLoop.h"
#include "Support/Gui/WindowManager.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/XTestInput.h"
#include "Support/Gui/XdndSource.h"
#include "Support/Gui/Xvfb.h"
#include "Support/Narrow.h"
#include "Support/NotificationCounter.h"
#include "Support/SolidLook.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/Look/Look.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Xlib last: its macros (None, Bool, Status, True) break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

ZEK_GUI_TEST_XVFB_ENVIRONMENT();

namespace ZEK {
namespace {

namespace Win = Platform::Window;
// The GUI test support (inside the fixture, Test names ::testing::Test).
namespace Gui = ZEK::Test;

using Testing::SolidColourLook;

class SolidControl : public LControl {
public:
    SolidControl(const RCPtr<LControl>& parent, const char* name, std::uint32_t rgb, const RectDouble& rect)
        : LControl(parent, WString(name))
    {
        AddLook(SolidColourLook(rgb));
        SetCurrentLook(0);
        LLayoutDescriptor& layout = *ConstCastRawPointer(GetLayout());
        layout.xPosition.absOffset = rect.x;
        layout.yPosition.absOffset = rect.y;
        for (LayoutAxisValue* size : {&layout.xSize, &layout.ySize}) {
            size->referenceKind = parent ? kLayoutReferenceSelf : kLayoutReferenceClient;
            size->relOffset = parent ? 0.0f : 1.0f;
        }
        layout.xSize.absOffset = parent ? rect.width : 0.0;
        layout.ySize.absOffset = parent ? rect.height : 0.0;
    }
    bool IsTransparentAt(const PointLong&) const override { return false; }
};

using Counter = Testing::NotificationCounter;

constexpr std::uint32_t kRed = 0xC00000;
constexpr std::uint32_t kBlue = 0x0000C0;
constexpr std::uint32_t kGreen = 0x00FF00;

// The title of the window OpenWindow shows, by which the tests find it on the
// server.
constexpr const char* kTitle = "zek-window-gui";

// Solid areas of the window OpenWindow shows, in client coordinates, kept a
// pixel or two inside the edges between the colours.
constexpr Gui::PixelRect kRedLeft{2, 2, 16, 96};
constexpr Gui::PixelRect kRedRight{72, 2, 126, 96};
constexpr Gui::PixelRect kBlueInside{22, 12, 46, 36};

class WindowGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mX = std::make_unique<Gui::XConnection>();
        mInput = std::make_unique<Gui::XTestInput>(*mX);
        mApp = new Testing::TestApplication();
        mBackend = Win::CreateDisplayBackend();
        ASSERT_TRUE(mBackend);
    }

    void TearDown() override
    {
        CloseWindow();
        mBackend.reset();
        mApp = nullptr;
        mInput.reset();
        mX.reset();
    }

    // A shown 200 x 100 window: red, with a blue control at (20, 10, 50, 40).
    void OpenWindow(const std::string& settings = std::string())
    {
        mWindow = new OSWindow(*mBackend);
        Win::WindowParams params;
        params.title = kTitle;
        params.client = {0, 0, 200, 100};
        ASSERT_EQ(mWindow->Create(params), S_OK);
        ASSERT_EQ(mWindow->InitializeRenderer(kRendererGdiplus), S_OK);
        if (!settings.empty()) {
            mWindow->SetPlacementStore(settings, "ZEKGuiTest");
            mWindow->RestorePlacement();
        }
        const ConstRCPtr<LRootWindow> root = mWindow->GetRootWindow();
        mTop = new SolidControl(nullptr, "top", kRed, RectDouble(0, 0, 200, 100));
        ASSERT_EQ(ConstCastRawPointer(root)->SetRootControl(mTop), S_OK);
        ASSERT_EQ(mTop->SetRootWindow(root), S_OK);
        // The root control's text is the window's title.
        mTop->SetText(WString(kTitle));
        mTop->SetRect(RectDouble(0, 0, 200, 100));
        mTarget = new SolidControl(mTop, "target", kBlue, RectDouble(20, 10, 50, 40));
        mTarget->SetRect(RectDouble(20, 10, 50, 40));
        mTop->UpdateConditions();
        mWindow->Show(true);
        // Input is injected only once the window has the focus.
        RunUntil([&] { return mWindow->HasFocus() && Solid(InClient(kRedLeft), kRed); });
        ASSERT_TRUE(mWindow->HasFocus());
        ASSERT_TRUE(Solid(InClient(kRedLeft), kRed));
    }

    void CloseWindow()
    {
        mTarget = nullptr;
        mTop = nullptr;
        if (mWindow) {
            mWindow->Destroy();
            mWindow = nullptr;
        }
    }

    // Runs the event loop until done says so; false after 10 s.
    template <class Done>
    bool RunUntil(const Done& done)
    {
        return Gui::RunWindowLoopUntil(*mBackend, done);
    }

    // area of the window's client area in screen coordinates.
    Gui::PixelRect InClient(Gui::PixelRect area) const { return Gui::InClientArea(*mWindow, area); }

    // Whether area of the screen shows rgb (0xRRGGBB), every pixel exactly:
    // the controls are filled with one solid colour.
    ::testing::AssertionResult Solid(Gui::PixelRect area, std::uint32_t rgb) const
    {
        return Gui::IsSolidColour(*mX, mX->Root(), area, Gui::Rgb::FromHex(rgb));
    }

    // Asks every top-level window to close, as a window manager does.
    void SendDeleteWindow()
    {
        Display* x = *mX;
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(x, mX->Root(), &root, &parent, &children, &count);
        for (unsigned i = 0; i < count; ++i) {
            Gui::SendWindowManagerProtocol(x, children[i], "WM_DELETE_WINDOW");
        }
        if (children) {
            XFree(children);
        }
        XSync(x, False);
    }

    // The X window of the window OpenWindow showed (inside its frame under a
    // window manager); 0 when there is none.
    ::Window ClientWindow() const
    {
        return Gui::FindWindowBelow(*mX, mX->Root(), [&](Gui::XWindowId window) {
            char* name = nullptr;
            const bool titled = XFetchName(*mX, window, &name) && name && std::string(name) == kTitle;
            if (name) {
                XFree(name);
            }
            return titled;
        });
    }

    std::unique_ptr<Gui::XConnection> mX;
    std::unique_ptr<Gui::XTestInput> mInput;
    RCPtr<Testing::TestApplication> mApp;
    std::unique_ptr<Win::Backend> mBackend;
    RCPtr<OSWindow> mWindow;
    RCPtr<SolidControl> mTop;
    RCPtr<SolidControl> mTarget;
};

TEST_F(WindowGuiTest, TheServerMakesEveryCursorShapeTheDropCursorsIncluded)
{
    OpenWindow();
    std::set<Win::CursorHandle> handles;
    for (std::size_t i = 0; i < Win::kCursorCount; ++i) {
        const auto shape = static_cast<Win::Cursor>(i);
        const Win::CursorHandle handle = mBackend->GetCursor(shape);
        EXPECT_NE(handle, 0u) << i;
        EXPECT_EQ(mBackend->GetCursor(shape), handle) << i;
        handles.insert(handle);
        ConstCastRawPointer(mWindow->GetRootWindow())->SetCursor(handle);
        OSWindow::RunEventLoopOnce(*mBackend, 0);
    }
    EXPECT_EQ(handles.size(), Win::kCursorCount);
}

TEST_F(WindowGuiTest, AClickOnAControlClicksIt)
{
    OpenWindow();
    RCPtr<Counter> clicks(new Counter());
    ASSERT_EQ(mTarget->RegisterClient(clicks, u"NID_LEFT_CLICK", 0), S_OK);
    const Gui::PixelRect target = InClient({30, 20, 1, 1});
    mInput->MoveTo(target.x, target.y);
    mInput->Click();
    EXPECT_TRUE(RunUntil([&] { return clicks->count > 0; }));
    // The release was handled too: nothing else arrives.
    for (int i = 0; i < 3; ++i) {
        OSWindow::RunEventLoopOnce(*mBackend, 0);
    }
    EXPECT_EQ(clicks->count, 1);
    mTarget->UnregisterClientFromAll(clicks);
}

// The program connects to the desktop on a thread while it loads; the display
// opens after that connection, whether it is still being made or not, and
// opens again after the first backend has ended.
class ConnectedAheadWindowGuiTest : public WindowGuiTest {
protected:
    void SetUp() override
    {
        Win::StartConnectingToDesktop();
        WindowGuiTest::SetUp();
    }
};

TEST_F(ConnectedAheadWindowGuiTest, TheWindowShowsAndTakesClicksAndOpensAgainAfterItsBackendEnded)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        OpenWindow();
        RCPtr<Counter> clicks(new Counter());
        ASSERT_EQ(mTarget->RegisterClient(clicks, u"NID_LEFT_CLICK", 0), S_OK);
        const Gui::PixelRect target = InClient({30, 20, 1, 1});
        mInput->MoveTo(target.x, target.y);
        mInput->Click();
        EXPECT_TRUE(RunUntil([&] { return clicks->count > 0; }));
        mTarget->UnregisterClientFromAll(clicks);
        CloseWindow();
        mBackend.reset();
        // Only the first call connects ahead; a later one, and a wait with
        // nothing begun, leave the opening to the backend.
        Win::StartConnectingToDesktop();
        Win::FinishConnectingToDesktop();
        mBackend = Win::CreateDisplayBackend();
        ASSERT_TRUE(mBackend);
    }
}

TEST_F(WindowGuiTest, AClickRightAfterAJumpOntoAControlClicksIt)
{
    OpenWindow();
    RCPtr<Counter> clicks(new Counter());
    ASSERT_EQ(mTarget->RegisterClient(clicks, u"NID_LEFT_CLICK", 0), S_OK);
    const ConstRCPtr<LRootWindow> root = mWindow->GetRootWindow();
    // Over the window, then off it, each seen by the window.
    const Gui::PixelRect over = InClient({150, 50, 1, 1});
    mInput->MoveTo(over.x, over.y);
    ASSERT_TRUE(RunUntil([&] { return root->GetHoverControl() == mTop; }));
    mInput->MoveTo(600, 500);
    ASSERT_TRUE(RunUntil([&] { return !root->GetHoverControl(); }));
    // Straight onto the control, with no path in between, and a click at once.
    const Gui::PixelRect target = InClient({30, 20, 1, 1});
    mInput->MoveTo(target.x, target.y);
    mInput->Click();
    EXPECT_TRUE(RunUntil([&] { return clicks->count > 0; }));
    EXPECT_EQ(root->GetHoverControl(), mTarget);
    mTarget->UnregisterClientFromAll(clicks);
}

TEST_F(WindowGuiTest, ExposeAndResizeRepaint)
{
    OpenWindow();
    EXPECT_TRUE(Solid(InClient(kRedLeft), kRed));
    EXPECT_TRUE(Solid(InClient(kBlueInside), kBlue));
    EXPECT_TRUE(Solid(InClient(kRedRight), kRed));
    // Another window over the control and part of the red and away again: the
    // uncovered part is repainted.
    Display* x = *mX;
    const Gui::PixelRect cover = InClient({0, 0, 100, 60});
    const ::Window coverWindow = XCreateSimpleWindow(x, mX->Root(), cover.x, cover.y, 100, 60, 0, 0, kGreen);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    XChangeWindowAttributes(x, coverWindow, CWOverrideRedirect, &attributes);
    XMapRaised(x, coverWindow);
    XSync(x, False);
    RunUntil([&] { return Solid(InClient(kBlueInside), kGreen); });
    ASSERT_TRUE(Solid(InClient(kBlueInside), kGreen));
    XDestroyWindow(x, coverWindow);
    XSync(x, False);
    RunUntil([&] {
        return Solid(InClient(kBlueInside), kBlue) && Solid(InClient(kRedLeft), kRed) &&
               Solid(InClient(kRedRight), kRed);
    });
    EXPECT_TRUE(Solid(InClient(kBlueInside), kBlue));
    EXPECT_TRUE(Solid(InClient(kRedLeft), kRed));
    EXPECT_TRUE(Solid(InClient(kRedRight), kRed));

    // Grown to 300 x 150: the new part is painted red, the control stays.
    mWindow->SetClientRect(RectT<std::int32_t>(0, 0, 300, 150));
    const Gui::PixelRect grown{202, 102, 96, 46};
    RunUntil([&] { return Solid(InClient(grown), kRed); });
    EXPECT_TRUE(Solid(InClient(grown), kRed));
    EXPECT_TRUE(Solid(InClient(kBlueInside), kBlue));
}

TEST_F(WindowGuiTest, CloseAsksTheApplicationToExit)
{
    OpenWindow();
    const RCPtr<LNotificationCenter> center = LNotificationCenterManager::GetDefaultNotificationCenter();
    RCPtr<Counter> exits(new Counter());
    ASSERT_EQ(center->RegisterClient(exits, u"NID_APP_EXIT_REQ", 0), S_OK);
    SendDeleteWindow();
    EXPECT_TRUE(RunUntil([&] { return exits->count > 0; }));
    EXPECT_TRUE(mWindow->IsCreated());
    center->UnregisterClientFromAll(exits);
    center->DiscardQueued();
}

TEST_F(WindowGuiTest, TheRootControlsSizeLimitsReachTheServerAsHints)
{
    OpenWindow();
    LayoutAxisLimit minimum;
    LayoutAxisLimit maximum;
    minimum.absOffset = 120;
    maximum.absOffset = 400;
    ASSERT_GE(mTop->SetMinMaxSize(0, minimum, maximum), 0);
    minimum.absOffset = 80;
    maximum.absOffset = 0;
    ASSERT_GE(mTop->SetMinMaxSize(1, minimum, maximum), 0);
    mWindow->SetClientRect(RectT<std::int32_t>(0, 0, 1000, 10));
    ASSERT_TRUE(RunUntil([&] { return mWindow->GetPlatformWindow()->GetClientRect().width == 400; }));
    EXPECT_EQ(mWindow->GetPlatformWindow()->GetClientRect().height, 80);

    // Without a window manager nobody else reads them; a window manager
    // holds the user's sizing to them.
    Display* x = *mX;
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(x, mX->Root(), &root, &parent, &children, &count);
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        XSizeHints hints{};
        long supplied = 0;
        if (XGetWMNormalHints(x, children[i], &hints, &supplied) && (hints.flags & PMinSize) &&
            (hints.flags & PMaxSize)) {
            found = hints.min_width == 120 && hints.min_height == 80 && hints.max_width == 400;
        }
    }
    if (children) {
        XFree(children);
    }
    EXPECT_TRUE(found);
}

class FileTarget : public SolidControl {
public:
    using SolidControl::SolidControl;
    bool CanAcceptFiles(const WStringArray&) const override { return true; }
    ZEKRESULT AcceptFiles(const WStringArray& files) override
    {
        for (std::uint32_t i = 0; i < files.GetCount(); ++i) {
            dropped.push_back(Testing::Narrow(files.GetData()[i]));
        }
        return S_OK;
    }
    std::vector<std::string> dropped;
};

TEST_F(WindowGuiTest, AFileDroppedOnAControlThatTakesFilesReachesIt)
{
    OpenWindow();
    const RCPtr<FileTarget> files(new FileTarget(mTop, "files", kBlue, RectDouble(100, 10, 50, 40)));
    files->SetRect(RectDouble(100, 10, 50, 40));
    mTop->UpdateConditions();
    // Longer than a path component may be, with a space sent as %20.
    const std::string path = "/tmp/" + std::string(280, 'x') + "/a b.txt";
    const Gui::PixelRect point = InClient({120, 20, 1, 1});
    // The pointer is where the drag ends, as in a real drag: the window finds
    // the control under it there.
    mInput->MoveTo(point.x, point.y);
    std::future<Gui::DropReport> drop = Gui::StartUriListDrop(point.x, point.y, Gui::FileUriList({path}));
    // The drop runs on its own connection; the window's events are pumped
    // here until it has ended.
    const auto ended = [&] { return drop.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    RunUntil([&] { return ended() && !files->dropped.empty(); });
    ASSERT_TRUE(ended());
    const Gui::DropReport report = drop.get();
    EXPECT_EQ(report.outcome, Gui::DropOutcome::kDropped) << Gui::ToString(report.outcome) << ": " << report.detail;
    EXPECT_TRUE(report.dataRequested);
    EXPECT_EQ(files->dropped, std::vector<std::string>{path});
}

TEST_F(WindowGuiTest, ThePlacementComesBackInTheNextWindow)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zek-window-gui-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const std::string settings = (folder / "settings").string();
    OpenWindow(settings);
    mWindow->SetClientRect(RectT<std::int32_t>(300, 200, 260, 130));
    ASSERT_TRUE(
        RunUntil([&] { return mWindow->GetPlatformWindow()->GetClientRect() == Win::Rect{300, 200, 260, 130}; }));
    CloseWindow();
    OpenWindow(settings);
    EXPECT_EQ(mWindow->GetPlatformWindow()->GetClientRect(), (Win::Rect{300, 200, 260, 130}));
    // On the screen where it was placed, not only as the window reports it.
    const Gui::PixelRect blue{300 + 22, 200 + 12, 46, 36};
    RunUntil([&] { return Solid(blue, kBlue); });
    EXPECT_TRUE(Solid(blue, kBlue));
    CloseWindow();
    std::filesystem::remove_all(folder);
}

// The tests whose behaviour depends on a window manager run under one.
class ManagedWindowGuiTest : public WindowGuiTest {
protected:
    void SetUp() override
    {
        const std::string started = mManager.Start();
        ASSERT_EQ(started, "");
        WindowGuiTest::SetUp();
    }
    void TearDown() override
    {
        WindowGuiTest::TearDown();
        mManager.Stop();
    }

    // Whether another program, on its own connection, can grab the pointer
    // now; the grab is let go at once.
    static bool AnotherProgramGrabsThePointer(Gui::XConnection& other)
    {
        const int grabbed =
            XGrabPointer(other, other.Root(), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime);
        XUngrabPointer(other, CurrentTime);
        XSync(other, False);
        return grabbed == GrabSuccess;
    }

    // Asks the window manager to maximize the window or to make it normal
    // again, as its title bar's button does.
    void SetMaximized(bool maximized)
    {
        Display* x = *mX;
        const ::Window client = ClientWindow();
        ASSERT_NE(client, 0u);
        Gui::RequestMaximized(x, client, maximized ? 1 : 0, 2);
        XSync(x, False);
    }

    // Whether the window manager keeps the window maximized.
    bool IsMaximized() const
    {
        const ::Window client = ClientWindow();
        const auto state = client != 0 ? Gui::ReadProperty(*mX, client, "_NET_WM_STATE") : std::nullopt;
        const Atom vertical = XInternAtom(*mX, "_NET_WM_STATE_MAXIMIZED_VERT", False);
        return state && std::find(state->values.begin(), state->values.end(), vertical) != state->values.end();
    }

    Win::Rect ClientRect() const { return mWindow->GetPlatformWindow()->GetClientRect(); }

    std::string SettingsFile()
    {
        mFolder = std::filesystem::temp_directory_path() / ("zek-window-gui-" + std::to_string(::getpid()));
        std::filesystem::remove_all(mFolder);
        return (mFolder / "settings").string();
    }

    Gui::WindowManager mManager;
    std::filesystem::path mFolder;
};

TEST_F(ManagedWindowGuiTest, ThePointerOverTheWindowTakesNoGrabAndAWindowOverOursGetsItsOwnClicks)
{
    OpenWindow();
    RCPtr<Counter> clicks(new Counter());
    RCPtr<Counter> presses(new Counter());
    ASSERT_EQ(mTarget->RegisterClient(clicks, u"NID_LEFT_CLICK", 0), S_OK);
    ASSERT_EQ(mTarget->RegisterClient(presses, u"NID_MOUSE_DOWN", 0), S_OK);
    const ConstRCPtr<LRootWindow> root = mWindow->GetRootWindow();
    Gui::XConnection other;

    // A click on our control, and the pointer resting on it, then on the
    // window: another program can grab the pointer each time.
    const Gui::PixelRect target = InClient({30, 20, 1, 1});
    mInput->MoveTo(target.x, target.y);
    mInput->Click();
    ASSERT_TRUE(RunUntil([&] { return clicks->count == 1; }));
    EXPECT_TRUE(AnotherProgramGrabsThePointer(other));
    const Gui::PixelRect rest = InClient({150, 50, 1, 1});
    mInput->MoveTo(rest.x, rest.y);
    ASSERT_TRUE(RunUntil([&] { return root->GetHoverControl() == mTop; }));
    EXPECT_TRUE(AnotherProgramGrabsThePointer(other));

    // Another program's window over our control: a click on it is its own.
    const Gui::PixelRect cover = InClient({10, 5, 70, 50});
    const ::Window coverWindow =
        XCreateSimpleWindow(other, other.Root(), cover.x, cover.y, cover.width, cover.height, 0, 0, kGreen);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    XChangeWindowAttributes(other, coverWindow, CWOverrideRedirect, &attributes);
    XSelectInput(other, coverWindow, ButtonPressMask);
    XMapRaised(other, coverWindow);
    XSync(other, False);
    ASSERT_TRUE(RunUntil([&] { return Solid(InClient(kBlueInside), kGreen); }));
    mInput->MoveTo(target.x, target.y);
    mInput->Click();
    XEvent event;
    EXPECT_TRUE(Gui::NextEventWhere(
        other, event, [&](const XEvent& e) { return e.type == ButtonPress && e.xbutton.window == coverWindow; }));
    // Back on our window: once it has seen that, it has seen everything the
    // server sent it before, a press included.
    mInput->MoveTo(rest.x, rest.y);
    ASSERT_TRUE(RunUntil([&] { return root->GetHoverControl() == mTop; }));
    EXPECT_EQ(presses->count, 1);
    XDestroyWindow(other, coverWindow);
    XSync(other, False);
    mTarget->UnregisterClientFromAll(clicks);
    mTarget->UnregisterClientFromAll(presses);
}

TEST_F(ManagedWindowGuiTest, ThePlacementKeepsItsSizeAndPositionRunAfterRun)
{
    const std::string settings = SettingsFile();
    OpenWindow(settings);
    const Win::Rect placed{300, 200, 250, 120};
    mWindow->SetClientRect(RectT<std::int32_t>(placed.x, placed.y, placed.width, placed.height));
    ASSERT_TRUE(RunUntil([&] { return ClientRect() == placed; }));
    // The window manager's frame is around the client area, not in it.
    EXPECT_NE(mWindow->GetPlatformWindow()->GetFrameRect(), placed);
    const Gui::PixelRect blue{placed.x + 22, placed.y + 12, 46, 36};
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        CloseWindow();
        OpenWindow(settings);
        EXPECT_TRUE(RunUntil([&] { return ClientRect() == placed && Solid(blue, kBlue); }));
        EXPECT_EQ(ClientRect(), placed);
    }
    CloseWindow();
    std::filesystem::remove_all(mFolder);
}

TEST_F(ManagedWindowGuiTest, AMaximizedWindowComesBackMaximizedAndRestoresToItsNormalRectangle)
{
    const std::string settings = SettingsFile();
    OpenWindow(settings);
    const Win::Rect placed{300, 200, 250, 120};
    mWindow->SetClientRect(RectT<std::int32_t>(placed.x, placed.y, placed.width, placed.height));
    ASSERT_TRUE(RunUntil([&] { return ClientRect() == placed; }));
    SetMaximized(true);
    ASSERT_TRUE(RunUntil([&] { return IsMaximized() && ClientRect().width > placed.width; }));
    CloseWindow();

    OpenWindow(settings);
    EXPECT_TRUE(RunUntil([&] { return IsMaximized() && ClientRect().width > placed.width; }));
    SetMaximized(false);
    const Gui::PixelRect blue{placed.x + 22, placed.y + 12, 46, 36};
    EXPECT_TRUE(RunUntil([&] { return !IsMaximized() && ClientRect() == placed && Solid(blue, kBlue); }));
    EXPECT_EQ(ClientRect(), placed);
    CloseWindow();
    std::filesystem::remove_all(mFolder);
}

} // namespace
} // namespace ZEK
