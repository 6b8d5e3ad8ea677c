// The slider: a value control whose thumb moves along a straight track. The
// skin marks the track's ends with two children, "thumbStart" (where the
// thumb's top-left corner sits at value 0) and "thumbEnd" (at value 1); the
// track may run in any direction. The moving thumb, "thumb", is made at run
// time as a copy of "thumbStart" (a button); both markers are hidden. A skin
// that has no "thumbStart" may give a "thumb" of its own.
//
// The value is the control base's normalized value, range 0..127 linear
// unless the owner sets another. It changes by
//   - dragging the thumb: the thumb follows the pointer projected onto the
//     track, and the value follows the thumb;
//   - clicking or holding the left button on the slider body: the value
//     pages by a tenth of the travel toward the pointer, never past it (once
//     at the release, and while held after 0.3 s and then every 0.1 s on the
//     application clock);
//   - the arrow keys and the wheel: one unit of the range per step.
// A thumb drag is bracketed by "NID_VALUE_CHANGE_CAPTURE" (true, false), a
// series of arrow presses by "NID_VALUE_CHANGE_KEY_DOWN" and
// "NID_VALUE_CHANGE_KEY_UP". Values set while the thumb is dragged wait and
// the last one is applied when the drag ends.
//
// Positions are the children's positions in the slider's content; the track
// is the segment from A (thumbStart's position) to B (thumbEnd's). A track of
// length 0 maps every point to value 0; without one of the markers there is
// no track, and positions leave the value as it is.
#pragma once

#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Point.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LControlDescriptor;

class LSlider : public LPanel {
public:
    using SliderHandler = LNotificationHandler<LSlider>;
    using Point = PointT<std::int32_t>;

    static constexpr const WChar* kClassName = u"Framework.Slider";

    // Looks.
    static constexpr std::uint32_t kLookNormal = 0;
    static constexpr std::uint32_t kLookFocused = 1;
    static constexpr std::uint32_t kLookDisabled = 2;

    LSlider(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LSlider(const WString& name = WString());
    ~LSlider() override;

    // The slider's own handler (its thumb's notifications) first, then the
    // panel's.
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;

    // While the thumb is dragged, keeps v for the drag's end and returns the
    // present value; otherwise SetValueAndPlace(v) and the new value.
    double SetNormalizedValue(double value) override;
    // Looks up a "thumb" child the skin gave when none was made, then
    // PlaceThumb.
    void CheckRegionSize() override;
    // Focus and enabled looks, the end of a key series on focus loss, and
    // the paging repeat armed and disarmed by the left drag of the body.
    void OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions) override;
    // One unit of the range per step: up (vertical) and right (horizontal)
    // add, every other direction subtracts. 0 (handled); E_INVALIDARG for an
    // empty parameter.
    ZEKRESULT OnMouseWheel(const ConstRCPtr<LMouseWheelParam>& param) override;
    ZEKRESULT OnMouseWheelOther(const ConstRCPtr<LMouseWheelParam>& param) override;
    // A click on the body pages once toward the click point.
    void OnLeftClickHook(const ConstRCPtr<LMouseButtonParam>& param) override;
    // Arrow keys without modifiers step the value by one unit (Right and Up
    // add, Left and Down subtract), the first press of a series raising
    // "NID_VALUE_CHANGE_KEY_DOWN"; an arrow's release (any modifiers) ends
    // the series with "NID_VALUE_CHANGE_KEY_UP". Other keys go to the panel.
    void HandleHotKey(const RCPtr<LKeyParam>& key) override;
    // The paging repeat while the left button is held on the body and the
    // pointer is over the slider.
    void OnIdle() override;
    // The panel's; then the thumb made from "thumbStart", the range 0..127
    // linear and a drag threshold of 0 (a press on the body is a drag at
    // once). E_FAIL when the panel's fails.
    ZEKRESULT Initialize() override;
    // A "thumb" child kept without a descriptor gets its descriptor from
    // "thumbStart" again and stays shown; any other child without a
    // descriptor is refused (E_FAIL). Every other call is the base's.
    ZEKRESULT CreateOrUpdateChild(const ConstRCPtr<LControl>& child,
                                  const ConstRCPtr<LControlDescriptor>& subDescriptor) override;
    // Hides the markers, takes the hot point from "thumbStart" and places the
    // thumb. 0.
    ZEKRESULT OnCreated() override;
    // A thumb that leaves the slider during a drag ends the drag.
    void OnChildRemoved(const ConstRCPtr<LControl>& child, std::int32_t index) override;

    // The control base's SetNormalizedValue (clamped, "NID_VALUE_CHANGE" on a
    // change), then PlaceThumb; returns the normalized value.
    virtual double SetValueAndPlace(double value);
    // SetValueAndPlace of the value at the thumb's position; nothing without
    // a track.
    virtual void UpdateValueFromThumb();
    // Puts the thumb's top-left corner at A + v x (B - A), rounded half away
    // from zero; nothing while dragging, without a thumb or without a track.
    virtual void PlaceThumb();
    // The thumb's position for the pointer at x, y (content coordinates):
    // the point less the grab offset, projected onto the track and held in
    // the track's bounding box. The thumb's own position without a track.
    virtual Point ProjectPoint(std::int32_t x, std::int32_t y) const;
    // The normalized value at a point (content coordinates): its distance
    // along the track from A over the track's length, held to 0..1. The
    // present value without a track or for a track of length 0.
    virtual double ValueAtPoint(std::int32_t x, std::int32_t y) const;

    // Pages one step toward p (content coordinates): p less the hot point
    // is where the thumb's top-left corner heads for.
    void PageToward(const PointDouble& p);

    // Thumb notifications.
    ZEKRESULT OnThumbDragChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnThumbMouseMove(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                               const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnThumbClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                           const ConstRCPtr<LNotification>& notificationRCPtr);

    const RCPtr<SliderHandler>& GetSliderHandler() const { return mHandler; }
    const RCPtr<LControl>& GetThumb() const { return mThumb; }
    const RCPtr<LControl>& GetThumbStart() const { return mThumbStart; }
    const RCPtr<LControl>& GetThumbEnd() const { return mThumbEnd; }
    bool IsDragging() const { return mDragging; }
    const Point& GetGrabOffset() const { return mGrabOffset; }
    double GetPageStep() const { return mPageStep; }
    bool IsTrackPressed() const { return mTrackPressed; }
    double GetPendingValue() const { return mPendingValue; }
    bool IsKeyHeld() const { return mKeyHeld; }
    const Point& GetHotPoint() const { return mHotPoint; }
    bool GetApplyPendingOnRelease() const { return mApplyPendingOnRelease; }
    void SetApplyPendingOnRelease(bool apply) { mApplyPendingOnRelease = apply; }
    bool GetSendValueOnRelease() const { return mSendValueOnRelease; }
    void SetSendValueOnRelease(bool send) { mSendValueOnRelease = send; }

private:
    // Whether both markers are there.
    bool HasTrack() const { return mThumbStart && mThumbEnd; }
    // A and B in whole pixels.
    Point TrackStart() const;
    Point TrackEnd() const;
    // The thumb's position in whole pixels.
    Point ThumbPoint() const;
    // The signed distance of p from A along the track's direction.
    double DistanceAlong(double x, double y) const;
    // A point of the slider's own coordinates in its content's.
    PointDouble ToContent(const PointDouble& point) const;
    // Moves the thumb's top-left corner to p (its absolute offsets, x then y).
    void MoveThumb(const Point& p);
    // The descriptor of the thumb: thumbStart's, named "thumb", placed by
    // absolute offsets of its top-left corner, undocked, tab stop 0.
    ConstRCPtr<LControlDescriptor> ThumbDescriptor() const;
    // Registers the handler on the thumb and holds its pressed look.
    void AttachThumb();
    // Ends a thumb drag: applies the pending value, raises the capture's end.
    void EndDrag();
    // Value plus or minus one unit of the range, as SetNormalizedValue.
    void StepValue(double units);
    void RaiseCapture(bool on);
    void DisarmTrack();
    static double Now();

    RCPtr<SliderHandler> mHandler;
    RCPtr<LControl> mThumb;
    RCPtr<LControl> mThumbStart;
    RCPtr<LControl> mThumbEnd;
    bool mDragging = false;
    Point mGrabOffset;
    double mPageStep = 0.1;
    bool mTrackPressed = false;
    double mLastTick = 0.0;
    double mRepeatDelay = 0.0;
    double mPendingValue = -1.0;
    bool mApplyPendingOnRelease = true;
    bool mSendValueOnRelease = false;
    bool mKeyHeld = false;
    Point mHotPoint;
};

using SliderRCPtr = RCPtr<LSlider>;
using ConstSliderRCPtr = ConstRCPtr<LSlider>;

} // namespace ZEK
