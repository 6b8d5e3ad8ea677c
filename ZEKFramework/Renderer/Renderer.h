// The renderer interface through which every control, look, visual part and
// text draws; render contexts (one per window or offscreen target) with their
// current state and a stack of saved states; the state operations that every
// renderer shares (save and restore, translation, clipping, stencil); and the
// scoped CAutoClip.
#pragma once

#include "Platform/Graphics/WindowTarget.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Color.h"
#include "ZEKFramework/Utilities/Graphics/Polyline.h"
#include "ZEKFramework/Utilities/Point.h"
#include "ZEKFramework/Utilities/Rect.h"
#include "ZEKFramework/Utilities/RectList.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace ZEK {

class LFont;
class LBitmap;

// A window as the renderers see it (null for none).
using WindowHandle = Platform::Gdi::WindowTarget*;

// Renderer type numbers.
constexpr std::int32_t kRendererOpenGL = 0;
constexpr std::int32_t kRendererGdiplus = 1;
constexpr std::int32_t kRendererPlaceholder = 2;

// A stencil mask description carried in the render state.
class LStencil : public virtual LRefCountedObject {
public:
    static ConstRCPtr<LStencil> Create(const PointLong& size);

    const PointLong size;
    const RectLong bounds;

private:
    explicit LStencil(const PointLong& size);
};

// The drawing state of a context. Copies share the stencil.
struct RenderState {
    // The single-precision values of -5e15 and 1e16, widened: in effect unbounded.
    static constexpr double kUnboundedClipOrigin = -5000000136282112.0;
    static constexpr double kUnboundedClipSize = 10000000272564224.0;

    RenderState() = default;
    RenderState(const RenderState&) = default;
    RenderState& operator=(const RenderState&) = default;
    virtual ~RenderState() = default;

    // Where (0, 0) of the drawing operations lies on the surface.
    PointDouble origin{0.0, 0.0};
    // The clip, in the coordinates of the current origin.
    RectDouble clipRect{kUnboundedClipOrigin, kUnboundedClipOrigin, kUnboundedClipSize, kUnboundedClipSize};
    // Opacity factor: saved and restored with the state; no drawing applies it.
    float alpha = 1.0f;
    // Set once PushClip has installed a caller's stencil in this state.
    bool stencilActive = false;
    ConstRCPtr<LStencil> stencil;
};

// The render context of one drawing target.
class LRenderContextInfo : public virtual LRefCountedObject {
public:
    LRenderContextInfo(const LRenderContextInfo&) = delete;
    LRenderContextInfo& operator=(const LRenderContextInfo&) = delete;
    ~LRenderContextInfo() override = default;

    // The largest width and height the context supports.
    virtual PointLong GetMaxViewportSize() const = 0;

    // The window of the context; may be null.
    WindowHandle hwnd = nullptr;
    // The image stays in the context's own surface: never copied to a window;
    // only such contexts are drawn from and scrolled.
    bool offscreen = false;
    // Window rectangles to repaint and present in the next frame, filled by the
    // window before each frame.
    RectList invalidRegion;
    // The drawing surface's x, y, width and height.
    RectLong viewport;
    RenderState state;
    // Saved states; the back is the top.
    std::deque<RenderState> savedStates;
    // Where a finished frame is presented: the window itself at construction;
    // the window may replace it before each frame.
    WindowHandle hdc = nullptr;

protected:
    LRenderContextInfo(const RectLong& viewport, WindowHandle window, bool offscreen);
};

// The measuring half of the renderer, used by fonts and text layout.
class LMeasurementRenderer : public virtual LRefCountedObject {
public:
    // The font's line height, its ascent as a negative offset and its descent,
    // in whole pixels at 96 dots per inch.
    virtual ZEKRESULT GetFontMetrics(const ConstRCPtr<LFont>& font, std::int32_t& height, std::int32_t& ascentOffset,
                                     std::int32_t& descent) const = 0;
    // One line's extent: x 0, y the ascent offset, the advance in whole pixels,
    // the line height; (0, 0, 0, 0) for an empty text.
    virtual RectFloat MeasureText(const WString& text, const ConstRCPtr<LFont>& font) const = 0;
};

class LRenderer : public LMeasurementRenderer {
public:
    LRenderer(const LRenderer&) = delete;
    LRenderer& operator=(const LRenderer&) = delete;
    // Releases every context still started.
    ~LRenderer() override;

    // The renderer of the type: 0 OpenGL, 1 GDI+, 2 the placeholder. Any other
    // type throws "Domain Error".
    static RCPtr<LRenderer> Create(std::int32_t type, const RectLong& viewport, WindowHandle window);

    // The operations in their fixed order; the first two are the measuring ones.
    // SetViewport, SetStencil and the state operations from PushTranslation to
    // Translate act on the current context; without one (the placeholder
    // never starts a context) their base bodies do nothing.
    virtual std::int32_t GetRendererType() const = 0;
    virtual ZEKRESULT InitRenderContextInfo(const RectLong& viewport, WindowHandle window, bool offscreen,
                                            RCPtr<LRenderContextInfo>& context) = 0;
    virtual ZEKRESULT SetViewport(const RectLong& viewport);
    virtual ZEKRESULT SetStencil(const ConstRCPtr<LStencil>& stencil) final;
    virtual ZEKRESULT RenderStart(const RCPtr<LRenderContextInfo>& context);
    virtual ZEKRESULT RenderFinish(const RCPtr<LRenderContextInfo>& context);
    virtual void DrawText(const WString& text, const ConstRCPtr<LFont>& font, const PointLong& position,
                          const ColorT<float>& color) = 0;
    virtual void FrameRect(const RectLong& rect, const ColorT<float>& color, float penWidth) = 0;
    virtual void FillRect(const RectLong& rect, const ColorT<float>& color, bool blend) = 0;
    // Has a body that renderers call: the fill (blended) when the fill colour's
    // alpha is above 0, then the frame when the frame colour's alpha is.
    virtual void FillAndFrameRect(const RectLong& rect, const ColorT<float>& fill, const ColorT<float>& frame,
                                  float penWidth) = 0;
    virtual void DrawColorRectList(const ColorRectListT<float>& list, const PointDouble& offset, bool cache) = 0;
    virtual void DrawLine(const PointFloat& from, const PointFloat& to, const ColorT<float>& color, float width) = 0;
    virtual void DrawSegments(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                              const PointFloat& scale, bool keepCached) = 0;
    virtual void DrawPolyline(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                              const PointFloat& scale, bool keepCached) = 0;
    virtual void DrawPolygon(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                             const PointFloat& scale, bool keepCached) = 0;
    virtual void FillPolygon(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                             const PointFloat& scale, bool keepCached) = 0;
    // Resize types: 0 stretch, 1 tile, 2 center, 3 fit.
    virtual void DrawBitmap(const ConstRCPtr<LBitmap>& bitmap, const RectLong& target, std::int32_t resizeType) = 0;
    virtual ZEKRESULT DrawRenderContext(const ConstRCPtr<LRenderContextInfo>& source, const PointLong& position,
                                        const RectLong& sourceRect) = 0;
    virtual ZEKRESULT ScrollRenderContext(const RCPtr<LRenderContextInfo>& context, const PointLong& offset) = 0;
    virtual void PushTranslation(const PointDouble& offset) final;
    virtual void PushClip(const RectDouble& bounds, const RectDouble& clip, const ConstRCPtr<LStencil>& stencil,
                          bool intersect) final;
    virtual void PushState() final;
    virtual void PopState() final;
    virtual void SetClipRect(const RectDouble& clip);
    virtual void Translate(const PointDouble& offset);

    // Runs one frame of the context: RenderStart, draw, RenderFinish. A "Domain
    // Error" raised by the drawing ends the frame instead of unwinding through
    // it: contexts the drawing started and left unfinished are finished (the
    // newest first), the context's saved states go back to their depth at the
    // start, the frame is finished, and the error is written to the debug
    // output the first time its text is seen. Other exceptions end the frame
    // the same way and are passed on.
    ZEKRESULT RenderFrame(const RCPtr<LRenderContextInfo>& context, const std::function<void()>& draw);

    // The current context (the last one started); null outside frames.
    LRenderContextInfo* GetCurrentContext() const;
    // The contexts started and not yet finished, in start order.
    const std::vector<RCPtr<LRenderContextInfo>>& GetContextStack() const { return mContextStack; }

protected:
    LRenderer() = default;

private:
    std::vector<RCPtr<LRenderContextInfo>> mContextStack;
    // Texts of the drawing errors already reported by RenderFrame.
    std::set<std::string> mReportedPaintErrors;
};

// The parameters of a CAutoClip scope.
struct CAutoClipParams {
    // 0 saved state, 1 clip, 2 translation.
    std::int32_t flavor = 0;
    RectDouble bounds;
    RectDouble clip;
    ConstRCPtr<LStencil> stencil;
    bool intersect = false;
    PointDouble offset;
};

// Saves the state, pushes a clip or a translation for the length of a block.
// Any flavour other than 0, 1 and 2 throws "Runtime Error".
class CAutoClip {
public:
    CAutoClip(const RCPtr<LRenderer>& renderer, const CAutoClipParams& params);
    CAutoClip(const CAutoClip&) = delete;
    CAutoClip& operator=(const CAutoClip&) = delete;
    ~CAutoClip();

private:
    RCPtr<LRenderer> mRenderer;
};

// Rounding shared by the renderers: half away from zero, and the snapping of
// an edge to whole pixels that takes a value a hair below an integer as that
// integer.
double RoundHalfAwayFromZero(double value);
double SnapToPixel(double edge);

} // namespace ZEK
