// Text layout: line breaking, line placement and the measuring of text
// blocks, against a measurement renderer whose characters are 10 pixels wide
// and whose lines are 16 pixels high.
#include "ZEKFramework/Renderer/FontText.h"

#include "Support/FakeRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZEK {
namespace {

using Testing::FakeMeasurementRenderer;
using Testing::MeasurementRendererScope;
using Testing::TestFont;

// Copies the lines into standard strings, which gtest can compare and print. The length is passed
// along, so the copy does not depend on a terminating null.
std::vector<std::u16string> ToVector(const WStringArray& lines)
{
    std::vector<std::u16string> out;
    for (std::uint32_t i = 0; i < lines.GetCount(); ++i) {
        const WString& line = *lines.GetAt(i);
        out.emplace_back(line.GetString(), static_cast<std::size_t>(line.GetLength()));
    }
    return out;
}

class FontTextTest : public ::testing::Test {
protected:
    // The renderer is declared before the scope, so it exists when the scope is built from it and
    // is released only after the scope has ended.
    FontTextTest() : mRenderer(new FakeMeasurementRenderer()), mScope(mRenderer) {}

    // Gives a block with the test font and otherwise default settings; wrapping is off until a
    // test turns it on.
    RCPtr<LFontText> Block(const char16_t* text) const { return RCPtr<LFontText>(new LFontText(text, TestFont())); }

    RCPtr<FakeMeasurementRenderer> mRenderer;
    MeasurementRendererScope mScope;
};

struct BreakCase {
    const char* name;
    std::u16string text;
    std::int32_t width;
    std::vector<std::u16string> lines;
};

// A line fits only while it is narrower than the box, not when it is equally wide. At width 75,
// seven characters (70) fit, which reaches "abcde f"; the break then falls back to just after the
// space. At width 30, three characters measure exactly 30, so only two are taken.
TEST_F(FontTextTest, BreakLinesWrapsAtBreakCharactersAndCutsLongWords)
{
    const BreakCase cases[] = {
        {"seven characters fit: the space stays with the first word", u"abcde fghij", 75, {u"abcde ", u"fghij"}},
        {"a text as wide as the box does not fit", u"abc", 30, {u"ab", u"c"}},
        {"a remainder of spaces only stays a line", u"abcde  ", 65, {u"abcde ", u" "}},
        {"whitespace after the break is skipped", u"abc \t def", 45, {u"abc ", u"def"}},
        {"a word longer than the box is cut", u"abcdefghij", 35, {u"abc", u"def", u"ghi", u"j"}},
        {"an opening bracket moves to the next line", u"ab(cd", 35, {u"ab", u"(cd"}},
        {"a fullwidth comma is a break character", u"ab\uFF0Ccd", 45, {u"ab\uFF0C", u"cd"}},
        {"an en dash is a break character", u"ab\u2013cd", 45, {u"ab\u2013", u"cd"}},
        {"line feeds give paragraphs and empty lines", u"a\n\nb", 100, {u"a", u"", u"b"}},
        {"a trailing line feed gives a final empty line", u"a\n", 100, {u"a", u""}},
        {"an empty text is one empty line", u"", 100, {u""}},
        // Not one character fits: every line still takes one.
        {"a box of width 0", u"abc", 0, {u"a", u"b", u"c"}},
        {"a box of negative width", u"ab cd", -5, {u"a", u"b", u"c", u"d"}},
        {"a box narrower than one character", u"abc", 9, {u"a", u"b", u"c"}},
        {"an opening bracket that alone fits", u"(ab", 15, {u"(", u"a", u"b"}},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        mRenderer->metrics.measureCalls = 0;
        const RCPtr<LFontText> block = Block(c.text.c_str());
        WStringArray lines;
        // The array starts with a stale line that no expected result contains, so BreakLines has
        // to empty it before it adds its own.
        lines.Add(WString(u"left over"));
        block->BreakLines(mRenderer, c.width, lines);
        EXPECT_EQ(ToVector(lines), c.lines);
    }
}

TEST_F(FontTextTest, FitCountMeasuresGrowingPrefixesOnlyWhenTheTextDoesNotFit)
{
    const RCPtr<LFontText> block = Block(u"");
    mRenderer->metrics.measureCalls = 0;
    // The whole text is measured first: 40 pixels are less than 100, so a single call settles it.
    EXPECT_EQ(block->GetFitCount(mRenderer, 100, WString(u"abcd")), 4u);
    EXPECT_EQ(mRenderer->metrics.measureCalls, 1u);

    mRenderer->metrics.measureCalls = 0;
    // The prefixes measure 10, 20 and 30 pixels; the third no longer fits in 25, so the count is 2
    // and the search stops there.
    EXPECT_EQ(block->GetFitCount(mRenderer, 25, WString(u"abcd")), 2u);
    // The whole text, then the prefixes of 1, 2 and 3 characters.
    EXPECT_EQ(mRenderer->metrics.measureCalls, 4u);
}

TEST_F(FontTextTest, LinesArePlacedByTheAlignmentFractions)
{
    const RCPtr<LFontText> right = Block(u"abc");
    right->boxWidth = 100;
    right->boxHeight = 16;
    right->xAlignment = 1.0f;
    ASSERT_EQ(right->LayoutLines(), 1u);
    // The free space is multiplied by the fraction: (100 - 30) * 1.0 puts the line at x 70.
    EXPECT_EQ(*right->lineRects.GetAt(0), RectFloat(70, 0, 30, 16));

    const RCPtr<LFontText> twoLines = Block(u"ab\ncd");
    twoLines->boxWidth = 100;
    twoLines->boxHeight = 50;
    twoLines->yAlignment = 0.5f;
    ASSERT_EQ(twoLines->LayoutLines(), 2u);
    // The vertical fraction applies to the block of lines as a whole: two lines take 32 of the 50
    // pixels, half of the remaining 18 is 9, and the second line follows 16 lower.
    EXPECT_EQ(twoLines->lineRects.GetAt(0)->y, 9.0f);
    EXPECT_EQ(twoLines->lineRects.GetAt(1)->y, 25.0f);

    // A box smaller than the text gives negative positions.
    const RCPtr<LFontText> centred = Block(u"abcdefghijkl");
    centred->boxWidth = 100;
    centred->boxHeight = 10;
    centred->xAlignment = 0.5f;
    centred->yAlignment = 0.5f;
    ASSERT_EQ(centred->LayoutLines(), 1u);
    // The free space is negative here and is not clamped to zero: (100 - 120) / 2 gives -10 and
    // (10 - 16) / 2 gives -3.
    EXPECT_EQ(*centred->lineRects.GetAt(0), RectFloat(-10, -3, 120, 16));
}

TEST_F(FontTextTest, AnEmptyTextIsOneZeroSizedLine)
{
    const RCPtr<LFontText> block = Block(u"");
    block->boxWidth = 80;
    block->boxHeight = 40;
    block->xAlignment = 0.5f;
    block->yAlignment = 1.0f;
    ASSERT_EQ(block->LayoutLines(), 1u);
    // The rectangle has no size, yet it is placed as a line of normal height: y is 40 - 16 = 24,
    // while x is half of the full 80.
    EXPECT_EQ(*block->lineRects.GetAt(0), RectFloat(40, 24, 0, 0));
}

TEST_F(FontTextTest, AMeasuredOverhangWidensTheLineFromZero)
{
    // The measured text now starts 2 pixels right of the origin and is 30 wide. The line is
    // counted from 0 to 32, so right alignment in a box of 100 puts it at 68.
    mRenderer->metrics.x = 2.0f;
    const RCPtr<LFontText> block = Block(u"abc");
    block->boxWidth = 100;
    block->xAlignment = 1.0f;
    ASSERT_EQ(block->LayoutLines(), 1u);
    EXPECT_EQ(*block->lineRects.GetAt(0), RectFloat(68, 0, 32, 16));
}

TEST_F(FontTextTest, WrappedLayoutBreaksToTheBoxWidthAndKeepsItsCaches)
{
    const RCPtr<LFontText> block = Block(u"abcde fghij");
    block->wrap = true;
    block->boxWidth = 75;
    block->boxHeight = 32;
    ASSERT_EQ(block->LayoutLines(), 2u);
    EXPECT_EQ(ToVector(block->lines), (std::vector<std::u16string>{u"abcde ", u"fghij"}));
    EXPECT_EQ(*block->lineRects.GetAt(1), RectFloat(0, 16, 50, 16));

    // Lines and rectangles are both kept from the first layout, so a second call measures nothing.
    mRenderer->metrics.measureCalls = 0;
    EXPECT_EQ(block->LayoutLines(), 2u);
    EXPECT_EQ(mRenderer->metrics.measureCalls, 0u);

    // A new alignment needs only new rectangles.
    block->xAlignment = 1.0f;
    // The kept rectangles do not follow a changed alignment by themselves; whoever changes it has
    // to clear them. The broken lines remain valid, so the two calls below measure one line each
    // and nothing is broken again.
    block->lineRects.Clear();
    EXPECT_EQ(block->LayoutLines(), 2u);
    EXPECT_EQ(mRenderer->metrics.measureCalls, 2u);
    EXPECT_EQ(block->lineRects.GetAt(1)->x, 25.0f);
}

TEST_F(FontTextTest, TextHeightCountsTheLinesAtTheGivenWidthWithoutTouchingTheCaches)
{
    const RCPtr<LFontText> block = Block(u"abcde fghij\nk");
    // Without wrapping the width plays no part: two paragraphs of 16 pixels give 32. With wrapping
    // at 75 the first paragraph breaks in two, which makes 48.
    EXPECT_EQ(block->GetTextHeight(75), 32);
    block->wrap = true;
    EXPECT_EQ(block->GetTextHeight(75), 48);
    EXPECT_EQ(block->GetTextHeight(1000), 32);
    // The height was worked out on lines of its own, so a later layout with another box width does
    // not pick up stale ones.
    EXPECT_EQ(block->lines.GetCount(), 0u);
    EXPECT_EQ(block->lineRects.GetCount(), 0u);

    const RCPtr<LFontText> noFont(new LFontText(WString(u"abc"), nullptr));
    EXPECT_EQ(noFont->GetTextHeight(100), 0);
    noFont->wrap = true;
    EXPECT_EQ(noFont->GetTextHeight(100), 0);
}

TEST_F(FontTextTest, MaxLineWidthIsTheWidestParagraphRoundedUp)
{
    // These texts get fixed extents in place of 10 pixels per character, which allows a fractional
    // width.
    mRenderer->metrics.extents[u"forty"] = RectFloat(0, -13, 40, 16);
    mRenderer->metrics.extents[u"fifty-five"] = RectFloat(0, -13, 55, 16);
    mRenderer->metrics.extents[u"half"] = RectFloat(0, -13, 40.5f, 16);

    const RCPtr<LFontText> two = Block(u"forty\nfifty-five");
    two->wrap = true;
    // Wrapping at 10 pixels would cut both paragraphs, but the width sought is that of the
    // unbroken paragraphs, so 55 remains.
    two->boxWidth = 10;
    EXPECT_EQ(two->GetMaxLineWidth(), 55);
    EXPECT_EQ(Block(u"half")->GetMaxLineWidth(), 41);
    EXPECT_EQ(Block(u"")->GetMaxLineWidth(), 0);

    const RCPtr<LFontText> noFont(new LFontText(WString(u"forty"), nullptr));
    EXPECT_EQ(noFont->GetMaxLineWidth(), 0);
}

TEST_F(FontTextTest, ExtentUnitesTheLinesWithTheOrigin)
{
    // One line 120 wide centred in a 100 x 26 box lies at (-10, 5).
    const RCPtr<LFontText> block = Block(u"abcdefghijkl");
    block->boxWidth = 100;
    block->boxHeight = 26;
    block->xAlignment = 0.5f;
    block->yAlignment = 0.5f;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // GetExtent lays the lines out itself if that has not been done; the rectangle checked below
    // comes from this call.
    block->GetExtent(width, height);
    EXPECT_EQ(*block->lineRects.GetAt(0), RectFloat(-10, 5, 120, 16));
    // The line runs from x -10 to 110 and already includes the origin, so the width is 120.
    // Vertically it runs from 5 to 21, and taking in the origin stretches that to 0 to 21.
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 21);
}

TEST_F(FontTextTest, WithoutAFontOrARendererTheParagraphsAreZeroSizedLines)
{
    const RCPtr<LFontText> noFont(new LFontText(WString(u"abcdef\ngh"), nullptr));
    // Wrapping needs measuring, so without a font it has no effect: only the line feed separates
    // lines, and with no line height both lie at y 0.
    noFont->wrap = true;
    noFont->boxWidth = 20;
    noFont->boxHeight = 10;
    ASSERT_EQ(noFont->LayoutLines(), 2u);
    EXPECT_EQ(ToVector(noFont->lines), (std::vector<std::u16string>{u"abcdef", u"gh"}));
    EXPECT_EQ(*noFont->lineRects.GetAt(1), RectFloat(0, 0, 0, 0));

    // Takes the place of the fixture's renderer from here on, so the block below has a font but
    // nothing to measure it with.
    const MeasurementRendererScope none(nullptr);
    const RCPtr<LFontText> block = Block(u"abcdef");
    block->wrap = true;
    block->boxWidth = 20;
    ASSERT_EQ(block->LayoutLines(), 1u);
    EXPECT_EQ(*block->lineRects.GetAt(0), RectFloat(0, 0, 0, 0));
}

} // namespace
} // namespace ZEK
