/*
 * Turns drags, wheel notches and arrow keys into a value and shows it by choosing one of the
 * skin's frame looks. Initialize reads the gesture settings, and OnCreated then counts the frames,
 * finds the overlays and derives the remaining geometry, so it must run second. A drag goes to
 * RadialGesture or LinearGesture, which write straight to the base, while values set from
 * elsewhere during the drag are parked until it ends. OnValueChanged then picks the frame.
 */
#include "ZEKFramework/Controls/Knob.h"

#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/Look/Look.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPart.h"
#include "ZEKFramework/Controls/ControlCommon.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/ObjectBase/Holder.h"
#include "ZEKFramework/System/KeyCode.h"
#include "ZEKFramework/System/VirtualKeys.h"
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"
#include "ZEKFramework/Utilities/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ZEK {

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kDegreesPerRadian = 57.29577951308232;

// Brought into [0, 360).
double NormalizedAngle(double degrees)
{
    if (!std::isfinite(degrees)) {
        return 0.0;
    }
    // The remainder keeps the sign of its input, hence the added turn: -90 becomes 270 and 450
    // becomes 90.
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

double ParamNumber(const ConstRCPtr<LControlDescriptor>& descriptor, const WChar* name, double fallback)
{
    WString value;
    // Only a missing parameter gives the fallback; text that is no number reads as 0.
    if (!LControl::GetCreateParam(descriptor, name, value)) {
        return fallback;
    }
    return std::atof(AString(value).GetString());
}

} // namespace

LKnob::LKnob(const ConstRCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

LKnob::LKnob(const WString& name) : LKnob(nullptr, name) {}

LKnob::~LKnob() = default;

bool LKnob::HasLookAt(std::int32_t index) const
{
    // GetLook falls back to another look for an empty entry; the skin's list
    // tells the entries apart.
    if (index < 0 || static_cast<std::uint32_t>(index) >= GetLookCount() || !GetDescriptor() ||
        !GetDescriptor()->GetSkin()) {
        return false;
    }
    const auto& list = GetDescriptor()->GetSkin()->GetLookList();
    return list && static_cast<std::uint32_t>(index) < list->GetCount() &&
           *list->GetAt(static_cast<std::uint32_t>(index));
}

ZEKRESULT LKnob::Initialize()
{
    const ZEKRESULT result = LControl::Initialize();
    if (FAILED(result)) {
        return result;
    }
    const ConstRCPtr<LControlDescriptor>& descriptor = GetDescriptor();
    WString value;
    if (GetCreateParam(descriptor, u"LINEAR_GESTURE_FULL_RANGE", value)) {
        mFullRange = std::atoi(AString(value).GetString());
    }
    mStartAngle = ParamNumber(descriptor, u"RADIAL_GESTURE_START_ANGLE", mStartAngle);
    mEndAngle = ParamNumber(descriptor, u"RADIAL_GESTURE_END_ANGLE", mEndAngle);
    mFineMultiplier = ParamNumber(descriptor, u"FINE_ADJUST_MULTIPLIER", mFineMultiplier);
    // Decided before the angles are normalized: an arc from 0 to 360 would become 0 and 0 and no
    // longer count as radial.
    mRadial = mStartAngle != 0.0 || mEndAngle != 0.0;
    mStartAngle = NormalizedAngle(mStartAngle);
    mEndAngle = NormalizedAngle(mEndAngle);
    // LinearGesture divides by this multiplier, so zero must not get through.
    if (mFineMultiplier == 0.0 || !std::isfinite(mFineMultiplier)) {
        mFineMultiplier = 0.25;
    }
    SetValueRange(0.0, 127.0, kLinearScale);
    return result;
}

ZEKRESULT LKnob::OnCreated()
{
    const std::int32_t looks = static_cast<std::int32_t>(GetLookCount());
    mFrameCount = 0;
    // Frames are the unbroken run of looks from index 0. The first empty entry ends the run, and
    // the overlays are looked up after it: with frames 0 to 63, entry 64 is the gap, 65 the focus
    // overlay and 66 the disabled one.
    while (mFrameCount < looks && HasLookAt(mFrameCount)) {
        ++mFrameCount;
    }
    mFocusOverlay = HasLookAt(mFrameCount + 1) ? mFrameCount + 1 : -1;
    mDisabledOverlay = HasLookAt(mFrameCount + 2) ? mFrameCount + 2 : -1;
    if (HasFocus() && mFocusOverlay >= 0) {
        OverlayFrames(mFocusOverlay);
    }
    // Applied after the focus overlay, so the disabled appearance replaces it where both write the
    // same override.
    if (!IsEnabledWithAncestors() && mDisabledOverlay >= 0) {
        OverlayFrames(mDisabledOverlay);
    }
    if (!mRadial && mFullRange == 0) {
        // 128 pixels, in a whole number of pixels per frame.
        mFullRange = mFrameCount > 0 ? mFrameCount * RoundToInt(128.0 / mFrameCount) : 128;
    }
    // The current look's client area; the whole knob without a look.
    const RectDouble client = GetLookClientRectOf(-1);
    mCentre = Point(static_cast<std::int32_t>(client.x + client.width * 0.5),
                    static_cast<std::int32_t>(client.y + client.height * 0.5));
    // Earlier value changes found no frames and returned at once, so the starting frame is chosen
    // here.
    OnValueChanged();
    return S_OK;
}

double LKnob::SetNormalizedValue(double value)
{
    // A value set during a drag would fight with the pointer, so only the latest is kept and the
    // current one is returned unchanged.
    if (GetConditions() & kLeftDrag) {
        mPendingValue = value;
        return GetNormalizedValue();
    }
    return LControl::SetNormalizedValue(value);
}

void LKnob::OnValueChanged()
{
    if (mFrameCount <= 0) {
        return;
    }
    // The ends of the range map to the first and last frame: with 11 frames, 0.3 gives frame 3.
    SetCurrentLook(static_cast<std::uint32_t>(RoundToInt((mFrameCount - 1) * GetNormalizedValue())));
}

void LKnob::Send(const WChar* id, const ConstRCPtr<LRefCountedObject>& data)
{
    Distribute(LNotification::Create(id, data));
}

void LKnob::OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions)
{
    LControl::OnConditionsChanged(conditions);
    if (!conditions) {
        return;
    }
    // Receivers of the notifications below may release the knob while this method still runs.
    const RCPtr<LKnob> self(this);
    const std::uint32_t before = conditions->GetPreviousConditions();
    const std::uint32_t now = conditions->GetConditions();
    const std::uint32_t changed = before ^ now;
    if (changed & kLeftDrag) {
        if (now & kLeftDrag) {
            const PointDouble& press = conditions->GetPoint();
            const Point p(RoundToInt(press.x - GetRect().x), RoundToInt(press.y - GetRect().y));
            // Both points start at the press, so the first move is measured from there.
            mLastPoint = mPreviousPoint = p;
            // A radial knob jumps to the pressed angle at once; a linear one waits for movement.
            if (mRadial) {
                RadialGesture(p);
            }
            // -1 lies outside the range accepted at the drag's end, so a drag in which nothing was
            // parked keeps the gesture's value.
            mPendingValue = -1.0;
            Send(u"NID_VALUE_CHANGE_CAPTURE", ConstRCPtr<LRefCountedObject>(new LHolder<bool>(true)));
        } else {
            // The parked value overrides the gesture's result and is in place before receivers
            // learn that the capture ended.
            if (mPendingValue >= 0.0 && mPendingValue <= 1.0) {
                LControl::SetNormalizedValue(mPendingValue);
            }
            mPendingValue = -1.0;
            Send(u"NID_VALUE_CHANGE_CAPTURE", ConstRCPtr<LRefCountedObject>(new LHolder<bool>(false)));
        }
    } else if ((before & kHasFocus) && !(now & kHasFocus) && mKeyHeld) {
        // Focus left while an arrow was held, so the key-down notification is closed here, with no
        // key as data.
        mKeyHeld = false;
        Send(u"NID_VALUE_CHANGE_KEY_UP", nullptr);
    }
    if ((changed & kHasFocus) && mFocusOverlay >= 0) {
        OverlayFrames((now & kHasFocus) ? mFocusOverlay : -1);
    }
    if ((changed & kEnabled) && mDisabledOverlay >= 0) {
        OverlayFrames((now & kEnabled) ? -1 : mDisabledOverlay);
    }
}

void LKnob::OverlayFrames(std::int32_t overlay)
{
    ConstRCPtr<LVisualPart> image;
    if (overlay >= 0) {
        if (const RCPtr<LLook> look = GetLook(overlay)) {
            image = look->GetClientPart();
        }
    }
    for (std::int32_t i = mFrameCount - 1; i >= 0; --i) {
        const RCPtr<LLook> frame = GetLook(i);
        if (!frame) {
            continue;
        }
        // A bitmap takes precedence over a colorizer. With neither, or with a negative overlay,
        // both overrides are cleared and the frames show their own look again.
        if (image && image->GetBitmap()) {
            frame->SetOverrideBitmap(image->GetBitmap(), image->GetResizeType(), false);
        } else if (image && image->GetColorizer()) {
            frame->SetColorOverride(LookColorSetting{image->GetColorizer(), image->GetResizeType(), 0});
        } else {
            frame->SetOverrideBitmap(nullptr, 0, false);
            frame->SetColorOverride(LookColorSetting{});
        }
    }
    Invalidate();
}

void LKnob::OnPointerMoveHook(const ConstRCPtr<LPointWithModifiersParam>& param)
{
    if (!param || !(GetConditions() & kLeftDrag)) {
        return;
    }
    const Point p(param->GetPoint().x, param->GetPoint().y);
    if (mRadial) {
        RadialGesture(p);
    } else {
        LinearGesture(p, (param->GetModifierFlags() & LRootWindow::kModifierCtrl) != 0);
    }
}

void LKnob::LinearGesture(const Point& p, bool fine)
{
    std::int64_t dx = static_cast<std::int64_t>(p.x) - mLastPoint.x;
    std::int64_t dy = static_cast<std::int64_t>(p.y) - mLastPoint.y;
    // Unlike dx and dy, d spans the last two moves and so gives the steadier direction. Going
    // (0,0), (10,2), (12,5), the last move is dx 2, dy 3, but d is 7: dy is dropped and the value
    // rises by 2 pixels instead of falling by 1.
    const std::int64_t d =
        (static_cast<std::int64_t>(p.x) - mPreviousPoint.x) - (static_cast<std::int64_t>(p.y) - mPreviousPoint.y);
    // A diagonal move counts once, on the axis it leans to.
    if (dx > 0 && dy > 0) {
        if (d > 0 && dx < dy) {
            dy = 0;
        } else if (d < 0 && dx > dy) {
            dx = 0;
        }
    } else if (dx < 0 && dy < 0) {
        if (d > 0 && dx < dy) {
            dx = 0;
        } else if (d < 0 && dx > dy) {
            dy = 0;
        }
    }
    // At least one step of the gesture: a full range of 1 pixel or less
    // sweeps the whole range in one pixel.
    const double range = std::max(2.0, static_cast<double>(mFullRange));
    // Right and up raise the value, since y grows downward. With a range of 128 one pixel is
    // 1/127.
    double t = static_cast<double>(dx - dy) / (range - 1.0);
    if (fine) {
        t *= mFineMultiplier;
    }
    double v = std::clamp(GetNormalizedValue() + t, 0.0, 1.0);
    // The value snaps to a grid that is finer in fine mode: a range of 128 has 127 steps, and with
    // a multiplier of 0.25 it has 511. The lower bound of 1 keeps the division below valid.
    const double steps = std::max(1.0, fine ? range / mFineMultiplier - 1.0 : range - 1.0);
    v = std::round(v * steps) / steps;
    LControl::SetNormalizedValue(v);
    // The order matters: the old last point must be handed on before it is overwritten.
    mPreviousPoint = mLastPoint;
    mLastPoint = p;
}

void LKnob::RadialGesture(const Point& p)
{
    const double x = static_cast<double>(p.x) - mCentre.x;
    const double y = static_cast<double>(p.y) - mCentre.y;
    // The exact centre has no direction, so the value stays.
    if (x == 0.0 && y == 0.0) {
        return;
    }
    // The quarter turn puts 0 at the top, with angles growing clockwise: right is 90, below is
    // 180.
    double a = NormalizedAngle((std::atan2(y, x) + kHalfPi) * kDegreesPerRadian);
    const double b = a + 360.0;
    const double s = mStartAngle;
    double e = mEndAngle;
    // An arc across the top is unrolled past 360. From 225 to 135 the end becomes 495; a pointer
    // at the top reads 0, is lifted to 360 and gives (360 - 225) / 270 = 0.5.
    if (e <= s) {
        e += 360.0;
    }
    if (a <= s) {
        a = b;
    }
    double v = 0.0;
    if (s <= a && a <= e) {
        v = (a - s) / (e - s);
    } else {
        // In the gap: the nearer end of the arc.
        v = a <= e + (s + 360.0 - e) * 0.5 ? 1.0 : 0.0;
    }
    LControl::SetNormalizedValue(v);
}

ZEKRESULT LKnob::OnMouseWheel(const ConstRCPtr<LMouseWheelParam>& param)
{
    if (!param) {
        return E_INVALIDARG;
    }
    const RCPtr<LKnob> self(this);
    // One notch is one unit of the value range, not a fraction of it. During a drag the result is
    // parked like any other outside value.
    SetNormalizedValue(ValueToNormalized(GetValue() + (param->GetDirection() == LMouseWheelParam::kUp ? 1.0 : -1.0)));
    return S_OK;
}

ZEKRESULT LKnob::OnMouseWheelOther(const ConstRCPtr<LMouseWheelParam>& param)
{
    if (!param) {
        return E_INVALIDARG;
    }
    const RCPtr<LKnob> self(this);
    SetNormalizedValue(
        ValueToNormalized(GetValue() + (param->GetDirection() == LMouseWheelParam::kRight ? 1.0 : -1.0)));
    return S_OK;
}

ZEKRESULT LKnob::OnKeyDown(const RCPtr<LKeyParam>& key)
{
    if (!key) {
        return 1;
    }
    const RCPtr<LKnob> self(this);
    const std::uint32_t code = key->GetKeyCode().code;
    // Character codes map to 0, so a typed character cannot be taken for an arrow.
    const std::uint8_t virtualKey = KeyCode::IsCharacterCode(code) ? 0 : KeyCode::GetVirtualKey(code);
    // The comparison relies on the four arrow codes being consecutive, from left to down.
    const bool arrow = virtualKey >= VirtualKey::kLeft && virtualKey <= VirtualKey::kDown;
    if (!arrow || (code & KeyCode::kNoKey)) {
        return 1;
    }
    // Releases are handled before the modifier check, so letting go of an arrow with a modifier
    // held still ends the hold.
    if (!(code & KeyCode::kDown)) {
        mKeyHeld = false;
        Send(u"NID_VALUE_CHANGE_KEY_UP", ConstRCPtr<LRefCountedObject>(key.Get()));
        return S_OK;
    }
    if (code & Detail::kModifierBits) {
        return 1;
    }
    // Auto-repeat sends the notification once per hold, but each repeat still moves the value by
    // one.
    if (!mKeyHeld) {
        mKeyHeld = true;
        Send(u"NID_VALUE_CHANGE_KEY_DOWN", ConstRCPtr<LRefCountedObject>(key.Get()));
    }
    const double step = virtualKey == VirtualKey::kUp || virtualKey == VirtualKey::kRight ? 1.0 : -1.0;
    SetNormalizedValue(ValueToNormalized(GetValue() + step));
    return S_OK;
}

} // namespace ZEK
