// A colour fill of the skin: solid, linear or radial gradient between two
// colours. Colorizers are immutable values interned in one process-wide
// registry, so equal fills share one object; a colorizer without a name of its
// own is named "*" followed by its text form.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/ObjectBase/TaggableObject.h"
#include "ZEKFramework/Utilities/Color.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LColorizer : public virtual LTaggableObject {
public:
    // Fill kinds stored in `type`.
    static constexpr std::int32_t kSolid = 0;
    static constexpr std::int32_t kLinearGradient = 1;
    static constexpr std::int32_t kRadialGradient = 2;

    LColorizer(const LColorizer&) = delete;
    LColorizer& operator=(const LColorizer&) = delete;
    ~LColorizer() override;

    // The registered colorizer named name with these values. Empty when name
    // is empty or begins with "*", or when name is registered with other
    // values. A generated colorizer with equal values adopts the name.
    static ConstRCPtr<LColorizer> GetOrCreate(const WString& name, const ColorT<float>& color, std::int32_t type,
                                              const ColorT<float>& endColor, float startX, float startY, float endX,
                                              float endY);
    // The registered colorizer with these values (the first in name order),
    // else a new one with a generated name; never empty.
    static ConstRCPtr<LColorizer> GetGenerated(const ColorT<float>& color, std::int32_t type,
                                               const ColorT<float>& endColor, float startX, float startY, float endX,
                                               float endY);

    // Same type and exactly equal colours (and, for gradients, exactly equal
    // end colour and points); false for null.
    bool HasEqualValues(const ConstRCPtr<LColorizer>& other) const;
    // Equal values and names equal code unit by code unit.
    bool IsEqual(const ConstRCPtr<LColorizer>& other) const;
    // The registry order: type, packed colour, gradient values, then name.
    bool IsLess(const ConstRCPtr<LColorizer>& other) const;
    bool IsLessOrEqual(const ConstRCPtr<LColorizer>& other) const;

    // "type:color", for gradients followed by ":endColor:startX:startY:endX:endY".
    WString ToString() const override;
    // Leaves the registry; 0 when only the caller's reference is left.
    ZEKRESULT ReleaseCircularReferences() override;

    // The registry's size (for diagnostics and tests).
    static std::uint32_t GetRegistryCount();

    // The user name or the generated name; changes only when GetOrCreate
    // adopts a generated colorizer.
    WString name;
    const std::int32_t type;
    const ColorT<float> color;
    // Zero for solid colorizers, as are the four gradient values.
    const ColorT<float> gradientEndColor;
    // Gradient points as fractions of the filled area's width and height.
    const float gradientStartX;
    const float gradientStartY;
    const float gradientEndX;
    const float gradientEndY;

private:
    LColorizer(const WString& name, std::int32_t type, const ColorT<float>& color, const ColorT<float>& endColor,
               float startX, float startY, float endX, float endY);
};

using ColorizerRCPtr = RCPtr<LColorizer>;
using ConstColorizerRCPtr = ConstRCPtr<LColorizer>;

} // namespace ZEK
