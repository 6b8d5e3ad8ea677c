/*
 * Keeps a normalized value and the place of a thumb between two marker children in step. A value
 * set from outside goes through SetValueAndPlace to PlaceThumb, which moves the thumb; a drag goes
 * the other way, from the thumb's notifications through ProjectPoint and MoveThumb to
 * UpdateValueFromThumb. Clicks and a held press page toward the pointer, the wheel and the arrow
 * keys step by one unit. While mDragging is set the pointer owns the thumb: PlaceThumb does
 * nothing and outside values wait in mPendingValue until EndDrag.
 */
#include "ZEKFramework/Controls/Slider.h"

#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/ControlCommon.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/ObjectBase/Holder.h"
#include "ZEKFramework/System/KeyCode.h"
#include "ZEKFramework/System/VirtualKeys.h"
#include "ZEKFramework/Utilities/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ZEK {

namespace {

using Detail::Distributor;
using Detail::kClockTolerance;
using Detail::kLeftDragId;
using Detail::kMouseMoveId;

const WChar* const kLeftClickId = u"NID_LEFT_CLICK";

} // namespace

LSlider::LSlider(const ConstRCPtr<LControl>& parent, const WString& name) : LPanel(parent, name) {}

LSlider::LSlider(const WString& name) : LSlider(nullptr, name) {}

LSlider::~LSlider()
{
    mThumb = nullptr;
    mThumbStart = nullptr;
    mThumbEnd = nullptr;
    mHandler = nullptr;
}

// In seconds, the unit of mRepeatDelay.
double LSlider::Now()
{
    return ApplicationServices::GetSeconds();
}

// ---------------------------------------------------------------------------
// Notifications and creation

void LSlider::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                  const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // The handler's callbacks come first, and a notification it reports as handled does not reach
    // LPanel. Until the slider is created the handler is passed over.
    if (mHandler && IsCreated() && mHandler->HandleNotification(distributorRCPtr, notificationRCPtr)) {
        return;
    }
    LPanel::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

// Removes the slider's callback as well as the registration in LPanel, so that no handler entry
// outlives its subscription. The handler does not exist before Initialize.
ZEKRESULT LSlider::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                             NotificationID id)
{
    if (mHandler) {
        mHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LPanel::UnregisterForNotification(distributorRCPtr, id);
}

// The order is fixed: AttachThumb needs the handler, and ThumbDescriptor reads mThumbStart, so
// both must be set before the thumb is made.
ZEKRESULT LSlider::Initialize()
{
    if (FAILED(LPanel::Initialize())) {
        return E_FAIL;
    }
    mHandler = new SliderHandler(this);
    mThumbEnd = GetChild(u"thumbEnd");
    mThumbStart = GetChild(u"thumbStart");
    const IApplicationServices* application = ApplicationServices::Get();
    const ConstRCPtr<LControlFactory> factory =
        application ? application->GetControlFactory() : ConstRCPtr<LControlFactory>();
    if (const ConstRCPtr<LControlDescriptor> descriptor = ThumbDescriptor(); descriptor && factory) {
        // A skin that has a "thumb" of its own keeps it: the copy is refused.
        mThumb = ConstCastRCPtr(factory->CreateControl(descriptor, ConstRCPtr<LControl>(this)));
        if (mThumb) {
            mThumb->SetVisible(true);
            AttachThumb();
        }
    }
    // When no copy was made above, this takes up the skin's own "thumb"; otherwise it just places
    // the copy.
    CheckRegionSize();
    SetValueRange(0.0, 127.0, kLinearScale);
    SetDragThreshold(0);
    return S_OK;
}

ZEKRESULT LSlider::OnCreated()
{
    // The markers are looked up afresh and then hidden: they serve as the track's end points
    // through their rectangles, and the start marker also as the model for the thumb.
    mThumbEnd = GetChild(u"thumbEnd");
    mThumbStart = GetChild(u"thumbStart");
    for (const RCPtr<LControl>& marker : {mThumbEnd, mThumbStart}) {
        if (marker) {
            marker->SetVisible(false);
        }
    }
    if (mThumbStart) {
        const RectDouble& rect = mThumbStart->GetRect();
        const ConstRCPtr<LLayoutDescriptor>& layout = mThumbStart->GetLayout();
        // An anchor of 0 counts as not given and becomes the middle. A marker 20 wide and 10 high
        // without anchors gives the hot point (10, 5); an x anchor of 0.25 would give x = 5.
        // PageToward takes this point off the pointer position.
        const double fx = layout && layout->xPosition.anchor != 0.0f ? layout->xPosition.anchor : 0.5;
        const double fy = layout && layout->yPosition.anchor != 0.0f ? layout->yPosition.anchor : 0.5;
        mHotPoint = Point(RoundToInt(fx * rect.width), RoundToInt(fy * rect.height));
    }
    CheckRegionSize();
    return LPanel::OnCreated();
}

// Describes the thumb as a copy of the start marker under the name "thumb", with a layout that
// MoveThumb can drive by absolute offsets alone. Null without a start marker or its descriptor.
ConstRCPtr<LControlDescriptor> LSlider::ThumbDescriptor() const
{
    const ConstRCPtr<LControlDescriptor> source = mThumbStart ? mThumbStart->GetDescriptor() : nullptr;
    if (!source) {
        return nullptr;
    }
    // Cloned, because the changes below would otherwise alter the layout of the marker itself.
    const RCPtr<LLayoutDescriptor> layout =
        ConstCastRCPtr(source->GetLayout() ? source->GetLayout()->Clone() : LLayoutDescriptor::Create());
    layout->xDocked = false;
    layout->yDocked = false;
    layout->tabStop = 0;
    // Against the client area the absolute offset is the thumb's position in
    // the slider's content, where the track is measured, whatever the look's
    // inset.
    for (LayoutAxisPosition* position : {&layout->xPosition, &layout->yPosition}) {
        position->anchor = 0.0f;
        position->referenceKind = kLayoutReferenceClient;
        position->relOffset = 0.0f;
    }
    return LControlFactory::CreateChildDescriptor(source, layout, WString(u"thumb"));
}

// May be called again for the same thumb: the mouse-move entry stands for all three callbacks, so
// they must be registered together.
void LSlider::AttachThumb()
{
    if (!mThumb || !mHandler) {
        return;
    }
    const ConstRCPtr<LNotificationDistributor> thumb = Distributor(mThumb.Get());
    const SliderHandler& handler = *mHandler;
    if (!handler.FindNotificationHandler(thumb.Get(), kMouseMoveId)) {
        handler.RegisterForNotification(&LSlider::OnThumbMouseMove, thumb, kMouseMoveId);
        handler.RegisterForNotification(&LSlider::OnThumbClick, thumb, kLeftClickId);
        handler.RegisterForNotification(&LSlider::OnThumbDragChange, thumb, kLeftDragId);
    }
    if (LButton* button = dynamic_cast<LButton*>(mThumb.Get())) {
        button->SetHoldPressedLook(true);
    }
}

ZEKRESULT LSlider::CreateOrUpdateChild(const ConstRCPtr<LControl>& child,
                                       const ConstRCPtr<LControlDescriptor>& subDescriptor)
{
    // The thumb made by Initialize is a copy, so it may arrive here without a descriptor. That
    // case is handled below; a child with a descriptor is LPanel's matter.
    if (!child || subDescriptor) {
        return LPanel::CreateOrUpdateChild(child, subDescriptor);
    }
    if (child->GetName().IsEmpty() || child->GetName() != WString(u"thumb")) {
        return E_FAIL;
    }
    // ThumbDescriptor reads mThumbStart, so the marker is looked up again first, in case it is no
    // longer the same control.
    mThumbStart = GetChild(u"thumbStart");
    const ZEKRESULT result = LPanel::CreateOrUpdateChild(child, ThumbDescriptor());
    ConstCastRawPointer(child)->SetVisible(true);
    return result;
}

void LSlider::OnChildRemoved(const ConstRCPtr<LControl>& child, std::int32_t index)
{
    LPanel::OnChildRemoved(child, index);
    if (!child || child.Get() != mThumb.Get()) {
        return;
    }
    // The thumb's release would no longer reach the slider: the drag ends
    // now, or every later value would wait for it.
    const RCPtr<LSlider> self(this);
    // Must run while mThumb is still set, since placing a pending value needs it. The listeners it
    // notifies may drop the slider, which self keeps alive.
    EndDrag();
    // With the pointer null, the next CheckRegionSize looks for a child "thumb" again and attaches
    // it.
    mThumb = nullptr;
}

void LSlider::CheckRegionSize()
{
    if (!mThumb) {
        // A skin's own thumb, when no copy was made.
        mThumb = GetChild(u"thumb");
        AttachThumb();
    }
    if (mThumb) {
        PlaceThumb();
    }
}

// ---------------------------------------------------------------------------
// Value and track

double LSlider::SetNormalizedValue(double value)
{
    // During a drag the value is put aside and the present one returned. The last call wins: 0.2
    // and then 0.7 leave 0.7 waiting, and EndDrag applies it if mApplyPendingOnRelease is set.
    if (mDragging) {
        mPendingValue = value;
        return GetNormalizedValue();
    }
    SetValueAndPlace(value);
    return GetNormalizedValue();
}

// Sets the value without the drag test, which is how the drag itself writes its values. The
// qualified call matters: the slider's own SetNormalizedValue would put the value aside during a
// drag.
double LSlider::SetValueAndPlace(double value)
{
    LPanel::SetNormalizedValue(value);
    PlaceThumb();
    return GetNormalizedValue();
}

LSlider::Point LSlider::TrackStart() const
{
    return mThumbStart ? Point(RoundToInt(mThumbStart->GetRect().x), RoundToInt(mThumbStart->GetRect().y)) : Point();
}

LSlider::Point LSlider::TrackEnd() const
{
    return mThumbEnd ? Point(RoundToInt(mThumbEnd->GetRect().x), RoundToInt(mThumbEnd->GetRect().y)) : Point();
}

LSlider::Point LSlider::ThumbPoint() const
{
    return mThumb ? Point(RoundToInt(mThumb->GetRect().x), RoundToInt(mThumb->GetRect().y)) : Point();
}

// Reads the placement of each axis and changes just its absolute offset, so size and the other
// position fields stay. If one axis cannot be read, the other still moves.
void LSlider::MoveThumb(const Point& p)
{
    if (!mThumb) {
        return;
    }
    const double target[2] = {static_cast<double>(p.x), static_cast<double>(p.y)};
    for (std::int32_t axis = 0; axis < 2; ++axis) {
        LayoutAxisPosition position;
        LayoutAxisValue size;
        if (SUCCEEDED(mThumb->GetPlacement(axis, position, size))) {
            position.absOffset = target[axis];
            mThumb->SetPlacement(axis, position, size);
        }
    }
}

void LSlider::PlaceThumb()
{
    // In a drag the thumb stays where the pointer put it, even though UpdateValueFromThumb comes
    // through here.
    if (mDragging || !mThumb || !HasTrack()) {
        return;
    }
    const Point a = TrackStart();
    const Point b = TrackEnd();
    const double v = GetNormalizedValue();
    // Linear between the markers: from (10, 5) to (110, 5), a value of 0.25 puts the thumb at (35,
    // 5). A track may also run right to left or bottom to top, as the difference then is negative.
    const Point target(RoundToInt(a.x + (static_cast<double>(b.x) - a.x) * v),
                       RoundToInt(a.y + (static_cast<double>(b.y) - a.y) * v));
    if (target != ThumbPoint()) {
        MoveThumb(target);
    }
}

// Reads the value off the rounded thumb position, so in a drag the value moves in steps of whole
// pixels of the track.
void LSlider::UpdateValueFromThumb()
{
    if (!mThumb || !HasTrack()) {
        return;
    }
    const Point p = ThumbPoint();
    SetValueAndPlace(ValueAtPoint(p.x, p.y));
}

// The signed length of the point's projection on the track: negative before the start, more than
// the track's length past the end. From (0, 0) to (30, 40) the length is 50, and the point (30, 0)
// gives 900 / 50 = 18, which ValueAtPoint turns into 0.36.
double LSlider::DistanceAlong(double x, double y) const
{
    const Point a = TrackStart();
    const Point b = TrackEnd();
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    const double length = std::hypot(dx, dy);
    if (length == 0.0) {
        return 0.0;
    }
    return ((x - a.x) * dx + (y - a.y) * dy) / length;
}

double LSlider::ValueAtPoint(std::int32_t x, std::int32_t y) const
{
    // Without a track the present value is returned, so a caller that sets the result changes
    // nothing.
    if (!HasTrack()) {
        return GetNormalizedValue();
    }
    const Point a = TrackStart();
    const Point b = TrackEnd();
    const double length = std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
    // A track of length 0 tells no value: the present one stays.
    if (length == 0.0) {
        return GetNormalizedValue();
    }
    // Measured along the track, so that a point before A counts as the
    // minimum instead of as far from A as it lies.
    return std::clamp(DistanceAlong(x, y) / length, 0.0, 1.0);
}

// Gives the thumb position for a pointer position in a drag: the grab offset is taken off, the
// point brought onto the track's line and then kept between the markers.
LSlider::Point LSlider::ProjectPoint(std::int32_t x, std::int32_t y) const
{
    if (!HasTrack()) {
        return ThumbPoint();
    }
    const double ex = static_cast<double>(x) - mGrabOffset.x;
    const double ey = static_cast<double>(y) - mGrabOffset.y;
    const Point a = TrackStart();
    const Point b = TrackEnd();
    const Point thumb = ThumbPoint();
    double rx = 0.0;
    double ry = 0.0;
    // Vertical and horizontal tracks are handled apart because the general case divides by the x
    // difference and by the slope, and one of them would be 0. The coordinate across the track is
    // the thumb's own; the clamp below pulls it onto the track if it is off.
    if (b.x == a.x) {
        rx = thumb.x;
        ry = ey;
    } else if (b.y == a.y) {
        rx = ex;
        ry = thumb.y;
    } else {
        // The foot of the perpendicular from e on the track's line.
        const float f =
            static_cast<float>(static_cast<double>(b.y) - a.y) / static_cast<float>(static_cast<double>(b.x) - a.x);
        // The track's line is y = f * x + g.
        const float g = static_cast<float>(a.y) - static_cast<float>(a.x) * f;
        // Example: for a track from (0, 0) to (100, 50), f is 0.5 and g is 0. The point (60, 80)
        // gives (80 + 120) / 2.5 = 80 for x, and then 40 for y.
        const float px = std::round((static_cast<float>(ey) + static_cast<float>(ex) / f - g) / (f + 1.0f / f));
        rx = px;
        ry = std::round(px * f + g);
    }
    // The end marker may lie left of or above the start, and std::clamp needs its lower bound
    // first, hence min and max.
    rx = std::clamp(rx, static_cast<double>(std::min(a.x, b.x)), static_cast<double>(std::max(a.x, b.x)));
    ry = std::clamp(ry, static_cast<double>(std::min(a.y, b.y)), static_cast<double>(std::max(a.y, b.y)));
    return Point(RoundToInt(rx), RoundToInt(ry));
}

// From the slider's own coordinates to those of its scrolled content: with the client area at x =
// 4 and a scroll offset of 10, x = 20 becomes 26.
PointDouble LSlider::ToContent(const PointDouble& point) const
{
    const RectDouble client = GetLookClientRectOf(-1);
    return PointDouble(point.x - client.x + GetScrollOffset().x, point.y - client.y + GetScrollOffset().y);
}

void LSlider::PageToward(const PointDouble& p)
{
    if (!mThumb || !HasTrack()) {
        return;
    }
    // The thumb's position is its corner, so the hot point is taken off: the value sought is the
    // one that brings the hot point under the pointer.
    const PointDouble q(p.x - mHotPoint.x, p.y - mHotPoint.y);
    const double m = ValueAtPoint(RoundToInt(q.x), RoundToInt(q.y));
    const Point thumb = ThumbPoint();
    const double dThumb = DistanceAlong(thumb.x, thumb.y);
    const double dPoint = DistanceAlong(RoundToInt(q.x), RoundToInt(q.y));
    const double v = GetNormalizedValue();
    // Moves by one page but not past the pointer. With a value of 0.5 and a page step of 0.1, a
    // pointer at 0.9 gives 0.6, and one at 0.53 gives 0.53. Repeated calls therefore come to rest
    // at the pointer.
    SetValueAndPlace(dThumb > dPoint ? std::max(m, v - mPageStep) : std::min(m, v + mPageStep));
}

// The step is in units of the value range, not of the normalized value: in the range 0 to 127, one
// unit up from 64 is 65. It goes through SetNormalizedValue, so during a drag it waits like other
// outside values.
void LSlider::StepValue(double units)
{
    SetNormalizedValue(ValueToNormalized(GetValue() + units));
}

// ---------------------------------------------------------------------------
// Thumb drag

void LSlider::RaiseCapture(bool on)
{
    // Listeners get true when a drag begins and false when it ends, which brackets the drag's
    // value changes.
    Distribute(
        LNotification::Create(u"NID_VALUE_CHANGE_CAPTURE", ConstRCPtr<LRefCountedObject>(new LHolder<bool>(on))));
}

void LSlider::EndDrag()
{
    // A second call does nothing, so a release and the removal of the thumb may both come here.
    if (!mDragging) {
        return;
    }
    // Cleared first: PlaceThumb would otherwise ignore the pending value, and values set by the
    // listeners below would be put aside again.
    mDragging = false;
    // The range test also catches -1.0, which stands for no pending value. A pending 1.2 is
    // dropped, not clamped.
    if (mApplyPendingOnRelease && mPendingValue >= 0.0 && mPendingValue <= 1.0) {
        SetValueAndPlace(mPendingValue);
    }
    mPendingValue = -1.0;
    RaiseCapture(false);
    // Sent after the capture has ended and after a pending value was applied, so it carries the
    // value that finally holds.
    if (mSendValueOnRelease) {
        const double v = GetNormalizedValue();
        Distribute(LNotification::Create(u"NID_VALUE_CHANGE", LValueParam::Create(v, NormalizedToValue(v))));
    }
}

ZEKRESULT LSlider::OnThumbDragChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                     const ConstRCPtr<LNotification>& notificationRCPtr)
{
    const auto param =
        notificationRCPtr ? ConstRCPtr<LConditionsParam>::DynamicCast(notificationRCPtr->GetData()) : nullptr;
    if (!param || !mThumb || distributorRCPtr.Get() != Distributor(mThumb.Get()).Get()) {
        return 1;
    }
    // Listeners notified below may let go of the slider; this reference keeps it until the method
    // returns.
    const RCPtr<LSlider> self(this);
    const std::uint32_t before = param->GetPreviousConditions();
    const std::uint32_t now = param->GetConditions();
    // Acts on the change of the drag bit, not on its state, so other condition changes during a
    // drag do not begin it anew.
    if (!(before & kLeftDrag) && (now & kLeftDrag)) {
        mDragging = true;
        // Where the thumb was taken hold of. ProjectPoint takes it off the pointer position at
        // each move, so that the thumb does not jump its corner to the pointer.
        mGrabOffset = Point(RoundToInt(param->GetPoint().x - mThumb->GetRect().x),
                            RoundToInt(param->GetPoint().y - mThumb->GetRect().y));
        mPendingValue = -1.0;
        RaiseCapture(true);
    } else if ((before & kLeftDrag) && !(now & kLeftDrag)) {
        EndDrag();
    }
    return 1;
}

ZEKRESULT LSlider::OnThumbMouseMove(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                    const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (!mDragging || !mThumb || distributorRCPtr.Get() != Distributor(mThumb.Get()).Get()) {
        return 0;
    }
    const auto param = notificationRCPtr ? ConstRCPtr<LPointParam>::DynamicCast(notificationRCPtr->GetData()) : nullptr;
    if (!param) {
        return 0;
    }
    const RCPtr<LSlider> self(this);
    // The pointer in the slider's content, where the track and the thumb's
    // position are measured.
    const Point pointer(RoundToInt(param->GetPoint().x + mThumb->GetRect().x),
                        RoundToInt(param->GetPoint().y + mThumb->GetRect().y));
    const Point target = ProjectPoint(pointer.x, pointer.y);
    // A pointer that moves across the track, or beyond its end, leaves the target where it was and
    // sets no value.
    if (target != ThumbPoint()) {
        MoveThumb(target);
        UpdateValueFromThumb();
    }
    return 0;
}

ZEKRESULT LSlider::OnThumbClick(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    return 0;
}

// ---------------------------------------------------------------------------
// Track paging, looks and focus

void LSlider::DisarmTrack()
{
    // The flag pairs one ReleaseIdle with the one RequestIdle made when the track was pressed.
    if (!mTrackPressed) {
        return;
    }
    mTrackPressed = false;
    if (GetIdleRequestCount() > 0) {
        ReleaseIdle();
    }
}

void LSlider::OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions)
{
    LPanel::OnConditionsChanged(conditions);
    if (!conditions) {
        return;
    }
    const RCPtr<LSlider> self(this);
    const std::uint32_t before = conditions->GetPreviousConditions();
    const std::uint32_t now = conditions->GetConditions();
    // The bits that differ; each branch below then looks at now to tell a bit that was set from
    // one that was cleared.
    const std::uint32_t changed = before ^ now;

    if ((changed & kLeftDrag) && (now & kLeftDrag)) {
        if (now & kEnabled) {
            // A press that finds the track still armed makes no second idle request, since
            // DisarmTrack gives back just one.
            if (!mTrackPressed) {
                mTrackPressed = true;
                RequestIdle();
            }
            mLastTick = Now();
            // The first repeat comes 0.3 seconds after the press, later ones at the 0.1 seconds
            // OnIdle sets.
            mRepeatDelay = 0.3;
        }
    } else if (changed & kLeftDrag) {
        DisarmTrack();
    }

    if ((changed & kContainsFocus) && (now & kContainsFocus)) {
        SetCurrentLook(kLookFocused);
    } else if (changed & kContainsFocus) {
        // With the focus gone, the arrow key's release may not arrive here, so the key-up is sent
        // now. It carries no key, unlike the one from HandleHotKey: listeners must accept null
        // data.
        if (mKeyHeld) {
            mKeyHeld = false;
            Distribute(LNotification::Create(u"NID_VALUE_CHANGE_KEY_UP", ConstRCPtr<LRefCountedObject>()));
        }
        SetCurrentLook((now & kEnabled) ? kLookNormal : kLookDisabled);
    }
    // Comes after the focus branches, so that when both bits change the enabled state decides:
    // disabled goes before focused.
    if (changed & kEnabled) {
        SetCurrentLook(!(now & kEnabled) ? kLookDisabled : ((now & kContainsFocus) ? kLookFocused : kLookNormal));
    }
}

void LSlider::OnIdle()
{
    LPanel::OnIdle();
    // Off the slider or disabled, paging pauses but stays armed. mLastTick is not moved on
    // meanwhile, so the time away counts and paging can resume at the first tick after the return.
    if (!mTrackPressed || !(GetConditions() & (kHover | kHoverOrForced)) || !IsEnabledWithAncestors()) {
        return;
    }
    const double now = Now();
    // Counts down by the time passed: from 0.1, a tick after 0.06 seconds leaves 0.04 and waits,
    // and one 0.05 seconds later pages.
    mRepeatDelay -= now - mLastTick;
    mLastTick = now;
    if (mRepeatDelay > kClockTolerance) {
        return;
    }
    // Set anew instead of added to, so a late tick pages once and does not make up for missed
    // repeats.
    mRepeatDelay = 0.1;
    const ConstRCPtr<LRootWindow> root = GetRootWindow();
    if (!root) {
        return;
    }
    const PointLong pointer = root->GetPointerPosition();
    const PointDouble origin = GetPositionInRoot();
    // The pointer is known in the root window's coordinates; taking off the slider's origin gives
    // the coordinates ToContent expects.
    PageToward(ToContent(PointDouble(pointer.x - origin.x, pointer.y - origin.y)));
}

void LSlider::OnLeftClickHook(const ConstRCPtr<LMouseButtonParam>& param)
{
    LPanel::OnLeftClickHook(param);
    if (!param) {
        return;
    }
    const RCPtr<LSlider> self(this);
    // The click's point is used as it comes, without the origin correction OnIdle needs.
    PageToward(ToContent(PointDouble(param->GetPoint().x, param->GetPoint().y)));
}

// ---------------------------------------------------------------------------
// Wheel and keys

ZEKRESULT LSlider::OnMouseWheel(const ConstRCPtr<LMouseWheelParam>& param)
{
    if (!param) {
        return E_INVALIDARG;
    }
    const RCPtr<LSlider> self(this);
    // One unit per event; a direction other than kUp counts as down.
    StepValue(param->GetDirection() == LMouseWheelParam::kUp ? 1.0 : -1.0);
    return S_OK;
}

ZEKRESULT LSlider::OnMouseWheelOther(const ConstRCPtr<LMouseWheelParam>& param)
{
    if (!param) {
        return E_INVALIDARG;
    }
    const RCPtr<LSlider> self(this);
    StepValue(param->GetDirection() == LMouseWheelParam::kRight ? 1.0 : -1.0);
    return S_OK;
}

void LSlider::HandleHotKey(const RCPtr<LKeyParam>& key)
{
    if (!key) {
        return;
    }
    const RCPtr<LSlider> self(this);
    const std::uint32_t code = key->GetKeyCode().code;
    // A character code gives 0, which lies outside the arrow range tested next.
    const std::uint8_t virtualKey = KeyCode::IsCharacterCode(code) ? 0 : KeyCode::GetVirtualKey(code);
    // Relies on the four arrow keys having consecutive virtual-key codes: left, up, right, down.
    const bool arrow = virtualKey >= VirtualKey::kLeft && virtualKey <= VirtualKey::kDown;
    // Tested before the modifiers, so that an arrow released while a modifier is down still ends
    // the key change.
    if (arrow && !(code & KeyCode::kDown)) {
        mKeyHeld = false;
        Distribute(LNotification::Create(u"NID_VALUE_CHANGE_KEY_UP", ConstRCPtr<LRefCountedObject>(key.Get())));
        return;
    }
    if (arrow && !(code & Detail::kModifierBits)) {
        // A key held down arrives repeatedly: the key-down notification goes out once, while the
        // value steps each time.
        if (!mKeyHeld) {
            mKeyHeld = true;
            Distribute(LNotification::Create(u"NID_VALUE_CHANGE_KEY_DOWN", ConstRCPtr<LRefCountedObject>(key.Get())));
        }
        StepValue(virtualKey == VirtualKey::kRight || virtualKey == VirtualKey::kUp ? 1.0 : -1.0);
        return;
    }
    // Other keys, and arrows pressed with a modifier, are left to the panel.
    LPanel::HandleHotKey(key);
}

} // namespace ZEK
