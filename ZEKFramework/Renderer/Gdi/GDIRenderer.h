// The renderer of type 1, drawing with the GDI+-shaped layer over Cairo.
// Every frame draws into the current surface of the current render context
// (LGDIRenderContextInfo), and RenderFinish has the context copy the
// repainted rectangles to its window. The renderer keeps three caches:
// bitmaps rendered at a target size (drawn afterwards as unscaled cached
// bitmaps), paths built from point lists, and fonts (LGDIFontCache, which
// also carries the text operations).
#pragma once

#include "Platform/Graphics/Canvas.h"
#include "Platform/Graphics/GraphicsPath.h"
#include "Platform/Graphics/Surface.h"
#include "ZEKFramework/Renderer/Gdi/GDIFontCache.h"
#include "ZEKFramework/Renderer/Gdi/GDIRenderContextInfo.h"
#include "ZEKFramework/Renderer/Renderer.h"
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"
#include "ZEKFramework/Utilities/PurgableObjectCache.h"

#include <cstdint>
#include <memory>

namespace ZEK {

// The identity of the image a bitmap draws from (its root's); 0 for none.
std::uintptr_t GetBitmapImageIdentity(const LBitmap* bitmap);

class LGDIRenderer : public LRenderer {
public:
    static constexpr std::uint32_t kCacheCapacity = 256;
    // Rendered bitmaps not drawn for this long are released at RenderFinish.
    static constexpr std::int32_t kPurgeIntervalMs = 300000;

    // A rendering of a bitmap at one target size; holds no image when the
    // rendering could not be made (a target of width or height 0, a target
    // larger than the context allows, a bitmap without pixels).
    class LCachedBitmap : public LRefCountedObject {
    public:
        explicit LCachedBitmap(std::unique_ptr<Platform::Gdi::CachedBitmap> cached) : mCached(std::move(cached)) {}
        const Platform::Gdi::CachedBitmap* GetCachedBitmap() const { return mCached.get(); }

    private:
        std::unique_ptr<Platform::Gdi::CachedBitmap> mCached;
    };

    // The path of a point list, filled by the alternate rule.
    class LGraphicsPath : public LRefCountedObject {
    public:
        LGraphicsPath() : path(Platform::Gdi::FillMode::Alternate) {}
        Platform::Gdi::GraphicsPath path;
    };

    // The key of a rendering: the bitmap (kept alive by the key), the target
    // width and height, and the resize type, so that one bitmap drawn at one
    // size in two ways keeps both renderings.
    template <int Bits>
    struct CashableBitmapDescriptor {
        ConstRCPtr<LBitmap> bitmap;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t resizeType = 0;

        bool operator==(const CashableBitmapDescriptor& other) const
        {
            return bitmap.Get() == other.bitmap.Get() && width == other.width && height == other.height &&
                   resizeType == other.resizeType;
        }
        // The identity of the image the bitmap draws from.
        std::uintptr_t GetHashBits() const { return GetBitmapImageIdentity(bitmap.Get()); }
        static CashableBitmapDescriptor KeyOf(const CashableBitmapDescriptor& key) { return key; }
        static std::uint32_t BucketOf(const CashableBitmapDescriptor& key)
        {
            return GetBits<Bits, 4, std::uintptr_t>(key.GetHashBits());
        }
    };
    using BitmapKey = CashableBitmapDescriptor<8>;

    static std::uintptr_t PathKeyOf(const PolylineT<float>& points) { return points.GetHandle(); }

    using BitmapCache =
        PurgableObjectCache<LCachedBitmap, BitmapKey, BitmapKey, &BitmapKey::KeyOf, 8, &BitmapKey::BucketOf>;
    using PathCache = PurgableObjectCache<LGraphicsPath, PolylineT<float>, std::uintptr_t, &LGDIRenderer::PathKeyOf, 8,
                                          &GetBits<8, 4, std::uintptr_t>>;

    // Reads the screen's resolution and the application's time.
    LGDIRenderer();
    ~LGDIRenderer() override;

    ZEKRESULT GetFontMetrics(const ConstRCPtr<LFont>& font, std::int32_t& height, std::int32_t& ascentOffset,
                             std::int32_t& descent) const override;
    RectFloat MeasureText(const WString& text, const ConstRCPtr<LFont>& font) const override;
    std::int32_t GetRendererType() const override { return kRendererGdiplus; }
    ZEKRESULT InitRenderContextInfo(const RectLong& viewport, WindowHandle window, bool offscreen,
                                    RCPtr<LRenderContextInfo>& context) override;
    ZEKRESULT RenderStart(const RCPtr<LRenderContextInfo>& context) override;
    ZEKRESULT RenderFinish(const RCPtr<LRenderContextInfo>& context) override;
    void DrawText(const WString& text, const ConstRCPtr<LFont>& font, const PointLong& position,
                  const ColorT<float>& color) override;
    void FrameRect(const RectLong& rect, const ColorT<float>& color, float penWidth) override;
    // With blend false the colour replaces the pixels of rect in surface
    // coordinates, alpha included, outside origin and clip; the part of rect
    // outside the surface is ignored.
    void FillRect(const RectLong& rect, const ColorT<float>& color, bool blend) override;
    void FillAndFrameRect(const RectLong& rect, const ColorT<float>& fill, const ColorT<float>& frame,
                          float penWidth) override;
    void DrawColorRectList(const ColorRectListT<float>& list, const PointDouble& offset, bool cache) override;
    void DrawLine(const PointFloat& from, const PointFloat& to, const ColorT<float>& color, float width) override;
    void DrawSegments(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                      const PointFloat& scale, bool keepCached) override;
    void DrawPolyline(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                      const PointFloat& scale, bool keepCached) override;
    void DrawPolygon(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                     const PointFloat& scale, bool keepCached) override;
    void FillPolygon(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                     const PointFloat& scale, bool keepCached) override;
    // Throws "Runtime Error" without a current context and "Invalid Argument"
    // for a resize type other than 0 to 3 when the region's size and the
    // target's differ. A region of width or height 0 or less, and a target
    // larger than the context's largest viewport, draw nothing.
    void DrawBitmap(const ConstRCPtr<LBitmap>& bitmap, const RectLong& target, std::int32_t resizeType) override;
    // The source rectangle is cut to the source's surface (the position moves
    // with its top left); nothing of it inside draws nothing and returns 0.
    ZEKRESULT DrawRenderContext(const ConstRCPtr<LRenderContextInfo>& source, const PointLong& position,
                                const RectLong& sourceRect) override;
    ZEKRESULT ScrollRenderContext(const RCPtr<LRenderContextInfo>& context, const PointLong& offset) override;
    void SetClipRect(const RectDouble& clip) override;
    void Translate(const PointDouble& offset) override;

    // The rendering step of DrawBitmap: the region (x, y, width, height) of
    // image drawn into a new surface of width x height by the resize type,
    // the parts of the region outside the image left transparent. Null when
    // nothing is to be drawn: a target of width or height 0 or less or larger
    // than largest, a region of width or height 0 or less, no image, or a
    // region wholly outside it. Throws "Invalid Argument" for a resize type
    // other than 0 to 3 when the sizes differ.
    static std::unique_ptr<Platform::Gdi::Surface> RenderRegion(Platform::Gdi::Bitmap* image,
                                                                const RectT<std::int32_t>& region, std::int32_t width,
                                                                std::int32_t height, std::int32_t resizeType,
                                                                const PointLong& largest, std::int32_t dpiX);

    // The font cache entry of the font's family, its size times scale, its
    // style and the unit (2 pixel, 3 point).
    LGDIFontEntry& GetGdiplusFont(const ConstRCPtr<LFont>& font, std::int32_t unit, float scale) const;

    // 96 divided by the resolution of the current context's surface.
    float GetScale() const { return mScale; }
    std::int32_t GetScreenDpi() const { return mScreenDpi; }
    // The last started context of this renderer's kind; null outside frames.
    LGDIRenderContextInfo* GetCurrentGdiContext() const { return mCurrent.Get(); }
    const BitmapCache& GetBitmapCache() const { return mBitmapCache; }
    const PathCache& GetPathCache() const { return mPathCache; }
    std::uint32_t GetLastPurgeTime() const { return mLastPurgeTime; }

private:
    enum class PathKind { Segments, Polyline, Polygon, FilledPolygon };

    Platform::Gdi::Canvas* GetGraphics() const { return mCurrent ? mCurrent->GetGraphics() : nullptr; }
    // Makes the last started context current (null when it is of another kind).
    void TakeLastStarted();
    // The frame's settings, transform and clip on the context's graphics.
    static void PrepareGraphics(LGDIRenderContextInfo& context);
    static void ApplyClip(Platform::Gdi::Canvas& graphics, const RectDouble& clip);
    void DrawPoints(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                    const PointFloat& scale, bool keepCached, PathKind kind);

    float mScale = 1.0f;
    RCPtr<LGDIRenderContextInfo> mCurrent;
    std::int32_t mScreenDpi = Platform::Gdi::kDefaultDpi;
    BitmapCache mBitmapCache{kCacheCapacity};
    PathCache mPathCache{kCacheCapacity};
    std::uint32_t mLastPurgeTime = 0;
    mutable LGDIFontCache mFontCache;
};

} // namespace ZEK
