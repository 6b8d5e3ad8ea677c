// screenshot: waits until a top-level window is shown on the X display in
// DISPLAY and its picture has settled, then writes the window's client area
// as PNG.
//
//   screenshot [--delay MS] [--timeout S] OUT.png
//
// The window is the largest mapped top-level window that is not a pop-up
// (the display is meant to hold the one program being pictured; no window
// manager, so the client area is the window itself). --delay waits that long
// after the window is shown before the first read (default 0); the picture
// has settled when two reads 200 ms apart are equal. --timeout bounds the
// whole wait (default 20 s); when it passes, the tool ends with 1 and says
// what it was waiting for.
#include "Platform/Graphics/PngEncoder.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib's Status macro would hide the PNG writer's Status type.
#undef Status

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kPollInterval{50};
constexpr std::chrono::milliseconds kSettleInterval{200};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xFFRRGGBB

    bool operator==(const Picture&) const = default;
};

int Usage()
{
    std::fprintf(stderr, "usage: screenshot [--delay MS] [--timeout S] OUT.png\n");
    return 2;
}

bool ParseNumber(std::string_view text, int maximum, int& value)
{
    int result = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (error != std::errc() || end != text.data() + text.size() || result < 0 || result > maximum) {
        return false;
    }
    value = result;
    return true;
}

// Errors of windows that vanish while being looked at are expected; they
// make the call fail instead of ending the tool.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The largest viewable top-level window that is not a pop-up; 0 when none.
Window FindProgramWindow(Display* display)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        return 0;
    }
    Window found = 0;
    long foundArea = 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable ||
            attributes.override_redirect || attributes.c_class != InputOutput) {
            continue;
        }
        const long area = static_cast<long>(attributes.width) * attributes.height;
        if (area > foundArea) {
            found = children[i];
            foundArea = area;
        }
    }
    if (children) {
        XFree(children);
    }
    return found;
}

// One colour channel of pixel, scaled to 8 bits.
std::uint32_t Channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    const unsigned long value = (pixel >> shift) & mask;
    return static_cast<std::uint32_t>(value * 255 / mask);
}

// The window's pixels; false when it cannot be read (gone, unmapped, or off
// the screen in part).
bool ReadWindow(Display* display, Window window, Picture& picture)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
        return false;
    }
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) {
        return false;
    }
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
    std::size_t i = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            picture.pixels[i++] = 0xFF000000u | Channel(pixel, image->red_mask) << 16 |
                                  Channel(pixel, image->green_mask) << 8 | Channel(pixel, image->blue_mask);
        }
    }
    XDestroyImage(image);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int delayMs = 0;
    int timeoutS = 20;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--delay" && i + 1 < argc) {
            if (!ParseNumber(argv[++i], 600000, delayMs)) {
                return Usage();
            }
        } else if (arg == "--timeout" && i + 1 < argc) {
            if (!ParseNumber(argv[++i], 3600, timeoutS) || timeoutS == 0) {
                return Usage();
            }
        } else if (!arg.starts_with("-") && out.empty()) {
            out = arg;
        } else {
            return Usage();
        }
    }
    if (out.empty()) {
        return Usage();
    }

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "screenshot: cannot open the display \"%s\"\n", XDisplayName(nullptr));
        return 1;
    }
    XSetErrorHandler(IgnoreXError);
    const auto deadline = Clock::now() + std::chrono::seconds(timeoutS);

    Window window = 0;
    while ((window = FindProgramWindow(display)) == 0) {
        if (Clock::now() >= deadline) {
            std::fprintf(stderr, "screenshot: no window was shown within %d s\n", timeoutS);
            XCloseDisplay(display);
            return 1;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));

    Picture previous;
    Picture current;
    bool settled = false;
    while (!settled) {
        if (Clock::now() >= deadline) {
            std::fprintf(stderr, "screenshot: the window's picture did not settle within %d s\n", timeoutS);
            XCloseDisplay(display);
            return 1;
        }
        std::this_thread::sleep_for(kSettleInterval);
        if (!ReadWindow(display, window, current)) {
            std::fprintf(stderr, "screenshot: the window cannot be read (closed, or not on the screen)\n");
            XCloseDisplay(display);
            return 1;
        }
        settled = !previous.pixels.empty() && current == previous;
        std::swap(previous, current);
    }
    XCloseDisplay(display);

    const auto status = ZEK::Platform::Gdi::WritePng(reinterpret_cast<const std::uint8_t*>(previous.pixels.data()),
                                                     previous.width * 4, previous.width, previous.height, out);
    if (status != ZEK::Platform::Gdi::Status::Ok) {
        std::fprintf(stderr, "screenshot: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
