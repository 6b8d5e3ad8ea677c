#include "ZEKFramework/Renderer/Gdi/GDIFontCache.h"

#include "Platform/Graphics/Text.h"
#include "Support/TextTestSurface.h"
#include "ZEKFramework/Renderer/Font.h"
#include "ZEKFramework/Renderer/Gdi/GDIFontMetrics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace ZEK {
namespace {

using Test::TextTestSurface;

bool LiberationSansInstalled()
{
    const std::vector<std::string> names = Platform::Gdi::GetInstalledFontFullNames();
    return std::find(names.begin(), names.end(), "Liberation Sans") != names.end();
}

#define REQUIRE_LIBERATION_SANS()                                                                                      \
    if (!LiberationSansInstalled()) {                                                                                  \
        GTEST_SKIP() << "Liberation Sans is not installed (scripts/setup.sh installs fonts-liberation2)";              \
    }

ConstRCPtr<LFont> Arial(float size, std::int32_t style = 0)
{
    return LFont::GetFont(WString(u"Arial"), size, style);
}

bool SamePixels(const TextTestSurface& a, const TextTestSurface& b)
{
    for (int y = 0; y < a.GetHeight(); ++y) {
        for (int x = 0; x < a.GetWidth(); ++x) {
            if (a.Pixel(x, y) != b.Pixel(x, y)) {
                return false;
            }
        }
    }
    return true;
}

TEST(GDIFontMetricsTest, LineMetricsFromDesignMetrics)
{
    struct Case {
        std::uint16_t em;
        std::uint16_t ascent;
        std::uint16_t descent;
        float size;
        float lineSpacing72;
        GdiFontMetrics::LineMetrics expected;
    };
    const Case cases[] = {
        // The Arial example: 1854 x 96 x -12 / (2048 x 72) = -14.48; 434 x 96 x
        // 12 / 147456 = 3.39; line spacing 2355 at 12 pixels, 18.40 at 96 DPI.
        {2048, 1854, 434, 12.0f, 2355.0f * 12.0f / 2048.0f, {19, -15, 4}},
        // Whole values stay: ascent 12, descent 4, height 20.
        {2048, 1536, 512, 12.0f, 15.0f, {20, -12, 4}},
        // A fraction of 0.001 or less is dropped, more goes up.
        {1000, 1000, 1000, 0.75f * 1.0008f, 0.75f * 1.0008f, {1, -1, 1}},
        {1000, 1000, 1000, 0.75f * 1.002f, 0.75f * 1.002f, {2, -2, 2}},
        // No em height: no metrics.
        {0, 1854, 434, 12.0f, 14.0f, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const GdiFontMetrics::LineMetrics m =
            GdiFontMetrics::ComputeLineMetrics(c.em, c.ascent, c.descent, c.size, c.lineSpacing72);
        EXPECT_EQ(m.height, c.expected.height) << c.em << " " << c.size;
        EXPECT_EQ(m.ascentOffset, c.expected.ascentOffset) << c.em << " " << c.size;
        EXPECT_EQ(m.descent, c.expected.descent) << c.em << " " << c.size;
    }
}

TEST(GDIFontMetricsTest, MeasuredWidthRoundsUpAndAddsThree)
{
    struct Case {
        float width;
        std::int32_t dpi;
        std::int32_t expected;
    };
    const Case cases[] = {
        {10.2f, 96, 14},
        {10.0f, 96, 13},
        // Measured on a 192 DPI screen: 20.4 there is 10.2 at 96.
        {20.4f, 192, 14},
        {0.0f, 96, 0},
        // Too little to reach a whole pixel: no margin either.
        {0.00005f, 96, 0},
        {10.2f, 0, 14},
        {std::numeric_limits<float>::quiet_NaN(), 96, 0},
        {1e30f, 96, std::numeric_limits<std::int32_t>::max()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GdiFontMetrics::MeasuredTextWidth(c.width, c.dpi), c.expected) << c.width << " at " << c.dpi;
    }
    EXPECT_EQ(GdiFontMetrics::Round(-2.5f), -3);
    EXPECT_EQ(GdiFontMetrics::Round(2.5f), 3);
    EXPECT_EQ(GdiFontMetrics::Round(-1e20f), std::numeric_limits<std::int32_t>::min());
}

TEST(GDIFontCacheTest, ArialTwelveHasTheMetricsOfItsFace)
{
    REQUIRE_LIBERATION_SANS();
    LGDIFontCache cache;
    // Liberation Sans: em 2048, cell ascent 1854, cell descent 434, line
    // spacing 2355.
    const LGDIFontEntry& entry = cache.GetGdiplusFont(Arial(12.0f), LGDIFontCache::kUnitPixel, 1.0f);
    ASSERT_TRUE(entry.fontFamily && entry.font);
    EXPECT_EQ(entry.fontFamily->GetName(), "Liberation Sans");
    EXPECT_EQ(entry.height, 19);
    EXPECT_EQ(entry.ascentOffset, -15);
    EXPECT_EQ(entry.descent, 4);

    std::int32_t height = 0;
    std::int32_t ascentOffset = 0;
    std::int32_t descent = 0;
    EXPECT_EQ(cache.GetFontMetrics(Arial(12.0f), height, ascentOffset, descent), S_OK);
    EXPECT_EQ(height, 19);
    EXPECT_EQ(ascentOffset, -15);
    EXPECT_EQ(descent, 4);
    EXPECT_EQ(cache.GetCount(), 1u);

    // The point-unit entry of the same font has the same metrics: the
    // formulas take either size as points.
    const LGDIFontEntry& points = cache.GetGdiplusFont(Arial(12.0f), LGDIFontCache::kUnitPoint, 1.0f);
    EXPECT_EQ(points.height, 19);
    EXPECT_EQ(points.ascentOffset, -15);
    EXPECT_EQ(points.descent, 4);
    EXPECT_EQ(cache.GetCount(), 2u);
}

TEST(GDIFontCacheTest, EntriesAreMadeOnceAndKeptInOrder)
{
    LGDIFontCache cache;
    const ConstRCPtr<LFont> dejaVu = LFont::GetFont(WString(u"DejaVu Sans"), 12.0f, 0);
    const LGDIFontEntry* first = &cache.GetGdiplusFont(Arial(12.0f), 3, 1.0f);
    EXPECT_EQ(&cache.GetGdiplusFont(Arial(12.0f), 3, 1.0f), first);
    EXPECT_EQ(cache.GetCount(), 1u);

    // Asked for in a mixed order; sorted by em size, style, unit, family name.
    cache.GetGdiplusFont(Arial(14.0f), 3, 1.0f);
    cache.GetGdiplusFont(dejaVu, 3, 1.0f);
    cache.GetGdiplusFont(Arial(12.0f, 1), 3, 1.0f);
    cache.GetGdiplusFont(Arial(12.0f), 2, 1.0f);
    cache.GetGdiplusFont(Arial(10.0f), 3, 1.0f);
    // 12 x 0.5 is the 6 of another entry.
    cache.GetGdiplusFont(Arial(12.0f), 3, 0.5f);
    ASSERT_EQ(cache.GetCount(), 7u);
    struct Expected {
        ConstRCPtr<LFont> font;
        std::int32_t unit;
        float scale;
    };
    const Expected order[] = {
        {Arial(12.0f), 3, 0.5f}, {Arial(10.0f), 3, 1.0f},    {Arial(12.0f), 2, 1.0f}, {Arial(12.0f), 3, 1.0f},
        {dejaVu, 3, 1.0f},       {Arial(12.0f, 1), 3, 1.0f}, {Arial(14.0f), 3, 1.0f},
    };
    const LGDIFontEntry* previous = nullptr;
    for (const Expected& e : order) {
        const LGDIFontEntry* entry = &cache.GetGdiplusFont(e.font, e.unit, e.scale);
        EXPECT_EQ(entry->emSize, e.font->GetSize() * e.scale);
        if (previous) {
            EXPECT_EQ(entry, previous + 1) << e.font->GetSize() << " " << e.unit;
        }
        previous = entry;
    }
    EXPECT_EQ(cache.GetCount(), 7u);
}

TEST(GDIFontCacheTest, NaNSizeFindsItsOneEntry)
{
    LGDIFontCache cache;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    cache.GetGdiplusFont(Arial(12.0f), 3, 1.0f);
    const LGDIFontEntry* entry = &cache.GetGdiplusFont(Arial(12.0f), 3, nan);
    EXPECT_FALSE(entry->font);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(&cache.GetGdiplusFont(Arial(12.0f), 3, nan), entry);
    }
    cache.GetGdiplusFont(Arial(20.0f), 3, 1.0f);
    EXPECT_EQ(cache.GetCount(), 3u);
    EXPECT_TRUE(std::isnan(cache.GetGdiplusFont(Arial(12.0f), 3, nan).emSize));
    EXPECT_EQ(cache.GetCount(), 3u);
}

// A size of 0, or no font at all, gives an entry without font: metrics 0,
// measured (0, 0, 0, 0), nothing drawn.
TEST(GDIFontCacheTest, EntryWithoutFontMeasuresAndDrawsNothing)
{
    LGDIFontCache cache;
    const ConstRCPtr<LFont> fonts[] = {Arial(0.0f), nullptr};
    TextTestSurface surface(60, 30);
    for (const ConstRCPtr<LFont>& font : fonts) {
        const LGDIFontEntry& entry = cache.GetGdiplusFont(font, 3, 1.0f);
        EXPECT_FALSE(entry.font);
        std::int32_t height = -1;
        std::int32_t ascentOffset = -1;
        std::int32_t descent = -1;
        if (font) {
            EXPECT_EQ(cache.GetFontMetrics(font, height, ascentOffset, descent), S_OK);
            EXPECT_EQ(height, 0);
            EXPECT_EQ(ascentOffset, 0);
            EXPECT_EQ(descent, 0);
        } else {
            EXPECT_EQ(cache.GetFontMetrics(font, height, ascentOffset, descent), E_INVALIDARG);
        }
        EXPECT_EQ(cache.MeasureText(WString(u"Text"), font, 96), RectFloat(0.0f, 0.0f, 0.0f, 0.0f));
        cache.DrawText(surface.GetCanvas(), WString(u"Text"), font, 1.0f, PointLong(5, 20), Color(0, 0, 0, 1));
    }
    EXPECT_EQ(surface.InkCount(), 0);
}

// A font that names no family (a control's font with the default family)
// is measured and drawn in the system's default face, as the OpenGL
// renderer draws it: the same metrics, width and ink as that face named.
TEST(GDIFontCacheTest, AFontOfNoFamilyDrawsInTheDefaultFace)
{
    const std::unique_ptr<Platform::Gdi::FontFamily> fallback = Platform::Gdi::FontFamily::Create("sans-serif");
    ASSERT_TRUE(fallback) << "no installed face at all";
    LGDIFontCache cache;
    const ConstRCPtr<LFont> unnamed = LFont::GetFont(WString(u""), 12.0f, 0);
    const ConstRCPtr<LFont> named = LFont::GetFont(FromUtf8(fallback->GetName()), 12.0f, 0);
    const LGDIFontEntry& entry = cache.GetGdiplusFont(unnamed, 3, 1.0f);
    ASSERT_TRUE(entry.font);
    ASSERT_TRUE(entry.fontFamily);
    EXPECT_EQ(entry.fontFamily->GetName(), fallback->GetName());
    std::int32_t metrics[2][3] = {};
    ASSERT_EQ(cache.GetFontMetrics(unnamed, metrics[0][0], metrics[0][1], metrics[0][2]), S_OK);
    ASSERT_EQ(cache.GetFontMetrics(named, metrics[1][0], metrics[1][1], metrics[1][2]), S_OK);
    EXPECT_GT(metrics[0][0], 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(metrics[0][i], metrics[1][i]) << i;
    }
    const RectFloat measured = cache.MeasureText(WString(u"Text"), unnamed, 96);
    EXPECT_GT(measured.width, 0.0f);
    EXPECT_EQ(measured, cache.MeasureText(WString(u"Text"), named, 96));
    TextTestSurface drawn(60, 30);
    TextTestSurface reference(60, 30);
    cache.DrawText(drawn.GetCanvas(), WString(u"Text"), unnamed, 1.0f, PointLong(5, 20), Color(0, 0, 0, 1));
    cache.DrawText(reference.GetCanvas(), WString(u"Text"), named, 1.0f, PointLong(5, 20), Color(0, 0, 0, 1));
    EXPECT_GT(drawn.InkCount(), 20);
    EXPECT_TRUE(SamePixels(drawn, reference));
}

TEST(GDIFontCacheTest, MeasureTextGivesTheLineAndTheRoundedWidth)
{
    REQUIRE_LIBERATION_SANS();
    LGDIFontCache cache;
    EXPECT_EQ(cache.MeasureText(WString(u""), Arial(12.0f), 96), RectFloat(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(cache.GetCount(), 0u);

    // Arial 12 is 16 pixels to the em at 96 DPI.
    const std::unique_ptr<Platform::Gdi::FontFamily> family = Platform::Gdi::FontFamily::Create("Arial");
    ASSERT_TRUE(family);
    Platform::Gdi::Font reference(*family, 16.0f, 0, Platform::Gdi::Unit::Pixel);
    for (const char16_t* text : {u"Hello", u"Hello  ", u"W", u"Mixed \u65e5\u672c"}) {
        const Platform::Gdi::RectF bounds = reference.MeasureString(text, 96.0f);
        const float expected = std::floor(bounds.Width + 0.9999f) + 3.0f;
        EXPECT_EQ(cache.MeasureText(WString(text), Arial(12.0f), 96), RectFloat(0.0f, -15.0f, expected, 19.0f))
            << AString(WString(text)).GetString();
        // Measured on a screen of twice the DPI and converted back.
        EXPECT_NEAR(cache.MeasureText(WString(text), Arial(12.0f), 192).width, expected, 1.0f);
    }
    // The point entry measures, the pixel entry gives the metrics.
    EXPECT_EQ(cache.GetCount(), 2u);
    EXPECT_GT(cache.MeasureText(WString(u"Hello  "), Arial(12.0f), 96).width,
              cache.MeasureText(WString(u"Hello"), Arial(12.0f), 96).width);
}

// DrawText puts the text's baseline the font's ascent offset below the
// position, as the OpenGL renderer does and as the text layout measures a
// line, at the font's size in points on a 96 DPI surface whatever the
// renderer's scale.
TEST(GDIFontCacheTest, DrawTextPutsTheBaselineTheAscentOffsetBelowThePosition)
{
    REQUIRE_LIBERATION_SANS();
    LGDIFontCache cache;
    std::int32_t height = 0;
    std::int32_t ascentOffset = 0;
    std::int32_t descent = 0;
    ASSERT_EQ(cache.GetFontMetrics(Arial(12.0f), height, ascentOffset, descent), S_OK);
    ASSERT_EQ(ascentOffset, -15);

    TextTestSurface first(80, 40);
    cache.DrawText(first.GetCanvas(), WString(u"TILE"), Arial(12.0f), 1.0f, PointLong(10, 20),
                   Color(0.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_GT(first.InkCount(), 30);
    // Capitals without overshoot stand on the baseline: ink in the row above
    // it, nothing below.
    EXPECT_EQ(first.InkBox().bottom, 20 + 15);
    for (float scale : {0.5f, 2.0f}) {
        TextTestSurface drawn(80, 40);
        cache.DrawText(drawn.GetCanvas(), WString(u"TILE"), Arial(12.0f), scale, PointLong(10, 20),
                       Color(0.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_TRUE(SamePixels(drawn, first)) << scale;
    }
    TextTestSurface lower(80, 40);
    cache.DrawText(lower.GetCanvas(), WString(u"TILE"), Arial(12.0f), 1.0f, PointLong(10, 21),
                   Color(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(lower.InkBox().bottom, 21 + 15);
    // The metrics' pixel-unit font and a point-unit font per scale.
    EXPECT_EQ(cache.GetCount(), 4u);
}

// Labels in other scripts draw with real glyphs where a face for the script
// is installed.
TEST(GDIFontCacheTest, LabelsInOtherScriptsDrawWithRealGlyphs)
{
    REQUIRE_LIBERATION_SANS();
    LGDIFontCache cache;
    const std::shared_ptr<Platform::Gdi::FontCollection> installed = Platform::Gdi::FontCollection::GetInstalled();
    struct Case {
        const char* script;
        const char16_t* text;
    };
    const Case cases[] = {
        {"Greek", u"\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1"},
        {"Cyrillic", u"\u041f\u0440\u0438\u0432\u0435\u0442"},
        {"CJK", u"\u56fa\u4ef6\u66f4\u65b0"},
    };
    for (const Case& c : cases) {
        if (!installed->Covers(c.text)) {
            std::cerr << "No installed font has the " << c.script << " label's characters; case skipped\n";
            continue;
        }
        Platform::Gdi::Font* font = cache.GetGdiplusFont(Arial(12.0f), 3, 1.0f).font.get();
        ASSERT_TRUE(font);
        EXPECT_EQ(font->CountUnknownGlyphs(c.text, 96.0f), 0) << c.script;
        TextTestSurface surface(120, 30);
        cache.DrawText(surface.GetCanvas(), WString(c.text), Arial(12.0f), 1.0f, PointLong(2, 4),
                       Color(0.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_GT(surface.InkCount(), 30) << c.script;
        EXPECT_GT(cache.MeasureText(WString(c.text), Arial(12.0f), 96).width, 20.0f) << c.script;
    }
}

} // namespace
} // namespace ZEK
