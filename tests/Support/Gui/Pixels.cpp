/*
 * Copies rectangles of a drawable out of the server and turns each pixel into 8-bit channels by
 * the masks of the image. PixelAt and IsSolidColour both go through PixelImage::Read, so a refused
 * read reaches them as an empty value, which one passes on and the other reports as a failed
 * assertion. MapCoverWindow works the other way and puts a known colour on the screen.
 */
#include "Support/Gui/Pixels.h"

#include "Support/Gui/XConnection.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace ZEK::Test {

namespace {

// The 8-bit value of the channel that mask selects in pixel.
std::uint8_t Channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0) {
        return 0;
    }
    // Scales a channel of any width to 0..255. With mask 0xf800 the shift is 11 and maximum is 31,
    // so a channel value of 31 becomes 255 and 16 becomes 131, rounded down.
    const int shift = std::countr_zero(mask);
    const unsigned long maximum = mask >> shift;
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / maximum);
}

} // namespace

std::ostream& operator<<(std::ostream& out, const Rgb& colour)
{
    // One '#', six hex digits and the closing null fill the eight bytes.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.r, colour.g, colour.b);
    return out << text;
}

std::ostream& operator<<(std::ostream& out, const PixelRect& rect)
{
    return out << rect.x << ',' << rect.y << ' ' << rect.width << 'x' << rect.height;
}

std::optional<PixelImage> PixelImage::Read(XDisplay* display, XWindowId drawable, PixelRect rect)
{
    if (rect.width <= 0 || rect.height <= 0) {
        return std::nullopt;
    }
    XImage* raw = nullptr;
    {
        // The trap has to surround the request and its Sync, since Xlib reports errors later
        // through a handler. An image that arrived along with an error is destroyed here, because
        // the owning pointer is made only afterwards.
        XErrorTrap trap(display);
        raw = XGetImage(display, drawable, rect.x, rect.y, static_cast<unsigned>(rect.width),
                        static_cast<unsigned>(rect.height), AllPlanes, ZPixmap);
        if (trap.Sync() != 0 && raw != nullptr) {
            XDestroyImage(raw);
            raw = nullptr;
        }
    }
    if (raw == nullptr) {
        return std::nullopt;
    }
    std::unique_ptr<XImage, int (*)(XImage*)> image(raw, [](XImage* i) { return XDestroyImage(i); });
    // A visual without colour masks, such as a palette one, holds indices from which no channel
    // can be taken.
    if (image->red_mask == 0 || image->green_mask == 0 || image->blue_mask == 0) {
        return std::nullopt;
    }
    PixelImage result;
    result.m_width = rect.width;
    result.m_height = rect.height;
    // Pixels are stored row by row from the top, the order At counts on with y * m_width + x. Both
    // factors are widened first so that the product is not made in int.
    result.m_pixels.reserve(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height));
    for (int y = 0; y < rect.height; ++y) {
        for (int x = 0; x < rect.width; ++x) {
            const unsigned long pixel = XGetPixel(image.get(), x, y);
            result.m_pixels.push_back(
                {Channel(pixel, image->red_mask), Channel(pixel, image->green_mask), Channel(pixel, image->blue_mask)});
        }
    }
    return result;
}

std::optional<Rgb> PixelAt(XDisplay* display, XWindowId drawable, int x, int y)
{
    const auto image = PixelImage::Read(display, drawable, {x, y, 1, 1});
    if (!image) {
        return std::nullopt;
    }
    return image->At(0, 0);
}

XWindowId MapCoverWindow(XDisplay* display, PixelRect area, unsigned long pixel)
{
    XSetWindowAttributes attributes{};
    // The server maps an override-redirect window directly, without handing the request to the
    // window manager. The background pixel lets it paint the area without any drawing or Expose
    // handling here.
    attributes.override_redirect = True;
    attributes.background_pixel = pixel;
    const Window cover =
        XCreateWindow(display, DefaultRootWindow(display), area.x, area.y, static_cast<unsigned>(area.width),
                      static_cast<unsigned>(area.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, cover);
    XSync(display, False);
    return cover;
}

::testing::AssertionResult IsSolidColour(XDisplay* display, XWindowId drawable, PixelRect rect, Rgb expected,
                                         int tolerance)
{
    const auto image = PixelImage::Read(display, drawable, rect);
    // An empty rectangle ends here too, since Read refuses it: no pixels is a failure, not a solid
    // area.
    if (!image) {
        return ::testing::AssertionFailure() << "cannot read the rectangle (" << rect.x << ", " << rect.y << ") "
                                             << rect.width << " x " << rect.height << " of the drawable";
    }
    // The channels arrive as int, so the difference may be negative: 0x80 against 0xcc is -76,
    // which needs a tolerance of 76.
    const auto near = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    for (int y = 0; y < image->Height(); ++y) {
        for (int x = 0; x < image->Width(); ++x) {
            const Rgb found = image->At(x, y);
            if (!near(found.r, expected.r) || !near(found.g, expected.g) || !near(found.b, expected.b)) {
                // The place is given in the drawable's coordinates: x 1, y 1 of a rectangle at 9,9
                // is reported as (10, 10).
                return ::testing::AssertionFailure()
                       << "pixel (" << rect.x + x << ", " << rect.y + y << ") is " << found << ", not " << expected
                       << " (tolerance " << tolerance << ")";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace ZEK::Test
