// A block of text laid out in a box: the label of a look, the text of a text
// box, and the measuring behind sizing a control to its text. The text is
// split into lines at line feeds, and with the wrap flag also broken to the
// box width; every line is placed by two alignment fractions. All measuring
// goes through the application's measurement renderer, so layout needs no
// render pass. The lines and their rectangles are computed on first use and
// kept until the owner empties the caches after changing the text, font,
// box, wrap flag or alignment (a new alignment only invalidates the
// rectangles).
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/Rect.h"
#include "ZEKFramework/Utilities/Storage/Array.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cstdint>

namespace ZEK {

class LFont;
class LMeasurementRenderer;

class LFontText : public virtual LRefCountedObject {
public:
    // Both alignments 0, no wrapping, a 0 x 0 box, both caches empty.
    LFontText(const WString& text, const ConstRCPtr<LFont>& font);
    LFontText(const LFontText&) = delete;
    LFontText& operator=(const LFontText&) = delete;
    ~LFontText() override;

    // Fills the caches that are empty (the lines first, then the rectangles)
    // and returns the number of line rectangles, at least 1: an empty text is
    // one empty line. Line i lies at x = (box width - its width) * x alignment
    // and y = line height * i + (box height - line height * count) * y
    // alignment. Without a font the lines measure 0 x 0 and have height 0.
    std::uint32_t LayoutLines();
    // The line height times the number of lines the text takes at that width
    // (broken to it only with the wrap flag); 0 without a font. Leaves the
    // caches alone.
    std::int32_t GetTextHeight(std::int32_t width) const;
    // The width of the widest paragraph, rounded up (+0.99, truncated); the
    // wrap flag is ignored; 0 without a font.
    std::int32_t GetMaxLineWidth() const;
    // The width and height of the union of the origin and the laid-out line
    // rectangles, each held to +-8388608 and rounded half away from zero.
    void GetExtent(std::int32_t& width, std::int32_t& height);

    // Replaces lines with the text wrapped to width: paragraphs at line feeds,
    // each broken where GetFitCount says; a wrapped line keeps its trailing
    // break character, and a continuation line starts after the whitespace
    // that follows the break unless nothing but whitespace is left. Every
    // line takes at least one character, so this always ends. Without a
    // renderer or a font nothing can be measured: the lines are the
    // paragraphs.
    void BreakLines(const ConstRCPtr<LMeasurementRenderer>& renderer, std::int32_t width, WStringArray& lines) const;
    // How many leading characters of text go on one line of that width: all
    // of them when the whole text measures below the width (equal does not
    // fit); else up to and including the last break character among the
    // characters that fit, or the characters that fit when there is none, an
    // opening bracket standing last moving to the next line. At least 1 for a
    // text that is not empty, even when not one character fits.
    std::uint32_t GetFitCount(const ConstRCPtr<LMeasurementRenderer>& renderer, std::int32_t width,
                              const WString& text) const;

    // The owner sets these directly and empties the caches as the header
    // comment says.
    WString text;
    ConstRCPtr<LFont> font;
    // 0 left or top, 0.5 centred, 1 right or bottom, or any fraction between.
    float xAlignment = 0.0f;
    float yAlignment = 0.0f;
    bool wrap = false;
    std::int32_t boxWidth = 0;
    std::int32_t boxHeight = 0;
    // Caches: empty means not computed yet.
    WStringArray lines;
    Array<RectFloat> lineRects;
};

using FontTextRCPtr = RCPtr<LFontText>;
using ConstFontTextRCPtr = ConstRCPtr<LFontText>;

} // namespace ZEK
