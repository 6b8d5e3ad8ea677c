// Drawing on a Cairo context: the drawing half of the GDI+-shaped layer that
// the renderers use (the graphics of a surface).
//
// Coordinates are world coordinates: device pixels moved by the world
// transform, which is a translation only. The clip is given in the world
// coordinates current at the call and then kept in device pixels, so a later
// translation does not move it. Geometry follows the pixel grid of the
// high-speed pixel-offset mode: pixel (x, y) is centred on whole coordinates
// for strokes, so a pen of width 1 along whole coordinates covers whole
// pixels, and a line includes both end pixels; a filled rectangle with whole
// edges covers exactly its pixels. Coordinates far outside the target are
// clipped (rectangles, lines, images) or held (path points) before they reach
// Cairo, whose fixed-point coordinates would overflow.
//
// The Cairo context always carries the world transform and the clip, so
// drawing made straight through GetCairoContext (text) lands in the same
// place. Every operation draws source-over and records a failure as the last
// status of the canvas.
#pragma once

#include "Platform/Graphics/GdiImage.h"
#include "Platform/Graphics/GraphicsPath.h"
#include "Platform/Graphics/Surface.h"

#include <cstdint>

typedef struct _cairo cairo_t;

namespace ZEK::Platform::Gdi {

enum class MatrixOrder : int { Prepend = 0, Append = 1 };

class Canvas {
public:
    // Draws through the context, holding a reference of its own; its
    // resolution is 96 dots per inch.
    explicit Canvas(cairo_t* context);
    // Draws on the surface, which must outlive the canvas; default settings
    // (anti-aliased, bilinear interpolation), no clip, no transform.
    explicit Canvas(Surface& surface);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas();

    // The Cairo context, for the drawing code of this layer (text included).
    cairo_t* GetCairoContext() const { return mContext; }
    // The surface drawn on; null for a canvas made on a Cairo context.
    Surface* GetSurface() const { return mSurface; }
    // Horizontal dots per inch: the surface's, else 96.
    std::int32_t GetDpiX() const;

    // Settings. High-speed smoothing draws without anti-aliasing; every other
    // mode anti-aliases. Nearest-neighbour interpolation copies whole source
    // pixels; the others interpolate bilinearly (bicubic for high quality).
    // Only source-over compositing is offered.
    Status SetSmoothingMode(SmoothingMode mode);
    Status SetInterpolationMode(InterpolationMode mode);
    Status SetPixelOffsetMode(PixelOffsetMode mode);
    Status SetCompositingMode(CompositingMode mode);
    SmoothingMode GetSmoothingMode() const { return mSmoothing; }
    InterpolationMode GetInterpolationMode() const { return mInterpolation; }
    PixelOffsetMode GetPixelOffsetMode() const { return mPixelOffset; }
    CompositingMode GetCompositingMode() const { return mCompositing; }

    // The world transform: reset to none, or moved by (dx, dy). For a
    // translation prepend and append give the same transform.
    Status ResetWorldTransform();
    Status TranslateWorldTransform(float dx, float dy, MatrixOrder order = MatrixOrder::Prepend);
    // Where world (0, 0) lies in device pixels.
    double GetTranslationX() const { return mTranslateX; }
    double GetTranslationY() const { return mTranslateY; }

    // Replaces the clip by rect (world coordinates now); a rectangle with a
    // width or height of 0 or less (or not a number) clips everything away.
    Status SetClipRect(const RectF& rect);
    Status ResetClip();

    // Every pixel inside the clip becomes color (straight ARGB), alpha included.
    Status Clear(ARGB color);
    // Completes pending drawing on the surface.
    Status Flush();

    // A solid fill of rect; nothing for a width or height of 0 or less.
    Status FillRectangle(ARGB color, const Rect& rect);
    // The outline of rect with a pen of the width (at least 1 pixel), miter
    // joins; nothing for a negative width or height.
    Status DrawRectangle(ARGB color, float penWidth, const Rect& rect);
    // A line with a pen of the width (at least 1 pixel).
    Status DrawLine(ARGB color, float penWidth, const PointF& from, const PointF& to);
    // Every figure of the path stroked (closed figures closed), flat caps and
    // miter joins; or the path filled by its fill mode.
    Status DrawPath(ARGB color, float penWidth, const GraphicsPath& path);
    Status FillPath(ARGB color, const GraphicsPath& path);

    // The rectangle source of image drawn into target (world coordinates),
    // scaled by the interpolation mode; the source rectangle is cut to the
    // image first (InvalidParameter when nothing of it is left). Drawing a
    // surface into itself works on a copy of the source rectangle.
    Status DrawImage(const Surface& image, const Rect& source, const RectF& target);
    // The same without scaling: the source rectangle's top left at (x, y).
    Status DrawImage(const Surface& image, const Rect& source, std::int32_t x, std::int32_t y);
    // target filled with the rectangle source of texture repeated in both
    // directions, the tiles lined up on world (0, 0).
    Status FillRectangleTexture(const Surface& texture, const Rect& source, const RectF& target);
    // The cached bitmap drawn unscaled with its top left at (x, y); nothing
    // for a cached bitmap that holds no image.
    Status DrawCachedBitmap(const CachedBitmap& bitmap, std::int32_t x, std::int32_t y);

    // The status of the last failing call, reset to Ok by reading it.
    Status GetLastStatus();

private:
    class DeviceSpace;

    Status Record(Status status);
    // Status of the Cairo context after a call.
    Status Check();
    void ApplyTransform();
    void ApplyClip();
    // The target's size, for holding coordinates near it.
    void GetTargetSize(double& width, double& height) const;
    double StrokeWidth(float penWidth) const;
    // Offset of stroked geometry: the pixel-centre convention above.
    double StrokeShift() const;

    cairo_t* mContext = nullptr;
    Surface* mSurface = nullptr;
    SmoothingMode mSmoothing = SmoothingMode::Default;
    InterpolationMode mInterpolation = InterpolationMode::Default;
    PixelOffsetMode mPixelOffset = PixelOffsetMode::Default;
    CompositingMode mCompositing = CompositingMode::SourceOver;
    double mTranslateX = 0.0;
    double mTranslateY = 0.0;
    // The clip in device pixels: none, empty, or the rectangle.
    bool mHasClip = false;
    bool mClipEmpty = false;
    double mClipLeft = 0.0;
    double mClipTop = 0.0;
    double mClipRight = 0.0;
    double mClipBottom = 0.0;
    // Whether Cairo holds the clip above; until the first clip is set the
    // context's own clip is unknown.
    bool mClipApplied = false;
    Status mLastStatus = Status::Ok;
};

} // namespace ZEK::Platform::Gdi
