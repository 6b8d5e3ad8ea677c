/*
 * Steps a button through numbered states and shows the look that belongs to each. The state is not
 * stored on its own: GetState rounds it from the control value, whose range Initialize sets from
 * "NUMBER_OF_STATES", so a click moves on by writing that value. UpdateLook gathers the state and
 * the button's conditions into a LookState, and LookIndexFor turns it into a look number.
 * SimulateClick takes the same path with mForcePressedLook set, which lets it past the guard in
 * UpdateLook.
 */
#include "ZEKFramework/Controls/MultiStateButton.h"

#include "ZEKFramework/ControlBase/EventParams.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZEK {

namespace {

// A scaled value as a state: rounded half away from zero, within 0 and the
// largest 32-bit number.
std::uint32_t ToState(double value)
{
    // The negated test also catches NaN, for which every comparison is false, so it gives state 0
    // too.
    if (!(value > 0.0)) {
        return 0;
    }
    const double rounded = std::round(value);
    // Converting a double outside the 32-bit range is undefined in C++, so the limit is applied
    // before the cast.
    if (rounded >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(rounded);
}

} // namespace

std::uint32_t LMultiStateButton::LookIndexFor(const LookState& state)
{
    // State 2, enabled, focused and otherwise idle gives 14 + 3 = 17.
    const std::uint32_t base = kLookOn * state.state;
    if (state.disabled) {
        return base + kStateDisabled;
    }
    // A drag that has left the button falls back to the hover look unless holdPressed is set. A
    // forced press needs neither the capture nor the pointer, but the disabled look above still
    // wins over it.
    if ((state.captured && state.leftDrag) || state.forcePressed) {
        if (state.over || state.holdPressed || state.forcePressed) {
            return base + (state.focused ? kStateFocusedPressed : kStatePressed);
        }
        return base + (state.focused ? kStateFocusedHover : kStateHover);
    }
    if (state.over && !state.captured) {
        return base + (state.focused ? kStateFocusedHover : kStateHover);
    }
    return base + (state.focused ? kStateFocused : kStateNormal);
}

LMultiStateButton::LMultiStateButton(const ConstRCPtr<LControl>& parent, const WString& name) : LButton(parent, name) {}

LMultiStateButton::LMultiStateButton(const WString& name) : LMultiStateButton(nullptr, name) {}

LMultiStateButton::~LMultiStateButton()
{
    mMultiStateHandler = nullptr;
}

void LMultiStateButton::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                            const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (mMultiStateHandler && IsCreated() &&
        mMultiStateHandler->HandleNotification(distributorRCPtr, notificationRCPtr)) {
        return;
    }
    LButton::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LMultiStateButton::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                       NotificationID id)
{
    // A registration may sit in this class's map or in the button's, so both are asked to drop it.
    if (mMultiStateHandler) {
        mMultiStateHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LButton::UnregisterForNotification(distributorRCPtr, id);
}

ZEKRESULT LMultiStateButton::Initialize()
{
    const ZEKRESULT baseResult = LButton::Initialize();
    if (FAILED(baseResult)) {
        return baseResult;
    }
    mMultiStateHandler = new MultiStateNotificationHandler(this);
    if (!mMultiStateHandler) {
        return baseResult;
    }
    WString value;
    if (GetCreateParam(GetDescriptor(), u"NUMBER_OF_STATES", value)) {
        // Fewer than one state would give an empty or reversed range, whose
        // states and looks lie below 0.
        const std::int64_t states = std::max<std::int64_t>(value.ToInt(), 1);
        SetValueRange(0.0, static_cast<double>(states - 1), 0);
    }
    return S_OK;
}

ZEKRESULT LMultiStateButton::SetRadio(bool radio)
{
    return radio ? E_FAIL : S_OK;
}

std::uint32_t LMultiStateButton::GetState() const
{
    return ToState(GetValue());
}

std::uint32_t LMultiStateButton::GetStateCount() const
{
    return ToState(NormalizedToValue(1.0)) + 1;
}

void LMultiStateButton::OnValueChanged()
{
    UpdateLook();
}

void LMultiStateButton::OnLeftClickHook(const ConstRCPtr<LMouseButtonParam>&)
{
    if (!GetAutoValueSet()) {
        return;
    }
    // With 4 states top is 3: state 1 moves to value 2, while state 3 goes to normalized 0, the
    // bottom of the range and so state 0.
    const std::uint32_t state = GetState();
    const std::uint32_t top = ToState(NormalizedToValue(1.0));
    SetNormalizedValue(state < top ? ValueToNormalized(static_cast<double>(state) + 1.0) : 0.0);
}

ZEKRESULT LMultiStateButton::UpdateLook()
{
    // While a simulated click runs, ordinary updates are skipped so they cannot replace the
    // pressed look that SimulateClick has chosen.
    if (IsDisplayOnly() || (IsSimulatedClickRunning() && !mForcePressedLook)) {
        return S_OK;
    }
    const std::uint32_t conditions = GetConditions();
    LookState state;
    state.state = GetState();
    state.disabled = !IsEnabledWithAncestors();
    state.focused = (conditions & kHasFocus) != 0;
    state.over = (conditions & kHover) != 0;
    state.captured = (conditions & kCapture) != 0;
    state.leftDrag = (conditions & kLeftDrag) != 0;
    state.holdPressed = GetHoldPressedLook();
    state.forcePressed = mForcePressedLook;
    const std::uint32_t index = LookIndexFor(state);
    // A state without looks of its own keeps the look already shown: with 14 looks, state 2 starts
    // at index 14 and is out of range.
    if (index < GetLookCount()) {
        SetCurrentLook(index);
    }
    return S_OK;
}

ZEKRESULT LMultiStateButton::SimulateClick()
{
    LButton::SimulateClick();
    // The flag is up only for this one update; left set, it would make every later update show the
    // pressed look.
    mForcePressedLook = true;
    UpdateLook();
    mForcePressedLook = false;
    InvalidateRectWithClip(RectDouble(0, 0, GetRect().width, GetRect().height), true);
    return S_OK;
}

} // namespace ZEK
