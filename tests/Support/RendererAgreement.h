// Comparing the pictures two renderers drew of one drawing. The Cairo
// renderer and the OpenGL renderer fill, frame and place bitmaps alike and
// put text on the same baseline, but rasterise text differently (Pango's
// unhinted glyphs against FreeType's hinted glyphs in an atlas), smooth
// edges differently and blend the pixels of a stretched bitmap with their
// own rounding (both filter linearly; a sprite cut from a larger image
// also takes a little of its neighbours' colour through the OpenGL texture).
// So a pixel of one picture counts as differing only when no pixel of the
// other within reach (a pixel) is within a small per-channel step of it, and
// what must not occur is a solid block of differing pixels: a glyph drawn a
// little apart or shaped a little otherwise, or a stretched bitmap's edge
// blended a little otherwise, differs along thin lines at most, while a
// wrong colour, a missing fill, frame, bitmap or text, one misplaced by more
// than the reach, or a bitmap stretched without blending differs over whole
// areas.
#pragma once

#include "Tools/RenderLook/LookPicture.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace ZEK::Test {

struct PictureDifference {
    // Pixels differing by more than the step in a channel.
    int differing = 0;
    // Blocks of block x block pixels that all differ.
    int solidBlocks = 0;
    // Where the first such block lies, for the failure message.
    std::string firstBlock;
};

inline bool ChannelsNear(std::uint32_t p, std::uint32_t q, int step)
{
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > step) {
            return false;
        }
    }
    return true;
}

// Whether a pixel of one picture has a match in the other within reach.
inline bool HasNearMatch(const Tools::LookPicture& in, std::int32_t x, std::int32_t y, std::uint32_t colour, int step,
                         int reach)
{
    for (std::int32_t dy = -reach; dy <= reach; ++dy) {
        for (std::int32_t dx = -reach; dx <= reach; ++dx) {
            const std::int32_t nx = x + dx;
            const std::int32_t ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < in.width && ny < in.height && ChannelsNear(in.At(nx, ny), colour, step)) {
                return true;
            }
        }
    }
    return false;
}

inline PictureDifference ComparePictures(const Tools::LookPicture& a, const Tools::LookPicture& b, int step, int reach,
                                         int block)
{
    PictureDifference result;
    if (a.width != b.width || a.height != b.height) {
        result.solidBlocks = 1;
        result.firstBlock = "the pictures differ in size";
        return result;
    }
    std::vector<char> differs(a.pixels.size(), 0);
    for (std::int32_t y = 0; y < a.height; ++y) {
        for (std::int32_t x = 0; x < a.width; ++x) {
            const bool apart =
                !HasNearMatch(b, x, y, a.At(x, y), step, reach) || !HasNearMatch(a, x, y, b.At(x, y), step, reach);
            differs[static_cast<std::size_t>(y) * a.width + x] = apart;
            result.differing += apart;
        }
    }
    for (std::int32_t y = 0; y + block <= a.height; ++y) {
        for (std::int32_t x = 0; x + block <= a.width; ++x) {
            bool solid = true;
            for (int dy = 0; dy < block && solid; ++dy) {
                for (int dx = 0; dx < block && solid; ++dx) {
                    solid = differs[static_cast<std::size_t>(y + dy) * a.width + x + dx] != 0;
                }
            }
            if (solid && result.solidBlocks++ == 0) {
                std::ostringstream where;
                where << "(" << x << ", " << y << "): " << std::hex << a.At(x, y) << " against " << b.At(x, y);
                result.firstBlock = where.str();
            }
        }
    }
    return result;
}

} // namespace ZEK::Test
