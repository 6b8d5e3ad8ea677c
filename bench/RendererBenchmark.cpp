// Repainting a window frame through the Cairo renderer: the updater's window
// look (L.window) at 800 x 630 with 30 labels (L.label looks with their text)
// drawn as the controls will draw them, each in a clip of its own, into a
// window context whose finished frame is copied to an in-memory window.
//
// BM_FullRepaint repaints the whole window. Measured in the same run beside
// the same primitives drawn with bare Cairo and Pango calls, in the frame's
// order: its colour fills, the images it draws, already rendered at their
// target sizes (as the renderer's cache holds them after the first frame),
// painted in their clips, the 30 label texts laid out and shown, and the
// frame copied to the window. "ratio_vs_bare" is the renderer's time over the
// bare drawing's (aim: 1.25 or below).
//
// BM_SmallRepaint repaints one 100 x 30 rectangle of the same frame, as when
// one control changes: only what meets it is drawn and only it is copied.
// "ratio_vs_full" is its time over the full repaint's (aim: 0.1 or below).
//
// BM_OpenGLFullRepaint repaints the same whole frame through the OpenGL
// renderer (Mesa's llvmpipe, headless), its glyph atlases and display lists
// warm, the frame read back and copied to the window, beside the Cairo
// renderer's repaint in the same iterations. "ratio_vs_cairo" is its time
// over the Cairo renderer's (aim: 1.5 or below). llvmpipe rasterises on the
// drawing thread here (LP_NUM_THREADS=0 unless the environment says
// otherwise), as Cairo does: a frame this small costs more to hand to
// rasteriser threads than it gains from them, and Mesa 22 starts one thread
// per online core whatever taskset allows, so on two cores of a busy machine
// its threads only wait for each other. BM_OpenGLSmallRepaint repaints the
// one control's rectangle through it: only the pixels around it are read
// back ("ratio_vs_full" over its full repaint).
#include "Platform/Graphics/Surface.h"
#include "Platform/Graphics/WindowTarget.h"
#include "Tools/RenderLook/LookPicture.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/Look/Look.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/Renderer/Font.h"
#include "ZEKFramework/Renderer/Gdi/GDIRenderer.h"
#include "ZEKFramework/Renderer/RendererServices.h"
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace ZEK;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kWidth = 800;
constexpr std::int32_t kHeight = 630;
constexpr int kLabels = 30;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// A window that keeps what frames copy to it.
class MemoryWindow : public Platform::Gdi::WindowTarget {
public:
    MemoryWindow() : mPixels(static_cast<std::size_t>(kWidth) * kHeight) {}
    std::int32_t GetDpiX() const override { return 96; }
    void CopyFromFrame(const std::uint8_t* pixels, std::int32_t stride, std::int32_t, std::int32_t, std::int32_t x,
                       std::int32_t y, std::int32_t width, std::int32_t height) override
    {
        for (std::int32_t row = y; row < y + height; ++row) {
            std::memcpy(&mPixels[static_cast<std::size_t>(row) * kWidth + x],
                        pixels + static_cast<std::ptrdiff_t>(row) * stride + x * 4,
                        static_cast<std::size_t>(width) * 4);
        }
    }
    std::uint32_t* Row(std::int32_t y) { return &mPixels[static_cast<std::size_t>(y) * kWidth]; }

private:
    std::vector<std::uint32_t> mPixels;
};

// What the renderer was asked to draw, in surface coordinates, for the bare
// replay.
struct DrawnBitmap {
    ConstRCPtr<LBitmap> bitmap;
    RectLong target;
    std::int32_t resizeType;
    RectDouble clip;
};
struct DrawnText {
    std::string text;
    ConstRCPtr<LFont> font;
    PointLong position;
    ColorT<float> color;
    RectDouble clip;
};
// A blended fill is clipped and placed by the drawing state; a plain one
// sets the surface's pixels where it says.
struct DrawnFill {
    RectLong rect;
    ColorT<float> color;
    bool blend;
    RectDouble clip;
};
// One primitive of the frame, in drawing order: an index into the list of
// its kind.
struct DrawnStep {
    enum class Kind { kFill, kBitmap, kText } kind;
    std::size_t index;
};

class RecordingRenderer : public LGDIRenderer {
public:
    void DrawBitmap(const ConstRCPtr<LBitmap>& bitmap, const RectLong& target, std::int32_t resizeType) override
    {
        if (recording) {
            const RenderState& state = GetCurrentContext()->state;
            steps.push_back({DrawnStep::Kind::kBitmap, bitmaps.size()});
            bitmaps.push_back({bitmap,
                               {static_cast<std::int32_t>(target.x + state.origin.x),
                                static_cast<std::int32_t>(target.y + state.origin.y), target.width, target.height},
                               resizeType,
                               SurfaceClip()});
        }
        LGDIRenderer::DrawBitmap(bitmap, target, resizeType);
    }
    void DrawText(const WString& text, const ConstRCPtr<LFont>& font, const PointLong& position,
                  const ColorT<float>& color) override
    {
        if (recording) {
            const RenderState& state = GetCurrentContext()->state;
            steps.push_back({DrawnStep::Kind::kText, texts.size()});
            texts.push_back({ToUtf8(text),
                             font,
                             {static_cast<std::int32_t>(position.x + state.origin.x),
                              static_cast<std::int32_t>(position.y + state.origin.y)},
                             color,
                             SurfaceClip()});
        }
        LGDIRenderer::DrawText(text, font, position, color);
    }
    void FillRect(const RectLong& rect, const ColorT<float>& color, bool blend) override
    {
        if (recording) {
            const RenderState& state = GetCurrentContext()->state;
            steps.push_back({DrawnStep::Kind::kFill, fills.size()});
            const RectLong placed =
                blend ? RectLong{static_cast<std::int32_t>(rect.x + state.origin.x),
                                 static_cast<std::int32_t>(rect.y + state.origin.y), rect.width, rect.height}
                      : rect;
            fills.push_back({placed, color, blend, SurfaceClip()});
        }
        LGDIRenderer::FillRect(rect, color, blend);
    }

    bool recording = false;
    std::vector<DrawnBitmap> bitmaps;
    std::vector<DrawnText> texts;
    std::vector<DrawnFill> fills;
    std::vector<DrawnStep> steps;

private:
    RectDouble SurfaceClip() const
    {
        const RenderState& state = GetCurrentContext()->state;
        return {state.clipRect.x + state.origin.x, state.clipRect.y + state.origin.y, state.clipRect.width,
                state.clipRect.height};
    }
};

struct Label {
    RCPtr<LLook> look;
    RectLong rect;
};

// The window and its labels, drawn as controls draw: each label in a clip of
// its own, skipped when it does not meet the repainted rectangle.
class Scene {
public:
    // Draws through the Cairo renderer that records what it draws, or through
    // the renderer of the type given.
    explicit Scene(std::optional<std::int32_t> type = std::nullopt)
    {
        mFactory = RCPtr<LControlFactory>(new LControlFactory(WString(u"Updater")));
        if (FAILED(mFactory->LoadApplication(WString(u"::"), 9))) {
            return;
        }
        const auto application = mFactory->GetApplicationDescriptor();
        const Tools::FoundLook window = Tools::FindLook(application, WString(u"L.window"));
        const Tools::FoundLook label = Tools::FindLook(application, WString(u"L.label"));
        if (!window.descriptor || !label.descriptor) {
            return;
        }
        if (type) {
            drawer = LRenderer::Create(*type, {0, 0, kWidth, kHeight}, &windowTarget);
        } else {
            renderer = RCPtr<RecordingRenderer>(new RecordingRenderer());
            drawer = renderer;
        }
        mMeasuring.emplace(drawer);
        drawer->InitRenderContextInfo({0, 0, kWidth, kHeight}, &windowTarget, false, context);
        font = LFont::GetFont(WString(u"Arial"), 12.0f, 0);
        mWindow = LLook::Create(window.descriptor, window.wrap);
        mWindow->SetSize(kWidth, kHeight);
        for (int i = 0; i < kLabels; ++i) {
            Label entry{LLook::Create(label.descriptor, label.wrap), {40 + (i % 3) * 250, 60 + (i / 3) * 55, 220, 30}};
            entry.look->SetSize(entry.rect.width, entry.rect.height);
            entry.look->SetFont(font);
            entry.look->SetText(FromUtf8("Firmware label number " + std::to_string(i + 1)));
            mLabels.push_back(entry);
        }
        ready = true;
    }
    void Paint(const RectLong& invalid)
    {
        context->invalidRegion.Clear();
        context->invalidRegion.AddRect({invalid.x, invalid.y, invalid.x + invalid.width, invalid.y + invalid.height});
        const RectList& region = context->invalidRegion;
        drawer->RenderFrame(context, [&] {
            mWindow->DrawClient(drawer, region);
            mWindow->DrawNonClient(drawer, region);
            mWindow->DrawLabelText(drawer, region, {0, 0});
            for (const Label& label : mLabels) {
                const RectLong& r = label.rect;
                if (r.x >= invalid.x + invalid.width || invalid.x >= r.x + r.width ||
                    r.y >= invalid.y + invalid.height || invalid.y >= r.y + r.height) {
                    continue;
                }
                const RectDouble bounds{static_cast<double>(r.x), static_cast<double>(r.y),
                                        static_cast<double>(r.width), static_cast<double>(r.height)};
                CAutoClip clip(drawer, {1, bounds, bounds, nullptr, true, {}});
                label.look->DrawClient(drawer, region);
                label.look->DrawNonClient(drawer, region);
                label.look->DrawLabelText(drawer, region, {0, 0});
            }
        });
    }

    bool ready = false;
    MemoryWindow windowTarget;
    RCPtr<LRenderer> drawer;
    // The recording Cairo renderer; null for a scene of another renderer.
    RCPtr<RecordingRenderer> renderer;
    RCPtr<LRenderContextInfo> context;
    ConstRCPtr<LFont> font;

private:
    std::optional<RendererServices::MeasurementRendererScope> mMeasuring;
    RCPtr<LControlFactory> mFactory;
    RCPtr<LLook> mWindow;
    std::vector<Label> mLabels;
};

// The recorded frame drawn with bare Cairo and Pango calls.
class BareFrame {
public:
    explicit BareFrame(const RecordingRenderer& recorded)
    {
        mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        mCairo = cairo_create(mSurface);
        for (const DrawnBitmap& drawn : recorded.bitmaps) {
            mImages.push_back({Render(drawn), drawn});
        }
        mLayout = pango_cairo_create_layout(mCairo);
        mTexts = recorded.texts;
        mFills = recorded.fills;
        mSteps = recorded.steps;
        if (!recorded.texts.empty()) {
            const ConstRCPtr<LFont>& font = recorded.texts.front().font;
            PangoFontDescription* description = pango_font_description_new();
            pango_font_description_set_family(description, "Liberation Sans");
            pango_font_description_set_absolute_size(description, font->GetSize() * 96.0 / 72.0 * PANGO_SCALE);
            pango_layout_set_font_description(mLayout, description);
            pango_font_description_free(description);
        }
    }
    ~BareFrame()
    {
        for (auto& image : mImages) {
            cairo_surface_destroy(image.first);
        }
        g_object_unref(mLayout);
        cairo_destroy(mCairo);
        cairo_surface_destroy(mSurface);
    }

    void Draw(MemoryWindow& window)
    {
        for (const DrawnStep& step : mSteps) {
            switch (step.kind) {
            case DrawnStep::Kind::kFill:
                DrawFill(mFills[step.index]);
                break;
            case DrawnStep::Kind::kBitmap:
                DrawImage(mImages[step.index]);
                break;
            case DrawnStep::Kind::kText:
                DrawText(mTexts[step.index]);
                break;
            }
        }
        cairo_surface_flush(mSurface);
        const std::uint8_t* pixels = cairo_image_surface_get_data(mSurface);
        window.CopyFromFrame(pixels, cairo_image_surface_get_stride(mSurface), kWidth, kHeight, 0, 0, kWidth, kHeight);
    }

private:
    void DrawFill(const DrawnFill& fill)
    {
        cairo_save(mCairo);
        if (fill.blend) {
            cairo_rectangle(mCairo, fill.clip.x, fill.clip.y, fill.clip.width, fill.clip.height);
            cairo_clip(mCairo);
        } else {
            cairo_set_operator(mCairo, CAIRO_OPERATOR_SOURCE);
        }
        cairo_set_source_rgba(mCairo, fill.color.r, fill.color.g, fill.color.b, fill.color.a);
        cairo_rectangle(mCairo, fill.rect.x, fill.rect.y, fill.rect.width, fill.rect.height);
        cairo_fill(mCairo);
        cairo_restore(mCairo);
    }
    void DrawImage(const std::pair<cairo_surface_t*, DrawnBitmap>& image)
    {
        const DrawnBitmap& drawn = image.second;
        cairo_save(mCairo);
        cairo_rectangle(mCairo, drawn.clip.x, drawn.clip.y, drawn.clip.width, drawn.clip.height);
        cairo_clip(mCairo);
        cairo_set_source_surface(mCairo, image.first, drawn.target.x, drawn.target.y);
        cairo_paint(mCairo);
        cairo_restore(mCairo);
    }
    void DrawText(const DrawnText& text)
    {
        cairo_save(mCairo);
        cairo_rectangle(mCairo, text.clip.x, text.clip.y, text.clip.width, text.clip.height);
        cairo_clip(mCairo);
        cairo_set_source_rgba(mCairo, text.color.r, text.color.g, text.color.b, text.color.a);
        pango_layout_set_text(mLayout, text.text.c_str(), -1);
        cairo_move_to(mCairo, text.position.x, text.position.y - 1);
        pango_cairo_show_layout(mCairo, mLayout);
        cairo_restore(mCairo);
    }

    // The image at its target size, as the renderer's cache holds it.
    static cairo_surface_t* Render(const DrawnBitmap& drawn)
    {
        const std::int32_t width = drawn.target.width > 0 ? drawn.target.width : 1;
        const std::int32_t height = drawn.target.height > 0 ? drawn.target.height : 1;
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        std::int32_t sw = 0;
        std::int32_t sh = 0;
        drawn.bitmap->GetSize(sw, sh);
        const std::unique_ptr<Platform::Gdi::Surface> source = Platform::Gdi::Surface::FromBitmap(
            *drawn.bitmap->GetGdiplusBitmap(), {drawn.bitmap->GetRegion().x, drawn.bitmap->GetRegion().y, sw, sh});
        if (source && sw > 0 && sh > 0) {
            cairo_t* cairo = cairo_create(target);
            cairo_scale(cairo, static_cast<double>(width) / sw, static_cast<double>(height) / sh);
            cairo_set_source_surface(cairo, source->GetCairoSurface(), 0, 0);
            cairo_paint(cairo);
            cairo_destroy(cairo);
        }
        return target;
    }

    cairo_surface_t* mSurface = nullptr;
    cairo_t* mCairo = nullptr;
    PangoLayout* mLayout = nullptr;
    std::vector<std::pair<cairo_surface_t*, DrawnBitmap>> mImages;
    std::vector<DrawnText> mTexts;
    std::vector<DrawnFill> mFills;
    std::vector<DrawnStep> mSteps;
};

double gFullRepaintSeconds = 0;
double gOpenGLFullRepaintSeconds = 0;

void BM_FullRepaint(benchmark::State& state)
{
    Scene scene;
    if (!scene.ready) {
        state.SkipWithError("the built-in description has no L.window and L.label looks");
        return;
    }
    const RectLong whole{0, 0, kWidth, kHeight};
    scene.Paint(whole); // fills the renderer's caches, as the first frame does
    scene.renderer->recording = true;
    scene.Paint(whole);
    scene.renderer->recording = false;
    BareFrame bare(*scene.renderer);
    bare.Draw(scene.windowTarget);

    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        scene.Paint(whole);
        const auto middle = Clock::now();
        bare.Draw(scene.windowTarget);
        const auto end = Clock::now();
        ours += Seconds(start, middle);
        baseline += Seconds(middle, end);
        state.SetIterationTime(Seconds(start, middle));
    }
    gFullRepaintSeconds = ours / static_cast<double>(state.iterations());
    state.counters["bitmaps"] = static_cast<double>(scene.renderer->bitmaps.size());
    state.counters["texts"] = static_cast<double>(scene.renderer->texts.size());
    state.counters["fills"] = static_cast<double>(scene.renderer->fills.size());
    state.counters["bare_us"] = baseline / static_cast<double>(state.iterations()) * 1e6;
    state.counters["ratio_vs_bare"] = ours / baseline;
}
BENCHMARK(BM_FullRepaint)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Repaints one control's rectangle of the scene's frame, a label's with the
// window behind it; "ratio_vs_full" is its time over the full repaint's.
void RepaintOneControl(benchmark::State& state, Scene& scene, double fullRepaintSeconds)
{
    scene.Paint({0, 0, kWidth, kHeight});
    const RectLong control{290, 115, 100, 30};
    double ours = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        scene.Paint(control);
        const double seconds = Seconds(start, Clock::now());
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["ratio_vs_full"] = ours / static_cast<double>(state.iterations()) / fullRepaintSeconds;
}

void BM_SmallRepaint(benchmark::State& state)
{
    Scene scene;
    if (!scene.ready || gFullRepaintSeconds <= 0) {
        state.SkipWithError("runs after BM_FullRepaint");
        return;
    }
    RepaintOneControl(state, scene, gFullRepaintSeconds);
}
BENCHMARK(BM_SmallRepaint)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_OpenGLFullRepaint(benchmark::State& state)
{
    // Read when the driver starts, before the first GL context.
    setenv("LP_NUM_THREADS", "0", 0);
    Scene cairo;
    Scene opengl(kRendererOpenGL);
    if (!cairo.ready || !opengl.ready) {
        state.SkipWithError("the built-in description has no L.window and L.label looks");
        return;
    }
    const RectLong whole{0, 0, kWidth, kHeight};
    // Warms the caches: bitmaps, glyph atlases, display lists.
    for (int i = 0; i < 2; ++i) {
        cairo.Paint(whole);
        opengl.Paint(whole);
    }
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        opengl.Paint(whole);
        const auto middle = Clock::now();
        cairo.Paint(whole);
        const auto end = Clock::now();
        ours += Seconds(start, middle);
        baseline += Seconds(middle, end);
        state.SetIterationTime(Seconds(start, middle));
    }
    gOpenGLFullRepaintSeconds = ours / static_cast<double>(state.iterations());
    state.counters["cairo_us"] = baseline / static_cast<double>(state.iterations()) * 1e6;
    state.counters["ratio_vs_cairo"] = ours / baseline;
}
BENCHMARK(BM_OpenGLFullRepaint)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_OpenGLSmallRepaint(benchmark::State& state)
{
    Scene scene(kRendererOpenGL);
    if (!scene.ready || gOpenGLFullRepaintSeconds <= 0) {
        state.SkipWithError("runs after BM_OpenGLFullRepaint");
        return;
    }
    RepaintOneControl(state, scene, gOpenGLFullRepaintSeconds);
}
BENCHMARK(BM_OpenGLSmallRepaint)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
