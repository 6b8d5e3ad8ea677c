#include "ZEKFramework/Renderer/Gdi/GDIFontCache.h"

#include "Platform/Graphics/Text.h"
#include "ZEKFramework/Renderer/Font.h"
#include "ZEKFramework/Renderer/Gdi/GDIFontMetrics.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace ZEK {

namespace {

// Em sizes in a strict order that NaN joins after every number, so that a NaN
// size finds its one entry instead of adding another on every request.
bool EmSizeLess(float a, float b)
{
    if (std::isnan(a)) {
        return false;
    }
    return std::isnan(b) || a < b;
}

bool EmSizeEqual(float a, float b)
{
    return std::isnan(a) ? std::isnan(b) : a == b;
}

struct EntryKey {
    const WString& familyName;
    float emSize;
    std::int32_t style;
    std::int32_t unit;
};

// The cache order: em size, style, unit, family name.
bool EntryLess(const LGDIFontEntry& entry, const EntryKey& key)
{
    if (!EmSizeEqual(entry.emSize, key.emSize)) {
        return EmSizeLess(entry.emSize, key.emSize);
    }
    if (entry.style != key.style) {
        return entry.style < key.style;
    }
    if (entry.unit != key.unit) {
        return entry.unit < key.unit;
    }
    return entry.familyName < key.familyName;
}

bool EntryMatches(const LGDIFontEntry& entry, const EntryKey& key)
{
    return EmSizeEqual(entry.emSize, key.emSize) && entry.style == key.style && entry.unit == key.unit &&
           entry.familyName == key.familyName;
}

std::u16string_view TextOf(const WString& text)
{
    return {text.GetString(), static_cast<std::size_t>(text.GetLength())};
}

Platform::Gdi::Unit PlatformUnit(std::int32_t unit)
{
    return unit == LGDIFontCache::kUnitPixel ? Platform::Gdi::Unit::Pixel : Platform::Gdi::Unit::Point;
}

// The face of a font that names no family: the system's default sans-serif
// face, the one the OpenGL renderer's font files fall back to as well.
constexpr const char* kDefaultFamily = "sans-serif";

// A new entry: the platform family and font, and the line metrics from the
// family's design metrics and the font's line spacing at 72 DPI. An empty
// name takes the default family. Without a family (no installed face at all)
// or without a valid font the entry has no font and its metrics are 0.
LGDIFontEntry MakeEntry(const EntryKey& key)
{
    LGDIFontEntry entry;
    entry.familyName = key.familyName;
    entry.emSize = key.emSize;
    entry.style = key.style;
    entry.unit = key.unit;
    entry.fontFamily = Platform::Gdi::FontFamily::Create(key.familyName.IsEmpty() ? std::string(kDefaultFamily)
                                                                                  : ToUtf8(key.familyName));
    if (!entry.fontFamily) {
        return entry;
    }
    auto font = std::make_unique<Platform::Gdi::Font>(*entry.fontFamily, key.emSize, key.style, PlatformUnit(key.unit));
    if (!font->IsValid(72.0f)) {
        return entry;
    }
    const Platform::Gdi::FontFamily& family = *entry.fontFamily;
    const GdiFontMetrics::LineMetrics metrics =
        GdiFontMetrics::ComputeLineMetrics(family.GetEmHeight(key.style), family.GetCellAscent(key.style),
                                           family.GetCellDescent(key.style), font->GetSize(), font->GetHeight(72.0f));
    entry.height = metrics.height;
    entry.ascentOffset = metrics.ascentOffset;
    entry.descent = metrics.descent;
    entry.font = std::move(font);
    return entry;
}

} // namespace

LGDIFontEntry::LGDIFontEntry() = default;
LGDIFontEntry::LGDIFontEntry(LGDIFontEntry&&) noexcept = default;
LGDIFontEntry& LGDIFontEntry::operator=(LGDIFontEntry&&) noexcept = default;
LGDIFontEntry::~LGDIFontEntry() = default;

LGDIFontCache::LGDIFontCache() = default;
LGDIFontCache::~LGDIFontCache() = default;

LGDIFontEntry& LGDIFontCache::GetGdiplusFont(const ConstRCPtr<LFont>& font, std::int32_t unit, float scale)
{
    // No font is a font of size 0: an entry without font.
    static const WString noFamily;
    const EntryKey key = font ? EntryKey{font->GetFamily(), scale * font->GetSize(), font->GetStyle(), unit}
                              : EntryKey{noFamily, 0.0f, 0, unit};
    const auto at = std::lower_bound(mEntries.begin(), mEntries.end(), key, EntryLess);
    if (at != mEntries.end() && EntryMatches(*at, key)) {
        return *at;
    }
    return *mEntries.insert(at, MakeEntry(key));
}

ZEKRESULT LGDIFontCache::GetFontMetrics(const ConstRCPtr<LFont>& font, std::int32_t& height, std::int32_t& ascentOffset,
                                        std::int32_t& descent)
{
    if (!font) {
        return E_INVALIDARG;
    }
    const LGDIFontEntry& entry = GetGdiplusFont(font, kUnitPixel, 1.0f);
    height = entry.height;
    ascentOffset = entry.ascentOffset;
    descent = entry.descent;
    return S_OK;
}

RectFloat LGDIFontCache::MeasureText(const WString& text, const ConstRCPtr<LFont>& font, std::int32_t screenDpi)
{
    if (text.IsEmpty() || !font) {
        return {};
    }
    // The platform font is owned by its entry, so it stays where it is when
    // the metrics below add an entry.
    Platform::Gdi::Font* measured = GetGdiplusFont(font, kUnitPoint, 1.0f).font.get();
    std::int32_t height = 0;
    std::int32_t ascentOffset = 0;
    std::int32_t descent = 0;
    GetFontMetrics(font, height, ascentOffset, descent);
    const std::int32_t dpi = screenDpi > 0 ? screenDpi : 96;
    float right = 0.0f;
    if (measured) {
        const Platform::Gdi::RectF bounds = measured->MeasureString(TextOf(text), static_cast<float>(dpi));
        right = bounds.X + bounds.Width;
    }
    const std::int32_t width = GdiFontMetrics::MeasuredTextWidth(right, dpi);
    return {0.0f, static_cast<float>(ascentOffset), static_cast<float>(width), static_cast<float>(height)};
}

void LGDIFontCache::DrawText(Platform::Gdi::Canvas& canvas, const WString& text, const ConstRCPtr<LFont>& font,
                             float scale, const PointLong& position, const ColorT<float>& color)
{
    if (!font) {
        return;
    }
    Platform::Gdi::Font* drawing = GetGdiplusFont(font, kUnitPoint, scale).font.get();
    if (!drawing) {
        return;
    }
    // The renderer's scale is 96 / DPI of the surface: a point there is
    // DPI / 72 pixels, so the text keeps its size in pixels at any DPI.
    const float dpi = 96.0f / scale;
    // The first line's baseline lies the font's ascent offset below the
    // position, where the text layout measured it and where the OpenGL
    // renderer puts it. A font nothing has measured yet takes this cache's
    // metrics.
    std::int32_t ascentOffset = font->GetAscent();
    if (font->GetHeight() < 0) {
        std::int32_t height = 0;
        std::int32_t descent = 0;
        GetFontMetrics(font, height, ascentOffset, descent);
    }
    const std::u16string_view shown = TextOf(text);
    const float top =
        static_cast<float>(position.y) - static_cast<float>(ascentOffset) - drawing->GetBaseline(shown, dpi);
    drawing->DrawString(canvas, shown, static_cast<float>(position.x), top, color.ToARGB(), dpi);
}

} // namespace ZEK
