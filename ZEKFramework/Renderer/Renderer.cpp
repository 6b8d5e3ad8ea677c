/*
 * Keeps the stack of render contexts being drawn and, per context, the origin, clip and stencil
 * that drawing uses. RenderFrame wraps RenderStart, the caller's drawing and RenderFinish; the
 * last context started is the one that the state operations change. PushClip and PushTranslation
 * save the state before they move the origin and clip, and PopState undoes one such step. Both
 * move the origin by whole pixels. CAutoClip ties one push to one pop for the length of a block.
 */
#include "ZEKFramework/Renderer/Renderer.h"

#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/Utilities/DebugOutput.h"

#include <algorithm>
#include <cmath>

namespace ZEK {

// Adds half a unit away from zero, then lets the cast cut off the fraction: 2.5 becomes 3.0 and
// gives 3, -2.5 becomes -3.0 and gives -3. The value must fit a 64-bit integer, since the cast is
// undefined beyond it.
double RoundHalfAwayFromZero(double value)
{
    return static_cast<double>(static_cast<std::int64_t>(value < 0 ? value - 0.5 : value + 0.5));
}

// Rounds down with a tolerance that grows with the value, so an edge that arithmetic left just
// under a pixel does not fall a whole pixel back: 2.9999999999999996 gives 3, while 2.9 gives 2.
double SnapToPixel(double edge)
{
    constexpr double kEpsilon = 2.220446049250313e-16; // 2^-52
    if (edge >= 0) {
        return static_cast<double>(static_cast<std::int64_t>(edge + edge * kEpsilon));
    }
    // The cast cuts toward zero, so 1 is taken off first: -2.5 becomes -3.5 and gives -3. The
    // tolerance keeps whole numbers in place: -3 ends just above -4 and is cut to -3, where a
    // plain subtraction would give -4.
    return static_cast<double>(static_cast<std::int64_t>(edge - (edge * kEpsilon + 1)));
}

LStencil::LStencil(const PointLong& size_) : size(size_), bounds(0, 0, size_.x, size_.y) {}

ConstRCPtr<LStencil> LStencil::Create(const PointLong& size)
{
    return ConstRCPtr<LStencil>(new LStencil(size));
}

LRenderContextInfo::LRenderContextInfo(const RectLong& viewport_, WindowHandle window, bool offscreen_)
    : hwnd(window), offscreen(offscreen_), viewport(viewport_), hdc(window)
{
}

LRenderer::~LRenderer() = default;

LRenderContextInfo* LRenderer::GetCurrentContext() const
{
    return mContextStack.empty() ? nullptr : mContextStack.back().Get();
}

ZEKRESULT LRenderer::SetViewport(const RectLong& viewport)
{
    if (auto* context = GetCurrentContext()) {
        context->viewport = viewport;
    }
    return S_OK;
}

ZEKRESULT LRenderer::SetStencil(const ConstRCPtr<LStencil>& stencil)
{
    auto* context = GetCurrentContext();
    if (context && context->state.stencil.Get() != stencil.Get()) {
        context->state.stencil = stencil;
    }
    return S_OK;
}

ZEKRESULT LRenderer::RenderStart(const RCPtr<LRenderContextInfo>& context)
{
    if (!context) {
        ThrowRuntimeError(ExceptionText("Runtime Error", {"Render context is NULL"}, "ZEK::LRenderer::RenderStart"));
    }
    // Searches the whole stack, not just its top: a context holds a single state, which a nested
    // second start would share with the frame already running.
    const bool started = std::any_of(mContextStack.begin(), mContextStack.end(),
                                     [&](const RCPtr<LRenderContextInfo>& c) { return c.Get() == context.Get(); });
    if (started) {
        ThrowRuntimeError(ExceptionText("Runtime Error", {"Render context reentered."}, "ZEK::LRenderer::RenderStart"));
    }
    mContextStack.push_back(context);
    return S_OK;
}

ZEKRESULT LRenderer::RenderFinish(const RCPtr<LRenderContextInfo>& context)
{
    if (mContextStack.empty() || mContextStack.back().Get() != context.Get()) {
        ThrowRuntimeError(ExceptionText("Runtime Error", {"RenderFinish context does not match RenderStart context"},
                                        "ZEK::LRenderer::RenderFinish"));
    }
    mContextStack.pop_back();
    return S_OK;
}

ZEKRESULT LRenderer::RenderFrame(const RCPtr<LRenderContextInfo>& context, const std::function<void()>& draw)
{
    const ZEKRESULT started = RenderStart(context);
    // Saved states that exist before the drawing are kept. With a depth of 1 and three entries
    // left afterwards, two are popped.
    const std::size_t depth = context->savedStates.size();
    // Finishes the contexts that the drawing started and left unfinished
    // (the newest first), so that this frame's context is current again; then
    // pops what the drawing left pushed on it, so the next frame starts from
    // the state this one started from, and finishes the frame.
    auto finish = [&] {
        // The drawing may have finished this context itself. Without this check the loop would
        // then finish the outer contexts too and read the back of an empty stack.
        const bool onStack = std::any_of(mContextStack.begin(), mContextStack.end(),
                                         [&](const RCPtr<LRenderContextInfo>& c) { return c.Get() == context.Get(); });
        while (onStack && mContextStack.back().Get() != context.Get()) {
            // Passes a copy of the pointer: RenderFinish takes a reference and pops the very
            // element it would otherwise refer to.
            RenderFinish(RCPtr<LRenderContextInfo>(mContextStack.back()));
        }
        while (GetCurrentContext() == context.Get() && context->savedStates.size() > depth) {
            PopState();
        }
        return RenderFinish(context);
    };
    try {
        draw();
    } catch (const std::domain_error& error) {
        if (mReportedPaintErrors.insert(error.what()).second) {
            DebugOutput::Narrow() << "Drawing stopped: " << error.what() << std::endl;
        }
    } catch (...) {
        finish();
        throw;
    }
    const ZEKRESULT finished = finish();
    return FAILED(started) ? started : finished;
}

void LRenderer::FillAndFrameRect(const RectLong& rect, const ColorT<float>& fill, const ColorT<float>& frame,
                                 float penWidth)
{
    if (fill.a > 0) {
        FillRect(rect, fill, true);
    }
    if (frame.a > 0) {
        FrameRect(rect, frame, penWidth);
    }
}

void LRenderer::PushState()
{
    if (auto* context = GetCurrentContext()) {
        context->savedStates.push_back(context->state);
    }
}

void LRenderer::PopState()
{
    auto* context = GetCurrentContext();
    if (!context || context->savedStates.empty()) {
        return;
    }
    const RenderState saved = context->savedStates.back();
    context->savedStates.pop_back();
    // Translate adds to the origin, so it gets the difference: from 15 back to 10 is -5. The saved
    // clip belongs to the restored origin.
    Translate({saved.origin.x - context->state.origin.x, saved.origin.y - context->state.origin.y});
    context->state.alpha = saved.alpha;
    SetClipRect(saved.clipRect);
    SetStencil(saved.stencil);
    context->state.stencilActive = saved.stencilActive;
}

void LRenderer::PushTranslation(const PointDouble& offset)
{
    auto* context = GetCurrentContext();
    // Does nothing unless a state is already saved. PopState also returns on an empty stack, so a
    // CAutoClip around such a call stays balanced.
    if (!context || context->savedStates.empty()) {
        return;
    }
    PushState();
    const PointDouble t{RoundHalfAwayFromZero(offset.x), RoundHalfAwayFromZero(offset.y)};
    Translate(t);
    // Shifts the clip against the origin so that it covers the same surface pixels: an offset of
    // 2.5 rounds to 3, the origin goes from 10 to 13 and a clip at 0 goes to -3, still surface
    // pixel 10.
    context->state.clipRect.x -= t.x;
    context->state.clipRect.y -= t.y;
}

namespace {

// The edges of the overlap of a and b; the width or height is negative where
// they do not meet.
RectDouble Intersect(const RectDouble& a, const RectDouble& b)
{
    const double right = std::min(a.x + a.width, b.x + b.width);
    const double bottom = std::min(a.y + a.height, b.y + b.height);
    const double left = std::max(a.x, b.x);
    const double top = std::max(a.y, b.y);
    return {left, top, right - left, bottom - top};
}

} // namespace

void LRenderer::PushClip(const RectDouble& bounds, const RectDouble& clip, const ConstRCPtr<LStencil>& stencil,
                         bool intersect)
{
    auto* context = GetCurrentContext();
    if (!context) {
        return;
    }
    PointDouble o{bounds.x, bounds.y};
    // With intersect, bounds is relative to the current origin. Without it, bounds is a surface
    // position: at origin 10, a bounds x of 50 gives an offset of 40 and a new origin of 50.
    if (!intersect) {
        o.x -= context->state.origin.x;
        o.y -= context->state.origin.y;
    }
    const PointDouble t{RoundHalfAwayFromZero(o.x), RoundHalfAwayFromZero(o.y)};
    PushState();

    RectDouble r = clip;
    if (intersect) {
        r = Intersect(Intersect(r, bounds), context->state.clipRect);
    }
    if (r.width < 0) {
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
    }
    // Snaps the edges and derives the size from them, so neighbouring clips share an edge without
    // gap or overlap: x 0.6 with width 1.6 runs from 0 to 2.
    const double left = SnapToPixel(r.x);
    const double top = SnapToPixel(r.y);
    const double right = SnapToPixel(r.x + r.width);
    const double bottom = SnapToPixel(r.y + r.height);
    SetClipRect({left, top, right - left, bottom - top});
    Translate(t);
    // The intersected clip was computed before the origin moved and must follow it. Without
    // intersect, the caller's clip already counts from the new origin and stays as it is.
    if (intersect) {
        context->state.clipRect.x -= t.x;
        context->state.clipRect.y -= t.y;
    }

    if (!stencil) {
        return;
    }
    // Inside an active stencil, a new LStencil with the caller's size is set in place of the
    // caller's object. PopState brings back the outer one.
    if (context->state.stencilActive) {
        SetStencil(LStencil::Create(stencil->size));
    } else {
        SetStencil(stencil);
        context->state.stencilActive = true;
    }
}

void LRenderer::SetClipRect(const RectDouble& clip)
{
    if (auto* context = GetCurrentContext()) {
        context->state.clipRect = clip;
    }
}

void LRenderer::Translate(const PointDouble& offset)
{
    if (auto* context = GetCurrentContext()) {
        context->state.origin.x += offset.x;
        context->state.origin.y += offset.y;
    }
}

// An unknown flavor throws before anything is pushed, and the destructor does not run for an
// object whose constructor threw, so no state is popped.
CAutoClip::CAutoClip(const RCPtr<LRenderer>& renderer, const CAutoClipParams& params) : mRenderer(renderer)
{
    switch (params.flavor) {
    case 0:
        mRenderer->PushState();
        break;
    case 1:
        mRenderer->PushClip(params.bounds, params.clip, params.stencil, params.intersect);
        break;
    case 2:
        mRenderer->PushTranslation(params.offset);
        break;
    default:
        ThrowRuntimeError(ExceptionText("Runtime Error", {"Unknown PushClip flavor"}, "ZEK::CAutoClip::CAutoClip"));
    }
}

// Pops from whichever context is current at this moment, so the scope must end while the context
// it began in is current.
CAutoClip::~CAutoClip()
{
    mRenderer->PopState();
}

} // namespace ZEK
