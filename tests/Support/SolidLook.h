// An opaque look of one colour whose client part is inset from the control's
// edges, for tests that need controls the pointer hits and pixels of known
// colour.
#pragma once

#include "Support/DockPlacements.h"
#include "ZEKFramework/ControlBase/Look/Look.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"

#include <cstdint>

namespace ZEK::Testing {

// rgb is 0xRRGGBB; the insets move the client part's edges inwards.
inline RCPtr<LLook> SolidColourLook(std::uint32_t rgb, std::int32_t left = 0, std::int32_t top = 0,
                                    std::int32_t right = 0, std::int32_t bottom = 0)
{
    const ConstRCPtr<LColorizer> solid =
        LColorizer::GetGenerated(ColorT<float>(0xFF000000u | rgb), LColorizer::kSolid, ColorT<float>(), 0, 0, 0, 0);
    const ConstRCPtr<LVisualPartDescriptor> fill =
        LVisualPartDescriptor::GetGeneratedForFill(solid, 1, 1, kResizeStretch, 1.0f, LImageLocation());
    const ConstRCPtr<LDockedPart> client =
        LDockedPart::GetOrCreate(fill, Test::Placement(15, left, top, -right, -bottom));
    return LLook::Create(LLookDescriptor::Create(LLookDescriptorBase::FindOrCreate(client, nullptr, nullptr)), false);
}

} // namespace ZEK::Testing
