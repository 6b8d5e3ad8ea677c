// A font description of the skin: family, size and style, each of which may
// be left unset so that the value comes from elsewhere (the application's
// default font or the parent), plus a text decoration and the overflow
// behaviour per axis.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LFontDescriptor : public virtual LRefCountedObject {
public:
    // Overflow values of xOverflow and yOverflow.
    static constexpr std::int32_t kOverflowUnset = -1;
    static constexpr std::int32_t kOverflowClip = 0;
    static constexpr std::int32_t kOverflowExpand = 1;
    static constexpr std::int32_t kOverflowWrap = 2;

    // Every value unset: empty family, style -1, size 0, not relative, no
    // decoration, overflows -1.
    LFontDescriptor();
    LFontDescriptor(const LFontDescriptor&) = delete;
    LFontDescriptor& operator=(const LFontDescriptor&) = delete;
    ~LFontDescriptor() override;

    // A new descriptor with every value unset.
    static ConstRCPtr<LFontDescriptor> Create();
    // A new descriptor with all seven values copied.
    ConstRCPtr<LFontDescriptor> Clone() const;

    // The shared descriptor with every value unset, made once per process; the
    // look-text text form compares its font with it.
    static const ConstRCPtr<LFontDescriptor>& GetDefault();

    // All values equal (family and decoration case-sensitive); the relative
    // flag counts only when the size is not 0. False for null.
    bool IsEqual(const ConstRCPtr<LFontDescriptor>& other) const;
    // Family (ordinal), style, size, relative flag (when the size is not 0),
    // decoration (ordinal), x overflow, y overflow. False for null.
    bool IsLess(const ConstRCPtr<LFontDescriptor>& other) const;

    // "family:style:size:relative:decoration:xOverflow:yOverflow", the size
    // with up to twenty significant digits, e.g. ":-1:0:0::-1:-1" when unset.
    WString ToString() const override;

    // Empty = not set.
    WString family;
    // Style bits (1 bold, 2 italic, 4 underline, 8 strike-out); -1 = not set.
    std::int32_t style = -1;
    // Below 1 = not set.
    float size = 0.0f;
    // The size multiplies the inherited size.
    bool sizeIsRelative = false;
    WString textDecoration;
    // kOverflowClip, kOverflowExpand or kOverflowWrap; kOverflowUnset = not set.
    std::int32_t xOverflow = kOverflowUnset;
    std::int32_t yOverflow = kOverflowUnset;
};

using FontDescriptorRCPtr = RCPtr<LFontDescriptor>;
using ConstFontDescriptorRCPtr = ConstRCPtr<LFontDescriptor>;

} // namespace ZEK
