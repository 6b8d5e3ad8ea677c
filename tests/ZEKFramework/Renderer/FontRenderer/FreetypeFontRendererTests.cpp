// The FreeType text back end over the machine's fonts, with a processor that
// records what it is handed.
#include "FontCollection.h"
#include "ZEKFramework/Renderer/Font.h"
#include "ZEKFramework/Renderer/FontRenderer/FontFileInfo.h"
#include "ZEKFramework/Renderer/FontRenderer/FontRenderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace ZEK {
namespace {

// Asks for everything and keeps each glyph it is handed.
class RecordingProcessor : public LGlyphProcessor {
public:
    void BeginText(const ConstRCPtr<LFont>&, std::int32_t) override { ++begun; }
    void EndText() override { ++ended; }
    std::uint16_t FindGlyph(SGlyphInfo&) override { return kNeedIndexAndAdvance | kNeedBox | kNeedBitmap; }
    void ProcessGlyph(const SGlyphInfo& glyph) override { glyphs.push_back(glyph); }
    void GetTextBounds(float bounds[4]) const override { std::fill(bounds, bounds + 4, 0.0f); }

    int begun = 0;
    int ended = 0;
    std::vector<SGlyphInfo> glyphs;
};

class FreetypeText : public ::testing::Test {
protected:
    std::vector<LGlyphProcessor::SGlyphInfo> Walk(const char16_t* text, float size,
                                                  const char16_t* family = u"DejaVu Sans")
    {
        recorder->glyphs.clear();
        fonts->RenderText(WString(text), LFont::GetFont(WString(family), size, 0), recorder, 0, 0,
                          LGlyphProcessor::kDrawFlags);
        return recorder->glyphs;
    }

    RCPtr<RecordingProcessor> recorder{new RecordingProcessor()};
    RCPtr<LFreetypeFontRenderer> fonts{new LFreetypeFontRenderer(recorder)};
};

// Below 8 points glyphs are rendered in monochrome (coverage 0 or 255 only),
// from 8 points on smoothed.
TEST_F(FreetypeText, SmallSizesRenderInMonochrome)
{
    for (const float size : {7.5f, 8.0f}) {
        const auto glyphs = Walk(u"Sample", size);
        ASSERT_EQ(glyphs.size(), 6u);
        std::set<int> coverage;
        for (const auto& glyph : glyphs) {
            ASSERT_TRUE(glyph.bitmap);
            for (std::int32_t y = 0; y < glyph.bitmap->GetHeight(); ++y) {
                for (std::int32_t x = 0; x < glyph.bitmap->GetWidth(); ++x) {
                    coverage.insert(*glyph.bitmap->GetPixels(x, y));
                }
            }
        }
        if (size < 8.0f) {
            EXPECT_EQ(coverage, (std::set<int>{0, 255}));
        } else {
            EXPECT_GT(coverage.size(), 2u);
        }
    }
}

// A character without a glyph is skipped: no processor call, no pen movement.
TEST_F(FreetypeText, CharactersWithoutAGlyphAreSkipped)
{
    const auto plain = Walk(u"AB", 12.0f);
    const auto gap = Walk(u"A\xE000"
                          u"B",
                          12.0f);
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(gap.size(), 2u);
    EXPECT_EQ(gap[1].character, 'B');
    EXPECT_EQ(gap[1].penX, plain[1].penX);
    EXPECT_EQ(gap[1].position, 2);
    EXPECT_EQ(recorder->begun, recorder->ended);
}

// A glyph far beyond the record's fields keeps its edges and advance at the
// fields' limits: its right edge is not folded to the left of its left edge.
TEST_F(FreetypeText, HugeGlyphsAreHeldAtTheRecordsLimits)
{
    const auto glyphs = Walk(u"W", 600.0f);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].box[2], 127);
    EXPECT_LT(glyphs[0].box[0], glyphs[0].box[2]);
    EXPECT_EQ(glyphs[0].box[1], -128);
    EXPECT_EQ(GlyphAdvanceX(glyphs[0].advance), 32767);
}

TEST_F(FreetypeText, MetricsComeFromTheFontsSize)
{
    std::int32_t height = 0;
    std::int32_t ascent = 0;
    std::int32_t descent = 0;
    ASSERT_EQ(fonts->GetFontMetrics(LFont::GetFont(WString(u"DejaVu Sans"), 12.0f, 0), height, ascent, descent), S_OK);
    EXPECT_LT(ascent, -10);
    EXPECT_GT(descent, 2);
    EXPECT_GE(height, descent - ascent);
    EXPECT_GE(height, 16);
}

// Sizes FreeType cannot take fail like a font it cannot open: no metrics, no
// glyphs, a zero measure.
TEST_F(FreetypeText, SizesOutsideFreeTypesRangeFailTheLookup)
{
    for (const float size : {1e30f, 1e9f, 49152.0f, -12.0f, 0.0f, std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(size);
        std::int32_t height = -1;
        std::int32_t ascent = -1;
        std::int32_t descent = -1;
        const ConstRCPtr<LFont> font = LFont::GetFont(WString(u"DejaVu Sans"), size, 0);
        EXPECT_EQ(fonts->GetFontMetrics(font, height, ascent, descent), E_FAIL);
        EXPECT_EQ(height, -1);
        EXPECT_TRUE(Walk(u"Ab", size).empty());
    }
    EXPECT_FALSE(Walk(u"Ab", 12.0f).empty());
}

// Two font renderers live side by side: ending one leaves the other's fonts
// and files in place.
TEST_F(FreetypeText, TwoRenderersLiveSideBySide)
{
    const ConstRCPtr<LFont> font = LFont::GetFont(WString(u"DejaVu Serif"), 14.0f, 0);
    const auto before = Walk(u"Side", 14.0f, u"DejaVu Serif");
    {
        const RCPtr<RecordingProcessor> otherRecorder(new RecordingProcessor());
        const RCPtr<LFreetypeFontRenderer> other(new LFreetypeFontRenderer(otherRecorder));
        other->RenderText(WString(u"Side"), font, otherRecorder, 0, 0, LGlyphProcessor::kDrawFlags);
        ASSERT_EQ(otherRecorder->glyphs.size(), before.size());
        EXPECT_EQ(otherRecorder->glyphs.back().penX, before.back().penX);
    }
    const auto after = Walk(u"Side", 14.0f, u"DejaVu Serif");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.back().penX, before.back().penX);
    std::int32_t height = 0;
    std::int32_t ascent = 0;
    std::int32_t descent = 0;
    EXPECT_EQ(fonts->GetFontMetrics(font, height, ascent, descent), S_OK);
}

// The face of a collection that the registry names is the one opened: the
// second face draws as its own file does.
TEST_F(FreetypeText, TheNamedFaceOfACollectionIsOpened)
{
    const std::filesystem::path collection =
        std::filesystem::temp_directory_path() / ("pair-" + std::to_string(::getpid()) + ".ttc");
    Testing::WriteBytes(collection,
                        Testing::MakeCollection({Testing::ReadBytes(Testing::kDejaVu + "DejaVuSans.ttf"),
                                                 Testing::ReadBytes(Testing::kDejaVu + "DejaVuSerif.ttf")}));
    const auto alone = Walk(u"Face", 20.0f, u"DejaVu Serif");
    ASSERT_EQ(LFontFileInfo::ScanFontFiles({collection.string()}), S_OK);
    // A new font object, so the cache manager opens its face from the collection.
    const auto collected = Walk(u"Face", 20.5f, u"DejaVu Serif");
    const auto sansFace = Walk(u"Face", 20.5f, u"DejaVu Sans");
    std::filesystem::remove(collection);
    LFontFileInfo::ScanFontFolder();
    ASSERT_EQ(collected.size(), 4u);
    ASSERT_EQ(alone.size(), 4u);
    for (std::size_t i = 0; i < collected.size(); ++i) {
        EXPECT_EQ(collected[i].glyphIndex, alone[i].glyphIndex) << i;
    }
    EXPECT_NE(collected.back().penX, sansFace.back().penX);
}

} // namespace
} // namespace ZEK
