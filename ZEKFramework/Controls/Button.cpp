/*
 * Implements a button whose look, clicks and repeats are driven by the control base's callbacks.
 * Changes of value, conditions or enabled state lead to UpdateLook, which gathers the current
 * state and lets LookIndexFor pick the look. A simulated click and a held auto-repeat are both
 * started by an event and advanced in OnIdle, sharing one idle request. Each has a running flag
 * that must be cleared before ReleaseIdleUnlessRunning is called, because that method keeps the
 * request while either flag is set.
 */
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/ControlCommon.h"

#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/System/KeyCode.h"
#include "ZEKFramework/System/VirtualKeys.h"

#include <cstdio>
#include <exception>

namespace ZEK {

namespace {

using Detail::kClockTolerance;

// Indexed by LookIndexFor's result, so the order must follow the state offsets: entry 11 is
// kLookOn (7) plus kStateFocusedHover (4), "BUTTON_ON_FOCUSED_HOVER".
const char* const kButtonLookNames[LButton::kLookCount] = {
    "BUTTON_OFF",
    "BUTTON_OFF_HOVER",
    "BUTTON_OFF_PRESSED",
    "BUTTON_OFF_FOCUSED",
    "BUTTON_OFF_FOCUSED_HOVER",
    "BUTTON_OFF_FOCUSED_PRESSED",
    "BUTTON_OFF_DISABLED",
    "BUTTON_ON",
    "BUTTON_ON_HOVER",
    "BUTTON_ON_PRESSED",
    "BUTTON_ON_FOCUSED",
    "BUTTON_ON_FOCUSED_HOVER",
    "BUTTON_ON_FOCUSED_PRESSED",
    "BUTTON_ON_DISABLED",
};

} // namespace

// The order of the tests sets the precedence: display only hides every other condition, and
// disabled hides pointer and focus. An on, focused button that is captured and pressed with the
// pointer over it gives 7 + 5 = 12.
std::uint32_t LButton::LookIndexFor(const LookState& state)
{
    const std::uint32_t base = state.on ? kLookOn : 0;
    if (state.displayOnly) {
        return base;
    }
    if (state.disabled) {
        return base + kStateDisabled;
    }
    if (state.captured && state.leftPressed) {
        if (state.over || state.holdPressed) {
            return base + (state.focused ? kStateFocusedPressed : kStatePressed);
        }
        return base + (state.focused ? kStateFocusedHover : kStateHover);
    }
    // A capture without a pressed left button shows no hover look, even with the pointer over the
    // button.
    if (state.over && !state.captured) {
        return base + (state.focused ? kStateFocusedHover : kStateHover);
    }
    return base + (state.focused ? kStateFocused : kStateNormal);
}

LButton::LButton(const ConstRCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

LButton::LButton(const WString& name) : LButton(nullptr, name) {}

LButton::~LButton()
{
    mButtonHandler = nullptr;
}

double LButton::Now()
{
    return ApplicationServices::GetSeconds();
}

// ---------------------------------------------------------------------------
// Notifications

void LButton::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                  const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // A notification the button's own handler reports as handled does not reach the base class.
    // Before creation, or without a handler, the base gets it directly.
    if (mButtonHandler && IsCreated() && mButtonHandler->HandleNotification(distributorRCPtr, notificationRCPtr)) {
        return;
    }
    LControl::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LButton::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                             NotificationID id)
{
    // Both handlers may hold a registration for the same ID, so the base is called as well and its
    // result is the one returned.
    if (mButtonHandler) {
        mButtonHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LControl::UnregisterForNotification(distributorRCPtr, id);
}

ZEKRESULT LButton::Initialize()
{
    const ZEKRESULT baseResult = LControl::Initialize();
    if (FAILED(baseResult)) {
        return baseResult;
    }
    mButtonHandler = new ButtonNotificationHandler(this);
    if (!mButtonHandler) {
        return baseResult;
    }
    try {
        CheckResult(mButtonHandler->AddDirectHandler(&LButton::OnSimulateClick,
                                                     LNotification::RegisterNotificationID(u"NID_SIMULATE_CLICK")),
                    "ZEK::LButton::Initialize");
    } catch (const std::exception&) {
        // A failed binding leaves the button usable but ends the setup here, so the two create
        // parameters below are not read and the flags keep their earlier values.
        return baseResult;
    }
    WString value;
    if (GetCreateParam(GetDescriptor(), u"AUTO_VALUE_SET", value)) {
        SetAutoValueSet(ParseBoolean(value));
    }
    if (GetCreateParam(GetDescriptor(), u"IS_RADIO", value)) {
        SetRadio(ParseBoolean(value));
    }
    return S_OK;
}

// ---------------------------------------------------------------------------
// Settings

ZEKRESULT LButton::SetAutoValueSet(bool autoValueSet)
{
    mAutoValueSet = autoValueSet;
    return S_OK;
}

ZEKRESULT LButton::SetRadio(bool radio)
{
    mIsRadio = radio;
    return S_OK;
}

bool LButton::SetOn(bool on)
{
    // The answer comes from the value SetNormalizedValue returns, not from the argument.
    return SetNormalizedValue(on ? 1.0 : 0.0) >= 0.5;
}

void LButton::SetAutoRepeat(bool autoRepeat)
{
    mAutoRepeat = autoRepeat;
    // Any call ends a running sequence, even one that passes true; the next left press starts a
    // new one.
    if (mAutoRepeatRunning) {
        mAutoRepeatRunning = false;
        ReleaseIdleUnlessRunning();
    }
}

void LButton::SetDisplayOnly(bool displayOnly)
{
    mDisplayOnly = displayOnly;
}

void LButton::SetHoldPressedLook(bool hold)
{
    mHoldPressedLook = hold;
}

// ---------------------------------------------------------------------------
// Looks

ZEKRESULT LButton::UpdateLook()
{
    // Leaves the pressed look of a simulated click in place when focus or pointer conditions
    // change meanwhile. OnIdle clears the flag before it calls this method, so the real look
    // returns then.
    if (mSimulatedClickRunning && !mDisplayOnly) {
        return S_OK;
    }
    const std::uint32_t conditions = GetConditions();
    LookState state;
    state.on = IsOn();
    state.displayOnly = mDisplayOnly;
    state.disabled = !IsEnabledWithAncestors();
    state.focused = (conditions & kHasFocus) != 0;
    state.over = (conditions & kHover) != 0;
    state.captured = (conditions & kCapture) != 0;
    state.leftPressed = (conditions & (kLeftDown | kLeftDrag)) != 0;
    state.holdPressed = mHoldPressedLook;
    const std::uint32_t index = LookIndexFor(state);
    // A control with fewer looks than the table keeps its current one.
    if (index < GetLookCount()) {
        SetCurrentLook(index);
    }
    return S_OK;
}

WString LButton::GetLookName(std::uint32_t index) const
{
    if (index < kLookCount) {
        return WString(kButtonLookNames[index]);
    }
    return LControl::GetLookName(index);
}

void LButton::SetEnabled(bool enabled)
{
    // The base must store the new state first, because UpdateLook reads it through
    // IsEnabledWithAncestors.
    LControl::SetEnabled(enabled);
    UpdateLook();
}

WString LButton::GetToolTipText() const
{
    if (!GetText().IsEmpty() && IsLabelTextClipped()) {
        return GetText();
    }
    return LControl::GetToolTipText();
}

bool LButton::ContainsPoint(const PointLong& point) const
{
    return !mDisplayOnly && LControl::ContainsPoint(point);
}

// ---------------------------------------------------------------------------
// Value, clicks and keys

void LButton::OnValueChanged()
{
    // Only a button that is on touches its siblings. A sibling being turned off is no longer on,
    // so its own OnValueChanged does not walk the group again.
    if (mIsRadio && IsOn() && GetParent()) {
        LControl* parent = ConstCastRawPointer(GetParent());
        for (std::uint32_t i = parent->GetChildCount(); i-- > 0;) {
            // Turning a sibling off can run code that removes children, so the count is checked
            // again at each step. The counted pointer keeps the current child alive during the
            // call.
            if (i >= parent->GetChildCount()) {
                continue;
            }
            const RCPtr<LControl> child = parent->GetChildren().GetAt(i);
            LButton* sibling = dynamic_cast<LButton*>(child.Get());
            if (sibling && sibling != this && sibling->mIsRadio) {
                sibling->SetNormalizedValue(0.0);
            }
        }
    }
    UpdateLook();
}

void LButton::OnLeftClickHook(const ConstRCPtr<LMouseButtonParam>&)
{
    if (!mAutoValueSet) {
        return;
    }
    // An on toggle goes to 0.0 and an off one to 1.0; a radio button gets 1.0 even when already
    // on, so clicking it cannot switch it off.
    SetNormalizedValue(!mIsRadio && IsOn() ? 0.0 : 1.0);
}

ZEKRESULT LButton::OnKeyDown(const RCPtr<LKeyParam>& key)
{
    if (key && key->GetKeyCode().code == KeyCode(VirtualKey::kReturn, 0).code) {
        SimulateClick();
        return S_OK;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Simulated click and auto-repeat

void LButton::HoldIdle()
{
    // A detach drops every idle request; the button asks again then.
    if ((!mHoldsIdle || GetIdleRequestCount() == 0) && SUCCEEDED(RequestIdle())) {
        // Set only once a request succeeded, so the release gives back a request that was really
        // taken. After a failure a later call tries again.
        mHoldsIdle = true;
    }
}

void LButton::ReleaseIdleUnlessRunning()
{
    if (mHoldsIdle && !mSimulatedClickRunning && !mAutoRepeatRunning) {
        mHoldsIdle = false;
        // After a detach there is no request left to release, so just the flag is cleared.
        if (GetIdleRequestCount() > 0) {
            ReleaseIdle();
        }
    }
}

void LButton::SendAutoRepeat()
{
    Distribute(LNotification::Create(u"NID_BUTTON_AUTOREPEAT", nullptr));
}

void LButton::RaiseSimulatedClick()
{
    // Matches a real press, which also sends one auto-repeat at once in OnConditionsChanged.
    if (mAutoRepeat) {
        SendAutoRepeat();
    }
    const ConstRCPtr<LRootWindow> root = GetRootWindow();
    const std::uint32_t state = root ? root->QueryInputState() : 0;
    OnLeftClick(LMouseButtonParam::Create(LMouseButtonParam::kLeft, PointLong(0, 0), 0, 0, state, 0));
}

ZEKRESULT LButton::SimulateClick()
{
    // A click still showing its pressed look is completed now, so two quick
    // requests give two clicks.
    if (mSimulatedClickRunning) {
        RaiseSimulatedClick();
    }
    // Set before the focus request so that an UpdateLook caused by the focus change returns early.
    // The start time is taken afterwards, so a repeated request also restarts the hold time.
    mSimulatedClickRunning = true;
    RequestFocus(true);
    HoldIdle();
    mClickStartTime = Now();
    // The unfocused pressed look is used although the focus was just requested: index 2 for an off
    // button, 9 for an on one.
    const std::uint32_t pressed = (IsOn() ? kLookOn : 0) + kStatePressed;
    if (pressed < GetLookCount()) {
        SetCurrentLook(pressed);
    }
    InvalidateRectWithClip(RectDouble(0, 0, GetRect().width, GetRect().height), true);
    return S_OK;
}

ZEKRESULT LButton::OnSimulateClick(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    if (IsEnabledWithAncestors()) {
        SimulateClick();
    }
    return 1;
}

void LButton::OnIdle()
{
    // Keeps the button alive while a click handler may drop the last
    // outside reference.
    const RCPtr<LButton> self(this);
    // With a start at 10.00 and the default hold of 0.15, the click is due at about 10.15; the
    // tolerance absorbs rounding in the clock difference.
    if (mSimulatedClickRunning && Now() - mClickStartTime >= mClickHoldTime - kClockTolerance) {
        // Cleared before the click is raised: a handler that calls SimulateClick then starts a new
        // click instead of completing this one a second time.
        mSimulatedClickRunning = false;
        ReleaseIdleUnlessRunning();
        mClickStartTime = 0.0;
        UpdateLook();
        RaiseSimulatedClick();
    }
    // Leaving the button pauses the countdown without ending the sequence. With the default times
    // and idle calls 0.1 apart, the remaining time goes 0.3, 0.2, 0.1, 0 and a repeat is sent;
    // from then on 0.1 is counted each time.
    if (mAutoRepeatRunning && (GetConditions() & kHover) && IsEnabledWithAncestors()) {
        const double now = Now();
        mAutoRepeatRemaining -= now - mAutoRepeatLastTime;
        mAutoRepeatLastTime = now;
        if (mAutoRepeatRemaining <= kClockTolerance) {
            // Restarted from the full interval, so a late idle call sends one repeat and does not
            // catch up on missed ones.
            mAutoRepeatRemaining = mAutoRepeatInterval;
            SendAutoRepeat();
            // Read again after sending, so time spent in the receivers is not taken off the next
            // interval.
            mAutoRepeatLastTime = Now();
        }
    }
}

void LButton::OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions)
{
    LControl::OnConditionsChanged(conditions);
    if (conditions) {
        const std::uint32_t before = conditions->GetPreviousConditions();
        const std::uint32_t now = conditions->GetConditions();
        const auto turnedOn = [&](std::uint32_t bit) { return !(before & bit) && (now & bit); };
        const auto turnedOff = [&](std::uint32_t bit) { return (before & bit) && !(now & bit); };
        if (mAutoRepeat && turnedOn(kHover)) {
            // Time spent off the button is not counted.
            mAutoRepeatLastTime = Now();
        } else if (turnedOn(kLeftDown)) {
            // The first repeat goes out with the press itself; the longer delay then applies
            // before the second, and the shorter interval after that.
            if (mAutoRepeat && IsEnabledWithAncestors() && !mAutoRepeatRunning) {
                SendAutoRepeat();
                mAutoRepeatRunning = true;
                HoldIdle();
                mAutoRepeatLastTime = Now();
                mAutoRepeatRemaining = mAutoRepeatDelay;
            }
        } else if (turnedOff(kCapture)) {
            // The sequence ends with the loss of the capture, not when the pointer leaves the
            // button.
            if (mAutoRepeat && mAutoRepeatRunning) {
                mAutoRepeatRunning = false;
                ReleaseIdleUnlessRunning();
            }
        }
    }
    UpdateLook();
}

} // namespace ZEK
