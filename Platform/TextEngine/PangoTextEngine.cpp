// The text engine module: layouts of PangoCairo over Pango's fontconfig font
// maps. Only ZEKGetTextEngine is exported.
#include "Platform/Graphics/Text.h"
#include "Platform/Graphics/TextEngine.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

namespace ZEK::Platform::Gdi {
namespace {

class PangoTextLayout final : public TextLayout {
public:
    PangoTextLayout(PangoFontMap* fontMap, const std::string& family, std::int32_t style)
        : mContext(pango_font_map_create_context(fontMap))
    {
        // Anti-aliased in grey, unhinted outlines, and every glyph advancing
        // by whole pixels, as the desktop's text does: Cairo draws each glyph
        // at a whole pixel anyway, so fractional advances would round to gaps
        // that differ by a pixel from letter to letter and from word to word.
        // Pango rounds the advances; hinted metrics would place the glyphs
        // the same at a higher cost of shaping. Measuring and drawing share
        // these settings, so the width measured is the width drawn.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(mContext, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(mContext, TRUE);

        mLayout = pango_layout_new(mContext);
        mDescription = pango_font_description_new();
        pango_font_description_set_family(mDescription, family.c_str());
        pango_font_description_set_weight(mDescription,
                                          (style & FontStyleBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(mDescription,
                                         (style & FontStyleItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        if (style & (FontStyleUnderline | FontStyleStrikeout)) {
            PangoAttrList* attributes = pango_attr_list_new();
            if (style & FontStyleUnderline) {
                pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            }
            if (style & FontStyleStrikeout) {
                pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
            }
            pango_layout_set_attributes(mLayout, attributes);
            pango_attr_list_unref(attributes);
        }
    }
    PangoTextLayout(const PangoTextLayout&) = delete;
    PangoTextLayout& operator=(const PangoTextLayout&) = delete;
    ~PangoTextLayout() override
    {
        if (mTargetOptions) {
            cairo_font_options_destroy(mTargetOptions);
            cairo_font_options_destroy(mAppliedOptions);
        }
        pango_font_description_free(mDescription);
        g_object_unref(mLayout);
        g_object_unref(mContext);
    }

    void SetPixelSize(float pixels) override
    {
        pango_font_description_set_absolute_size(mDescription, static_cast<double>(pixels) * PANGO_SCALE);
        pango_layout_set_font_description(mLayout, mDescription);
    }

    void SetText(std::string_view utf8) override
    {
        pango_layout_set_text(mLayout, utf8.data(), static_cast<int>(utf8.size()));
    }

    RectF GetLogicalExtent() override
    {
        PangoRectangle logical{};
        pango_layout_get_extents(mLayout, nullptr, &logical);
        const auto pixels = [](int units) { return static_cast<float>(units) / static_cast<float>(PANGO_SCALE); };
        return {pixels(logical.x), pixels(logical.y), pixels(logical.width), pixels(logical.height)};
    }

    std::int32_t CountUnknownGlyphs() override { return pango_layout_get_unknown_glyphs_count(mLayout); }

    float GetBaseline() override
    {
        return static_cast<float>(pango_layout_get_baseline(mLayout)) / static_cast<float>(PANGO_SCALE);
    }

    void Draw(cairo_t* context, float x, float y, ARGB color) override
    {
        UpdateContext(context);
        cairo_save(context);
        const auto channel = [color](int shift) { return static_cast<double>((color >> shift) & 0xFF) / 255.0; };
        cairo_set_source_rgba(context, channel(16), channel(8), channel(0), channel(24));
        cairo_new_path(context);
        cairo_move_to(context, static_cast<double>(x), static_cast<double>(y));
        pango_cairo_show_layout(context, mLayout);
        cairo_new_path(context);
        cairo_restore(context);
    }

private:
    // Gives the context the drawing context's transformation and its
    // target's font options. Pango marks the context changed on every update,
    // even one that changes nothing, and the layout is then laid out again
    // when it is shown: a second layout of the text that the baseline asked
    // before the drawing (or a measure) has just laid out. So the update is
    // made only when the transformation or the options differ from the last
    // drawing's.
    void UpdateContext(cairo_t* context)
    {
        cairo_matrix_t matrix;
        cairo_get_matrix(context, &matrix);
        if (!mTargetOptions) {
            mTargetOptions = cairo_font_options_create();
            mAppliedOptions = cairo_font_options_create();
        }
        cairo_surface_get_font_options(cairo_get_target(context), mTargetOptions);
        // The translation is not the context's (Pango leaves it out).
        const bool same = mUpdated && matrix.xx == mAppliedMatrix.xx && matrix.yx == mAppliedMatrix.yx &&
                          matrix.xy == mAppliedMatrix.xy && matrix.yy == mAppliedMatrix.yy &&
                          cairo_font_options_equal(mTargetOptions, mAppliedOptions);
        if (same) {
            return;
        }
        pango_cairo_update_context(context, mContext);
        mAppliedMatrix = matrix;
        cairo_font_options_destroy(mAppliedOptions);
        mAppliedOptions = cairo_font_options_copy(mTargetOptions);
        mUpdated = true;
    }

    PangoContext* mContext;
    PangoLayout* mLayout = nullptr;
    PangoFontDescription* mDescription = nullptr;
    // The state of the last update, and the target's options read for the
    // next comparison (made at the first drawing).
    bool mUpdated = false;
    cairo_matrix_t mAppliedMatrix{};
    cairo_font_options_t* mAppliedOptions = nullptr;
    cairo_font_options_t* mTargetOptions = nullptr;
};

class PangoTextFontMap final : public TextFontMap {
public:
    explicit PangoTextFontMap(PangoFontMap* map) : mMap(map) {}
    PangoTextFontMap(const PangoTextFontMap&) = delete;
    PangoTextFontMap& operator=(const PangoTextFontMap&) = delete;
    ~PangoTextFontMap() override { g_object_unref(mMap); }

    std::unique_ptr<TextLayout> CreateLayout(const std::string& family, std::int32_t style) override
    {
        return std::make_unique<PangoTextLayout>(mMap, family, style);
    }

private:
    PangoFontMap* mMap;
};

class PangoTextEngine final : public TextEngine {
public:
    std::unique_ptr<TextFontMap> CreateFontMap(FcConfig* config) override
    {
        PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        if (!map) {
            return nullptr;
        }
        if (config) {
            pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
        }
        return std::make_unique<PangoTextFontMap>(map);
    }
};

} // namespace
} // namespace ZEK::Platform::Gdi

extern "C" __attribute__((visibility("default"))) ZEK::Platform::Gdi::TextEngine* ZEKGetTextEngine(
    std::uint32_t version)
{
    static ZEK::Platform::Gdi::PangoTextEngine engine;
    return version == ZEK::Platform::Gdi::kTextEngineVersion ? &engine : nullptr;
}
