// Pixels of a window or of the root read back from the server with XGetImage,
// for checks on solid-colour areas.
#pragma once

#include "Support/Gui/XConnection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

namespace ZEK::Test {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    // From 0xRRGGBB.
    static Rgb FromHex(std::uint32_t rgb)
    {
        return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb)};
    }
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// "#rrggbb".
std::ostream& operator<<(std::ostream& out, const Rgb& colour);

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// "x,y widthxheight".
std::ostream& operator<<(std::ostream& out, const PixelRect& rect);

// A rectangle of a drawable as it was when read.
class PixelImage {
public:
    // Reads rect of drawable (a window must be mapped and viewable; the root
    // always is). Empty when the server refused (no such window, not viewable,
    // rectangle outside it) or the visual is not true colour.
    static std::optional<PixelImage> Read(XDisplay* display, XWindowId drawable, PixelRect rect);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Pixel (x, y) of the rectangle read, from its top-left corner.
    Rgb At(int x, int y) const { return m_pixels[static_cast<std::size_t>(y * m_width + x)]; }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<Rgb> m_pixels;
};

// The colour at (x, y) of drawable; empty when it cannot be read.
std::optional<Rgb> PixelAt(XDisplay* display, XWindowId drawable, int x, int y);

// Maps a window over area of the screen, above every other and out of any
// window manager's hands, that the server fills with pixel (0xRRGGBB on the
// true-colour screen), and waits until the server has done so.
// DestroyWindow takes it away again.
XWindowId MapCoverWindow(XDisplay* display, PixelRect area, unsigned long pixel);

// Success when every pixel of rect is expected, each channel within
// tolerance; otherwise says where the first other pixel is and its colour.
::testing::AssertionResult IsSolidColour(XDisplay* display, XWindowId drawable, PixelRect rect, Rgb expected,
                                         int tolerance = 0);

} // namespace ZEK::Test
