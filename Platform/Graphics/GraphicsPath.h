// Paths of the GDI+-shaped layer: figures of straight lines, open or closed,
// that a Canvas strokes or fills.
#pragma once

#include "Platform/Graphics/GdiImage.h"
#include "Platform/Graphics/Surface.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ZEK::Platform::Gdi {

// How a fill decides what is inside: alternate is the even-odd rule.
enum class FillMode : int { Alternate = 0, Winding = 1 };

class GraphicsPath {
public:
    struct Figure {
        std::vector<PointF> points;
        bool closed = false;
    };

    explicit GraphicsPath(FillMode mode = FillMode::Alternate) : mFillMode(mode) {}

    FillMode GetFillMode() const { return mFillMode; }
    const std::vector<Figure>& GetFigures() const { return mFigures; }
    std::size_t GetPointCount() const;

    // The next line begins a figure of its own.
    Status StartFigure();
    // A line from (x1, y1) to (x2, y2), joined to the end of the current
    // open figure when there is one.
    Status AddLine(float x1, float y1, float x2, float y2);
    // Lines through the points, joined as AddLine; InvalidParameter (and
    // nothing added) for fewer than 2 points.
    Status AddLines(const PointF* points, std::size_t count);
    // A closed figure of its own through the points; InvalidParameter (and
    // nothing added) for fewer than 3 points.
    Status AddPolygon(const PointF* points, std::size_t count);

    // A copy with every point's coordinates multiplied by (sx, sy).
    std::unique_ptr<GraphicsPath> CloneScaled(float sx, float sy) const;

private:
    // The open figure that lines join, made when there is none.
    Figure& OpenFigure();

    FillMode mFillMode;
    std::vector<Figure> mFigures;
    bool mStartNewFigure = true;
};

} // namespace ZEK::Platform::Gdi
