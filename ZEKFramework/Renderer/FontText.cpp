/*
 * Breaks a text into lines, places them in a box and reports the text's size. Newlines split the
 * text first; with wrapping on, each piece is then cut by measuring ever longer prefixes against
 * the width. LayoutLines keeps the lines and their rectangles in the object and fills each list
 * only while it is empty, so a change to the text, font or box shows only after they are emptied.
 * GetExtent works from those stored rectangles, while GetTextHeight and GetMaxLineWidth split the
 * text anew and leave them alone.
 */
#include "ZEKFramework/Renderer/FontText.h"

#include "ZEKFramework/Renderer/Font.h"
#include "ZEKFramework/Renderer/Renderer.h"
#include "ZEKFramework/Renderer/RendererServices.h"

#include <algorithm>
#include <array>

namespace ZEK {

namespace {

constexpr char16_t kLineSeparator[] = u"\n";

// The characters after which a line may be broken: space, the dashes and
// hyphens, and the fullwidth punctuation of U+FF01-FF20, U+FF3B-FF40 and
// U+FF5B-FF60.
constexpr std::array<char16_t, 53> MakeBreakCharacters()
{
    // The size must equal the number of characters added: 9 + 32 + 6 + 6 = 53. A smaller table
    // fails to compile, and a larger one would leave zero entries that make U+0000 a break
    // character.
    std::array<char16_t, 53> table{};
    std::size_t n = 0;
    for (char16_t c : {u' ', u'\u2012', u'\u2013', u'\u2014', u'\u2E3A', u'\u2E3B', u'-', u'\u2010', u'\uFE63'}) {
        table[n++] = c;
    }
    for (char16_t c = 0xFF01; c <= 0xFF20; ++c) {
        table[n++] = c;
    }
    for (char16_t c = 0xFF3B; c <= 0xFF40; ++c) {
        table[n++] = c;
    }
    for (char16_t c = 0xFF5B; c <= 0xFF60; ++c) {
        table[n++] = c;
    }
    return table;
}

constexpr std::array<char16_t, 53> kBreakCharacters = MakeBreakCharacters();

bool IsBreakCharacter(char16_t c)
{
    return std::find(kBreakCharacters.begin(), kBreakCharacters.end(), c) != kBreakCharacters.end();
}

// Opening brackets that do not end a line cut inside a word.
bool IsOpeningBracket(char16_t c)
{
    return c == u'\uFF08' || c == u'[' || c == u'(' || c == u'{';
}

// The whitespace skipped at the start of a continuation line.
bool IsLineWhitespace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// An empty text counts as whitespace only.
bool IsWhitespaceOnly(const WString& text)
{
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        if (!IsLineWhitespace(text.GetAt(i))) {
            return false;
        }
    }
    return true;
}

// The text without its leading whitespace.
WString SkipLeadingWhitespace(const WString& text)
{
    const int length = text.GetLength();
    int start = 0;
    while (start < length && IsLineWhitespace(text.GetAt(start))) {
        ++start;
    }
    return text.Mid(start);
}

// A measured piece fits when its right edge lies left of the width.
bool Fits(const RectFloat& r, std::int32_t width)
{
    // The comparison is strict: a right edge of exactly 100 does not fit a width of 100.
    return r.x + r.width < static_cast<float>(width);
}

// The font's line height; 0 without a font or before it could be measured.
std::int32_t LineHeight(const ConstRCPtr<LFont>& font)
{
    // A height of -1, meaning not measured yet, becomes 0 so that it cannot turn line offsets
    // negative.
    return font ? std::max(font->GetHeight(), 0) : 0;
}

RectFloat Measure(const ConstRCPtr<LMeasurementRenderer>& renderer, const WString& text, const ConstRCPtr<LFont>& font)
{
    if (!renderer || !font) {
        return {0, 0, 0, 0};
    }
    return renderer->MeasureText(text, font);
}

} // namespace

LFontText::LFontText(const WString& text_, const ConstRCPtr<LFont>& font_) : text(text_), font(font_) {}

LFontText::~LFontText() = default;

// Gives the number of characters of the line to keep before a break. Without a renderer or font
// nothing can be measured, so the whole line is kept. For a line that is not empty the result is
// at least 1, which BreakLines needs to come to an end.
std::uint32_t LFontText::GetFitCount(const ConstRCPtr<LMeasurementRenderer>& renderer, std::int32_t width,
                                     const WString& line) const
{
    const int length = line.GetLength();
    if (length == 0 || !renderer || !font || Fits(renderer->MeasureText(line, font), width)) {
        return static_cast<std::uint32_t>(length);
    }

    // The index of the last character of the longest prefix that fits; -1
    // when not even the first character does.
    int fit = length - 1;
    // Each prefix is measured as a whole, not summed from single characters, so the kerning
    // between them counts.
    for (int i = 0; i < length; ++i) {
        if (!Fits(renderer->MeasureText(line.Mid(0, static_cast<std::uint32_t>(i + 1)), font), width)) {
            fit = i - 1;
            break;
        }
    }
    if (fit < 0) {
        // Every line takes at least one character, or breaking never ends.
        return 1;
    }

    // Goes back to the last break character that fits. In "hello world" with room up to index 8,
    // the space at 5 is found and 6 is returned, so the space stays at the end of the first line.
    int breakAt = fit;
    while (breakAt >= 0 && !IsBreakCharacter(line.GetAt(breakAt))) {
        --breakAt;
    }
    // A word longer than the line has no break character, so it is cut at the last character that
    // fits.
    if (breakAt < 0) {
        breakAt = fit;
    }
    // An opening bracket at the cut moves to the next line: "abc(def" with room up to index 3
    // keeps "abc". The test for a position above 0 prevents a result of 0.
    if (breakAt == fit && breakAt > 0 && IsOpeningBracket(line.GetAt(breakAt))) {
        return static_cast<std::uint32_t>(breakAt);
    }
    return static_cast<std::uint32_t>(breakAt + 1);
}

void LFontText::BreakLines(const ConstRCPtr<LMeasurementRenderer>& renderer, std::int32_t width,
                           WStringArray& out) const
{
    out.Clear();
    WStringArray paragraphs;
    text.SplitInto(paragraphs, kLineSeparator);
    for (std::uint32_t p = 0; p < paragraphs.GetCount(); ++p) {
        WString line = *paragraphs.GetAt(p);
        std::uint32_t n = GetFitCount(renderer, width, line);
        WString head = line.Mid(0, n);
        // The head is added only once it is known that more follows; the last head of the
        // paragraph is added after the loop. An empty paragraph skips the loop and still gives one
        // empty line.
        while (n < static_cast<std::uint32_t>(line.GetLength())) {
            WString rest = line.Mid(static_cast<int>(n));
            // Leading whitespace is dropped from a continuation line, but a rest of nothing but
            // whitespace is kept as it is.
            if (!IsWhitespaceOnly(rest)) {
                rest = SkipLeadingWhitespace(rest);
            }
            line = rest;
            out.Add(head);
            n = GetFitCount(renderer, width, line);
            head = line.Mid(0, n);
        }
        out.Add(head);
    }
}

std::uint32_t LFontText::LayoutLines()
{
    if (lines.GetCount() == 0) {
        if (wrap) {
            BreakLines(RendererServices::GetMeasurementRenderer(), boxWidth, lines);
        } else {
            text.SplitInto(lines, kLineSeparator);
        }
    }
    if (lineRects.GetCount() == 0) {
        const ConstRCPtr<LMeasurementRenderer> renderer = RendererServices::GetMeasurementRenderer();
        lineRects.Clear();
        // An empty result still gets one empty line, so there is always a rectangle to report.
        if (lines.GetCount() == 0) {
            lines.Add(WString());
        }
        const std::uint32_t count = lines.GetCount();
        const std::int64_t height = LineHeight(font);
        // The space left over is shared out by the alignment: a box of 100 with three lines of 20
        // at 0.5 starts at (100 - 60) * 0.5 = 20. Text taller than the box gives a negative start
        // when the alignment is positive. The product is 64-bit so that many lines cannot overflow
        // it.
        const float top =
            (static_cast<float>(boxHeight) - static_cast<float>(height * static_cast<std::int64_t>(count))) *
            yAlignment;
        for (std::uint32_t i = 0; i < count; ++i) {
            RectFloat r = Measure(renderer, *lines.GetAt(i), font);
            // The width is made to run from 0 to the right edge, so x 2 with width 30 becomes 32,
            // and x -2 becomes 28.
            if (r.x != 0) {
                r.width = r.x + r.width;
                r.x = 0;
            }
            const float x = (static_cast<float>(boxWidth) - r.width) * xAlignment;
            const float y = static_cast<float>(height * static_cast<std::int64_t>(i)) + top;
            lineRects.Add(RectFloat(x, y, r.width, r.height));
        }
    }
    return lineRects.GetCount();
}

std::int32_t LFontText::GetTextHeight(std::int32_t width) const
{
    if (!font) {
        return 0;
    }
    // The lines go into a local list, so asking for the height at another width does not disturb
    // the stored layout.
    WStringArray made;
    if (wrap) {
        BreakLines(RendererServices::GetMeasurementRenderer(), width, made);
    } else {
        text.SplitInto(made, kLineSeparator);
    }
    const std::int64_t total = static_cast<std::int64_t>(LineHeight(font)) * made.GetCount();
    return static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX));
}

std::int32_t LFontText::GetMaxLineWidth() const
{
    if (!font) {
        return 0;
    }
    const ConstRCPtr<LMeasurementRenderer> renderer = RendererServices::GetMeasurementRenderer();
    WStringArray pieces;
    // Only newlines split here, even with wrapping on, so this is the width the text needs to stay
    // unwrapped.
    text.SplitInto(pieces, kLineSeparator);
    float widest = 0;
    for (std::uint32_t i = pieces.GetCount(); i-- > 0;) {
        const RectFloat r = Measure(renderer, *pieces.GetAt(i), font);
        const float right = r.x + r.width;
        if (right > widest) {
            widest = right;
        }
    }
    // Adding 0.99 before the cut rounds up nearly all fractions: 50.2 gives 51, while 50 stays 50.
    const double rounded = static_cast<double>(widest) + 0.99;
    return rounded >= 2147483647.0 ? INT32_MAX : static_cast<std::int32_t>(rounded);
}

void LFontText::GetExtent(std::int32_t& width, std::int32_t& height)
{
    const std::uint32_t count = LayoutLines();
    // The edges start at 0, so the box's origin is part of the extent: a single line at x 75 with
    // width 50 gives 125, not 50.
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const RectFloat& r = *lineRects.GetAt(i);
        // Comparisons with a value that is not a number keep the edge.
        if (r.x < left) {
            left = r.x;
        }
        if (r.y < top) {
            top = r.y;
        }
        if (r.x + r.width > right) {
            right = r.x + r.width;
        }
        if (r.y + r.height > bottom) {
            bottom = r.y + r.height;
        }
    }
    constexpr double kLimit = 8388608.0;
    // The clamp bounds the value before it is converted to an integer coordinate.
    width = ToLongCoordinate(std::clamp(static_cast<double>(right - left), -kLimit, kLimit));
    height = ToLongCoordinate(std::clamp(static_cast<double>(bottom - top), -kLimit, kLimit));
}

} // namespace ZEK
