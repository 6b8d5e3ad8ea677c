// Pictures of looks: a look of a loaded application description drawn at a
// given size through the Cairo renderer (type 1) or the OpenGL renderer
// (type 0), offscreen, and written as PNG. The
// render-look tool and the drawing tests (which keep the picture of a failed
// check) use it.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ZEK {

class LApplicationDescriptor;
class LLookDescriptor;
class LRenderer;
class LRenderContextInfo;

namespace Tools {

// Premultiplied ARGB pixels, rows packed (width x 4 bytes apart).
struct LookPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;

    // The straight ARGB colour at (x, y).
    std::uint32_t At(std::int32_t x, std::int32_t y) const;
};

// A look of the description as a control skin uses it: the look, and whether
// its control wraps its label.
struct FoundLook {
    ConstRCPtr<LLookDescriptor> descriptor;
    bool wrap = false;
};

// Calls visit (look, wrap, control name, index in the control's look list)
// for every look of the description's control skins, in skin, control and
// look-list order, sub-controls after their control, until it answers true.
using LookVisitor = std::function<bool(const ConstRCPtr<LLookDescriptor>&, bool, const WString&, std::uint32_t)>;
void ForEachLook(const ConstRCPtr<LApplicationDescriptor>& application, const LookVisitor& visit);

// The first look in the description's control skins (in skin, control and
// look-list order, sub-controls after their control) whose base descriptor is
// named name; an empty descriptor when there is none.
FoundLook FindLook(const ConstRCPtr<LApplicationDescriptor>& application, const WString& name);

// The base names of every look the control skins use, each once, in that order.
std::vector<WString> ListLooks(const ConstRCPtr<LApplicationDescriptor>& application);

// Draws the look at width x height (at the display scale, with the label text
// in the font) through a renderer of the type (0 OpenGL, 1 Cairo) into an
// offscreen surface: client parts, non-client parts, then the label. False
// with a reason when the size is not drawable or the look cannot be made or
// drawn.
bool RenderLook(const FoundLook& look, std::int32_t width, std::int32_t height, float scale, const WString& text,
                const WString& fontFamily, float fontSize, LookPicture& picture, std::string& error,
                std::int32_t rendererType = 1);
// The same through a renderer of the caller's, so that many pictures share
// one renderer (its GL context, font files and caches); each picture is drawn
// into an offscreen context of its own.
bool RenderLook(const RCPtr<LRenderer>& renderer, const FoundLook& look, std::int32_t width, std::int32_t height,
                float scale, const WString& text, const WString& fontFamily, float fontSize, LookPicture& picture,
                std::string& error);

// The picture an offscreen context of the renderer holds (a context of the
// Cairo or the OpenGL renderer); false for another kind.
bool ReadContextPicture(LRenderer& renderer, const LRenderContextInfo& context, LookPicture& picture);

// Writes the picture as a PNG file at path (used as given).
bool WritePicturePng(const LookPicture& picture, const std::string& path, std::string& error);

} // namespace Tools
} // namespace ZEK
