// Placeholder bodies until the font layer lands.
#include "ZEKFramework/Renderer/Gdi/GDIFontCache.h"

namespace ZEK::Platform::Gdi {
class FontFamily {};
class Font {};
} // namespace ZEK::Platform::Gdi

namespace ZEK {

LGDIFontEntry::LGDIFontEntry() = default;
LGDIFontEntry::LGDIFontEntry(LGDIFontEntry&&) noexcept = default;
LGDIFontEntry& LGDIFontEntry::operator=(LGDIFontEntry&&) noexcept = default;
LGDIFontEntry::~LGDIFontEntry() = default;

LGDIFontCache::LGDIFontCache() = default;
LGDIFontCache::~LGDIFontCache() = default;

LGDIFontEntry& LGDIFontCache::GetGdiplusFont(const ConstRCPtr<LFont>&, std::int32_t unit, float scale)
{
    LGDIFontEntry entry;
    entry.unit = unit;
    entry.emSize = scale;
    mEntries.push_back(std::move(entry));
    return mEntries.back();
}

ZEKRESULT LGDIFontCache::GetFontMetrics(const ConstRCPtr<LFont>&, std::int32_t& height, std::int32_t& ascentOffset,
                                        std::int32_t& descent)
{
    height = 0;
    ascentOffset = 0;
    descent = 0;
    return S_OK;
}

RectFloat LGDIFontCache::MeasureText(const WString&, const ConstRCPtr<LFont>&, std::int32_t)
{
    return {};
}

void LGDIFontCache::DrawText(Platform::Gdi::Canvas&, const WString&, const ConstRCPtr<LFont>&, float, const PointLong&,
                             const ColorT<float>&)
{
}

} // namespace ZEK
