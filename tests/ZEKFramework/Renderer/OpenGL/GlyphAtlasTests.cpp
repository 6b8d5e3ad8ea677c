// The glyph renderer's per-font atlas, driven as the font renderer drives it
// (glyph records with their bitmaps) while measuring, which needs no GL.
#include "ZEKFramework/Renderer/Font.h"
#include "ZEKFramework/Renderer/OpenGL/GLGlyphRenderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace ZEK {
namespace {

using Glyph = LGlyphProcessor::SGlyphInfo;

class GlyphAtlas : public ::testing::Test {
protected:
    // A font of its own per test, so its atlas starts empty.
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        font = LFont::GetFont(WString(u"AtlasTest ") + FromUtf8(info->name()), 12.0f, 0);
    }

    LGLGlyphRenderer& Renderer() { return dynamic_cast<LGLGlyphRenderer&>(*processor); }

    // Feeds one character with a w x h bitmap of ink, as a missed glyph.
    void Feed(std::int32_t character, std::int32_t w, std::int32_t h)
    {
        Glyph glyph;
        glyph.character = character;
        ASSERT_NE(processor->FindGlyph(glyph), 0);
        glyph.glyphIndex = static_cast<std::uint32_t>(character);
        glyph.box[2] = ClampGlyphBox(w);
        glyph.box[3] = ClampGlyphBox(h);
        glyph.advance = PackGlyphAdvance(static_cast<std::int64_t>(w) * 64, 0);
        RCPtr<LPixelBuffer<std::uint8_t>> bitmap(new LPixelBuffer<std::uint8_t>(w, h, w, nullptr));
        if (bitmap->GetSize() > 0) {
            std::memset(bitmap->GetPixels(0, 0), 0xFF, bitmap->GetSize());
        }
        glyph.bitmap = bitmap;
        processor->ProcessGlyph(glyph);
    }

    const LGLGlyphRenderer::LCachedFont& Atlas() { return *Renderer().GetCurrentFont(); }

    ConstRCPtr<LFont> font;
    RCPtr<LGlyphProcessor> processor = ConstCastRCPtr(LGLGlyphRenderer::Create());
};

TEST_F(GlyphAtlas, CellsFillRowsAndStartANewRowBeforeTheLastColumn)
{
    processor->BeginText(font, LGlyphProcessor::kMeasureFlags);
    // A font of size 12 starts with 16 rows.
    EXPECT_EQ(Atlas().GetAtlas()->GetHeight(), 16);
    // A space without ink still takes a 2 x 2 cell.
    Feed(' ', 0, 0);
    EXPECT_EQ(Atlas().GetPenX(), 2);
    // Cells of 20 rows, then of 10: the row stays 20 rows tall.
    Feed('A', 475, 18);
    EXPECT_EQ(Atlas().GetPenX(), 479);
    // 479 + 32 = 511: the cell ends in column 510 and fits the row.
    Feed('B', 30, 8);
    EXPECT_EQ(Atlas().GetRowTop(), 0);
    EXPECT_EQ(Atlas().GetPenX(), 511);
    EXPECT_EQ(Atlas().GetRowHeight(), 20);
    // The next cell starts a row 20 rows lower; the atlas grew to hold it.
    Feed('C', 1, 1);
    EXPECT_EQ(Atlas().GetRowTop(), 20);
    EXPECT_EQ(Atlas().GetPenX(), 3);
    EXPECT_EQ(Atlas().GetAtlas()->GetHeight(), 32);
    processor->EndText();
}

// A cell 32 wide at pen 480 would end in column 511: it starts a new row.
TEST_F(GlyphAtlas, ACellReachingTheLastColumnStartsANewRow)
{
    processor->BeginText(font, LGlyphProcessor::kMeasureFlags);
    Feed('A', 478, 4);
    ASSERT_EQ(Atlas().GetPenX(), 480);
    Feed('B', 30, 4);
    // The row was as tall as the font's first reservation, its size of 12.
    EXPECT_EQ(Atlas().GetRowTop(), 12);
    EXPECT_EQ(Atlas().GetPenX(), 32);
    processor->EndText();
}

// A glyph image wider than a row is cut to the row: nothing is written past
// column 510 of its rows, nor into the row below.
TEST_F(GlyphAtlas, AGlyphWiderThanARowIsCutToIt)
{
    processor->BeginText(font, LGlyphProcessor::kMeasureFlags);
    Feed('W', 600, 4);
    const LGlyphProcessor::SCachedGlyph placed = Atlas().GetGlyphs().Find('W', {});
    ASSERT_EQ(placed.atlasX, 1);
    const std::int32_t top = placed.atlasY;
    const LPixelBuffer<std::uint8_t>& atlas = *Atlas().GetAtlas();
    for (std::int32_t row = top; row < top + 4; ++row) {
        EXPECT_EQ(*atlas.GetPixels(1, row), 0xFF);
        EXPECT_EQ(*atlas.GetPixels(510, row), 0xFF);
        EXPECT_EQ(*atlas.GetPixels(511, row), 0) << "row " << row;
        EXPECT_EQ(*atlas.GetPixels(0, row + 1), 0) << "row " << row + 1;
    }
    for (std::int32_t x = 0; x < 512; ++x) {
        ASSERT_EQ(*atlas.GetPixels(x, top + 4), 0) << "column " << x << " of the border row";
    }
    processor->EndText();
}

// The atlas stops growing at its bound: a glyph that does not fit any more
// empties it, and the glyphs dropped are asked for again when next used.
TEST_F(GlyphAtlas, TheAtlasIsBoundedAndStartsAfreshWhenFull)
{
    processor->BeginText(font, LGlyphProcessor::kMeasureFlags);
    for (std::int32_t c = 1; c <= 60; ++c) {
        Feed(0x100 + c, 200, 200);
        ASSERT_LE(Atlas().GetAtlas()->GetHeight(), LGLGlyphRenderer::kMaxAtlasHeight) << "glyph " << c;
    }
    // The newest glyph is kept; the first ones were dropped with the full atlas.
    Glyph newest;
    newest.character = 0x100 + 60;
    EXPECT_EQ(processor->FindGlyph(newest), 0);
    Glyph first;
    first.character = 0x101;
    EXPECT_NE(processor->FindGlyph(first), 0);
    processor->EndText();
}

TEST_F(GlyphAtlas, MeasuringGathersTheBoundsFromTheOrigin)
{
    processor->BeginText(font, LGlyphProcessor::kMeasureFlags);
    Glyph glyph;
    glyph.character = 'x';
    ASSERT_NE(processor->FindGlyph(glyph), 0);
    const std::int8_t box[4] = {-1, -9, 6, 0};
    std::memcpy(glyph.box, box, 4);
    glyph.advance = PackGlyphAdvance(7 * 64, 0);
    glyph.bitmap = ConstRCPtr<LPixelBuffer<std::uint8_t>>(new LPixelBuffer<std::uint8_t>(7, 9, 0, nullptr));
    processor->ProcessGlyph(glyph);
    float bounds[4] = {};
    processor->GetTextBounds(bounds);
    EXPECT_EQ(bounds[0], 0);
    EXPECT_EQ(bounds[1], -9);
    EXPECT_EQ(bounds[2], 7);
    EXPECT_EQ(bounds[3], 0);
    // Measuring never loads the texture, although the glyph is in the atlas.
    EXPECT_EQ(Atlas().GetName(), LGLTexture::kNoName);
    EXPECT_GT(Atlas().GetDirty().width, 0);
    processor->EndText();
}

// Box edges and advances beyond their fields are held at the fields' limits.
TEST(GlyphRecord, BoxAndAdvanceAreHeldAtTheirLimitsInsteadOfWrapping)
{
    const struct {
        std::int64_t value;
        std::int8_t box;
        std::int16_t advance;
    } cases[] = {
        {0, 0, 0},       {127, 127, 127},     {128, 127, 128},     {-129, -128, -129},
        {300, 127, 300}, {32767, 127, 32767}, {40000, 127, 32767}, {-40000, -128, -32768},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClampGlyphBox(c.value), c.box) << c.value;
        const std::uint32_t packed = PackGlyphAdvance(c.value, -c.value);
        EXPECT_EQ(GlyphAdvanceX(packed), c.advance) << c.value;
        EXPECT_EQ(GlyphAdvanceY(packed), c.value == -40000 ? 32767 : (c.value == 40000 ? -32768 : -c.advance))
            << c.value;
    }
}

} // namespace
} // namespace ZEK
