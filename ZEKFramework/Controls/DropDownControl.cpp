/*
 * Decides when a control with a drop-down part opens and closes, while ShowDropDown and
 * IsDropDownShown do the actual showing and tell the state. A fresh left press or a key opens it;
 * losing the focus, a focus request or Escape closes it. Two flags carry one click from
 * RequestFocus through OnMouseDown to OnConditionsChanged, so that pressing an open control closes
 * it instead of opening it again; this relies on the three arriving in that order. The remaining
 * methods choose the look, keep the opened part inside the root control and format the value.
 */
#include "ZEKFramework/Controls/DropDownControl.h"

#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/System/KeyCode.h"
#include "ZEKFramework/System/VirtualKeys.h"

#include <algorithm>

namespace ZEK {

LDropDownControl::LDropDownControl(const ConstRCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

LDropDownControl::LDropDownControl(const WString& name) : LDropDownControl(nullptr, name) {}

LDropDownControl::~LDropDownControl()
{
    mDropDownHandler = nullptr;
}

void LDropDownControl::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                           const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (mDropDownHandler && IsCreated() && mDropDownHandler->HandleNotification(distributorRCPtr, notificationRCPtr)) {
        return;
    }
    LControl::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LDropDownControl::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                      NotificationID id)
{
    if (mDropDownHandler) {
        mDropDownHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LControl::UnregisterForNotification(distributorRCPtr, id);
}

ZEKRESULT LDropDownControl::Initialize()
{
    const ZEKRESULT result = LControl::Initialize();
    mDropDownHandler = new DropDownHandler(this);
    // The control listens to its own mouse-down notification, the middle step between the focus
    // request and the change of conditions.
    mDropDownHandler->RegisterForNotification(&LDropDownControl::OnMouseDown,
                                              ConstRCPtr<LNotificationDistributor>(this), u"NID_MOUSE_DOWN");
    return result;
}

ZEKRESULT LDropDownControl::OnMouseDown(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    // A click on an open control: RequestFocus closes it and sets mClosedByFocusRequest, this step
    // turns that into mSuppressOpen, and the press then seen by OnConditionsChanged is swallowed.
    if (mClosedByFocusRequest) {
        mSuppressOpen = true;
    }
    return S_OK;
}

ZEKRESULT LDropDownControl::RequestFocus(bool forward)
{
    const RCPtr<LDropDownControl> self(this);
    const ZEKRESULT result = LControl::RequestFocus(forward);
    // Read after the base call, so a drop-down that the focus move has already closed does not
    // count as closed by this request.
    if (IsDropDownShown()) {
        ShowDropDown(false);
        mClosedByFocusRequest = true;
    } else {
        // Clears what an earlier click left, which would otherwise suppress the next opening.
        mClosedByFocusRequest = false;
    }
    return result;
}

void LDropDownControl::OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions)
{
    LControl::OnConditionsChanged(conditions);
    if (!conditions) {
        return;
    }
    // Only the change from up to down counts, so other condition changes while the button is held,
    // such as hover, do not open it again.
    const bool pressed =
        (conditions->GetConditions() & kLeftDown) != 0 && (conditions->GetPreviousConditions() & kLeftDown) == 0;
    if (!pressed) {
        return;
    }
    if (mSuppressOpen) {
        // Used up by one press; the next one opens again.
        mSuppressOpen = false;
        return;
    }
    const RCPtr<LDropDownControl> self(this);
    ShowDropDown(true);
}

bool LDropDownControl::KillFocus()
{
    // Held, since closing may run code that drops the last other reference before the base call.
    const RCPtr<LDropDownControl> self(this);
    ShowDropDown(false);
    return LControl::KillFocus();
}

// Gives 0 for idle, 1 focused, 2 hovered, 3 both, 4 open, 5 open and hovered, 6 disabled. Disabled
// wins over the rest, and an open control does not show its focus separately.
std::uint32_t LDropDownControl::DropDownLookIndex() const
{
    const std::uint32_t conditions = GetConditions();
    const std::uint32_t focused = (conditions & (kHasFocus | kContainsFocus)) != 0 ? 1 : 0;
    const bool over = (conditions & kHover) != 0;
    if ((conditions & kEnabled) == 0) {
        return 6;
    }
    if (IsDropDownShown()) {
        return over ? 5 : 4;
    }
    return over ? 2 + focused : focused;
}

void LDropDownControl::SetLookIfPresent(std::uint32_t index)
{
    // A control with fewer looks keeps the one it has.
    if (index < GetLookCount()) {
        SetCurrentLook(index);
    }
}

void LDropDownControl::PlaceInsideRoot(LControl& child, std::int32_t axis, bool bothEdges)
{
    const ConstRCPtr<LControl> root = GetRootControl();
    const ConstRCPtr<LControlDescriptor>& descriptor = child.GetDescriptor();
    // Starts from the skin's offset rather than the current placement, so a shift made at one
    // opening does not add to the next.
    const ConstRCPtr<LLayoutDescriptor> skin = descriptor ? descriptor->GetLayout() : child.GetLayout();
    if (!root || !skin) {
        return;
    }
    const bool x = axis == 0;
    double offset = x ? skin->xPosition.absOffset : skin->yPosition.absOffset;
    const ConstRCPtr<LControl> self(this);
    const PointLong inRoot = root->MapPointFromControl(self, x ? PointDouble(offset, 0) : PointDouble(0, offset));
    const double rootStart = x ? inRoot.x : inRoot.y;
    const double rootExtent = x ? root->GetRect().width : root->GetRect().height;
    const double extent = x ? child.GetRect().width : child.GetRect().height;
    // Say the control is at 230 in a root 300 high, with a skin offset of 20 and a child 100 high.
    // The child would span 250 to 350, so it starts at 200 instead, which maps back to an offset
    // of -30. A child larger than the root starts at 0.
    if (rootExtent < rootStart + extent) {
        const double start = std::max(0.0, rootExtent - extent);
        const PointLong back = MapPointFromControl(root, x ? PointDouble(start, 0) : PointDouble(0, start));
        offset = x ? back.x : back.y;
    } else if (bothEdges && rootStart < 0) {
        // A start of -15 with an offset of 5 gives 20, which puts the child at the root's edge.
        offset -= rootStart;
    }
    LayoutAxisPosition position;
    LayoutAxisValue size;
    child.GetPlacement(axis, position, size);
    if (position.absOffset != offset) {
        position.absOffset = offset;
        child.SetPlacement(axis, position, size);
    }
}

WString LDropDownControl::FormatValue(std::uint32_t decimals) const
{
    // The format is built in two steps: 2 decimals give "2f" and then "%0.2f", so 1.5 shows as
    // 1.50.
    const WString format =
        decimals == 0 ? WString(u"%0.0f") : WString(u"%0.") + WString::Format(u"%df", static_cast<int>(decimals));
    return WString::Format(format.GetString(), NormalizedToValue(GetNormalizedValue()));
}

ZEKRESULT LDropDownControl::OpenOrCloseByKey(const RCPtr<LKeyParam>& key)
{
    const RCPtr<LDropDownControl> self(this);
    if (!IsDropDownShown() && (IsPlainKey(key, VirtualKey::kDown) || IsPlainKey(key, VirtualKey::kReturn))) {
        ShowDropDown(true);
        return S_OK;
    }
    if (IsDropDownShown() && IsPlainKey(key, VirtualKey::kEscape)) {
        ShowDropDown(false);
        return S_OK;
    }
    // Tells the caller that the key was not used. Return on an open drop-down ends up here too.
    return 1;
}

void LDropDownControl::OnTabKey(const RCPtr<LKeyParam>& key)
{
    MoveFocusByTab(key, false);
}

void LDropDownControl::HandleChildKey(const RCPtr<LKeyParam>& key)
{
    const RCPtr<LDropDownControl> self(this);
    const bool escape = IsPlainKey(key, VirtualKey::kEscape);
    if (IsDropDownShown()) {
        if (escape) {
            ShowDropDown(false);
        }
        // While open, keys from the child go no further; Escape only closes.
        return;
    }
    if (escape || IsPlainKey(key, VirtualKey::kReturn)) {
        // When closed, only plain Escape and Return are passed on, and other keys are dropped.
        LControl::HandleHotKey(key);
    }
}

bool LDropDownControl::IsPlainKey(const RCPtr<LKeyParam>& key, std::uint8_t virtualKey)
{
    // Compares the whole code with one that has no modifiers, so Ctrl+Down does not match Down. A
    // null key matches nothing, which spares the callers a check.
    return key && key->GetKeyCode().code == KeyCode(virtualKey, 0).code;
}

} // namespace ZEK
