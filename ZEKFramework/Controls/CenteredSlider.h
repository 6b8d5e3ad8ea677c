// The centred slider: a slider whose filled range runs from a centre point to
// the thumb. Two optional children, "lowRangeBounds" and "highRangeBounds"
// (panels of skin class "Framework.CenteredSliderBounds", each with a child
// "fill"), are kept with their position on the slider's axis at the centre
// of the thumb whenever the thumb moves or the value is set; the skin lays
// them out so that the span between the centre and the thumb shows filled.
// The panels and their fills let the pointer through to the slider.
//
// The axis follows from the markers: "thumbStart" and "thumbEnd" at the same
// top give a horizontal travel, at the same left a vertical one, at the same
// place both; without the markers the bounds stay where the skin put them.
// A centred slider requires its thumb: without one Initialize throws.
#pragma once

#include "ZEKFramework/Controls/Slider.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

namespace ZEK {

class LCenteredSlider : public LSlider {
public:
    static constexpr const WChar* kClassName = u"Framework.CenteredSlider";
    static constexpr const WChar* kBoundsClassName = u"Framework.CenteredSliderBounds";

    LCenteredSlider(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LCenteredSlider(const WString& name = WString());
    ~LCenteredSlider() override;

    // The slider's (E_FAIL when it fails); then the bounds panels, made
    // transparent to the pointer with their fills, and placed. 0. Throws
    // the runtime error "Null Pointer" ("Thumb Child was not created.")
    // when the slider has no thumb.
    ZEKRESULT Initialize() override;
    // The slider's placement of the thumb, then the bounds follow it; every
    // value set and every thumb drag step comes through here.
    void PlaceThumb() override;

    // Puts the bounds' positions on the travel's axis at the thumb's centre;
    // nothing without markers. Throws the runtime error "Null Pointer"
    // ("Thumb Child was not created.") without a thumb.
    virtual void SetBoundsPosFromThumbPos();

    const RCPtr<LControl>& GetLowBounds() const { return mLowBounds; }
    const RCPtr<LControl>& GetHighBounds() const { return mHighBounds; }

private:
    RCPtr<LControl> mLowBounds;
    RCPtr<LControl> mHighBounds;
};

} // namespace ZEK
