// Filling a polygon outline through the GLU tessellator, whose triangles go
// straight to OpenGL with the current colour and matrices. The tessellator
// and its vertex store are made once per thread and reused.
#pragma once

#include "ZEKFramework/Utilities/Graphics/Polyline.h"

#include <cstddef>

namespace ZEK {

class CGLPolygon {
public:
    // Sets up this thread's tessellator when it has none.
    CGLPolygon();
    virtual ~CGLPolygon() = default;

    // Feeds the points as one contour (odd winding) and emits the fill. An
    // outline of fewer than three points fills nothing.
    void Tessellate(const PolylineT<float>& polyline);

    // The number of doubles this thread's vertex store holds room for.
    static std::size_t GetVertexCapacity();
};

} // namespace ZEK
