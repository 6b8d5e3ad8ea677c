// Names and helpers that several controls' sources share: the notifications
// they listen to, the modifiers of key steps, the clock tolerance of their
// timed steps, a control seen as the distributor of its notifications, and
// the length of a bar, and the window of a control that opens a popup part.
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Notification/NotificationDistributor.h"
#include "ZEKFramework/System/KeyCode.h"

namespace ZEK::Detail {

inline const WChar* const kMouseMoveId = u"NID_MOUSE_MOVE";
inline const WChar* const kLeftDragId = u"NID_LEFT_DRAG_CONDITION_CHANGE";

// The modifier bits of a key code: an arrow key with any of them is not a step.
inline constexpr std::uint32_t kModifierBits = KeyCode::kCtrl | KeyCode::kShift | KeyCode::kAlt | KeyCode::kCommand;

// The clock counts whole milliseconds; differences of its readings in seconds
// carry rounding errors far below that, which must not delay a step by a tick.
inline constexpr double kClockTolerance = 1e-9;

// Puts the window of control above the program's other windows, the
// keyboard focus staying where it is: a menu, drop-down list or tool tip
// that control opens is drawn inside that window, and shows whole only with
// no other window over it.
inline void BringWindowToFront(const LControl& control)
{
    const ConstRCPtr<LRootWindow> root = control.GetRootWindow();
    if (IWindowOSServices* services = root ? ConstCastRawPointer(root->GetWindowServices()) : nullptr) {
        services->BringToTopKeepingFocus();
    }
}

inline ConstRCPtr<LNotificationDistributor> Distributor(const LControl* control)
{
    return ConstRCPtr<LNotificationDistributor>(control);
}

// A bar whose length shows a quantity (a progress or level overlay): hidden
// below one pixel, else shown and sized to pixels on axis by an absolute size
// of its own.
inline void ShowLength(LControl& bar, std::int32_t axis, double pixels)
{
    if (pixels < 1) {
        bar.SetVisible(false);
        return;
    }
    bar.SetVisible(true);
    LayoutAxisPosition position;
    LayoutAxisValue size;
    if (bar.GetPlacement(axis, position, size) == S_OK) {
        size.referenceKind = kLayoutReferenceSelf;
        size.referenceName = WString();
        size.relOffset = 0.0f;
        size.absOffset = pixels;
        bar.SetPlacement(axis, position, size);
    }
}

} // namespace ZEK::Detail
