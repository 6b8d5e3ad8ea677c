/*
 * Turns the characters of a text into textured quads or a bounding rectangle, asking for a glyph's
 * image when its font's atlas lacks it. BeginText picks the font's cache entry; then FindGlyph
 * looks a character up and ProcessGlyph places it, with mCurrentGlyph carrying the lookup from one
 * to the other, so the two have to be called in pairs. Quads gather in mQuads and go out as one
 * batch from EndText, or earlier when a new glyph is about to change the atlas.
 */
#include "ZEKFramework/Renderer/OpenGL/GLGlyphRenderer.h"

#include "ZEKFramework/Renderer/Font.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace ZEK {

RCPtr<LGLGlyphRenderer::LCachedFont> LGLGlyphRenderer::LCachedFont::Create(const ConstRCPtr<LFont>& font)
{
    RCPtr<LCachedFont> made(new LCachedFont());
    made->mFont = font;
    // A first row as tall as the font size, held to what a cell can be.
    const std::int32_t size = font ? static_cast<std::int32_t>(std::clamp(font->GetSize(), 0.0f, 512.0f)) : 0;
    made->ReserveSpace(0, size);
    return made;
}

void LGLGlyphRenderer::LCachedFont::StartAfresh()
{
    // The glyph table must go together with the pixels: an entry left in it would point at a cell
    // that is blank or reused.
    mGlyphs.Clear();
    mPenX = 0;
    mRowTop = 0;
    mRowHeight = 0;
    if (mAtlas) {
        std::memset(mAtlas->GetPixels(0, 0), 0, mAtlas->GetSize());
        mDirty = {0, 0, static_cast<float>(kAtlasWidth), static_cast<float>(mAtlas->GetHeight())};
    }
}

// Moving the pen past the cell is left to AdvancePen. The right-hand limit is 511: with the pen at
// 500, a cell 11 wide stays in the row, while one 12 wide starts the next.
void LGLGlyphRenderer::LCachedFont::ReserveSpace(std::int32_t w, std::int32_t h)
{
    mRowHeight = std::max(mRowHeight, h);
    if (mPenX + w > kAtlasWidth - 1) {
        mRowTop += mRowHeight;
        mPenX = 0;
        mRowHeight = h;
    }
    if (mRowTop + h > kMaxAtlasHeight) {
        StartAfresh();
        mRowHeight = h;
    }
    const std::int32_t needed = mRowTop + h;
    if (!mAtlas) {
        mAtlas = RCPtr<LPixelBuffer<std::uint8_t>>(
            new LPixelBuffer<std::uint8_t>(kAtlasWidth, mRowHeight, kAtlasWidth, nullptr));
    }
    const std::int32_t oldHeight = mAtlas->GetHeight();
    if (needed < oldHeight) {
        return;
    }
    std::int32_t height = NextTextureSide(needed);
    while (height < needed) {
        height *= 2;
    }
    RCPtr<LPixelBuffer<std::uint8_t>> grown(new LPixelBuffer<std::uint8_t>(kAtlasWidth, height, kAtlasWidth, nullptr));
    // Both buffers are kAtlasWidth wide, so a row lies at the same offset in each and one copy
    // keeps the glyphs at their recorded atlasX and atlasY.
    const std::uint32_t keep = std::min(mAtlas->GetSize(), grown->GetSize());
    if (keep > 0) {
        std::memcpy(grown->GetPixels(0, 0), mAtlas->GetPixels(0, 0), keep);
    }
    mAtlas = grown;
    mDirty = {0, 0, static_cast<float>(kAtlasWidth), static_cast<float>(height)};
}

void LGLGlyphRenderer::LCachedFont::CopyGlyph(const LPixelBuffer<std::uint8_t>& bitmap, std::int32_t x, std::int32_t y)
{
    const std::int32_t h = std::min(bitmap.GetHeight(), kMaxGlyphSide);
    const std::int32_t w = std::min(bitmap.GetWidth(), kMaxGlyphSide);
    if (h <= 0 || !mAtlas) {
        return;
    }
    for (std::int32_t row = 0; row < h && w > 0; ++row) {
        const std::uint8_t* from = bitmap.GetPixels(0, row);
        std::uint8_t* to = mAtlas->GetPixels(x, y + row);
        if (!from || !to) {
            break;
        }
        std::memcpy(to, from, static_cast<std::size_t>(w));
    }
    const float cx = static_cast<float>(x - 1);
    const float cy = static_cast<float>(y - 1);
    const float cr = cx + static_cast<float>(w + 2);
    const float cb = cy + static_cast<float>(h + 2);
    const float nx = std::min(mDirty.x, cx);
    const float ny = std::min(mDirty.y, cy);
    const float nr = std::max(mDirty.x + mDirty.width, cr);
    const float nb = std::max(mDirty.y + mDirty.height, cb);
    mDirty = {nx, ny, nr - nx, nb - ny};
}

void LGLGlyphRenderer::LCachedFont::UpdateTexture()
{
    // mDirty just tells whether a load is due: the atlas is loaded whole, then the rectangle is
    // emptied.
    if (mDirty.width <= FLT_EPSILON || mDirty.height <= FLT_EPSILON || !mAtlas) {
        return;
    }
    TextureImage image;
    image.Set(mAtlas->GetPixels(0, 0), kAtlasWidth, 1, kAtlasWidth, mAtlas->GetHeight(), GL_ALPHA, GL_UNSIGNED_BYTE);
    Load(image, GL_ALPHA, kNearest);
    image.Release();
    mDirty = {0, 0, 0, 0};
}

ConstRCPtr<LGlyphProcessor> LGLGlyphRenderer::Create()
{
    return ConstRCPtr<LGlyphProcessor>(new LGLGlyphRenderer());
}

LGLGlyphRenderer::~LGLGlyphRenderer() = default;

void LGLGlyphRenderer::BeginText(const ConstRCPtr<LFont>& font, std::int32_t flags)
{
    mFlags = flags;
    // Starting from zeros, not from extremes, the bounds take in the text's origin, and an empty
    // text measures 0 by 0.
    std::fill(mBounds, mBounds + 4, 0.0f);
    mQuads.clear();
    RCPtr<LCachedFont>& entry = mFontCache.GetEntry(font, false);
    if (!entry) {
        entry = LCachedFont::Create(font);
    }
    mCurrentFont = entry;
    // Glyphs added by a text without kKeepTexture are in the atlas but not yet in the texture;
    // they are loaded here, before a quad needs them.
    if (flags & kKeepTexture) {
        mCurrentFont->UpdateTexture();
    }
}

void LGLGlyphRenderer::DrawPendingQuads()
{
    if (mCurrentFont && !mQuads.empty()) {
        if (mBatchHandler) {
            // Each vertex is s, t, x, y.
            float left = FLT_MAX;
            float top = FLT_MAX;
            float right = -FLT_MAX;
            float bottom = -FLT_MAX;
            for (std::size_t i = 0; i + 3 < mQuads.size(); i += 4) {
                left = std::min(left, mQuads[i + 2]);
                right = std::max(right, mQuads[i + 2]);
                top = std::min(top, mQuads[i + 3]);
                bottom = std::max(bottom, mQuads[i + 3]);
            }
            mBatchHandler({left, top, right - left, bottom - top});
        }
        mCurrentFont->DrawQuads(mQuads);
    }
    mQuads.clear();
}

void LGLGlyphRenderer::EndText()
{
    DrawPendingQuads();
    mCurrentFont = nullptr;
}

// Returns the parts the caller has to fill in before ProcessGlyph, or 0 when the cache supplied
// them. A miss shows as character 0 in mCurrentGlyph, the mark that ProcessGlyph tests.
std::uint16_t LGLGlyphRenderer::FindGlyph(SGlyphInfo& glyph)
{
    if (!mCurrentFont) {
        return 0;
    }
    mCurrentGlyph = mCurrentFont->GetGlyphs().Find(glyph.character, SCachedGlyph{});
    if (mCurrentGlyph.character != 0) {
        std::copy(mCurrentGlyph.box, mCurrentGlyph.box + 4, glyph.box);
        glyph.advance = mCurrentGlyph.advance;
        glyph.glyphIndex = mCurrentGlyph.glyphIndex;
        return 0;
    }
    return kNeedIndexAndAdvance | kNeedBox | kNeedBitmap;
}

void LGLGlyphRenderer::ProcessGlyph(const SGlyphInfo& glyph)
{
    if (!mCurrentFont) {
        return;
    }
    if (mCurrentGlyph.character == 0) {
        // The texture may be loaded anew: the quads of its present content
        // are drawn first.
        DrawPendingQuads();
        mCurrentGlyph.character = glyph.character;
        std::copy(glyph.box, glyph.box + 4, mCurrentGlyph.box);
        mCurrentGlyph.advance = glyph.advance;
        mCurrentGlyph.glyphIndex = glyph.glyphIndex;
        const std::int32_t w = glyph.bitmap ? std::min(glyph.bitmap->GetWidth(), kMaxGlyphSide) : 0;
        const std::int32_t h = glyph.bitmap ? std::min(glyph.bitmap->GetHeight(), kMaxGlyphSide) : 0;
        // The cell is 2 larger each way for the border: 10 x 12 takes 12 x 14, and at pen 24 the
        // image goes to x 25 and the pen on to 36. Pen and row are read after ReserveSpace, which
        // may have changed them.
        mCurrentFont->ReserveSpace(w + 2, h + 2);
        mCurrentGlyph.atlasX = static_cast<std::uint16_t>(mCurrentFont->GetPenX() + 1);
        mCurrentGlyph.atlasY = static_cast<std::uint16_t>(mCurrentFont->GetRowTop() + 1);
        if (glyph.bitmap) {
            mCurrentFont->CopyGlyph(*glyph.bitmap, mCurrentGlyph.atlasX, mCurrentGlyph.atlasY);
        }
        mCurrentFont->AdvancePen(w + 2);
        if (mFlags & kKeepTexture) {
            mCurrentFont->UpdateTexture();
        }
        // Added last: ReserveSpace may empty the table, and would take an entry added before it
        // along.
        mCurrentFont->GetGlyphs().Add(mCurrentGlyph);
    }
    if (!(mFlags & (kGatherBounds | kDraw))) {
        return;
    }
    const float l = mCurrentGlyph.box[0];
    const float t = mCurrentGlyph.box[1];
    const float r = mCurrentGlyph.box[2];
    const float b = mCurrentGlyph.box[3];
    const float px = glyph.penX;
    const float py = glyph.penY;
    // The box edges give both the cut from the atlas and the place on screen: with ax 25, l 1, r 9
    // and px 40 the quad takes 25 to 33 across and lands on 41 to 49.
    if (mFlags & kDraw) {
        const float a = static_cast<float>(mCurrentFont->GetFont()->GetAscent());
        const float ax = mCurrentGlyph.atlasX;
        const float ay = mCurrentGlyph.atlasY;
        mCurrentFont->AppendQuad(mQuads, ax, ay, ax + r - l, ay + b - t, px + l, t - (a + py), px + r, b - (a + py));
    }
    if (mFlags & kGatherBounds) {
        const float advance = static_cast<float>(GlyphAdvanceX(mCurrentGlyph.advance) >> 6);
        mBounds[0] = std::min(mBounds[0], px);
        mBounds[1] = std::min(mBounds[1], py + t);
        mBounds[2] = std::max(mBounds[2], px + advance);
        mBounds[3] = std::max(mBounds[3], py + b);
    }
}

void LGLGlyphRenderer::GetTextBounds(float bounds[4]) const
{
    std::copy(mBounds, mBounds + 4, bounds);
}

} // namespace ZEK
