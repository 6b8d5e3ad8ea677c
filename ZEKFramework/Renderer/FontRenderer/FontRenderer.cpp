/*
 * Walks a text character by character along a pen, gets glyphs from FreeType and passes them to an
 * LGlyphProcessor that draws or measures them. Measuring is the same walk with other flags, after
 * which the bounds are read back from the processor. LookupSize turns a font into a registry file
 * id, and FreeType's cache manager calls RequestFace with that id when it has to open the file.
 * The font-file registry must therefore have a user for as long as the manager lives, which the
 * constructor and destructor see to.
 */
#include "ZEKFramework/Renderer/FontRenderer/FontRenderer.h"

#include "Platform/Graphics/FreeType.h"
#include "ZEKFramework/Renderer/Font.h"
#include "ZEKFramework/Renderer/FontRenderer/FontFileInfo.h"

#include <algorithm>
#include <cstdint>

namespace ZEK {

RectFloat LFontRenderer::MeasureText(const WString& text, const ConstRCPtr<LFont>& font) const
{
    float b[4] = {0, 0, 0, 0};
    // Nothing walked (an empty text, or a font whose size cannot be had) measures as zeros.
    if (RenderText(text, font, mProcessor, 0, 0, LGlyphProcessor::kMeasureFlags) > 0) {
        GetTextBounds(b);
    }
    // Ascent and descent widen the box so that texts in one font share at least the line's extent.
    // Bounds of 1, -9, 30, 2 with ascent -12 and descent 3 give x 1, y -12, width 30 + 1 - 1 = 30
    // and height 15. With zero bounds the width is still 1.
    const float ascent = static_cast<float>(font->GetAscent());
    const float descent = static_cast<float>(font->GetDescent());
    const float top = std::min(b[1], ascent);
    const float bottom = std::max(b[3], descent);
    return {b[0], top, b[2] + 1 - b[0], bottom - top};
}

void LFontRenderer::GetTextBounds(float bounds[4]) const
{
    if (!mProcessor) {
        std::fill(bounds, bounds + 4, 0.0f);
        return;
    }
    mProcessor->GetTextBounds(bounds);
}

struct LFreetypeFontRenderer::FreeTypeState {
    FT_Library library = nullptr;
    FTC_Manager manager = nullptr;
    FTC_CMapCache cmapCache = nullptr;
    FTC_ImageCache imageCache = nullptr;

    // The cache manager's face ids are file ids plus one (0 is no id).
    static FTC_FaceID FaceIdOf(std::int32_t fileId)
    {
        // Without the added one, file id 0, the regular face of the first record, would become a
        // null face id.
        return reinterpret_cast<FTC_FaceID>(static_cast<std::intptr_t>(fileId) + 1);
    }

    // The cache manager calls this when a face is not among those it holds open. It takes the one
    // off again and asks the registry for the file.
    static FT_Error RequestFace(FTC_FaceID faceId, FT_Library library, FT_Pointer, FT_Face* face)
    {
        const auto fileId = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(faceId) - 1);
        const std::string path = ToUtf8(LFontFileInfo::GetFilePath(fileId));
        return Platform::Fonts::OpenFontFace(library, path, LFontFileInfo::GetFaceIndex(fileId), face);
    }

    // The largest size in points FreeType is asked for: its sizes are 16-bit
    // pixel counts (65535 pixels at 96 dpi is 49151 points).
    static constexpr float kMaxPoints = 49151.0f;

    // The size and its face belong to the cache manager: callers must not release them, and a
    // later lookup may evict them, so they are fetched anew for each text. GetFileID runs first,
    // so an unknown family raises an error instead of giving null.
    FT_Size LookupSize(const ConstRCPtr<LFont>& font) const
    {
        const float points = font->GetSize();
        FTC_ScalerRec scaler{};
        scaler.face_id = FaceIdOf(LFontFileInfo::GetFileID(font));
        // A size FreeType cannot take (not positive, not finite or beyond its
        // range) fails the lookup like a font it cannot open.
        if (!(points > 0.0f && points <= kMaxPoints)) {
            // The condition is written as a negated range because a size that is not a number
            // fails every comparison and so ends up here as well.
            return nullptr;
        }
        scaler.width = 0;
        // With pixel at 0 the height counts in 1/64 point and is scaled by the resolution: 12
        // points become 768, which is 16 pixels at 96 dpi. A width of 0 means the same as the
        // height.
        scaler.height = static_cast<FT_UInt>(points * 64);
        scaler.pixel = 0;
        scaler.x_res = 96;
        scaler.y_res = 96;
        FT_Size size = nullptr;
        if (!manager || FTC_Manager_LookupSize(manager, &scaler, &size) != 0) {
            return nullptr;
        }
        return size;
    }
};

LFreetypeFontRenderer::LFreetypeFontRenderer(const ConstRCPtr<LGlyphProcessor>& processor)
    : LFontRenderer(processor), mState(new FreeTypeState())
{
    // Registering comes before any step that can return early, so the ReleaseUser in the
    // destructor is matched even when FreeType fails to start.
    LFontFileInfo::AddUser();
    if (FT_Init_FreeType(&mState->library) != 0) {
        mState->library = nullptr;
        return;
    }
    if (FTC_Manager_New(mState->library, kMaxFaces, kMaxSizes, kMaxBytes, &FreeTypeState::RequestFace, nullptr,
                        &mState->manager) != 0) {
        mState->manager = nullptr;
        return;
    }
    if (FTC_CMapCache_New(mState->manager, &mState->cmapCache) == 0) {
        FTC_ImageCache_New(mState->manager, &mState->imageCache);
    }
}

LFreetypeFontRenderer::~LFreetypeFontRenderer()
{
    // The manager goes before the library because the faces it holds open were created from that
    // library. Its caches go with it.
    if (mState->manager) {
        FTC_Manager_Done(mState->manager);
    }
    if (mState->library) {
        FT_Done_FreeType(mState->library);
    }
    delete mState;
    LFontFileInfo::ReleaseUser();
}

ZEKRESULT LFreetypeFontRenderer::GetFontMetrics(const ConstRCPtr<LFont>& font, std::int32_t& height,
                                                std::int32_t& ascentOffset, std::int32_t& descent) const
{
    const FT_Size size = mState->LookupSize(font);
    if (!size) {
        return E_FAIL;
    }
    const FT_Size_Metrics& m = size->metrics;
    // FreeType metrics are in 1/64 pixel with y upwards, so both signs are turned: an ascender of
    // 960 gives -15 and a descender of -256 gives 4. The shift rounds down, so a descender of -250
    // also gives 4.
    ascentOffset = -static_cast<std::int32_t>(m.ascender >> 6);
    descent = -static_cast<std::int32_t>(m.descender >> 6);
    const auto pointPixels = static_cast<std::int32_t>(96.0 * font->GetSize() / 72.0);
    // The largest of three candidates keeps lines from overlapping. With a font height of 17, a 12
    // point size (16 pixels) and 15 + 4 = 19 from ascent and descent, the line height is 19.
    height = std::max({static_cast<std::int32_t>(m.height >> 6), pointPixels, descent - ascentOffset});
    return S_OK;
}

namespace {

// A FreeType bitmap as 8-bit coverage: monochrome bits become 0 or 255.
ConstRCPtr<LPixelBuffer<std::uint8_t>> CoverageOf(const FT_Bitmap& bitmap)
{
    const auto width = static_cast<std::int32_t>(bitmap.width);
    const auto rows = static_cast<std::int32_t>(bitmap.rows);
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        RCPtr<LPixelBuffer<std::uint8_t>> mono(new LPixelBuffer<std::uint8_t>(width, rows, width, nullptr));
        for (std::int32_t y = 0; y < rows; ++y) {
            const std::uint8_t* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
            std::uint8_t* out = mono->GetPixels(0, y);
            for (std::int32_t x = 0; x < width; ++x) {
                // The leftmost pixel is the highest bit of a byte: x = 10 reads byte 1 with mask
                // 0x20.
                out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
            }
        }
        return mono;
    }
    if (bitmap.pitch < 0) {
        return ConstRCPtr<LPixelBuffer<std::uint8_t>>(new LPixelBuffer<std::uint8_t>(width, rows, width, nullptr));
    }
    return ConstRCPtr<LPixelBuffer<std::uint8_t>>(
        new LPixelBuffer<std::uint8_t>(width, rows, bitmap.pitch, rows > 0 ? bitmap.buffer : nullptr));
}

} // namespace

std::int32_t LFreetypeFontRenderer::RenderText(const WString& text, const ConstRCPtr<LFont>& font,
                                               const ConstRCPtr<LGlyphProcessor>& constProcessor, std::int32_t start,
                                               float maxWidth, std::int32_t flags) const
{
    const FT_Size size = mState->LookupSize(font);
    // Leaving here skips BeginText, so the processor still has the bounds of an earlier text. That
    // is why MeasureText reads them only after a count above 0.
    if (!size || !constProcessor) {
        return 0;
    }
    // The processor keeps its caches and bounds while it works.
    LGlyphProcessor& processor = const_cast<LGlyphProcessor&>(*constProcessor);
    const FT_Face face = size->face;
    const bool kerning = FT_HAS_KERNING(face);
    const bool mono = font->GetSize() < 8.0f;

    LGlyphProcessor::SGlyphInfo glyph;
    glyph.position = start;
    FT_UInt previous = 0;
    processor.BeginText(font, flags);
    const std::int32_t length = text.GetLength();
    const char16_t* units = text.GetString();
    std::int32_t walked = 0;
    for (; walked < length; ++walked) {
        // The fields of the character are reset on each round, while the pen carries on from the
        // glyph before.
        glyph.character = units[walked];
        glyph.glyphIndex = 0;
        glyph.bitmap = nullptr;
        std::fill(glyph.box, glyph.box + 4, std::int8_t{0});
        glyph.advance = 0;

        const std::uint16_t need = processor.FindGlyph(glyph);
        // A character the processor already knows skips FreeType altogether and uses the stored
        // index, box and advance.
        const FT_UInt index = need ? FT_Get_Char_Index(face, static_cast<FT_ULong>(units[walked])) : glyph.glyphIndex;
        // A character without a glyph is not passed on and does not move the pen, but it still
        // counts as walked, so positions keep matching the text.
        if (index == 0) {
            glyph.position = start + walked + 1;
            continue;
        }
        FT_Glyph loaded = nullptr;
        if (need) {
            // FT_Get_Glyph makes a separate glyph object that the caller owns, so each way out of
            // this round from here on has to release it.
            if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 || FT_Get_Glyph(face->glyph, &loaded) != 0) {
                glyph.position = start + walked + 1;
                continue;
            }
            glyph.glyphIndex = index;
            glyph.advance = PackGlyphAdvance(face->glyph->advance.x, face->glyph->advance.y);
            if (need & (LGlyphProcessor::kNeedBox | LGlyphProcessor::kNeedBitmap)) {
                FT_BBox box;
                FT_Glyph_Get_CBox(loaded, FT_GLYPH_BBOX_PIXELS, &box);
                // FreeType's y points up and the box's y points down, so top and bottom trade
                // places: yMax 11 and yMin -3 become top -11 and bottom 3.
                glyph.box[0] = ClampGlyphBox(box.xMin);
                glyph.box[1] = ClampGlyphBox(-static_cast<std::int64_t>(box.yMax));
                glyph.box[2] = ClampGlyphBox(box.xMax);
                glyph.box[3] = ClampGlyphBox(-static_cast<std::int64_t>(box.yMin));
            }
            if (need & LGlyphProcessor::kNeedBitmap) {
                const FT_Render_Mode first = mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL;
                const FT_Render_Mode second = mono ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;
                // When the preferred mode fails the other one is tried; only if both fail is the
                // character left out.
                if (FT_Render_Glyph(face->glyph, first) != 0 && FT_Render_Glyph(face->glyph, second) != 0) {
                    FT_Done_Glyph(loaded);
                    glyph.position = start + walked + 1;
                    continue;
                }
                glyph.bitmap = CoverageOf(face->glyph->bitmap);
            }
        }
        // The test comes before kerning and drawing. With the pen at 90, a right edge of 12 and a
        // limit of 100, 102 ends the walk, and the returned count is the index of this character.
        if (maxWidth > 0 && glyph.penX + glyph.box[2] > maxWidth) {
            if (loaded) {
                FT_Done_Glyph(loaded);
            }
            break;
        }
        if (kerning) {
            if (previous) {
                FT_Vector delta{0, 0};
                if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta) == 0) {
                    glyph.penX += static_cast<float>(delta.x) / 64.0f;
                }
            } else if (glyph.box[0] < 0) {
                // In a face with kerning, the first glyph is moved right by its overhang, so a
                // left edge of -2 starts the pen at 2 and the ink at 0.
                glyph.penX += static_cast<float>(-glyph.box[0]);
            }
        }
        processor.ProcessGlyph(glyph);
        if (loaded) {
            FT_Done_Glyph(loaded);
        }
        // The advance is added only after ProcessGlyph, which needs the pen where this glyph
        // starts. 608 units move it by 9.5 pixels.
        glyph.penX += static_cast<float>(GlyphAdvanceX(glyph.advance)) / 64.0f;
        glyph.penY += static_cast<float>(GlyphAdvanceY(glyph.advance)) / 64.0f;
        glyph.bitmap = nullptr;
        previous = index;
        glyph.position = start + walked + 1;
    }
    processor.EndText();
    return walked;
}

} // namespace ZEK
