/*
 * Builds a path as a list of figures. AddLine and AddLines extend the last figure through
 * OpenFigure, while AddPolygon appends a closed one, after which lines start anew.
 */
#include "Platform/Graphics/GraphicsPath.h"

namespace ZEK::Platform::Gdi {

std::size_t GraphicsPath::GetPointCount() const
{
    std::size_t count = 0;
    for (const Figure& figure : mFigures) {
        count += figure.points.size();
    }
    return count;
}

Status GraphicsPath::StartFigure()
{
    // Sets just a flag, so repeated calls leave no empty figures.
    mStartNewFigure = true;
    return Status::Ok;
}

// A new figure begins after StartFigure, in an empty path or behind a closed polygon. The returned
// reference holds only until mFigures grows.
GraphicsPath::Figure& GraphicsPath::OpenFigure()
{
    if (mStartNewFigure || mFigures.empty() || mFigures.back().closed) {
        mFigures.emplace_back();
        mStartNewFigure = false;
    }
    return mFigures.back();
}

Status GraphicsPath::AddLine(float x1, float y1, float x2, float y2)
{
    const PointF points[] = {{x1, y1}, {x2, y2}};
    return AddLines(points, 2);
}

Status GraphicsPath::AddLines(const PointF* points, std::size_t count)
{
    if (!points || count < 2) {
        return Status::InvalidParameter;
    }
    Figure& figure = OpenFigure();
    // Shared ends are not merged: lines (0,0)-(5,0) and (5,0)-(5,5) store four points, with (5,0)
    // twice.
    figure.points.insert(figure.points.end(), points, points + count);
    return Status::Ok;
}

Status GraphicsPath::AddPolygon(const PointF* points, std::size_t count)
{
    if (!points || count < 3) {
        return Status::InvalidParameter;
    }
    Figure figure;
    figure.points.assign(points, points + count);
    figure.closed = true;
    mFigures.push_back(std::move(figure));
    return Status::Ok;
}

std::unique_ptr<GraphicsPath> GraphicsPath::CloneScaled(float sx, float sy) const
{
    auto clone = std::make_unique<GraphicsPath>(*this);
    for (Figure& figure : clone->mFigures) {
        for (PointF& point : figure.points) {
            point.X *= sx;
            point.Y *= sy;
        }
    }
    return clone;
}

} // namespace ZEK::Platform::Gdi
