#include "Support/Gui/WindowManager.h"

#include "Support/Gui/XConnection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

namespace ZEK::Test {

namespace {

// How long openbox may take to take or let go of the screen; it normally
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

bool ScreenFree(Display* display)
{
    return XGetSelectionOwner(display, XInternAtom(display, "WM_S0", False)) == 0;
}

} // namespace

std::string WindowManager::Start()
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
    char folder[] = "/tmp/zek-wm-XXXXXX";
    if (!mkdtemp(folder)) {
        return "cannot create a folder for openbox";
    }
    mFolder = folder;
    // A folder of its own for its configuration and cache: the user's
    // configuration is not read and nothing is written to the home folder.
    const std::string started =
        mProcess.Start({"openbox", "--sm-disable"}, "openbox",
                       {"XDG_CONFIG_HOME=" + mFolder + "/config", "XDG_CACHE_HOME=" + mFolder + "/cache"});
    if (!started.empty()) {
        return started;
    }
    // openbox names itself on the screen early and drops the map requests
    // that arrive while it is still starting: it is ready once a probe
    // window mapped now gets its frame. The probe is mapped again while it
    // waits, in case that request was dropped.
    const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    auto nextMap = std::chrono::steady_clock::now();
    while (!ScreenManaged(display) || !Framed(display, probe)) {
        if (const auto status = mProcess.Ended()) {
            XDestroyWindow(display, probe);
            return "openbox " + ChildProcess::ExitText(*status) + "; its output:\n" + mProcess.Output();
        }
        const auto now = std::chrono::steady_clock::now();
        if (now > deadline) {
            XDestroyWindow(display, probe);
            const std::string output = mProcess.Output();
            Stop();
            return "openbox did not take the screen within 30 s; its output:\n" + output;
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
