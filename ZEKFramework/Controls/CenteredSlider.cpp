/*
 * Keeps two optional panels at the centre of a slider's thumb. Initialize fetches the panels and
 * places them once. After that, PlaceThumb lets the base class move the thumb first and then
 * copies the thumb's centre to the panels, so reversing the two steps would leave the panels one
 * move behind.
 */
#include "ZEKFramework/Controls/CenteredSlider.h"

#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ObjectBase/Exception.h"

namespace ZEK {

LCenteredSlider::LCenteredSlider(const ConstRCPtr<LControl>& parent, const WString& name) : LSlider(parent, name) {}

LCenteredSlider::LCenteredSlider(const WString& name) : LCenteredSlider(nullptr, name) {}

LCenteredSlider::~LCenteredSlider()
{
    mLowBounds = nullptr;
    mHighBounds = nullptr;
}

ZEKRESULT LCenteredSlider::Initialize()
{
    if (FAILED(LSlider::Initialize())) {
        return E_FAIL;
    }
    mLowBounds = GetChild(WString(u"lowRangeBounds"));
    mHighBounds = GetChild(WString(u"highRangeBounds"));
    for (const RCPtr<LControl>& bounds : {mLowBounds, mHighBounds}) {
        if (!bounds) {
            continue;
        }
        bounds->SetHitTestSuspended(true);
        if (const RCPtr<LControl> fill = bounds->GetChild(WString(u"fill"))) {
            fill->SetHitTestSuspended(true);
        }
    }
    SetBoundsPosFromThumbPos();
    return S_OK;
}

void LCenteredSlider::PlaceThumb()
{
    LSlider::PlaceThumb();
    // Values set before Initialize made the thumb (create parameters), or
    // after the thumb left the slider, move nothing.
    if (GetThumb()) {
        SetBoundsPosFromThumbPos();
    }
}

void LCenteredSlider::SetBoundsPosFromThumbPos()
{
    const RCPtr<LControl>& thumb = GetThumb();
    if (!thumb) {
        ThrowRuntimeError(ExceptionText("Runtime Error", {"Null Pointer", "Thumb Child was not created."},
                                        "ZEK::LCenteredSlider::SetBoundsPosFromThumbPos"));
    }
    const RCPtr<LControl>& start = GetThumbStart();
    const RCPtr<LControl>& end = GetThumbEnd();
    if (!start || !end) {
        return;
    }
    // Holds a reference for the rest of the call, so the slider outlives whatever the placement
    // calls set off.
    const RCPtr<LCenteredSlider> self(this);
    const auto follow = [&](std::int32_t axis) {
        LayoutAxisPosition position;
        LayoutAxisValue size;
        if (thumb->GetPlacement(axis, position, size) != S_OK) {
            return;
        }
        // A thumb at offset 40 with size 10 gives a centre of 45.
        const double centre = position.absOffset + size.absOffset * 0.5;
        for (const RCPtr<LControl>& bounds : {mLowBounds, mHighBounds}) {
            LayoutAxisPosition boundsPosition;
            LayoutAxisValue boundsSize;
            // The panel's placement is read before it is written, so its size and the rest of its
            // position go back unchanged.
            if (bounds && bounds->GetPlacement(axis, boundsPosition, boundsSize) == S_OK) {
                boundsPosition.absOffset = centre;
                bounds->SetPlacement(axis, boundsPosition, boundsSize);
            }
        }
    };
    // The comparison is exact: tops of 10 and 10 move the panels on axis 0, 10 and 11 do not.
    // Markers that differ in both coordinates move nothing.
    if (end->GetRect().y == start->GetRect().y) {
        follow(0);
    }
    if (end->GetRect().x == start->GetRect().x) {
        follow(1);
    }
}

} // namespace ZEK
