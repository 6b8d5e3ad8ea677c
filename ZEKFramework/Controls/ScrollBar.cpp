/*
 * Turns thumb drags, channel presses, arrow repeats and sibling keys into one normalised value
 * from 0 to 1 and keeps the thumb placed to match. UpdateTrack measures the channel, SizeThumb
 * derives the thumb length from that, and PositionThumb needs both. Steps go through
 * SetNormalizedValue, which clamps and then places the thumb, but only stores the value while
 * mDragging is set. A drag works the other way round: OnThumbMouseMove moves the thumb and derives
 * the value from its position. Channel paging starts in OnChannelLeftDrag and is repeated by
 * OnIdle until the capture is lost.
 */
#include "ZEKFramework/Controls/ScrollBar.h"

#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/System/KeyCode.h"
#include "ZEKFramework/System/VirtualKeys.h"
#include "ZEKFramework/Utilities/RectList.h"
#include "ZEKFramework/Utilities/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ZEK {

namespace {

const WChar* const kLeftDragId = u"NID_LEFT_DRAG_CONDITION_CHANGE";
const WChar* const kHoverId = u"NID_HOVER_CONDITION_CHANGE";
const WChar* const kMouseMoveId = u"NID_MOUSE_MOVE";
const WChar* const kAutoRepeatId = u"NID_BUTTON_AUTOREPEAT";
const WChar* const kSiblingKeyId = u"NID_SIBLING_KEY";

// The clock counts whole milliseconds; differences of its readings in seconds
// carry rounding errors far below that, which must not delay a step by a tick.
constexpr double kClockTolerance = 1e-9;

// Rounded half away from zero.
double Round(double value)
{
    return std::round(value);
}

ConstRCPtr<LNotificationDistributor> Distributor(const LControl* control)
{
    return ConstRCPtr<LNotificationDistributor>(control);
}

// The conditions before and after of a condition notification; false
// without a conditions parameter.
bool Conditions(const ConstRCPtr<LNotification>& notification, std::uint32_t& before, std::uint32_t& now)
{
    // On false the two outputs are left untouched, so a caller must not use them then.
    const auto param = notification ? ConstRCPtr<LConditionsParam>::DynamicCast(notification->GetData()) : nullptr;
    if (!param) {
        return false;
    }
    before = param->GetPreviousConditions();
    now = param->GetConditions();
    return true;
}

// The keys of the table: virtual key, keyMask bit, the orientation it needs
// (-1 either, 1 vertical, 0 horizontal).
struct KeyRow {
    std::uint8_t virtualKey;
    std::int32_t bit;
    std::int32_t vertical;
};

// A row with orientation 1 or 0 works only on a bar of that orientation: the page keys do nothing
// on a horizontal bar, while Home and End work on both.
constexpr KeyRow kKeyRows[] = {
    {VirtualKey::kUp, LScrollbar::kKeyUp, 1},         {VirtualKey::kDown, LScrollbar::kKeyDown, 1},
    {VirtualKey::kLeft, LScrollbar::kKeyLeft, 0},     {VirtualKey::kRight, LScrollbar::kKeyRight, 0},
    {VirtualKey::kPageUp, LScrollbar::kKeyPageUp, 1}, {VirtualKey::kPageDown, LScrollbar::kKeyPageDown, 1},
    {VirtualKey::kHome, LScrollbar::kKeyHome, -1},    {VirtualKey::kEnd, LScrollbar::kKeyEnd, -1},
};

} // namespace

LScrollbar::LScrollbar(const ConstRCPtr<LControl>& parent, const WString& name) : LControl(parent, name)
{
    // The base version is named outright because the bar's own SetValueRange also carries the old
    // value over and places the thumb, which is not bound yet.
    LControl::SetValueRange(0.0, 100.0, kLinearScale);
}

LScrollbar::LScrollbar(const WString& name) : LScrollbar(nullptr, name) {}

LScrollbar::~LScrollbar()
{
    mThumb = nullptr;
    mScrollbarHandler = nullptr;
}

double LScrollbar::Now()
{
    return ApplicationServices::GetSeconds();
}

// ---------------------------------------------------------------------------
// Notifications and creation

void LScrollbar::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                     const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // Until the bar is created, or when no binding consumes the notification, it goes to the
    // control's own handling.
    if (mScrollbarHandler && IsCreated() &&
        mScrollbarHandler->HandleNotification(distributorRCPtr, notificationRCPtr)) {
        return;
    }
    LControl::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LScrollbar::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                NotificationID id)
{
    if (mScrollbarHandler) {
        mScrollbarHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LControl::UnregisterForNotification(distributorRCPtr, id);
}

ZEKRESULT LScrollbar::Initialize()
{
    if (FAILED(LControl::Initialize())) {
        return E_FAIL;
    }
    mScrollbarHandler = new ScrollbarNotificationHandler(this);
    const ScrollbarNotificationHandler& handler = *mScrollbarHandler;
    if (const RCPtr<LControl> channel = GetChild(u"channel")) {
        handler.RegisterForNotification(&LScrollbar::OnChannelLeftDrag, Distributor(channel.Get()), kLeftDragId);
        handler.RegisterForNotification(&LScrollbar::OnChannelHover, Distributor(channel.Get()), kHoverId);
        const RCPtr<LControl> thumb = channel->GetChild(u"thumb");
        // The thumb is looked up inside the channel, not in the bar. If it is missing or no
        // LButton, mThumb stays null and the methods that place or drag it do nothing.
        mThumb = RCPtr<LButton>(dynamic_cast<LButton*>(thumb.Get()));
        if (mThumb) {
            handler.RegisterForNotification(&LScrollbar::OnThumbMouseMove, Distributor(mThumb.Get()), kMouseMoveId);
            handler.RegisterForNotification(&LScrollbar::OnThumbLeftDrag, Distributor(mThumb.Get()), kLeftDragId);
            mThumb->SetHoldPressedLook(true);
        }
    }
    const RCPtr<LControl> dec = GetChild(u"dec");
    const RCPtr<LControl> inc = GetChild(u"inc");
    for (const RCPtr<LControl>& arrow : {dec, inc}) {
        // A missing arrow or one of another class gives null here and is skipped; the bar then
        // works without it.
        if (LButton* button = dynamic_cast<LButton*>(arrow.Get())) {
            handler.RegisterForNotification(&LScrollbar::OnArrowAutoRepeat, Distributor(button), kAutoRepeatId);
            button->SetAutoRepeat(true);
        }
    }
    if (dec && inc) {
        // The orientation comes from where the arrows lie: dec at (0, 0) and inc at (0, 180) give
        // dx 0 and dy 180, so vertical; inc at (180, 0) gives horizontal. A tie counts as
        // vertical, and without both arrows mVertical keeps its value. This has to come before
        // UpdateTrack, which picks width or height by it.
        const double dx = inc->GetRect().x - dec->GetRect().x;
        const double dy = inc->GetRect().y - dec->GetRect().y;
        mVertical = dx > dy ? 0 : 1;
    }
    UpdateTrack();
    // The sibling keys are bound only if the mask is 0 on entry, both for the parent as sender and
    // as a direct handler for the notification ID. OnSiblingKey tests the mask set below for each
    // key.
    if (mKeyMask == 0) {
        const auto onKey = static_cast<ScrollbarNotificationHandler::Handler>(&LScrollbar::OnSiblingKey);
        if (GetParent()) {
            handler.RegisterForNotification(onKey, Distributor(GetParent().Get()), kSiblingKeyId);
        }
        handler.AddDirectHandler(onKey, LNotification::RegisterNotificationID(kSiblingKeyId));
    }
    mKeyMask = 0xFF;
    return S_OK;
}

ZEKRESULT LScrollbar::OnCreated()
{
    // Neither the bar nor its parts take the focus; keys come in as sibling-key notifications
    // instead.
    SetNotFocusable(true);
    for (const WChar* name : {u"dec", u"inc", u"channel"}) {
        if (const RCPtr<LControl> part = GetChild(name)) {
            part->SetNotFocusable(true);
        }
    }
    if (mThumb) {
        mThumb->SetNotFocusable(true);
        // The thumb is never shorter than it is thick.
        mMinThumbLength = mVertical ? mThumb->GetRect().width : mThumb->GetRect().height;
    }
    // Measured again because the minimum thumb length has only just been set, and SizeThumb
    // depends on it.
    UpdateTrack();
    return LControl::OnCreated();
}

void LScrollbar::CheckRegionSize()
{
    // A changed size moves the end of the track, so the thumb's length and position are both
    // worked out again.
    UpdateTrack();
}

// ---------------------------------------------------------------------------
// Value

double LScrollbar::SetNormalizedValue(double value)
{
    // During a drag the pointer decides the value. A value set meanwhile is kept unclamped, the
    // last one winning, and OnThumbLeftDrag looks at it on release; the caller gets the current
    // value back.
    if (mDragging) {
        mPendingValue = value;
        return GetNormalizedValue();
    }
    const double result = LControl::SetNormalizedValue(std::clamp(value, 0.0, 1.0));
    PositionThumb();
    return result;
}

// Sets the value without the drag check of SetNormalizedValue. PositionThumb still does nothing
// while mDragging is set, so the flag must be cleared first if the thumb is to follow.
double LScrollbar::SetValueImmediate(double value)
{
    const double result = LControl::SetNormalizedValue(std::clamp(value, 0.0, 1.0));
    PositionThumb();
    return result;
}

ZEKRESULT LScrollbar::SetValueRange(double minimum, double maximum, std::int32_t kind)
{
    // Read before the range changes, so that the scaled value survives rather than the normalised
    // one: 50 in 0 to 100 is 0.5, and after a change to a linear 0 to 200 it becomes 0.25. A value
    // outside the new range ends at the nearer limit through the clamp.
    const double scaled = GetValue();
    const ZEKRESULT result = LControl::SetValueRange(minimum, maximum, kind);
    SetNormalizedValue(ValueToNormalized(scaled));
    PositionThumb();
    return result;
}

// ---------------------------------------------------------------------------
// Track and thumb

double LScrollbar::ThumbPosition() const
{
    return mThumb ? Along(PointDouble(mThumb->GetRect().x, mThumb->GetRect().y)) : 0.0;
}

double LScrollbar::ThumbSize() const
{
    return mThumb ? Along(PointDouble(mThumb->GetRect().width, mThumb->GetRect().height)) : 0.0;
}

void LScrollbar::MoveThumbTo(double position)
{
    const std::int32_t axis = mVertical ? 1 : 0;
    LayoutAxisPosition place;
    LayoutAxisValue size;
    // The present placement is read first so that only the offset on the bar's axis changes and
    // the rest is written back as it was; if it can't be read, the thumb stays where it is.
    if (mThumb && SUCCEEDED(mThumb->GetPlacement(axis, place, size))) {
        place.absOffset = position;
        mThumb->SetPlacement(axis, place, size);
    }
}

void LScrollbar::UpdateTrack()
{
    const RCPtr<LControl> channel = GetChild(u"channel");
    if (!mThumb || !channel) {
        return;
    }
    const RectDouble client = channel->GetLookClientRectOf(-1);
    // Track positions count from the start of the channel's client area, the same origin the
    // thumb's offset uses. mChannelOffset is the distance from there to the bar's origin, which
    // the drag code subtracts.
    mTrackStart = 0.0;
    mTrackEnd = mVertical ? client.height : client.width;
    mChannelOffset = mVertical ? client.y + channel->GetRect().y : client.x + channel->GetRect().x;
    SizeThumb();
}

void LScrollbar::SizeThumb()
{
    if (!mThumb) {
        return;
    }
    // The length is the page's share of the track, but at least the minimum, rounded to a whole
    // number: on a track of 200 with a minimum of 16, a page fraction of 0.1 gives 20 and one of
    // 0.05 gives 16. On a very short track the minimum can exceed the track itself.
    mThumbLength = std::trunc(std::max(mMinThumbLength, (mTrackEnd - mTrackStart) * mPageFraction) + 0.5);
    const std::int32_t axis = mVertical ? 1 : 0;
    LayoutAxisPosition place;
    LayoutAxisValue size;
    if (SUCCEEDED(mThumb->GetPlacement(axis, place, size))) {
        size.absOffset = Round(mThumbLength);
        mThumb->SetPlacement(axis, place, size);
    }
    // Must follow the new length, since the travel left for the thumb depends on it.
    PositionThumb();
}

void LScrollbar::PositionThumb()
{
    // While dragged, the thumb follows the pointer; placing it from the value here would pull it
    // away.
    if (mDragging || !mThumb) {
        return;
    }
    // The value is spread over the travel, not the whole track: with a track of 200 and a thumb of
    // 20, the travel is 180, so 0.25 gives position 45 and 1 gives 180, where the thumb's end
    // meets the track's end.
    const double p = Round(mTrackStart + (mTrackEnd - mTrackStart - mThumbLength) * GetNormalizedValue());
    if (p != ThumbPosition()) {
        MoveThumbTo(p);
    }
}

std::int32_t LScrollbar::HitTestChannel(const PointDouble& point) const
{
    // Both ends of each part count as hits. With the thumb at 45, 20 long, on a track of 200, 0 to
    // 45 pages toward the start and 65 to 200 toward the end; anything between lies on the thumb
    // and gives kPageNone.
    const double v = Along(point);
    const double t = ThumbPosition();
    const double l = ThumbSize();
    if (mTrackStart <= v && v <= t) {
        return kPageTowardStart;
    }
    if (t + l <= v && v <= mTrackEnd) {
        return kPageTowardEnd;
    }
    return kPageNone;
}

// ---------------------------------------------------------------------------
// Thumb drag

ZEKRESULT LScrollbar::OnThumbLeftDrag(const ConstRCPtr<LNotificationDistributor>&,
                                      const ConstRCPtr<LNotification>& notificationRCPtr)
{
    std::uint32_t before = 0;
    std::uint32_t now = 0;
    if (!mThumb || !Conditions(notificationRCPtr, before, now)) {
        return 0;
    }
    // Only the change into the drag condition starts a drag; later notifications with the bit
    // still set change nothing.
    if (!(before & kLeftDrag) && (now & kLeftDrag)) {
        const auto param = ConstRCPtr<LConditionsParam>::DynamicCast(notificationRCPtr->GetData());
        mDragging = true;
        // Remembers where on the thumb the pointer took hold, so that the thumb doesn't jump to
        // the pointer on the first move. The clamp comes before the cast because converting a
        // double outside the range of std::int32_t is undefined in C++.
        mGrabOffset.x = static_cast<std::int32_t>(Round(ClampToExactRange(param->GetPoint().x - mThumb->GetRect().x)));
        mGrabOffset.y = static_cast<std::int32_t>(Round(ClampToExactRange(param->GetPoint().y - mThumb->GetRect().y)));
        // A negative value means that nothing was set during the drag; the release test below
        // rejects it.
        mPendingValue = -1.0;
    } else if ((before & kLeftDrag) && !(now & kLeftDrag)) {
        // Cleared before the stored value is applied, since PositionThumb would otherwise return
        // without moving the thumb.
        mDragging = false;
        if (mApplyPendingValue && mPendingValue >= 0.0 && mPendingValue <= 1.0) {
            SetValueImmediate(mPendingValue);
        }
        mPendingValue = -1.0;
    }
    return 0;
}

ZEKRESULT LScrollbar::OnThumbMouseMove(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                       const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (!mDragging || !mThumb || distributorRCPtr.Get() != static_cast<const LNotificationDistributor*>(mThumb.Get())) {
        return 0;
    }
    const auto param = ConstRCPtr<LPointParam>::DynamicCast(notificationRCPtr->GetData());
    const ConstRCPtr<LControl>& channel = mThumb->GetParent();
    if (!param || !channel) {
        return 0;
    }
    // The pointer from the thumb's coordinates into the scroll bar's.
    const RectDouble channelClient = channel->GetLookClientRectOf(-1);
    const RectDouble ownClient = GetLookClientRectOf(-1);
    const PointDouble inChannel(mThumb->GetRect().x - channel->GetScrollOffset().x + channelClient.x,
                                mThumb->GetRect().y - channel->GetScrollOffset().y + channelClient.y);
    const PointDouble inBar(channel->GetRect().x - GetScrollOffset().x + ownClient.x,
                            channel->GetRect().y - GetScrollOffset().y + ownClient.y);
    const PointDouble point(param->GetPoint().x + Round(inChannel.x) + Round(inBar.x),
                            param->GetPoint().y + Round(inChannel.y) + Round(inBar.y));
    const double grab = mVertical ? mGrabOffset.y : mGrabOffset.x;
    // Takes the bar-to-track offsets and the grab point off again, leaving the new thumb position.
    // For a vertical bar with no scrolling or client offsets, the channel at 20, the thumb at 45
    // and a grab of 25, a pointer at 30 in the thumb gives 30 + 45 + 20 = 95, and 95 - 20 - 25 =
    // 50: the thumb moves by 5.
    double a = Along(point) - Round(mChannelOffset) - grab - Round(Along(PointDouble(ownClient.x, ownClient.y)));
    const double travel = mTrackEnd - mTrackStart - mThumbLength;
    if (a < mTrackStart) {
        a = mTrackStart;
    }
    if (a > mTrackEnd - mThumbLength) {
        a = std::trunc(mTrackEnd - mThumbLength);
    }
    // No movement along the track, for example when the pointer is already beyond its end, so the
    // value stays untouched.
    if (a == ThumbPosition()) {
        return 0;
    }
    MoveThumbTo(a);
    // A thumb as long as the track, or longer, has no travel to map to a
    // value: the division would give NaN or flip the direction.
    if (travel > 0.0) {
        // Goes straight to the base because the bar's own SetNormalizedValue would only store the
        // value during a drag. With a travel of 180, position 90 gives 0.5.
        LControl::SetNormalizedValue(std::clamp((a - mTrackStart) / travel, 0.0, 1.0));
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Channel paging

bool LScrollbar::PointerInChannel(PointDouble& point) const
{
    const RCPtr<LControl> channel = GetChild(u"channel");
    const ConstRCPtr<LRootWindow> root = GetRootWindow();
    if (!channel || !root) {
        return false;
    }
    const PointLong pointer = root->GetPointerPosition();
    const PointDouble origin = channel->GetPositionInRoot();
    const RectDouble client = channel->GetLookClientRectOf(-1);
    // Converts the pointer from root coordinates to the channel's client area, the origin
    // HitTestChannel expects. The output is set only when the result is true.
    point = PointDouble(pointer.x - origin.x - client.x, pointer.y - origin.y - client.y);
    return true;
}

bool LScrollbar::IsPagingTargetUnderPointer() const
{
    const RCPtr<LControl> channel = GetChild(u"channel");
    PointDouble point;
    // The order matters: PointerInChannel fills the point that HitTestChannel reads. Once the
    // thumb reaches or passes the pointer, the hit no longer equals the paging direction, and
    // OnIdle stops stepping.
    return channel && (channel->GetConditions() & kHover) && PointerInChannel(point) &&
           HitTestChannel(point) == mPagingDirection;
}

void LScrollbar::UpdatePagingHighlight()
{
    const RCPtr<LControl> channel = GetChild(u"channel");
    // Look 1 draws the paged part; a channel without it only pages.
    if (!channel || !mThumb || channel->GetLookCount() < 2) {
        return;
    }
    if (!IsPagingTargetUnderPointer()) {
        ClearPagingHighlight();
        return;
    }
    const RectDouble client = channel->GetLookClientRectOf(-1);
    const RectDouble& thumb = mThumb->GetRect();
    const double width = channel->GetRect().width;
    const double height = channel->GetRect().height;
    RectDouble paged;
    // The rectangle runs from the channel's edge to the thumb, over the full thickness. In a
    // vertical channel 200 high without a client offset, with the thumb at 45 and 20 long, paging
    // toward the start covers 0 to 45; toward the end it begins at 65 and is 135 high.
    if (mPagingDirection == kPageTowardStart) {
        paged = mVertical ? RectDouble(0, 0, width, Round(client.y + thumb.y))
                          : RectDouble(0, 0, Round(client.x + thumb.x), height);
    } else {
        if (mVertical) {
            const double top = Round(thumb.y + thumb.height + client.y);
            paged = RectDouble(0, top, width, Round(height) - top);
        } else {
            const double left = Round(thumb.x + thumb.width + client.x);
            paged = RectDouble(left, 0, Round(width) - left, height);
        }
    }
    channel->SetLookWeight(1, 1.0f, false);
    channel->ClearLookRegion(1);
    RectList region;
    region.AddRectXYWH(paged);
    channel->SetLookRegion(1, region);
    // Look 0 gives up the part that look 1 now covers, so the two looks split the channel between
    // them.
    channel->SetLookRegionExcluding(0, 1);
}

void LScrollbar::ClearPagingHighlight()
{
    const RCPtr<LControl> channel = GetChild(u"channel");
    if (!channel) {
        return;
    }
    channel->ClearAllLookRegions();
    // A channel without looks has no look 0 whose weight could be restored.
    if (channel->GetLookCount() > 0) {
        channel->SetLookWeight(0, 1.0f, true);
    }
    channel->Invalidate();
}

ZEKRESULT LScrollbar::OnChannelLeftDrag(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        const ConstRCPtr<LNotification>& notificationRCPtr)
{
    std::uint32_t before = 0;
    std::uint32_t now = 0;
    const RCPtr<LControl> channel = GetChild(u"channel");
    if (!channel || distributorRCPtr.Get() != static_cast<const LNotificationDistributor*>(channel.Get()) ||
        !Conditions(notificationRCPtr, before, now)) {
        return 1;
    }
    if (!(before & kLeftDown) && (now & kLeftDown)) {
        const auto param = ConstRCPtr<LConditionsParam>::DynamicCast(notificationRCPtr->GetData());
        const RectDouble client = channel->GetLookClientRectOf(-1);
        // Brings the point into the channel's client area, as PointerInChannel does for the polled
        // pointer, so both can use HitTestChannel.
        const PointDouble point(ClampToExactRange(param->GetPoint().x - channel->GetRect().x - client.x),
                                ClampToExactRange(param->GetPoint().y - channel->GetRect().y - client.y));
        mPagingDirection = HitTestChannel(point);
        if (mPagingDirection != kPageNone) {
            // The first step is taken at once on the press, before any waiting. A step past either
            // end is clamped: 0.95 plus a page step of 0.1 gives 1.
            SetNormalizedValue(GetNormalizedValue() + (mPagingDirection == kPageTowardStart ? -mPageStep : mPageStep));
            UpdatePagingHighlight();
            mPageLastTime = Now();
            // The first repeat waits for the delay; OnIdle uses the repeat interval for those
            // after it.
            mPageRemaining = mPageRepeatDelay;
            // The flag records that the bar holds an idle request for paging, so that it asks only
            // once and gives back only its own.
            if (!mPagingIdle && SUCCEEDED(RequestIdle())) {
                mPagingIdle = true;
            }
        }
    } else if ((before & kCapture) && !(now & kCapture) && mPagingDirection != kPageNone) {
        mPagingDirection = kPageNone;
        ClearPagingHighlight();
        if (mPagingIdle) {
            mPagingIdle = false;
            if (GetIdleRequestCount() > 0) {
                ReleaseIdle();
            }
        }
    }
    if (mPagingDirection != kPageNone) {
        UpdatePagingHighlight();
    }
    return 1;
}

ZEKRESULT LScrollbar::OnChannelHover(const ConstRCPtr<LNotificationDistributor>&,
                                     const ConstRCPtr<LNotification>& notificationRCPtr)
{
    std::uint32_t before = 0;
    std::uint32_t now = 0;
    if (Conditions(notificationRCPtr, before, now) && !(before & kHover) && (now & kHover)) {
        // Time spent away is not counted.
        mPageLastTime = Now();
    }
    // Runs on entering and on leaving, so the highlight goes away while the pointer is outside and
    // returns with it.
    if (mPagingDirection != kPageNone) {
        UpdatePagingHighlight();
    }
    return 1;
}

void LScrollbar::OnIdle()
{
    // With the pointer off the paged part, the remaining wait is left as it is.
    if (GetIdleRequestCount() <= 0 || mPagingDirection == kPageNone || !IsPagingTargetUnderPointer()) {
        return;
    }
    const double now = Now();
    mPageRemaining -= now - mPageLastTime;
    mPageLastTime = now;
    // The wait is counted down by the clock time since the last reading: from 0.5, calls 0.3 apart
    // leave 0.2 and then -0.1, which triggers a step. The wait then restarts at the full interval,
    // so one call makes at most one step, however late it comes.
    if (mPageRemaining <= kClockTolerance) {
        mPageRemaining = mPageRepeatInterval;
        SetNormalizedValue(GetNormalizedValue() + (mPagingDirection == kPageTowardStart ? -mPageStep : mPageStep));
        UpdatePagingHighlight();
    }
}

// ---------------------------------------------------------------------------
// Arrows and keys

ZEKRESULT LScrollbar::OnArrowAutoRepeat(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        const ConstRCPtr<LNotification>&)
{
    const LControl* sender = dynamic_cast<const LControl*>(distributorRCPtr.Get());
    if (!sender) {
        return 0;
    }
    // Both arrows share this handler and are told apart by the names under which Initialize looked
    // them up.
    if (sender->GetName() == WString(u"dec")) {
        SetNormalizedValue(GetNormalizedValue() - mSmallStep);
    } else if (sender->GetName() == WString(u"inc")) {
        SetNormalizedValue(GetNormalizedValue() + mSmallStep);
    }
    return 0;
}

ZEKRESULT LScrollbar::OnSiblingKey(const ConstRCPtr<LNotificationDistributor>&,
                                   const ConstRCPtr<LNotification>& notificationRCPtr)
{
    const auto param =
        notificationRCPtr ? ConstRCPtr<LSiblingKeyParam>::DynamicCast(notificationRCPtr->GetData()) : nullptr;
    if (!param || !IsShown()) {
        return 0;
    }
    for (const KeyRow& row : kKeyRows) {
        if (param->GetKeyCode().code != KeyCode(row.virtualKey, 0).code) {
            continue;
        }
        // The key matched but is masked out or belongs to the other orientation; it is left
        // unhandled for others.
        if (!(mKeyMask & row.bit) || (row.vertical >= 0 && row.vertical != mVertical)) {
            return 0;
        }
        const double value = GetNormalizedValue();
        switch (row.bit) {
        case kKeyUp:
        case kKeyLeft:
            SetNormalizedValue(value - mSmallStep);
            break;
        case kKeyDown:
        case kKeyRight:
            SetNormalizedValue(value + mSmallStep);
            break;
        case kKeyPageUp:
            SetNormalizedValue(value - mPageStep);
            break;
        case kKeyPageDown:
            SetNormalizedValue(value + mPageStep);
            break;
        case kKeyHome:
            SetNormalizedValue(0.0);
            break;
        // Only kKeyEnd gets here, as the table's other bits have their own cases.
        default:
            SetNormalizedValue(1.0);
            break;
        }
        // Marked as handled even if the value could not change, for example Home when it is
        // already 0.
        param->SetHandled();
        return 0;
    }
    return 0;
}

} // namespace ZEK
