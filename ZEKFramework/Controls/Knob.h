// The rotary knob, drawn as a film strip: its looks 0 .. N - 1 are the
// rotation frames (up to the first empty look of the list), and the knob
// shows the frame of its value. After that empty entry, look N + 1 may mark
// the focus and look N + 2 the disabled state: their client part's image is
// laid over every frame while the state holds.
//
// The value is the control base's, range 0..127 linear. It changes by
//   - the linear gesture: a left drag where right and up turn the knob up;
//     "LINEAR_GESTURE_FULL_RANGE" pixels sweep the whole range (default N
//     times 128 / N rounded, 128 without frames), Ctrl makes it finer by
//     "FINE_ADJUST_MULTIPLIER" (default 0.25);
//   - the radial gesture, when the skin gives an arc
//     ("RADIAL_GESTURE_START_ANGLE", "RADIAL_GESTURE_END_ANGLE", degrees
//     clockwise from 12 o'clock): the value follows the pointer's angle
//     around the knob's centre;
//   - the wheel and the arrow keys: one unit per step.
// A drag is bracketed by "NID_VALUE_CHANGE_CAPTURE" (true, false); values set
// from outside meanwhile wait and the last one is applied when it ends. A
// series of arrow presses is bracketed by "NID_VALUE_CHANGE_KEY_DOWN" and
// "NID_VALUE_CHANGE_KEY_UP".
//
// A full range of 1 pixel or less sweeps the range in one pixel (every step
// of the gesture divides by at least one step), and a strip without frames
// leaves the value working with nothing to show.
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Point.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LKnob : public LControl {
public:
    using Point = PointT<std::int32_t>;

    static constexpr const WChar* kClassName = u"Framework.Knob";

    LKnob(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LKnob(const WString& name = WString());
    ~LKnob() override;

    // While a left drag runs the value waits for the drag's end (the present
    // value is returned); otherwise the base's.
    double SetNormalizedValue(double value) override;
    // Shows the frame of the value: (N - 1) x value, rounded.
    void OnValueChanged() override;
    // Drag start and end, the end of a key series on focus loss, and the
    // focus and disabled overlays.
    void OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions) override;
    // The gesture of a running left drag.
    void OnPointerMoveHook(const ConstRCPtr<LPointWithModifiersParam>& param) override;
    // One unit per step: up (vertical) and right (horizontal) add, every
    // other direction subtracts. 0; E_INVALIDARG for an empty parameter.
    ZEKRESULT OnMouseWheel(const ConstRCPtr<LMouseWheelParam>& param) override;
    ZEKRESULT OnMouseWheelOther(const ConstRCPtr<LMouseWheelParam>& param) override;
    // Up and Right add one unit, Left and Down subtract one (no modifiers);
    // an arrow's release ends the series. 0 handled, 1 for other keys.
    ZEKRESULT OnKeyDown(const RCPtr<LKeyParam>& key) override;
    // The base's; then the create parameters and the range 0..127 linear.
    ZEKRESULT Initialize() override;
    // Counts the frames and finds the overlays, lays the overlays of the
    // present state, sets the default full range and the centre. 0.
    ZEKRESULT OnCreated() override;

    bool IsRadial() const { return mRadial; }
    std::int32_t GetFullRange() const { return mFullRange; }
    double GetStartAngle() const { return mStartAngle; }
    double GetEndAngle() const { return mEndAngle; }
    double GetFineMultiplier() const { return mFineMultiplier; }
    std::int32_t GetFrameCount() const { return mFrameCount; }
    std::int32_t GetFocusOverlayLook() const { return mFocusOverlay; }
    std::int32_t GetDisabledOverlayLook() const { return mDisabledOverlay; }
    const Point& GetCentre() const { return mCentre; }
    double GetPendingValue() const { return mPendingValue; }
    bool IsKeyHeld() const { return mKeyHeld; }

private:
    // The skin's look list has a look at index.
    bool HasLookAt(std::int32_t index) const;
    void LinearGesture(const Point& p, bool fine);
    void RadialGesture(const Point& p);
    // The client image of look overlay laid over every frame; -1 removes it.
    void OverlayFrames(std::int32_t overlay);
    void Send(const WChar* id, const ConstRCPtr<LRefCountedObject>& data);

    bool mRadial = false;
    std::int32_t mFullRange = 0;
    double mStartAngle = 0.0;
    double mEndAngle = 0.0;
    double mFineMultiplier = 0.0;
    std::int32_t mFrameCount = 0;
    Point mLastPoint;
    Point mPreviousPoint;
    Point mCentre;
    double mPendingValue = -1.0;
    bool mKeyHeld = false;
    std::int32_t mFocusOverlay = -1;
    std::int32_t mDisabledOverlay = -1;
};

using KnobRCPtr = RCPtr<LKnob>;
using ConstKnobRCPtr = ConstRCPtr<LKnob>;

} // namespace ZEK
