// The renderer of type 0, drawing with fixed-function OpenGL. Each renderer
// owns one GL context (Platform/OpenGL); each render context draws into a
// framebuffer of its viewport's size that keeps its pixels from frame to
// frame, and a window context copies the rectangles the window asked to
// repaint to its window when a frame ends. Text goes through a font renderer
// (FreeType glyphs in a per-font atlas texture); point lists and rectangle
// lists drawn with caching are compiled into display lists; bitmaps become one
// texture per root image.
#pragma once

#include "ZEKFramework/Renderer/FontRenderer/FontRenderer.h"
#include "ZEKFramework/Renderer/OpenGL/GLDisplayList.h"
#include "ZEKFramework/Renderer/OpenGL/GLTexture.h"
#include "ZEKFramework/Renderer/Renderer.h"
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"
#include "ZEKFramework/Utilities/PurgableObjectCache.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ZEK {

namespace Platform::GL {
class Context;
class Framebuffer;
} // namespace Platform::GL

class LGLRenderContextInfo : public LRenderContextInfo {
public:
    // Reads the largest viewport of the renderer's GL context.
    LGLRenderContextInfo(const RectLong& viewport, WindowHandle window, bool offscreen,
                         const std::shared_ptr<Platform::GL::Context>& context);
    ~LGLRenderContextInfo() override;

    PointLong GetMaxViewportSize() const override { return mMaxViewport; }

    // Binds the framebuffer of the viewport's size, made anew when the size
    // changed (its pixels then start transparent). Needs the GL context
    // current. False when no framebuffer can be had.
    bool BindFramebuffer();
    // Copies the whole framebuffer into pixels (width x height premultiplied
    // ARGB values, top row first); false without a framebuffer. Needs the GL
    // context current.
    bool ReadPixels(std::vector<std::uint32_t>& pixels, std::int32_t& width, std::int32_t& height);
    // Copies the invalid region's rectangles of the framebuffer to hdc,
    // reading only the box around them.
    void Present();

private:
    PointLong mMaxViewport{0, 0};
    std::unique_ptr<Platform::GL::Framebuffer> mFramebuffer;
    std::vector<std::uint32_t> mFrame;
};

class LGLRenderer : public LRenderer {
public:
    static constexpr std::uint32_t kListCacheCapacity = 256;
    static constexpr std::uint32_t kTextureCacheCapacity = 64;
    // Cache entries not used for this long are released at the end of a frame.
    static constexpr std::uint32_t kPurgeIntervalMs = 300000;

    static std::uintptr_t PolylineKeyOf(const PolylineT<float>& points) { return points.GetHandle(); }
    static std::uintptr_t RectListKeyOf(const ColorRectListT<float>& list) { return list.GetHandle(); }
    static std::uintptr_t BitmapKeyOf(const LBitmap& bitmap)
    {
        return reinterpret_cast<std::uintptr_t>(bitmap.GetGdiplusBitmap());
    }

    using PolylineCache = PurgableObjectCache<LGLDisplayList, PolylineT<float>, std::uintptr_t,
                                              &LGLRenderer::PolylineKeyOf, 8, &GetBits<8, 4, std::uintptr_t>>;
    using RectListCache = PurgableObjectCache<LGLDisplayList, ColorRectListT<float>, std::uintptr_t,
                                              &LGLRenderer::RectListKeyOf, 8, &GetBits<8, 4, std::uintptr_t>>;
    using TextureCache = PurgableObjectCache<LGLTexture, LBitmap, std::uintptr_t, &LGLRenderer::BitmapKeyOf, 8,
                                             &GetBits<8, 4, std::uintptr_t>>;

    // Makes the renderer's GL context. When OpenGL cannot be had, shows the
    // renderer warning and raises "Runtime Error".
    LGLRenderer(const ConstRCPtr<LFontRenderer>& fontRenderer, WindowHandle window);
    ~LGLRenderer() override;

    ZEKRESULT GetFontMetrics(const ConstRCPtr<LFont>& font, std::int32_t& height, std::int32_t& ascentOffset,
                             std::int32_t& descent) const override;
    RectFloat MeasureText(const WString& text, const ConstRCPtr<LFont>& font) const override;
    std::int32_t GetRendererType() const override { return kRendererOpenGL; }
    // Raises "Runtime Error" when the GL context cannot be made current.
    ZEKRESULT InitRenderContextInfo(const RectLong& viewport, WindowHandle window, bool offscreen,
                                    RCPtr<LRenderContextInfo>& context) override;
    ZEKRESULT SetViewport(const RectLong& viewport) override;
    ZEKRESULT RenderStart(const RCPtr<LRenderContextInfo>& context) override;
    ZEKRESULT RenderFinish(const RCPtr<LRenderContextInfo>& context) override;
    void DrawText(const WString& text, const ConstRCPtr<LFont>& font, const PointLong& position,
                  const ColorT<float>& color) override;
    void FrameRect(const RectLong& rect, const ColorT<float>& color, float penWidth) override;
    // With blend false the rectangle (moved by the origin) is cleared to
    // transparent, whatever the colour.
    void FillRect(const RectLong& rect, const ColorT<float>& color, bool blend) override;
    void FillAndFrameRect(const RectLong& rect, const ColorT<float>& fill, const ColorT<float>& frame,
                          float penWidth) override;
    void DrawColorRectList(const ColorRectListT<float>& list, const PointDouble& offset, bool cache) override;
    void DrawLine(const PointFloat& from, const PointFloat& to, const ColorT<float>& color, float width) override;
    void DrawSegments(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                      const PointFloat& scale, bool keepCached) override;
    void DrawPolyline(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                      const PointFloat& scale, bool keepCached) override;
    // An open outline: the last point is not joined to the first.
    void DrawPolygon(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                     const PointFloat& scale, bool keepCached) override;
    void FillPolygon(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                     const PointFloat& scale, bool keepCached) override;
    // Resize types 0 stretch, 1 tile, 2 center, 3 fit (as the other renderers);
    // a null bitmap raises "Failed Result" and another type "Logic Error",
    // unless the target has the region's size.
    void DrawBitmap(const ConstRCPtr<LBitmap>& bitmap, const RectLong& target, std::int32_t resizeType) override;
    // E_INVALIDARG unless the source is an offscreen context of this kind.
    ZEKRESULT DrawRenderContext(const ConstRCPtr<LRenderContextInfo>& source, const PointLong& position,
                                const RectLong& sourceRect) override;
    ZEKRESULT ScrollRenderContext(const RCPtr<LRenderContextInfo>& context, const PointLong& offset) override;
    void SetClipRect(const RectDouble& clip) override;
    void Translate(const PointDouble& offset) override;

    // Sets the scissor box for a rectangle in window coordinates (y downwards).
    void SetScissor(const RectDouble& rect);
    // Releases cache entries not used since the previous purge.
    void PurgeCaches();

    // The picture of a context of this renderer (premultiplied ARGB, top row
    // first); false when it has none.
    bool ReadContextPixels(const LRenderContextInfo& context, std::vector<std::uint32_t>& pixels, std::int32_t& width,
                           std::int32_t& height);

    const ConstRCPtr<LFontRenderer>& GetFontRenderer() const { return mFontRenderer; }
    const PolylineCache& GetFillCache() const { return mFillCache; }
    const PolylineCache& GetOutlineCache() const { return mOutlineCache; }
    const PolylineCache& GetSegmentsCache() const { return mSegmentsCache; }
    const PolylineCache& GetPolylineCache() const { return mPolylineCache; }
    const RectListCache& GetRectListCache() const { return mRectListCache; }
    const TextureCache& GetTextureCache() const { return mTextureCache; }
    std::uint32_t GetLastPurgeTime() const { return mLastPurgeTime; }
    const std::shared_ptr<Platform::GL::Context>& GetContext() const { return mContext; }

private:
    enum class PointsKind { Segments, Polyline, Outline, Fill };

    // A scissor box as GL takes it (x, y, width, height; y from the top).
    struct ScissorBox {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;

        bool operator==(const ScissorBox&) const = default;
        // Whether the box holds every pixel of (left, top) to (right, bottom).
        bool Holds(double left, double top, double right, double bottom) const
        {
            return left >= x && top >= y && right <= static_cast<double>(x) + width &&
                   bottom <= static_cast<double>(y) + height;
        }
    };

    LGLRenderContextInfo* GetCurrentGLContext() const;
    // Makes the renderer's context current on the context on top, its
    // framebuffer bound, viewport, matrix and scissor from its state.
    void TakeContext(LGLRenderContextInfo& context);
    void DrawPoints(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                    const PointFloat& scale, bool keepCached, PointsKind kind);
    // The scissor box for a rectangle in window coordinates.
    ScissorBox ScissorOf(const RectDouble& rect) const;
    void ApplyScissor(const ScissorBox& box);
    // The clip's box in GL, for drawing whose bounds are not known.
    void UseClipScissor();
    // A scissor for drawing that lies within bounds (window coordinates):
    // when the clip does not cut it, any box around it gives the same
    // pixels, and the one GL has is kept, or the whole viewport taken. Every
    // change of the scissor makes Mesa's software rasteriser rebuild its
    // fragment state, so labels and fills drawn inside their own clips then
    // draw without one.
    void UseScissorFor(const RectDouble& bounds);
    // Turns blending and the alpha test on or off when they are not already.
    void SetBlending(bool on);

    ConstRCPtr<LFontRenderer> mFontRenderer;
    WindowHandle mWindow = nullptr;
    std::uint32_t mLastPurgeTime = 0;
    std::shared_ptr<Platform::GL::Context> mContext;
    PolylineCache mFillCache{kListCacheCapacity};
    PolylineCache mOutlineCache{kListCacheCapacity};
    PolylineCache mSegmentsCache{kListCacheCapacity};
    PolylineCache mPolylineCache{kListCacheCapacity};
    RectListCache mRectListCache{kListCacheCapacity};
    TextureCache mTextureCache{kTextureCacheCapacity};
    // The scissor box the current clip calls for, and the one set in GL
    // (unknown until set after the context was taken).
    ScissorBox mClipScissor;
    ScissorBox mGLScissor;
    bool mGLScissorKnown = false;
    // True while rectangles are drawn into a display list or under a
    // transform of their own: their bounds in the window are not known, and
    // a scissor set then would go into the list. They draw under the clip's.
    bool mBoundsHidden = false;
    // True while opaque fills left blending and the alpha test off.
    bool mBlendingOff = false;
};

} // namespace ZEK
