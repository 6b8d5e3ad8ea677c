// A splash screen on the display server: a borderless window over a
// connection of its own, so that a thread of its own can keep it painted
// while the user-interface thread is busy. Everything runs on the thread
// that opened it, except Wake.
//
// The image stands centred in the screen's work area, with a progress bar
// along its bottom once a position is set. Where the display composites (a
// compositing manager owns _NET_WM_CM_S<screen>) and offers a 32-bit visual,
// the image's transparent pixels show what lies below; otherwise (Xvfb, a
// desktop without compositing) the image is drawn over an opaque background
// of its own edge colour.
#pragma once

#include "Platform/Window/Window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZEK::Platform::Window {

struct SplashImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Straight 0xAARRGGBB, rows packed.
    std::vector<std::uint32_t> argb;
};

class SplashScreen {
public:
    // No bar shown.
    static constexpr std::int32_t kNoProgress = -1;
    // The colour of the bar's filled part unless one is set, 0xRRGGBB.
    static constexpr std::uint32_t kDefaultBarColor = 0x06B025;

    // Opens the connection and shows the window (which keeps the image);
    // null, with what went wrong in error, without a display, for an empty
    // image or when the window cannot be made.
    static std::unique_ptr<SplashScreen> Open(SplashImage image, std::string& error);
    ~SplashScreen();
    SplashScreen(const SplashScreen&) = delete;
    SplashScreen& operator=(const SplashScreen&) = delete;

    // Whether the image's transparency shows what lies below.
    bool IsTransparent() const { return mTransparent; }
    // The display server's id of the window.
    std::uint64_t GetSystemId() const { return mWindow; }
    // The window in screen coordinates.
    Rect GetRect() const { return mRect; }

    // The bar's position, 0 to 100 (clamped); kNoProgress hides it.
    void SetProgress(std::int32_t position);
    std::int32_t GetProgress() const { return mProgress; }
    // The colour of the bar's filled part, 0xRRGGBB (the top byte is not
    // read).
    void SetBarColor(std::uint32_t rgb);
    std::uint32_t GetBarColor() const { return mBarColor; }
    // Repaints what the server asks for, then waits up to timeoutMs (-1: no
    // limit) for the server or Wake, and repaints again.
    void Pump(std::int32_t timeoutMs);
    // Ends a Pump's wait. Any thread.
    void Wake();

    // The background of an opaque splash: the mean colour of the image's
    // outermost pixels, weighted by their alpha; black when they are all
    // transparent.
    static std::uint32_t GetEdgeColour(const SplashImage& image);
    // The picture the window shows with the bar at progress, filled with
    // barColor, as 0xAARRGGBB (premultiplied when transparent, else opaque
    // over background).
    static std::vector<std::uint32_t> Compose(const SplashImage& image, bool transparent, std::uint32_t background,
                                              std::int32_t progress, std::uint32_t barColor);

private:
    SplashScreen() = default;
    void Paint();
    void HandleEvents();

    struct Connection;
    std::unique_ptr<Connection> mX;
    SplashImage mImage;
    std::uint64_t mWindow = 0;
    Rect mRect;
    bool mTransparent = false;
    std::uint32_t mBackground = 0xFF000000;
    std::int32_t mProgress = kNoProgress;
    std::uint32_t mBarColor = kDefaultBarColor;
    int mWakeRead = -1;
    int mWakeWrite = -1;
};

} // namespace ZEK::Platform::Window
