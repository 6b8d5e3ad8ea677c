/*
 * Checks how font families are found, how text is measured and how it is drawn, against the fonts
 * installed on the machine. A name is resolved to a family, a font is made from the family with a
 * size, style and unit, and the font then measures or draws for a given dpi. Expected values come
 * from the metrics of Liberation Sans and DejaVu Sans or from comparing two measurements or
 * drawings, not from stored images. Tests that depend on Liberation Sans skip themselves when it
 * is missing. Drawings go to a small surface whose ink is counted, boxed or compared pixel by
 * pixel.
 */
#include "Platform/Graphics/Text.h"

#include "Support/TextTestSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace ZEK::Platform::Gdi {
namespace {

using Test::TextTestSurface;

constexpr const char* kDejaVuSansFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Matches the whole name exactly, so "Liberation Sans" stands for the regular face and not for
// every face of the family.
bool IsInstalled(const std::string& fullName)
{
    const std::vector<std::string> names = GetInstalledFontFullNames();
    return std::find(names.begin(), names.end(), fullName) != names.end();
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in, and that
// has to be the test body itself.
#define REQUIRE_LIBERATION_SANS()                                                                                      \
    if (!IsInstalled("Liberation Sans")) {                                                                             \
        GTEST_SKIP() << "Liberation Sans is not installed (scripts/setup.sh installs fonts-liberation2)";              \
    }

// Gives null when the family does not resolve, after recording a failure; callers assert the
// pointer before using it. The FontFamily is destroyed on return, so the Font has to work without
// it from then on.
std::unique_ptr<Font> MakeFont(const char* family, float emSize, std::int32_t style, Unit unit)
{
    const std::unique_ptr<FontFamily> resolved = FontFamily::Create(family);
    EXPECT_TRUE(resolved) << family;
    return resolved ? std::make_unique<Font>(*resolved, emSize, style, unit) : nullptr;
}

TEST(TextFontFamilyTest, NamesResolveThroughFontconfig)
{
    REQUIRE_LIBERATION_SANS();
    // Which family is the default depends on the machine's fontconfig setup, so it is asked for
    // here and not written into the table.
    const std::unique_ptr<FontFamily> fallback = FontFamily::Create("sans-serif");
    ASSERT_TRUE(fallback);
    struct Case {
        const char* asked;
        std::string found;
    };
    const Case cases[] = {
        {"Arial", "Liberation Sans"},
        {"ARIAL", "Liberation Sans"},
        {"Liberation Sans", "Liberation Sans"},
        {"DejaVu Sans", "DejaVu Sans"},
        // A family no face has gets the default family instead of nothing.
        {"No Such Family 4711", fallback->GetName()},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<FontFamily> family = FontFamily::Create(c.asked);
        ASSERT_TRUE(family) << c.asked;
        EXPECT_EQ(family->GetName(), c.found) << c.asked;
    }
    EXPECT_FALSE(FontFamily::Create(""));
    // The explicit length keeps the zero and the five letters after it in the view; as a plain C
    // string the name would end before its first letter. Such a name is refused and does not get
    // the default family.
    EXPECT_FALSE(FontFamily::Create(std::string_view("\0Arial", 6)));
}

TEST(TextFontFamilyTest, DesignMetricsComeFromTheFaceOfTheStyle)
{
    REQUIRE_LIBERATION_SANS();
    const std::unique_ptr<FontFamily> arial = FontFamily::Create("Arial");
    ASSERT_TRUE(arial);
    // Liberation Sans: head 2048; OS/2 Windows ascent 1854, descent 434; hhea
    // 1854, -434 with line gap 67, which is all external leading.
    for (std::int32_t style : {0, 1, 2, 3, 4, 15}) {
        EXPECT_EQ(arial->GetEmHeight(style), 2048) << style;
        EXPECT_EQ(arial->GetCellAscent(style), 1854) << style;
        EXPECT_EQ(arial->GetCellDescent(style), 434) << style;
        // 1854 + 434 + 67 = 2355, so the line spacing is ascent, descent and the external leading
        // together.
        EXPECT_EQ(arial->GetLineSpacing(style), 2355) << style;
    }
    const std::unique_ptr<FontFamily> dejaVu = FontFamily::Create("DejaVu Sans");
    ASSERT_TRUE(dejaVu);
    EXPECT_EQ(dejaVu->GetEmHeight(0), 2048);
    EXPECT_EQ(dejaVu->GetCellAscent(0), 1901);
    EXPECT_EQ(dejaVu->GetCellDescent(0), 483);
    // 1901 + 483 = 2384: for this face the line spacing is ascent and descent with nothing added.
    EXPECT_EQ(dejaVu->GetLineSpacing(0), 2384);
}

TEST(TextFontCollectionTest, CollectionWithoutFacesResolvesNoFamily)
{
    // An unknown name falls back to another family only if the collection has one. With no files,
    // a file that does not exist or no collection at all there is nothing to fall back to, and the
    // installed fonts are not used instead.
    EXPECT_FALSE(FontFamily::Create("Arial", FontCollection::FromFiles({})));
    EXPECT_FALSE(FontFamily::Create("Arial", FontCollection::FromFiles({"/nonexistent/font.ttf"})));
    EXPECT_FALSE(FontFamily::Create("Arial", nullptr));
    EXPECT_TRUE(FontCollection::FromFiles({})->GetFullNames().empty());
}

TEST(TextFontCollectionTest, PrivateCollectionHoldsOnlyItsFiles)
{
    if (!std::filesystem::exists(kDejaVuSansFile)) {
        GTEST_SKIP() << kDejaVuSansFile << " is not installed (scripts/setup.sh installs fonts-dejavu-core)";
    }
    const std::shared_ptr<FontCollection> collection = FontCollection::FromFiles({kDejaVuSansFile});
    EXPECT_EQ(collection->GetFullNames(), std::vector<std::string>{"DejaVu Sans"});
    // Asking for a family that is not in the collection shows that the fallback stays inside it:
    // the answer is the one family it holds.
    const std::unique_ptr<FontFamily> family = FontFamily::Create("Arial", collection);
    ASSERT_TRUE(family);
    EXPECT_EQ(family->GetName(), "DejaVu Sans");
    EXPECT_TRUE(collection->Covers(u"Abc \u0391\u0436"));
    // No CJK in DejaVu Sans, and its text shows boxes.
    EXPECT_FALSE(collection->Covers(u"\u65e5"));
    Font font(*family, 20.0f, 0, Unit::Pixel);
    // The A has a glyph and the two ideographs have none, so the count is 2. Glyphs are not
    // borrowed from installed fonts for a private collection.
    EXPECT_EQ(font.CountUnknownGlyphs(u"A\u65e5\u672c", 96.0f), 2);
}

TEST(TextFontCollectionTest, InstalledFullNamesNameFaces)
{
    REQUIRE_LIBERATION_SANS();
    EXPECT_TRUE(IsInstalled("Liberation Sans Bold"));
    // "Arial" resolves as a family through fontconfig's substitution, but the list holds the names
    // the faces carry themselves.
    EXPECT_FALSE(IsInstalled("Arial"));
}

TEST(TextFontTest, PointSizesScaleWithTheDpiPixelSizesDoNot)
{
    REQUIRE_LIBERATION_SANS();
    const std::unique_ptr<Font> points = MakeFont("Arial", 12.0f, 0, Unit::Point);
    const std::unique_ptr<Font> pixels16 = MakeFont("Arial", 16.0f, 0, Unit::Pixel);
    const std::unique_ptr<Font> pixels12 = MakeFont("Arial", 12.0f, 0, Unit::Pixel);
    ASSERT_TRUE(points && pixels16 && pixels12);
    // A point is 1/72 inch, so 12 points are 12 * 96 / 72 = 16 pixels at 96 dpi and 12 pixels at
    // 72.
    EXPECT_FLOAT_EQ(points->GetPixelSize(96.0f), 16.0f);
    EXPECT_FLOAT_EQ(points->GetPixelSize(72.0f), 12.0f);
    EXPECT_FLOAT_EQ(pixels12->GetPixelSize(192.0f), 12.0f);
    // Line spacing 2355 of em 2048.
    EXPECT_FLOAT_EQ(points->GetHeight(72.0f), 2355.0f * 12.0f / 2048.0f);
    // For a size in pixels the dpi has no say: the height is 2355 * 12 / 2048, about 13.8, at 300
    // dpi as well.
    EXPECT_FLOAT_EQ(pixels12->GetHeight(300.0f), 2355.0f * 12.0f / 2048.0f);
    EXPECT_FLOAT_EQ(points->GetHeight(96.0f), pixels16->GetHeight(96.0f));

    const RectF atPoints = points->MeasureString(u"Measure me", 96.0f);
    // The odd 50 dpi is deliberate: the pixel font must ignore it and still match the point font
    // at 96.
    const RectF atPixels = pixels16->MeasureString(u"Measure me", 50.0f);
    EXPECT_GT(atPoints.Width, 50.0f);
    EXPECT_NEAR(atPoints.Width, atPixels.Width, 1e-3);
    EXPECT_NEAR(atPoints.Height, atPixels.Height, 1e-3);
    // Twice the size measures twice as wide, but for the rounding of every
    // advance to whole pixels at its own size: at most a pixel per character.
    EXPECT_NEAR(points->MeasureString(u"Measure me", 192.0f).Width, 2.0f * atPoints.Width, 10.0f);
}

TEST(TextFontTest, MeasuresTrailingSpacesAndStopsAtAZero)
{
    REQUIRE_LIBERATION_SANS();
    const std::unique_ptr<Font> font = MakeFont("Arial", 20.0f, 0, Unit::Pixel);
    ASSERT_TRUE(font);
    const RectF word = font->MeasureString(u"ab", 96.0f);
    const RectF spaced = font->MeasureString(u"ab  ", 96.0f);
    const RectF space = font->MeasureString(u" ", 96.0f);
    EXPECT_EQ(word.X, 0.0f);
    EXPECT_EQ(word.Y, 0.0f);
    EXPECT_GT(space.Width, 3.0f);
    // Both trailing spaces count towards the width, which a layout that trims line ends would
    // lose.
    EXPECT_NEAR(spaced.Width, word.Width + 2.0f * space.Width, 1e-2);
    // The view is 5 characters long and includes the zero; measuring ends there, so "cd" adds
    // nothing to the width of "ab".
    EXPECT_EQ(font->MeasureString(std::u16string_view(u"ab\0cd", 5), 96.0f).Width, word.Width);
    // An unpaired surrogate is the replacement character; a pair is one character.
    EXPECT_EQ(font->MeasureString(u"a\xD800", 96.0f).Width, font->MeasureString(u"a\uFFFD", 96.0f).Width);
    EXPECT_EQ(font->CountUnknownGlyphs(u"a\xDC00", 96.0f), font->CountUnknownGlyphs(u"a\uFFFD", 96.0f));
    // A second line adds a line's height.
    EXPECT_NEAR(font->MeasureString(u"ab\nab", 96.0f).Height, 2.0f * word.Height, 1e-2);
}

// The ink of every column of the text drawn in black from (2, 2): the sum of
// its pixels' alpha.
std::vector<int> InkColumns(Font& font, std::u16string_view text)
{
    // Ink beyond 240 columns would be cut off, so a caller that compares columns has to make sure
    // its text fits.
    TextTestSurface surface(240, 30);
    font.DrawString(surface.GetCanvas(), text, 2.0f, 2.0f, 0xFF000000, 96.0f);
    std::vector<int> columns(static_cast<std::size_t>(surface.GetWidth()));
    for (int x = 0; x < surface.GetWidth(); ++x) {
        for (int y = 0; y < surface.GetHeight(); ++y) {
            // The alpha is the top byte of a pixel. Since the text is black, it is also the only
            // channel that shows any ink.
            columns[static_cast<std::size_t>(x)] += static_cast<int>(surface.Pixel(x, y) >> 24);
        }
    }
    return columns;
}

// A letter or word repeated at the skin's 8.25 points: every copy advances by
// the same whole number of pixels, the width measured for one, and inks the
// same columns, so the gaps between letters and between words are even to
// the pixel, and a word gap keeps its blank columns.
TEST(TextFontTest, RepeatedLettersAndWordsAreEvenlySpaced)
{
    REQUIRE_LIBERATION_SANS();
    const std::unique_ptr<Font> font = MakeFont("Arial", 8.25f, 0, Unit::Point);
    ASSERT_TRUE(font);
    struct Case {
        std::u16string unit;
        int copies;
        int blankColumns; // at least, in each copy
    };
    const Case cases[] = {
        {u"n", 12, 0},
        {u"l", 12, 0},
        {u"e ", 8, 2},
        {u"has ", 6, 2},
    };
    for (const Case& c : cases) {
        const std::string label(c.unit.begin(), c.unit.end());
        std::u16string run;
        for (int i = 0; i < c.copies; ++i) {
            run += c.unit;
        }
        const float step = font->MeasureString(c.unit, 96.0f).Width;
        ASSERT_GT(step, 0.0f) << label;
        // The step must be a whole number already, since a fraction would let copies drift against
        // the pixel grid and ink differently.
        EXPECT_EQ(step, std::round(step)) << label;
        // Exact comparison of floats works here because whole numbers of this size are held
        // without rounding.
        EXPECT_EQ(font->MeasureString(run, 96.0f).Width, step * static_cast<float>(c.copies)) << label;

        const std::vector<int> ink = InkColumns(*font, run);
        // The ink need not start at x = 2, as a glyph can have blank space on its left, so the
        // first inked column is where the copies are counted from.
        const auto first =
            static_cast<int>(std::find_if(ink.begin(), ink.end(), [](int v) { return v > 0; }) - ink.begin());
        const int period = static_cast<int>(step);
        // Keeps each index used below inside the vector. It also stops a drawing without ink, for
        // which first equals the size of the vector.
        ASSERT_LT(first + period * c.copies, static_cast<int>(ink.size())) << label;
        // Copy 0 is the pattern, and each later copy is compared with it column by column, shifted
        // by whole periods.
        for (int copy = 1; copy < c.copies; ++copy) {
            for (int x = first; x < first + period; ++x) {
                ASSERT_EQ(ink[static_cast<std::size_t>(x + copy * period)], ink[static_cast<std::size_t>(x)])
                    << label << ": copy " << copy << " differs in column " << x - first << " of " << period;
            }
        }
        // Counting in copy 0 is enough, as the loop above has shown the others to be the same. The
        // period starts at a letter's ink, so the gap after the word falls inside it.
        const int blank = static_cast<int>(std::count(ink.begin() + first, ink.begin() + first + period, 0));
        EXPECT_GE(blank, c.blankColumns) << label;
    }
}

TEST(TextFontTest, InvalidSizesMeasureAndDrawNothing)
{
    // Whichever family comes back will do, so this test needs no particular font installed.
    const std::unique_ptr<FontFamily> family = FontFamily::Create("DejaVu Sans");
    ASSERT_TRUE(family);
    struct Case {
        float emSize;
        Unit unit;
        float dpi;
    };
    // The first five sizes are wrong in themselves, the next two have a dpi that cannot be used,
    // and in the last 12000 points at 192 dpi come to 12000 * 192 / 72 = 32000 pixels, which is
    // refused too.
    const Case cases[] = {
        {0.0f, Unit::Pixel, 96.0f},
        {-12.0f, Unit::Point, 96.0f},
        {std::numeric_limits<float>::quiet_NaN(), Unit::Pixel, 96.0f},
        {std::numeric_limits<float>::infinity(), Unit::Pixel, 96.0f},
        {kMaxFontPixelSize * 2.0f, Unit::Pixel, 96.0f},
        {12.0f, Unit::Point, 0.0f},
        {12.0f, Unit::Point, std::numeric_limits<float>::quiet_NaN()},
        {12000.0f, Unit::Point, 192.0f},
    };
    // One surface takes the drawings of all cases and is not cleared between them, so the single
    // ink count at the end covers every case.
    TextTestSurface surface(40, 40);
    for (const Case& c : cases) {
        Font font(*family, c.emSize, 0, c.unit);
        EXPECT_FALSE(font.IsValid(c.dpi)) << c.emSize << " at " << c.dpi;
        const RectF extent = font.MeasureString(u"Text", c.dpi);
        EXPECT_EQ(extent.Width, 0.0f);
        EXPECT_EQ(extent.Height, 0.0f);
        EXPECT_EQ(font.GetHeight(c.dpi), 0.0f);
        // A usable font could report this character as unknown, so a count of 0 shows that the
        // text was not looked at.
        EXPECT_EQ(font.CountUnknownGlyphs(u"\U0010FFFD", c.dpi), 0);
        font.DrawString(surface.GetCanvas(), u"Text", 0.0f, 0.0f, 0xFF000000, c.dpi);
    }
    EXPECT_EQ(surface.InkCount(), 0);
}

TEST(TextFontTest, DrawsInTheColourFromTheTopLeftOfTheLayout)
{
    REQUIRE_LIBERATION_SANS();
    const std::unique_ptr<Font> font = MakeFont("Arial", 40.0f, 0, Unit::Pixel);
    ASSERT_TRUE(font);
    // A full block fills its cell from side to side.
    const std::u16string block = u"\u2588";
    // The block must come from a real glyph, since the box shown for a missing one need not fill
    // the middle that is checked below.
    ASSERT_EQ(font->CountUnknownGlyphs(block, 96.0f), 0);
    const RectF extent = font->MeasureString(block, 96.0f);
    TextTestSurface surface(120, 80);
    struct Case {
        float x;
        float y;
        ARGB color;
        std::uint32_t inside; // premultiplied
    };
    // Over a transparent surface an opaque colour is stored unchanged, while blue at alpha 0x80 is
    // stored as 0xFF * 0x80 / 255 = 0x80.
    const Case cases[] = {
        {20.0f, 10.0f, 0xFFFF0000, 0xFFFF0000},
        {50.0f, 25.0f, 0xFF00FF00, 0xFF00FF00},
        {30.0f, 5.0f, 0x800000FF, 0x80000080},
    };
    for (const Case& c : cases) {
        // Without this the ink box would also take in the block of the case before.
        surface.Clear();
        font->DrawString(surface.GetCanvas(), block, c.x, c.y, c.color, 96.0f);
        const TextTestSurface::Box ink = surface.InkBox();
        ASSERT_FALSE(ink.IsEmpty());
        // Anti-aliased edges may reach one pixel past the layout; the block
        // may reach below the line.
        EXPECT_GE(ink.left, static_cast<int>(c.x) - 1);
        EXPECT_GE(ink.top, static_cast<int>(c.y) - 1);
        EXPECT_LE(ink.right, static_cast<int>(std::ceil(c.x + extent.Width)) + 1);
        // The centre of the block is fully covered, away from the anti-aliased edges, so the
        // colour can be compared exactly.
        EXPECT_EQ(surface.Pixel(static_cast<int>(c.x + extent.Width / 2), static_cast<int>(c.y + extent.Height / 2)),
                  c.inside);
    }
}

TEST(TextFontTest, DrawingLeavesTheCairoStateAsItWas)
{
    REQUIRE_LIBERATION_SANS();
    const std::unique_ptr<Font> font = MakeFont("Arial", 20.0f, 0, Unit::Pixel);
    ASSERT_TRUE(font);
    TextTestSurface surface(60, 30);
    cairo_t* context = surface.GetContext();
    // A blue source and a shifted origin differ both from cairo's defaults and from the red of the
    // text, so a state that was reset shows up as well as one that was left changed.
    cairo_set_source_rgba(context, 0.0, 0.0, 1.0, 1.0);
    cairo_translate(context, 5.0, 3.0);
    font->DrawString(surface.GetCanvas(), u"ab", 0.0f, 0.0f, 0xFFFF0000, 96.0f);
    // Placing text in cairo sets a current point, which would otherwise become the start of the
    // caller's next path.
    EXPECT_FALSE(cairo_has_current_point(context));
    double x = 0.0;
    double y = 0.0;
    // The user-space origin maps to the translation itself, so (0, 0) must come out as (5, 3).
    cairo_user_to_device(context, &x, &y);
    EXPECT_EQ(x, 5.0);
    EXPECT_EQ(y, 3.0);
    double red = 0.0, green = 0.0, blue = 0.0, alpha = 0.0;
    // This call succeeds only for a solid colour, so it also shows that the source was not
    // replaced by another kind of pattern.
    ASSERT_EQ(cairo_pattern_get_rgba(cairo_get_source(context), &red, &green, &blue, &alpha), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(blue, 1.0);
    EXPECT_EQ(red, 0.0);
    // The text went through the translation.
    EXPECT_GE(surface.InkBox().left, 4);
}

// A font keeps its layout between drawings; a drawing under another
// transformation (a rotation, a scale) draws as a font that never drew before.
TEST(TextFontTest, ADrawingUnderAnotherTransformationDrawsAsAFreshFont)
{
    REQUIRE_LIBERATION_SANS();
    struct Case {
        const char* name;
        double xx, yx, xy, yy;
    };
    // The numbers are in the order xx, yx, xy, yy. The quarter turn maps (x, y) to (-y, x), so a
    // point 10 to the right of the origin ends up 10 below it.
    const Case cases[] = {
        {"unchanged", 1.0, 0.0, 0.0, 1.0},
        {"scaled", 2.0, 0.0, 0.0, 2.0},
        {"turned a quarter", 0.0, 1.0, -1.0, 0.0},
        {"stretched", 1.0, 0.0, 0.0, 3.0},
    };
    const std::u16string text = u"Wave";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both fonts are drawn through the same steps, so a difference can only come from what the
        // used font kept from before.
        const auto draw = [&](Font& font, TextTestSurface& surface) {
            cairo_t* context = surface.GetContext();
            cairo_save(context);
            // Moving comes before the matrix, so the offset stays 80 pixels in every case. From
            // the middle of the surface the turned text, which runs down and to the left, has
            // room.
            cairo_translate(context, 80.0, 80.0);
            const cairo_matrix_t matrix{c.xx, c.yx, c.xy, c.yy, 0.0, 0.0};
            cairo_transform(context, &matrix);
            // This call is given the text and the dpi but no canvas, so it cannot know the matrix
            // set above; the drawing that follows must still come out right after it.
            font.GetBaseline(text, 96.0f);
            font.DrawString(surface.GetCanvas(), text, 0.0f, 0.0f, 0xFF000000, 96.0f);
            cairo_restore(context);
        };
        const std::unique_ptr<Font> used = MakeFont("Arial", 13.0f, 0, Unit::Pixel);
        const std::unique_ptr<Font> fresh = MakeFont("Arial", 13.0f, 0, Unit::Pixel);
        ASSERT_TRUE(used && fresh);
        TextTestSurface first(160, 160);
        // The used font draws once without a transformation, so what it keeps dates from a
        // different one than the drawing that is compared.
        used->DrawString(first.GetCanvas(), text, 0.0f, 0.0f, 0xFF000000, 96.0f);
        TextTestSurface again(160, 160);
        draw(*used, again);
        TextTestSurface expected(160, 160);
        draw(*fresh, expected);
        // Two empty surfaces would also be equal, so the reference drawing must have ink.
        ASSERT_GT(expected.InkCount(), 0);
        int differing = 0;
        for (int y = 0; y < expected.GetHeight(); ++y) {
            for (int x = 0; x < expected.GetWidth(); ++x) {
                differing += again.Pixel(x, y) != expected.Pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST(TextFontTest, StyleBitsChooseWeightAndLines)
{
    REQUIRE_LIBERATION_SANS();
    const std::unique_ptr<FontFamily> family = FontFamily::Create("Arial");
    ASSERT_TRUE(family);
    // Returns the box around the ink first and the number of inked pixels second.
    const auto ink = [&family](std::int32_t style) {
        Font font(*family, 30.0f, style, Unit::Pixel);
        TextTestSurface surface(120, 50);
        // None of these letters reaches below the baseline, so a line under them moves the bottom
        // of the ink box and one through them does not.
        font.DrawString(surface.GetCanvas(), u"acne", 5.0f, 5.0f, 0xFF000000, 96.0f);
        return std::make_pair(surface.InkBox(), surface.InkCount());
    };
    const auto plain = ink(0);
    const auto bold = ink(FontStyleBold);
    const auto italic = ink(FontStyleItalic);
    const auto underline = ink(FontStyleUnderline);
    const auto strikeout = ink(FontStyleStrikeout);
    // Bold has to add more than a quarter: a plain count of 400 asks for over 500, more than small
    // differences in the edges would give.
    EXPECT_GT(bold.second, plain.second * 5 / 4);
    EXPECT_NE(italic.second, plain.second);
    // The underline runs below the baseline; the strike-out line through the letters.
    EXPECT_GT(underline.first.bottom, plain.first.bottom);
    EXPECT_GT(underline.second, plain.second);
    EXPECT_EQ(strikeout.first.bottom, plain.first.bottom);
    EXPECT_GT(strikeout.second, plain.second);

    Font regular(*family, 30.0f, 0, Unit::Pixel);
    Font heavy(*family, 30.0f, FontStyleBold, Unit::Pixel);
    // The bold text must also measure wider, so the weight reaches the layout and not just the
    // drawing.
    EXPECT_GT(heavy.MeasureString(u"Wide words", 96.0f).Width, regular.MeasureString(u"Wide words", 96.0f).Width);
}

// Labels in other scripts draw with real glyphs from whichever installed face
// has them.
TEST(TextFontTest, OtherScriptsFallBackToFacesThatHaveThem)
{
    REQUIRE_LIBERATION_SANS();
    const std::unique_ptr<Font> font = MakeFont("Arial", 16.0f, 0, Unit::Pixel);
    ASSERT_TRUE(font);
    const std::shared_ptr<FontCollection> installed = FontCollection::GetInstalled();
    struct Case {
        const char* script;
        std::u16string text;
    };
    const Case cases[] = {
        {"Greek", u"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac"},
        {"Cyrillic", u"\u041a\u0438\u0440\u0438\u043b\u043b\u0438\u0446\u0430"},
        {"Japanese", u"\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8"},
        {"Chinese", u"\u4e2d\u6587\u6587\u672c"},
        {"Korean", u"\ud55c\uad6d\uc5b4"},
    };
    int drawn = 0;
    for (const Case& c : cases) {
        // Which scripts are covered depends on the machine, so a script without a font is reported
        // and passed over, not failed.
        if (!installed->Covers(c.text)) {
            std::cerr << "No installed font has every " << c.script << " character of the label; case skipped\n";
            continue;
        }
        // The font is Arial's substitute, yet no character may be unknown: for installed fonts the
        // missing glyphs come from other faces.
        EXPECT_EQ(font->CountUnknownGlyphs(c.text, 96.0f), 0) << c.script;
        TextTestSurface surface(200, 30);
        font->DrawString(surface.GetCanvas(), c.text, 2.0f, 2.0f, 0xFF000000, 96.0f);
        EXPECT_GT(surface.InkCount(), 20) << c.script;
        ++drawn;
    }
    // Keeps the test from passing with nearly every script skipped; Liberation Sans is required
    // above, so two cases must always run.
    EXPECT_GE(drawn, 2) << "Liberation Sans has Greek and Cyrillic";
    // A character no face has is counted.
    if (!installed->Covers(u"\U0010FFFD")) {
        // The letters on both sides have glyphs, so just the one in the middle is counted.
        EXPECT_EQ(font->CountUnknownGlyphs(u"a\U0010FFFDb", 96.0f), 1);
    }
}

} // namespace
} // namespace ZEK::Platform::Gdi
