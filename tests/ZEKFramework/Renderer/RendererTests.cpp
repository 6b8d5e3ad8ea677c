// The renderer's frame protocol, the shared state operations, CAutoClip, the
// factory and the placeholder renderer.
#include "ZEKFramework/Renderer/D3D9Renderer.h"
#include "ZEKFramework/Renderer/Font.h"
#include "ZEKFramework/Renderer/Renderer.h"

#include "Support/DebugCapture.h"
#include "Support/ExceptionTextCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ZEK {
namespace {

using ZEK::Test::ThrownText;

// A renderer that starts contexts as every drawing renderer does and records
// the virtual state hooks in call order; it draws nothing.
class StateRenderer : public LD3D9Renderer {
public:
    // Names LRenderer's version explicitly, so whatever LD3D9Renderer does here is skipped and the
    // context really goes onto the context stack. The state operations act on the current context,
    // so without this the tests below would have no state to look at.
    ZEKRESULT RenderStart(const RCPtr<LRenderContextInfo>& context) override { return LRenderer::RenderStart(context); }
    ZEKRESULT RenderFinish(const RCPtr<LRenderContextInfo>& context) override
    {
        return LRenderer::RenderFinish(context);
    }
    // Records the rectangle as it was passed in, then forwards it so that the context's state
    // still changes. Recording comes first, so a hook called from within LRenderer's version would
    // be listed after this one.
    void SetClipRect(const RectDouble& clip) override
    {
        calls.push_back("SetClipRect");
        clips.push_back(clip);
        LRenderer::SetClipRect(clip);
    }
    void Translate(const PointDouble& offset) override
    {
        calls.push_back("Translate");
        translations.push_back(offset);
        LRenderer::Translate(offset);
    }

    // Holds the names of both hooks in one sequence, which is what the order tests compare.
    // Clearing it leaves clips and translations alone, so those tests read the arguments with
    // back().
    std::vector<std::string> calls;
    std::vector<RectDouble> clips;
    std::vector<PointDouble> translations;
};

// Keeps one 100 x 100 context started for the whole test, so every state operation has a current
// context to act on.
class RendererStateTest : public ::testing::Test {
protected:
    RendererStateTest() : mRenderer(new StateRenderer())
    {
        mRenderer->InitRenderContextInfo({0, 0, 100, 100}, nullptr, true, mContext);
        mRenderer->RenderStart(mContext);
    }
    // RenderFinish throws when the context is not the current one, and an exception leaving a
    // destructor ends the program. A test must therefore finish any further context it starts on
    // this renderer.
    ~RendererStateTest() override { mRenderer->RenderFinish(mContext); }

    // Refers to the live state inside the context and not to a copy, so tests can read it after
    // each operation and also write to it.
    RenderState& State() { return mContext->state; }

    RCPtr<StateRenderer> mRenderer;
    RCPtr<LRenderContextInfo> mContext;
};

// The source path expected in the exception texts. It serves for CAutoClip as well as for
// LRenderer.
constexpr const char* kRendererPath = "ZEKFramework/Renderer/Renderer.cpp";

// Contexts nest like a stack: RenderStart pushes, and RenderFinish accepts only the context on
// top.
TEST(RendererFrames, StartingAndFinishingFollowTheContextStack)
{
    RCPtr<StateRenderer> renderer(new StateRenderer());
    RCPtr<LRenderContextInfo> first;
    RCPtr<LRenderContextInfo> second;
    ASSERT_EQ(renderer->InitRenderContextInfo({0, 0, 10, 10}, nullptr, false, first), S_OK);
    ASSERT_EQ(renderer->InitRenderContextInfo({0, 0, 10, 10}, nullptr, true, second), S_OK);

    EXPECT_TRUE(ZEK::Test::IsExceptionText(ThrownText([&] { renderer->RenderStart(nullptr); }), "Runtime Error",
                                           {"Render context is NULL"}, "ZEK::LRenderer::RenderStart", kRendererPath));
    // The context is initialised but was never started, so the stack is empty and nothing can
    // match it.
    EXPECT_TRUE(ZEK::Test::IsExceptionText(ThrownText([&] { renderer->RenderFinish(first); }), "Runtime Error",
                                           {"RenderFinish context does not match RenderStart context"},
                                           "ZEK::LRenderer::RenderFinish", kRendererPath));

    EXPECT_EQ(renderer->RenderStart(first), S_OK);
    // A context may be on the stack only once; starting it again before it is finished is refused.
    EXPECT_TRUE(ZEK::Test::IsExceptionText(ThrownText([&] { renderer->RenderStart(first); }), "Runtime Error",
                                           {"Render context reentered."}, "ZEK::LRenderer::RenderStart",
                                           kRendererPath));
    EXPECT_EQ(renderer->RenderStart(second), S_OK);
    EXPECT_EQ(renderer->GetCurrentContext(), second.Get());
    // The first context is still started but lies below the second, so finishing it out of order
    // throws.
    EXPECT_THROW(renderer->RenderFinish(first), std::runtime_error);
    ASSERT_EQ(renderer->GetContextStack().size(), 2u) << "a failed finish leaves the stack as it was";

    EXPECT_EQ(renderer->RenderFinish(second), S_OK);
    EXPECT_EQ(renderer->RenderFinish(first), S_OK);
    EXPECT_EQ(renderer->GetCurrentContext(), nullptr);
}

TEST_F(RendererStateTest, AFreshContextHasTheDefaultState)
{
    // The default clip is finite but practically unbounded and centred on the origin:
    // -5000000136282112 + 10000000272564224 gives a right edge of +5000000136282112. The width is
    // 1e16 rounded to single precision, hence the odd digits.
    EXPECT_EQ(State().origin, (PointDouble{0, 0}));
    EXPECT_EQ(State().clipRect,
              (RectDouble{-5000000136282112.0, -5000000136282112.0, 10000000272564224.0, 10000000272564224.0}));
    EXPECT_EQ(State().alpha, 1.0f);
    EXPECT_FALSE(State().stencilActive);
    EXPECT_FALSE(State().stencil);
    EXPECT_TRUE(mContext->savedStates.empty());
}

TEST_F(RendererStateTest, PopStateOnAnEmptyStackChangesNothing)
{
    mRenderer->Translate({4, 5});
    // Drops the record of the Translate above, so that a hook called by PopState itself would
    // show.
    mRenderer->calls.clear();
    mRenderer->PopState();
    EXPECT_TRUE(mRenderer->calls.empty());
    EXPECT_EQ(State().origin, (PointDouble{4, 5}));
}

// The offset is rounded to whole pixels, halves away from zero, before the origin moves.
TEST_F(RendererStateTest, PushTranslationRoundsAndNeedsASavedState)
{
    mRenderer->PushTranslation({2.5, -0.5});
    EXPECT_EQ(State().origin, (PointDouble{0, 0})) << "no saved state: nothing moves";
    EXPECT_TRUE(mContext->savedStates.empty());

    // The clip is set before the state is saved, so the move below has a known rectangle to shift.
    mRenderer->SetClipRect({10, 10, 20, 20});
    mRenderer->PushState();
    mRenderer->PushTranslation({2.5, -0.5});
    // 2.5 rounds to 3 and -0.5 to -1. The clip is stored relative to the origin, so it shifts the
    // other way: 10 - 3 = 7 and 10 + 1 = 11.
    EXPECT_EQ(State().origin, (PointDouble{3, -1}));
    EXPECT_EQ(State().clipRect, (RectDouble{7, 11, 20, 20})) << "the clip stays where it was on the surface";
    // One state comes from PushState and one from PushTranslation, which saves its own and so
    // needs its own PopState.
    EXPECT_EQ(mContext->savedStates.size(), 2u);
}

// The clip is given in the coordinates of the old origin, so it has to be set first. Translate
// then subtracts the move from it; in the opposite order the rectangle would be taken relative to
// the new origin and land in the wrong place.
TEST_F(RendererStateTest, IntersectingPushClipSetsTheClipBeforeMovingTheOrigin)
{
    mRenderer->calls.clear();
    mRenderer->PushClip({0.5, 0.5, 10, 10}, {0, 0, 100, 100}, nullptr, true);

    EXPECT_EQ(mRenderer->calls, (std::vector<std::string>{"SetClipRect", "Translate"}));
    // Clip edges snap down, so 0.5 becomes 0, while the origin rounds halves away from zero, so
    // 0.5 becomes 1. Moving the origin by (1, 1) then turns the clip's corner from (0, 0) into
    // (-1, -1).
    EXPECT_EQ(mRenderer->clips.back(), (RectDouble{0, 0, 10, 10}));
    EXPECT_EQ(State().origin, (PointDouble{1, 1}));
    EXPECT_EQ(State().clipRect, (RectDouble{-1, -1, 10, 10}));
}

TEST_F(RendererStateTest, NonIntersectingPushClipNormalisesANegativeWidthAndKeepsTheClip)
{
    mRenderer->Translate({5, 5});
    // Without intersection the old state does not count: the origin becomes (20, 30) and not (25,
    // 35). The clip is taken relative to that new origin and is not shifted by the move. Its width
    // of -4 from x = 10 becomes a width of 4 from 10 - 4 = 6.
    mRenderer->PushClip({20, 30, 10, 10}, {10, 0, -4, 8}, nullptr, false);
    EXPECT_EQ(State().clipRect, (RectDouble{6, 0, 4, 8}));
    EXPECT_EQ(State().origin, (PointDouble{20, 30})) << "bounds given in surface coordinates";
}

// Translate shifts the clip along with the origin, so the saved clip must be put back last;
// restored first, it would be moved by the step back.
TEST_F(RendererStateTest, PopStateMovesBackBeforeRestoringTheClip)
{
    mRenderer->PushClip({3, 4, 10, 10}, {3, 4, 10, 10}, nullptr, true);
    // Changed directly in the state, without a hook, to show that PopState brings back the plain
    // fields too.
    State().alpha = 0.25f;
    mRenderer->calls.clear();
    mRenderer->PopState();

    EXPECT_EQ(mRenderer->calls, (std::vector<std::string>{"Translate", "SetClipRect"}));
    // The way back is the saved origin minus the current one: 0 - 3 and 0 - 4.
    EXPECT_EQ(mRenderer->translations.back(), (PointDouble{-3, -4}));
    EXPECT_EQ(State().origin, (PointDouble{0, 0}));
    EXPECT_EQ(State().alpha, 1.0f);
    EXPECT_EQ(State().clipRect.width, RenderState().clipRect.width);
}

// The first stencil is installed as the caller's own object. A second one pushed while the first
// is active gives a new object with the size of the inner stencil, so the pointer differs from the
// one passed in.
TEST_F(RendererStateTest, NestedStencilsInstallTheCallersThenANewOne)
{
    const ConstRCPtr<LStencil> outer = LStencil::Create({8, 6});
    const ConstRCPtr<LStencil> inner = LStencil::Create({4, 2});
    mRenderer->PushClip({0, 0, 50, 50}, {0, 0, 50, 50}, outer, true);
    EXPECT_EQ(State().stencil.Get(), outer.Get());
    EXPECT_TRUE(State().stencilActive);

    mRenderer->PushClip({0, 0, 20, 20}, {0, 0, 20, 20}, inner, true);
    ASSERT_TRUE(State().stencil);
    EXPECT_NE(State().stencil.Get(), inner.Get());
    EXPECT_EQ(State().stencil->size, (PointLong{4, 2}));
    EXPECT_EQ(State().stencil->bounds, (RectLong{0, 0, 4, 2}));

    // Each PushClip saved one state, so two pops are needed before the stencil and its flag are
    // gone.
    mRenderer->PopState();
    mRenderer->PopState();
    EXPECT_FALSE(State().stencil);
    EXPECT_FALSE(State().stencilActive);
}

// The constructor pushes according to the flavor, 1 for a clip and 2 for a translation, and the
// destructor pops. The nested scopes therefore undo their changes in reverse order.
TEST_F(RendererStateTest, AutoClipScopesPushAndPop)
{
    {
        CAutoClipParams params;
        params.flavor = 1;
        params.bounds = {10, 20, 30, 40};
        params.clip = {10, 20, 30, 40};
        params.intersect = true;
        CAutoClip clip(mRenderer, params);
        EXPECT_EQ(State().origin, (PointDouble{10, 20}));
        {
            CAutoClipParams translation;
            translation.flavor = 2;
            // 1.5 rounds to 2, so the origin goes from 10 to 12. The translation takes effect
            // because the enclosing clip has already saved a state.
            translation.offset = {1.5, 0};
            CAutoClip moved(mRenderer, translation);
            EXPECT_EQ(State().origin, (PointDouble{12, 20}));
        }
        EXPECT_EQ(State().origin, (PointDouble{10, 20}));
    }
    EXPECT_EQ(State().origin, (PointDouble{0, 0}));
    EXPECT_TRUE(mContext->savedStates.empty());

    CAutoClipParams unknown;
    unknown.flavor = 3;
    EXPECT_TRUE(ZEK::Test::IsExceptionText(ThrownText([&] { CAutoClip clip(mRenderer, unknown); }), "Runtime Error",
                                           {"Unknown PushClip flavor"}, "ZEK::CAutoClip::CAutoClip", kRendererPath));
    // An object whose constructor throws is never destroyed, so no pop would follow. The flavor
    // error must therefore leave no saved state behind.
    EXPECT_TRUE(mContext->savedStates.empty());
}

// SnapToPixel takes the next lower integer, except that a value a hair below an integer counts as
// that integer: 2.9999999999999996 gives 3. RoundHalfAwayFromZero differs from it here only for
// 2.5, which gives 3 instead of 2; -0.5 and -2.5 go to -1 and -3 either way.
TEST(RendererRounding, EdgesSnapDownWithATolerance)
{
    struct Case {
        double value;
        double snapped;
        double rounded;
    };
    const Case cases[] = {
        {2.9999999999999996, 3, 3}, {2.5, 2, 3}, {-0.5, -1, -1}, {-2.0, -2, -2}, {0.0, 0, 0}, {-2.5, -3, -3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SnapToPixel(c.value), c.snapped) << c.value;
        EXPECT_EQ(RoundHalfAwayFromZero(c.value), c.rounded) << c.value;
    }
}

// RenderFrame swallows a domain error: it pops the states left over, finishes the context and
// still returns S_OK.
TEST(RendererFrames, ADomainErrorEndsTheFrameAndIsReportedOnce)
{
    RCPtr<StateRenderer> renderer(new StateRenderer());
    RCPtr<LRenderContextInfo> context;
    renderer->InitRenderContextInfo({0, 0, 10, 10}, nullptr, true, context);
    // Leaves two saved states behind, one from PushState and one from PushClip, so the frame has
    // more than one level to unwind.
    auto failingPaint = [&] {
        renderer->PushState();
        renderer->PushClip({2, 2, 5, 5}, {2, 2, 5, 5}, nullptr, true);
        throw std::domain_error("Domain Error : a part that cannot be drawn");
    };

    // Spans both frames, so a second report of the same error would be captured as well.
    ZEK::Test::StderrCapture capture;
    EXPECT_EQ(renderer->RenderFrame(context, failingPaint), S_OK);
    EXPECT_EQ(renderer->RenderFrame(context, failingPaint), S_OK);
    const std::string reported = capture.Text();

    EXPECT_TRUE(context->savedStates.empty());
    EXPECT_EQ(context->state.origin, (PointDouble{0, 0}));
    EXPECT_EQ(renderer->GetCurrentContext(), nullptr);
    const std::string text = "a part that cannot be drawn";
    // Has to be an ASSERT: if the text were missing, find would return npos, and npos + 1 wraps to
    // 0 in the search below.
    ASSERT_NE(reported.find(text), std::string::npos) << reported;
    EXPECT_EQ(reported.find(text, reported.find(text) + 1), std::string::npos) << "reported once: " << reported;
}

// Any other exception reaches the caller, but only after the states are popped and the context is
// finished. Had the context stayed on the stack, the last RenderFrame would throw because it is
// reentered.
TEST(RendererFrames, OtherErrorsFinishTheFrameAndPassOn)
{
    RCPtr<StateRenderer> renderer(new StateRenderer());
    RCPtr<LRenderContextInfo> context;
    renderer->InitRenderContextInfo({0, 0, 10, 10}, nullptr, true, context);
    EXPECT_THROW(renderer->RenderFrame(context,
                                       [&] {
                                           renderer->PushState();
                                           throw std::runtime_error("broken");
                                       }),
                 std::runtime_error);
    EXPECT_TRUE(context->savedStates.empty());
    EXPECT_EQ(renderer->GetCurrentContext(), nullptr);
    EXPECT_EQ(renderer->RenderFrame(context, [] {}), S_OK) << "the context can start again";
}

// A frame whose drawing started an offscreen context, pushed states on both
// and then failed: the inner context is finished first, so the outer one's
// states can be popped (popping the inner one's never reaches the outer
// depth).
TEST(RendererFrames, AnErrorInsideANestedContextFinishesItBeforeUnwindingTheFrame)
{
    struct Case {
        const char* what;
        std::function<void()> raise;
        // Tells whether RenderFrame should let the exception out; the unwinding checked below is
        // the same either way.
        bool passedOn;
    };
    const Case cases[] = {
        {"domain error", [] { throw std::domain_error("Domain Error : nested"); }, false},
        {"other error", [] { throw std::runtime_error("nested"); }, true},
    };
    for (const Case& c : cases) {
        RCPtr<StateRenderer> renderer(new StateRenderer());
        RCPtr<LRenderContextInfo> outer;
        RCPtr<LRenderContextInfo> inner;
        renderer->InitRenderContextInfo({0, 0, 10, 10}, nullptr, false, outer);
        renderer->InitRenderContextInfo({0, 0, 10, 10}, nullptr, true, inner);
        // PushClip saves a state on the outer context and moves its origin to (2, 3). Once the
        // inner context is started it is the current one, so PushState and Translate act on it and
        // leave the outer state alone.
        const auto draw = [&] {
            renderer->PushClip({2, 3, 5, 5}, {2, 3, 5, 5}, nullptr, true);
            renderer->RenderStart(inner);
            renderer->PushState();
            renderer->Translate({4, 4});
            c.raise();
        };
        ZEK::Test::StderrCapture capture;
        // Only a runtime_error is caught below. std::domain_error derives from std::logic_error,
        // so one that escaped RenderFrame would not be mistaken for the expected error but would
        // fail the test.
        bool thrown = false;
        try {
            EXPECT_EQ(renderer->RenderFrame(outer, draw), S_OK) << c.what;
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        EXPECT_EQ(thrown, c.passedOn) << c.what;
        EXPECT_TRUE(renderer->GetContextStack().empty()) << c.what;
        EXPECT_TRUE(outer->savedStates.empty()) << c.what;
        EXPECT_EQ(outer->state.origin, (PointDouble{0, 0})) << c.what;
        EXPECT_EQ(inner->savedStates.size(), 1u) << c.what << ": the inner context's own states are left alone";
        EXPECT_EQ(renderer->RenderFrame(outer, [] {}), S_OK) << c.what << ": the context can start again";
    }
}

TEST(RendererFactory, UnknownTypesAreADomainError)
{
    for (std::int32_t type : {-1, 3}) {
        EXPECT_TRUE(ZEK::Test::IsExceptionText(ThrownText([&] { LRenderer::Create(type, {0, 0, 10, 10}, nullptr); }),
                                               "Domain Error", {}, "ZEK::LRenderer::Create",
                                               "ZEKFramework/Renderer/RendererFactory.cpp"))
            << type;
    }
}

TEST(RendererFactory, TypeZeroDrawsThroughOpenGLWithFreeTypeText)
{
    const RCPtr<LRenderer> renderer = LRenderer::Create(kRendererOpenGL, {0, 0, 10, 10}, nullptr);
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->GetRendererType(), kRendererOpenGL);
    // Measuring works without a started context. Only a lower bound is checked, because the exact
    // width depends on the font that is found.
    const RectFloat measured = renderer->MeasureText(u"text", LFont::GetFont(WString(u"DejaVu Sans"), 12.0f, 0));
    EXPECT_GT(measured.width, 10.0f);
}

TEST(RendererFactory, TypeOneDrawsThroughTheGraphicsLayer)
{
    const RCPtr<LRenderer> renderer = LRenderer::Create(kRendererGdiplus, {0, 0, 10, 10}, nullptr);
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->GetRendererType(), kRendererGdiplus);
}

TEST(PlaceholderRenderer, DrawsNothingAndStartsNoContext)
{
    const RCPtr<LRenderer> renderer = LRenderer::Create(kRendererPlaceholder, {0, 0, 10, 10}, nullptr);
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->GetRendererType(), kRendererPlaceholder);
    EXPECT_EQ(renderer->MeasureText(u"text", nullptr), (RectFloat{0, 0, 0, 0}));
    // Distinct non-zero values, so that outputs overwritten with zeros would change the sum 7 + 8
    // + 9 = 24 although the call reports S_OK.
    std::int32_t height = 7, ascent = 8, descent = 9;
    EXPECT_EQ(renderer->GetFontMetrics(nullptr, height, ascent, descent), S_OK);
    EXPECT_EQ(height + ascent + descent, 24) << "outputs left untouched";

    RCPtr<LRenderContextInfo> context;
    ASSERT_EQ(renderer->InitRenderContextInfo({0, 0, 10, 10}, nullptr, true, context), S_OK);
    EXPECT_EQ(context->GetMaxViewportSize(), (PointLong{0, 0}));
    // LRenderer's RenderFinish would throw here, since the context is not on the stack; the
    // placeholder accepts it.
    EXPECT_EQ(renderer->RenderFinish(context), S_OK) << "never started";
    // Reports success without making the context current, which is why the state operations have
    // nothing to work on.
    EXPECT_EQ(renderer->RenderStart(context), S_OK);
    EXPECT_EQ(renderer->GetCurrentContext(), nullptr);
    EXPECT_EQ(renderer->DrawRenderContext(context, {0, 0}, {0, 0, 1, 1}), E_NOTIMPL);
    EXPECT_EQ(renderer->ScrollRenderContext(context, {1, 1}), E_NOTIMPL);
}

// The placeholder never has a current context, so the state operations have
// nothing to act on: they do nothing, also inside a frame of its own.
TEST(PlaceholderRenderer, StateOperationsDoNothing)
{
    // Captured by reference in the table's lambdas, so it must outlive their calls in the loop.
    const ConstRCPtr<LStencil> stencil = LStencil::Create({4, 4});
    const struct {
        const char* what;
        std::function<void(LRenderer&)> call;
    } cases[] = {
        {"PushState", [](LRenderer& r) { r.PushState(); }},
        {"PushClip", [&](LRenderer& r) { r.PushClip({1, 1, 5, 5}, {1, 1, 5, 5}, stencil, true); }},
        {"PushClip in surface coordinates",
         [&](LRenderer& r) { r.PushClip({1, 1, 5, 5}, {0, 0, 5, 5}, nullptr, false); }},
        {"PushTranslation", [](LRenderer& r) { r.PushTranslation({2, 2}); }},
        {"PopState", [](LRenderer& r) { r.PopState(); }},
        {"SetViewport", [](LRenderer& r) { EXPECT_EQ(r.SetViewport({0, 0, 5, 5}), S_OK); }},
        {"SetStencil", [&](LRenderer& r) { EXPECT_EQ(r.SetStencil(stencil), S_OK); }},
        {"SetClipRect", [](LRenderer& r) { r.SetClipRect({1, 1, 2, 2}); }},
        {"Translate", [](LRenderer& r) { r.Translate({3, 3}); }},
    };
    const RCPtr<LRenderer> renderer = LRenderer::Create(kRendererPlaceholder, {0, 0, 10, 10}, nullptr);
    RCPtr<LRenderContextInfo> context;
    ASSERT_EQ(renderer->InitRenderContextInfo({0, 0, 10, 10}, nullptr, true, context), S_OK);
    // Each operation runs once outside a frame and once inside one. All cases share the renderer
    // and the context, so a change left behind by one would also show up in the checks of the
    // following ones.
    for (const auto& c : cases) {
        c.call(*renderer);
        EXPECT_EQ(renderer->RenderFrame(context, [&] { c.call(*renderer); }), S_OK) << c.what;
        EXPECT_EQ(renderer->GetCurrentContext(), nullptr) << c.what;
        EXPECT_TRUE(context->savedStates.empty()) << c.what;
        EXPECT_EQ(context->state.origin, (PointDouble{0, 0})) << c.what;
        // SetViewport returns S_OK for its 5 x 5 rectangle, yet the context keeps the 10 x 10 one
        // it was initialised with.
        EXPECT_EQ(context->viewport, (RectLong{0, 0, 10, 10})) << c.what;
        EXPECT_FALSE(context->state.stencil) << c.what;
    }
}

} // namespace
} // namespace ZEK
