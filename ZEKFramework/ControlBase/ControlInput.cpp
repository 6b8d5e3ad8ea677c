// Pointer input of a control: hover, capture, the pressed and drag states of
// the three buttons, clicks, the condition notifications, the cursor, wheel
// routing and idle requests.
#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/MenuDescriptor.h"
#include "ZEKFramework/Notification/Notification.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace ZEK {

namespace {

// The button bits of a button parameter's state.
constexpr std::uint32_t kAnyButtons = 0x1 | 0x2 | 0x4;

// The parameter must name exactly one button, so this compares for equality and does not test a
// mask.
bool IsButton(std::int32_t button)
{
    return button == LMouseButtonParam::kLeft || button == LMouseButtonParam::kMiddle ||
           button == LMouseButtonParam::kRight;
}

// Shown with its ancestors, enabled, and in an enabled parent.
bool TakesInput(const LControl& control)
{
    return control.IsShown() && control.IsEnabledWithAncestors();
}

// The control and every ancestor clip their content.
bool ClippedWithAncestors(const LControl& control)
{
    // One unclipped link is enough for false: content may then show outside its parent, so the
    // control under the pointer need not be an ancestor and RouteWheel uses a hit test instead.
    for (const LControl* c = &control; c; c = c->GetParent().Get()) {
        if (!c->IsClipped()) {
            return false;
        }
    }
    return true;
}

// The per-condition notifications, in the order they are raised, with the
// condition bits each one reports.
struct ConditionNotification {
    const WChar* id;
    std::uint32_t bits;
};

// Each drag entry joins the down and the drag bit. When a left press turns into a drag, kLeftDown
// goes and kLeftDrag comes, yet NID_LEFT_DRAG_CONDITION_CHANGE is raised once.
constexpr ConditionNotification kConditionNotifications[] = {
    {u"NID_HAS_FOCUS_CONDITION_CHANGE", LControl::kHasFocus},
    {u"NID_CONTAINS_FOCUS_CONDITION_CHANGE", LControl::kContainsFocus},
    {u"NID_HOVER_CONDITION_CHANGE", LControl::kHoverOrForced},
    {u"NID_CAPTURE_CONDITION_CHANGE", LControl::kCapture},
    {u"NID_LEFT_DRAG_CONDITION_CHANGE", LControl::kLeftDown | LControl::kLeftDrag},
    {u"NID_MIDDLE_DRAG_CONDITION_CHANGE", LControl::kMiddleDown | LControl::kMiddleDrag},
    {u"NID_RIGHT_DRAG_CONDITION_CHANGE", LControl::kRightDown | LControl::kRightDrag},
    {u"NID_ENABLED_CONDITION_CHANGE", LControl::kEnabled},
    {u"NID_VISIBLITY_CONDITION_CHANGE", LControl::kShown},
};

} // namespace

// ---------------------------------------------------------------------------
// Hover, pointer and buttons

ZEKRESULT LControl::BeginHover()
{
    // The flag is set first because UpdateConditions compares the current conditions with those
    // last published. A repeated call finds no difference and notifies nobody.
    mHover = true;
    UpdateConditions();
    return S_OK;
}

ZEKRESULT LControl::EndHover()
{
    mHover = false;
    UpdateConditions();
    return S_OK;
}

ZEKRESULT LControl::OnPointerMove(const ConstRCPtr<LPointWithModifiersParam>& param)
{
    if (!param) {
        return E_INVALIDARG;
    }
    mPresentMoveTime = ApplicationServices::GetMilliseconds();
    if (mLeftDown || mMiddleDown || mRightDown) {
        // mPressPoint is kept in the coordinates of mRect, so subtracting the present position
        // gives the press point relative to the control even if it has moved since the press.
        const PointLong press(ToLongCoordinate(mPressPoint.x - mRect.x), ToLongCoordinate(mPressPoint.y - mRect.y));
        const PointLong& point = param->GetPoint();
        // The larger of the two axis offsets counts, not the diagonal. A press at (10, 10) and a
        // move to (13, 15) give 5, which starts a drag at a threshold of 5 but not at 6. The
        // 64-bit difference cannot overflow for extreme coordinates.
        const std::int64_t distance = std::max(std::llabs(static_cast<long long>(point.x) - press.x),
                                               std::llabs(static_cast<long long>(point.y) - press.y));
        // The move at the press point below is never a drag itself: with a
        // threshold of 0 or less it would start the same move again forever.
        if (distance > 0 && distance >= mDragThreshold) {
            // Listeners see the pointer at the press point before the drag.
            OnPointerMove(LPointWithModifiersParam::Create(press, param->GetModifierFlags(), 0));
            // Read again after the nested move, whose handlers may have ended the capture and
            // cleared the flags. Just one button becomes the drag, left before middle before
            // right; the other presses are dropped below.
            if (mLeftDown) {
                mLeftDrag = true;
            } else if (mMiddleDown) {
                mMiddleDrag = true;
            } else if (mRightDown) {
                mRightDrag = true;
            }
            mLeftDown = false;
            mMiddleDown = false;
            mRightDown = false;
            // Comes before the hook and NID_MOUSE_MOVE, so listeners learn of the drag before the
            // move that caused it, and a set arrange mode has its layout detached before Arrange
            // runs.
            UpdateConditions();
        }
    }
    OnPointerMoveHook(param);
    Distribute(LNotification::Create(u"NID_MOUSE_MOVE", param));
    if (mLeftDrag && mArrangeMode != 0) {
        Arrange(param);
    }
    // Set last, so that the hook, the listeners and Arrange can still take the time since the last
    // completed move from the two values.
    mPreviousMoveTime = mPresentMoveTime;
    return S_OK;
}

ZEKRESULT LControl::OnButtonDown(const ConstRCPtr<LMouseButtonParam>& param)
{
    if (!param || !IsButton(param->GetButton())) {
        return E_INVALIDARG;
    }
    const std::int32_t button = param->GetButton();
    // During a capture the input checks and the focus request are skipped: a further button
    // belongs to the press already under way.
    if (!mCapture) {
        if (!TakesInput(*this)) {
            return 1;
        }
        // A press asks for the keyboard focus, for this control or, when it
        // cannot take it, through its parent.
        if (mNotFocusable || (mParent && !mFocusIsland && mParent->IsNotFocusableInTree(true))) {
            if (mParent) {
                ConstCastRawPointer(mParent)->PassFocusRequest(ConstRCPtr<LControl>(this));
            }
        } else {
            RequestFocus(true);
        }
    }
    if (button == LMouseButtonParam::kLeft) {
        mLastButtonDown = param;
        OnLeftButtonDown(param);
    } else if (button == LMouseButtonParam::kMiddle) {
        OnMiddleButtonDown(param);
    } else {
        OnRightButtonDown(param);
    }
    Distribute(LNotification::Create(u"NID_MOUSE_DOWN", param));
    // The handlers above may have begun a capture themselves. A second button pressed during a
    // capture is reported, but sets no down flag and so gives no click when released.
    if (!mCapture) {
        BeginCapture(button, param->GetPoint().x, param->GetPoint().y);
    }
    return S_OK;
}

ZEKRESULT LControl::OnButtonUp(const ConstRCPtr<LMouseButtonParam>& param)
{
    if (!param || !IsButton(param->GetButton())) {
        return E_INVALIDARG;
    }
    if (!mCapture && !TakesInput(*this)) {
        return 1;
    }
    // Whether this is a click is settled before EndCapture clears the down and drag flags. It is
    // dispatched only at the end, after the up notification and any release of the capture.
    bool click = false;
    switch (param->GetButton()) {
    case LMouseButtonParam::kLeft:
        OnLeftButtonUp(param);
        // A drag still counts as a click while no arrange mode is set; with one set, the drag
        // moved or sized something and its release is no click. Releasing outside the control
        // gives no click either, since mHover is then false.
        click = (mLeftDown || (mLeftDrag && mArrangeMode == 0)) && mHover;
        if (mArrangeMode == 6 && mLeftDrag) {
            OnArrangeRelease();
        }
        break;
    case LMouseButtonParam::kMiddle:
        OnMiddleButtonUp(param);
        click = (mMiddleDown || (mMiddleDrag && mArrangeMode == 0)) && mHover;
        break;
    default:
        OnRightButtonUp(param);
        click = (mRightDown || (mRightDrag && mArrangeMode == 0)) && mHover;
        break;
    }
    Distribute(LNotification::Create(u"NID_MOUSE_UP", param));
    // The capture lasts until the last button is up. Releasing left while right is held leaves a
    // bit in the state, so it goes on.
    if (mCapture && (param->GetButtonState() & kAnyButtons) == 0) {
        EndCapture();
    }
    // Tested here because the handlers above may have disabled the control or one of its
    // ancestors.
    if (click && IsEnabled() && (!mParent || mParent->IsEnabledWithAncestors())) {
        DispatchClick(param);
    }
    return S_OK;
}

// ---------------------------------------------------------------------------
// Capture

ZEKRESULT LControl::BeginCapture(std::int32_t button, std::int32_t x, std::int32_t y)
{
    // A result of 1 means that no capture was begun and nothing was changed.
    if (mCapture || !TakesInput(*this)) {
        return 1;
    }
    const ConstRCPtr<LRootWindow> root = GetRootWindow();
    // Button 0 asks for a capture without a press: the press point stays as it was, no down flag
    // is set and no drag can start from it.
    if (button != 0) {
        // Only a button the window reports down is captured for.
        if (!IsButton(button) || !root || (root->QueryInputState() & static_cast<std::uint32_t>(button)) == 0) {
            return 1;
        }
        // For a control at (100, 50) pressed at (5, 7) this stores (105, 57). If the control then
        // moves to (110, 50), OnPointerMove gets (-5, 7) back as the press point.
        mPressPoint = PointDouble(mRect.x + x, mRect.y + y);
    }
    StopDeceleratingMotions();
    mCapture = true;
    mPressTime = ApplicationServices::GetMilliseconds();
    mPresentMoveTime = mPressTime;
    if (root) {
        ConstCastRawPointer(root)->SetCaptureControl(ConstRCPtr<LControl>(this));
    }
    if (button == LMouseButtonParam::kLeft) {
        mLeftDown = true;
        // The mode of an earlier drag must not carry over. It is cleared before UpdateConditions,
        // so handlers called from there can choose a mode for this press, which the test before
        // Arrange below then sees.
        mArrangeMode = 0;
    } else if (button == LMouseButtonParam::kMiddle) {
        mMiddleDown = true;
    } else if (button == LMouseButtonParam::kRight) {
        mRightDown = true;
    }
    UpdateConditions();
    // Without a threshold the press is a drag at once.
    if (button != 0 && mCapture && mDragThreshold <= 0) {
        // The handlers run by UpdateConditions may have ended the capture or changed the flags, so
        // each down flag is checked again before it becomes a drag.
        if (button == LMouseButtonParam::kLeft && mLeftDown) {
            mLeftDown = false;
            mLeftDrag = true;
        } else if (button == LMouseButtonParam::kMiddle && mMiddleDown) {
            mMiddleDown = false;
            mMiddleDrag = true;
        } else if (button == LMouseButtonParam::kRight && mRightDown) {
            mRightDown = false;
            mRightDrag = true;
        }
        UpdateConditions();
        if (button == LMouseButtonParam::kLeft && mArrangeMode != 0) {
            // root is not null here: a capture for a button returns early without a root window.
            Arrange(LPointWithModifiersParam::Create(PointLong(x, y), root->GetModifierState(), 0));
        }
    }
    return S_OK;
}

ZEKRESULT LControl::EndCapture()
{
    if (!mCapture) {
        return 1;
    }
    // All flags are cleared before the window is told, so a call back into EndCapture from there
    // finds no capture and returns 1.
    mCapture = false;
    mLeftDown = false;
    mMiddleDown = false;
    mRightDown = false;
    mLeftDrag = false;
    mMiddleDrag = false;
    mRightDrag = false;
    ZEKRESULT result = S_OK;
    if (const ConstRCPtr<LRootWindow> root = GetRootWindow()) {
        result = ConstCastRawPointer(root)->ReleaseCaptureControl();
    }
    UpdateConditions();
    // Dropped after UpdateConditions, so handlers of the capture's end can still read the press
    // that began it.
    mLastButtonDown = nullptr;
    return result;
}

// ---------------------------------------------------------------------------
// Clicks

ZEKRESULT LControl::DispatchClick(const ConstRCPtr<LMouseButtonParam>& param)
{
    if (!param) {
        return E_INVALIDARG;
    }
    switch (param->GetButton()) {
    case LMouseButtonParam::kLeft:
        return OnLeftClick(param);
    case LMouseButtonParam::kMiddle:
        return OnMiddleClick(param);
    case LMouseButtonParam::kRight:
        return OnRightClick(param);
    default:
        return E_INVALIDARG;
    }
}

ZEKRESULT LControl::OnLeftClick(const ConstRCPtr<LMouseButtonParam>& param)
{
    if (!param) {
        return E_INVALIDARG;
    }
    OnLeftClickHook(param);
    Distribute(LNotification::Create(u"NID_LEFT_CLICK", param));
    return S_OK;
}

ZEKRESULT LControl::OnMiddleClick(const ConstRCPtr<LMouseButtonParam>& param)
{
    if (!param) {
        return E_INVALIDARG;
    }
    OnMiddleClickHook(param);
    Distribute(LNotification::Create(u"NID_MIDDLE_CLICK", param));
    return S_OK;
}

ZEKRESULT LControl::OnRightClick(const ConstRCPtr<LMouseButtonParam>& param)
{
    if (!param) {
        return E_INVALIDARG;
    }
    OnRightClickHook(param);
    Distribute(LNotification::Create(u"NID_RIGHT_CLICK", param));
    // Asked for after the hook and the listeners, so they can still affect which menu is applied.
    if (const RCPtr<LMenuDescriptor> menu = GetContextMenu()) {
        ApplyContextMenu(menu);
    }
    return S_OK;
}

// ---------------------------------------------------------------------------
// Conditions and cursor

void LControl::UpdateConditions()
{
    // Before the first update there is no parameter, so 0 stands for the old state and every bit
    // now set counts as changed.
    const std::uint32_t before = mConditionsParam ? mConditionsParam->GetConditions() : 0;
    const std::uint32_t now = GetConditions();
    if (now == before) {
        return;
    }
    const ConstRCPtr<LConditionsParam> param = LConditionsParam::Create(before, now, mPressPoint);
    // Stored before any handler runs. A handler that calls UpdateConditions again then compares
    // with this state, and does not raise the same change a second time.
    mConditionsParam = param;
    const std::uint32_t changed = before ^ now;
    const bool hoverNow = (now & kHover) != 0;
    const bool captureNow = (now & kCapture) != 0;
    const bool captureLost = (before & kCapture) && !captureNow;
    const ConstRCPtr<LRootWindow> root = GetRootWindow();

    if (mCursorId != 0 && root) {
        LRootWindow* window = ConstCastRawPointer(root);
        // The cursor is swapped when hover begins and put back when it ends, but not during a
        // capture: a pointer dragged out of the control keeps the cursor until the capture is
        // lost.
        if (hoverNow && !(before & kHover) && !captureNow) {
            mSavedCursor = window->SetCursor(mCursorId);
        } else if ((!hoverNow && (before & kHover) && !captureNow) || (captureLost && !hoverNow)) {
            window->SetCursor(mSavedCursor);
        }
    }
    // A finished drag gets its layout back before the listeners are told, while a starting drag is
    // detached only after them. Their handlers can therefore still set mArrangeMode for the drag
    // that begins.
    if (mArrangeMode != 0 && (before & kLeftDrag) && !(now & kLeftDrag)) {
        RestoreDetachedLayout();
    }
    OnConditionsChanged(param);
    Distribute(LNotification::Create(u"NID_CONDITION_CHANGE", param));
    for (const ConditionNotification& entry : kConditionNotifications) {
        if (changed & entry.bits) {
            Distribute(LNotification::Create(entry.id, param));
        }
    }
    if (mArrangeMode != 0 && !(before & kLeftDrag) && (now & kLeftDrag)) {
        DetachLayoutToAbsolute();
    }
    // Hover moves on to the control now under the pointer.
    const bool hidden = (before & kShown) && !(now & kShown);
    // Called for its effect on hover alone; the local point is discarded. It is needed when the
    // hovered control was hidden, or when a capture ended with the pointer elsewhere.
    if (root && ((hoverNow && hidden && !captureNow) || (captureLost && !hoverNow))) {
        LRootWindow* window = ConstCastRawPointer(root);
        PointLong local;
        window->HitTest(window->GetPointerPosition(), local, true);
    }
    // Being enabled or shown also affects the descendants, so each child works out its own
    // conditions and passes a change on in turn.
    if (changed & (kEnabled | kShown)) {
        for (std::uint32_t i = mChildren.GetCount(); i-- > 0;) {
            // Handlers may remove children during the walk. If the count falls from 5 to 2 while
            // child 4 is updated, indexes 3 and 2 are skipped and the walk goes on at 1.
            if (i >= mChildren.GetCount()) {
                continue;
            }
            const RCPtr<LControl> child = mChildren.GetAt(i);
            child->UpdateConditions();
        }
    }
}

void LControl::SetCursorId(std::uint32_t id)
{
    if (id == mCursorId) {
        return;
    }
    const std::uint32_t previous = mCursorId;
    mCursorId = id;
    const ConstRCPtr<LRootWindow> root = GetRootWindow();
    if (mHover && root) {
        // Handle 0 is the application's arrow cursor.
        const IWindowOSServices::CursorHandle shown = ConstCastRawPointer(root)->SetCursor(id);
        // Only the cursor from before this control had one is worth restoring. Going from 0 to 5
        // saves it; going from 5 to 7 must not, or leaving the control would bring back its own
        // cursor 5.
        if (previous == 0) {
            mSavedCursor = shown;
        }
    }
}

// ---------------------------------------------------------------------------
// Wheel

namespace {

// Asks control and then, while nobody handles the step, the next control:
// its parent while the whole chain clips, else the control the window finds
// under the wheel's point with every control asked so far left out.
ZEKRESULT RouteWheel(LControl* control, const ConstRCPtr<LMouseWheelParam>& param)
{
    if (!param) {
        return E_INVALIDARG;
    }
    const ConstRCPtr<LRootWindow> root = control->GetRootWindow();
    const std::int32_t direction = param->GetDirection();
    // The controls asked, each with its own hit-test suspension to restore.
    std::vector<std::pair<RCPtr<LControl>, bool>> asked;
    // 1 means not handled. It is also what the caller gets when no further control is found.
    ZEKRESULT result = 1;
    RCPtr<LControl> next(control);
    while (next) {
        const RCPtr<LControl> current = std::move(next);
        // The direction in the parameter picks the handler, not the method the event came in by,
        // which is why OnWheel and OnHorizontalWheel can share this function.
        result = direction == LMouseWheelParam::kDown || direction == LMouseWheelParam::kUp
                     ? current->OnMouseWheel(param)
                     : current->OnMouseWheelOther(param);
        if (result != 1) {
            break;
        }
        // The entry holds a reference, so the control outlives whatever later handlers do, and it
        // records the suspension before the next line overrides it.
        asked.emplace_back(current, current->IsHitTestSuspended());
        current->SetHitTestSuspended(true);
        if (ClippedWithAncestors(*current)) {
            next = ConstCastRCPtr(current->GetParent());
        } else if (root) {
            PointLong local;
            next = ConstCastRawPointer(root)->HitTest(param->GetPoint(), local, false);
        }
        // A hit test that ignores the suspension must not ask a control twice.
        for (const auto& entry : asked) {
            if (entry.first.Get() == next.Get()) {
                next = nullptr;
                break;
            }
        }
    }
    // Reached after a handled step too. The control that handled it is not in the list, since the
    // loop is left before it is added and its suspension was never changed.
    for (auto it = asked.rbegin(); it != asked.rend(); ++it) {
        it->first->SetHitTestSuspended(it->second);
    }
    return result;
}

} // namespace

ZEKRESULT LControl::OnWheel(const ConstRCPtr<LMouseWheelParam>& param)
{
    return RouteWheel(this, param);
}

ZEKRESULT LControl::OnHorizontalWheel(const ConstRCPtr<LMouseWheelParam>& param)
{
    return RouteWheel(this, param);
}

// ---------------------------------------------------------------------------
// Idle requests

namespace {

const WChar* const kIdleId = u"NID_IDLE";

ZEKRESULT RegisterIdleHandler(LControl& control, const ConstRCPtr<LRootWindow>& root)
{
    const RCPtr<LControl::NotificationHandler>& handler = control.GetNotificationHandler();
    if (!handler || !root) {
        return E_FAIL;
    }
    return handler->RegisterForNotification(&LControl::ProcessIdle, ConstRCPtr<LNotificationDistributor>(root.Get()),
                                            kIdleId);
}

// The unregistration's result; E_FAIL when the handler had no entry.
ZEKRESULT UnregisterIdleHandler(LControl& control)
{
    const ConstRCPtr<LRootWindow> root = control.GetRootWindow();
    const ConstRCPtr<LNotificationDistributor> distributor(root.Get());
    const RCPtr<LControl::NotificationHandler>& handler = control.GetNotificationHandler();
    // The root is tested first because the distributor is made from it. The handler's own entry
    // must go before the client's registration with the distributor is ended below.
    if (!root || !handler || !handler->RemoveNotificationHandler(distributor, kIdleId)) {
        return E_FAIL;
    }
    return control.LNotificationClient::UnregisterForNotification(distributor,
                                                                  LNotification::RegisterNotificationID(kIdleId));
}

} // namespace

ZEKRESULT LControl::RequestIdle()
{
    // Requests are counted and only the first one registers. Later ones just raise the count, so
    // each needs its own ReleaseIdle.
    if (++mIdleRequests != 1) {
        return S_OK;
    }
    const ConstRCPtr<LRootWindow> root = GetRootWindow();
    // The count stays at 1 although nothing is registered yet; ProcessRootWindowAquired registers
    // for it later.
    if (!root || !root->GetRootControl()) {
        return S_OK;
    }
    const ZEKRESULT result = RegisterIdleHandler(*this, root);
    if (FAILED(result)) {
        // Back to 0, so that the next request counts as the first again and retries the
        // registration.
        mIdleRequests = 0;
        return result;
    }
    return S_OK;
}

ZEKRESULT LControl::ReleaseIdle()
{
    // A release without a request would leave the count below 0, and the
    // next request would then not register.
    if (mIdleRequests <= 0) {
        return E_FAIL;
    }
    // After two requests the first release goes from 2 to 1 and keeps the registration; the second
    // reaches 0 and ends it.
    if (--mIdleRequests != 0) {
        return S_OK;
    }
    // The count is 0 whatever this returns. E_FAIL is possible when there is no root window or no
    // entry to remove.
    return UnregisterIdleHandler(*this);
}

void LControl::ReleaseAllIdle()
{
    // Drops all outstanding requests with one unregistration. With none open it does nothing, so
    // it can be called at any time.
    if (mIdleRequests > 0) {
        mIdleRequests = 0;
        UnregisterIdleHandler(*this);
    }
}

ZEKRESULT LControl::ProcessIdle(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    // Motions and resizing advance before queued removals are processed, and OnIdle comes last, so
    // it sees the result of this step.
    StepAxisMotions();
    StepTimedResize();
    ProcessRemovalQueue();
    OnIdle();
    return S_OK;
}

ZEKRESULT LControl::ProcessRootWindowAquired()
{
    // Makes up for requests counted while there was no root window. However many there were, one
    // registration serves them all.
    if (mIdleRequests > 0) {
        if (FAILED(RegisterIdleHandler(*this, GetRootWindow()))) {
            // A failed registration forgets the requests, so a later RequestIdle starts from 0 and
            // tries again. The children are still visited and the result stays S_OK.
            mIdleRequests = 0;
        }
    }
    for (std::uint32_t i = mChildren.GetCount(); i-- > 0;) {
        // The same guard as in UpdateConditions, for children removed while the walk is under way.
        if (i >= mChildren.GetCount()) {
            continue;
        }
        const RCPtr<LControl> child = mChildren.GetAt(i);
        child->ProcessRootWindowAquired();
    }
    return S_OK;
}

} // namespace ZEK
