// The renderer of type 2: holds the Direct3D 9 place in the renderer interface
// and draws nothing. Its contexts are of its own kind; its frames start no
// context, so the shared state operations find none and do nothing.
#pragma once

#include "ZEKFramework/Renderer/Renderer.h"

namespace ZEK {

// Adds no data to the base context: viewport, window and offscreen flag go straight to the base
// constructor. What differs is the reported size limit.
class LD3D9RenderContextInfo : public LRenderContextInfo {
public:
    LD3D9RenderContextInfo(const RectLong& viewport, WindowHandle window, bool offscreen);
    // Zero in both directions, whatever viewport the context was created with, so the result can't
    // serve as a divisor or as a real upper bound.
    PointLong GetMaxViewportSize() const override { return {0, 0}; }
};

// Has no fields of its own, so every answer is either a constant or, for a new context, built from
// the arguments alone.
class LD3D9Renderer : public LRenderer {
public:
    LD3D9Renderer() = default;

    // Succeeds without setting height, ascentOffset or descent; initialise them before the call.
    ZEKRESULT GetFontMetrics(const ConstRCPtr<LFont>& font, std::int32_t& height, std::int32_t& ascentOffset,
                             std::int32_t& descent) const override;
    // The rectangle is all zeros for every text and font, including an empty font pointer, which
    // is never followed.
    RectFloat MeasureText(const WString& text, const ConstRCPtr<LFont>& font) const override;
    std::int32_t GetRendererType() const override { return kRendererPlaceholder; }
    // On return context refers to a newly allocated object, even if it held one before; nothing is
    // reused.
    ZEKRESULT InitRenderContextInfo(const RectLong& viewport, WindowHandle window, bool offscreen,
                                    RCPtr<LRenderContextInfo>& context) override;
    // The context is not read, so an empty pointer gives S_OK as well. Success here does not mean
    // that a context has become current.
    ZEKRESULT RenderStart(const RCPtr<LRenderContextInfo>& context) override;
    ZEKRESULT RenderFinish(const RCPtr<LRenderContextInfo>& context) override;
    void DrawText(const WString& text, const ConstRCPtr<LFont>& font, const PointLong& position,
                  const ColorT<float>& color) override;
    void FrameRect(const RectLong& rect, const ColorT<float>& color, float penWidth) override;
    void FillRect(const RectLong& rect, const ColorT<float>& color, bool blend) override;
    void FillAndFrameRect(const RectLong& rect, const ColorT<float>& fill, const ColorT<float>& frame,
                          float penWidth) override;
    void DrawColorRectList(const ColorRectListT<float>& list, const PointDouble& offset, bool cache) override;
    void DrawLine(const PointFloat& from, const PointFloat& to, const ColorT<float>& color, float width) override;
    // keepCached has no effect in this and the following polyline calls, since nothing is built
    // that could be kept.
    void DrawSegments(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                      const PointFloat& scale, bool keepCached) override;
    void DrawPolyline(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                      const PointFloat& scale, bool keepCached) override;
    void DrawPolygon(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                     const PointFloat& scale, bool keepCached) override;
    void FillPolygon(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                     const PointFloat& scale, bool keepCached) override;
    void DrawBitmap(const ConstRCPtr<LBitmap>& bitmap, const RectLong& target, std::int32_t resizeType) override;
    // Fails with E_NOTIMPL for every source, so a caller that composes its picture from offscreen
    // contexts must check the result.
    ZEKRESULT DrawRenderContext(const ConstRCPtr<LRenderContextInfo>& source, const PointLong& position,
                                const RectLong& sourceRect) override;
    // Also returns E_NOTIMPL, even for a zero offset, and leaves the context as it was.
    ZEKRESULT ScrollRenderContext(const RCPtr<LRenderContextInfo>& context, const PointLong& offset) override;
};

} // namespace ZEK
