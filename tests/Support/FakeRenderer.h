// Test renderers: a measurement renderer with fixed metrics, and a renderer
// that keeps the shared state operations of LRenderer, draws nothing and
// records every DrawBitmap, FillRect and DrawText with the render state at
// the call, and every PushClip. Also a scope that installs a measurement
// renderer as the application's, and one that runs a frame.
//
// The fonts are process-wide and measure their height once, through the
// measurement renderer installed at the time: every fake therefore reports
// the same metrics (line height 16, ascent offset -13, descent 3), and a test
// that wants other widths sets them per character or per text, never the
// height.
#pragma once

#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/Renderer/Font.h"
#include "ZEKFramework/Renderer/Renderer.h"
#include "ZEKFramework/Renderer/RendererServices.h"
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace ZEK::Testing {

// Fixed metrics: every character advances `advance` pixels unless
// `advances` names it; a text in `extents` measures as given. Counts its
// MeasureText calls and fails loudly past `measureBudget` of them, so that a
// layout that never ends fails instead of hanging the test program.
struct FakeMetrics {
    static constexpr std::int32_t kLineHeight = 16;
    static constexpr std::int32_t kAscentOffset = -13;
    static constexpr std::int32_t kDescent = 3;

    float advance = 10.0f;
    std::map<char16_t, float> advances;
    std::map<std::u16string, RectFloat> extents;
    // The x of every measured text that is not empty (a renderer may report
    // an overhang there).
    float x = 0.0f;
    std::uint64_t measureBudget = 100000;
    mutable std::uint64_t measureCalls = 0;

    RectFloat Measure(const WString& text) const
    {
        if (++measureCalls > measureBudget) {
            throw std::runtime_error("FakeMetrics: MeasureText called more often than any layout needs");
        }
        const std::u16string key(text.GetString(), static_cast<std::size_t>(text.GetLength()));
        if (const auto found = extents.find(key); found != extents.end()) {
            return found->second;
        }
        if (key.empty()) {
            return {0, 0, 0, 0};
        }
        float width = 0;
        for (char16_t c : key) {
            const auto found = advances.find(c);
            width += found != advances.end() ? found->second : advance;
        }
        return {x, static_cast<float>(kAscentOffset), width, static_cast<float>(kLineHeight)};
    }

    static ZEKRESULT Metrics(std::int32_t& height, std::int32_t& ascentOffset, std::int32_t& descent)
    {
        height = kLineHeight;
        ascentOffset = kAscentOffset;
        descent = kDescent;
        return S_OK;
    }
};

class FakeMeasurementRenderer : public LMeasurementRenderer {
public:
    ZEKRESULT GetFontMetrics(const ConstRCPtr<LFont>&, std::int32_t& height, std::int32_t& ascentOffset,
                             std::int32_t& descent) const override
    {
        return FakeMetrics::Metrics(height, ascentOffset, descent);
    }
    RectFloat MeasureText(const WString& text, const ConstRCPtr<LFont>&) const override
    {
        return metrics.Measure(text);
    }

    FakeMetrics metrics;
};

class FakeRenderContext : public LRenderContextInfo {
public:
    FakeRenderContext(const RectLong& viewport, WindowHandle window, bool offscreen)
        : LRenderContextInfo(viewport, window, offscreen)
    {
    }
    PointLong GetMaxViewportSize() const override { return {4096, 4096}; }
};

// One recorded operation and the render state when it was made.
struct RecordedCall {
    // "DrawBitmap", "FillRect", "DrawText" or "PushClip".
    std::string op;
    // DrawBitmap's target, FillRect's rectangle.
    RectLong rect;
    std::int32_t resizeType = -1;
    ConstRCPtr<LBitmap> bitmap;
    ColorT<float> color;
    bool blend = false;
    std::u16string text;
    ConstRCPtr<LFont> font;
    PointLong position;
    // The state at the call. For PushClip: the origin before the push moves
    // it, and as clip the new clip rectangle in those coordinates (the given
    // clip cut to the bounds and the old clip, snapped to whole pixels).
    PointDouble origin;
    RectDouble clip;
    bool stencilActive = false;
    bool hasStencil = false;
    std::size_t depth = 0;
};

class FakeRenderer : public LRenderer {
public:
    FakeRenderer() = default;

    ZEKRESULT GetFontMetrics(const ConstRCPtr<LFont>&, std::int32_t& height, std::int32_t& ascentOffset,
                             std::int32_t& descent) const override
    {
        return FakeMetrics::Metrics(height, ascentOffset, descent);
    }
    RectFloat MeasureText(const WString& text, const ConstRCPtr<LFont>&) const override
    {
        return metrics.Measure(text);
    }
    std::int32_t GetRendererType() const override { return kRendererPlaceholder; }
    ZEKRESULT InitRenderContextInfo(const RectLong& viewport, WindowHandle window, bool offscreen,
                                    RCPtr<LRenderContextInfo>& context) override
    {
        context = RCPtr<LRenderContextInfo>(new FakeRenderContext(viewport, window, offscreen));
        return S_OK;
    }

    void DrawText(const WString& text, const ConstRCPtr<LFont>& font, const PointLong& position,
                  const ColorT<float>& color) override
    {
        RecordedCall call = Record("DrawText");
        call.text.assign(text.GetString(), static_cast<std::size_t>(text.GetLength()));
        call.font = font;
        call.position = position;
        call.color = color;
        calls.push_back(call);
    }
    void FillRect(const RectLong& rect, const ColorT<float>& color, bool blend) override
    {
        RecordedCall call = Record("FillRect");
        call.rect = rect;
        call.color = color;
        call.blend = blend;
        calls.push_back(call);
    }
    void DrawBitmap(const ConstRCPtr<LBitmap>& bitmap, const RectLong& target, std::int32_t resizeType) override
    {
        RecordedCall call = Record("DrawBitmap");
        call.bitmap = bitmap;
        call.rect = target;
        call.resizeType = resizeType;
        calls.push_back(call);
    }

    // PushClip itself cannot be overridden; it saves the state and then sets
    // the new clip through SetClipRect, which is how a push is told from the
    // clip that PopState restores.
    void SetClipRect(const RectDouble& clip) override
    {
        const std::size_t depth = GetCurrentContext()->savedStates.size();
        if (depth > mObservedDepth) {
            RecordedCall call = Record("PushClip");
            call.clip = clip;
            calls.push_back(call);
        }
        mObservedDepth = depth;
        LRenderer::SetClipRect(clip);
    }
    void Translate(const PointDouble& offset) override
    {
        mObservedDepth = GetCurrentContext()->savedStates.size();
        LRenderer::Translate(offset);
    }

    void FrameRect(const RectLong&, const ColorT<float>&, float) override {}
    void FillAndFrameRect(const RectLong& rect, const ColorT<float>& fill, const ColorT<float>& frame,
                          float penWidth) override
    {
        LRenderer::FillAndFrameRect(rect, fill, frame, penWidth);
    }
    void DrawColorRectList(const ColorRectListT<float>&, const PointDouble&, bool) override {}
    void DrawLine(const PointFloat&, const PointFloat&, const ColorT<float>&, float) override {}
    void DrawSegments(PolylineT<float>&, const ColorT<float>&, const PointFloat&, const PointFloat&, bool) override {}
    void DrawPolyline(PolylineT<float>&, const ColorT<float>&, const PointFloat&, const PointFloat&, bool) override {}
    void DrawPolygon(PolylineT<float>&, const ColorT<float>&, const PointFloat&, const PointFloat&, bool) override {}
    void FillPolygon(PolylineT<float>&, const ColorT<float>&, const PointFloat&, const PointFloat&, bool) override {}
    ZEKRESULT DrawRenderContext(const ConstRCPtr<LRenderContextInfo>&, const PointLong&, const RectLong&) override
    {
        return E_NOTIMPL;
    }
    ZEKRESULT ScrollRenderContext(const RCPtr<LRenderContextInfo>&, const PointLong&) override { return E_NOTIMPL; }

    // The recorded calls of one kind, in order.
    std::vector<RecordedCall> CallsOf(const std::string& op) const
    {
        std::vector<RecordedCall> found;
        for (const RecordedCall& call : calls) {
            if (call.op == op) {
                found.push_back(call);
            }
        }
        return found;
    }

    FakeMetrics metrics;
    std::vector<RecordedCall> calls;

private:
    RecordedCall Record(const char* op) const
    {
        RecordedCall call;
        call.op = op;
        if (const LRenderContextInfo* context = GetCurrentContext()) {
            call.origin = context->state.origin;
            call.clip = context->state.clipRect;
            call.stencilActive = context->state.stencilActive;
            call.hasStencil = static_cast<bool>(context->state.stencil);
            call.depth = context->savedStates.size();
        }
        return call;
    }

    std::size_t mObservedDepth = 0;
};

using MeasurementRendererScope = RendererServices::MeasurementRendererScope;

// A started frame of an offscreen context of the renderer, finished when the
// scope ends.
class FakeFrame {
public:
    explicit FakeFrame(const RCPtr<LRenderer>& renderer, const RectLong& viewport = {0, 0, 1024, 1024})
        : mRenderer(renderer)
    {
        mRenderer->InitRenderContextInfo(viewport, nullptr, true, mContext);
        mRenderer->RenderStart(mContext);
    }
    FakeFrame(const FakeFrame&) = delete;
    FakeFrame& operator=(const FakeFrame&) = delete;
    ~FakeFrame() { mRenderer->RenderFinish(mContext); }

    LRenderContextInfo& Context() const { return *mContext; }

private:
    RCPtr<LRenderer> mRenderer;
    RCPtr<LRenderContextInfo> mContext;
};

// The fake-measured test font: the same object in every test.
inline ConstRCPtr<LFont> TestFont()
{
    return LFont::GetFont(WString(u"Fake Sans"), 10.0f, 0);
}

} // namespace ZEK::Testing
