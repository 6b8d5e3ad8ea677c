// A font of the skin: family, size and style. Fonts are shared through one
// process-wide cache, so every request for the same (family, size, style)
// gives the same object and the renderers can key their own caches on the
// font or on its unique id. Fonts are never removed from the cache.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LFont : public virtual LRefCountedObject {
public:
    LFont(const LFont&) = delete;
    LFont& operator=(const LFont&) = delete;
    ~LFont() override;

    // The cached font with this size and style whose family matches ignoring
    // case (the latest made wins), else a new one added to the cache. Never
    // empty. A family asked for in another case gets the font made for the
    // first spelling.
    static ConstRCPtr<LFont> GetFont(const WString& family, float size, std::int32_t style);

    // The font's unique id: 1 for the first font made, 2 for the next, and so
    // on, never reused while the program runs; 0 for an empty pointer.
    static std::int32_t GetUniqueID(const ConstRCPtr<LFont>& font);

    // The family as first asked for (its case is kept).
    const WString& GetFamily() const { return mFamily; }
    // The size as the font descriptor gives it.
    float GetSize() const { return mSize; }
    // The style bits (1 bold, 2 italic, 4 underline, 8 strike-out), unchanged.
    std::int32_t GetStyle() const { return mStyle; }

    // Line height, ascent as a negative offset from the top of a line to the
    // baseline, and descent, in whole pixels. Measured once, on first request,
    // through the application's measurement renderer; a height of -1 means not
    // measured yet (no renderer, or the renderer left it).
    std::int32_t GetHeight() const;
    std::int32_t GetAscent() const;
    std::int32_t GetDescent() const;

    // Whether a font of that name is installed (the names are read once;
    // compared ignoring case).
    static bool IsFamilyInstalled(const WString& name);

    // Leaves the font cache: E_FAIL when the font is not in it.
    ZEKRESULT ReleaseCircularReferences() override;

    // The number of fonts made so far (for diagnostics and tests).
    static std::uint32_t GetCacheCount();

private:
    LFont(const WString& family, float size, std::int32_t style, std::int32_t uniqueId);

    const WString mFamily;
    const float mSize;
    const std::int32_t mStyle;
    const std::int32_t mUniqueId;
    // Written once, by the first measurement.
    mutable std::int32_t mHeight = -1;
    mutable std::int32_t mAscentOffset = 0;
    mutable std::int32_t mDescent = 0;

    void Measure() const;
};

using FontRCPtr = RCPtr<LFont>;
using ConstFontRCPtr = ConstRCPtr<LFont>;

} // namespace ZEK
