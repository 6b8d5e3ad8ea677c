// Point and rectangle lists that the renderers draw and cache. Their owner
// sets the changed flag when it changes the contents; a renderer that keeps a
// compiled form (a path, a display list) keyed on the list's identity clears
// the flag and rebuilds.
#pragma once

#include "ZEKFramework/Utilities/Point.h"
#include "ZEKFramework/Utilities/Rect.h"

#include <cstdint>
#include <vector>

namespace ZEK {

template <class T>
struct PolylineT {
    std::vector<PointT<T>> points;
    T lineWidth = 1;
    bool changed = true;

    std::size_t GetCount() const { return points.size(); }
    // The list's identity: renderers key their caches on it.
    std::uintptr_t GetHandle() const { return reinterpret_cast<std::uintptr_t>(this); }
};

template <class T>
struct ColorRectListT {
    std::vector<RectT<T>> rects;
    // One packed 0xAARRGGBB colour per rectangle.
    std::vector<std::uint32_t> colors;
    T scaleX = 1;
    T scaleY = 1;
    bool changed = true;

    std::size_t GetCount() const { return rects.size(); }
    std::uintptr_t GetHandle() const { return reinterpret_cast<std::uintptr_t>(this); }
};

} // namespace ZEK
