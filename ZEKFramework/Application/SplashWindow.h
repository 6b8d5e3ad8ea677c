// The splash window: while the program starts, the image "Splash.png" that
// lies beside the program stands centred on the screen with a progress bar
// that fills by itself. It runs on a thread of its own, which keeps it
// painted while the user-interface thread loads the description, scans for
// the device and builds the main window; the two threads talk only through
// posted messages (animate, set the position, quit).
//
// The thread gets a copy of the image's pixels and owns everything it
// touches together with the object's message queue, which it shares: the
// object can never be freed under a running thread. Stop waits up to a
// second for the thread; one that has not ended by then is left to end by
// itself, the state it uses living on until it does.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace ZEK {

class LBitmap;

class LSplashWindow {
public:
    // The image's name, beside the program.
    static constexpr const char* kImageName = "Splash.png";
    // How long Start waits for the thread's window, and Stop for its end.
    static constexpr std::int32_t kStartTimeoutMs = 5000;
    static constexpr std::int32_t kStopTimeoutMs = 1000;
    // The bar's steps while it animates.
    static constexpr std::int32_t kStepMilliseconds = 250;

    LSplashWindow();
    // Stops the thread first.
    ~LSplashWindow();
    LSplashWindow(const LSplashWindow&) = delete;
    LSplashWindow& operator=(const LSplashWindow&) = delete;

    // The image path beside the program folder given; empty when no file of
    // that name is there.
    static std::string GetImagePath(const std::string& programFolder);
    // Shows the splash of the image at path (UTF-8) when it loads: the
    // running splash, its bar animating from 0 to 100 over 8 seconds; null
    // for an empty path or an image that does not load.
    static std::unique_ptr<LSplashWindow> StartSplash(const std::string& path);
    // Sets the bar to 100, stops the splash and frees it; nothing without one.
    static void StopSplash(std::unique_ptr<LSplashWindow>& splash);

    // Takes a copy of the bitmap's pixels unless an image is set already;
    // whether it took them.
    bool SetImage(const ConstRCPtr<LBitmap>& bitmap);
    // Starts the thread (once) and waits until its window is up, it ended
    // or kStartTimeoutMs have passed ("Error starting SplashThread" goes to
    // the debug output then).
    void Start();
    // The bar from start, by (end - start) / (4 x seconds) every 250 ms, 4 x
    // seconds steps (seconds at least 1).
    void AnimateProgress(std::int32_t start, std::int32_t end, std::int32_t seconds);
    // Stops the animation and sets the bar to position.
    void SetProgress(std::int32_t position);
    // Asks the thread to quit and waits for it (kStopTimeoutMs at most).
    void Stop();

    // What the thread shows now.
    struct State {
        // The thread runs.
        bool running = false;
        // Its window is up.
        bool shown = false;
        // The display server's id of the window; 0 when none.
        std::uint64_t windowId = 0;
        // Whether the image's transparency shows what lies below.
        bool transparent = false;
        // The bar's position; -1 before one was set.
        std::int32_t progress = -1;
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
