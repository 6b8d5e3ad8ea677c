// A visual part placed against chosen edges of a rectangle: a border line
// along the top, a corner image, an arrow at the right. Docked parts are
// immutable values interned in one process-wide registry, so equal placements
// of the same part share one object.
#pragma once

#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <optional>

namespace ZEK {

// Where a docked part goes. Edge bits: 1 left, 2 top, 4 right, 8 bottom. An
// offset counts only when its edge bit is set, but every offset takes part in
// equality, order and the text. Without a width or height the part's own
// width or height applies.
struct DockPlacement {
    std::int32_t edges = 0;
    std::int32_t offsetLeft = 0;
    std::int32_t offsetTop = 0;
    std::int32_t offsetRight = 0;
    std::int32_t offsetBottom = 0;
    std::optional<std::int32_t> width;
    std::optional<std::int32_t> height;

    // "edges:left:top:right:bottom", then ":W<width>" and ":H<height>" when present.
    WString ToString() const;
    bool IsEqual(const DockPlacement& other) const;
    // Lexicographic: edges, the four offsets, width (absent first), height (absent first).
    bool IsLess(const DockPlacement& other) const;
};

class LDockedPart : public virtual LRefCountedObject {
public:
    LDockedPart(const LDockedPart&) = delete;
    LDockedPart& operator=(const LDockedPart&) = delete;
    ~LDockedPart() override;

    // The registered docked part of this part descriptor instance with an
    // equal placement, else a new registered one. Null for a null part.
    static ConstRCPtr<LDockedPart> GetOrCreate(const ConstRCPtr<LVisualPartDescriptor>& part,
                                               const DockPlacement& placement);
    // The registry's size (for diagnostics and tests).
    static std::uint32_t GetRegistryCount();

    const ConstRCPtr<LVisualPartDescriptor>& GetPart() const { return mPart; }
    const DockPlacement& GetPlacement() const { return mPlacement; }

    // The same part descriptor instance and equal placements; false for null.
    bool IsEqual(const ConstRCPtr<LDockedPart>& other) const;
    // Part descriptors first (by their order), then placements; false for null.
    bool IsLess(const ConstRCPtr<LDockedPart>& other) const;

    // "placement:part name".
    WString ToString() const override;
    // Leaves the registry; 0 when only the caller's reference is left.
    ZEKRESULT ReleaseCircularReferences() override;

private:
    LDockedPart(const ConstRCPtr<LVisualPartDescriptor>& part, const DockPlacement& placement);

    const ConstRCPtr<LVisualPartDescriptor> mPart;
    const DockPlacement mPlacement;
};

using DockedPartRCPtr = RCPtr<LDockedPart>;
using ConstDockedPartRCPtr = ConstRCPtr<LDockedPart>;

} // namespace ZEK
