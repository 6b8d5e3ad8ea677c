// The OpenGL renderer's glyph processor. Per font (at most 16 at a time, the
// least recently used making way) it keeps an atlas: an 8-bit texture 512
// pixels wide into which each glyph image is copied once, in rows, with a
// zero border around each. Drawing a character is one textured quad from the
// atlas; measuring widens a bounding rectangle. Everything is relative to the
// text's origin, which the renderer moves there before the text.
//
// Bounds: a glyph image wider or taller than a cell allows (510 pixels) is
// cut to it, and an atlas stops growing at kMaxAtlasHeight rows: a glyph
// that does not fit any more empties the font's atlas (its glyphs are
// rasterised again when next used) and starts it afresh.
#pragma once

#include "ZEKFramework/Renderer/Font.h"
#include "ZEKFramework/Renderer/FontRenderer/GlyphProcessor.h"
#include "ZEKFramework/Renderer/OpenGL/GLTexture.h"
#include "ZEKFramework/Utilities/PurgableObjectCache.h"
#include "ZEKFramework/Utilities/Rect.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace ZEK {

class LFont;

class LGLGlyphRenderer : public LGlyphProcessor {
public:
    static constexpr std::int32_t kAtlasWidth = 512;
    // The widest and tallest glyph image a cell takes.
    static constexpr std::int32_t kMaxGlyphSide = kAtlasWidth - 2;
    static constexpr std::int32_t kMaxAtlasHeight = 2048;
    static constexpr std::uint32_t kFontCacheCapacity = 16;

    class LCachedFont : public LGLTexture {
    public:
        static RCPtr<LCachedFont> Create(const ConstRCPtr<LFont>& font);

        // Makes room for a cell of w x h at the pen: a new row when it does not
        // fit the current one, a taller atlas when the row does not fit it.
        void ReserveSpace(std::int32_t w, std::int32_t h);
        // Copies the glyph image into the atlas at (x, y) and marks it dirty.
        void CopyGlyph(const LPixelBuffer<std::uint8_t>& bitmap, std::int32_t x, std::int32_t y);
        // Loads the atlas into the texture when it changed since the last load.
        void UpdateTexture();

        const ConstRCPtr<LFont>& GetFont() const { return mFont; }
        std::int32_t GetPenX() const { return mPenX; }
        std::int32_t GetRowTop() const { return mRowTop; }
        std::int32_t GetRowHeight() const { return mRowHeight; }
        const RCPtr<LPixelBuffer<std::uint8_t>>& GetAtlas() const { return mAtlas; }
        const RectFloat& GetDirty() const { return mDirty; }
        GlyphCache& GetGlyphs() { return mGlyphs; }
        const GlyphCache& GetGlyphs() const { return mGlyphs; }
        void AdvancePen(std::int32_t by) { mPenX += by; }

    private:
        LCachedFont() = default;
        // Empties the atlas and the glyph cache, keeping the atlas's size.
        void StartAfresh();

        ConstRCPtr<LFont> mFont;
        std::int32_t mPenX = 0;
        std::int32_t mRowTop = 0;
        std::int32_t mRowHeight = 0;
        RCPtr<LPixelBuffer<std::uint8_t>> mAtlas;
        RectFloat mDirty{0, 0, 0, 0};
        GlyphCache mGlyphs;
    };

    using FontCache = PurgableObjectCache<LCachedFont, ConstRCPtr<LFont>, std::int32_t, &LFont::GetUniqueID, 8,
                                          &GetBits<8, 4, std::int32_t>>;

    static ConstRCPtr<LGlyphProcessor> Create();
    ~LGLGlyphRenderer() override;

    void BeginText(const ConstRCPtr<LFont>& font, std::int32_t flags) override;
    void EndText() override;
    std::uint16_t FindGlyph(SGlyphInfo& glyph) override;
    void ProcessGlyph(const SGlyphInfo& glyph) override;
    void GetTextBounds(float bounds[4]) const override;

    // Called with the bounds (in the text's coordinates) of each batch of
    // glyph quads just before it is drawn; null for none.
    using BatchHandler = std::function<void(const RectFloat& bounds)>;
    void SetBatchHandler(BatchHandler handler) { mBatchHandler = std::move(handler); }

    const FontCache& GetFontCache() const { return mFontCache; }
    const RCPtr<LCachedFont>& GetCurrentFont() const { return mCurrentFont; }

private:
    LGLGlyphRenderer() = default;

    FontCache mFontCache{kFontCacheCapacity};
    RCPtr<LCachedFont> mCurrentFont;
    SCachedGlyph mCurrentGlyph;
    float mBounds[4] = {0, 0, 0, 0};
    std::int32_t mFlags = 0;
    // The glyph quads of the current font not drawn yet: drawn as one batch
    // when the text ends or before the atlas texture is loaded anew.
    std::vector<float> mQuads;
    BatchHandler mBatchHandler;

    void DrawPendingQuads();
};

} // namespace ZEK
