/*
 * Draws rectangles, lines, polygons, text and bitmaps with fixed-function OpenGL into a
 * framebuffer per render context and copies the repainted parts to the window. RenderStart makes
 * GL match a context through TakeContext, the drawing calls follow, and RenderFinish presents the
 * result and sets GL up again for an outer context when contexts are nested. Drawing methods
 * choose scissor, blending and texturing themselves, since the one before may have left them
 * otherwise. mGLScissor and mBlendingOff mirror the GL state to spare repeated calls, so changes
 * to either have to keep the mirror true.
 */
#include "ZEKFramework/Renderer/OpenGL/GLRenderer.h"

#include "Platform/OpenGL/Context.h"
#include "Platform/OpenGL/GL.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/Renderer/Font.h"
#include "ZEKFramework/Renderer/OpenGL/GLGlyphRenderer.h"
#include "ZEKFramework/Renderer/OpenGL/GLPolygon.h"
#include "ZEKFramework/Renderer/RendererServices.h"
#include "ZEKFramework/Utilities/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ZEK {

namespace GL = Platform::GL;

namespace {

void SetColor(const ColorT<float>& color)
{
    glColor4f(color.r, color.g, color.b, color.a);
}

// A rectangle as doubles with a negative width or height turned into a move
// of its origin.
RectDouble Normalized(const RectLong& rect)
{
    RectDouble r{static_cast<double>(rect.x), static_cast<double>(rect.y), static_cast<double>(rect.width),
                 static_cast<double>(rect.height)};
    // A width of -4 at x 10 becomes 4 at x 6: the same area, named from its other edge.
    if (r.width < 0) {
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}

// A whole scissor value held well inside the range GL's integers take.
GLint ScissorValue(double v)
{
    // Converting a double outside the integer's range is undefined, so a huge clip such as 1e300
    // comes out as 1073741824 instead.
    constexpr double kLimit = 1073741824.0; // 2^30
    return static_cast<GLint>(std::clamp(v, -kLimit, kLimit));
}

// The fixed state every frame relies on. Colours are blended as
// premultiplied results from straight-alpha sources, so the framebuffer
// holds premultiplied pixels as the windows and pictures take them.
void SetFixedState()
{
    glClearColor(0, 0, 0, 0);
    glColor4f(1, 1, 1, 1);
    glDisable(GL_LIGHTING);
    glDisable(GL_DITHER);
    glDisable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // Colour is weighted by its alpha, alpha itself goes in whole: red 1 at alpha 0.5 over an
    // empty pixel leaves red 0.5 and alpha 0.5, which is the premultiplied form.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 1.0f / 255.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glDisable(GL_POLYGON_SMOOTH);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_SCISSOR_TEST);
    GL::DiscardErrors();
}

} // namespace

LGLRenderContextInfo::LGLRenderContextInfo(const RectLong& viewport_, WindowHandle window, bool offscreen_,
                                           const std::shared_ptr<GL::Context>& context)
    : LRenderContextInfo(viewport_, window, offscreen_)
{
    if (context) {
        std::int32_t w = 0;
        std::int32_t h = 0;
        context->GetMaxViewportSize(w, h);
        mMaxViewport = {w, h};
    }
}

LGLRenderContextInfo::~LGLRenderContextInfo() = default;

// Makes the framebuffer fit the viewport on demand and binds it. A side is held to at least 1, so
// a 0 x 300 viewport gets 1 x 300 where the limits allow it. A change of size means a new, cleared
// framebuffer: the old picture is not carried over. On failure mFramebuffer is null, which
// ReadPixels and Present check.
bool LGLRenderContextInfo::BindFramebuffer()
{
    const std::int32_t w = std::clamp(viewport.width, 1, std::max(mMaxViewport.x, 1));
    const std::int32_t h = std::clamp(viewport.height, 1, std::max(mMaxViewport.y, 1));
    if (!mFramebuffer || mFramebuffer->GetWidth() != w || mFramebuffer->GetHeight() != h) {
        mFramebuffer.reset();
        mFramebuffer = GL::Framebuffer::Create(w, h);
        if (!mFramebuffer) {
            return false;
        }
        mFramebuffer->Bind();
        // glClear keeps to the scissor box, so the test is off while the new framebuffer is
        // cleared and on again for the drawing.
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        return true;
    }
    mFramebuffer->Bind();
    return true;
}

// Gives the framebuffer row by row, four bytes a pixel, and leaves the arguments alone when it
// returns false. Callers bind the current context's framebuffer again afterwards.
bool LGLRenderContextInfo::ReadPixels(std::vector<std::uint32_t>& pixels, std::int32_t& width, std::int32_t& height)
{
    if (!mFramebuffer) {
        return false;
    }
    width = mFramebuffer->GetWidth();
    height = mFramebuffer->GetHeight();
    pixels.resize(static_cast<std::size_t>(width) * height);
    mFramebuffer->ReadPixels(reinterpret_cast<std::uint8_t*>(pixels.data()), width * 4);
    return true;
}

// Goes through the region twice: first for the box to read back, then to copy each rectangle, so
// the transfer from GL happens once however many rectangles there are.
void LGLRenderContextInfo::Present()
{
    if (offscreen || !hdc || invalidRegion.GetCount() == 0 || !mFramebuffer) {
        return;
    }
    const std::int32_t width = mFramebuffer->GetWidth();
    const std::int32_t height = mFramebuffer->GetHeight();
    // A rectangle of the region cut to the framebuffer; empty when outside it.
    const auto inside = [width, height](const RectList::Rect& r) {
        return RectList::Rect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width),
                              std::min(r.bottom, height)};
    };
    // Only the box around the region's rectangles is read: a small repaint
    // reads a few rows and columns, not the whole framebuffer.
    RectList::Rect box{width, height, 0, 0};
    // The box starts inside out, so the first rectangle sets its four edges. In an 800 x 600
    // framebuffer (10, 20)-(30, 40) and (100, 50)-(120, 60) give (10, 20)-(120, 60).
    for (const RectList::Rect& region : invalidRegion) {
        const RectList::Rect r = inside(region);
        if (!r.IsEmpty()) {
            box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                   std::max(box.bottom, r.bottom)};
        }
    }
    if (box.IsEmpty()) {
        return;
    }
    // The frame has the framebuffer's full size though just the box is filled: its pixels keep
    // their window positions, so CopyFromFrame can take the same coordinates.
    mFrame.resize(static_cast<std::size_t>(width) * height);
    auto* frame = reinterpret_cast<std::uint8_t*>(mFrame.data());
    const std::ptrdiff_t first = (static_cast<std::ptrdiff_t>(box.top) * width + box.left) * 4;
    mFramebuffer->ReadPixels(box.left, box.top, box.right - box.left, box.bottom - box.top, frame + first, width * 4);
    for (const RectList::Rect& region : invalidRegion) {
        const RectList::Rect r = inside(region);
        if (!r.IsEmpty()) {
            hdc->CopyFromFrame(frame, width * 4, width, height, r.left, r.top, r.right - r.left, r.bottom - r.top);
        }
    }
}

LGLRenderer::LGLRenderer(const ConstRCPtr<LFontRenderer>& fontRenderer, WindowHandle window)
    : mFontRenderer(fontRenderer), mWindow(window), mLastPurgeTime(RendererServices::GetTime())
{
    // The other methods use mContext unchecked, so a renderer without one must not come into
    // being: the cause is shown, then raised.
    GL::Context::Failure failure;
    mContext = GL::Context::Create(failure);
    if (!mContext) {
        RendererServices::ShowRendererWarning(failure.missingFunctions ? u"GL_ERROR_MESSAGE_GET_PROC_ADDRESS"
                                                                       : u"GL_ERROR_MESSAGE_CREATE_CONTEXT",
                                              {FromUtf8(failure.call), FromUtf8(failure.text)});
        RaiseRuntimeError("ZEK::LGLRenderer::LGLRenderer");
    }
}

// The caches' lists and textures delete themselves in the context they were made in.
LGLRenderer::~LGLRenderer() = default;

ZEKRESULT LGLRenderer::GetFontMetrics(const ConstRCPtr<LFont>& font, std::int32_t& height, std::int32_t& ascentOffset,
                                      std::int32_t& descent) const
{
    if (!mFontRenderer) {
        return E_FAIL;
    }
    return mFontRenderer->GetFontMetrics(font, height, ascentOffset, descent);
}

RectFloat LGLRenderer::MeasureText(const WString& text, const ConstRCPtr<LFont>& font) const
{
    if (!mFontRenderer) {
        return {0, 0, 0, 0};
    }
    return mFontRenderer->MeasureText(text, font);
}

ZEKRESULT LGLRenderer::InitRenderContextInfo(const RectLong& viewport, WindowHandle window, bool offscreen,
                                             RCPtr<LRenderContextInfo>& context)
{
    context = RCPtr<LRenderContextInfo>(new LGLRenderContextInfo(viewport, window, offscreen, mContext));
    GL::Context::Failure failure;
    if (!mContext->MakeCurrent(failure)) {
        RendererServices::ShowRendererWarning(u"GL_ERROR_MESSAGE_MAKE_CONTEXT_CURRENT",
                                              {FromUtf8(failure.call), FromUtf8(failure.text)});
        RaiseRuntimeError("ZEK::LGLRenderer::InitRenderContextInfo");
    }
    SetFixedState();
    // SetFixedState has just enabled blending; the flag has to say so, or the next SetBlending
    // could skip a needed call.
    mBlendingOff = false;
    return S_OK;
}

// Null without a current context or when it is of another kind; the drawing methods take that as
// nothing to draw on.
LGLRenderContextInfo* LGLRenderer::GetCurrentGLContext() const
{
    return dynamic_cast<LGLRenderContextInfo*>(GetCurrentContext());
}

ZEKRESULT LGLRenderer::SetViewport(const RectLong& viewport)
{
    LRenderer::SetViewport(viewport);
    if (!GetCurrentGLContext()) {
        return S_OK;
    }
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    GLint effective[4] = {0, 0, 0, 0};
    // GL may cut the viewport to its maximum, so the projection is built from what it took. One
    // unit is then one pixel: with 800 x 600, x runs from 0 to 800.
    glGetIntegerv(GL_VIEWPORT, effective);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // y grows downwards from the framebuffer's first row, so the rows read
    // back come top row first as they are.
    glOrtho(0, effective[2], 0, effective[3], -1, 1);
    glMatrixMode(GL_MODELVIEW);
    GL::DiscardErrors();
    return S_OK;
}

// Sets up GL from the values kept in the context, so it serves both a first start and a return
// from a nested one. The context has to be the current one already: SetViewport and ScissorOf ask
// GetCurrentGLContext for it.
void LGLRenderer::TakeContext(LGLRenderContextInfo& context)
{
    mContext->MakeCurrent();
    context.BindFramebuffer();
    SetViewport(context.viewport);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(static_cast<float>(context.state.origin.x), static_cast<float>(context.state.origin.y), 0);
    // The clip is relative to the origin, the scissor is not: clip x 5 at origin 100 gives 105.
    mClipScissor =
        ScissorOf({context.state.clipRect.x + context.state.origin.x, context.state.clipRect.y + context.state.origin.y,
                   context.state.clipRect.width, context.state.clipRect.height});
    // What GL holds now is not relied on, so both mirrors are set to force the calls: the scissor
    // as not known, blending as off so that SetBlending(true) acts.
    mGLScissorKnown = false;
    UseClipScissor();
    mBlendingOff = true;
    SetBlending(true);
}

ZEKRESULT LGLRenderer::RenderStart(const RCPtr<LRenderContextInfo>& context)
{
    LRenderer::RenderStart(context);
    if (auto* gl = dynamic_cast<LGLRenderContextInfo*>(context.Get())) {
        TakeContext(*gl);
        glPushMatrix();
    }
    return S_OK;
}

ZEKRESULT LGLRenderer::RenderFinish(const RCPtr<LRenderContextInfo>& context)
{
    // Looked up first, since the base call may make another context the current one.
    auto* finishing = dynamic_cast<LGLRenderContextInfo*>(GetCurrentContext());
    LRenderer::RenderFinish(context);
    if (finishing) {
        GL::DiscardErrors();
        glPopMatrix();
        finishing->Present();
    }
    if (GetContextStack().empty()) {
        // Unsigned subtraction outlives the timer's wrap: from 4294967290 to 10 gives 16. Purging
        // waits until no context is being drawn.
        const std::uint32_t now = RendererServices::GetTime();
        if (now - mLastPurgeTime > kPurgeIntervalMs) {
            mLastPurgeTime = now;
            PurgeCaches();
        }
    } else if (LGLRenderContextInfo* outer = GetCurrentGLContext()) {
        // The inner drawing left its own framebuffer, projection and scissor behind; the outer
        // context gets its own back before it draws on.
        TakeContext(*outer);
    }
    return S_OK;
}

void LGLRenderer::PurgeCaches()
{
    const GL::CurrentScope scope(mContext);
    mTextureCache.PurgeUnused();
    mFillCache.PurgeUnused();
    mOutlineCache.PurgeUnused();
    mSegmentsCache.PurgeUnused();
    mPolylineCache.PurgeUnused();
    mRectListCache.PurgeUnused();
}

// The rectangle is already in framebuffer coordinates. What lies before column or row 0 is taken
// off the size as the origin moves to 0: left -10 with width 50 becomes 0 with width 40.
LGLRenderer::ScissorBox LGLRenderer::ScissorOf(const RectDouble& rect) const
{
    const LGLRenderContextInfo* context = GetCurrentGLContext();
    if (!context) {
        return {};
    }
    // Worked out in doubles, so that an unbounded clip keeps its visible part.
    // The framebuffer's rows run as the window's (the projection above), so
    // the box starts at the rectangle's top.
    const double left = std::round(rect.x);
    const double bottom = std::round(rect.y);
    const double w = std::round(rect.width);
    const double h = std::round(rect.height);
    const double visibleWidth = left < 0 ? w + left : w;
    const double visibleHeight = bottom < 0 ? h + bottom : h;
    const bool starts = left < context->viewport.width && bottom < context->viewport.height;
    if (visibleWidth > 0 && visibleHeight > 0 && starts) {
        return {ScissorValue(std::max(left, 0.0)), ScissorValue(std::max(bottom, 0.0)), ScissorValue(visibleWidth),
                ScissorValue(visibleHeight)};
    }
    // Nothing visible: a one-pixel box just right of the viewport, where no drawing lands.
    return {context->viewport.width, 0, 1, 1};
}

void LGLRenderer::ApplyScissor(const ScissorBox& box)
{
    // GL is called just when the box differs from the one it holds; glScissor has to go through
    // here to keep mGLScissor true.
    if (!mGLScissorKnown || !(box == mGLScissor)) {
        glScissor(box.x, box.y, box.width, box.height);
        mGLScissor = box;
        mGLScissorKnown = true;
    }
}

void LGLRenderer::SetScissor(const RectDouble& rect)
{
    if (GetCurrentGLContext()) {
        ApplyScissor(ScissorOf(rect));
    }
}

void LGLRenderer::SetBlending(bool on)
{
    // The flag has the opposite sense, so equality means a change: off and wanted on, or on and
    // wanted off.
    if (mBlendingOff == on) {
        if (on) {
            glEnable(GL_BLEND);
            glEnable(GL_ALPHA_TEST);
        } else {
            glDisable(GL_BLEND);
            glDisable(GL_ALPHA_TEST);
        }
        mBlendingOff = !on;
    }
}

void LGLRenderer::UseClipScissor()
{
    ApplyScissor(mClipScissor);
}

// Saves scissor changes for drawings the clip does not cut, since for those a wider box gives the
// same pixels. The box in force is kept when it holds the bounds; otherwise the whole viewport is
// opened, which can then serve the drawings after it. A drawing that reaches over the clip gets
// the clip's own box.
void LGLRenderer::UseScissorFor(const RectDouble& bounds)
{
    const LGLRenderContextInfo* context = GetCurrentGLContext();
    if (!context) {
        return;
    }
    // Every pixel the drawing can touch, with a pixel to spare.
    const double left = std::floor(bounds.x) - 1;
    const double top = std::floor(bounds.y) - 1;
    const double right = std::ceil(bounds.x + bounds.width) + 1;
    const double bottom = std::ceil(bounds.y + bounds.height) + 1;
    if (!mClipScissor.Holds(left, top, right, bottom)) {
        UseClipScissor();
        return;
    }
    if (mGLScissorKnown && mGLScissor.Holds(left, top, right, bottom)) {
        return;
    }
    ApplyScissor({0, 0, context->viewport.width, context->viewport.height});
}

void LGLRenderer::SetClipRect(const RectDouble& clip)
{
    LRenderer::SetClipRect(clip);
    if (const LGLRenderContextInfo* context = GetCurrentGLContext()) {
        // Just worked out here; UseClipScissor or UseScissorFor hands it to GL when something is
        // drawn.
        mClipScissor =
            ScissorOf({clip.x + context->state.origin.x, clip.y + context->state.origin.y, clip.width, clip.height});
    }
}

void LGLRenderer::Translate(const PointDouble& offset)
{
    LRenderer::Translate(offset);
    // The matrix follows the origin by the same step, so TakeContext can rebuild it from
    // state.origin.
    if (GetCurrentGLContext() && (offset.x != 0 || offset.y != 0)) {
        glTranslatef(static_cast<float>(offset.x), static_cast<float>(offset.y), 0);
    }
}

void LGLRenderer::DrawText(const WString& text, const ConstRCPtr<LFont>& font, const PointLong& position,
                           const ColorT<float>& color)
{
    if (!mFontRenderer || text.IsEmpty() || !GetCurrentGLContext()) {
        return;
    }
    SetColor(color);
    const PointDouble at{static_cast<double>(position.x), static_cast<double>(position.y)};
    // The glyph processor draws relative to the text's origin, so the origin is moved there, and
    // moved back on both ways out.
    Translate(at);
    // Each batch of glyph quads gets its scissor from its bounds; a processor
    // of another kind draws under the clip's.
    SetBlending(true);
    auto* glyphs =
        dynamic_cast<LGLGlyphRenderer*>(const_cast<LGlyphProcessor*>(mFontRenderer->GetGlyphProcessor().Get()));
    if (glyphs) {
        glyphs->SetBatchHandler([this](const RectFloat& bounds) {
            const PointDouble& origin = GetCurrentContext()->state.origin;
            UseScissorFor({bounds.x + origin.x, bounds.y + origin.y, bounds.width, bounds.height});
        });
    } else {
        UseClipScissor();
    }
    try {
        mFontRenderer->RenderText(text, font, mFontRenderer->GetGlyphProcessor(), 0, 0, LGlyphProcessor::kDrawFlags);
    } catch (...) {
        // The handler captures this renderer and the processor outlives the call, so the handler
        // is taken out even when RenderText throws.
        if (glyphs) {
            glyphs->SetBatchHandler(nullptr);
        }
        Translate({-at.x, -at.y});
        throw;
    }
    if (glyphs) {
        glyphs->SetBatchHandler(nullptr);
    }
    Translate({-at.x, -at.y});
}

void LGLRenderer::FrameRect(const RectLong& rect, const ColorT<float>& color, float penWidth)
{
    if (!GetCurrentGLContext()) {
        return;
    }
    UseClipScissor();
    SetBlending(true);
    glLineWidth(penWidth);
    SetColor(color);
    const RectDouble r = Normalized(rect);
    // Pixel centres lie half a pixel in: a one-pixel line through them covers
    // the pixels the rectangle's edges name, as the other renderers draw it.
    const double x = r.x + 0.5;
    const double y = r.y + 0.5;
    glDisable(GL_TEXTURE_2D);
    // Five points close the strip. At x 10 with width 5 the verticals run at 10.5 and 15.5,
    // through columns 10 and 15.
    glBegin(GL_LINE_STRIP);
    glVertex2d(x, y);
    glVertex2d(x + r.width, y);
    glVertex2d(x + r.width, y + r.height);
    glVertex2d(x, y + r.height);
    glVertex2d(x, y);
    glEnd();
}

void LGLRenderer::FillRect(const RectLong& rect, const ColorT<float>& color, bool blend)
{
    LGLRenderContextInfo* context = GetCurrentGLContext();
    if (!context) {
        return;
    }
    if (blend) {
        const RectDouble r = Normalized(rect);
        const PointDouble& o = context->state.origin;
        if (!mBoundsHidden) {
            UseScissorFor({r.x + o.x, r.y + o.y, r.width, r.height});
        }
        SetColor(color);
        glDisable(GL_TEXTURE_2D);
        // An opaque colour replaces what is there and always passes the alpha
        // test: the same pixels without the cost of blending and testing them.
        // Blending stays off for the opaque fills that follow; in a list the
        // fill turns it back on itself, as the list is replayed wherever.
        const bool opaque = color.a >= 1.0f;
        SetBlending(!opaque);
        glBegin(GL_QUADS);
        glVertex2d(r.x, r.y);
        glVertex2d(r.x + r.width, r.y);
        glVertex2d(r.x + r.width, r.y + r.height);
        glVertex2d(r.x, r.y + r.height);
        glEnd();
        if (mBoundsHidden) {
            SetBlending(true);
        }
        return;
    }
    const PointDouble& o = context->state.origin;
    // Without blending the area is cleared to the transparent black of SetFixedState and color
    // plays no part. glClear ignores the matrix and keeps to the scissor, so the origin is added
    // by hand and the rectangle becomes the scissor box.
    SetScissor({rect.x + o.x, rect.y + o.y, static_cast<double>(rect.width), static_cast<double>(rect.height)});
    glClear(GL_COLOR_BUFFER_BIT);
    const RectDouble& clip = context->state.clipRect;
    mClipScissor = ScissorOf({clip.x + o.x, clip.y + o.y, clip.width, clip.height});
    UseClipScissor();
}

void LGLRenderer::FillAndFrameRect(const RectLong& rect, const ColorT<float>& fill, const ColorT<float>& frame,
                                   float penWidth)
{
    LRenderer::FillAndFrameRect(rect, fill, frame, penWidth);
}

void LGLRenderer::DrawColorRectList(const ColorRectListT<float>& list, const PointDouble& offset, bool cache)
{
    if (!GetCurrentGLContext()) {
        return;
    }
    UseClipScissor();
    SetBlending(true);
    // The offset stays outside the list, so one compiled list can be replayed at another place.
    // Scale and colours are recorded in it.
    glPushMatrix();
    glTranslatef(static_cast<float>(offset.x), static_cast<float>(offset.y), 0);
    RCPtr<LGLDisplayList> compiling;
    bool draw = true;
    if (cache) {
        auto& changeable = const_cast<ColorRectListT<float>&>(list);
        const bool changed = changeable.changed;
        changeable.changed = false;
        // changed is used up by this call and handed to the cache. An empty entry means compiling
        // now; a filled one is replayed and the drawing below skipped.
        RCPtr<LGLDisplayList>& entry = mRectListCache.GetEntry(list, changed);
        if (entry) {
            entry->Call(0, 1);
            draw = false;
        } else {
            entry = LGLDisplayList::Create(1);
            compiling = entry;
            if (FAILED(compiling->BeginCompile(0))) {
                compiling = nullptr;
            }
        }
    } else {
        mRectListCache.Drop(list);
    }
    if (draw) {
        const std::size_t count = std::min(list.rects.size(), list.colors.size());
        // The rectangles are moved by the offset and may go into a list: they
        // draw under the clip's scissor set above and leave it alone.
        const bool hidden = mBoundsHidden;
        mBoundsHidden = true;
        // Last to first, so that earlier rectangles lie over later ones; a count of 0 ends before
        // the first pass.
        for (std::size_t i = count; i-- > 0;) {
            const RectFloat& r = list.rects[i];
            const RectLong scaled{RoundToInt(list.scaleX * r.x), RoundToInt(list.scaleY * r.y),
                                  RoundToInt(list.scaleX * r.width), RoundToInt(list.scaleY * r.height)};
            FillRect(scaled, ColorT<float>(list.colors[i]), true);
        }
        mBoundsHidden = hidden;
        if (compiling) {
            compiling->EndCompile();
            compiling->Call(0, 1);
        }
    }
    glPopMatrix();
}

void LGLRenderer::DrawLine(const PointFloat& from, const PointFloat& to, const ColorT<float>& color, float width)
{
    if (!GetCurrentGLContext()) {
        return;
    }
    UseClipScissor();
    SetBlending(true);
    glLineWidth(width);
    SetColor(color);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_LINES);
    glVertex2d(from.x + 0.5, from.y + 0.5);
    glVertex2d(to.x + 0.5, to.y + 0.5);
    glEnd();
}

// The common path of segments, polylines, outlines and fills, which differ in cache and primitive.
// Offset and colour are set outside the display list, so one list serves repeated drawings at
// other places and in other colours.
void LGLRenderer::DrawPoints(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                             const PointFloat& scale, bool keepCached, PointsKind kind)
{
    if (!GetCurrentGLContext()) {
        return;
    }
    UseClipScissor();
    SetBlending(true);
    PolylineCache* own = &mPolylineCache;
    PolylineCache* other = nullptr;
    switch (kind) {
    case PointsKind::Segments:
        own = &mSegmentsCache;
        break;
    case PointsKind::Polyline:
        own = &mPolylineCache;
        break;
    case PointsKind::Outline:
        own = &mOutlineCache;
        other = &mFillCache;
        break;
    case PointsKind::Fill:
        own = &mFillCache;
        other = &mOutlineCache;
        break;
    }
    glPushMatrix();
    glTranslatef(offset.x, offset.y, 0);
    glScalef(scale.x, scale.y, 1);
    SetColor(color);
    if (kind == PointsKind::Outline) {
        glLineWidth(points.lineWidth);
    }
    // Lines and fills are never textured, whatever was drawn before.
    glDisable(GL_TEXTURE_2D);

    RCPtr<LGLDisplayList> compiling;
    if (keepCached) {
        const bool changed = points.changed;
        points.changed = false;
        // Outline and fill share the points and their one changed flag, which this call clears.
        // Were the other's list kept, moving a point and drawing the outline first would leave the
        // fill replaying the old shape.
        if (changed && other) {
            other->Drop(points);
        }
        RCPtr<LGLDisplayList>& entry = own->GetEntry(points, changed);
        if (entry) {
            entry->Call(0, 1);
            glPopMatrix();
            return;
        }
        entry = LGLDisplayList::Create(1);
        compiling = entry;
        if (FAILED(compiling->BeginCompile(0))) {
            compiling = nullptr;
        }
    } else {
        own->Drop(points);
        if (other) {
            other->Drop(points);
        }
    }

    const std::size_t count = points.points.size();
    // Lines go through pixel centres, half a pixel in, as the other renderers draw them.
    switch (kind) {
    case PointsKind::Segments:
    case PointsKind::Polyline:
        glLineWidth(points.lineWidth);
        glPushMatrix();
        // The matrix is already scaled, so half a pixel is divided by the scale: at scale 4 it is
        // 0.125, which the matrix makes 0.5 again.
        glTranslatef(0.5f / scale.x, 0.5f / scale.y, 0);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, points.points.data());
        // glDrawArrays reads the points while compiling and the list keeps their values, so it
        // does not depend on the array afterwards.
        glDrawArrays(kind == PointsKind::Segments ? GL_LINES : GL_LINE_STRIP, 0, static_cast<GLsizei>(count));
        glDisableClientState(GL_VERTEX_ARRAY);
        glPopMatrix();
        break;
    case PointsKind::Outline:
        glBegin(GL_LINE_STRIP);
        for (const PointFloat& p : points.points) {
            glVertex2f(p.x + 0.5f / scale.x, p.y + 0.5f / scale.y);
        }
        glEnd();
        break;
    case PointsKind::Fill: {
        CGLPolygon polygon;
        polygon.Tessellate(points);
        break;
    }
    }
    if (compiling) {
        compiling->EndCompile();
        compiling->Call(0, 1);
    }
    glPopMatrix();
}

void LGLRenderer::DrawSegments(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                               const PointFloat& scale, bool keepCached)
{
    DrawPoints(points, color, offset, scale, keepCached, PointsKind::Segments);
}

void LGLRenderer::DrawPolyline(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                               const PointFloat& scale, bool keepCached)
{
    DrawPoints(points, color, offset, scale, keepCached, PointsKind::Polyline);
}

void LGLRenderer::DrawPolygon(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                              const PointFloat& scale, bool keepCached)
{
    DrawPoints(points, color, offset, scale, keepCached, PointsKind::Outline);
}

void LGLRenderer::FillPolygon(PolylineT<float>& points, const ColorT<float>& color, const PointFloat& offset,
                              const PointFloat& scale, bool keepCached)
{
    DrawPoints(points, color, offset, scale, keepCached, PointsKind::Fill);
}

void LGLRenderer::DrawBitmap(const ConstRCPtr<LBitmap>& bitmap, const RectLong& target, std::int32_t resizeType)
{
    if (!bitmap) {
        ThrowFailedResult(
            ExceptionText("Failed Result", {FormatResultCode(E_INVALIDARG)}, "ZEK::LGLRenderer::DrawBitmap"));
    }
    if (!GetCurrentGLContext()) {
        return;
    }
    UseClipScissor();
    SetBlending(true);
    const RectT<std::int32_t>& source = bitmap->GetRegion();
    RCPtr<LGLTexture>& entry = mTextureCache.GetEntry(*bitmap, false);
    if (!entry || !entry->IsLoaded()) {
        entry = RCPtr<LGLTexture>(new LGLTexture());
        entry->LoadFromBitmap(bitmap);
    }
    const RCPtr<LGLTexture> texture = entry;
    // Textures are modulated by the current colour; white leaves the bitmap as it is.
    glColor4f(1, 1, 1, 1);
    const float sx = static_cast<float>(source.x);
    const float sy = static_cast<float>(source.y);
    const float sw = static_cast<float>(source.width);
    const float sh = static_cast<float>(source.height);
    const float tx = static_cast<float>(target.x);
    const float ty = static_cast<float>(target.y);
    const float tw = static_cast<float>(target.width);
    const float th = static_cast<float>(target.height);
    // At equal size stretching, centring and fitting come to the same picture; an unknown
    // resizeType therefore throws just when the sizes differ.
    if (target.width == source.width && target.height == source.height) {
        resizeType = 0;
    }
    switch (resizeType) {
    case 0:
        texture->DrawQuad(sx, sy, sx + sw, sy + sh, tx, ty, tx + tw, ty + th);
        break;
    case 1:
        // A step of 0 would keep the loops below from ending. With a target 100 wide at x 0 and a
        // source 30 wide, tiles start at 0, 30, 60 and 90.
        if (source.width <= 0 || source.height <= 0) {
            break;
        }
        // Counted in whole pixels: far from the origin a float step of one
        // tile no longer moves a float edge, and the loop would not end.
        for (std::int64_t x = target.x; x < std::int64_t{target.x} + target.width; x += source.width) {
            for (std::int64_t y = target.y; y < std::int64_t{target.y} + target.height; y += source.height) {
                const float left = static_cast<float>(x);
                const float top = static_cast<float>(y);
                texture->DrawQuad(sx, sy, sx + sw, sy + sh, left, top, left + sw, top + sh);
            }
        }
        break;
    case 2: {
        // The halving is done in integers, so the image stays on whole pixels: a target of 101 and
        // a source of 50 move it by 25.
        const float left = tx + static_cast<float>((target.width - source.width) / 2);
        const float top = ty + static_cast<float>((target.height - source.height) / 2);
        texture->DrawQuad(sx, sy, sx + sw, sy + sh, left, top, left + sw, top + sh);
        break;
    }
    case 3: {
        if (sw <= 0 || sh <= 0) {
            break;
        }
        // The smaller ratio decides, so the image fits both ways: 50 x 50 into 200 x 100 has
        // ratios 4 and 2, is drawn 100 x 100 and starts 50 in from the left.
        const float rx = tw / sw;
        const float ry = th / sh;
        if (rx < ry) {
            const float h = sh * rx;
            texture->DrawQuad(sx, sy, sx + sw, sy + sh, tx, ty + (th - h) * 0.5f, tx + tw, ty + (th - h) * 0.5f + h);
        } else {
            const float w = sw * ry;
            texture->DrawQuad(sx, sy, sx + sw, sy + sh, tx + (tw - w) * 0.5f, ty, tx + (tw - w) * 0.5f + w, ty + th);
        }
        break;
    }
    default:
        ThrowLogicError(
            ExceptionText("Logic Error", {"Invalid ResizeType passed to DrawBitmap!"}, "ZEK::LGLRenderer::DrawBitmap")
                .c_str());
    }
}

// Copies through memory: the source's framebuffer is read into pixels, loaded as a texture that
// lasts for this call, and drawn as a quad. The source has to be offscreen.
ZEKRESULT LGLRenderer::DrawRenderContext(const ConstRCPtr<LRenderContextInfo>& source, const PointLong& position,
                                         const RectLong& sourceRect)
{
    auto* from = dynamic_cast<LGLRenderContextInfo*>(const_cast<LRenderContextInfo*>(source.Get()));
    LGLRenderContextInfo* current = GetCurrentGLContext();
    if (!from || !from->offscreen) {
        return E_INVALIDARG;
    }
    if (!current) {
        return E_FAIL;
    }
    std::vector<std::uint32_t> pixels;
    std::int32_t w = 0;
    std::int32_t h = 0;
    const bool read = from->ReadPixels(pixels, w, h);
    // Reading may leave the source's framebuffer bound; the current one comes back before the
    // failure is looked at, so later drawing goes to the right target either way.
    current->BindFramebuffer();
    if (!read) {
        return E_FAIL;
    }
    UseClipScissor();
    SetBlending(true);
    // The source's pixels are premultiplied: drawn over what is there as they are.
    TextureImage image;
    image.Set(reinterpret_cast<std::uint8_t*>(pixels.data()), w * 4, 4, w, h, GL_BGRA, GL_UNSIGNED_BYTE);
    LGLTexture texture;
    texture.Load(image, GL_RGBA8, 0);
    glColor4f(1, 1, 1, 1);
    // The colours already carry their alpha: 0.5 at alpha 0.5 has to add 0.5, where GL_SRC_ALPHA
    // would make it 0.25.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const float px = static_cast<float>(position.x);
    const float py = static_cast<float>(position.y);
    const float sx = static_cast<float>(sourceRect.x);
    const float sy = static_cast<float>(sourceRect.y);
    const float sw = static_cast<float>(sourceRect.width);
    const float sh = static_cast<float>(sourceRect.height);
    texture.DrawQuad(sx, sy, sx + sw, sy + sh, px, py, px + sw, py + sh);
    // Back to the blending of SetFixedState, which the other drawing methods count on.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    return S_OK;
}

// Shifts a picture by reading it, moving it in memory and writing it back. The scope makes the GL
// context current for this, so no drawing need be under way.
ZEKRESULT LGLRenderer::ScrollRenderContext(const RCPtr<LRenderContextInfo>& context, const PointLong& offset)
{
    auto* target = dynamic_cast<LGLRenderContextInfo*>(context.Get());
    if (!target || !target->offscreen) {
        return E_INVALIDARG;
    }
    const GL::CurrentScope scope(mContext);
    std::vector<std::uint32_t> pixels;
    std::int32_t w = 0;
    std::int32_t h = 0;
    if (!target->ReadPixels(pixels, w, h)) {
        return E_FAIL;
    }
    // Pixels with no source stay 0, that is transparent: with offset.x 3, column 5 comes from
    // column 2 and columns 0 to 2 are empty.
    std::vector<std::uint32_t> moved(pixels.size(), 0);
    for (std::int32_t y = 0; y < h; ++y) {
        const std::int64_t fromY = static_cast<std::int64_t>(y) - offset.y;
        if (fromY < 0 || fromY >= h) {
            continue;
        }
        for (std::int32_t x = 0; x < w; ++x) {
            const std::int64_t fromX = static_cast<std::int64_t>(x) - offset.x;
            if (fromX >= 0 && fromX < w) {
                moved[static_cast<std::size_t>(y) * w + x] = pixels[static_cast<std::size_t>(fromY) * w + fromX];
            }
        }
    }
    target->BindFramebuffer();
    // Enables and viewport come back with glPopAttrib, so mBlendingOff stays right though
    // SetBlending is passed by. The matrices are not among these bits and are pushed on their own.
    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT);
    // Pixels drawn are textured like any fragment: with texturing on they
    // would be modulated by whatever texture the drawing before left bound.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_SCISSOR_TEST);
    // Zero pixels have to replace the old ones; blending or the alpha test would leave the old
    // picture showing through.
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // With both matrices at identity (-1, -1) is the corner of the framebuffer's first row, where
    // glDrawPixels puts the first row of moved.
    glRasterPos2f(-1, -1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glDrawPixels(w, h, GL_BGRA, GL_UNSIGNED_BYTE, moved.data());
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    GL::DiscardErrors();
    if (LGLRenderContextInfo* current = GetCurrentGLContext()) {
        current->BindFramebuffer();
    }
    return S_OK;
}

bool LGLRenderer::ReadContextPixels(const LRenderContextInfo& context, std::vector<std::uint32_t>& pixels,
                                    std::int32_t& width, std::int32_t& height)
{
    auto* gl = dynamic_cast<LGLRenderContextInfo*>(const_cast<LRenderContextInfo*>(&context));
    if (!gl) {
        return false;
    }
    const GL::CurrentScope scope(mContext);
    const bool read = gl->ReadPixels(pixels, width, height);
    // Bound again whether or not the read succeeded, as a caller may be in the middle of drawing.
    if (LGLRenderContextInfo* current = GetCurrentGLContext()) {
        current->BindFramebuffer();
    }
    return read;
}

} // namespace ZEK
