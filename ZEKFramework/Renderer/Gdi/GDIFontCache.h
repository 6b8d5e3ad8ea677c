// The GDI+ renderer's font cache: each (family, em size, style, unit) becomes
// one platform font with its line metrics, made once for the renderer's
// lifetime; and the renderer's text operations, which draw and measure
// through those fonts.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Color.h"
#include "ZEKFramework/Utilities/Point.h"
#include "ZEKFramework/Utilities/Rect.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ZEK {

namespace Platform::Gdi {
class Canvas;
class FontFamily;
class Font;
} // namespace Platform::Gdi

class LFont;

// One font of the cache.
struct LGDIFontEntry {
    LGDIFontEntry();
    LGDIFontEntry(LGDIFontEntry&&) noexcept;
    LGDIFontEntry& operator=(LGDIFontEntry&&) noexcept;
    ~LGDIFontEntry();

    WString familyName;
    // The font's size times the requested scale.
    float emSize = 0.0f;
    std::int32_t style = 0;
    // 2 pixel, 3 point.
    std::int32_t unit = 0;
    // Null when the family cannot be made.
    std::unique_ptr<Platform::Gdi::FontFamily> fontFamily;
    std::unique_ptr<Platform::Gdi::Font> font;
    // Line height, ascent as a negative offset and descent, in pixels at 96 DPI.
    std::int32_t height = 0;
    std::int32_t ascentOffset = 0;
    std::int32_t descent = 0;
};

class LGDIFontCache {
public:
    static constexpr std::int32_t kUnitPixel = 2;
    static constexpr std::int32_t kUnitPoint = 3;

    LGDIFontCache();
    LGDIFontCache(const LGDIFontCache&) = delete;
    LGDIFontCache& operator=(const LGDIFontCache&) = delete;
    ~LGDIFontCache();

    // The entry of the font's family, its size times scale, its style and the
    // unit, made when missing. Use it at once: a later insertion may move it.
    LGDIFontEntry& GetGdiplusFont(const ConstRCPtr<LFont>& font, std::int32_t unit, float scale);
    std::size_t GetCount() const { return mEntries.size(); }

    // The renderer's text operations. screenDpi is the renderer's screen DPI,
    // scale its 96 / DPI of the current context.
    ZEKRESULT GetFontMetrics(const ConstRCPtr<LFont>& font, std::int32_t& height, std::int32_t& ascentOffset,
                             std::int32_t& descent);
    RectFloat MeasureText(const WString& text, const ConstRCPtr<LFont>& font, std::int32_t screenDpi);
    void DrawText(Platform::Gdi::Canvas& canvas, const WString& text, const ConstRCPtr<LFont>& font, float scale,
                  const PointLong& position, const ColorT<float>& color);

private:
    // Sorted by em size, then style, then unit, then family name.
    std::vector<LGDIFontEntry> mEntries;
};

} // namespace ZEK
