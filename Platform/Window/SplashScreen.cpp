/*
 * Puts a picture with an optional progress bar on an X11 screen through a connection that this
 * object opens and closes itself. Open decides once between a translucent 32-bit window and an
 * opaque one, and Compose and Paint follow that choice from then on. Each change of bar position
 * or colour runs the whole path again: Compose builds the pixels, Paint converts them to the
 * visual's layout and sends them. The owning thread has to call Pump repeatedly, since exposures
 * are answered only there. Wake reaches a waiting Pump through a pipe and touches nothing of Xlib,
 * which lets another thread call it.
 */
#include "Platform/Window/SplashScreen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <utility>

namespace ZEK::Platform::Window {

struct SplashScreen::Connection {
    Display* display = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    // True only for a colormap made by XCreateColormap; the screen's default one belongs to the
    // server and must not be freed.
    bool ownColormap = false;
    GC gc = nullptr;
};

namespace {

// The bar: d = width / 25 in from each side, 20 pixels above the bottom, 16
// high.
constexpr std::uint32_t kBarFrame = 0xFFBCBCBC;
constexpr std::uint32_t kBarEmpty = 0xFFE6E6E6;

std::uint32_t Premultiply(std::uint32_t argb)
{
    const std::uint32_t a = argb >> 24;
    // Adding 127 before the division rounds to nearest: red 255 at alpha 128 gives (32640 + 127) /
    // 255 = 128, so 0x80FF0000 becomes 0x80800000.
    const auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (scale((argb >> 16) & 0xFF) << 16) | (scale((argb >> 8) & 0xFF) << 8) | scale(argb & 0xFF);
}

// argb (straight) over an opaque background.
std::uint32_t Over(std::uint32_t argb, std::uint32_t background)
{
    // The two weights add up to 255, so alpha 0 returns the background exactly and alpha 255 the
    // image's own colour.
    const std::uint32_t a = argb >> 24;
    const auto mix = [a](std::uint32_t top, std::uint32_t bottom) {
        return (top * a + bottom * (255 - a) + 127) / 255;
    };
    return 0xFF000000 | (mix((argb >> 16) & 0xFF, (background >> 16) & 0xFF) << 16) |
           (mix((argb >> 8) & 0xFF, (background >> 8) & 0xFF) << 8) | mix(argb & 0xFF, background & 0xFF);
}

// A channel of 0..255 placed under a visual's mask.
unsigned long Place(std::uint32_t value, unsigned long mask)
{
    // Without a set bit the search for the lowest one below would not end.
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1) == 0) {
        ++shift;
    }
    unsigned long bits = mask >> shift;
    int width = 0;
    while (bits & 1) {
        ++width;
        bits >>= 1;
    }
    // Fits eight bits to the mask's width. For mask 0xF800, shift is 11 and width 5, so 255
    // becomes 31 and lands as 0xF800; a 10-bit channel gets 255 << 2 = 1020.
    const unsigned long scaled = width >= 8 ? static_cast<unsigned long>(value) << (width - 8) : value >> (8 - width);
    return (scaled << shift) & mask;
}

// The work area of the screen: _NET_WORKAREA's first rectangle when a window
// manager sets one, else the whole screen.
Rect WorkArea(Display* display, int screen)
{
    Rect area{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    // True asks for an existing atom only: None means that no client has ever named the property,
    // so nobody can have set it.
    const Atom workArea = XInternAtom(display, "_NET_WORKAREA", True);
    if (workArea == None) {
        return area;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, RootWindow(display, screen), workArea, 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32 && count >= 4) {
        // Xlib hands items of format 32 over as longs, even where a long has 64 bits, so they must
        // not be read as 32-bit integers.
        const auto* values = reinterpret_cast<const long*>(data);
        if (values[2] > 0 && values[3] > 0) {
            area = {static_cast<std::int32_t>(values[0]), static_cast<std::int32_t>(values[1]),
                    static_cast<std::int32_t>(values[2]), static_cast<std::int32_t>(values[3])};
        }
    }
    // Data can come back even when the type, format or count was not accepted, so it is freed
    // outside the test.
    if (data) {
        XFree(data);
    }
    return area;
}

// Whether a compositing manager runs on the screen.
bool IsComposited(Display* display, int screen)
{
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    const Atom selection = XInternAtom(display, name.c_str(), False);
    return XGetSelectionOwner(display, selection) != None;
}

} // namespace

std::uint32_t SplashScreen::GetEdgeColour(const SplashImage& image)
{
    // Sums of channel times alpha, so that a transparent pixel's hidden colour does not count; 64
    // bits keep long edges from overflowing.
    std::uint64_t sums[3] = {0, 0, 0};
    std::uint64_t weight = 0;
    const auto add = [&](std::int32_t x, std::int32_t y) {
        const std::uint32_t p = image.argb[static_cast<std::size_t>(y) * image.width + x];
        const std::uint32_t a = p >> 24;
        sums[0] += ((p >> 16) & 0xFF) * a;
        sums[1] += ((p >> 8) & 0xFF) * a;
        sums[2] += (p & 0xFF) * a;
        weight += a;
    };
    for (std::int32_t x = 0; x < image.width; ++x) {
        add(x, 0);
        // An image one row high has the same top and bottom edge, which must not count twice; the
        // width test below does the same for one column.
        if (image.height > 1) {
            add(x, image.height - 1);
        }
    }
    // Starts at the second row and stops before the last, because the corners were counted with
    // the rows.
    for (std::int32_t y = 1; y + 1 < image.height; ++y) {
        add(0, y);
        if (image.width > 1) {
            add(image.width - 1, y);
        }
    }
    // Wholly transparent edges leave no weight to divide by.
    if (weight == 0) {
        return 0xFF000000;
    }
    const auto mean = [&](std::uint64_t sum) { return static_cast<std::uint32_t>((sum + weight / 2) / weight); };
    return 0xFF000000 | (mean(sums[0]) << 16) | (mean(sums[1]) << 8) | mean(sums[2]);
}

std::vector<std::uint32_t> SplashScreen::Compose(const SplashImage& image, bool transparent, std::uint32_t background,
                                                 std::int32_t progress, std::uint32_t barColor)
{
    std::vector<std::uint32_t> pixels(image.argb.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = transparent ? Premultiply(image.argb[i]) : Over(image.argb[i], background);
    }
    if (progress == kNoProgress) {
        return pixels;
    }
    // For an image 500 wide the inset is 20 and the bar 460 wide; its frame takes a pixel at each
    // side, so position 50 fills 458 * 50 / 100 = 229 columns.
    const std::int32_t inset = image.width / 25;
    const std::int32_t left = inset;
    const std::int32_t top = image.height - 20;
    const std::int32_t width = image.width - 2 * inset;
    const std::int32_t height = 16;
    const std::int32_t filled = (width - 2) * std::clamp(progress, 0, 100) / 100;
    const std::uint32_t filledColor = 0xFF000000 | (barColor & 0xFFFFFF);
    // The limits keep the bar inside a small image: at height 10, top is -10 and only rows 0 to 5
    // are drawn.
    for (std::int32_t y = std::max(top, 0); y < std::min(top + height, image.height); ++y) {
        for (std::int32_t x = std::max(left, 0); x < std::min(left + width, image.width); ++x) {
            const bool frame = y == top || y == top + height - 1 || x == left || x == left + width - 1;
            pixels[static_cast<std::size_t>(y) * image.width + x] =
                frame ? kBarFrame : (x - left - 1 < filled ? filledColor : kBarEmpty);
        }
    }
    return pixels;
}

std::unique_ptr<SplashScreen> SplashScreen::Open(SplashImage image, std::string& error)
{
    // The size must match exactly, since GetEdgeColour, Compose and Paint index the pixels by
    // width and height without further checks.
    if (image.width <= 0 || image.height <= 0 ||
        image.argb.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
        error = "no image";
        return nullptr;
    }
    if (!HasDisplay()) {
        error = "no display";
        return nullptr;
    }
    // Each resource is stored in the object as soon as it exists, so an early return below lets
    // the destructor release what was made so far.
    std::unique_ptr<SplashScreen> splash(new SplashScreen());
    splash->mX = std::make_unique<Connection>();
    Connection& x = *splash->mX;
    x.display = XOpenDisplay(nullptr);
    if (!x.display) {
        error = "the display cannot be opened";
        return nullptr;
    }
    int pipeEnds[2] = {-1, -1};
    // Non-blocking at both ends: Pump can read until the pipe is empty, and Wake does not hang on
    // a full one. Close-on-exec keeps the ends out of programs started later.
    if (pipe2(pipeEnds, O_NONBLOCK | O_CLOEXEC) != 0) {
        error = "no wake-up pipe";
        return nullptr;
    }
    splash->mWakeRead = pipeEnds[0];
    splash->mWakeWrite = pipeEnds[1];

    Display* display = x.display;
    const int screen = DefaultScreen(display);
    const ::Window root = RootWindow(display, screen);
    XVisualInfo info{};
    splash->mTransparent = IsComposited(display, screen) && XMatchVisualInfo(display, screen, 32, TrueColor, &info);
    if (splash->mTransparent) {
        x.visual = info.visual;
        x.depth = info.depth;
        // A window whose visual differs from the root's needs a colormap made for that visual, or
        // the server refuses to create it.
        x.colormap = XCreateColormap(display, root, x.visual, AllocNone);
        x.ownColormap = true;
    } else {
        x.visual = DefaultVisual(display, screen);
        x.depth = DefaultDepth(display, screen);
        x.colormap = DefaultColormap(display, screen);
        // Must come before the image is moved from below.
        splash->mBackground = GetEdgeColour(image);
    }
    splash->mImage = std::move(image);
    const SplashImage& shown = splash->mImage;

    const Rect area = WorkArea(display, screen);
    // Half of the spare room goes to each side: in an area 1920 wide, an image of 400 starts 760
    // from its left. A larger image gets a negative offset and overhangs both sides.
    splash->mRect = {static_cast<std::int32_t>(area.x + (std::int64_t{area.width} - shown.width) / 2),
                     static_cast<std::int32_t>(area.y + (std::int64_t{area.height} - shown.height) / 2), shown.width,
                     shown.height};
    XSetWindowAttributes attributes{};
    // Borderless, placed where it is put and never given the focus.
    attributes.override_redirect = True;
    attributes.background_pixel = 0;
    // Needed even with a border of width 0: the default copies the parent's border, which fails
    // when the depths differ.
    attributes.border_pixel = 0;
    attributes.colormap = x.colormap;
    attributes.event_mask = ExposureMask;
    const ::Window window =
        XCreateWindow(display, root, splash->mRect.x, splash->mRect.y, static_cast<unsigned>(shown.width),
                      static_cast<unsigned>(shown.height), 0, x.depth, InputOutput, x.visual,
                      CWOverrideRedirect | CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes);
    if (window == None) {
        error = "the window cannot be made";
        return nullptr;
    }
    splash->mWindow = window;
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom splashType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_SPLASH", False);
    XChangeProperty(display, window, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&splashType), 1);
    x.gc = XCreateGC(display, window, 0, nullptr);
    XMapRaised(display, window);
    // Draws without waiting for the first Expose, as the caller may not reach Pump for a while;
    // XSync then waits until the server has handled it all.
    splash->Paint();
    XSync(display, False);
    return splash;
}

SplashScreen::~SplashScreen()
{
    // Open may have failed before the connection was made. What lives on the connection is
    // released before it closes.
    if (mX && mX->display) {
        if (mX->gc) {
            XFreeGC(mX->display, mX->gc);
        }
        if (mWindow != 0) {
            XDestroyWindow(mX->display, mWindow);
        }
        if (mX->ownColormap) {
            XFreeColormap(mX->display, mX->colormap);
        }
        XCloseDisplay(mX->display);
    }
    if (mWakeRead >= 0) {
        close(mWakeRead);
    }
    if (mWakeWrite >= 0) {
        close(mWakeWrite);
    }
}

void SplashScreen::SetProgress(std::int32_t position)
{
    // kNoProgress is -1 and has to be picked out before clamping, which would turn it into 0 and
    // show an empty bar; -5, for example, does become 0.
    const std::int32_t next = position == kNoProgress ? kNoProgress : std::clamp(position, 0, 100);
    if (next == mProgress) {
        return;
    }
    mProgress = next;
    Paint();
}

void SplashScreen::SetBarColor(std::uint32_t rgb)
{
    // The top byte is dropped before comparing, so a colour differing only there causes no
    // repaint.
    const std::uint32_t next = rgb & 0xFFFFFF;
    if (next == mBarColor) {
        return;
    }
    mBarColor = next;
    Paint();
}

void SplashScreen::Paint()
{
    Display* display = mX->display;
    const std::vector<std::uint32_t> pixels = Compose(mImage, mTransparent, mBackground, mProgress, mBarColor);
    // Made without data and with 0 bytes per line, so that Xlib works out the padded row length,
    // from which the buffer is then sized.
    XImage* image = XCreateImage(display, mX->visual, static_cast<unsigned>(mX->depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(mImage.width), static_cast<unsigned>(mImage.height), 32, 0);
    if (!image) {
        return;
    }
    std::vector<char> data(static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(mImage.height));
    image->data = data.data();
    for (std::int32_t y = 0; y < mImage.height; ++y) {
        for (std::int32_t x = 0; x < mImage.width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * mImage.width + x];
            unsigned long value = Place((p >> 16) & 0xFF, image->red_mask) | Place((p >> 8) & 0xFF, image->green_mask) |
                                  Place(p & 0xFF, image->blue_mask);
            if (mTransparent) {
                // The 32-bit visual keeps alpha in the bits its colours leave.
                value |= static_cast<unsigned long>(p >> 24) << 24;
            }
            XPutPixel(image, x, y, value);
        }
    }
    XPutImage(display, mWindow, mX->gc, image, 0, 0, 0, 0, static_cast<unsigned>(mImage.width),
              static_cast<unsigned>(mImage.height));
    // The buffer is ours, not Xlib's.
    image->data = nullptr;
    XDestroyImage(image);
    // Sends the request now; otherwise it could sit in Xlib's buffer until the next call that
    // reads events.
    XFlush(display);
}

void SplashScreen::HandleEvents()
{
    Display* display = mX->display;
    bool expose = false;
    // Empties the queue first, so that a burst of exposures costs a single repaint of the whole
    // picture.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == Expose) {
            expose = true;
        }
    }
    if (expose) {
        Paint();
    }
}

void SplashScreen::Pump(std::int32_t timeoutMs)
{
    // Events that Xlib has already read no longer make the socket readable, so poll could sleep on
    // them; they are handled before the wait.
    HandleEvents();
    pollfd fds[2] = {{ConnectionNumber(mX->display), POLLIN, 0}, {mWakeRead, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) > 0 && (fds[1].revents & POLLIN)) {
        char drained[64];
        // Reads until the pipe is empty, so that several Wakes end one wait and leave nothing to
        // cut the next one short.
        while (read(mWakeRead, drained, sizeof drained) > 0) {
        }
    }
    // Runs after a time-out or an interrupted poll too, not only when the server's socket had
    // input.
    HandleEvents();
}

// The write is retried only when a signal interrupts it. The object must outlive the call, since
// the destructor closes the pipe.
void SplashScreen::Wake()
{
    const char byte = 1;
    // A full pipe wakes the reader already.
    while (write(mWakeWrite, &byte, 1) < 0 && errno == EINTR) {
    }
}

} // namespace ZEK::Platform::Window
