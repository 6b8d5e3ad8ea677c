/*
 * Satisfies the renderer interface with fixed answers instead of graphics work. Creating a context
 * is the one operation that builds anything; starting and finishing a frame succeed without
 * touching that context, and the drawing calls have empty bodies. Measuring gives no usable sizes,
 * and the two operations that would move pixels between or within contexts report failure. The
 * renderer keeps no state of its own here, so these calls do not depend on one another's order.
 */
#include "ZEKFramework/Renderer/D3D9Renderer.h"

namespace ZEK {

LD3D9RenderContextInfo::LD3D9RenderContextInfo(const RectLong& viewport, WindowHandle window, bool offscreen)
    : LRenderContextInfo(viewport, window, offscreen)
{
}

ZEKRESULT LD3D9Renderer::GetFontMetrics(const ConstRCPtr<LFont>&, std::int32_t&, std::int32_t&, std::int32_t&) const
{
    // The three outputs are not written, so after this success code a caller still has the values
    // it passed in.
    return S_OK;
}

RectFloat LD3D9Renderer::MeasureText(const WString&, const ConstRCPtr<LFont>&) const
{
    return {0, 0, 0, 0};
}

ZEKRESULT LD3D9Renderer::InitRenderContextInfo(const RectLong& viewport, WindowHandle window, bool offscreen,
                                               RCPtr<LRenderContextInfo>& context)
{
    // Assigning to the caller's pointer releases any context it held before; the new one lives as
    // long as someone holds a reference.
    context = RCPtr<LRenderContextInfo>(new LD3D9RenderContextInfo(viewport, window, offscreen));
    return S_OK;
}

// Starts no context: the placeholder never draws, so nothing needs one.
ZEKRESULT LD3D9Renderer::RenderStart(const RCPtr<LRenderContextInfo>&)
{
    return S_OK;
}

ZEKRESULT LD3D9Renderer::RenderFinish(const RCPtr<LRenderContextInfo>&)
{
    return S_OK;
}

void LD3D9Renderer::DrawText(const WString&, const ConstRCPtr<LFont>&, const PointLong&, const ColorT<float>&) {}
void LD3D9Renderer::FrameRect(const RectLong&, const ColorT<float>&, float) {}
void LD3D9Renderer::FillRect(const RectLong&, const ColorT<float>&, bool) {}
void LD3D9Renderer::FillAndFrameRect(const RectLong&, const ColorT<float>&, const ColorT<float>&, float) {}
void LD3D9Renderer::DrawColorRectList(const ColorRectListT<float>&, const PointDouble&, bool) {}
void LD3D9Renderer::DrawLine(const PointFloat&, const PointFloat&, const ColorT<float>&, float) {}
// The points arrive by modifiable reference, but this call and the three below leave them
// unchanged.
void LD3D9Renderer::DrawSegments(PolylineT<float>&, const ColorT<float>&, const PointFloat&, const PointFloat&, bool) {}
void LD3D9Renderer::DrawPolyline(PolylineT<float>&, const ColorT<float>&, const PointFloat&, const PointFloat&, bool) {}
void LD3D9Renderer::DrawPolygon(PolylineT<float>&, const ColorT<float>&, const PointFloat&, const PointFloat&, bool) {}
void LD3D9Renderer::FillPolygon(PolylineT<float>&, const ColorT<float>&, const PointFloat&, const PointFloat&, bool) {}
void LD3D9Renderer::DrawBitmap(const ConstRCPtr<LBitmap>&, const RectLong&, std::int32_t) {}

ZEKRESULT LD3D9Renderer::DrawRenderContext(const ConstRCPtr<LRenderContextInfo>&, const PointLong&, const RectLong&)
{
    // E_NOTIMPL is negative, so FAILED is true for it, unlike the S_OK that the frame calls
    // return.
    return E_NOTIMPL;
}

ZEKRESULT LD3D9Renderer::ScrollRenderContext(const RCPtr<LRenderContextInfo>&, const PointLong&)
{
    return E_NOTIMPL;
}

} // namespace ZEK
