/*
 * Draws fills, strokes, paths and images through a Cairo context, with a world transform that is a
 * translation and nothing more. Rectangles, lines and images are worked out in device pixels and
 * cut to slightly more than the target; paths are held to the coordinate limit point by point. A
 * DeviceSpace then takes the translation off the context while Cairo draws, so that it is not
 * applied twice. The clip is kept as device edges beside Cairo's own, and an empty one ends
 * drawing early. Failures pass through Record, which keeps the latest until GetLastStatus takes
 * it.
 */
#include "Platform/Graphics/Canvas.h"
#include "Platform/Graphics/CairoHandles.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace ZEK::Platform::Gdi {

namespace {

// Device coordinates are held to +-2^22, well inside the range of Cairo's
// fixed-point coordinates.
constexpr double kCoordinateLimit = 4194304.0;

// The value held to lo..hi; not-a-number becomes lo.
double Hold(double v, double lo, double hi)
{
    if (!(v >= lo)) {
        return lo;
    }
    return v > hi ? hi : v;
}

bool IsFinite(float v)
{
    return std::isfinite(v);
}

// The color carries alpha in its top byte and is not premultiplied; Cairo multiplies it in itself.
// 0x80FF0000 becomes red 1.0, green 0, blue 0 and alpha 128/255, about 0.5.
void SetSourceColor(cairo_t* context, ARGB color)
{
    cairo_set_source_rgba(context, ((color >> 16) & 255) / 255.0, ((color >> 8) & 255) / 255.0, (color & 255) / 255.0,
                          (color >> 24) / 255.0);
}

// A device rectangle by its edges.
struct Box {
    double left;
    double top;
    double right;
    double bottom;

    // Written as a negated test so that a box with a not-a-number edge counts as empty as well.
    bool IsEmpty() const { return !(left < right && top < bottom); }
};

// Boxes that do not meet give a right edge left of the left edge, or a bottom above the top.
// Callers ask IsEmpty before they take a width or height from the result.
Box Intersect(const Box& a, const Box& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Cuts the segment (x0, y0)-(x1, y1) to the box (Liang-Barsky); false when
// nothing of it is inside.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, const Box& box)
{
    // t runs from 0 at the start of the segment to 1 at its end; t0..t1 is the part still inside.
    // For (-10, 5)-(10, 5) and a box from 0 to 10, the left edge gives -10 / -20 = 0.5 and raises
    // t0, the right edge gives 20 / 20 = 1, and the result is (0, 5)-(10, 5).
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - box.left, box.right - x0, y0 - box.top, box.bottom - y0};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so there is no crossing to divide for: it lies
        // wholly on one side. A segment of no length takes this way for all four edges and is kept
        // when its point is inside.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) {
                return false;
            }
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment enters through this edge, a positive one that it leaves.
        if (p[i] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) {
            return false;
        }
    }
    // The new start waits in ax and ay because the new end is still computed from the old x0 and
    // y0.
    const double ax = x0 + t0 * dx;
    const double ay = y0 + t0 * dy;
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = ax;
    y0 = ay;
    return true;
}

cairo_filter_t FilterOf(InterpolationMode mode)
{
    switch (mode) {
    case InterpolationMode::NearestNeighbor:
        return CAIRO_FILTER_NEAREST;
    case InterpolationMode::HighQualityBicubic:
        return CAIRO_FILTER_BEST;
    default:
        return CAIRO_FILTER_BILINEAR;
    }
}

Status StatusOf(cairo_status_t status)
{
    if (status == CAIRO_STATUS_SUCCESS) {
        return Status::Ok;
    }
    return status == CAIRO_STATUS_NO_MEMORY ? Status::OutOfMemory : Status::GenericError;
}

// The part of source inside a width x height image; false when none is.
bool CutToImage(const Rect& source, const Surface& image, Rect& cut)
{
    // A source without area is refused here, so callers can divide by its width and height
    // afterwards.
    if (source.Width <= 0 || source.Height <= 0) {
        return false;
    }
    return IntersectWithArea(source, image.GetWidth(), image.GetHeight(), cut);
}

} // namespace

// Draws in device pixels for its lifetime: the world transform is taken off
// the Cairo context and put back at the end.
class Canvas::DeviceSpace {
public:
    // Cairo transforms path points as they are added and ties a pattern to the transform in force
    // when it becomes the source. The object must therefore exist before either step and live
    // until the fill or stroke is done.
    explicit DeviceSpace(Canvas& canvas) : mCanvas(canvas) { cairo_identity_matrix(canvas.mContext); }
    DeviceSpace(const DeviceSpace&) = delete;
    DeviceSpace& operator=(const DeviceSpace&) = delete;
    ~DeviceSpace() { mCanvas.ApplyTransform(); }

private:
    Canvas& mCanvas;
};

// Takes a reference of its own, so the caller still has to release the one it holds. Without a
// Surface the canvas reports the default resolution and asks Cairo for the target's size.
Canvas::Canvas(cairo_t* context) : mContext(cairo_reference(context)) {}

// The surface is remembered by address and must outlive the canvas: its size and resolution are
// read later, and DrawImage compares addresses to notice drawing into itself. A context Cairo
// could not create shows as a recorded failure, since cairo_create does not return null.
Canvas::Canvas(Surface& surface) : mContext(cairo_create(surface.GetCairoSurface())), mSurface(&surface)
{
    cairo_set_antialias(mContext, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_operator(mContext, CAIRO_OPERATOR_OVER);
    Check();
}

Canvas::~Canvas()
{
    cairo_destroy(mContext);
}

std::int32_t Canvas::GetDpiX() const
{
    return mSurface ? mSurface->GetDpiX() : kDefaultDpi;
}

Status Canvas::SetSmoothingMode(SmoothingMode mode)
{
    switch (mode) {
    case SmoothingMode::HighSpeed:
        cairo_set_antialias(mContext, CAIRO_ANTIALIAS_NONE);
        break;
    case SmoothingMode::Default:
    case SmoothingMode::HighQuality:
    case SmoothingMode::AntiAlias:
        cairo_set_antialias(mContext, CAIRO_ANTIALIAS_DEFAULT);
        break;
    default:
        // A refused mode leaves both the stored mode and Cairo's setting as they were.
        return Record(Status::InvalidParameter);
    }
    mSmoothing = mode;
    return Status::Ok;
}

Status Canvas::SetInterpolationMode(InterpolationMode mode)
{
    switch (mode) {
    case InterpolationMode::Default:
    case InterpolationMode::Bilinear:
    case InterpolationMode::NearestNeighbor:
    case InterpolationMode::HighQualityBicubic:
        mInterpolation = mode;
        return Status::Ok;
    default:
        return Record(Status::InvalidParameter);
    }
}

Status Canvas::SetPixelOffsetMode(PixelOffsetMode mode)
{
    switch (mode) {
    case PixelOffsetMode::Default:
    case PixelOffsetMode::HighSpeed:
    case PixelOffsetMode::HighQuality:
        mPixelOffset = mode;
        return Status::Ok;
    default:
        return Record(Status::InvalidParameter);
    }
}

Status Canvas::SetCompositingMode(CompositingMode mode)
{
    // Source-over is the one mode carried out; others are refused and change nothing.
    if (mode != CompositingMode::SourceOver) {
        return Record(Status::NotImplemented);
    }
    mCompositing = mode;
    cairo_set_operator(mContext, CAIRO_OPERATOR_OVER);
    return Status::Ok;
}

Status Canvas::ResetWorldTransform()
{
    mTranslateX = 0.0;
    mTranslateY = 0.0;
    ApplyTransform();
    return Status::Ok;
}

// The order argument has no name because it makes no difference: translations add up to the same
// sum either way.
Status Canvas::TranslateWorldTransform(float dx, float dy, MatrixOrder)
{
    if (!IsFinite(dx) || !IsFinite(dy)) {
        return Record(Status::InvalidParameter);
    }
    // The sum is kept as it is and held to the limit only when it is handed to Cairo. Moving by
    // 5000000 and back by 5000000 thus ends at 0; a held sum would end at 4194304 - 5000000 =
    // -805696.
    mTranslateX += dx;
    mTranslateY += dy;
    ApplyTransform();
    return Status::Ok;
}

void Canvas::ApplyTransform()
{
    // Starts from identity, so calling this again replaces the translation and does not add to it.
    // DeviceSpace relies on that when it ends.
    cairo_identity_matrix(mContext);
    cairo_translate(mContext, Hold(mTranslateX, -kCoordinateLimit, kCoordinateLimit),
                    Hold(mTranslateY, -kCoordinateLimit, kCoordinateLimit));
}

void Canvas::GetTargetSize(double& width, double& height) const
{
    if (mSurface) {
        width = mSurface->GetWidth();
        height = mSurface->GetHeight();
        return;
    }
    // For a bare context an image target still knows its size. Other kinds of target get the
    // coordinate limit, so cutting to the target merely keeps coordinates in range there.
    cairo_surface_t* target = cairo_get_target(mContext);
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        width = cairo_image_surface_get_width(target);
        height = cairo_image_surface_get_height(target);
        return;
    }
    width = kCoordinateLimit;
    height = kCoordinateLimit;
}

// The rectangle is turned into device pixels with the translation of this moment; later
// translations do not move the clip. It replaces the earlier clip and is not intersected with it.
Status Canvas::SetClipRect(const RectF& rect)
{
    const bool hadClip = mHasClip;
    const bool wasEmpty = mClipEmpty;
    const Box was{mClipLeft, mClipTop, mClipRight, mClipBottom};
    mHasClip = true;
    // The negated comparison also catches a width or height that is not a number; the remaining
    // tests catch infinities and bad positions. Such a rectangle shuts out all drawing, it is not
    // reported as an error.
    mClipEmpty = !(rect.Width > 0.0f && rect.Height > 0.0f) || !IsFinite(rect.X) || !IsFinite(rect.Y) ||
                 !IsFinite(rect.Width) || !IsFinite(rect.Height);
    if (!mClipEmpty) {
        double width = 0.0;
        double height = 0.0;
        GetTargetSize(width, height);
        // The extra pixel on each side keeps cut edges out of sight. On a target 100 wide, a clip
        // from 0 with a width of 1e9 ends at 101, so column 99 is still fully covered.
        const double left = rect.X + mTranslateX;
        const double top = rect.Y + mTranslateY;
        const Box clip =
            Intersect({left, top, left + rect.Width, top + rect.Height}, {-1.0, -1.0, width + 1.0, height + 1.0});
        mClipEmpty = clip.IsEmpty();
        mClipLeft = clip.left;
        mClipTop = clip.top;
        mClipRight = clip.right;
        mClipBottom = clip.bottom;
    }
    // Painting nested controls sets the same clip again and again (every
    // state popped restores one); Cairo's clip is rebuilt only on a change.
    const bool same = mClipApplied && hadClip && wasEmpty == mClipEmpty &&
                      (mClipEmpty || (was.left == mClipLeft && was.top == mClipTop && was.right == mClipRight &&
                                      was.bottom == mClipBottom));
    // Two empty clips count as the same whatever their edges hold, because an invalid rectangle
    // leaves the old edges in the members.
    if (!same) {
        ApplyClip();
    }
    return Check();
}

Status Canvas::ResetClip()
{
    // Without a clip in force there is nothing to rebuild, provided ApplyClip has run before and
    // Cairo's clip is known to match the members.
    const bool same = mClipApplied && !mHasClip;
    mHasClip = false;
    mClipEmpty = false;
    if (!same) {
        ApplyClip();
    }
    return Check();
}

void Canvas::ApplyClip()
{
    mClipApplied = true;
    // cairo_clip can only shrink the clip in force. Without this reset, a larger rectangle set
    // after a smaller one would have no effect.
    cairo_reset_clip(mContext);
    if (!mHasClip) {
        return;
    }
    // The stored edges are device pixels already, so the translation has to be off before the
    // rectangle is added.
    DeviceSpace device(*this);
    // The clip covers whole pixels, as a region does.
    const cairo_antialias_t antialias = cairo_get_antialias(mContext);
    cairo_set_antialias(mContext, CAIRO_ANTIALIAS_NONE);
    cairo_new_path(mContext);
    if (mClipEmpty) {
        // A rectangle without area leaves Cairo a clip that lets nothing through, which is
        // different from having no clip.
        cairo_rectangle(mContext, 0, 0, 0, 0);
    } else {
        cairo_rectangle(mContext, mClipLeft, mClipTop, mClipRight - mClipLeft, mClipBottom - mClipTop);
    }
    cairo_clip(mContext);
    // Later drawing uses the same setting, so the smoothing mode's value must come back.
    cairo_set_antialias(mContext, antialias);
}

Status Canvas::Clear(ARGB color)
{
    // This test stands for the whole target too: without a clip the flag is false.
    if (mClipEmpty) {
        return Status::Ok;
    }
    cairo_save(mContext);
    // The source operator replaces the pixels, alpha included; with the usual one a transparent
    // color would change nothing. Save and restore bring the usual operator back, and the paint
    // stays within the clip.
    cairo_set_operator(mContext, CAIRO_OPERATOR_SOURCE);
    SetSourceColor(mContext, color);
    cairo_paint(mContext);
    cairo_restore(mContext);
    return Check();
}

Status Canvas::Flush()
{
    // Makes Cairo finish pending drawing, so that the target's pixels can be read directly
    // afterwards.
    cairo_surface_flush(cairo_get_target(mContext));
    return Check();
}

// Widths below one pixel become one, so a thin line still shows at full strength: 0.25, 0,
// negative values and not-a-number give 1, while 3 stays 3.
double Canvas::StrokeWidth(float penWidth) const
{
    return penWidth >= 1.0f ? std::min<double>(penWidth, kCoordinateLimit) : 1.0;
}

// Cairo centers a stroke on its path. With the shift, a one-pixel line at x = 3 runs along 3.5 and
// fills column 3 exactly; with 0 it covers 2.5 to 3.5 and spreads over two columns when smoothed.
// Fills do not use the shift.
double Canvas::StrokeShift() const
{
    return mPixelOffset == PixelOffsetMode::HighQuality ? 0.0 : 0.5;
}

Status Canvas::FillRectangle(ARGB color, const Rect& rect)
{
    if (rect.Width <= 0 || rect.Height <= 0 || mClipEmpty) {
        return Status::Ok;
    }
    double width = 0.0;
    double height = 0.0;
    GetTargetSize(width, height);
    const double left = rect.X + mTranslateX;
    const double top = rect.Y + mTranslateY;
    // A rectangle far larger than the target is cut before Cairo sees it, which keeps its
    // coordinates in fixed-point range without changing the visible part.
    const Box box =
        Intersect({left, top, left + static_cast<double>(rect.Width), top + static_cast<double>(rect.Height)},
                  {-1.0, -1.0, width + 1.0, height + 1.0});
    if (box.IsEmpty()) {
        return Status::Ok;
    }
    DeviceSpace device(*this);
    SetSourceColor(mContext, color);
    cairo_new_path(mContext);
    cairo_rectangle(mContext, box.left, box.top, box.right - box.left, box.bottom - box.top);
    cairo_fill(mContext);
    return Check();
}

Status Canvas::DrawRectangle(ARGB color, float penWidth, const Rect& rect)
{
    // A negative size is an error here, while FillRectangle ignores it; zero is accepted. Since
    // the edges are stroked, a rectangle at X 2 with Width 4 and a one-pixel pen has its sides
    // along 2.5 and 6.5 and touches columns 2 to 6.
    if (rect.Width < 0 || rect.Height < 0) {
        return Record(Status::InvalidParameter);
    }
    if (mClipEmpty) {
        return Status::Ok;
    }
    double width = 0.0;
    double height = 0.0;
    GetTargetSize(width, height);
    const double pen = StrokeWidth(penWidth);
    const double shift = StrokeShift();
    // Edges beyond the margin are moved to it: still out of sight, and the
    // edges that show keep their places.
    const double margin = pen + 2.0;
    // With a pen of 1 the margin is 3, so a left edge at -5000 moves to -3. Its stroke then covers
    // -3.5 to -2.5 and stays out of sight; the margin exceeds half the pen for every width.
    const double left = Hold(rect.X + mTranslateX + shift, -margin, width + margin);
    const double top = Hold(rect.Y + mTranslateY + shift, -margin, height + margin);
    const double right = Hold(rect.X + mTranslateX + shift + static_cast<double>(rect.Width), -margin, width + margin);
    const double bottom =
        Hold(rect.Y + mTranslateY + shift + static_cast<double>(rect.Height), -margin, height + margin);
    DeviceSpace device(*this);
    SetSourceColor(mContext, color);
    cairo_set_line_width(mContext, pen);
    cairo_set_line_join(mContext, CAIRO_LINE_JOIN_MITER);
    cairo_new_path(mContext);
    cairo_rectangle(mContext, left, top, right - left, bottom - top);
    cairo_stroke(mContext);
    return Check();
}

Status Canvas::DrawLine(ARGB color, float penWidth, const PointF& from, const PointF& to)
{
    if (mClipEmpty) {
        return Status::Ok;
    }
    if (!IsFinite(from.X) || !IsFinite(from.Y) || !IsFinite(to.X) || !IsFinite(to.Y)) {
        return Record(Status::InvalidParameter);
    }
    double width = 0.0;
    double height = 0.0;
    GetTargetSize(width, height);
    const double pen = StrokeWidth(penWidth);
    const double shift = StrokeShift();
    const double margin = pen + 2.0;
    double x0 = from.X + mTranslateX + shift;
    double y0 = from.Y + mTranslateY + shift;
    double x1 = to.X + mTranslateX + shift;
    double y1 = to.Y + mTranslateY + shift;
    // The line is cut along its own direction. Holding each coordinate to the margin separately,
    // as DrawRectangle may for upright edges, would change the slope of a slanted line.
    if (!ClipSegment(x0, y0, x1, y1, {-margin, -margin, width + margin, height + margin})) {
        return Status::Ok;
    }
    DeviceSpace device(*this);
    SetSourceColor(mContext, color);
    cairo_set_line_width(mContext, pen);
    // A thin line covers both end pixels.
    cairo_set_line_cap(mContext, pen <= 1.0 ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
    cairo_new_path(mContext);
    cairo_move_to(mContext, x0, y0);
    cairo_line_to(mContext, x1, y1);
    cairo_stroke(mContext);
    return Check();
}

// Strokes the figures as one path, so places where they cross are painted once, even with a
// translucent color. Points are not cut to the target, only held to the coordinate limit: a
// segment reaching beyond it changes direction, and a coordinate that is not a number lands on the
// lower limit.
Status Canvas::DrawPath(ARGB color, float penWidth, const GraphicsPath& path)
{
    if (mClipEmpty) {
        return Status::Ok;
    }
    const double pen = StrokeWidth(penWidth);
    const double shift = StrokeShift();
    DeviceSpace device(*this);
    SetSourceColor(mContext, color);
    cairo_set_line_width(mContext, pen);
    cairo_set_line_join(mContext, CAIRO_LINE_JOIN_MITER);
    cairo_set_line_cap(mContext, pen <= 1.0 ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
    cairo_new_path(mContext);
    for (const GraphicsPath::Figure& figure : path.GetFigures()) {
        if (figure.points.size() < 2) {
            continue;
        }
        // Drops the current point, so the first cairo_line_to starts the figure. Without it a line
        // would join this figure to the one before.
        cairo_new_sub_path(mContext);
        for (const PointF& point : figure.points) {
            cairo_line_to(mContext, Hold(point.X + mTranslateX + shift, -kCoordinateLimit, kCoordinateLimit),
                          Hold(point.Y + mTranslateY + shift, -kCoordinateLimit, kCoordinateLimit));
        }
        // Closing gives the last corner a join like the others; an open figure gets caps at its
        // two ends.
        if (figure.closed) {
            cairo_close_path(mContext);
        }
    }
    cairo_stroke(mContext);
    return Check();
}

Status Canvas::FillPath(ARGB color, const GraphicsPath& path)
{
    if (mClipEmpty) {
        return Status::Ok;
    }
    DeviceSpace device(*this);
    SetSourceColor(mContext, color);
    cairo_set_fill_rule(mContext,
                        path.GetFillMode() == FillMode::Alternate ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_new_path(mContext);
    for (const GraphicsPath::Figure& figure : path.GetFigures()) {
        // Fewer than three points enclose no area.
        if (figure.points.size() < 3) {
            continue;
        }
        // The figures share one path so that the fill rule sees them together: with the alternate
        // mode, a figure inside another cuts a hole.
        cairo_new_sub_path(mContext);
        for (const PointF& point : figure.points) {
            cairo_line_to(mContext, Hold(point.X + mTranslateX, -kCoordinateLimit, kCoordinateLimit),
                          Hold(point.Y + mTranslateY, -kCoordinateLimit, kCoordinateLimit));
        }
        // Open figures are closed as well; the closed flag matters to DrawPath alone.
        cairo_close_path(mContext);
    }
    cairo_fill(mContext);
    return Check();
}

Status Canvas::DrawImage(const Surface& image, const Rect& source, const RectF& target)
{
    Rect cut;
    // Source and target are checked before the clip, so a wrong argument is reported even when
    // nothing would be drawn.
    if (!CutToImage(source, image, cut)) {
        return Record(Status::InvalidParameter);
    }
    if (!(target.Width > 0.0f && target.Height > 0.0f) || !IsFinite(target.X) || !IsFinite(target.Y) ||
        !IsFinite(target.Width) || !IsFinite(target.Height)) {
        return Record(Status::InvalidParameter);
    }
    if (mClipEmpty) {
        return Status::Ok;
    }
    // The cut part keeps its place and scale within the target.
    const double scaleX = static_cast<double>(target.Width) / source.Width;
    // The scale comes from the requested source, not from the cut. Take a source from -10 with
    // width 20, an image 10 wide and a target from 0 with width 40: the scale is 2, the cut starts
    // at 0, and the image lands on 20 to 40. The part of the target without image is left
    // untouched.
    const double scaleY = static_cast<double>(target.Height) / source.Height;
    const double left = target.X + mTranslateX + (static_cast<double>(cut.X) - source.X) * scaleX;
    const double top = target.Y + mTranslateY + (static_cast<double>(cut.Y) - source.Y) * scaleY;
    const double right = left + cut.Width * scaleX;
    const double bottom = top + cut.Height * scaleY;
    double width = 0.0;
    double height = 0.0;
    GetTargetSize(width, height);
    const Box box = Intersect({left, top, right, bottom}, {-1.0, -1.0, width + 1.0, height + 1.0});
    // A size this close to zero would make the scale of the pattern matrix below enormous.
    if (box.IsEmpty() || right - left < 1e-6 || bottom - top < 1e-6) {
        return Status::Ok;
    }

    // Drawing a surface into itself reads from a copy.
    SurfacePtr sourceSurface;
    std::unique_ptr<Surface> copy;
    if (&image == mSurface) {
        copy = Surface::Create(cut.Width, cut.Height, image.GetDpiX());
        if (!copy) {
            return Record(Status::OutOfMemory);
        }
        const std::uint8_t* from = image.GetData();
        std::uint8_t* to = cairo_image_surface_get_data(copy->GetCairoSurface());
        for (std::int32_t row = 0; row < cut.Height; ++row) {
            // Rows are copied one at a time because the two surfaces may differ in stride: the
            // copy is as wide as the cut, the image may be wider. A pixel takes four bytes.
            std::memcpy(to + static_cast<std::ptrdiff_t>(row) * copy->GetStride(),
                        from + static_cast<std::ptrdiff_t>(cut.Y + row) * image.GetStride() +
                            static_cast<std::ptrdiff_t>(cut.X) * 4,
                        static_cast<std::size_t>(cut.Width) * 4);
        }
        // The pixels were written behind Cairo's back, so it has to be told before it reads them.
        cairo_surface_mark_dirty(copy->GetCairoSurface());
        // The extra reference gives sourceSurface one of its own to release; copy still lets go of
        // its own separately.
        sourceSurface.reset(cairo_surface_reference(copy->GetCairoSurface()));
    } else {
        sourceSurface.reset(
            cairo_surface_create_for_rectangle(image.GetCairoSurface(), cut.X, cut.Y, cut.Width, cut.Height));
    }
    PatternPtr pattern(cairo_pattern_create_for_surface(sourceSurface.get()));
    // Pixels beyond the cut repeat its border. Otherwise a smoothing filter would mix in
    // transparency and the edges of an enlarged image would fade.
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern.get(), FilterOf(mInterpolation));
    cairo_matrix_t matrix;
    // A pattern matrix leads from the target back to the source, hence the inverse scale. The
    // translation added next acts first: with 10 source pixels drawn on 20 to 40, x = 30 becomes
    // (30 - 20) * 10 / 20 = 5.
    cairo_matrix_init_scale(&matrix, cut.Width / (right - left), cut.Height / (bottom - top));
    cairo_matrix_translate(&matrix, -left, -top);
    cairo_pattern_set_matrix(pattern.get(), &matrix);
    // Checked before the pattern becomes the source, because a failed pattern would put the
    // context itself into an error state that Cairo never clears.
    if (cairo_pattern_status(pattern.get()) != CAIRO_STATUS_SUCCESS) {
        return Record(StatusOf(cairo_pattern_status(pattern.get())));
    }
    DeviceSpace device(*this);
    cairo_set_source(mContext, pattern.get());
    cairo_new_path(mContext);
    // Only the visible box is filled, while the matrix comes from the full target, so cutting does
    // not move or rescale the picture.
    cairo_rectangle(mContext, box.left, box.top, box.right - box.left, box.bottom - box.top);
    cairo_fill(mContext);
    return Check();
}

Status Canvas::DrawImage(const Surface& image, const Rect& source, std::int32_t x, std::int32_t y)
{
    // The target takes the size of the requested source, which makes the scale 1.
    return DrawImage(image, source,
                     RectF{static_cast<float>(x), static_cast<float>(y), static_cast<float>(source.Width),
                           static_cast<float>(source.Height)});
}

Status Canvas::FillRectangleTexture(const Surface& texture, const Rect& source, const RectF& target)
{
    Rect cut;
    if (!CutToImage(source, texture, cut)) {
        return Record(Status::InvalidParameter);
    }
    // Unlike in DrawImage, a target that is empty or not finite is no error: nothing is drawn.
    if (!(target.Width > 0.0f && target.Height > 0.0f) || !IsFinite(target.X) || !IsFinite(target.Y) ||
        !IsFinite(target.Width) || !IsFinite(target.Height)) {
        return Status::Ok;
    }
    if (mClipEmpty) {
        return Status::Ok;
    }
    double width = 0.0;
    double height = 0.0;
    GetTargetSize(width, height);
    const double left = target.X + mTranslateX;
    const double top = target.Y + mTranslateY;
    const Box box =
        Intersect({left, top, left + target.Width, top + target.Height}, {-1.0, -1.0, width + 1.0, height + 1.0});
    if (box.IsEmpty()) {
        return Status::Ok;
    }
    SurfacePtr tile(cairo_surface_create_for_rectangle(texture.GetCairoSurface(), cut.X, cut.Y, cut.Width, cut.Height));
    PatternPtr pattern(cairo_pattern_create_for_surface(tile.get()));
    // Repeats the cut part, not the whole texture, because the tile surface covers just that part.
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
    // Tiles line up on world (0, 0), wherever the fill starts.
    cairo_matrix_t matrix;
    // With a translation of 10 and a tile 8 wide, device column 13 reads tile column 3, and so
    // does column 21, where 11 wraps around to 3. The translation is held as in ApplyTransform.
    cairo_matrix_init_translate(&matrix, -Hold(mTranslateX, -kCoordinateLimit, kCoordinateLimit),
                                -Hold(mTranslateY, -kCoordinateLimit, kCoordinateLimit));
    cairo_pattern_set_matrix(pattern.get(), &matrix);
    if (cairo_pattern_status(pattern.get()) != CAIRO_STATUS_SUCCESS) {
        return Record(StatusOf(cairo_pattern_status(pattern.get())));
    }
    DeviceSpace device(*this);
    cairo_set_source(mContext, pattern.get());
    cairo_new_path(mContext);
    cairo_rectangle(mContext, box.left, box.top, box.right - box.left, box.bottom - box.top);
    cairo_fill(mContext);
    return Check();
}

// Draws the bitmap at its own size, one source pixel for each target pixel. A bitmap without a
// surface draws nothing and counts as success.
Status Canvas::DrawCachedBitmap(const CachedBitmap& bitmap, std::int32_t x, std::int32_t y)
{
    const Surface* image = bitmap.GetSurface();
    if (!image || mClipEmpty) {
        return Status::Ok;
    }
    double width = 0.0;
    double height = 0.0;
    GetTargetSize(width, height);
    const double left = x + mTranslateX;
    const double top = y + mTranslateY;
    const Box box = Intersect({left, top, left + image->GetWidth(), top + image->GetHeight()},
                              {-1.0, -1.0, width + 1.0, height + 1.0});
    if (box.IsEmpty()) {
        return Status::Ok;
    }
    PatternPtr pattern(cairo_pattern_create_for_surface(image->GetCairoSurface()));
    cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
    cairo_matrix_t matrix;
    // Maps the bitmap's first pixel to left and top even when the box was cut, so a bitmap partly
    // outside the target keeps its place.
    cairo_matrix_init_translate(&matrix, -left, -top);
    cairo_pattern_set_matrix(pattern.get(), &matrix);
    if (cairo_pattern_status(pattern.get()) != CAIRO_STATUS_SUCCESS) {
        return Record(StatusOf(cairo_pattern_status(pattern.get())));
    }
    DeviceSpace device(*this);
    cairo_set_source(mContext, pattern.get());
    cairo_new_path(mContext);
    cairo_rectangle(mContext, box.left, box.top, box.right - box.left, box.bottom - box.top);
    cairo_fill(mContext);
    return Check();
}

Status Canvas::GetLastStatus()
{
    // Reading clears the status, so a second call without a failure between returns Ok.
    return std::exchange(mLastStatus, Status::Ok);
}

Status Canvas::Record(Status status)
{
    // Success does not overwrite an earlier failure: a caller can make several calls and ask once
    // at the end. A later failure replaces an earlier one.
    if (status != Status::Ok) {
        mLastStatus = status;
    }
    return status;
}

Status Canvas::Check()
{
    // A Cairo context keeps its first error for good. After one, each later Check records it
    // again, even when GetLastStatus has just cleared it.
    return Record(StatusOf(cairo_status(mContext)));
}

} // namespace ZEK::Platform::Gdi
