/*
 * Paints the two drop cursors pixel by pixel into a 32 by 32 image, from an arrow drawn as text
 * and boxes computed from coordinates. GetCursorImage chooses the shape, and DrawDropCursor lays
 * the parts over one another, later ones replacing earlier pixels.
 */
#include "Platform/Window/CursorImages.h"

#include <array>
#include <string_view>

namespace ZEK::Platform::Window {

namespace {

constexpr std::int32_t kSize = 32;
constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// The arrow, pointing at its top-left pixel: "X" outline, "." fill.
constexpr std::array<std::string_view, 19> kArrow = {
    "X",         "XX",        "X.X",        "X..X",        "X...X",        "X....X",   "X.....X",
    "X......X",  "X.......X", "X........X", "X.........X", "X......XXXXX", "X...X..X", "X..XX..X",
    "X.X  X..X", "XX   X..X", "X     X..X", "      X..X",  "       XX",
};

// The dashed box under the arrow, and the plus box at its lower right.
constexpr std::int32_t kBoxLeft = 8;
constexpr std::int32_t kBoxTop = 20;
constexpr std::int32_t kBoxRight = 21;
constexpr std::int32_t kBoxBottom = 29;
constexpr std::int32_t kPlusLeft = 17;
constexpr std::int32_t kPlusTop = 22;
constexpr std::int32_t kPlusSize = 9;

void Put(CursorImage& image, std::int32_t x, std::int32_t y, std::uint32_t colour)
{
    // Rows lie one after another: x 8, y 20 is index 20 * 32 + 8 = 648. Nothing checks the range,
    // so both must stay within 0 to 31.
    image.pixels[static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)] = colour;
}

CursorImage DrawDropCursor(bool copy)
{
    CursorImage image;
    image.width = kSize;
    image.height = kSize;
    image.pixels.assign(static_cast<std::size_t>(kSize) * kSize, 0);
    // Black and white dashes show on any background.
    for (std::int32_t y = kBoxTop; y <= kBoxBottom; ++y) {
        for (std::int32_t x = kBoxLeft; x <= kBoxRight; ++x) {
            if (y == kBoxTop || y == kBoxBottom || x == kBoxLeft || x == kBoxRight) {
                // The parity of x + y alternates along each side and on around the corners: (8,
                // 20) is black, (9, 20) white.
                Put(image, x, y, (x + y) % 2 == 0 ? kBlack : kWhite);
            }
        }
    }
    for (std::size_t row = 0; row < kArrow.size(); ++row) {
        // Rows differ in length, so each is read to its own end; a space leaves the pixel
        // untouched.
        for (std::size_t column = 0; column < kArrow[row].size(); ++column) {
            const char c = kArrow[row][column];
            if (c != ' ') {
                Put(image, static_cast<std::int32_t>(column), static_cast<std::int32_t>(row),
                    c == 'X' ? kBlack : kWhite);
            }
        }
    }
    if (copy) {
        // For size 9 the middle is 4 and the arms run from 2 to 6, leaving a white ring inside the
        // black edge. The box covers x 17 to 25 and y 22 to 30, so it must come after the dashed
        // box it overlaps.
        const std::int32_t middle = kPlusSize / 2;
        for (std::int32_t y = 0; y < kPlusSize; ++y) {
            for (std::int32_t x = 0; x < kPlusSize; ++x) {
                const bool edge = x == 0 || y == 0 || x == kPlusSize - 1 || y == kPlusSize - 1;
                const bool plus =
                    (x == middle || y == middle) && x >= 2 && y >= 2 && x <= kPlusSize - 3 && y <= kPlusSize - 3;
                Put(image, kPlusLeft + x, kPlusTop + y, edge || plus ? kBlack : kWhite);
            }
        }
    }
    return image;
}

} // namespace

CursorImage GetCursorImage(Cursor shape)
{
    switch (shape) {
    case Cursor::DropMove:
        return DrawDropCursor(false);
    case Cursor::DropCopy:
        return DrawDropCursor(true);
    default:
        // Other shapes have no picture here and get an image with nothing drawn.
        return {};
    }
}

} // namespace ZEK::Platform::Window
