#include "Support/Gui/WindowManager.h"

#include "Support/Gui/XConnection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace ZEK::Test {

namespace {

// How long the window manager may take to take or let go of the screen; it normally
// takes a fraction of a second. Only bounds a fault.
constexpr auto kDeadline = std::chrono::seconds(30);

// Whether a window manager holds the screen: it owns the WM_S0 selection
// and has named its check window on the root window.
bool ScreenManaged(Display* display)
{
    if (XGetSelectionOwner(display, XInternAtom(display, "WM_S0", False)) == 0) {
        return false;
    }
    const auto check = ReadProperty(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK");
    return check && check->type == XA_WINDOW && check->values.size() == 1;
}

// Whether window sits in a frame of the window manager.
bool Framed(Display* display, Window window)
{
    const Window parent = ParentWindow(display, window);
    return parent != 0 && parent != DefaultRootWindow(display);
}

// Set by the error handler below while RedirectFree asks.
bool gRedirectRefused = false;

int NoteRefusal(Display*, XErrorEvent*)
{
    gRedirectRefused = true;
    return 0;
}

// Whether no client redirects the root window's map and configure requests
// (twm owns no selection): the test's own connection can, for a moment.
bool RedirectFree(Display* display)
{
    XSync(display, False);
    gRedirectRefused = false;
    const auto previous = XSetErrorHandler(NoteRefusal);
    XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask);
    XSync(display, False);
    const bool free = !gRedirectRefused;
    if (free) {
        XSelectInput(display, DefaultRootWindow(display), NoEventMask);
        XSync(display, False);
    }
    XSetErrorHandler(previous);
    return free;
}

bool ScreenFree(Display* display)
{
    return XGetSelectionOwner(display, XInternAtom(display, "WM_S0", False)) == 0 && RedirectFree(display);
}

// twm's configuration: windows without a place of their own are placed
// without asking the person, the server is not grabbed while they are, and
// its texts are drawn with the one font every X server has.
constexpr const char* kTwmConfiguration = "RandomPlacement\nNoGrabServer\nUsePPosition \"on\"\n"
                                          "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\n"
                                          "IconFont \"fixed\"\nIconManagerFont \"fixed\"\n";

} // namespace

std::string WindowManager::Start(WindowManagerKind kind)
{
    if (Running()) {
        return {};
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return "cannot open the X display";
    }
    // Closed on every way out.
    const std::unique_ptr<Display, int (*)(Display*)> x(display, XCloseDisplay);
    if (!ScreenFree(display)) {
        return "another window manager holds the screen";
    }
    const std::string name = kind == WindowManagerKind::kTwm ? "twm" : "openbox";
    char folder[] = "/tmp/zek-wm-XXXXXX";
    if (!mkdtemp(folder)) {
        return "cannot create a folder for " + name;
    }
    mFolder = folder;
    // A folder of its own for its configuration and cache: the user's
    // configuration is not read and nothing is written to the home folder.
    std::string started;
    if (kind == WindowManagerKind::kTwm) {
        const std::string configuration = mFolder + "/twmrc";
        std::ofstream(configuration) << kTwmConfiguration;
        started = mProcess.Start({"twm", "-f", configuration}, "twm", {"HOME=" + mFolder, "LC_ALL=C"});
    } else {
        started = mProcess.Start({"openbox", "--sm-disable"}, "openbox",
                                 {"XDG_CONFIG_HOME=" + mFolder + "/config", "XDG_CACHE_HOME=" + mFolder + "/cache"});
    }
    if (!started.empty()) {
        return started;
    }
    // openbox names itself on the screen early and drops the map requests
    // that arrive while it is still starting: it is ready once a probe
    // window mapped now gets its frame. The probe is mapped again while it
    // waits, in case that request was dropped. twm names nothing.
    const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    auto nextMap = std::chrono::steady_clock::now();
    while ((kind == WindowManagerKind::kOpenbox && !ScreenManaged(display)) || !Framed(display, probe)) {
        if (const auto status = mProcess.Ended()) {
            XDestroyWindow(display, probe);
            return name + " " + ChildProcess::ExitText(*status) + "; its output:\n" + mProcess.Output();
        }
        const auto now = std::chrono::steady_clock::now();
        if (now > deadline) {
            XDestroyWindow(display, probe);
            const std::string output = mProcess.Output();
            Stop();
            return name + " did not take the screen within 30 s; its output:\n" + output;
        }
        if (now >= nextMap) {
            XMapWindow(display, probe);
            XSync(display, False);
            nextMap = now + std::chrono::milliseconds(100);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
    return {};
}

void WindowManager::Stop()
{
    if (mProcess.Stop()) {
        // The server lets the selection go once it has seen the connection
        // close; until then a window mapped by a test would wait for a
        // window manager that is gone.
        if (Display* x = XOpenDisplay(nullptr)) {
            const auto deadline = std::chrono::steady_clock::now() + kDeadline;
            while (!ScreenFree(x) && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            XCloseDisplay(x);
        }
    }
    if (!mFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
        mFolder.clear();
    }
}

} // namespace ZEK::Test
