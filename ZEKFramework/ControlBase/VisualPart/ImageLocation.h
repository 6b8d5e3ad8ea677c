// A rectangle of a skin image: the image's name and the rectangle's left, top,
// width and height in it. A width or height of 0 or less selects the whole
// image when the location is loaded; an empty name means no image at all.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LBitmap;

struct LImageLocation {
    WString name;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    // The name followed by ":top:left:bottom:right"; ":0:0:0:0" for the empty location.
    WString ToString() const;
    // Names equal ignoring case; empty names are equal whatever the rectangles,
    // other names need equal rectangles.
    bool IsEqual(const LImageLocation& other) const;
    // Names ignoring case first; for equal non-empty names, rectangles of the
    // same size order by x then y, others by the size order.
    bool IsLess(const LImageLocation& other) const;
    // The named image cut to the rectangle; null when the image cannot be loaded.
    ConstRCPtr<LBitmap> LoadBitmap() const;
};

// The size order of parts and image rectangles: equal sizes are not less,
// else the smaller area is less, else (equal areas) the smaller width, else
// the smaller height.
bool IsSizeLess(std::int32_t width, std::int32_t height, std::int32_t otherWidth, std::int32_t otherHeight);

} // namespace ZEK
