// The splash window: while the program starts, the image "Splash.png" that
// lies beside the program stands centred on the screen with a progress bar
// that fills by itself. It runs on a thread of its own, which reads and
// decodes the image and then keeps it painted while the user-interface
// thread loads the description, scans for the device and builds the main
// window; the two threads talk only through posted messages (animate, set
// the position, set the bar's colour, quit). So the user-interface thread
// never waits for the image: a splash whose image is still being read when
// the main window shows is stopped before it opens its window.
//
// The thread owns everything it touches together with the object's message
// queue, which it shares: the object can never be freed under a running
// thread. Stop waits up to a second for the thread; one that has not ended
// by then is left to end by itself, the state it uses living on until it
// does.
#pragma once

#include "Platform/Window/SplashScreen.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace ZEK {

class LSplashWindow {
public:
    // The image's name, beside the program.
    static constexpr const char* kImageName = "Splash.png";
    // How long Stop waits for the thread's end.
    static constexpr std::int32_t kStopTimeoutMs = 1000;
    // The bar's steps while it animates.
    static constexpr std::int32_t kStepMilliseconds = 250;

    // The time the bar steps by: milliseconds from any start. The thread
    // reads it when it wakes; a clock of one's own calls Wake after it has
    // moved on.
    using Clock = std::function<std::int64_t()>;
    // Gives the thread its image: true with the image filled in. It runs on
    // the splash thread.
    using ImageReader = std::function<bool(Platform::Window::SplashImage& image)>;

    // Steps by the steady clock without a clock of its own.
    explicit LSplashWindow(Clock clock = nullptr);
    // Stops the thread first.
    ~LSplashWindow();
    LSplashWindow(const LSplashWindow&) = delete;
    LSplashWindow& operator=(const LSplashWindow&) = delete;

    // The image path beside the program folder given; empty when no file of
    // that name is there.
    static std::string GetImagePath(const std::string& programFolder);
    // Unless splash holds one already: for a path (UTF-8) that is not empty,
    // a running splash of the image there in splash, its bar animating from
    // 0 to 100 over 8 seconds. An image that does not load ends the thread
    // without a window.
    static void StartSplash(const std::string& path, std::unique_ptr<LSplashWindow>& splash);
    // Sets the bar to 100, stops the splash and frees it; nothing without one.
    static void StopSplash(std::unique_ptr<LSplashWindow>& splash);

    // Sets how the thread gets its image unless one is set already or the
    // thread was started; whether it took it.
    bool SetImageReader(ImageReader reader);
    // The image file (or "::" resource) at path, within the image limits,
    // as the thread's image.
    bool SetImageFile(const std::string& path);
    // Starts the thread (once) and returns without waiting for it: the
    // thread reads the image and then shows its window, unless it has been
    // asked to quit by then.
    void Start();
    // The bar from start, by (end - start) / (4 x seconds) every 250 ms, 4 x
    // seconds steps (seconds at least 1).
    void AnimateProgress(std::int32_t start, std::int32_t end, std::int32_t seconds);
    // Stops the animation and sets the bar to position.
    void SetProgress(std::int32_t position);
    // The colour of the bar's filled part, 0xRRGGBB; shows the bar at 0 when
    // it has no position yet.
    void SetBarColor(std::uint32_t rgb);
    // Has the thread look at its clock again.
    void Wake();
    // Asks the thread to quit and waits for it (kStopTimeoutMs at most).
    void Stop();

    // What the thread shows now.
    struct State {
        // The thread was started and has not ended.
        bool running = false;
        // Its window is up.
        bool shown = false;
        // The display server's id of the window; 0 when none.
        std::uint64_t windowId = 0;
        // Whether the image's transparency shows what lies below.
        bool transparent = false;
        // The bar's position; -1 before one was set.
        std::int32_t progress = -1;
        // The colour of the bar's filled part, 0xRRGGBB.
        std::uint32_t barColor = Platform::Window::SplashScreen::kDefaultBarColor;
    };
    State GetState() const;

private:
    struct Shared;
    static void ThreadProc(const std::shared_ptr<Shared>& shared);
    void Post(std::int32_t kind, std::int32_t a, std::int32_t b);

    std::shared_ptr<Shared> mShared;
    std::thread mThread;
};

} // namespace ZEK
