// The skinned window of the start-up benchmark, started as its own process:
// the framework's start (the control factory with the updater's built-in
// description and the controls library, the application object, the main
// window's root control at 800 x 630 in a system window) driven by the event
// loop until its first frame is on the X server.
//
//   SkinnedWindow <fd> exit|idle
//
// Writes one byte to <fd> once the first frame is presented (the window
// layer's present waits for the X server), then exits, or with "idle" keeps
// running the event loop until the process is ended.
#include "Platform/Window/Window.h"
#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/OSWindow.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/ControlsLibrary.h"
#include "ZEKFramework/Renderer/Renderer.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace ZEK;
namespace Win = Platform::Window;

constexpr std::int32_t kWidth = 800;
constexpr std::int32_t kHeight = 630;

// The display backend's window, passed through, telling when a present put
// copied pixels on the screen.
class PresentWatch final : public Win::Window {
public:
    PresentWatch(std::unique_ptr<Win::Window> window, int& presented)
        : mWindow(std::move(window)), mPresented(presented)
    {
    }

    std::int32_t GetDpiX() const override { return mWindow->GetDpiX(); }
    void CopyFromFrame(const std::uint8_t* pixels, std::int32_t stride, std::int32_t width, std::int32_t height,
                       std::int32_t x, std::int32_t y, std::int32_t rectWidth, std::int32_t rectHeight) override
    {
        mCopied = true;
        mWindow->CopyFromFrame(pixels, stride, width, height, x, y, rectWidth, rectHeight);
    }
    std::uint32_t GetId() const override { return mWindow->GetId(); }
    std::uint64_t GetSystemId() const override { return mWindow->GetSystemId(); }
    Win::WindowKind GetKind() const override { return mWindow->GetKind(); }
    std::uint32_t GetOwner() const override { return mWindow->GetOwner(); }
    void Show(bool show) override { mWindow->Show(show); }
    bool IsVisible() const override { return mWindow->IsVisible(); }
    Win::Rect GetClientRect() const override { return mWindow->GetClientRect(); }
    Win::Rect GetFrameRect() const override { return mWindow->GetFrameRect(); }
    void SetClientRect(const Win::Rect& rect) override { mWindow->SetClientRect(rect); }
    void SetClientSize(std::int32_t width, std::int32_t height) override { mWindow->SetClientSize(width, height); }
    Win::Rect GetNormalClientRect() const override { return mWindow->GetNormalClientRect(); }
    bool IsMaximized() const override { return mWindow->IsMaximized(); }
    void Maximize() override { mWindow->Maximize(); }
    void Restore() override { mWindow->Restore(); }
    void SetClientSizeLimits(const Win::Point& minimum, const Win::Point& maximum) override
    {
        mWindow->SetClientSizeLimits(minimum, maximum);
    }
    void SetTitle(const std::string& utf8) override { mWindow->SetTitle(utf8); }
    void SetStackingOwner(std::uint32_t owner) override { mWindow->SetStackingOwner(owner); }
    void Raise() override { mWindow->Raise(); }
    void RaiseKeepingFocus() override { mWindow->RaiseKeepingFocus(); }
    void SetTopMost(bool topMost) override { mWindow->SetTopMost(topMost); }
    void SetFocus() override { mWindow->SetFocus(); }
    bool HasFocus() const override { return mWindow->HasFocus(); }
    void CaptureMouse(bool capture) override { mWindow->CaptureMouse(capture); }
    void SetCursor(Win::CursorHandle cursor) override { mWindow->SetCursor(cursor); }
    void SetAcceptDrops(bool accept) override { mWindow->SetAcceptDrops(accept); }
    bool AcceptsDrops() const override { return mWindow->AcceptsDrops(); }
    void Present() override
    {
        mWindow->Present();
        // Only a present of a shown window reaches the screen.
        if (mCopied && mWindow->IsVisible()) {
            ++mPresented;
        }
        mCopied = false;
    }

private:
    std::unique_ptr<Win::Window> mWindow;
    int& mPresented;
    bool mCopied = false;
};

// The display backend, passed through, with its windows watched.
class WatchingBackend final : public Win::Backend {
public:
    explicit WatchingBackend(std::unique_ptr<Win::Backend> backend) : mBackend(std::move(backend)) {}

    std::unique_ptr<Win::Window> CreateWindow(const Win::WindowParams& params) override
    {
        std::unique_ptr<Win::Window> window = mBackend->CreateWindow(params);
        if (!window) {
            return nullptr;
        }
        return std::make_unique<PresentWatch>(std::move(window), presented);
    }
    bool WaitEvent(Win::Event& event, std::int32_t timeoutMs) override { return mBackend->WaitEvent(event, timeoutMs); }
    void Wake() override { mBackend->Wake(); }
    void PostQuit() override { mBackend->PostQuit(); }
    Win::Point GetPointerPosition() const override { return mBackend->GetPointerPosition(); }
    std::uint32_t GetButtons() const override { return mBackend->GetButtons(); }
    std::uint32_t GetModifiers() const override { return mBackend->GetModifiers(); }
    std::uint32_t GetWindowAt(const Win::Point& screen) const override { return mBackend->GetWindowAt(screen); }
    std::uint32_t GetFocusWindow() const override { return mBackend->GetFocusWindow(); }
    std::vector<Win::Rect> GetDisplays() const override { return mBackend->GetDisplays(); }
    Win::Rect GetWorkArea() const override { return mBackend->GetWorkArea(); }
    std::int32_t GetWindowDpi(std::uint32_t window) const override { return mBackend->GetWindowDpi(window); }
    Win::CursorHandle GetCursor(Win::Cursor shape) override { return mBackend->GetCursor(shape); }

    // Presents of shown windows with pixels in them.
    int presented = 0;

private:
    std::unique_ptr<Win::Backend> mBackend;
};

int Fail(const char* what)
{
    std::fprintf(stderr, "SkinnedWindow: %s\n", what);
    return 1;
}

int Run(int signalFd, bool idle)
{
    const RCPtr<LControlFactory> factory(new LControlFactory(WString(u"Updater")));
    if (FAILED(factory->LoadApplication(WString(u"::"), 9))) {
        return Fail("the built-in description did not load");
    }
    if (FAILED(RegisterControlsLibrary(*factory))) {
        return Fail("the controls library did not register");
    }
    // The updater's main control is not part of the framework: a plain
    // control draws its looks in its place.
    factory->RegisterControlClass(WString(u"Brannix.MainControl"), &LControl::Create<LControl>);
    const RCPtr<LFrameworkApp> application(new LFrameworkApp(factory));

    std::unique_ptr<Win::Backend> display = Win::CreateDisplayBackend();
    if (!display) {
        return Fail("no display");
    }
    WatchingBackend backend(std::move(display));
    RCPtr<OSWindow> window(new OSWindow(backend));
    Win::WindowParams params;
    params.title = "Firmware Updater";
    params.client = {0, 0, kWidth, kHeight};
    params.resizable = false;
    if (window->Create(params) != S_OK || window->InitializeRenderer(kRendererGdiplus) != S_OK) {
        return Fail("the window could not be made");
    }
    const RCPtr<LRootWindow> root = ConstCastRCPtr(window->GetRootWindow());
    if (FAILED(root->CreateRootControl(WString(u"mainControl"))) || !root->GetRootControl()) {
        return Fail("the main window's root control could not be made");
    }
    // The description's main control is smaller and of a fixed size; here it
    // fills the 800 x 630 window.
    const RCPtr<LControl> top = ConstCastRCPtr(root->GetRootControl());
    const double extents[2] = {kWidth, kHeight};
    for (std::int32_t axis = 0; axis < 2; ++axis) {
        LayoutAxisPosition position;
        LayoutAxisValue size;
        LayoutAxisLimit minimum;
        LayoutAxisLimit maximum;
        top->GetPlacement(axis, position, size);
        top->GetMinMaxSize(axis, minimum, maximum);
        size.absOffset = minimum.absOffset = maximum.absOffset = extents[axis];
        top->SetMinMaxSize(axis, minimum, maximum);
        top->SetPlacement(axis, position, size);
    }
    window->Show(true);

    while (backend.presented == 0) {
        if (!OSWindow::RunEventLoopOnce(backend)) {
            return Fail("asked to quit before the first frame");
        }
    }
    const char presented = 1;
    if (write(signalFd, &presented, 1) != 1) {
        return Fail("the first frame could not be signalled");
    }
    while (idle && OSWindow::RunEventLoopOnce(backend)) {
    }
    window->Destroy();
    root->ReleaseCircularReferences();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::string(argv[2]) != "exit" && std::string(argv[2]) != "idle")) {
        std::fprintf(stderr, "usage: SkinnedWindow <fd> exit|idle\n");
        return 2;
    }
    return Run(std::atoi(argv[1]), std::string(argv[2]) == "idle");
}
