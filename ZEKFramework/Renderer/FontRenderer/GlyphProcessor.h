// What the text back end (LFontRenderer) and a glyph processor (the OpenGL
// glyph renderer) share: the record of one character on its way from the
// rasteriser, the per-font glyph cache record and its hash list, and the
// processor interface through which every character of a text is drawn or
// measured.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/Graphics/PixelBuffer.h"
#include "ZEKFramework/Utilities/HashedList.h"

#include <algorithm>
#include <cstdint>

namespace ZEK {

class LFont;

// A glyph box edge in its 8-bit field: values beyond the field are held at
// its limits instead of wrapping.
constexpr std::int8_t ClampGlyphBox(std::int64_t value)
{
    return static_cast<std::int8_t>(std::clamp<std::int64_t>(value, INT8_MIN, INT8_MAX));
}

// An advance component (1/64 pixel) in its signed 16-bit half, held at the
// limits instead of wrapping.
constexpr std::uint32_t ClampGlyphAdvance(std::int64_t value)
{
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp<std::int64_t>(value, INT16_MIN, INT16_MAX)));
}

// The packed advance: x in the low 16 bits, y in the high 16 bits.
constexpr std::uint32_t PackGlyphAdvance(std::int64_t x, std::int64_t y)
{
    return ClampGlyphAdvance(x) | (ClampGlyphAdvance(y) << 16);
}
constexpr std::int16_t GlyphAdvanceX(std::uint32_t advance)
{
    return static_cast<std::int16_t>(advance & 0xFFFFu);
}
constexpr std::int16_t GlyphAdvanceY(std::uint32_t advance)
{
    return static_cast<std::int16_t>(advance >> 16);
}

class LGlyphProcessor : public virtual LRefCountedObject {
public:
    // Flags of BeginText.
    static constexpr std::int32_t kGatherBounds = 2;
    static constexpr std::int32_t kKeepTexture = 4;
    static constexpr std::int32_t kDraw = 8;
    static constexpr std::int32_t kDrawFlags = 15;
    static constexpr std::int32_t kMeasureFlags = 3;

    // What FindGlyph asks the caller to supply.
    static constexpr std::uint16_t kNeedIndexAndAdvance = 1;
    static constexpr std::uint16_t kNeedBox = 2;
    static constexpr std::uint16_t kNeedBitmap = 4;

    // One character of a text.
    struct SGlyphInfo {
        // The character's index in the text.
        std::int32_t position = 0;
        // Its UTF-16 code unit, zero-extended.
        std::int32_t character = 0;
        // Pen position in pixels from the start of the text; y counts upwards.
        float penX = 0;
        float penY = 0;
        // Box in whole pixels relative to the pen, y downwards: left, top,
        // right, bottom.
        std::int8_t box[4] = {0, 0, 0, 0};
        // Packed advance (PackGlyphAdvance), 1/64 pixel.
        std::uint32_t advance = 0;
        // 0: the font has no glyph for the character.
        std::uint32_t glyphIndex = 0;
        // The rendered glyph, when the processor asked for it.
        ConstRCPtr<LPixelBuffer<std::uint8_t>> bitmap;
    };

    // What a processor keeps per character of a font; character 0 marks an
    // empty record.
    struct SCachedGlyph {
        std::int32_t character = 0;
        std::uint32_t glyphIndex = 0;
        std::int8_t box[4] = {0, 0, 0, 0};
        std::uint32_t advance = 0;
        // The glyph image's top-left pixel in the font's atlas.
        std::uint16_t atlasX = 0;
        std::uint16_t atlasY = 0;

        std::int32_t GetUniqueID() const { return character; }
    };

    using GlyphCache =
        HashedList<SCachedGlyph, std::int32_t, &SCachedGlyph::GetUniqueID, 8, &GetBits<8, 0, std::int32_t>>;

    // Starts a text in the font; clears the bounds.
    virtual void BeginText(const ConstRCPtr<LFont>& font, std::int32_t flags) = 0;
    virtual void EndText() = 0;
    // 0 when the processor knows the character (box, advance and glyph index
    // filled in), else the kNeed... values of what the caller must supply.
    virtual std::uint16_t FindGlyph(SGlyphInfo& glyph) = 0;
    virtual void ProcessGlyph(const SGlyphInfo& glyph) = 0;
    // Left, top, right, bottom gathered since BeginText.
    virtual void GetTextBounds(float bounds[4]) const = 0;
};

} // namespace ZEK
