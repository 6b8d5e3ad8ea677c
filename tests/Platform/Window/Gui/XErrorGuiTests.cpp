// The window layer on a real X server (the program's own Xvfb, registered by
// WindowGuiTests.cpp) when a window goes while requests about it are on
// their way: the X server's refusal of a request about a window that is
// gone is written down and the program goes on, and waking the event loop
// from another thread sends nothing to any window, so a window destroyed
// meanwhile draws no such refusal at all.
#include "Platform/Window/Window.h"

#include <gtest/gtest.h>

#include "Support/DebugCapture.h"
#include "Support/Gui/XConnection.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

// Xlib last: its macros (None, Bool, Status, True) break the headers above.
#include <X11/Xlib.h>

namespace ZEK {
namespace {

namespace Win = Platform::Window;
namespace Gui = ZEK::Test;

// What the layer writes when it lets such a refusal pass, and when the
// refused request was an event sent (X_SendEvent).
constexpr const char* kGoneWindowLine = "which no longer exists";
constexpr const char* kSentEventRefused = "refused request 25 on";

TEST(XErrorGui, ARequestAboutAWindowThatIsGoneIsWrittenDownAndTheProgramGoesOn)
{
    const std::unique_ptr<Win::Backend> backend = Win::CreateDisplayBackend();
    ASSERT_TRUE(backend);
    // Any connection of the process: the handler is the process's.
    Gui::XConnection x;
    const Window gone = XCreateSimpleWindow(x, x.Root(), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(x, gone);
    XSync(x, False);

    ZEK::Test::StderrCapture error;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = gone;
    event.xclient.format = 32;
    XSendEvent(x, gone, False, NoEventMask, &event);
    XSync(x, False);
    const std::string written = error.Text();
    EXPECT_NE(written.find(kGoneWindowLine), std::string::npos) << written;
    EXPECT_NE(written.find(kSentEventRefused), std::string::npos) << written;
}

TEST(XErrorGui, WakingTheLoopFromAnotherThreadSendsNothingToAWindow)
{
    const std::unique_ptr<Win::Backend> backend = Win::CreateDisplayBackend();
    ASSERT_TRUE(backend);
    Win::WindowParams params;
    params.title = "zek-x-error-gui";
    params.client = {0, 0, 100, 50};
    const std::unique_ptr<Win::Window> window = backend->CreateWindow(params);
    ASSERT_TRUE(window);
    // The window goes behind the layer's back: any event sent to it now is
    // refused (as are the library's own requests about it, which are not
    // what this is about).
    Gui::XConnection x;
    XDestroyWindow(x, static_cast<Window>(window->GetSystemId()));
    XSync(x, False);

    ZEK::Test::StderrCapture error;
    std::atomic<bool> stop{false};
    std::thread waker([&] {
        while (!stop) {
            backend->Wake();
            std::this_thread::yield();
        }
    });
    // Wait after wait ended by the other thread.
    int wakes = 0;
    for (int turn = 0; turn < 2000 && wakes < 200; ++turn) {
        Win::Event event;
        if (backend->WaitEvent(event, 1000) && event.type == Win::EventType::Wake) {
            ++wakes;
        }
    }
    stop = true;
    waker.join();
    // Whatever was sent reached the server by now.
    Win::Event event;
    while (backend->WaitEvent(event, 0)) {
    }
    const std::string written = error.Text();
    EXPECT_EQ(wakes, 200);
    EXPECT_EQ(written.find(kSentEventRefused), std::string::npos) << written;
}

} // namespace
} // namespace ZEK
