// The OpenGL renderer's text back end. LFontRenderer measures a text through
// its glyph processor; LFreetypeFontRenderer finds a font's file through the
// font-file registry, has FreeType's cache manager open the face at the
// font's size, and hands every character of a text to a glyph processor,
// loading and rendering only what the processor does not have yet. Each
// font renderer keeps its own FreeType library and caches, so several may
// live at once (one per OpenGL renderer).
#pragma once

#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Renderer/FontRenderer/GlyphProcessor.h"
#include "ZEKFramework/Utilities/Rect.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LFont;

class LFontRenderer : public virtual LRefCountedObject {
public:
    // The text's rectangle (x, y, width, height): the processor's bounds of the
    // text, widened to the font's ascent and descent.
    virtual RectFloat MeasureText(const WString& text, const ConstRCPtr<LFont>& font) const;
    // Line height, ascent offset (negative) and descent in whole pixels;
    // E_FAIL, the outputs untouched, when the font's size cannot be had.
    virtual ZEKRESULT GetFontMetrics(const ConstRCPtr<LFont>& font, std::int32_t& height, std::int32_t& ascentOffset,
                                     std::int32_t& descent) const = 0;
    // Walks the text through the processor (flags as its BeginText takes
    // them) from pen (0, 0); start is the first character's position. A
    // positive maximum width ends the walk before the first glyph whose right
    // edge lies beyond it. Returns the characters walked.
    virtual std::int32_t RenderText(const WString& text, const ConstRCPtr<LFont>& font,
                                    const ConstRCPtr<LGlyphProcessor>& processor, std::int32_t start, float maxWidth,
                                    std::int32_t flags) const = 0;
    // The processor's bounds of the last text; zeros without a processor.
    virtual void GetTextBounds(float bounds[4]) const;

    const ConstRCPtr<LGlyphProcessor>& GetGlyphProcessor() const { return mProcessor; }

protected:
    explicit LFontRenderer(const ConstRCPtr<LGlyphProcessor>& processor) : mProcessor(processor) {}

private:
    ConstRCPtr<LGlyphProcessor> mProcessor;
};

class LFreetypeFontRenderer : public LFontRenderer {
public:
    // The FreeType cache manager's limits.
    static constexpr std::uint32_t kMaxFaces = 8;
    static constexpr std::uint32_t kMaxSizes = 16;
    static constexpr std::uint32_t kMaxBytes = 4194304;

    // Registers as a user of the font-file registry (the first user scans the
    // font files) and sets FreeType up; a failing FreeType step leaves the
    // renderer without text (size lookups fail).
    explicit LFreetypeFontRenderer(const ConstRCPtr<LGlyphProcessor>& processor);
    ~LFreetypeFontRenderer() override;

    ZEKRESULT GetFontMetrics(const ConstRCPtr<LFont>& font, std::int32_t& height, std::int32_t& ascentOffset,
                             std::int32_t& descent) const override;
    std::int32_t RenderText(const WString& text, const ConstRCPtr<LFont>& font,
                            const ConstRCPtr<LGlyphProcessor>& processor, std::int32_t start, float maxWidth,
                            std::int32_t flags) const override;

private:
    struct FreeTypeState;
    FreeTypeState* mState = nullptr;
};

} // namespace ZEK
