// The system window on a real X server (Xvfb, started here and ended by its
// process id) with real input injected through XTEST: a click on a solid
// control clicks it, expose and resize repaint (read back with XGetImage),
// the window manager's close asks the application to exit, a file dropped
// from a small XDND source of the test's own reaches the control under it
// with its long path whole, and the main window's placement comes back in
// the next window.
#include "ZEKFramework/ControlBase/OSWindow.h"

#include "Support/DockPlacements.h"
#include "Support/Narrow.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/Look/Look.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

extern char** environ;

namespace ZEK {
namespace {

namespace Win = Platform::Window;

// An X server of the test program's own. It does not reset when its last
// client leaves (between tests): a reset refuses connections meanwhile.
class XServer {
public:
    XServer()
    {
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen",  "0",
                              "1024x768x24", "-nolisten",  "tcp",      "-noreset", nullptr};
        if (::posix_spawnp(&mPid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            mPid = 0;
        }
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (mPid != 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(fds[0]);
        if (!number.empty()) {
            mDisplay = ":" + number;
        }
    }
    ~XServer()
    {
        if (mPid != 0) {
            ::kill(mPid, SIGTERM);
            ::waitpid(mPid, nullptr, 0);
        }
    }
    const std::string& GetDisplay() const { return mDisplay; }

private:
    pid_t mPid = 0;
    std::string mDisplay;
};

RCPtr<LLook> SolidLook(std::uint32_t rgb)
{
    const ConstRCPtr<LColorizer> solid =
        LColorizer::GetGenerated(ColorT<float>(0xFF000000u | rgb), LColorizer::kSolid, ColorT<float>(), 0, 0, 0, 0);
    const ConstRCPtr<LVisualPartDescriptor> fill =
        LVisualPartDescriptor::GetGeneratedForFill(solid, 1, 1, kResizeStretch, 1.0f, LImageLocation());
    const ConstRCPtr<LDockedPart> client = LDockedPart::GetOrCreate(fill, Test::Placement(15, 0, 0, 0, 0));
    return LLook::Create(LLookDescriptor::Create(LLookDescriptorBase::FindOrCreate(client, nullptr, nullptr)), false);
}

class SolidControl : public LControl {
public:
    SolidControl(const RCPtr<LControl>& parent, const char* name, std::uint32_t rgb, const RectDouble& rect)
        : LControl(parent, WString(name))
    {
        AddLook(SolidLook(rgb));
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

class Counter : public LNotificationReceiver {
public:
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&) override
    {
        ++count;
    }
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>&, NotificationID) override
    {
        return S_OK;
    }
    int count = 0;
};

constexpr std::uint32_t kRed = 0xC00000;
constexpr std::uint32_t kBlue = 0x0000C0;

class WindowGuiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sServer = new XServer(); }
    static void TearDownTestSuite()
    {
        delete sServer;
        sServer = nullptr;
    }

    void SetUp() override
    {
        ASSERT_FALSE(sServer->GetDisplay().empty()) << "Xvfb did not start";
        ::setenv("DISPLAY", sServer->GetDisplay().c_str(), 1);
        mX = XOpenDisplay(sServer->GetDisplay().c_str());
        ASSERT_TRUE(mX);
        mApp = new Testing::TestApplication();
        mBackend = Win::CreateDisplayBackend();
        ASSERT_TRUE(mBackend);
    }

    void TearDown() override
    {
        CloseWindow();
        mBackend.reset();
        mApp = nullptr;
        if (mX) {
            XCloseDisplay(mX);
        }
    }

    // A shown 200 x 100 window: red, with a blue control at (20, 10, 50, 40).
    void OpenWindow(const std::string& settings = std::string())
    {
        mWindow = new OSWindow(*mBackend);
        Win::WindowParams params;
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
        mTop->SetRect(RectDouble(0, 0, 200, 100));
        mTarget = new SolidControl(mTop, "target", kBlue, RectDouble(20, 10, 50, 40));
        mTarget->SetRect(RectDouble(20, 10, 50, 40));
        mTop->UpdateConditions();
        mWindow->Show(true);
        // Input is injected only once the window has the focus.
        const Win::Rect client = mWindow->GetPlatformWindow()->GetClientRect();
        ASSERT_TRUE(RunUntil([&] { return mWindow->HasFocus() && Pixel(client.x + 5, client.y + 5) == kRed; }));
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
    bool RunUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            OSWindow::RunEventLoopOnce(*mBackend);
        }
        return true;
    }

    // A screen pixel as 0xRRGGBB.
    std::uint32_t Pixel(int x, int y)
    {
        XImage* image = XGetImage(mX, DefaultRootWindow(mX), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) {
            return 0xFFFFFFFF;
        }
        const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
        XDestroyImage(image);
        return pixel;
    }

    // Asks every top-level window to close, as a window manager does.
    void SendDeleteWindow()
    {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(mX, DefaultRootWindow(mX), &root, &parent, &children, &count);
        for (unsigned i = 0; i < count; ++i) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = children[i];
            event.xclient.message_type = XInternAtom(mX, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(XInternAtom(mX, "WM_DELETE_WINDOW", False));
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(mX, children[i], False, NoEventMask, &event);
        }
        if (children) {
            XFree(children);
        }
        XSync(mX, False);
    }

    // Drops uri as a file on the window's client point (x, y) from a small
    // XDND source of the test's own, serving the selection while the loop
    // runs until done says so; false after 10 s.
    bool DropFile(const std::string& uri, int x, int y, const std::function<bool()>& done)
    {
        const auto atom = [&](const char* name) { return XInternAtom(mX, name, False); };
        const Atom uriList = atom("text/uri-list");
        const ::Window source = XCreateSimpleWindow(mX, DefaultRootWindow(mX), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(mX, atom("XdndSelection"), source, CurrentTime);
        const Win::Rect client = mWindow->GetPlatformWindow()->GetClientRect();
        // The pointer is where the drag ends, as in a real drag.
        XTestFakeMotionEvent(mX, -1, client.x + x, client.y + y, CurrentTime);
        ::Window target = 0;
        int targetX = 0;
        int targetY = 0;
        XTranslateCoordinates(mX, DefaultRootWindow(mX), DefaultRootWindow(mX), client.x + x, client.y + y, &targetX,
                              &targetY, &target);
        const auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = target;
            event.xclient.message_type = atom(type);
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(source);
            event.xclient.data.l[1] = l1;
            event.xclient.data.l[2] = l2;
            event.xclient.data.l[3] = l3;
            event.xclient.data.l[4] = l4;
            XSendEvent(mX, target, False, NoEventMask, &event);
            XSync(mX, False);
        };
        send("XdndEnter", 5L << 24, static_cast<long>(uriList), 0, 0);
        send("XdndPosition", 0, (static_cast<long>(client.x + x) << 16) | (client.y + y), CurrentTime,
             static_cast<long>(atom("XdndActionCopy")));
        for (int i = 0; i < 5; ++i) {
            OSWindow::RunEventLoopOnce(*mBackend, 10);
        }
        send("XdndDrop", 0, CurrentTime, 0, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool finished = false;
        while (!finished) {
            if (std::chrono::steady_clock::now() > deadline) {
                break;
            }
            while (XPending(mX) > 0) {
                XEvent event;
                XNextEvent(mX, &event);
                if (event.type == SelectionRequest) {
                    const XSelectionRequestEvent& request = event.xselectionrequest;
                    XChangeProperty(mX, request.requestor, request.property, request.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(uri.data()), static_cast<int>(uri.size()));
                    XEvent reply{};
                    reply.xselection.type = SelectionNotify;
                    reply.xselection.requestor = request.requestor;
                    reply.xselection.selection = request.selection;
                    reply.xselection.target = request.target;
                    reply.xselection.property = request.property;
                    reply.xselection.time = request.time;
                    XSendEvent(mX, request.requestor, False, NoEventMask, &reply);
                    XSync(mX, False);
                }
            }
            OSWindow::RunEventLoopOnce(*mBackend, 10);
            finished = done();
        }
        XDestroyWindow(mX, source);
        XSync(mX, False);
        return finished;
    }

    static XServer* sServer;
    Display* mX = nullptr;
    RCPtr<Testing::TestApplication> mApp;
    std::unique_ptr<Win::Backend> mBackend;
    RCPtr<OSWindow> mWindow;
    RCPtr<SolidControl> mTop;
    RCPtr<SolidControl> mTarget;
};

XServer* WindowGuiTest::sServer = nullptr;

TEST_F(WindowGuiTest, AClickOnAControlClicksIt)
{
    OpenWindow();
    RCPtr<Counter> clicks(new Counter());
    ASSERT_EQ(mTarget->RegisterClient(clicks, u"NID_LEFT_CLICK", 0), S_OK);
    XTestFakeMotionEvent(mX, -1, 30, 20, CurrentTime);
    XTestFakeButtonEvent(mX, 1, True, CurrentTime);
    XTestFakeButtonEvent(mX, 1, False, CurrentTime);
    XSync(mX, False);
    EXPECT_TRUE(RunUntil([&] { return clicks->count > 0; }));
    // The release was handled too: nothing else arrives.
    for (int i = 0; i < 3; ++i) {
        OSWindow::RunEventLoopOnce(*mBackend, 0);
    }
    EXPECT_EQ(clicks->count, 1);
    mTarget->UnregisterClientFromAll(clicks);
}

TEST_F(WindowGuiTest, ExposeAndResizeRepaint)
{
    OpenWindow();
    EXPECT_EQ(Pixel(5, 5), kRed);
    EXPECT_EQ(Pixel(30, 20), kBlue);
    EXPECT_EQ(Pixel(199, 99), kRed);
    // Another window over it and away again: the uncovered part is repainted.
    ::Window cover = XCreateSimpleWindow(mX, DefaultRootWindow(mX), 0, 0, 100, 60, 0, 0, 0x00FF00);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    XChangeWindowAttributes(mX, cover, CWOverrideRedirect, &attributes);
    XMapRaised(mX, cover);
    XSync(mX, False);
    ASSERT_TRUE(RunUntil([&] { return Pixel(30, 20) == 0x00FF00; }));
    XDestroyWindow(mX, cover);
    XSync(mX, False);
    EXPECT_TRUE(RunUntil([&] { return Pixel(30, 20) == kBlue && Pixel(5, 5) == kRed; }));

    mWindow->SetClientRect(RectT<std::int32_t>(0, 0, 300, 150));
    EXPECT_TRUE(RunUntil([&] { return Pixel(290, 140) == kRed; }));
    EXPECT_EQ(Pixel(30, 20), kBlue);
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
    const std::string path = "/tmp/" + std::string(280, 'x') + "/a b.txt";
    EXPECT_TRUE(DropFile("file:///tmp/" + std::string(280, 'x') + "/a%20b.txt\r\n", 120, 20,
                         [&] { return !files->dropped.empty(); }));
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
    EXPECT_TRUE(RunUntil([&] { return Pixel(300 + 30, 200 + 20) == kBlue; }));
    CloseWindow();
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace ZEK
