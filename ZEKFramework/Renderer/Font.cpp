#include "ZEKFramework/Renderer/Font.h"

#include "Platform/Graphics/Text.h"
#include "ZEKFramework/Renderer/InstalledFamilyList.h"
#include "ZEKFramework/Renderer/Renderer.h"
#include "ZEKFramework/Renderer/RendererServices.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"

#include <new>

namespace ZEK {

namespace {

using FontCache = RCPtrArray<LFont, 1, 0>;

// Every font made, in creation order. Its references are ordinary ones (not
// internal), so a font stays cached, with its unique id, until the process
// ends. Only its creation is guarded against two threads; fonts are asked for
// on the user-interface thread.
FontCache& TheFontCache()
{
    static FontCache cache;
    return cache;
}

std::int32_t gLastUniqueId = 0;

bool SameFamily(const WString& cached, const WString& family)
{
    return cached.GetBuffer() == family.GetBuffer() || cached.Compare(family, false) == 0;
}

} // namespace

LFont::LFont(const WString& family, float size, std::int32_t style, std::int32_t uniqueId)
    : mFamily(family), mSize(size), mStyle(style), mUniqueId(uniqueId)
{
}

LFont::~LFont() = default;

ConstRCPtr<LFont> LFont::GetFont(const WString& family, float size, std::int32_t style)
{
    FontCache& cache = TheFontCache();
    for (std::uint32_t i = cache.GetCount(); i-- > 0;) {
        const RCPtr<LFont>& font = *cache.GetAt(i);
        if (font->mSize == size && font->mStyle == style && SameFamily(font->mFamily, family)) {
            return font;
        }
    }
    const RCPtr<LFont> font(new LFont(family, size, style, gLastUniqueId + 1));
    if (FAILED(cache.Add(font))) {
        throw std::bad_alloc();
    }
    ++gLastUniqueId;
    return font;
}

std::int32_t LFont::GetUniqueID(const ConstRCPtr<LFont>& font)
{
    return font ? font->mUniqueId : 0;
}

void LFont::Measure() const
{
    if (mHeight >= 0) {
        return;
    }
    const ConstRCPtr<LMeasurementRenderer> renderer = RendererServices::GetMeasurementRenderer();
    if (renderer) {
        renderer->GetFontMetrics(ConstRCPtr<LFont>(this), mHeight, mAscentOffset, mDescent);
    }
}

std::int32_t LFont::GetHeight() const
{
    Measure();
    return mHeight;
}

std::int32_t LFont::GetAscent() const
{
    Measure();
    return mAscentOffset;
}

std::int32_t LFont::GetDescent() const
{
    Measure();
    return mDescent;
}

bool LFont::IsFamilyInstalled(const WString& name)
{
    // The full names of the installed fonts, read on the first call that finds any.
    static LInstalledFamilyList installed(&Platform::Gdi::GetInstalledFontFullNames);
    return installed.Contains(name);
}

ZEKRESULT LFont::ReleaseCircularReferences()
{
    FontCache& cache = TheFontCache();
    for (std::uint32_t i = cache.GetCount(); i-- > 0;) {
        const RCPtr<LFont>& font = *cache.GetAt(i);
        if (font->mSize == mSize && font->mStyle == mStyle && SameFamily(font->mFamily, mFamily)) {
            cache.RemoveAt(i, 1);
            return S_OK;
        }
    }
    return E_FAIL;
}

std::uint32_t LFont::GetCacheCount()
{
    return TheFontCache().GetCount();
}

} // namespace ZEK
