/*
 * Draws text, shapes, bitmaps and whole render contexts onto the canvas of the current render
 * context. RenderStart picks that context from the base class's stack and prepares its canvas;
 * RenderFinish ends its frame and makes the context below it current again, so frames can nest.
 * The drawing methods take their canvas from GetGraphics, and most do nothing when there is none.
 * Origin and clip live in the context's state, and the canvas is set from that state. DrawBitmap
 * and DrawPoints first look in a cache and build a rendering or path when no entry is held.
 */
#include "ZEKFramework/Renderer/Gdi/GDIRenderer.h"

#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/Renderer/RendererServices.h"
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"
#include "ZEKFramework/Utilities/Rounding.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace ZEK {

namespace Gdi = Platform::Gdi;

namespace {

// Region values as floats, held to +-2^23.
float HeldFloat(std::int32_t v)
{
    // Integers up to this limit, and their halves, are exact as floats, so RenderRegion compares
    // and centres region sizes without rounding. Further out that fails: 16777217 would become
    // 16777216.
    constexpr std::int32_t kLimit = 8388608;
    return static_cast<float>(std::clamp(v, -kLimit, kLimit));
}

// The clip that leaves everything: the render state's default.
bool IsUnboundedClip(const RectDouble& clip)
{
    return clip.x == RenderState::kUnboundedClipOrigin && clip.y == RenderState::kUnboundedClipOrigin &&
           clip.width == RenderState::kUnboundedClipSize && clip.height == RenderState::kUnboundedClipSize;
}

Gdi::Rect ToGdiRect(const RectLong& rect)
{
    return {rect.x, rect.y, rect.width, rect.height};
}

std::int32_t Saturate(std::int64_t v)
{
    // Clamping keeps a far-off position far off on the same side. A plain narrowing of 2147483653
    // would wrap to a negative coordinate.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

// The bitmap cache uses this value to choose a bucket, not to compare keys. Two LBitmap objects
// over one image share a bucket, but key equality compares their pointers, so each keeps its own
// renderings.
std::uintptr_t GetBitmapImageIdentity(const LBitmap* bitmap)
{
    return bitmap ? reinterpret_cast<std::uintptr_t>(bitmap->GetGdiplusBitmap()) : 0;
}

// Starting the purge clock at the present time, not at 0, makes the first purge wait a full
// interval.
LGDIRenderer::LGDIRenderer() : mScreenDpi(Gdi::GetScreenDpiX()), mLastPurgeTime(RendererServices::GetTime()) {}

LGDIRenderer::~LGDIRenderer() = default;

ZEKRESULT LGDIRenderer::GetFontMetrics(const ConstRCPtr<LFont>& font, std::int32_t& height, std::int32_t& ascentOffset,
                                       std::int32_t& descent) const
{
    return mFontCache.GetFontMetrics(font, height, ascentOffset, descent);
}

// Measures with the screen's resolution read at construction, so no context has to be current.
// DrawText instead uses mScale, which RenderStart takes from the context's canvas.
RectFloat LGDIRenderer::MeasureText(const WString& text, const ConstRCPtr<LFont>& font) const
{
    return mFontCache.MeasureText(text, font, mScreenDpi);
}

LGDIFontEntry& LGDIRenderer::GetGdiplusFont(const ConstRCPtr<LFont>& font, std::int32_t unit, float scale) const
{
    return mFontCache.GetGdiplusFont(font, unit, scale);
}

ZEKRESULT LGDIRenderer::InitRenderContextInfo(const RectLong& viewport, WindowHandle window, bool offscreen,
                                              RCPtr<LRenderContextInfo>& context)
{
    // The nothrow new turns a failed allocation into a null pointer and E_FAIL. The caller's
    // previous context reference is replaced in either case.
    context = RCPtr<LRenderContextInfo>(new (std::nothrow) LGDIRenderContextInfo(viewport, window, offscreen));
    return context ? S_OK : E_FAIL;
}

// Reads the base class's stack, so it has to run after the base has started or finished a context.
// When the result is null, GetGraphics returns null too and the drawing methods that depend on it
// do nothing.
void LGDIRenderer::TakeLastStarted()
{
    const auto& stack = GetContextStack();
    mCurrent = stack.empty() ? RCPtr<LGDIRenderContextInfo>() : RCPtr<LGDIRenderContextInfo>::Downcast(stack.back());
}

void LGDIRenderer::ApplyClip(Gdi::Canvas& graphics, const RectDouble& clip)
{
    if (IsUnboundedClip(clip)) {
        graphics.ResetClip();
        return;
    }
    graphics.SetClipRect({static_cast<float>(clip.x), static_cast<float>(clip.y), static_cast<float>(clip.width),
                          static_cast<float>(clip.height)});
}

// Runs when a frame starts and again when the current context swaps surfaces, because the canvas
// it then gets may carry none of these settings.
void LGDIRenderer::PrepareGraphics(LGDIRenderContextInfo& context)
{
    Gdi::Canvas* graphics = context.GetGraphics();
    if (!graphics) {
        return;
    }
    graphics->SetSmoothingMode(Gdi::SmoothingMode::HighSpeed);
    graphics->SetInterpolationMode(Gdi::InterpolationMode::NearestNeighbor);
    graphics->SetPixelOffsetMode(Gdi::PixelOffsetMode::HighSpeed);
    graphics->SetCompositingMode(Gdi::CompositingMode::SourceOver);
    // The graphics follows the context's state, whether it is new or kept
    // from an earlier frame.
    graphics->ResetWorldTransform();
    graphics->TranslateWorldTransform(static_cast<float>(context.state.origin.x),
                                      static_cast<float>(context.state.origin.y), Gdi::MatrixOrder::Append);
    ApplyClip(*graphics, context.state.clipRect);
}

ZEKRESULT LGDIRenderer::RenderStart(const RCPtr<LRenderContextInfo>& context)
{
    // The base call comes first because TakeLastStarted reads the stack it maintains.
    LRenderer::RenderStart(context);
    TakeLastStarted();
    if (!mCurrent) {
        return S_OK;
    }
    mCurrent->BeginFrame();
    if (Gdi::Canvas* graphics = mCurrent->GetGraphics()) {
        // Converts from the canvas resolution to 96 dpi: at 144 dpi the scale is 96 / 144, about
        // 0.67.
        mScale = 96.0f / static_cast<float>(graphics->GetDpiX());
    }
    PrepareGraphics(*mCurrent);
    return S_OK;
}

ZEKRESULT LGDIRenderer::RenderFinish(const RCPtr<LRenderContextInfo>& context)
{
    // The frame ends while its context is still held here. The reference is then dropped before
    // the base call, and TakeLastStarted sets it again from the stack whether that call returns or
    // throws.
    if (mCurrent) {
        mCurrent->EndFrame();
        mCurrent = nullptr;
    }
    try {
        LRenderer::RenderFinish(context);
    } catch (...) {
        // The started contexts are unchanged: the last one stays current.
        TakeLastStarted();
        throw;
    }
    TakeLastStarted();

    const std::uint32_t now = RendererServices::GetTime();
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFF00 to 0x00000100 it
    // is 512 ms. The signed cast makes a time slightly before the last purge a small negative
    // number instead of a huge one.
    if (static_cast<std::int32_t>(now - mLastPurgeTime) > kPurgeIntervalMs) {
        mBitmapCache.PurgeUnused();
        mLastPurgeTime = now;
    }
    return S_OK;
}

void LGDIRenderer::DrawText(const WString& text, const ConstRCPtr<LFont>& font, const PointLong& position,
                            const ColorT<float>& color)
{
    if (Gdi::Canvas* graphics = GetGraphics()) {
        mFontCache.DrawText(*graphics, text, font, mScale, position, color);
    }
}

void LGDIRenderer::FrameRect(const RectLong& rect, const ColorT<float>& color, float penWidth)
{
    if (Gdi::Canvas* graphics = GetGraphics()) {
        graphics->DrawRectangle(color.ToARGB(), penWidth, ToGdiRect(rect));
    }
}

void LGDIRenderer::FillRect(const RectLong& rect, const ColorT<float>& color, bool blend)
{
    Gdi::Canvas* graphics = GetGraphics();
    // This also guards the last line: a canvas is returned just when mCurrent is set, so mCurrent
    // can be dereferenced there.
    if (!graphics) {
        return;
    }
    if (blend) {
        graphics->FillRectangle(color.ToARGB(), ToGdiRect(rect));
        return;
    }
    // Writes straight into the surface instead of through the canvas, which is why the origin and
    // the clip have no effect on this path.
    mCurrent->GetBitmap()->FillPixels(ToGdiRect(rect), color.ToARGB());
}

void LGDIRenderer::FillAndFrameRect(const RectLong& rect, const ColorT<float>& fill, const ColorT<float>& frame,
                                    float penWidth)
{
    LRenderer::FillAndFrameRect(rect, fill, frame, penWidth);
}

void LGDIRenderer::DrawColorRectList(const ColorRectListT<float>& list, const PointDouble& offset, bool)
{
    if (!GetGraphics()) {
        return;
    }
    // The offset goes into the context's origin for the whole list and is taken out again after
    // the loop, so an early exit added between the two calls would shift later drawing.
    Translate(offset);
    // Only complete pairs are drawn: with 5 rectangles and 3 colours the last two rectangles are
    // skipped.
    const std::size_t count = std::min(list.rects.size(), list.colors.size());
    // Runs from the last entry to the first, so where rectangles overlap the entry at index 0 ends
    // up on top. Testing before decrementing keeps the unsigned index valid: a count of 3 visits
    // 2, 1, 0 and a count of 0 visits nothing.
    for (std::size_t i = count; i-- > 0;) {
        const RectFloat& r = list.rects[i];
        const RectLong scaled{ToLongCoordinate(list.scaleX * r.x), ToLongCoordinate(list.scaleY * r.y),
                              ToLongCoordinate(list.scaleX * r.width), ToLongCoordinate(list.scaleY * r.height)};
        FillRect(scaled, ColorT<float>(list.colors[i]), true);
    }
    Translate({-offset.x, -offset.y});
}

void LGDIRenderer::DrawLine(const PointFloat& from, const PointFloat& to, const ColorT<float>& color, float width)
{
    if (Gdi::Canvas* graphics = GetGraphics()) {
        graphics->DrawLine(color.ToARGB(), width, {from.x, from.y}, {to.x, to.y});
    }
}

// Shared by the four point-list methods, which differ in the kind they pass. The cached path holds
// the points as given, without offset or scale, so the same entry serves a list drawn at another
// place or size.
void LGDIRenderer::DrawPoints(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                              const PointFloat& scale, bool keepCached, PathKind kind)
{
    Gdi::Canvas* graphics = GetGraphics();
    if (!graphics) {
        return;
    }
    RCPtr<LGraphicsPath>& entry = mPathCache.GetEntry(points, false);
    // The cache finds the path by the list's handle, not by its coordinates, so this flag is what
    // reveals edited points. Clearing it here lets the next draw reuse the path built below.
    if (points.changed) {
        points.changed = false;
        entry = nullptr;
    }
    if (!entry) {
        entry = RCPtr<LGraphicsPath>(new LGraphicsPath());
        Gdi::GraphicsPath& path = entry->path;
        const auto* first = reinterpret_cast<const Gdi::PointF*>(points.points.data());
        static_assert(sizeof(Gdi::PointF) == sizeof(PointFloat), "points are laid out alike");
        const std::size_t count = points.points.size();
        switch (kind) {
        case PathKind::Segments:
            for (std::size_t i = 0; i + 1 < count; i += 2) {
                path.StartFigure();
                path.AddLine(first[i].X, first[i].Y, first[i + 1].X, first[i + 1].Y);
            }
            break;
        case PathKind::Polyline:
            path.AddLines(first, count);
            break;
        case PathKind::Polygon:
        case PathKind::FilledPolygon:
            path.AddPolygon(first, count);
            break;
        }
    }
    // Keeps the path alive while it is drawn, whatever the drawing does to the cache.
    const RCPtr<LGraphicsPath> path = entry;

    const PointDouble moved{ClampToExactRange(offset.x), ClampToExactRange(offset.y)};
    // The move and its undoing after the drawing use the same clamped value. Undoing with the raw
    // offset could leave the origin displaced.
    Translate(moved);
    constexpr float kUnscaled = 1.1920929e-6f;
    std::unique_ptr<Gdi::GraphicsPath> scaled;
    const Gdi::GraphicsPath* drawn = &path->path;
    // A scale this close to 1 on both axes draws the cached path itself and saves the copy.
    // Written as a negated test, it sends a NaN scale to the scaling branch.
    if (!(std::fabs(scale.x - 1.0f) < kUnscaled && std::fabs(scale.y - 1.0f) < kUnscaled)) {
        // Scales a copy, since the cached path must stay unscaled for later draws. The pen width
        // is passed separately below and is not multiplied by the scale.
        scaled = path->path.CloneScaled(scale.x, scale.y);
        drawn = scaled.get();
    }
    if (kind == PathKind::FilledPolygon) {
        graphics->FillPath(color.ToARGB(), *drawn);
    } else {
        graphics->DrawPath(color.ToARGB(), points.lineWidth, *drawn);
    }
    Translate({-moved.x, -moved.y});
    if (!keepCached) {
        entry = nullptr;
    }
}

void LGDIRenderer::DrawSegments(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                                const PointFloat& scale, bool keepCached)
{
    DrawPoints(points, color, offset, scale, keepCached, PathKind::Segments);
}

void LGDIRenderer::DrawPolyline(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                                const PointFloat& scale, bool keepCached)
{
    DrawPoints(points, color, offset, scale, keepCached, PathKind::Polyline);
}

void LGDIRenderer::DrawPolygon(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                               const PointFloat& scale, bool keepCached)
{
    DrawPoints(points, color, offset, scale, keepCached, PathKind::Polygon);
}

void LGDIRenderer::FillPolygon(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                               const PointFloat& scale, bool keepCached)
{
    DrawPoints(points, color, offset, scale, keepCached, PathKind::FilledPolygon);
}

void LGDIRenderer::DrawBitmap(const ConstRCPtr<LBitmap>& bitmap, const RectLong& target, std::int32_t resizeType)
{
    // Tested before the bitmap, so a call without a current context throws even when the bitmap is
    // null.
    if (!mCurrent) {
        ThrowRuntimeError(ExceptionText("Runtime Error", {}, "ZEK::LGDIRenderer::DrawBitmap"));
    }
    if (!bitmap) {
        return;
    }
    RCPtr<LCachedBitmap>& entry =
        mBitmapCache.GetEntry(BitmapKey{bitmap, target.width, target.height, resizeType}, false);
    // The target position is not part of the key, so a bitmap that only moves is rendered once. If
    // RenderRegion throws, the entry stays empty and the next call tries again.
    if (!entry) {
        const Gdi::Canvas* graphics = GetGraphics();
        std::unique_ptr<Gdi::Surface> rendered =
            RenderRegion(bitmap->GetGdiplusBitmap(), bitmap->GetRegion(), target.width, target.height, resizeType,
                         mCurrent->GetMaxViewportSize(), graphics ? graphics->GetDpiX() : Gdi::kDefaultDpi);
        // An entry is stored even when RenderRegion returned null, so a rendering with nothing to
        // show is not attempted again on each draw.
        entry = RCPtr<LCachedBitmap>(new LCachedBitmap(std::make_unique<Gdi::CachedBitmap>(std::move(rendered))));
    }
    if (Gdi::Canvas* graphics = GetGraphics()) {
        graphics->DrawCachedBitmap(*entry->GetCachedBitmap(), target.x, target.y);
    }
}

std::unique_ptr<Gdi::Surface> LGDIRenderer::RenderRegion(Gdi::Bitmap* image, const RectT<std::int32_t>& region,
                                                         std::int32_t width, std::int32_t height,
                                                         std::int32_t resizeType, const PointLong& largest,
                                                         std::int32_t dpiX)
{
    const float sw = HeldFloat(region.width);
    const float sh = HeldFloat(region.height);
    const float tw = static_cast<float>(width);
    const float th = static_cast<float>(height);
    // At equal sizes the resize type is never looked at: type 7 is accepted for a 32 x 32 region
    // on a 32 x 32 target but throws on a 64 x 32 one. The check precedes the empty-target test,
    // so a bad type throws there too.
    const bool sameSize = sw == tw && sh == th;
    if (!sameSize && (resizeType < 0 || resizeType > 3)) {
        ThrowInvalidArgument(ExceptionText("Invalid Argument", {"Invalid ResizeType passed to DrawBitmap."},
                                           "ZEK::LGDIRenderer::DrawBitmap")
                                 .c_str());
    }
    // No rendering of an empty target, nor of one larger than a context can
    // be; an empty region, or one wholly outside its image, shows nothing.
    if (width <= 0 || height <= 0 || width > largest.x || height > largest.y || region.width <= 0 ||
        region.height <= 0) {
        return nullptr;
    }
    const Gdi::Rect regionRect{region.x, region.y, region.width, region.height};
    Gdi::Rect inside;
    if (!image || !Gdi::IntersectWithArea(regionRect, image->GetWidth(), image->GetHeight(), inside)) {
        return nullptr;
    }
    const std::unique_ptr<Gdi::Surface> insidePixels = Gdi::Surface::FromBitmap(*image, inside);
    std::unique_ptr<Gdi::Surface> work = Gdi::Surface::Create(width, height, dpiX);
    if (!insidePixels || !work) {
        return nullptr;
    }
    Gdi::Canvas canvas(*work);

    // Draws the region into (x, y, w, h): its part inside the image in its
    // place, the rest left transparent.
    const double insideLeft = static_cast<double>(inside.X) - region.x;
    // These offsets are in region pixels and are scaled with the rest. A region at x = -10 of
    // width 50 on a 100 pixel wide image has 40 pixels inside, starting 10 in; drawn 100 wide,
    // they land at 20 with width 80.
    const double insideTop = static_cast<double>(inside.Y) - region.y;
    auto drawRegion = [&](float x, float y, float w, float h) {
        const double scaleX = w / sw;
        const double scaleY = h / sh;
        canvas.DrawImage(
            *insidePixels, {0, 0, inside.Width, inside.Height},
            Gdi::RectF{static_cast<float>(x + insideLeft * scaleX), static_cast<float>(y + insideTop * scaleY),
                       static_cast<float>(inside.Width * scaleX), static_cast<float>(inside.Height * scaleY)});
    };

    if (sameSize) {
        drawRegion(0, 0, tw, th);
        return work;
    }
    switch (resizeType) {
    case 0:
        drawRegion(0, 0, tw, th);
        break;
    case 1:
        // Below a ratio of 3 on both axes at most 3 x 3 copies are drawn one by one. A 100 x 50
        // region on a 250 x 100 target gives x = 0, 100, 200 and y = 0, 50, so six. The loops end
        // because empty regions were turned away above, which makes both steps at least 1.
        if (tw / sw < 3 && th / sh < 3) {
            for (float y = 0; y < th; y += sh) {
                for (float x = 0; x < tw; x += sw) {
                    drawRegion(x, y, sw, sh);
                }
            }
        } else {
            // One texture fill. Only the first width x height pixels of a
            // region larger than the target can show.
            const std::unique_ptr<Gdi::Surface> tile = Gdi::Surface::FromBitmap(
                *image, {region.x, region.y, std::min(region.width, width), std::min(region.height, height)});
            if (tile) {
                canvas.FillRectangleTexture(*tile, {0, 0, tile->GetWidth(), tile->GetHeight()},
                                            Gdi::RectF{0, 0, tw, th});
            }
        }
        break;
    case 2:
        // Centres the region unscaled. A width of 60 in a target of 100 starts at 20; a width of
        // 140 starts at -20 and loses 20 pixels on each side.
        drawRegion((tw - sw) * 0.5f, (th - sh) * 0.5f, sw, sh);
        break;
    case 3: {
        // Fits the whole region with its proportions kept, by the smaller ratio. A 100 x 100
        // region in a 200 x 100 target has ratios 2 and 1, so it is drawn 100 wide at x = 50, with
        // transparent bands on both sides.
        const float rx = tw / sw;
        const float ry = th / sh;
        if (rx < ry) {
            const float h = sh * rx;
            drawRegion(0, (th - h) * 0.5f, tw, h);
        } else {
            const float w = sw * ry;
            drawRegion((tw - w) * 0.5f, 0, w, th);
        }
        break;
    }
    default:
        break;
    }
    return work;
}

ZEKRESULT LGDIRenderer::DrawRenderContext(const ConstRCPtr<LRenderContextInfo>& source, const PointLong& position,
                                          const RectLong& sourceRect)
{
    // The cast gives null for a null source as well as for a context of another kind, so both
    // return E_INVALIDARG, as a window context does.
    const auto* from = dynamic_cast<const LGDIRenderContextInfo*>(source.Get());
    if (!from || !from->offscreen) {
        return E_INVALIDARG;
    }
    Gdi::Canvas* graphics = GetGraphics();
    const Gdi::Surface* pixels = from->GetBitmap();
    if (!graphics || !pixels || sourceRect.width <= 0 || sourceRect.height <= 0) {
        return E_FAIL;
    }
    Gdi::Rect cut;
    if (!Gdi::IntersectWithArea(ToGdiRect(sourceRect), pixels->GetWidth(), pixels->GetHeight(), cut)) {
        return S_OK;
    }
    // Shifts the position by what was cut off at the left: a source x of -5 cut to 0 with position
    // 10 draws at 15. The sum is made in 64 bits because it can leave the 32-bit range before it
    // is saturated.
    const std::int32_t x = Saturate(static_cast<std::int64_t>(position.x) + cut.X - sourceRect.x);
    const std::int32_t y = Saturate(static_cast<std::int64_t>(position.y) + cut.Y - sourceRect.y);
    return graphics->DrawImage(*pixels, cut, x, y) == Gdi::Status::Ok ? S_OK : E_FAIL;
}

ZEKRESULT LGDIRenderer::ScrollRenderContext(const RCPtr<LRenderContextInfo>& context, const PointLong& offset)
{
    auto* target = dynamic_cast<LGDIRenderContextInfo*>(context.Get());
    if (!target || !target->offscreen) {
        return E_INVALIDARG;
    }
    // Holds the surface with the present image across the swap, since it is the source of the
    // copy. Copying between two surfaces also means that overlapping areas cannot overwrite pixels
    // still to be read.
    const RCPtr<LGDIRendererOffscreenSurface> old = target->GetSurface();
    target->SwapSurfaces();
    // After the swap a context in the middle of a frame draws on another surface, whose canvas
    // needs the frame's settings, origin and clip before the next drawing call.
    if (target == mCurrent.Get()) {
        PrepareGraphics(*target);
    }
    const Gdi::Surface* from = old->GetBitmap();
    Gdi::Surface* to = target->GetBitmap();
    if (!from || !to) {
        return E_FAIL;
    }
    // The image moves in surface pixels, whatever the graphics' transform and clip.
    Gdi::Canvas mover(*to);
    mover.SetInterpolationMode(Gdi::InterpolationMode::NearestNeighbor);
    // Removes what the surface held before, so the strip uncovered by the move is transparent.
    mover.Clear(0);
    const Gdi::Status status = mover.DrawImage(*from, {0, 0, from->GetWidth(), from->GetHeight()}, offset.x, offset.y);
    return status == Gdi::Status::Ok ? S_OK : E_FAIL;
}

void LGDIRenderer::SetClipRect(const RectDouble& clip)
{
    // The base call goes first because the clip is read back from the context's state, not from
    // the argument.
    LRenderer::SetClipRect(clip);
    if (Gdi::Canvas* graphics = GetGraphics()) {
        ApplyClip(*graphics, mCurrent->state.clipRect);
    }
}

void LGDIRenderer::Translate(const PointDouble& offset)
{
    LRenderer::Translate(offset);
    if (Gdi::Canvas* graphics = GetGraphics()) {
        // Rebuilds the transform from the double-precision origin instead of adding to the float
        // one, so rounding does not pile up on the canvas over many moves.
        graphics->ResetWorldTransform();
        graphics->TranslateWorldTransform(static_cast<float>(mCurrent->state.origin.x),
                                          static_cast<float>(mCurrent->state.origin.y), Gdi::MatrixOrder::Prepend);
    }
}

} // namespace ZEK
