/*
 * Turns a left press into a one-time drag and puts the control back when that drag ends.
 * DetachLayoutToAbsolute saves each axis's placement, RestoreDetachedLayout writes it back and
 * queues the control for removal by its parent. The two constructors of each concrete class differ
 * only in whether a parent is given.
 */
#include "ZEKFramework/Controls/Dropper.h"

#include "ZEKFramework/ControlBase/EventParams.h"

namespace ZEK {

LDropperBase::LDropperBase(const ConstRCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

LDropperBase::~LDropperBase() = default;

ZEKRESULT LDropperBase::OnCreated()
{
    SetNotFocusable(true);
    SetVisible(true);
    return S_OK;
}

void LDropperBase::OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions)
{
    LControl::OnConditionsChanged(conditions);
    // Only the change from up to down arms the drag; other condition changes while the button
    // stays held do not.
    if (conditions && !(conditions->GetPreviousConditions() & kLeftDown) && (conditions->GetConditions() & kLeftDown)) {
        SetLayoutMode(1, static_cast<std::int32_t>(kArrangeX | kArrangeY));
        SetDragThreshold(1);
    }
}

void LDropperBase::DetachLayoutToAbsolute()
{
    // Read before the base call, so that the layout's own placement is saved and not the drag's.
    for (std::int32_t axis = 0; axis < 2; ++axis) {
        Place& place = mPlaces[axis];
        place.kept = GetPlacement(axis, place.position, place.size) == S_OK;
        place.docked = IsDocked(axis == 0);
    }
    LControl::DetachLayoutToAbsolute();
}

void LDropperBase::RestoreDetachedLayout()
{
    const RCPtr<LDropperBase> self(this);
    LControl::RestoreDetachedLayout();
    for (std::int32_t axis = 0; axis < 2; ++axis) {
        Place& place = mPlaces[axis];
        // An axis whose placement could not be read stays as the base left it.
        if (place.kept) {
            SetPlacement(axis, place.position, place.size, place.docked);
            place.kept = false;
        }
    }
    // The drag's end runs inside the dropper's own input handling: the
    // parent detaches it on its next idle pass, when that has returned.
    if (const ConstRCPtr<LControl> parent = GetParent()) {
        ConstCastRawPointer(parent)->QueueChildForRemoval(self);
    }
}

LDropper::LDropper(const ConstRCPtr<LControl>& parent, const WString& name) : LDropperBase(parent, name) {}

LDropper::LDropper(const WString& name) : LDropper(nullptr, name) {}

LDropper::~LDropper() = default;

LFileDropper::LFileDropper(const ConstRCPtr<LControl>& parent, const WString& name) : LDropperBase(parent, name) {}

LFileDropper::LFileDropper(const WString& name) : LFileDropper(nullptr, name) {}

LFileDropper::~LFileDropper() = default;

} // namespace ZEK
