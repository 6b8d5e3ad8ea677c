// The scroll bar: a composite of two optional arrow buttons ("dec", "inc"),
// a channel ("channel") and a thumb button inside it ("thumb"), all built
// from the skin. It holds a value (the control value, range 0..100 linear by
// default) and shows it by the thumb's place; dragging the thumb, pressing
// the channel beside it (paging, repeated on the application clock while
// held), the arrows' auto-repeat and the keys change it. It scrolls nothing
// itself: a scroll view listens to its "NID_VALUE_CHANGE".
//
// The scroll view sets the page fraction and the steps and then calls
// SizeThumb. Positions along the axis are pixels in the channel's client
// coordinates; the value is normalized (0 at the start, 1 at the end).
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Point.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LScrollbar : public LControl {
public:
    using ScrollbarNotificationHandler = LNotificationHandler<LScrollbar>;

    // Paging directions and HitTestChannel results.
    static constexpr std::int32_t kPageNone = 0;
    static constexpr std::int32_t kPageTowardStart = 1;
    static constexpr std::int32_t kPageTowardEnd = 2;

    // keyMask bits.
    static constexpr std::int32_t kKeyUp = 0x01;
    static constexpr std::int32_t kKeyDown = 0x02;
    static constexpr std::int32_t kKeyLeft = 0x04;
    static constexpr std::int32_t kKeyRight = 0x08;
    static constexpr std::int32_t kKeyPageUp = 0x10;
    static constexpr std::int32_t kKeyPageDown = 0x20;
    static constexpr std::int32_t kKeyHome = 0x40;
    static constexpr std::int32_t kKeyEnd = 0x80;

    // Value range 0..100, linear.
    LScrollbar(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LScrollbar(const WString& name = WString());
    ~LScrollbar() override;

    // The scroll bar's own handler is consulted first, then the control's.
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;

    // While a thumb drag runs, the value asked for is kept for the drag's end
    // and the present value returned; otherwise clamps to 0..1, sets it
    // (sending "NID_VALUE_CHANGE" when it changed), places the thumb and
    // returns the new value.
    double SetNormalizedValue(double value) override;
    // Clamps, sets and places the thumb even while a drag runs.
    double SetValueImmediate(double value);
    // Keeps the scaled value across the change where it still fits: 0, or
    // E_INVALIDARG (old range kept) for a kind other than 0 and 1 or a
    // logarithmic range with a bound not above 0.
    ZEKRESULT SetValueRange(double minimum, double maximum, std::int32_t kind) override;
    // A resize: UpdateTrack.
    void CheckRegionSize() override;
    // Channel paging repeats.
    void OnIdle() override;
    // Wires "dec", "inc", "channel" and "thumb", decides the orientation and
    // takes the keys. E_FAIL when the base initialisation fails.
    ZEKRESULT Initialize() override;
    // The parts refuse the focus; the thumb is never shorter than it is
    // thick; UpdateTrack.
    ZEKRESULT OnCreated() override;

    // The track from the channel's client rectangle, then SizeThumb.
    void UpdateTrack();
    // The thumb's length from the page fraction (at least minThumbLength),
    // then PositionThumb.
    void SizeThumb();
    // Places the thumb for the value (not while dragging).
    void PositionThumb();
    // kPageTowardStart when the point (channel client coordinates) lies
    // from the track's start to the thumb's start, kPageTowardEnd from the
    // thumb's end to the track's end, else kPageNone; both ends inclusive.
    std::int32_t HitTestChannel(const PointDouble& point) const;

    // Set directly by the scroll view, which then runs SizeThumb.
    void SetPageFraction(double fraction) { mPageFraction = fraction; }
    void SetPageStep(double step) { mPageStep = step; }
    void SetSmallStep(double step) { mSmallStep = step; }
    double GetPageFraction() const { return mPageFraction; }
    double GetPageStep() const { return mPageStep; }
    double GetSmallStep() const { return mSmallStep; }
    // Whether a pending value is applied when a drag ends (default true).
    void SetApplyPendingValue(bool apply) { mApplyPendingValue = apply; }

    bool IsVertical() const { return mVertical != 0; }
    const RCPtr<LButton>& GetThumb() const { return mThumb; }
    double GetThumbLength() const { return mThumbLength; }
    double GetMinThumbLength() const { return mMinThumbLength; }
    double GetTrackStart() const { return mTrackStart; }
    double GetTrackEnd() const { return mTrackEnd; }
    double GetChannelOffset() const { return mChannelOffset; }
    bool IsDragging() const { return mDragging; }
    std::int32_t GetPagingDirection() const { return mPagingDirection; }
    double GetPendingValue() const { return mPendingValue; }
    std::int32_t GetKeyMask() const { return mKeyMask; }
    double GetPageRepeatInterval() const { return mPageRepeatInterval; }
    double GetPageRepeatDelay() const { return mPageRepeatDelay; }

    // Notification handlers.
    ZEKRESULT OnChannelLeftDrag(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnChannelHover(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnThumbMouseMove(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                               const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnThumbLeftDrag(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                              const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnArrowAutoRepeat(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                const ConstRCPtr<LNotification>& notificationRCPtr);
    // "NID_SIBLING_KEY": the arrow, page, Home and End keys of the table; 0.
    using LControl::OnSiblingKey;
    ZEKRESULT OnSiblingKey(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                           const ConstRCPtr<LNotification>& notificationRCPtr);

private:
    // The coordinate along the axis.
    double Along(const PointDouble& point) const { return mVertical ? point.y : point.x; }
    // The thumb's position and length along the axis (channel coordinates).
    double ThumbPosition() const;
    double ThumbSize() const;
    // Sets the thumb's layout position along the axis.
    void MoveThumbTo(double position);
    // The root window's pointer in the channel's client coordinates.
    bool PointerInChannel(PointDouble& point) const;
    bool IsPagingTargetUnderPointer() const;
    void UpdatePagingHighlight();
    void ClearPagingHighlight();
    static double Now();

    RCPtr<ScrollbarNotificationHandler> mScrollbarHandler;
    std::int32_t mVertical = 1;
    RCPtr<LButton> mThumb;
    double mSmallStep = 0.02;
    double mPageStep = 0.2;
    double mPageFraction = 0.1;
    double mMinThumbLength = 10.0;
    double mThumbLength = 0.0;
    double mTrackStart = 0.0;
    double mTrackEnd = 0.0;
    double mChannelOffset = 0.0;
    bool mDragging = false;
    PointT<std::int32_t> mGrabOffset;
    std::int32_t mPagingDirection = kPageNone;
    double mPageRepeatInterval = 0.2;
    double mPageRepeatDelay = 0.4;
    double mPageLastTime = 0.0;
    double mPageRemaining = 0.0;
    double mPendingValue = -1.0;
    bool mApplyPendingValue = true;
    std::int32_t mKeyMask = 0;
    bool mPagingIdle = false;
};

// The class's name as the control library spells it elsewhere.
using LScrollBar = LScrollbar;
using ScrollbarRCPtr = RCPtr<LScrollbar>;
using ConstScrollbarRCPtr = ConstRCPtr<LScrollbar>;

} // namespace ZEK
